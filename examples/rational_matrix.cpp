// A matrix of rationals in the boxed layout.
#include <exact_linalg/matrices/matrix.hpp>
#include <iostream>

int main() {
  vector top(2);
  top[0] = cnumber(fraction(1, 2), fraction(0));
  top[1] = cnumber(fraction(0), fraction(1, 3));
  vector bottom(2);
  bottom[0] = cnumber(fraction(-1, 4), fraction(1));
  bottom[1] = cnumber(2, 0);

  matrix m(2, 2);
  m[0] = top;
  m[1] = bottom;
  std::cout << m << '\n';
  // A full disk or a closed standard output is a failure, not an answer.
  return std::cout.flush() ? 0 : 1;
}
