#ifndef EXACT_LINALG_FRACTIONS_FRACTIONS_HPP
#define EXACT_LINALG_FRACTIONS_FRACTIONS_HPP

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>
#include <string_view>
#include <type_traits>

// An exact rational number n/d held in two signed 64-bit fields.
//
// Representation: every value has exactly one pair of fields, so equality of
// fields is equality of values. |n| and |d| have no common factor above 1, a
// whole number k is k/1, and zero is 0/1. A negative value carries its minus
// sign on one field only: on n when the Euclidean remainder sequence of
// (|n|, |d|) ends at an odd position, on d when it ends at an even one; so
// -5/3 is held as -5/3 and -1/2 as 1/-2. Where the field without the sign
// would need +2^63, the sign moves onto that field instead (LLONG_MIN there).
//
// 1/0 marks a quotient with no value: a zero denominator, 0/0, and any result
// with no 64-bit pair (such as 2^63/1). It orders above every finite value.
//
// Nothing throws and nothing overflows, whatever the 64-bit inputs.
class fraction {
  // Whole-number types whose every value fits in 64 signed bits.
  template <class I>
  static constexpr bool is_whole = std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                   (std::is_signed_v<I> || sizeof(I) < sizeof(long long));
  template <class I>
  using if_whole = std::enable_if_t<is_whole<I>, int>;
  template <class T>
  using if_lossy =
      std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !is_whole<T>, int>;
  // 128-bit products, for comparisons and overflow checks.
  __extension__ typedef __int128 wide;
  __extension__ typedef unsigned __int128 uwide;

 public:
  // The longest text form: "-(" digits "/" digits ")".
  static constexpr int max_text_size = 44;

  fraction() = default;
  fraction(long long a, long long b) { *this = reduce(a, b); }
  fraction(int a, int b) : fraction(static_cast<long long>(a), static_cast<long long>(b)) {}
  // Any other mix of whole numbers that fit in 64 bits, such as (1, LLONG_MIN).
  template <class A, class B, if_whole<A> = 0, if_whole<B> = 0>
  fraction(A a, B b) : fraction(static_cast<long long>(a), static_cast<long long>(b)) {}
  fraction(int a) : n(a) {}  // NOLINT(google-explicit-constructor): a whole number is a fraction
  template <class I, if_whole<I> = 0>
  fraction(I a) : n(static_cast<long long>(a)) {}  // NOLINT(google-explicit-constructor)
  fraction(const fraction&) = default;
  // The value of the shortest decimal that reads back as x: 0.1 is 1/10.
  // Where that decimal has no 64-bit pair (only for a tiny |x|), the nearest
  // fraction with a denominator below 2^63 to the exact binary value of x.
  // NaN, the infinities and values outside [-2^63, 2^63) give 1/0.
  explicit fraction(double x) { *this = from_double(x); }
  // No silent conversion from a float or a 64-bit unsigned value; a double
  // only converts explicitly.
  template <class T, if_lossy<T> = 0>
  fraction(T) = delete;

  long long get_n() const { return n; }
  long long get_d() const { return d; }

  // -1 when exactly one field is negative, else 1 (so 0/1 and 1/0 give 1).
  int get_sign() const { return (n ^ d) < 0 ? -1 : 1; }

  // The double nearest n/d, correctly rounded (ties to even); 1/0 gives a
  // quiet NaN.
  double to_double() const {
    if (d == 0) return std::numeric_limits<double>::quiet_NaN();
    const std::uint64_t num = magnitude(n);
    const std::uint64_t den = magnitude(d);
    double value = 0;
    constexpr std::uint64_t exact = std::uint64_t{1} << 53;
    if (num < exact && den < exact) {
      // Both terms are exact doubles, and IEEE division rounds correctly.
      value = static_cast<double>(num) / static_cast<double>(den);
    } else {
      // A quotient of at least 64 bits, its discarded bits folded into the
      // lowest one, so that the conversion to double rounds as the exact
      // quotient would. The result is never subnormal: |n/d| >= 2^-63.
      const int shift = __builtin_clzll(num) + 64;
      const uwide scaled = static_cast<uwide>(num) << shift;
      const uwide quotient = scaled / den;
      const bool inexact = scaled % den != 0;
      const int drop = 64 - __builtin_clzll(static_cast<std::uint64_t>(quotient >> 64));
      const std::uint64_t kept = static_cast<std::uint64_t>(quotient >> drop);
      const bool dropped = (quotient & ((uwide{1} << drop) - 1)) != 0;
      const std::uint64_t sticky = inexact || dropped ? 1 : 0;
      value = std::ldexp(static_cast<double>(kept | sticky), drop - shift);
    }
    return negative() ? -value : value;
  }

  fraction operator-() const { return from_reduced(!negative(), magnitude(n), magnitude(d)); }

  // Exact whenever the result has a 64-bit pair; otherwise, and whenever an
  // operand is 1/0 or a divisor is 0, the result is 1/0.
  fraction operator+(const fraction& q) const { return sum(q, q.negative()); }
  fraction operator-(const fraction& q) const { return sum(q, !q.negative()); }
  fraction operator*(const fraction& q) const {
    if (d == 0 || q.d == 0) return infinite();
    return product(magnitude(q.n), magnitude(q.d), negative() != q.negative());
  }
  fraction operator/(const fraction& q) const {
    if (d == 0 || q.d == 0 || q.n == 0) return infinite();
    return product(magnitude(q.d), magnitude(q.n), negative() != q.negative());
  }

  // Exact whenever the reduced product has a 64-bit pair, else 1/0.
  fraction operator*(int i) const { return scale(i); }
  // The same for the other whole-number types, such as std::int64_t.
  template <class I, if_whole<I> = 0>
  fraction operator*(I i) const {
    return scale(static_cast<long long>(i));
  }

  void operator=(const fraction& q) {
    n = q.n;
    d = q.d;
  }
  void operator=(int i) {
    n = i;
    d = 1;
  }
  template <class I, if_whole<I> = 0>
  void operator=(I i) {
    n = static_cast<long long>(i);
    d = 1;
  }
  void operator=(double x) { *this = from_double(x); }

  bool operator==(const fraction& q) const { return n == q.n && d == q.d; }
  bool operator==(int i) const { return n == i && d == 1; }
  template <class I, if_whole<I> = 0>
  bool operator==(I i) const {
    return n == static_cast<long long>(i) && d == 1;
  }
  bool operator!=(const fraction& q) const { return !(*this == q); }
  bool operator!=(int i) const { return !(*this == i); }
  template <class I, if_whole<I> = 0>
  bool operator!=(I i) const {
    return !(*this == i);
  }
  bool operator==(double x) const { return *this == fraction(x); }
  bool operator!=(double x) const { return !(*this == x); }

  // The order of the rationals, with 1/0 above every finite value.
  bool operator>(const fraction& q) const { return compare(q) > 0; }
  bool operator>(int i) const { return compare(fraction(i)) > 0; }
  template <class I, if_whole<I> = 0>
  bool operator>(I i) const {
    return compare(fraction(i)) > 0;
  }
  bool operator<(const fraction& q) const { return compare(q) < 0; }
  bool operator<(int i) const { return compare(fraction(i)) < 0; }
  template <class I, if_whole<I> = 0>
  bool operator<(I i) const {
    return compare(fraction(i)) < 0;
  }
  bool operator<=(const fraction& q) const { return compare(q) <= 0; }
  bool operator<=(int i) const { return compare(fraction(i)) <= 0; }
  template <class I, if_whole<I> = 0>
  bool operator<=(I i) const {
    return compare(fraction(i)) <= 0;
  }
  bool operator>=(const fraction& q) const { return compare(q) >= 0; }
  bool operator>=(int i) const { return compare(fraction(i)) >= 0; }
  template <class I, if_whole<I> = 0>
  bool operator>=(I i) const {
    return compare(fraction(i)) >= 0;
  }

  // Writes the text form into out, which has room for max_text_size
  // characters, and returns the end: "3", "-2", "(3/2)", "-(1/2)", "(1/0)".
  // The digits are always plain decimal, whatever a stream's state.
  char* write_to(char* out) const {
    if (get_sign() < 0) *out++ = '-';
    if (n == d) {
      *out++ = '1';
    } else if (d == 1) {
      out = std::to_chars(out, out + 20, magnitude(n)).ptr;
    } else {
      *out++ = '(';
      out = std::to_chars(out, out + 20, magnitude(n)).ptr;
      *out++ = '/';
      out = std::to_chars(out, out + 20, magnitude(d)).ptr;
      *out++ = ')';
    }
    return out;
  }

  // The text form, padded to the stream's width as one string would be.
  friend std::ostream& operator<<(std::ostream& os, const fraction& q) {
    char text[max_text_size];
    return os << std::string_view(text, static_cast<std::size_t>(q.write_to(text) - text));
  }

  // Reads a text that << writes ("7", "-(5/3)", "(1/0)"), a plain quotient
  // ("3/4", "6/-4") or a decimal ("2.5", ".5", "1e-3", taken exactly as
  // spelled), skipping leading white space as the stream's skipws says.
  // On a text that is none of these, or a value with no 64-bit pair, sets
  // failbit and leaves q unchanged. Stops at the first character that cannot
  // continue the value, which stays in the stream.
  friend std::istream& operator>>(std::istream& is, fraction& q) {
    const std::istream::sentry ready(is);
    if (!ready) return is;
    const bool is_negative = peek_char(is) == '-';
    if (is_negative) skip_char(is);
    fraction value;
    if (read_after_sign(is, is_negative, value)) {
      q = value;
    } else {
      is.setstate(std::ios_base::failbit);
    }
    return is;
  }

  // The next character of is, left in it, or EOF with eofbit set; unlike
  // peek(), goes on working once eofbit is set. For use after a sentry.
  static int peek_char(std::istream& is) {
    const int c = is.rdbuf()->sgetc();
    if (c == std::char_traits<char>::eof()) is.setstate(std::ios_base::eofbit);
    return c;
  }
  static void skip_char(std::istream& is) { is.rdbuf()->sbumpc(); }

  // Reads what follows the optional leading minus sign of a fraction's text,
  // as operator>> does, into q. Returns false, q unchanged, where operator>>
  // fails. For readers of texts that hold fractions.
  static bool read_after_sign(std::istream& is, bool is_negative, fraction& q) {
    const int c = peek_char(is);
    if (c == '(') {
      skip_char(is);
      std::uint64_t num = 0;
      std::uint64_t den = 0;
      if (!read_whole(is, num) || peek_char(is) != '/') return false;
      skip_char(is);
      if (!read_whole(is, den) || peek_char(is) != ')') return false;
      skip_char(is);
      return from_text(is_negative, num, den, q);
    }
    if (!is_digit(c) && c != '.') return false;
    // Leading zeros dropped; 38 significant digits fit in 128 bits.
    char digits[40];
    int count = 0;
    int dropped = 0;  // significant digits that did not fit in digits
    read_digits(is, digits, count, dropped);
    const int next = peek_char(is);
    if (next == '.' || next == 'e' || next == 'E') {
      return read_decimal(is, is_negative, digits, count, dropped, q);
    }
    std::uint64_t num = 0;
    if (!whole_from_digits(digits, count, dropped, num)) return false;
    if (next != '/') return from_text(is_negative, num, 1, q);
    skip_char(is);
    bool quotient_negative = is_negative;
    if (peek_char(is) == '-') {
      skip_char(is);
      quotient_negative = !quotient_negative;
    }
    std::uint64_t den = 0;
    return read_whole(is, den) && from_text(quotient_negative, num, den, q);
  }

 private:
  static constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;

  // |v| without overflow, also for LLONG_MIN.
  static constexpr std::uint64_t magnitude(long long v) {
    return v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
  }

  static constexpr fraction infinite() {
    fraction q;
    q.n = 1;
    q.d = 0;
    return q;
  }

  bool negative() const { return get_sign() < 0; }

  // The greatest common divisor of two magnitudes; gcd(0, 0) is 0.
  static std::uint64_t gcd(std::uint64_t a, std::uint64_t b) {
    euclid(a, b);
    return a;
  }

  // For a, b < 128: their gcd in the low 7 bits, and in the top bit whether
  // their remainder sequence ends at an odd position (0 for 0, 0).
  struct small_table {
    unsigned char entry[128 * 128];
    constexpr small_table() : entry() {
      for (unsigned a = 0; a < 128; ++a) {
        for (unsigned b = 0; b < 128; ++b) {
          unsigned x = a, y = b, odd = 0;
          while (y != 0) {
            const unsigned r = x % y;
            x = y;
            y = r;
            odd ^= 1;
          }
          entry[a * 128 + b] = static_cast<unsigned char>(x | odd << 7);
        }
      }
    }
  };
  static const small_table small_euclid;

  // Walks the remainder sequence a, b, a mod b, ... of two magnitudes, not
  // both 0. Leaves the last nonzero term in a and returns whether its
  // position is odd, which decides where a minus sign goes.
  static bool euclid(std::uint64_t& a, std::uint64_t& b) {
    if ((a | b) < 128) {
      // Small terms, common in practice: the whole sequence from the table.
      const unsigned char e = small_euclid.entry[a * 128 + b];
      a = e & 127u;
      b = 0;
      return e >> 7 != 0;
    }
    bool odd = false;
    // Steps on 64 bits while the divisor needs them; the terms only shrink.
    while (b >> 32 != 0) {
      const std::uint64_t r = a % b;
      a = b;
      b = r;
      odd = !odd;
    }
    if (b == 0) return odd;
    if (a >> 32 != 0) {
      const std::uint64_t r = a % b;
      a = b;
      b = r;
      odd = !odd;
    }
    auto x = static_cast<std::uint32_t>(a);
    auto y = static_cast<std::uint32_t>(b);
    // On 32 bits while the divisor needs more than 7; plain divisions: on
    // unpredictable inputs they beat subtracting for small quotients.
    while (y >= 128) {
      const std::uint32_t r = x % y;
      x = y;
      y = r;
      odd = !odd;
    }
    if (y != 0 && x >= 128) {
      const std::uint32_t r = x % y;
      x = y;
      y = r;
      odd = !odd;
    }
    if (y != 0) {
      // Both below 128: the rest of the sequence from the table.
      const unsigned char e = small_euclid.entry[x * 128 + y];
      x = e & 127u;
      odd = odd != (e >> 7 != 0);
    }
    a = x;
    b = 0;
    return odd;
  }

  // The one pair of fields of (-1)^negative * num/den, where num and den are
  // coprime magnitudes; 1/0 when the value has no 64-bit pair.
  static fraction from_reduced(bool negative, std::uint64_t num, std::uint64_t den) {
    if (den == 0) return infinite();
    if (num == 0) return fraction();
    if (!negative) return from_fields(false, num, den, false);
    std::uint64_t a = num;
    std::uint64_t b = den;
    return from_fields(true, num, den, euclid(a, b));
  }

  // As from_reduced, once the parity of the remainder sequence is known.
  static fraction from_fields(bool negative, std::uint64_t num, std::uint64_t den, bool sign_on_n) {
    fraction q;
    if (den == 0) return infinite();
    if (!negative || num == 0) {
      if (num >= sign_bit || den >= sign_bit) return infinite();
      q.n = static_cast<long long>(num);
      q.d = static_cast<long long>(den);
      return q;
    }
    // The field without the minus sign must stay below 2^63.
    if (sign_on_n ? den == sign_bit : num == sign_bit) sign_on_n = !sign_on_n;
    if (num > sign_bit || den > sign_bit) return infinite();
    q.n = sign_on_n ? static_cast<long long>(~num + 1) : static_cast<long long>(num);
    q.d = sign_on_n ? static_cast<long long>(den) : static_cast<long long>(~den + 1);
    return q;
  }

  static fraction reduce(long long a, long long b) {
    if (a == 0 && b == 0) return infinite();
    return from_magnitudes((a < 0) != (b < 0), magnitude(a), magnitude(b));
  }

  // The one pair of fields of (-1)^negative * num/den, num and den not both
  // 0 and not yet reduced. One walk of the remainder sequence gives both the
  // divisor and where the minus sign goes: the signed divisor has the sign of
  // the denominator when its position is odd, leaving the minus sign on n.
  // Forced inline: it is the constructor's whole cost, and out of line the
  // reduction of small terms takes half as many instructions again.
  __attribute__((always_inline)) static fraction from_magnitudes(bool negative, std::uint64_t num,
                                                                 std::uint64_t den) {
    std::uint64_t g = num;
    std::uint64_t rest = den;
    const bool sign_on_n = euclid(g, rest);
    if (g == 1) return from_fields(negative, num, den, sign_on_n);
    return from_fields(negative, num / g, den / g, sign_on_n);
  }

  fraction scale(long long i) const {
    if (d == 0) return infinite();
    return product(magnitude(i), 1, negative() != (i < 0));
  }

  // As from_reduced, for wide magnitudes.
  static fraction from_reduced_wide(bool negative, uwide num, uwide den) {
    if (num > sign_bit || den > sign_bit) return num == 0 ? fraction() : infinite();
    return from_reduced(negative, static_cast<std::uint64_t>(num), static_cast<std::uint64_t>(den));
  }

  static std::uint64_t remainder(uwide a, std::uint64_t b) {
    // A 64-bit division where it suffices, rather than the 128-bit routine.
    return a <= UINT64_MAX ? static_cast<std::uint64_t>(a) % b : static_cast<std::uint64_t>(a % b);
  }

  // This value plus (-1)^q_negative * |q|, cancelling the denominators'
  // common factor first so that the products stay small.
  fraction sum(const fraction& q, bool q_negative) const {
    if (d == 0 || q.d == 0) return infinite();
    const std::uint64_t b = magnitude(d);
    const std::uint64_t e = magnitude(q.d);
    const std::uint64_t g = gcd(b, e);
    const std::uint64_t b1 = g == 1 ? b : b / g;
    const std::uint64_t e1 = g == 1 ? e : e / g;
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    if (__builtin_mul_overflow(magnitude(n), e1, &left) ||
        __builtin_mul_overflow(magnitude(q.n), b1, &right)) {
      return wide_sum(q, q_negative, g);
    }
    bool result_negative = negative();
    std::uint64_t num = 0;
    if (negative() == q_negative) {
      if (__builtin_add_overflow(left, right, &num)) return wide_sum(q, q_negative, g);
    } else if (left >= right) {
      num = left - right;
    } else {
      num = right - left;
      result_negative = q_negative;
    }
    // A factor common to num and the denominator b1 * e divides g.
    std::uint64_t g2 = 1;
    if (g != 1) {
      g2 = gcd(g, num % g);
      num /= g2;
    }
    std::uint64_t den = 0;
    if (__builtin_mul_overflow(b1, g2 == 1 ? e : e / g2, &den)) return infinite();
    return from_reduced(result_negative, num, den);
  }

  // sum, where a product or the sum needs more than 64 bits: each product
  // is below 2^126, so their sum fits in 128.
  fraction wide_sum(const fraction& q, bool q_negative, std::uint64_t g) const {
    const std::uint64_t b = magnitude(d);
    const std::uint64_t e = magnitude(q.d);
    const uwide left = static_cast<uwide>(magnitude(n)) * (e / g);
    const uwide right = static_cast<uwide>(magnitude(q.n)) * (b / g);
    bool result_negative = negative();
    uwide num = 0;
    if (negative() == q_negative) {
      num = left + right;
    } else if (left >= right) {
      num = left - right;
    } else {
      num = right - left;
      result_negative = q_negative;
    }
    const std::uint64_t g2 = g == 1 ? 1 : gcd(g, remainder(num, g));
    return from_reduced_wide(result_negative, num / g2, static_cast<uwide>(b / g) * (e / g2));
  }

  // This value times qn/qd, coprime magnitudes, qd > 0, d != 0: the cross
  // factors are cancelled first, so the products are already reduced.
  fraction product(std::uint64_t qn, std::uint64_t qd, bool result_negative) const {
    const std::uint64_t an = magnitude(n);
    const std::uint64_t ad = magnitude(d);
    if (an == 0 || qn == 0) return fraction();
    const std::uint64_t g1 = gcd(an, qd);
    const std::uint64_t g2 = gcd(qn, ad);
    std::uint64_t num = 0;
    std::uint64_t den = 0;
    // A product beyond 64 bits has no 64-bit pair.
    if (__builtin_mul_overflow(g1 == 1 ? an : an / g1, g2 == 1 ? qn : qn / g2, &num) ||
        __builtin_mul_overflow(g2 == 1 ? ad : ad / g2, g1 == 1 ? qd : qd / g1, &den)) {
      return infinite();
    }
    return from_reduced(result_negative, num, den);
  }

  // The shortest decimal that reads back as x, finite and nonzero, as
  // digits * 10^exponent; false when its digits do not fit in 64 bits.
  static bool shortest_decimal(double x, std::uint64_t& digits, int& exponent) {
    char text[32];
    const char* const end = std::to_chars(text, text + sizeof text, x).ptr;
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
      if (digits > (UINT64_MAX - 9) / 10) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
      if (point) --exponent;
    }
    if (p != end) {
      int written = 0;
      std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, written);
      exponent += written;
    }
    return true;
  }

  // The number of digits after the decimal point in the shortest decimal
  // that reads back as x; 0 for a whole number.
  static int get_precision(double x) {
    std::uint64_t digits = 0;
    int exponent = 0;
    if (!std::isfinite(x) || x == 0 || !shortest_decimal(x, digits, exponent)) return 0;
    for (; exponent < 0 && digits % 10 == 0; ++exponent) digits /= 10;
    return exponent < 0 ? -exponent : 0;
  }

  static fraction from_double(double x) {
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!(x >= -limit && x < limit)) return infinite();
    if (x == 0) return fraction();
    const bool is_negative = x < 0;
    std::uint64_t digits = 0;
    int exponent = 0;
    if (shortest_decimal(x, digits, exponent)) {
      const int precision = get_precision(x);
      // digits * 10^exponent == num / 10^precision, num a whole number.
      uwide num = digits;
      for (int k = exponent + precision; k > 0; --k) num *= 10;
      for (int k = exponent + precision; k < 0; ++k) num /= 10;
      if (precision <= 38) {
        uwide den = 1;
        for (int k = 0; k < precision; ++k) den *= 10;
        // num < 2^64 here: the shortest decimal has at most 17 significant
        // digits unless it is a whole number below 2^63.
        const std::uint64_t small = static_cast<std::uint64_t>(num);
        const std::uint64_t g = gcd(small, remainder(den, small));
        const fraction q = from_reduced_wide(is_negative, num / g, den / g);
        if (q.d != 0) return q;
      }
    }
    return nearest_binary(std::fabs(x), is_negative);
  }

  // The fraction with a denominator below 2^63 nearest to the exact value
  // of ax, 0 < ax < 2^-9; ties go to the smaller denominator.
  static fraction nearest_binary(double ax, bool is_negative) {
    int binary_exponent = 0;
    const double mantissa = std::frexp(ax, &binary_exponent);
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    int k = 53 - binary_exponent;  // ax == m / 2^k
    const int zeros = __builtin_ctzll(m);
    m >>= zeros;
    k -= zeros;
    if (k <= 62) return from_reduced(is_negative, m, std::uint64_t{1} << k);
    constexpr std::uint64_t limit = sign_bit - 1;
    // Below 1/limit the neighbours are 0 and 1/limit.
    if (k > 116 || static_cast<uwide>(m) * limit < uwide{1} << k) {
      const bool nearer_zero = k > 117 || static_cast<uwide>(m) * limit * 2 < uwide{1} << k;
      return nearer_zero ? fraction() : from_reduced(is_negative, 1, limit);
    }
    // Convergents of the continued fraction of m / 2^k, p0/q0 before p1/q1;
    // num/den is the complete quotient still to expand.
    uwide num = m;
    uwide den = uwide{1} << k;
    std::uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    for (;;) {
      const uwide a = num / den;
      if (q1 != 0 && a > (limit - q0) / q1) {
        // The last convergent or the largest semiconvergent within the limit.
        const std::uint64_t t = (limit - q0) / q1;
        const std::uint64_t ps = p0 + t * p1;
        const std::uint64_t qs = q0 + t * q1;
        // |x - p1/q1| : |x - ps/qs| == qs * den : q1 * (num - t * den); both
        // products are at most 2^(k+1).
        const uwide semi = static_cast<uwide>(q1) * (num - t * den);
        const uwide last = static_cast<uwide>(qs) * den;
        const bool take_semi = semi < last || (semi == last && qs < q1);
        return take_semi ? from_reduced(is_negative, ps, qs) : from_reduced(is_negative, p1, q1);
      }
      const std::uint64_t a64 = static_cast<std::uint64_t>(a);
      const std::uint64_t p2 = a64 * p1 + p0;
      const std::uint64_t q2 = a64 * q1 + q0;
      p0 = p1;
      q0 = q1;
      p1 = p2;
      q1 = q2;
      const uwide rest = num - a * den;
      if (rest == 0) return from_reduced(is_negative, p1, q1);
      num = den;
      den = rest;
    }
  }

  static bool is_digit(int c) { return c >= '0' && c <= '9'; }

  // Reads a run of digits (possibly empty), keeping up to 38 significant ones
  // in digits and counting the rest in dropped.
  static void read_digits(std::istream& is, char* digits, int& count, int& dropped) {
    for (int c = peek_char(is); is_digit(c); c = peek_char(is)) {
      skip_char(is);
      if (count == 0 && c == '0') {
        digits[count++] = '0';  // a zero is only kept as the first digit
        continue;
      }
      if (count == 1 && digits[0] == '0') count = 0;
      if (count < 38) {
        digits[count++] = static_cast<char>(c);
      } else {
        ++dropped;
      }
    }
  }

  // A whole term of at most 2^63.
  static bool whole_from_digits(const char* digits, int count, int dropped, std::uint64_t& out) {
    if (count == 0 || dropped != 0) return false;
    uwide value = 0;
    for (int k = 0; k < count; ++k) {
      value = value * 10 + static_cast<unsigned>(digits[k] - '0');
      if (value > sign_bit) return false;
    }
    out = static_cast<std::uint64_t>(value);
    return true;
  }

  static bool read_whole(std::istream& is, std::uint64_t& out) {
    char digits[40];
    int count = 0;
    int dropped = 0;
    read_digits(is, digits, count, dropped);
    return whole_from_digits(digits, count, dropped, out);
  }

  static bool from_text(bool is_negative, std::uint64_t num, std::uint64_t den, fraction& q) {
    if (den == 0) {
      q = infinite();
      return true;
    }
    const fraction value = from_magnitudes(is_negative, num, den);
    if (value.d == 0) return false;
    q = value;
    return true;
  }

  // The rest of a decimal whose integer digits were read: its fraction
  // digits and exponent; the value digits * 10^exponent, exactly.
  static bool read_decimal(std::istream& is, bool is_negative, char* digits, int count, int dropped,
                           fraction& q) {
    long exponent = 0;
    bool any_digit = count > 0 || dropped > 0;
    if (peek_char(is) == '.') {
      skip_char(is);
      for (int c = peek_char(is); is_digit(c); c = peek_char(is)) {
        skip_char(is);
        any_digit = true;
        if (count == 1 && digits[0] == '0') count = 0;
        if (count == 0 && c == '0') {
          --exponent;  // a leading zero of the fraction part
        } else if (count < 38) {
          digits[count++] = static_cast<char>(c);
          --exponent;
        } else if (c != '0') {
          ++dropped;  // a significant digit beyond any 64-bit pair's reach
        }
      }
    }
    if (!any_digit) return false;
    const int e = peek_char(is);
    if (e == 'e' || e == 'E') {
      skip_char(is);
      const bool exponent_negative = peek_char(is) == '-';
      if (peek_char(is) == '-' || peek_char(is) == '+') skip_char(is);
      if (!is_digit(peek_char(is))) return false;
      long written = 0;
      for (int c = peek_char(is); is_digit(c); c = peek_char(is)) {
        skip_char(is);
        if (written < 100000) written = written * 10 + (c - '0');
      }
      exponent += exponent_negative ? -written : written;
    }
    if (dropped != 0) return false;  // more significant digits than any 64-bit pair has
    while (count > 0 && digits[count - 1] == '0') {
      --count;
      ++exponent;
    }
    uwide num = 0;
    for (int k = 0; k < count; ++k) num = num * 10 + static_cast<unsigned>(digits[k] - '0');
    if (num == 0) {
      q = fraction();
      return true;
    }
    uwide den = 1;
    for (; exponent > 0; --exponent) {
      num *= 10;
      if (num > sign_bit) return false;
    }
    // den = 2^twos * 5^fives, less the factors that num shares.
    long twos = -exponent;
    long fives = twos;
    for (; twos > 0 && num % 2 == 0; --twos) num /= 2;
    for (; fives > 0 && num % 5 == 0; --fives) num /= 5;
    if (twos > 63 || fives > 27) return false;
    for (long k = 0; k < twos; ++k) den *= 2;
    for (long k = 0; k < fives; ++k) den *= 5;
    if (num > sign_bit || den > sign_bit) return false;
    const fraction value =
        from_reduced(is_negative, static_cast<std::uint64_t>(num), static_cast<std::uint64_t>(den));
    if (value.d == 0) return false;
    q = value;
    return true;
  }

  // <0, 0 or >0 as this value is below, equal to or above q.
  int compare(const fraction& q) const {
    if (d == 0 || q.d == 0) {
      if (d == q.d) return 0;
      return d == 0 ? 1 : -1;
    }
    // Both denominators made positive; the products fit in 128 bits.
    const wide left =
        static_cast<wide>(d < 0 ? -static_cast<wide>(n) : n) * static_cast<wide>(magnitude(q.d));
    const wide right = static_cast<wide>(q.d < 0 ? -static_cast<wide>(q.n) : q.n) *
                       static_cast<wide>(magnitude(d));
    if (left == right) return 0;
    return left > right ? 1 : -1;
  }

  long long n = 0;
  long long d = 1;
};

// Made at compile time, one copy for the whole program.
inline constexpr fraction::small_table fraction::small_euclid{};

static_assert(std::is_trivially_copy_constructible_v<fraction> &&
                  std::is_trivially_destructible_v<fraction>,
              "a zero-filled block must hold fractions as implicit-lifetime objects");

// Consistent with ==: equal values have equal fields.
template <>
struct std::hash<fraction> {
  std::size_t operator()(const fraction& q) const noexcept {
    const std::size_t h = std::hash<long long>()(q.get_n());
    return h ^ (std::hash<long long>()(q.get_d()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

#endif  // EXACT_LINALG_FRACTIONS_FRACTIONS_HPP
