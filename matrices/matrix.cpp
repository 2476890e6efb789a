#include "matrix.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>

// Prints the 3 x 3 matrix with the rows 1, 0, 0 / 0, 1, 0 / 0, 0, -i.
int main() {
  vector a(3);
  a[0] = cnumber(1, 0);
  a[1] = cnumber(0, 0);
  a[2] = cnumber(0, 0);

  vector b(3);
  b[0] = cnumber(0, 0);
  b[1] = cnumber(1, 0);
  b[2] = cnumber(0, 0);

  vector c(3);
  c[0] = cnumber(0, 0);
  c[1] = cnumber(0, 0);
  c[2] = cnumber(0, -1);

  matrix m(3, 3);
  m[0] = a;
  m[1] = b;
  m[2] = c;

  errno = 0;
  std::cout << m << std::endl;
  // A full disk or a closed standard output is a failure, not an answer.
  if (!std::cout) {
    const int error = errno;
    std::cerr << "matrix: cannot write standard output"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    return 1;
  }
  return 0;
}
