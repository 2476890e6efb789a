// Solves a 3 x 3 complex system exactly and prints the answer in the boxed
// layout, checking how the computation ended first.
#include <exact_linalg/algebra/algebra.hpp>
#include <iostream>
#include <sstream>

int main() {
  // The system, read from the layout << writes.
  std::istringstream text(
      "| 2 | i | 1 |\n"
      "| 1-i | 3 |  |\n"
      "|  | (1/2) | 4 |");
  matrix a(0, 0);
  text >> a;
  matrix b(3, 1);
  b.set_entry(0, 0, cnumber(1, 0));
  b.set_entry(1, 0, cnumber(0, 1));
  b.set_entry(2, 0, cnumber(2, -1));

  const matrix_result x = solve(a, b);
  if (x.status != outcome::exact) {
    std::cout << "no unique exact solution\n";
    return 1;
  }
  std::cout << "x =\n" << x.value << '\n';
  std::cout << "a x == b: " << std::boolalpha << (a * x.value == b) << '\n';
  // A full disk or a closed standard output is a failure, not an answer.
  return std::cout.flush() ? 0 : 1;
}
