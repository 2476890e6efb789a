#ifndef EXACT_LINALG_COMPLEX_NUMBERS_CNUMBER_HPP
#define EXACT_LINALG_COMPLEX_NUMBERS_CNUMBER_HPP

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <type_traits>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/reader.hpp"
#include "../fractions/wide_integer.hpp"

// An exact complex number r + i·i whose parts are fractions, each held as its
// one pair of fields (see fraction). A cnumber is 0 by default, and is made
// from two whole numbers (of any type, at their exact values), two
// fractions, two doubles, or by copying. As std::complex from its scalar, a
// whole number or a fraction converts to a cnumber implicitly (3 is 3 + 0i);
// a double does not.
//
// Every part of + - * / is exact whenever that part has a 64-bit pair: the
// intermediates (ac, bd, c^2 + d^2, ...) are carried wide where they leave
// 64 bits, and reduced once. A whole-number operand is taken at its exact
// value, unsigned 64-bit included. A part is 1/0 exactly when it has no
// pair, when an operand has a 1/0 part, and in both parts for a division by
// 0 + 0i. Nothing throws.
class cnumber {
  template <class I>
  using if_whole = exact_linalg::detail::if_whole<I>;
  template <class F>
  using if_floating = exact_linalg::detail::if_floating<F>;

 public:
  // The longest text form: a real part, "+", an imaginary part and "i".
  static constexpr int max_text_size = 2 * fraction::max_text_size + 2;

  constexpr cnumber() = default;
  constexpr cnumber(int a, int b) : r(a), i(b) {}
  template <class A, class B, if_whole<A> = 0, if_whole<B> = 0>
  constexpr cnumber(A a, B b) : r(a), i(b) {}
  constexpr cnumber(const fraction& real, const fraction& imag) : r(real), i(imag) {}
  // Each part through fraction(double).
  explicit cnumber(double real, double imag) : r(real), i(imag) {}
  // A real value, as std::complex converts from its scalar.
  template <class I, if_whole<I> = 0>
  // NOLINTNEXTLINE(google-explicit-constructor)
  constexpr cnumber(I real) : r(real) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  constexpr cnumber(const fraction& real) : r(real) {}
  // No silent conversion from a floating-point value.
  template <class F, if_floating<F> = 0>
  cnumber(F) = delete;
  constexpr cnumber(const cnumber& z) = default;

  constexpr fraction get_r() const { return r; }
  constexpr fraction get_i() const { return i; }
  // False when either part is 1/0.
  constexpr bool has_value() const { return r.has_value() && i.has_value(); }

  constexpr void operator=(const cnumber& z) {
    r = z.r;
    i = z.i;
  }

  constexpr cnumber conjugate() const { return cnumber(r, -i); }

  constexpr cnumber operator+() const { return *this; }
  constexpr cnumber operator-() const { return cnumber(-r, -i); }

  constexpr cnumber operator+(const cnumber& z) const { return cnumber(r + z.r, i + z.i); }
  constexpr cnumber operator-(const cnumber& z) const { return cnumber(r - z.r, i - z.i); }
  // (a+bi)(c+di) = (ac - bd) + (ad + bc)i
  constexpr cnumber operator*(const cnumber& z) const {
    const fraction ac = r * z.r, bd = i * z.i, ad = r * z.i, bc = i * z.r;
    fraction real = ac - bd;
    fraction imag = ad + bc;
    if (has_value() && z.has_value()) {
      // Where a product had no pair, the part may still have one: work it
      // out wide, in 128 bits when every part is whole. (Where both products
      // had one, the exact difference or sum is already in hand.)
      const bool whole_parts = whole() && z.whole();
      if (!ac.has_value() || !bd.has_value()) {
        real = whole_parts ? quotient(product_sum(r, z.r, i, z.i, true), 1)
                           : narrow(wide(r) * wide(z.r) - wide(i) * wide(z.i));
      }
      if (!ad.has_value() || !bc.has_value()) {
        imag = whole_parts ? quotient(product_sum(r, z.i, i, z.r, false), 1)
                           : narrow(wide(r) * wide(z.i) + wide(i) * wide(z.r));
      }
    }
    return cnumber(real, imag);
  }
  constexpr cnumber operator*(const fraction& q) const { return cnumber(r * q, i * q); }
  // (a+bi)/(c+di) = ((ac + bd) + (bc - ad)i) / (c^2 + d^2)
  constexpr cnumber operator/(const cnumber& z) const {
    if (z.r == 0 && z.i == 0) return cnumber(fraction(1, 0), fraction(1, 0));
    const fraction norm = z.r * z.r + z.i * z.i;
    const fraction real_sum = r * z.r + i * z.i;
    const fraction imag_sum = i * z.r - r * z.i;
    fraction real = real_sum / norm;
    fraction imag = imag_sum / norm;
    if (!has_value() || !z.has_value()) return cnumber(real, imag);
    // Where the norm and a sum have pairs, the quotient is exact or has
    // none; where one of them had no pair, the part is worked out wide.
    const bool real_wide = !norm.has_value() || !real_sum.has_value();
    const bool imag_wide = !norm.has_value() || !imag_sum.has_value();
    if (!real_wide && !imag_wide) return cnumber(real, imag);
    if (whole() && z.whole()) {
      // Every sum of two products of whole parts fits in 128 bits.
      const uint128 wide_norm = product_sum(z.r, z.r, z.i, z.i, false).magnitude;
      if (real_wide) real = quotient(product_sum(r, z.r, i, z.i, false), wide_norm);
      if (imag_wide) imag = quotient(product_sum(i, z.r, r, z.i, true), wide_norm);
    } else {
      const wide_value wide_norm = wide(z.r) * wide(z.r) + wide(z.i) * wide(z.i);
      if (real_wide) real = narrow((wide(r) * wide(z.r) + wide(i) * wide(z.i)) / wide_norm);
      if (imag_wide) imag = narrow((wide(i) * wide(z.r) - wide(r) * wide(z.i)) / wide_norm);
    }
    return cnumber(real, imag);
  }

  // Fractions and whole numbers on either side.
  friend constexpr cnumber operator+(const cnumber& z, const fraction& q) {
    return cnumber(z.r + q, z.i);
  }
  friend constexpr cnumber operator+(const fraction& q, const cnumber& z) { return z + q; }
  friend constexpr cnumber operator-(const cnumber& z, const fraction& q) {
    return cnumber(z.r - q, z.i);
  }
  friend constexpr cnumber operator-(const fraction& q, const cnumber& z) {
    return cnumber(q - z.r, -z.i);
  }
  friend constexpr cnumber operator*(const fraction& q, const cnumber& z) { return z * q; }
  friend constexpr cnumber operator/(const cnumber& z, const fraction& q) {
    return cnumber(z.r / q, z.i / q);
  }
  friend constexpr cnumber operator/(const fraction& q, const cnumber& z) {
    return cnumber(q, fraction()) / z;
  }
  // Each part by fraction's own whole-number operators, which take the
  // operand exactly where it has no pair of its own (2^64 - 1, say).
  template <class I, if_whole<I> = 0>
  friend constexpr cnumber operator+(const cnumber& z, I a) {
    return cnumber(z.r + a, z.i);
  }
  template <class I, if_whole<I> = 0>
  friend constexpr cnumber operator+(I a, const cnumber& z) {
    return cnumber(z.r + a, z.i);
  }
  template <class I, if_whole<I> = 0>
  friend constexpr cnumber operator-(const cnumber& z, I a) {
    return cnumber(z.r - a, z.i);
  }
  template <class I, if_whole<I> = 0>
  friend constexpr cnumber operator-(I a, const cnumber& z) {
    return cnumber(a - z.r, -z.i);
  }
  template <class I, if_whole<I> = 0>
  friend constexpr cnumber operator*(const cnumber& z, I a) {
    return cnumber(z.r * a, z.i * a);
  }
  template <class I, if_whole<I> = 0>
  friend constexpr cnumber operator*(I a, const cnumber& z) {
    return cnumber(z.r * a, z.i * a);
  }
  template <class I, if_whole<I> = 0>
  friend constexpr cnumber operator/(const cnumber& z, I a) {
    return cnumber(z.r / a, z.i / a);
  }
  template <class I, if_whole<I> = 0>
  friend constexpr cnumber operator/(I a, const cnumber& z) {
    const fraction q(a);
    if (q.has_value()) return q / z;
    return whole_over(static_cast<std::uint64_t>(a), z);  // 2^63 <= a < 2^64
  }

  constexpr void operator+=(const cnumber& z) { *this = *this + z; }
  constexpr void operator-=(const cnumber& z) { *this = *this - z; }
  constexpr void operator*=(const cnumber& z) { *this = *this * z; }
  constexpr void operator/=(const cnumber& z) { *this = *this / z; }
  constexpr void operator+=(const fraction& q) { *this = *this + q; }
  constexpr void operator-=(const fraction& q) { *this = *this - q; }
  constexpr void operator*=(const fraction& q) { *this = *this * q; }
  constexpr void operator/=(const fraction& q) { *this = *this / q; }
  template <class I, if_whole<I> = 0>
  constexpr void operator+=(I a) {
    *this = *this + a;
  }
  template <class I, if_whole<I> = 0>
  constexpr void operator-=(I a) {
    *this = *this - a;
  }
  template <class I, if_whole<I> = 0>
  constexpr void operator*=(I a) {
    *this = *this * a;
  }
  template <class I, if_whole<I> = 0>
  constexpr void operator/=(I a) {
    *this = *this / a;
  }

  constexpr bool operator==(const cnumber& z) const { return r == z.r && i == z.i; }
  constexpr bool operator!=(const cnumber& z) const { return !(*this == z); }
  // Equal to a fraction or a whole number when the imaginary part is 0 and
  // the real part is equal.
  friend constexpr bool operator==(const cnumber& z, const fraction& q) {
    return z.i == 0 && z.r == q;
  }
  friend constexpr bool operator==(const fraction& q, const cnumber& z) { return z == q; }
  friend constexpr bool operator!=(const cnumber& z, const fraction& q) { return !(z == q); }
  friend constexpr bool operator!=(const fraction& q, const cnumber& z) { return !(z == q); }
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator==(const cnumber& z, I a) {
    return z.i == 0 && z.r == a;
  }
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator==(I a, const cnumber& z) {
    return z == a;
  }
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator!=(const cnumber& z, I a) {
    return !(z == a);
  }
  template <class I, if_whole<I> = 0>
  friend constexpr bool operator!=(I a, const cnumber& z) {
    return !(z == a);
  }

  // For code written against std::complex.
  friend constexpr fraction real(const cnumber& z) { return z.r; }
  friend constexpr fraction imag(const cnumber& z) { return z.i; }
  friend constexpr cnumber conj(const cnumber& z) { return z.conjugate(); }
  // |z|^2, exact whenever it has a 64-bit pair.
  friend constexpr fraction norm(const cnumber& z) {
    const fraction square = z.r * z.r + z.i * z.i;
    if (square.has_value() || !z.has_value()) return square;
    if (z.whole()) return quotient(product_sum(z.r, z.r, z.i, z.i, false), 1);
    return narrow(wide(z.r) * wide(z.r) + wide(z.i) * wide(z.i));
  }

  // Writes the text form into out, which has room for max_text_size
  // characters, and returns the end: "2+3i", "1-i", "-i", "(3/2)i", and
  // nothing at all for zero.
  char* write_to(char* out) const {
    if (r != 0) {
      out = r.write_to(out);
      // A plus sign joins a real part to an imaginary part that has no minus.
      if (i.get_sign() == 1 && i != 0) *out++ = '+';
    }
    if (i != 0) {
      if (i == -1) {
        *out++ = '-';
      } else if (i != 1) {
        out = i.write_to(out);
      }
      *out++ = 'i';
    }
    return out;
  }

  // The text form, padded to the stream's width as one string would be.
  template <class Traits>
  friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& os,
                                                      const cnumber& z) {
    char text[max_text_size];
    const auto size = static_cast<std::size_t>(z.write_to(text) - text);
    return os << std::basic_string_view<char, Traits>(text, size);
  }

  // Reads every text that << writes but the empty one: "2-3i", "-i",
  // "(1/2)+(1/3)i", "1-(1/2)i"; zero reads from "0". The first part may have
  // a leading "+" ("+2-i"), and a part may also be a plain quotient or a
  // decimal ("1/2i", "0.5i"). Leading white space is skipped as the
  // stream's skipws says. On a text that is none of these, or a part with no
  // 64-bit pair, sets failbit and leaves z unchanged. Stops at the first
  // character that cannot continue the value. As the standard extractors
  // do, z is stored before eofbit is set, and a stream buffer that throws
  // sets badbit, leaves z unchanged and passes the exception on only where
  // exceptions() has badbit.
  template <class Traits>
  friend std::basic_istream<char, Traits>& operator>>(std::basic_istream<char, Traits>& is,
                                                      cnumber& z) {
    namespace detail = exact_linalg::detail;
    return detail::read_formatted(is, [&z](detail::char_source<Traits>& in) {
      fraction real;
      fraction imag;
      const int sign = in.peek();
      if (sign == '-' || sign == '+') in.skip();
      fraction first;
      if (!read_term(in, sign == '-', first)) return false;
      if (in.peek() == 'i') {
        in.skip();
        imag = first;
      } else {
        real = first;
        const int joint = in.peek();
        if (joint == '+' || joint == '-') {
          in.skip();
          if (!read_term(in, joint == '-', imag) || in.peek() != 'i') return false;
          in.skip();
        }
      }
      z = cnumber(real, imag);
      return true;
    });
  }

 private:
  using uint128 = exact_linalg::detail::uint128;
  using parts = exact_linalg::detail::fraction_parts;

  // Both parts whole numbers.
  constexpr bool whole() const { return parts::den(r) == 1 && parts::den(i) == 1; }

  struct signed_128 {
    bool negative;
    uint128 magnitude;
  };
  // a b + c d, or a b - c d, for whole parts: each product is at most 2^126,
  // so the result's magnitude fits in 128 bits.
  static constexpr signed_128 product_sum(const fraction& a, const fraction& b, const fraction& c,
                                          const fraction& d, bool subtract) {
    const bool first_negative = parts::negative(a) != parts::negative(b);
    const bool second_negative = (parts::negative(c) != parts::negative(d)) != subtract;
    const uint128 first = static_cast<uint128>(parts::num(a)) * parts::num(b);
    const uint128 second = static_cast<uint128>(parts::num(c)) * parts::num(d);
    if (first_negative == second_negative) return {first_negative, first + second};
    if (first >= second) return {first_negative, first - second};
    return {second_negative, second - first};
  }
  // The fraction num / den, den > 0; 1/0 when it has no 64-bit pair.
  static constexpr fraction quotient(const signed_128& num, uint128 den) {
    const uint128 g = exact_linalg::detail::gcd_128(num.magnitude, den);
    return parts::make(num.negative, num.magnitude / g, den / g);
  }

  // Wide enough for a quotient of two sums of products of 64-bit parts.
  using wide_value = exact_linalg::detail::wide_rational<10>;

  static constexpr wide_value wide(const fraction& q) {
    return wide_value::of(parts::negative(q), parts::num(q), parts::den(q));
  }

  // The fraction of an exact wide value; 1/0 when it has no 64-bit pair.
  static constexpr fraction narrow(const wide_value& v) {
    if (!v.ok || !v.num.fits_64() || !v.den.fits_64()) return fraction(1, 0);
    return parts::make(v.negative, v.num.limb[0], v.den.limb[0]);
  }

  // a / z for a whole number a that has no pair of its own: a (c - di) /
  // (c^2 + d^2), worked out wide.
  static constexpr cnumber whole_over(std::uint64_t a, const cnumber& z) {
    if ((z.r == 0 && z.i == 0) || !z.has_value()) return cnumber(fraction(1, 0), fraction(1, 0));
    const wide_value num = wide_value::of(false, a, 1);
    const wide_value wide_norm = wide(z.r) * wide(z.r) + wide(z.i) * wide(z.i);
    return cnumber(narrow(num * wide(z.r) / wide_norm), narrow(-(num * wide(z.i)) / wide_norm));
  }

  // A fraction, or a bare "i" standing for 1 (left in the stream).
  template <class Source>
  static bool read_term(Source& in, bool is_negative, fraction& q) {
    namespace detail = exact_linalg::detail;
    if (in.peek() == 'i') {
      q = is_negative ? -1 : 1;
      return true;
    }
    detail::signed_ratio value{};
    if (!detail::read_rational(in, is_negative, value)) return false;
    q = value.den == 0 ? fraction(1, 0)
                       : fraction(detail::with_sign(value.negative, value.num), value.den);
    return true;
  }

  fraction r;
  fraction i;
};

// The free functions, also for qualified names.
constexpr fraction real(const cnumber& z);
constexpr fraction imag(const cnumber& z);
constexpr cnumber conj(const cnumber& z);
constexpr fraction norm(const cnumber& z);

static_assert(std::is_trivially_copy_constructible_v<cnumber> &&
                  std::is_trivially_destructible_v<cnumber>,
              "a zero-filled block must hold cnumbers as implicit-lifetime objects");

// Consistent with ==.
template <>
struct std::hash<cnumber> {
  std::size_t operator()(const cnumber& z) const noexcept {
    const std::size_t h = std::hash<fraction>()(z.get_r());
    return h ^ (std::hash<fraction>()(z.get_i()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

#endif  // EXACT_LINALG_COMPLEX_NUMBERS_CNUMBER_HPP
