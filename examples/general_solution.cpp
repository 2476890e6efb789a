// Every solution of an underdetermined system: one particular solution and
// the directions that may be added to it, each exact.
#include <exact_linalg/algebra/algebra.hpp>
#include <iostream>

int main() {
  // Two equations in four unknowns; the second row is not a multiple of the
  // first, so two unknowns are free.
  const matrix a = {{1, 2, 0, fraction(-1, 2)}, {2, 4, 1, cnumber(0, 1)}};
  const matrix b = {{3}, {fraction(13, 2)}};

  const solution_set all = general_solution(a, b);
  if (all.status != outcome::exact && all.status != outcome::not_unique) {
    std::cout << "no solution: " << all.status << '\n';
    return 1;
  }
  std::cout << "x = p + d t for any column t of " << all.directions.get_num_cols()
            << " free parameters\n";
  std::cout << "p =\n" << all.particular << '\n';
  std::cout << "d =\n" << all.directions << '\n';

  // Any choice of t solves the system: here t = (1, -2/3).
  const matrix t = {{1}, {fraction(-2, 3)}};
  const matrix x = all.particular + all.directions * t;
  std::cout << "with t = (1, -2/3), a x == b: " << std::boolalpha << (a * x == b) << '\n';
  // A full disk or a closed standard output is a failure, not an answer.
  return std::cout.flush() ? 0 : 1;
}
