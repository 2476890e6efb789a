/*
 * Checks that 2^64, one past the largest unsigned 64-bit value, prints in full from a big_matrix,
 * and that to_fraction refuses it but converts the quotient 1/2.
 */
#include <exact_linalg/big/big.hpp>
#include <iostream>
#include <sstream>

// Exits 0 when the arbitrary-precision tier works as included from outside.
int main() {
  const big_fraction two_64 = pow(big_fraction(2), 64);
  big_matrix m(1, 2);
  m.set_entry(0, 0, big_cnumber(two_64, 1));
  m.set_entry(0, 1, big_cnumber(fraction(-1, 2)));
  std::ostringstream out;
  out << m;
  std::cout << out.str() << '\n';
  const bool converts =
      !to_fraction(two_64).has_value() && to_fraction(two_64 / two_64 / 2) == fraction(1, 2);
  return out.str() == "| 18446744073709551616+i | -(1/2) |" && converts ? 0 : 1;
}
