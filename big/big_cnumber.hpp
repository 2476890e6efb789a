#ifndef EXACT_LINALG_BIG_BIG_CNUMBER_HPP
#define EXACT_LINALG_BIG_BIG_CNUMBER_HPP

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "../complex-numbers/cnumber.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/reader.hpp"
#include "big_fraction.hpp"
#include "big_reader.hpp"

// An exact complex number r + i·i whose parts are big_fractions: cnumber's
// values without its 64-bit limit. 0 by default; made from two big_fractions
// (or whole numbers, 64-bit fractions), from a cnumber exactly, or, as
// std::complex from its scalar, implicitly from one real value; from two
// doubles only explicitly.
//
// + - * / are exact. A part is 1/0 where an operand has a 1/0 part (the
// rules of big_fraction's arithmetic, part by part), and both parts are 1/0
// for a division by 0 + 0i, as in the 64-bit tier. Memory: big_fraction's
// policy.
class big_cnumber {
  template <class I>
  using if_whole = exact_linalg::detail::if_whole<I>;
  template <class F>
  using if_floating = exact_linalg::detail::if_floating<F>;

 public:
  big_cnumber() = default;
  big_cnumber(big_fraction real, big_fraction imag) : r(std::move(real)), i(std::move(imag)) {}
  // Two whole numbers at their exact values (not through the doubles).
  template <class A, class B, if_whole<A> = 0, if_whole<B> = 0>
  big_cnumber(A real, B imag) : r(real), i(imag) {}
  // Each part through big_fraction(double).
  explicit big_cnumber(double real, double imag) : r(real), i(imag) {}
  // A real value, as std::complex converts from its scalar.
  // NOLINTNEXTLINE(google-explicit-constructor)
  big_cnumber(big_fraction real) : r(std::move(real)) {}
  template <class I, if_whole<I> = 0>
  // NOLINTNEXTLINE(google-explicit-constructor)
  big_cnumber(I real) : r(real) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  big_cnumber(const fraction& real) : r(real) {}
  // The exact value of a 64-bit cnumber.
  // NOLINTNEXTLINE(google-explicit-constructor)
  big_cnumber(const cnumber& z) : r(z.get_r()), i(z.get_i()) {}
  // No silent conversion from a floating-point value.
  template <class F, if_floating<F> = 0>
  big_cnumber(F) = delete;

  // The value a text holds, in any form >> reads, with nothing after it;
  // nothing where the text is not one.
  static std::optional<big_cnumber> from_text(std::string_view text) {
    exact_linalg::detail::text_source in{text};
    big_cnumber z;
    if (!read_value(in, z) || in.position != text.size()) return std::nullopt;
    return z;
  }

  const big_fraction& get_r() const { return r; }
  const big_fraction& get_i() const { return i; }
  // False when either part is 1/0.
  bool has_value() const { return r.has_value() && i.has_value(); }

  big_cnumber conjugate() const { return big_cnumber(r, -i); }

  big_cnumber operator+() const { return *this; }
  big_cnumber operator-() const { return big_cnumber(-r, -i); }

  friend big_cnumber operator+(const big_cnumber& a, const big_cnumber& b) {
    return big_cnumber(a.r + b.r, a.i + b.i);
  }
  friend big_cnumber operator-(const big_cnumber& a, const big_cnumber& b) {
    return big_cnumber(a.r - b.r, a.i - b.i);
  }
  // (a+bi)(c+di) = (ac - bd) + (ad + bc)i
  friend big_cnumber operator*(const big_cnumber& a, const big_cnumber& b) {
    return big_cnumber(a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r);
  }
  // (a+bi)/(c+di) = ((ac + bd) + (bc - ad)i) / (c^2 + d^2)
  friend big_cnumber operator/(const big_cnumber& a, const big_cnumber& b) {
    if (b.r == 0 && b.i == 0) return big_cnumber(big_fraction(1, 0), big_fraction(1, 0));
    if (b.i == 0) return big_cnumber(a.r / b.r, a.i / b.r);
    const big_fraction n = norm(b);
    return big_cnumber((a.r * b.r + a.i * b.i) / n, (a.i * b.r - a.r * b.i) / n);
  }
  void operator+=(const big_cnumber& z) { *this = *this + z; }
  void operator-=(const big_cnumber& z) { *this = *this - z; }
  void operator*=(const big_cnumber& z) { *this = *this * z; }
  void operator/=(const big_cnumber& z) { *this = *this / z; }

  friend bool operator==(const big_cnumber& a, const big_cnumber& b) {
    return a.r == b.r && a.i == b.i;
  }
  friend bool operator!=(const big_cnumber& a, const big_cnumber& b) { return !(a == b); }

  // For code written against std::complex.
  friend big_fraction real(const big_cnumber& z) { return z.r; }
  friend big_fraction imag(const big_cnumber& z) { return z.i; }
  friend big_cnumber conj(const big_cnumber& z) { return z.conjugate(); }
  // |z|^2.
  friend big_fraction norm(const big_cnumber& z) { return z.r * z.r + z.i * z.i; }

  // The text form: "2+3i", "1-i", "-i", "(3/2)i", and nothing at all for
  // zero, as cnumber writes it.
  std::string to_string() const {
    std::string text;
    write_to(text);
    return text;
  }
  // Appends the text form to out.
  void write_to(std::string& out) const {
    if (r != 0) {
      r.write_to(out);
      // A plus sign joins a real part to an imaginary part that has no minus.
      if (i.get_sign() == 1 && i != 0) out += '+';
    }
    if (i != 0) {
      if (i == -1) {
        out += '-';
      } else if (i != 1) {
        i.write_to(out);
      }
      out += 'i';
    }
  }

  // The text form, padded to the stream's width as one string would be.
  template <class Traits>
  friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& os,
                                                      const big_cnumber& z) {
    const std::string text = z.to_string();
    return os << std::basic_string_view<char, Traits>(text.data(), text.size());
  }

  // Reads what cnumber's >> reads ("2-3i", "-i", "(1/2)+(1/3)i", "+2-i",
  // "1/2i", "0.5i"; zero from "0"), at any size. On a text that is none of
  // these sets failbit and leaves z unchanged; the other stream rules are
  // cnumber's.
  template <class Traits>
  friend std::basic_istream<char, Traits>& operator>>(std::basic_istream<char, Traits>& is,
                                                      big_cnumber& z) {
    namespace detail = exact_linalg::detail;
    return detail::read_formatted(
        is, [&z](detail::char_source<Traits>& in) { return read_value(in, z); });
  }

 private:
  // A rational, or a bare "i" standing for 1 (left in the stream).
  template <class Source>
  static bool read_term(Source& in, bool is_negative, big_fraction& q) {
    namespace detail = exact_linalg::detail;
    if (in.peek() == 'i') {
      q = is_negative ? -1 : 1;
      return true;
    }
    detail::big_ratio value;
    if (!detail::read_big_rational(in, is_negative, value)) return false;
    q = detail::big_fraction_parts::make(value);
    return true;
  }

  template <class Source>
  static bool read_value(Source& in, big_cnumber& z) {
    try {
      big_fraction real;
      big_fraction imag;
      const int sign = in.peek();
      if (sign == '-' || sign == '+') in.skip();
      big_fraction first;
      if (!read_term(in, sign == '-', first)) return false;
      if (in.peek() == 'i') {
        in.skip();
        imag = std::move(first);
      } else {
        real = std::move(first);
        const int joint = in.peek();
        if (joint == '+' || joint == '-') {
          in.skip();
          if (!read_term(in, joint == '-', imag) || in.peek() != 'i') return false;
          in.skip();
        }
      }
      z = big_cnumber(std::move(real), std::move(imag));
    } catch (const std::bad_alloc&) {
      return false;  // no room for the digits
    }
    return true;
  }

  big_fraction r;
  big_fraction i;
};

// The 64-bit cnumber of z, part by part: a part with no 64-bit pair is 1/0.
inline cnumber to_cnumber(const big_cnumber& z) {
  return cnumber(to_fraction(z.get_r()), to_fraction(z.get_i()));
}

// The free functions, also for qualified names.
big_fraction real(const big_cnumber& z);
big_fraction imag(const big_cnumber& z);
big_cnumber conj(const big_cnumber& z);
big_fraction norm(const big_cnumber& z);

// Consistent with ==.
template <>
struct std::hash<big_cnumber> {
  std::size_t operator()(const big_cnumber& z) const noexcept {
    const std::size_t h = std::hash<big_fraction>()(z.get_r());
    return h ^ (std::hash<big_fraction>()(z.get_i()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

#endif  // EXACT_LINALG_BIG_BIG_CNUMBER_HPP
