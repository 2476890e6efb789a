/*
 * Writes a 1 x 2 matrix, inverts twice the identity and takes a rank, and exits 0 only if all
 * three results match.
 */
#include <exact_linalg/algebra/algebra.hpp>
#include <exact_linalg/exact_linalg.hpp>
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
  const matrix_result inverse_of_two = inverse(identity(2) * cnumber(2, 0));
  const bool algebra_works = inverse_of_two.status == outcome::exact &&
                             inverse_of_two.value.get_entry(1, 1) == fraction(1, 2);
  // The calls above use unqualified names; this one checks that the exact_linalg:: spelling works
  // too.
  const bool qualified_works = exact_linalg::rank(exact_linalg::identity(3)) == 3;
  return out.str() == "| (1/2) | -i |" && algebra_works && qualified_works ? 0 : 1;
}
