// Conversions between doubles and exact rationals held as a sign and two
// coprime magnitudes, and the exact comparison of such a rational with a
// double.
#ifndef EXACT_LINALG_FRACTIONS_DOUBLE_CONVERSION_HPP
#define EXACT_LINALG_FRACTIONS_DOUBLE_CONVERSION_HPP

#include <charconv>
#include <cstdint>
#include <limits>

#include "integer.hpp"
#include "wide_integer.hpp"

namespace exact_linalg::detail {

// The few <cmath> functions the library uses, as the compiler's builtins:
// the same functions of the C library, without <cmath> itself, which would
// cost every includer of these headers about 0.4 G instructions of
// compilation with g++ -O2 (a tenth of what reading algebra.hpp took).
namespace fp {
inline double fabs(double x) { return __builtin_fabs(x); }
inline bool isnan(double x) { return __builtin_isnan(x) != 0; }
inline double frexp(double x, int* exponent) { return __builtin_frexp(x, exponent); }
inline double ldexp(double x, int exponent) { return __builtin_ldexp(x, exponent); }
inline double log(double x) { return __builtin_log(x); }
inline double log2(double x) { return __builtin_log2(x); }
inline double sqrt(double x) { return __builtin_sqrt(x); }
}  // namespace fp

// A rational as a sign and coprime magnitudes; den == 0 stands for 1/0.
struct signed_ratio {
  bool negative;
  std::uint64_t num;
  std::uint64_t den;
};

// The double nearest num/den (den != 0), correctly rounded, ties to even.
inline double to_double(bool negative, std::uint64_t num, std::uint64_t den) {
  double value = 0;
  constexpr std::uint64_t exact = std::uint64_t{1} << 53;
  if (num == 0) return 0;
  if (num < exact && den < exact) {
    // Both terms are exact doubles, and IEEE division rounds correctly.
    value = static_cast<double>(num) / static_cast<double>(den);
  } else {
    // A quotient of at least 64 bits, its discarded bits folded into the
    // lowest one, so that the conversion to double rounds as the exact
    // quotient would. The result is never subnormal: num/den >= 2^-64.
    const int shift = __builtin_clzll(num) + 64;
    const uint128 scaled = static_cast<uint128>(num) << shift;
    const uint128 quotient = scaled / den;
    const bool inexact = scaled % den != 0;
    const int drop = 64 - __builtin_clzll(static_cast<std::uint64_t>(quotient >> 64));
    const auto kept = static_cast<std::uint64_t>(quotient >> drop);
    const bool dropped = (quotient & ((uint128{1} << drop) - 1)) != 0;
    const std::uint64_t sticky = inexact || dropped ? 1 : 0;
    value = fp::ldexp(static_cast<double>(kept | sticky), drop - shift);
  }
  return negative ? -value : value;
}

// The shortest decimal that reads back as x, finite and nonzero, as
// digits * 10^exponent, digits below 10^17. Asked for the scientific form:
// the plain to_chars writes a large whole double in fixed notation with
// every digit of its binary value (2^62 as 4611686018427387904 rather than
// 4.611686018427388e+18) wherever that text is the shorter one.
inline void shortest_decimal(double x, std::uint64_t& digits, int& exponent) {
  char text[32];
  const char* const end =
      std::to_chars(text, text + sizeof text, x, std::chars_format::scientific).ptr;
  const char* p = text;
  if (*p == '-') ++p;
  digits = 0;
  exponent = 0;
  bool point = false;
  for (; p != end && *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    if (point) --exponent;
  }
  int written = 0;
  std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, written);
  exponent += written;
}

// The fraction with a denominator below 2^63 nearest to the exact value of
// ax, 0 < ax < 2^-9; ties go to the smaller denominator.
inline signed_ratio nearest_binary(double ax, bool negative) {
  int binary_exponent = 0;
  const double mantissa = fp::frexp(ax, &binary_exponent);
  auto m = static_cast<std::uint64_t>(fp::ldexp(mantissa, 53));
  int k = 53 - binary_exponent;  // ax == m / 2^k
  const int zeros = __builtin_ctzll(m);
  m >>= zeros;
  k -= zeros;
  if (k <= 62) return {negative, m, std::uint64_t{1} << k};
  constexpr std::uint64_t limit = sign_bit - 1;
  // Below 1/limit the neighbours are 0 and 1/limit.
  if (k > 116 || static_cast<uint128>(m) * limit < uint128{1} << k) {
    const bool nearer_zero = k > 117 || static_cast<uint128>(m) * limit * 2 < uint128{1} << k;
    return nearer_zero ? signed_ratio{false, 0, 1} : signed_ratio{negative, 1, limit};
  }
  // Convergents of the continued fraction of m / 2^k, p0/q0 before p1/q1;
  // num/den is the complete quotient still to expand.
  uint128 num = m;
  uint128 den = uint128{1} << k;
  std::uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  for (;;) {
    const uint128 a = num / den;
    if (q1 != 0 && a > (limit - q0) / q1) {
      // The last convergent or the largest semiconvergent within the limit.
      const std::uint64_t t = (limit - q0) / q1;
      const std::uint64_t ps = p0 + t * p1;
      const std::uint64_t qs = q0 + t * q1;
      // |x - p1/q1| : |x - ps/qs| == qs * den : q1 * (num - t * den); both
      // products are at most 2^(k+1).
      const uint128 semi = static_cast<uint128>(q1) * (num - t * den);
      const uint128 last = static_cast<uint128>(qs) * den;
      const bool take_semi = semi < last || (semi == last && qs < q1);
      return take_semi ? signed_ratio{negative, ps, qs} : signed_ratio{negative, p1, q1};
    }
    const auto a64 = static_cast<std::uint64_t>(a);
    const std::uint64_t p2 = a64 * p1 + p0;
    const std::uint64_t q2 = a64 * q1 + q0;
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
    const uint128 rest = num - a * den;
    if (rest == 0) return {negative, p1, q1};
    num = den;
    den = rest;
  }
}

// What fraction(x) holds: the value of the shortest decimal that reads back
// as x, or where that has no 64-bit pair (for a tiny |x|, and for -2^63) the
// nearest fraction with a denominator below 2^63; 1/0 for NaN, the
// infinities and values outside [-2^63, 2^63).
inline signed_ratio from_double(double x) {
  constexpr double limit = 9223372036854775808.0;  // 2^63
  if (!(x >= -limit && x < limit)) return {false, 1, 0};
  if (x == 0) return {false, 0, 1};
  const bool negative = x < 0;
  std::uint64_t digits = 0;
  int exponent = 0;
  shortest_decimal(x, digits, exponent);
  if (exponent >= 0) {
    // A whole number within half a step of |x| <= 2^63.
    uint128 num = digits;
    for (int k = 0; k < exponent; ++k) num *= 10;
    // Beyond the pairs only for -2^63, whose shortest decimal is
    // -9223372036854776000: the nearest fraction is then x itself.
    if (!has_pair(negative, num, 1)) num = static_cast<std::uint64_t>(fp::fabs(x));
    return {negative, static_cast<std::uint64_t>(num), 1};
  }
  if (exponent >= -38) {
    uint128 den = 1;
    for (int k = exponent; k < 0; ++k) den *= 10;
    const std::uint64_t g = gcd(digits, remainder(den, digits));
    if (has_pair(negative, digits / g, den / g)) {
      return {negative, digits / g, static_cast<std::uint64_t>(den / g)};
    }
  }
  return nearest_binary(fp::fabs(x), negative);
}

// -1, 0 or 1 as the finite value (-1)^negative * num/den is below, equal to
// or above the exact binary value of a finite x.
inline int compare_exactly(bool negative, std::uint64_t num, std::uint64_t den, double x) {
  const int value_sign = num == 0 ? 0 : (negative ? -1 : 1);
  const int x_sign = x == 0 ? 0 : (x < 0 ? -1 : 1);
  if (value_sign != x_sign) return value_sign < x_sign ? -1 : 1;
  if (value_sign == 0) return 0;
  int binary_exponent = 0;
  const double mantissa = fp::frexp(fp::fabs(x), &binary_exponent);
  const auto m = static_cast<std::uint64_t>(fp::ldexp(mantissa, 53));
  const int e = binary_exponent - 53;  // |x| == m * 2^e
  // |value| against |x|: num * 2^-e against m * den (e < 0), or num against
  // m * 2^e * den; each side below 2^245 where it is worked out.
  using wide = wide_uint<5>;
  int order = 0;
  const int max_shift = 180;
  if (e < 0) {
    if (-e > max_shift) {
      order = 1;  // num * 2^-e >= 2^181 > m * den
    } else {
      wide left(num);
      for (int k = 0; k < -e; ++k) left.shift_left_one();
      wide right;
      multiply(wide(m), wide(den), right);
      order = compare(left, right);
    }
  } else {
    order = -1;  // beyond 2^116 |x| exceeds every finite fraction
    if (e <= 64) {
      wide right;
      multiply(wide(m), wide(den), right);
      for (int k = 0; k < e; ++k) right.shift_left_one();
      order = compare(wide(num), right);
    }
  }
  return value_sign > 0 ? order : -order;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_FRACTIONS_DOUBLE_CONVERSION_HPP
