// A complex quotient, written exactly rather than rounded.
#include <exact_linalg/complex-numbers/cnumber.hpp>
#include <iostream>

int main() {
  const cnumber a(1, 2);
  const cnumber b(3, -1);
  std::cout << "(" << a << ") / (" << b << ") = " << a / b << '\n';
  std::cout << "and back: " << (a / b) * b << '\n';
  // A full disk or a closed standard output is a failure, not an answer.
  return std::cout.flush() ? 0 : 1;
}
