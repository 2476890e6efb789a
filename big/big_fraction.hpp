#ifndef EXACT_LINALG_BIG_BIG_FRACTION_HPP
#define EXACT_LINALG_BIG_BIG_FRACTION_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/reader.hpp"
#include "big_integer.hpp"
#include "big_reader.hpp"

namespace exact_linalg::detail {
struct big_fraction_parts;
}

// An exact rational number of any size: fraction's values without its
// 64-bit limit.
//
// Fields: a reduced quotient n/d of arbitrary-precision integers with
// d > 0, so equal values have equal fields; get_n() carries the sign, a
// whole number k is k/1 and zero is 0/1. (The 64-bit fraction puts a
// negative value's sign on one field or the other; here it is always on n.)
//
// 1/0 marks a quotient with no value, as in the 64-bit tier: a zero
// denominator, 0/0, a division by zero, NaN and the infinities. has_value()
// is false for it, every operation on it gives 1/0, it orders above every
// finite value and equals only itself. A value never becomes 1/0 for its
// size, but for pow past max_power_bits (below).
//
// Memory: the integers live on the heap through GMP, whose allocation
// functions print a message and abort the program when the heap refuses
// (GMP's default; its manual gives replacements no defined way back either,
// so a refused allocation never becomes a wrong answer). This header never
// calls mp_set_memory_functions, which would change that for the whole
// program; a program that wants another action installs its own before it
// makes any value. Where an input alone would decide a size beyond any heap,
// it is refused before anything is allocated: pow gives 1/0 past
// max_power_bits, and a decimal whose exponent adds more than 100000 digits
// to those written is not read. The text forms' strings (to_string, <<) may
// throw std::bad_alloc; the readers turn it into a failed read.
class big_fraction {
  using integer = exact_linalg::detail::big_integer;
  using rational = exact_linalg::detail::big_rational;
  using int128 = exact_linalg::detail::int128;
  using uint128 = exact_linalg::detail::uint128;
  template <class I>
  using if_whole = exact_linalg::detail::if_whole<I>;
  template <class F>
  using if_floating = exact_linalg::detail::if_floating<F>;

 public:
  // pow gives 1/0 where a field of the power would take more bits than
  // this (256 MiB), before it allocates anything.
  static constexpr std::size_t max_power_bits = std::size_t{1} << 31;

  big_fraction() = default;
  // Whole numbers of every type, at their exact values.
  template <class I, if_whole<I> = 0>
  // NOLINTNEXTLINE(google-explicit-constructor): a whole number is a fraction
  big_fraction(I a)
      : value(exact_linalg::detail::big_whole(exact_linalg::detail::is_negative(a),
                                              exact_linalg::detail::magnitude_of(a))) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  big_fraction(int128 a)
      : value(of_128(a < 0, a < 0 ? -static_cast<uint128>(a) : static_cast<uint128>(a))) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  big_fraction(uint128 a) : value(of_128(false, a)) {}
  // a/b, reduced; 1/0 where b is 0.
  big_fraction(const big_fraction& a, const big_fraction& b) : big_fraction(a / b) {}
  // The exact value of a 64-bit fraction (1/0 stays 1/0).
  // NOLINTNEXTLINE(google-explicit-constructor): every fraction is exact here
  big_fraction(const fraction& q) {
    using parts = exact_linalg::detail::fraction_parts;
    if (parts::den(q) == 0) {
      marker = true;
      return;
    }
    value = rational(exact_linalg::detail::big_whole(parts::negative(q), parts::num(q)),
                     integer(parts::den(q)));
  }
  // The value of the shortest decimal that reads back as x, as fraction(x)
  // takes it but at every magnitude: 0.1 is 1/10, 1e-300 is 1/10^300, 2^62
  // is 4611686018427388000. NaN and the infinities give 1/0; -0.0 is 0.
  explicit big_fraction(double x) {
    if (!is_finite(x)) {
      marker = true;
      return;
    }
    if (x == 0) return;
    std::uint64_t digits = 0;
    int exponent = 0;
    exact_linalg::detail::shortest_decimal(x, digits, exponent);
    const integer num = exact_linalg::detail::big_whole(x < 0, digits);
    const integer ten = boost::multiprecision::pow(
        integer(10), static_cast<unsigned>(exponent < 0 ? -exponent : exponent));
    value = exponent < 0 ? rational(num, ten) : rational(num * ten);
  }
  // No silent conversion from a floating-point value.
  template <class F, if_floating<F> = 0>
  big_fraction(F) = delete;

  // The exact binary value of x: exact(0.1) is
  // 3602879701896397/36028797018963968, exact(0x1p-1074) is 1/2^1074. NaN
  // and the infinities give 1/0; -0.0 is 0.
  static big_fraction exact(double x) {
    namespace fp = exact_linalg::detail::fp;
    big_fraction q;
    if (!is_finite(x)) return infinite();
    if (x == 0) return q;
    int binary_exponent = 0;
    const double mantissa = fp::frexp(fp::fabs(x), &binary_exponent);
    const auto m = static_cast<std::uint64_t>(fp::ldexp(mantissa, 53));
    const int e = binary_exponent - 53;  // |x| == m * 2^e
    const integer num = exact_linalg::detail::big_whole(x < 0, m);
    const integer power = integer(1) << static_cast<unsigned>(e < 0 ? -e : e);
    q.value = e < 0 ? rational(num, power) : rational(num * power);
    return q;
  }

  // The value a text holds, in any form >> reads, with nothing after it (no
  // white space either); nothing where the text is not one.
  static std::optional<big_fraction> from_text(std::string_view text) {
    exact_linalg::detail::text_source in{text};
    big_fraction q;
    if (!read_value(in, q) || in.position != text.size()) return std::nullopt;
    return q;
  }

  // The canonical fields: the numerator with the value's sign, and the
  // denominator, positive; 1 and 0 for 1/0.
  exact_linalg::detail::big_integer get_n() const {
    return marker ? integer(1) : boost::multiprecision::numerator(value);
  }
  exact_linalg::detail::big_integer get_d() const {
    return marker ? integer(0) : boost::multiprecision::denominator(value);
  }
  // -1 below 0, else 1 (1/0 included).
  int get_sign() const { return !marker && value < 0 ? -1 : 1; }
  // False exactly for 1/0.
  bool has_value() const { return !marker; }
  // True for a whole number, k/1 (not for 1/0).
  bool is_whole() const { return !marker && boost::multiprecision::denominator(value) == 1; }

  big_fraction operator+() const { return *this; }
  big_fraction operator-() const { return marker ? *this : of(-value); }

  // Exact; 1/0 where an operand is 1/0 or a divisor is 0. A whole number or
  // a 64-bit fraction on either side converts exactly.
  friend big_fraction operator+(const big_fraction& a, const big_fraction& b) {
    return a.marker || b.marker ? infinite() : of(a.value + b.value);
  }
  friend big_fraction operator-(const big_fraction& a, const big_fraction& b) {
    return a.marker || b.marker ? infinite() : of(a.value - b.value);
  }
  friend big_fraction operator*(const big_fraction& a, const big_fraction& b) {
    return a.marker || b.marker ? infinite() : of(a.value * b.value);
  }
  friend big_fraction operator/(const big_fraction& a, const big_fraction& b) {
    return a.marker || b.marker || b.value == 0 ? infinite() : of(a.value / b.value);
  }
  void operator+=(const big_fraction& q) { *this = *this + q; }
  void operator-=(const big_fraction& q) { *this = *this - q; }
  void operator*=(const big_fraction& q) { *this = *this * q; }
  void operator/=(const big_fraction& q) { *this = *this / q; }

  friend bool operator==(const big_fraction& a, const big_fraction& b) {
    return a.marker == b.marker && a.value == b.value;
  }
  friend bool operator!=(const big_fraction& a, const big_fraction& b) { return !(a == b); }
  // The order of the rationals, with 1/0 above every finite value.
  friend bool operator<(const big_fraction& a, const big_fraction& b) { return a.compare(b) < 0; }
  friend bool operator>(const big_fraction& a, const big_fraction& b) { return a.compare(b) > 0; }
  friend bool operator<=(const big_fraction& a, const big_fraction& b) { return a.compare(b) <= 0; }
  friend bool operator>=(const big_fraction& a, const big_fraction& b) { return a.compare(b) >= 0; }

  // |q|.
  friend big_fraction abs(const big_fraction& q) { return q.get_sign() < 0 ? -q : q; }
  // q^k, exact; a negative k gives the reciprocal's power. 1/0 for 0 to a
  // negative power, for 1/0, and where a field of the power would pass
  // max_power_bits; q^0 is 1 for every finite q.
  template <class I>
  friend std::enable_if_t<exact_linalg::detail::is_whole_v<I>, big_fraction> pow(
      const big_fraction& q, I k) {
    namespace detail = exact_linalg::detail;
    if (q.marker) return infinite();
    const std::uint64_t e = detail::magnitude_of(k);
    if (e == 0) return big_fraction(1);
    if (q.value == 0) return detail::is_negative(k) ? infinite() : q;
    const integer num = boost::multiprecision::numerator(q.value);
    const integer den = boost::multiprecision::denominator(q.value);
    const std::size_t bits = detail::bit_length(num) > detail::bit_length(den)
                                 ? detail::bit_length(num)
                                 : detail::bit_length(den);
    if (bits == 1) {  // q is 1 or -1
      return num < 0 && (e & 1) != 0 ? big_fraction(-1) : big_fraction(1);
    }
    // A field of the power takes more than (bits - 1) * e bits.
    if (e > max_power_bits / (bits - 1)) return infinite();
    const auto u = static_cast<unsigned>(e);
    const rational power(boost::multiprecision::pow(num, u), boost::multiprecision::pow(den, u));
    return detail::is_negative(k) ? of(1 / power) : of(power);
  }
  // The whole numbers next to q (1/0 stays 1/0).
  friend big_fraction floor(const big_fraction& q) { return q.whole(-1); }
  friend big_fraction ceil(const big_fraction& q) { return q.whole(1); }
  friend big_fraction trunc(const big_fraction& q) { return q.whole(0); }
  // The nearest whole number, halves away from zero.
  friend big_fraction round(const big_fraction& q) {
    if (q.marker || q.is_whole()) return q;
    const integer num = boost::multiprecision::numerator(q.value);
    const integer den = boost::multiprecision::denominator(q.value);
    integer whole = abs(num) / den;
    const integer rest = abs(num) - whole * den;
    if (2 * rest >= den) whole += 1;
    return of(rational(num < 0 ? integer(-whole) : whole));
  }

  // The text form: "3", "-2", "(3/2)", "-(1/2)", "(1/0)", in plain decimal
  // digits whatever a stream's state.
  std::string to_string() const {
    std::string text;
    write_to(text);
    return text;
  }
  // Appends the text form to out.
  void write_to(std::string& out) const {
    if (marker) {
      out += "(1/0)";
      return;
    }
    const integer num = boost::multiprecision::numerator(value);
    const integer den = boost::multiprecision::denominator(value);
    if (num < 0) out += '-';
    if (den == 1) {
      out += abs(num).str();
      return;
    }
    out += '(';
    out += abs(num).str();
    out += '/';
    out += den.str();
    out += ')';
  }

  // The text form, padded to the stream's width as one string would be.
  template <class Traits>
  friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& os,
                                                      const big_fraction& q) {
    const std::string text = q.to_string();
    return os << std::basic_string_view<char, Traits>(text.data(), text.size());
  }

  // Reads what fraction's >> reads ("7", "-(5/3)", "(1/0)", "3/4", "6/-4",
  // "2.5", "1e-3", after an optional "+" or "-"), at any size. On a text that
  // is none of these sets failbit and leaves q unchanged; the other stream
  // rules are fraction's.
  template <class Traits>
  friend std::basic_istream<char, Traits>& operator>>(std::basic_istream<char, Traits>& is,
                                                      big_fraction& q) {
    namespace detail = exact_linalg::detail;
    return detail::read_formatted(
        is, [&q](detail::char_source<Traits>& in) { return read_value(in, q); });
  }

 private:
  friend struct std::hash<big_fraction>;
  friend struct exact_linalg::detail::big_fraction_parts;

  static bool is_finite(double x) { return x - x == 0; }

  static big_fraction infinite() {
    big_fraction q;
    q.marker = true;
    return q;
  }
  static big_fraction of(rational v) {
    big_fraction q;
    q.value = std::move(v);
    return q;
  }
  static integer of_128(bool negative, uint128 m) {
    integer v(static_cast<std::uint64_t>(m >> 64));
    v <<= 64;
    v += integer(static_cast<std::uint64_t>(m));
    return negative ? integer(-v) : v;
  }

  // <0, 0 or >0 as this value is below, equal to or above q.
  int compare(const big_fraction& q) const {
    if (marker || q.marker) return marker == q.marker ? 0 : (marker ? 1 : -1);
    return value < q.value ? -1 : (value == q.value ? 0 : 1);
  }

  // floor (direction -1), trunc (0) or ceil (1).
  big_fraction whole(int direction) const {
    if (marker || is_whole()) return *this;
    const integer num = boost::multiprecision::numerator(value);
    integer t = num / boost::multiprecision::denominator(value);  // truncates toward 0
    if (direction < 0 && num < 0) t -= 1;
    if (direction > 0 && num > 0) t += 1;
    return of(rational(t));
  }

  // A sign, then a rational's text, from in; stores it in q where it reads.
  template <class Source>
  static bool read_value(Source& in, big_fraction& q) {
    namespace detail = exact_linalg::detail;
    const int sign = in.peek();
    if (sign == '-' || sign == '+') in.skip();
    try {
      detail::big_ratio r;
      if (!detail::read_big_rational(in, sign == '-', r)) return false;
      q = from_ratio(r);
    } catch (const std::bad_alloc&) {
      return false;  // no room for the digits
    }
    return true;
  }

  // The value num/den, reduced; 1/0 where den is 0.
  static big_fraction from_ratio(const exact_linalg::detail::big_ratio& r) {
    if (r.den == 0) return infinite();
    return of(rational(r.num, r.den));
  }

  rational value;       // 0 for 1/0
  bool marker = false;  // 1/0
};

namespace exact_linalg::detail {

// The value of a text read by read_big_rational, for the layers above.
struct big_fraction_parts {
  static big_fraction make(const big_ratio& r) { return big_fraction::from_ratio(r); }
};

}  // namespace exact_linalg::detail

// The 64-bit fraction of q where it has a pair; 1/0 where it has none, as
// every 64-bit answer beyond the pairs.
inline fraction to_fraction(const big_fraction& q) {
  namespace detail = exact_linalg::detail;
  std::uint64_t num = 0;
  std::uint64_t den = 0;
  if (!q.has_value() || !detail::fits_64(q.get_n(), num) || !detail::fits_64(q.get_d(), den)) {
    return fraction(1, 0);
  }
  return detail::fraction_parts::make(q.get_sign() < 0, num, den);
}

// The free functions, also for qualified names.
big_fraction abs(const big_fraction& q);
big_fraction floor(const big_fraction& q);
big_fraction ceil(const big_fraction& q);
big_fraction trunc(const big_fraction& q);
big_fraction round(const big_fraction& q);
// NOLINTBEGIN(readability-redundant-declaration)
template <class I>
std::enable_if_t<exact_linalg::detail::is_whole_v<I>, big_fraction> pow(const big_fraction& q, I k);
// NOLINTEND(readability-redundant-declaration)

// Consistent with ==: equal values have equal fields. (Not the 64-bit
// fraction's hash of the same value: the two are never keys of one table.)
template <>
struct std::hash<big_fraction> {
  std::size_t operator()(const big_fraction& q) const noexcept {
    using integer = exact_linalg::detail::big_integer;
    if (q.marker) return 0x9e3779b97f4a7c15ULL;
    const std::size_t h = std::hash<integer>()(boost::multiprecision::numerator(q.value));
    return h ^ (std::hash<integer>()(boost::multiprecision::denominator(q.value)) +
                0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

#endif  // EXACT_LINALG_BIG_BIG_FRACTION_HPP
