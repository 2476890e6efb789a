#ifndef EXACT_LINALG_FRACTIONS_FRACTIONS_HPP
#define EXACT_LINALG_FRACTIONS_FRACTIONS_HPP

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <string_view>

#include "double_conversion.hpp"
#include "integer.hpp"
#include "reader.hpp"

namespace exact_linalg::detail {
struct fraction_parts;
}

// An exact rational number.
//
// Fields: every value has exactly one pair of signed 64-bit fields, which
// get_n() and get_d() (or both at once, get_fields()) return, so equal
// values have equal fields. |n| and |d| have no common factor above 1, a
// whole number k is k/1, and zero is 0/1. A negative value carries its minus
// sign on one field only: on n when the Euclidean remainder sequence of
// (|n|, |d|) ends at an odd position, on d when it ends at an even one; so
// -5/3 is -5/3 and -1/2 is 1/-2. Where the field without the sign would need
// +2^63, the sign moves onto that field instead (LLONG_MIN there).
//
// Representation note: the value is held as a signed numerator carrying the
// value's sign and the denominator's magnitude, so that no operation needs
// the parity above; get_n() and get_d() work the pair out when asked.
//
// 1/0 marks a quotient with no value: a zero denominator, 0/0, and any result
// with no 64-bit pair (such as 2^63/1); has_value() is false for it, every
// operation on it gives 1/0, and it orders above every finite value.
//
// Nothing throws and nothing overflows, whatever the inputs. Whole numbers of
// every type are taken at their exact value; a floating-point operand is
// refused at compile time except by the explicit constructor, assignment and
// the comparisons.
class fraction {
  template <class I>
  using if_whole = exact_linalg::detail::if_whole<I>;
  template <class F>
  using if_floating = exact_linalg::detail::if_floating<F>;
  using uint128 = exact_linalg::detail::uint128;

 public:
  // The longest text form: "-(" digits "/" digits ")".
  static constexpr int max_text_size = 44;

  // Both canonical fields at once, from one walk of the remainder sequence.
  struct fields {
    long long n;
    long long d;
  };

  constexpr fraction() = default;
  constexpr fraction(long long a, long long b)
      : fraction(make((a < 0) != (b < 0), magnitude(a), magnitude(b))) {}
  constexpr fraction(int a, int b)
      : fraction(static_cast<long long>(a), static_cast<long long>(b)) {}
  // Any other mix of whole-number types, unsigned 64-bit included.
  template <class A, class B, if_whole<A> = 0, if_whole<B> = 0>
  constexpr fraction(A a, B b)
      : fraction(make(negative_of(a) != negative_of(b), magnitude_of(a), magnitude_of(b))) {}
  // NOLINTNEXTLINE(google-explicit-constructor): a whole number is a fraction
  constexpr fraction(int a) : n(a) {}
  template <class I, if_whole<I> = 0>
  // NOLINTNEXTLINE(google-explicit-constructor)
  constexpr fraction(I a) : fraction(from_reduced(negative_of(a), magnitude_of(a), 1)) {}
  constexpr fraction(const fraction&) = default;
  // The value of the shortest decimal that reads back as x: 0.1 is 1/10,
  // 2^62 is 4611686018427388000. Where that decimal has no 64-bit pair (for
  // a tiny |x|, and for -2^63), the nearest fraction with a denominator
  // below 2^63 to the exact binary value of x.
  // NaN, the infinities and values outside [-2^63, 2^63) give 1/0.
  explicit fraction(double x) { *this = from_ratio(exact_linalg::detail::from_double(x)); }
  // No silent conversion from a floating-point value.
  template <class F, if_floating<F> = 0>
  fraction(F) = delete;

  constexpr fields get_fields() const {
    if (n >= 0 || d == 0) return {n, static_cast<long long>(d)};
    const std::uint64_t num = magnitude(n);
    if (num == sign_bit) return {n, static_cast<long long>(d)};
    if (d == sign_bit) return {static_cast<long long>(num), static_cast<long long>(d)};
    if (exact_linalg::detail::remainder_sequence_is_odd(num, d)) {
      return {n, static_cast<long long>(d)};
    }
    return {static_cast<long long>(num), -static_cast<long long>(d)};
  }
  constexpr long long get_n() const { return get_fields().n; }
  constexpr long long get_d() const { return get_fields().d; }

  // -1 when exactly one field is negative (the value is below 0), else 1.
  constexpr int get_sign() const { return n < 0 ? -1 : 1; }
  // False exactly for 1/0.
  constexpr bool has_value() const { return d != 0; }

  // The double nearest n/d, correctly rounded (ties to even); 1/0 gives a
  // quiet NaN.
  double to_double() const {
    if (d == 0) return std::numeric_limits<double>::quiet_NaN();
    return exact_linalg::detail::to_double(n < 0, magnitude(n), d);
  }

  constexpr fraction operator+() const { return *this; }
  constexpr fraction operator-() const { return from_reduced(n >= 0, magnitude(n), d); }

  // Exact whenever the result has a 64-bit pair; otherwise, and whenever an
  // operand is 1/0 or a divisor is 0, the result is 1/0. A whole number on
  // either side is taken at its exact value, so q * 18446744073709551615ULL
  // is exact where it fits although that operand has no pair of its own.
  constexpr fraction operator+(const fraction& q) const {
    return sum(n < 0, magnitude(n), d, q.n < 0, magnitude(q.n), q.d);
  }
  constexpr fraction operator-(const fraction& q) const {
    return sum(n < 0, magnitude(n), d, q.n >= 0, magnitude(q.n), q.d);
  }
  constexpr fraction operator*(const fraction& q) const {
    return product(n < 0, magnitude(n), d, q.n < 0, magnitude(q.n), q.d);
  }
  constexpr fraction operator/(const fraction& q) const {
    if (q.n == 0 || q.d == 0) return infinite();
    return product(n < 0, magnitude(n), d, q.n < 0, q.d, magnitude(q.n));
  }
  constexpr fraction operator*(int i) const { return *this * fraction(i); }
  template <class I, if_whole<I> = 0>
  constexpr fraction operator+(I i) const {
    return sum(n < 0, magnitude(n), d, negative_of(i), magnitude_of(i), 1);
  }
  template <class I, if_whole<I> = 0>
  constexpr fraction operator-(I i) const {
    return sum(n < 0, magnitude(n), d, !negative_of(i), magnitude_of(i), 1);
  }
  template <class I, if_whole<I> = 0>
  constexpr fraction operator*(I i) const {
    return product(n < 0, magnitude(n), d, negative_of(i), magnitude_of(i), 1);
  }
  template <class I, if_whole<I> = 0>
  constexpr fraction operator/(I i) const {
    if (i == 0) return infinite();
    return product(n < 0, magnitude(n), d, negative_of(i), 1, magnitude_of(i));
  }
  template <class F, if_floating<F> = 0>
  fraction operator*(F) const = delete;

  // A whole number on the left.
  template <class I, if_whole<I> = 0>
  friend constexpr fraction operator+(I a, const fraction& q) {
    return q + a;
  }
  template <class I, if_whole<I> = 0>
  friend constexpr fraction operator-(I a, const fraction& q) {
    return sum(negative_of(a), magnitude_of(a), 1, q.n >= 0, magnitude(q.n), q.d);
  }
  template <class I, if_whole<I> = 0>
  friend constexpr fraction operator*(I a, const fraction& q) {
    return q * a;
  }
  template <class I, if_whole<I> = 0>
  friend constexpr fraction operator/(I a, const fraction& q) {
    if (q.n == 0 || q.d == 0) return infinite();
    return product(negative_of(a), magnitude_of(a), 1, q.n < 0, q.d, magnitude(q.n));
  }

  constexpr void operator=(const fraction& q) {
    n = q.n;
    d = q.d;
  }
  constexpr void operator=(int i) {
    n = i;
    d = 1;
  }
  template <class I, if_whole<I> = 0>
  constexpr void operator=(I i) {
    *this = fraction(i);
  }
  void operator=(double x) { *this = fraction(x); }
  template <class F, if_floating<F> = 0>
  void operator=(F) = delete;

  constexpr void operator+=(const fraction& q) { *this = *this + q; }
  constexpr void operator-=(const fraction& q) { *this = *this - q; }
  constexpr void operator*=(const fraction& q) { *this = *this * q; }
  constexpr void operator/=(const fraction& q) { *this = *this / q; }
  template <class I, if_whole<I> = 0>
  constexpr void operator+=(I i) {
    *this = *this + i;
  }
  template <class I, if_whole<I> = 0>
  constexpr void operator-=(I i) {
    *this = *this - i;
  }
  template <class I, if_whole<I> = 0>
  constexpr void operator*=(I i) {
    *this = *this * i;
  }
  template <class I, if_whole<I> = 0>
  constexpr void operator/=(I i) {
    *this = *this / i;
  }

  constexpr bool operator==(const fraction& q) const { return n == q.n && d == q.d; }
  constexpr bool operator==(int i) const { return n == i && d == 1; }
  template <class I, if_whole<I> = 0>
  constexpr bool operator==(I i) const {
    return compare_whole(negative_of(i), magnitude_of(i)) == 0;
  }
  constexpr bool operator!=(const fraction& q) const { return !(*this == q); }
  constexpr bool operator!=(int i) const { return !(*this == i); }
  template <class I, if_whole<I> = 0>
  constexpr bool operator!=(I i) const {
    return !(*this == i);
  }

  // The order of the rationals, with 1/0 above every finite value.
  constexpr bool operator<(const fraction& q) const { return compare(q) < 0; }
  constexpr bool operator>(const fraction& q) const { return compare(q) > 0; }
  constexpr bool operator<=(const fraction& q) const { return compare(q) <= 0; }
  constexpr bool operator>=(const fraction& q) const { return compare(q) >= 0; }
  constexpr bool operator>(int i) const { return compare_whole(i < 0, magnitude(i)) > 0; }
  constexpr bool operator<(int i) const { return compare_whole(i < 0, magnitude(i)) < 0; }
  constexpr bool operator<=(int i) const { return compare_whole(i < 0, magnitude(i)) <= 0; }
  constexpr bool operator>=(int i) const { return compare_whole(i < 0, magnitude(i)) >= 0; }
  template <class I, if_whole<I> = 0>
  constexpr bool operator>(I i) const {
    return compare_whole(negative_of(i), magnitude_of(i)) > 0;
  }
  template <class I, if_whole<I> = 0>
  constexpr bool operator<(I i) const {
    return compare_whole(negative_of(i), magnitude_of(i)) < 0;
  }
  template <class I, if_whole<I> = 0>
  constexpr bool operator<=(I i) const {
    return compare_whole(negative_of(i), magnitude_of(i)) <= 0;
  }
  template <class I, if_whole<I> = 0>
  constexpr bool operator>=(I i) const {
    return compare_whole(negative_of(i), magnitude_of(i)) >= 0;
  }
  // A whole number on the left.
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator==(I a, const fraction& q) {
    return q == a;
  }
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator!=(I a, const fraction& q) {
    return q != a;
  }
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator<(I a, const fraction& q) {
    return q > a;
  }
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator>(I a, const fraction& q) {
    return q < a;
  }
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator<=(I a, const fraction& q) {
    return q >= a;
  }
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator>=(I a, const fraction& q) {
    return q <= a;
  }

  // With a double: equal only where fraction(x) holds x faithfully (reads
  // back as x) and has this value, so fraction(1, 10) == 0.1, while NaN, the
  // infinities, doubles beyond the range and tiny doubles whose nearest
  // fraction is another value equal no fraction. The order agrees: against
  // fraction(x) where that is faithful, else against the exact value of x.
  // 1/0, like NaN, is unordered: every comparison but != is false.
  bool operator==(double x) const { return compare_double(x) == 0; }
  bool operator!=(double x) const { return !(*this == x); }
  bool operator<(double x) const { return compare_double(x) == -1; }
  bool operator>(double x) const { return compare_double(x) == 1; }
  bool operator<=(double x) const { return compare_double(x) == -1 || compare_double(x) == 0; }
  bool operator>=(double x) const { return compare_double(x) == 1 || compare_double(x) == 0; }

  // |q|; 1/0 for -2^63, whose magnitude has no pair.
  friend constexpr fraction abs(const fraction& q) { return q.n < 0 ? -q : q; }
  // q^k, exact: q is reduced, so every power is; a negative k gives the
  // reciprocal's power. 1/0 where the power has no 64-bit pair, for 0 to a
  // negative power and for 1/0; q^0 is 1 for every finite q.
  template <class I>
  friend constexpr std::enable_if_t<exact_linalg::detail::is_whole_v<I>, fraction> pow(
      const fraction& q, I k) {
    if (q.d == 0) return infinite();
    const bool invert = negative_of(k);
    const std::uint64_t e = magnitude_of(k);
    if (e == 0) return fraction(1);
    if (invert && q.n == 0) return infinite();
    const bool negative = q.n < 0 && (e & 1) != 0;
    const std::uint64_t num = power(magnitude(q.n), e);
    const std::uint64_t den = power(q.d, e);
    if (num == 0 && q.n != 0) return infinite();
    if (den == 0) return q.n == 0 ? fraction() : infinite();
    return invert ? from_reduced(negative, den, num) : from_reduced(negative, num, den);
  }
  // The whole numbers next to q, each a whole fraction (1/0 stays 1/0).
  friend constexpr fraction floor(const fraction& q) { return q.whole(q.n < 0 ? 1 : 0); }
  friend constexpr fraction ceil(const fraction& q) { return q.whole(q.n < 0 ? 0 : 1); }
  friend constexpr fraction trunc(const fraction& q) { return q.whole(0); }
  // The nearest whole number, halves away from zero.
  friend constexpr fraction round(const fraction& q) {
    if (q.d <= 1) return q;
    const std::uint64_t m = magnitude(q.n);
    const std::uint64_t whole = m / q.d;
    const std::uint64_t rest = m % q.d;
    return from_reduced(q.n < 0, rest >= q.d - rest ? whole + 1 : whole, 1);
  }

  // Writes the text form into out, which has room for max_text_size
  // characters, and returns the end: "3", "-2", "(3/2)", "-(1/2)", "(1/0)".
  // The digits are always plain decimal, whatever a stream's state.
  char* write_to(char* out) const {
    if (n < 0) *out++ = '-';
    if (d == 1) return std::to_chars(out, out + 20, magnitude(n)).ptr;
    *out++ = '(';
    out = std::to_chars(out, out + 20, magnitude(n)).ptr;
    *out++ = '/';
    out = std::to_chars(out, out + 20, d).ptr;
    *out++ = ')';
    return out;
  }

  // The text form, padded to the stream's width as one string would be.
  template <class Traits>
  friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& os,
                                                      const fraction& q) {
    char text[max_text_size];
    const auto size = static_cast<std::size_t>(q.write_to(text) - text);
    return os << std::basic_string_view<char, Traits>(text, size);
  }

  // Reads a text that << writes ("7", "-(5/3)", "(1/0)"), a plain quotient
  // ("3/4", "6/-4") or a decimal ("2.5", ".5", "1e-3", taken exactly as
  // spelled, of any length), after an optional "+" or "-", skipping leading
  // white space as the stream's skipws says. On a text that is none of
  // these, or a value with no 64-bit pair, sets failbit and leaves q
  // unchanged. Stops at the first character that cannot continue the value,
  // which stays in the stream. As the standard extractors do, q is stored
  // before eofbit is set, and a stream buffer that throws sets badbit, leaves
  // q unchanged and passes the exception on only where exceptions() has
  // badbit.
  template <class Traits>
  friend std::basic_istream<char, Traits>& operator>>(std::basic_istream<char, Traits>& is,
                                                      fraction& q) {
    namespace detail = exact_linalg::detail;
    return detail::read_formatted(is, [&q](detail::char_source<Traits>& in) {
      const int sign = in.peek();
      if (sign == '-' || sign == '+') in.skip();
      detail::signed_ratio value{};
      if (!detail::read_rational(in, sign == '-', value)) return false;
      q = from_ratio(value);
      return true;
    });
  }

 private:
  friend struct std::hash<fraction>;
  friend struct exact_linalg::detail::fraction_parts;

  static constexpr std::uint64_t sign_bit = exact_linalg::detail::sign_bit;

  static constexpr std::uint64_t magnitude(long long v) {
    return exact_linalg::detail::magnitude(v);
  }
  template <class I>
  static constexpr bool negative_of(I v) {
    return exact_linalg::detail::is_negative(v);
  }
  template <class I>
  static constexpr std::uint64_t magnitude_of(I v) {
    return exact_linalg::detail::magnitude_of(v);
  }

  static constexpr fraction infinite() {
    fraction q;
    q.n = 1;
    q.d = 0;
    return q;
  }

  // The greatest common divisor of two magnitudes; gcd(0, 0) is 0.
  static constexpr std::uint64_t gcd(std::uint64_t a, std::uint64_t b) {
    return exact_linalg::detail::gcd(a, b);
  }

  // (-1)^negative * num/den for coprime magnitudes; 1/0 when den is 0 or the
  // value has no 64-bit pair.
  static constexpr fraction from_reduced(bool negative, uint128 num, uint128 den) {
    if (den == 0) return infinite();
    if (num == 0) return fraction();
    if (!exact_linalg::detail::has_pair(negative, num, den)) return infinite();
    fraction q;
    q.n = exact_linalg::detail::with_sign(negative, static_cast<std::uint64_t>(num));
    q.d = static_cast<std::uint64_t>(den);
    return q;
  }

  static fraction from_ratio(const exact_linalg::detail::signed_ratio& r) {
    return from_reduced(r.negative, r.num, r.den);
  }

  // The one value of (-1)^negative * num/den, not yet reduced.
  static constexpr fraction make(bool negative, std::uint64_t num, std::uint64_t den) {
    if (den == 0) return infinite();
    const std::uint64_t g = gcd(num, den);
    if (g == 1) return from_reduced(negative, num, den);
    return from_reduced(negative, num / g, den / g);
  }

  // b^e, or 0 when it leaves 2^63 (b != 0: 0^e is 0 anyway).
  static constexpr std::uint64_t power(std::uint64_t b, std::uint64_t e) {
    if (b <= 1) return b;
    if (e >= 64) return 0;
    uint128 result = 1;
    for (std::uint64_t k = 0; k < e; ++k) {
      result *= b;
      if (result > sign_bit) return 0;
    }
    return static_cast<std::uint64_t>(result);
  }

  // trunc(q) moved one step away from zero when q is not whole and up is 1.
  constexpr fraction whole(int up) const {
    if (d <= 1) return *this;
    const std::uint64_t m = magnitude(n) / d;
    return from_reduced(n < 0, up != 0 ? m + 1 : m, 1);
  }

  // (-1)^a_negative * a/b + (-1)^c_negative * c/e, each pair coprime; a
  // whole number's magnitude may take all 64 bits (its denominator is then
  // 1), a fraction's is at most 2^63. The denominators' common factor is
  // cancelled first, so that the products stay small.
  static constexpr fraction sum(bool a_negative, std::uint64_t a, std::uint64_t b, bool c_negative,
                                std::uint64_t c, std::uint64_t e) {
    if (b == 0 || e == 0) return infinite();
    const std::uint64_t g = b == 1 || e == 1 ? 1 : gcd(b, e);
    const std::uint64_t b1 = g == 1 ? b : b / g;
    const std::uint64_t e1 = g == 1 ? e : e / g;
    const uint128 left = static_cast<uint128>(a) * e1;
    const uint128 right = static_cast<uint128>(c) * b1;
    bool negative = a_negative;
    uint128 num = 0;
    if (a_negative == c_negative) {
      // Below 2^128: two fractions' products are at most 2^126 each, and
      // beside a whole number of 64 bits the other term is at most 2^63.
      num = left + right;
    } else if (left >= right) {
      num = left - right;
    } else {
      num = right - left;
      negative = c_negative;
    }
    // A factor common to num and b1 * e divides g.
    if (g == 1) return from_reduced(negative, num, static_cast<uint128>(b1) * e);
    const std::uint64_t g2 = gcd(g, exact_linalg::detail::remainder(num, g));
    if (g2 != 1) num = num >> 64 == 0 ? static_cast<std::uint64_t>(num) / g2 : num / g2;
    return from_reduced(negative, num, static_cast<uint128>(b1) * (e / g2));
  }

  // (-1)^a_negative * a/b times (-1)^c_negative * c/e, each pair coprime and
  // every term below 2^64: the cross factors are cancelled first, so the
  // products are already reduced.
  static constexpr fraction product(bool a_negative, std::uint64_t a, std::uint64_t b,
                                    bool c_negative, std::uint64_t c, std::uint64_t e) {
    if (b == 0 || e == 0) return infinite();
    if (a == 0 || c == 0) return fraction();
    std::uint64_t g1 = 1;
    std::uint64_t g2 = 1;
    if ((a | b | c | e) < 128) {
      g1 = exact_linalg::detail::small_gcd(a, e);
      g2 = exact_linalg::detail::small_gcd(c, b);
    } else if (e != 1 && b != 1) {
      exact_linalg::detail::gcd_pair(a, e, c, b, g1, g2);
    } else if (e != 1) {  // a whole number's denominator 1 shares nothing
      g1 = gcd(a, e);
    } else if (b != 1) {
      g2 = gcd(c, b);
    }
    const uint128 num = static_cast<uint128>(g1 == 1 ? a : a / g1) * (g2 == 1 ? c : c / g2);
    const uint128 den = static_cast<uint128>(g2 == 1 ? b : b / g2) * (g1 == 1 ? e : e / g1);
    return from_reduced(a_negative != c_negative, num, den);
  }

  // <0, 0 or >0 as this value is below, equal to or above q.
  constexpr int compare(const fraction& q) const {
    if (d == 0 || q.d == 0) return d == q.d ? 0 : (d == 0 ? 1 : -1);
    if ((n < 0) != (q.n < 0)) return n < 0 ? -1 : 1;
    // Same sign: compare the magnitudes, each product below 2^127.
    const uint128 left = static_cast<uint128>(magnitude(n)) * q.d;
    const uint128 right = static_cast<uint128>(magnitude(q.n)) * d;
    if (left == right) return 0;
    return (left > right) != (n < 0) ? 1 : -1;
  }

  // As compare, with the whole number (-1)^negative * m, m < 2^64.
  constexpr int compare_whole(bool negative, std::uint64_t m) const {
    if (d == 0) return 1;
    negative = negative && m != 0;
    if ((n < 0) != negative) return n < 0 ? -1 : 1;
    const uint128 left = magnitude(n);
    const uint128 right = static_cast<uint128>(m) * d;
    if (left == right) return 0;
    return (left > right) != (n < 0) ? 1 : -1;
  }

  // -1, 0 or 1 as this value is below, equal to or above x as the double
  // comparisons define it; 2 when unordered (NaN, or this is 1/0).
  int compare_double(double x) const {
    namespace detail = exact_linalg::detail;
    if (d == 0 || detail::fp::isnan(x)) return 2;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (x >= limit) return -1;
    if (x < -limit) return 1;
    const detail::signed_ratio held = detail::from_double(x);
    if (detail::to_double(held.negative, held.num, held.den) == x) {
      const int order = compare(from_ratio(held));
      return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return detail::compare_exactly(n < 0, magnitude(n), d, x);
  }

  long long n = 0;      // the value's sign and the numerator's magnitude
  std::uint64_t d = 1;  // the denominator's magnitude; 0 for 1/0
};

namespace exact_linalg::detail {

// The held form of a fraction, for the layers above that carry values wide:
// its sign and coprime magnitudes (den 0 for 1/0), and back.
struct fraction_parts {
  static constexpr bool negative(const fraction& q) { return q.n < 0; }
  static constexpr std::uint64_t num(const fraction& q) { return magnitude(q.n); }
  static constexpr std::uint64_t den(const fraction& q) { return q.d; }
  // The numerator with the value's sign, as held: the value itself where
  // den is 1, and 0 exactly for the value 0.
  static constexpr long long signed_num(const fraction& q) { return q.n; }
  // The whole number v, held as v/1 with no test (fraction(v) tests its
  // type's range, and is not always inlined).
  static constexpr fraction whole(long long v) {
    fraction q;
    q.n = v;
    return q;
  }
  // From coprime magnitudes; 1/0 where the value has no 64-bit pair.
  static constexpr fraction make(bool negative, uint128 num, uint128 den) {
    return fraction::from_reduced(negative, num, den);
  }
};

}  // namespace exact_linalg::detail

// The free functions, also for qualified names (::abs(q), and through
// exact_linalg.hpp exact_linalg::abs(q)), not only for argument-dependent
// lookup.
constexpr fraction abs(const fraction& q);
// The friend alone is not found by a qualified name.
// NOLINTBEGIN(readability-redundant-declaration)
template <class I>
constexpr std::enable_if_t<exact_linalg::detail::is_whole_v<I>, fraction> pow(const fraction& q,
                                                                              I k);
// NOLINTEND(readability-redundant-declaration)
constexpr fraction floor(const fraction& q);
constexpr fraction ceil(const fraction& q);
constexpr fraction trunc(const fraction& q);
constexpr fraction round(const fraction& q);

static_assert(std::is_trivially_copy_constructible_v<fraction> &&
                  std::is_trivially_destructible_v<fraction>,
              "a zero-filled block must hold fractions as implicit-lifetime objects");

// Consistent with ==: equal values are held alike. (std::hash is declared
// by <string_view>; <functional> would cost every includer a tenth of a
// second of compile time. The fields are their own hashes, as std::hash
// makes them for integers.)
template <>
struct std::hash<fraction> {
  std::size_t operator()(const fraction& q) const noexcept {
    const auto h = static_cast<std::size_t>(q.n);
    return h ^ (static_cast<std::size_t>(q.d) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

#endif  // EXACT_LINALG_FRACTIONS_FRACTIONS_HPP
