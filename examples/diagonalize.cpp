// Diagonalizes a 3 x 3 matrix from a textbook exercise: its characteristic
// polynomial, its eigenvalues with their multiplicities, and p and d with
// a p = p d, each exact.
#include <exact_linalg/algebra/algebra.hpp>
#include <iostream>

int main() {
  const matrix a = {{4, -1, 6}, {2, 1, 6}, {2, -1, 8}};

  std::cout << "det(x I - a), x^0 first: " << charpoly(a) << '\n';
  const eigenvalues_result e = eigenvalues(a);
  for (const eigenvalue& v : e.values) {
    std::cout << "eigenvalue " << v.value << ", multiplicity " << v.multiplicity << '\n';
  }

  const diagonal_form f = diagonalize(a);
  if (f.status != outcome::exact) {
    std::cout << "not diagonalizable: " << f.status << '\n';
    return 1;
  }
  std::cout << "p =\n" << f.p << '\n';
  std::cout << "d =\n" << f.d << '\n';
  std::cout << "a p == p d: " << std::boolalpha << (a * f.p == f.p * f.d) << '\n';
  // A full disk or a closed standard output is a failure, not an answer.
  return std::cout.flush() ? 0 : 1;
}
