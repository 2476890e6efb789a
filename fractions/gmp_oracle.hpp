// Test-only: what a fraction must hold for a value, worked out with GMP,
// independently of the library's own reduction.
#ifndef EXACT_LINALG_FRACTIONS_GMP_ORACLE_HPP
#define EXACT_LINALG_FRACTIONS_GMP_ORACLE_HPP

#include <gmpxx.h>

#include <climits>
#include <string>

#include "fractions.hpp"

namespace oracle {

inline mpz_class big(long long v) {
  mpz_class z;
  mpz_import(z.get_mpz_t(), 1, 1, sizeof v, 0, 0, &v);  // as unsigned bits
  if (v < 0) z -= mpz_class(1) << 64;
  return z;
}

inline mpq_class ratio(long long a, long long b) {
  mpq_class v(big(a), big(b));
  v.canonicalize();
  return v;
}

inline mpq_class value(const fraction& q) {
  const fraction::fields f = q.get_fields();
  return ratio(f.n, f.d);
}

// The fields a value must have: the reduced magnitudes, a minus sign on n
// when the remainder sequence of the magnitudes ends at an odd position and
// on d when at an even one, moved to the other field when the unsigned one
// would need 2^63; and 1/0 when no 64-bit pair is left.
struct fields {
  long long n, d;
};

inline fields expected_fields(const mpq_class& v) {
  const mpz_class limit = mpz_class(1) << 63;
  const mpz_class num = abs(v.get_num());
  const mpz_class den = v.get_den();
  const auto to_ll = [](const mpz_class& z) {
    return z == (mpz_class(1) << 63) ? LLONG_MIN
                                     : static_cast<long long>(mpz_get_si(z.get_mpz_t()));
  };
  const auto negated = [&](const mpz_class& z) {
    return z == limit ? LLONG_MIN : -static_cast<long long>(mpz_get_si(z.get_mpz_t()));
  };
  if (sgn(v) >= 0) {
    if (num >= limit || den >= limit) return {1, 0};
    return {to_ll(num), to_ll(den)};
  }
  if (num > limit || den > limit) return {1, 0};
  mpz_class a = num, b = den;
  bool odd = false;
  while (b != 0) {
    mpz_class r;
    mpz_tdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    a = b;
    b = r;
    odd = !odd;
  }
  // The last nonzero term stands at the position that the steps counted.
  bool sign_on_n = odd;
  if (sign_on_n ? den == limit : num == limit) sign_on_n = !sign_on_n;
  if (sign_on_n) return {negated(num), to_ll(den)};
  return {to_ll(num), negated(den)};
}

// The text form of a value, written from GMP's digits: "-" for a negative
// value, then the whole number or the parenthesised quotient.
inline std::string text(const mpq_class& v) {
  const std::string sign = sgn(v) < 0 ? "-" : "";
  if (v.get_den() == 1) return sign + mpz_class(abs(v.get_num())).get_str();
  return sign + "(" + mpz_class(abs(v.get_num())).get_str() + "/" + v.get_den().get_str() + ")";
}

}  // namespace oracle

#endif  // EXACT_LINALG_FRACTIONS_GMP_ORACLE_HPP
