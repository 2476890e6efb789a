#include <exact_linalg/matrices/matrix.hpp>
#include <iostream>
#include <sstream>

// Exits 0 when the library works as included from outside.
int main() {
  matrix m(1, 2);
  vector row(2);
  row[0] = cnumber(fraction(1, 2), fraction(0));
  row[1] = cnumber(0, -1);
  m[0] = row;
  std::ostringstream out;
  out << m;
  std::cout << out.str() << '\n';
  return out.str() == "| (1/2) | -i |" ? 0 : 1;
}
