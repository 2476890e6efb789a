#ifndef EXACT_LINALG_FRACTIONS_FRACTIONS_HPP
#define EXACT_LINALG_FRACTIONS_FRACTIONS_HPP

#include <charconv>
#include <climits>
#include <cstdint>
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
  template <class I>
  using if_whole = std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                        (std::is_signed_v<I> || sizeof(I) < sizeof(long long)),
                                    int>;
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

  long long get_n() const { return n; }
  long long get_d() const { return d; }

  // -1 when exactly one field is negative, else 1 (so 0/1 and 1/0 give 1).
  int get_sign() const { return (n ^ d) < 0 ? -1 : 1; }

  // Exact whenever the reduced product has a 64-bit pair, else 1/0.
  fraction operator*(int i) const { return *this * static_cast<long long>(i); }
  fraction operator*(long long i) const {
    if (d == 0) return infinite();
    const std::uint64_t mi = magnitude(i);
    const std::uint64_t g = gcd_magnitude(mi, magnitude(d));
    const uwide num = static_cast<uwide>(magnitude(n)) * (mi / g);
    if (num > UINT64_MAX) return infinite();
    return from_reduced(negative() != (i < 0), static_cast<std::uint64_t>(num), magnitude(d) / g);
  }

  void operator=(const fraction& q) {
    n = q.n;
    d = q.d;
  }
  void operator=(int i) {
    n = i;
    d = 1;
  }
  void operator=(long long i) {
    n = i;
    d = 1;
  }

  bool operator==(const fraction& q) const { return n == q.n && d == q.d; }
  bool operator==(int i) const { return n == i && d == 1; }
  bool operator==(long long i) const { return n == i && d == 1; }
  bool operator!=(const fraction& q) const { return !(*this == q); }
  bool operator!=(int i) const { return !(*this == i); }
  bool operator!=(long long i) const { return !(*this == i); }

  // The order of the rationals, with 1/0 above every finite value.
  bool operator>(const fraction& q) const { return compare(q) > 0; }
  bool operator>(int i) const { return compare(fraction(i)) > 0; }
  bool operator>(long long i) const { return compare(fraction(i)) > 0; }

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

  static std::uint64_t gcd_magnitude(std::uint64_t a, std::uint64_t b) {
    while (b != 0) {
      const std::uint64_t r = a % b;
      a = b;
      b = r;
    }
    return a;
  }

  // Walks the remainder sequence a, b, a mod b, ... of two magnitudes, not
  // both 0. Leaves the last nonzero term in a and returns whether its
  // position is odd, which decides where a minus sign goes.
  static bool euclid(std::uint64_t& a, std::uint64_t& b) {
    if (b == 0) return false;
    std::uint64_t r = a % b;
    a = b;
    b = r;
    bool odd = true;
    while (b != 0) {
      // After the first step a > b; a quotient of 1 is the most common one
      // and costs a subtraction instead of a division.
      r = a - b;
      if (r >= b) r %= b;
      a = b;
      b = r;
      odd = !odd;
    }
    return odd;
  }

  // The one pair of fields of (-1)^negative * num/den, where num and den are
  // coprime magnitudes; 1/0 when the value has no 64-bit pair.
  static fraction from_reduced(bool negative, std::uint64_t num, std::uint64_t den) {
    if (den == 0) return infinite();
    if (!negative || num == 0) return from_fields(false, num, den, false);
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

  // The signed greatest common divisor: the last nonzero term of the
  // remainder sequence a, b, a rem b, ..., whose terms take the signs of a and
  // b by turns; gcd(0, 0) is 0. Always fits: a magnitude of 2^63 only comes
  // from LLONG_MIN terms, and then the result is LLONG_MIN.
  long long gcd(long long a, long long b) const {
    if (a == 0 && b == 0) return 0;
    std::uint64_t last = magnitude(a);
    std::uint64_t next = magnitude(b);
    const bool sign_of_b = euclid(last, next);
    const bool negative_result = sign_of_b ? b < 0 : a < 0;
    return negative_result ? static_cast<long long>(~last + 1) : static_cast<long long>(last);
  }

  static fraction reduce(long long a, long long b) {
    if (a == 0 && b == 0) return infinite();
    const long long hcf = fraction().gcd(a, b);
    const bool negative = (a < 0) != (b < 0);
    // For a negative value the divisor has the sign of one of a and b; the
    // quotient by it keeps the minus sign on the other.
    const bool sign_on_n = negative && (hcf < 0) == (b < 0);
    return from_fields(negative, magnitude(a) / magnitude(hcf), magnitude(b) / magnitude(hcf),
                       sign_on_n);
  }

  // <0, 0 or >0 as this value is below, equal to or above q.
  int compare(const fraction& q) const {
    if (d == 0 || q.d == 0) return (d == 0) - (q.d == 0);
    // Both denominators made positive; the products fit in 128 bits.
    const wide left =
        static_cast<wide>(d < 0 ? -static_cast<wide>(n) : n) * static_cast<wide>(magnitude(q.d));
    const wide right = static_cast<wide>(q.d < 0 ? -static_cast<wide>(q.n) : q.n) *
                       static_cast<wide>(magnitude(d));
    return (left > right) - (left < right);
  }

  long long n = 0;
  long long d = 1;
};

static_assert(std::is_trivially_copy_constructible_v<fraction> &&
                  std::is_trivially_destructible_v<fraction>,
              "a zero-filled block must hold fractions as implicit-lifetime objects");

#endif  // EXACT_LINALG_FRACTIONS_FRACTIONS_HPP
