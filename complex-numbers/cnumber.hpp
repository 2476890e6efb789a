#ifndef EXACT_LINALG_COMPLEX_NUMBERS_CNUMBER_HPP
#define EXACT_LINALG_COMPLEX_NUMBERS_CNUMBER_HPP

#include <cstddef>
#include <functional>
#include <istream>
#include <ostream>
#include <string_view>
#include <type_traits>

#include "../fractions/fractions.hpp"

// An exact complex number r + i·i whose parts are fractions, each held as its
// one pair of fields (see fraction). There is no default value: a cnumber is
// made from two whole numbers, two fractions, two doubles, or by copying.
//
// Arithmetic follows the textbook formulas in exact fraction arithmetic, so a
// part is exact whenever every intermediate fraction has a 64-bit pair, and
// 1/0 where one does not. Division by 0 + 0i gives 1/0 in both parts.
// Nothing throws.
class cnumber {
 public:
  // The longest text form: a real part, "+", an imaginary part and "i".
  static constexpr int max_text_size = 2 * fraction::max_text_size + 2;

  cnumber(int a, int b) : r(a), i(b) {}
  cnumber(const fraction& real, const fraction& imag) : r(real), i(imag) {}
  // Each part through fraction(double).
  explicit cnumber(double real, double imag) : r(real), i(imag) {}
  cnumber(const cnumber& z) = default;

  fraction get_r() const { return r; }
  fraction get_i() const { return i; }

  void operator=(const cnumber& z) {
    r = z.r;
    i = z.i;
  }

  cnumber conjugate() const { return cnumber(r, -i); }

  cnumber operator+(const cnumber& z) const { return cnumber(r + z.r, i + z.i); }
  cnumber operator-(const cnumber& z) const { return cnumber(r - z.r, i - z.i); }
  // (a+bi)(c+di) = (ac - bd) + (ad + bc)i
  cnumber operator*(const cnumber& z) const {
    return cnumber(r * z.r - i * z.i, r * z.i + i * z.r);
  }
  cnumber operator*(const fraction& q) const { return cnumber(r * q, i * q); }
  // (a+bi)/(c+di) = ((ac + bd) + (bc - ad)i) / (c^2 + d^2)
  cnumber operator/(const cnumber& z) const {
    const fraction norm = z.r * z.r + z.i * z.i;
    if (norm == 0) return cnumber(fraction(1, 0), fraction(1, 0));
    return cnumber((r * z.r + i * z.i) / norm, (i * z.r - r * z.i) / norm);
  }

  bool operator==(const cnumber& z) const { return r == z.r && i == z.i; }
  bool operator!=(const cnumber& z) const { return !(*this == z); }

  // Writes the text form into out, which has room for max_text_size
  // characters, and returns the end: "2+3i", "1-i", "-i", "(3/2)i", and
  // nothing at all for zero.
  char* write_to(char* out) const {
    if (r != 0) {
      out = r.write_to(out);
      // A plus sign joins a real part to an imaginary part that has no minus.
      if (i.get_sign() == 1 && i > 0) *out++ = '+';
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
  friend std::ostream& operator<<(std::ostream& os, const cnumber& z) {
    char text[max_text_size];
    return os << std::string_view(text, static_cast<std::size_t>(z.write_to(text) - text));
  }

  // Reads every text that << writes but the empty one: "2-3i", "-i",
  // "(1/2)+(1/3)i", "1-(1/2)i"; zero reads from "0". A part may also be a
  // plain quotient or a decimal ("1/2i", "0.5i"). Leading white space is
  // skipped as the stream's skipws says. On a text that is none of these, or
  // a part with no 64-bit pair, sets failbit and leaves z unchanged. Stops at
  // the first character that cannot continue the value.
  friend std::istream& operator>>(std::istream& is, cnumber& z) {
    const std::istream::sentry ready(is);
    if (!ready) return is;
    fraction real;
    fraction imag;
    bool is_negative = fraction::peek_char(is) == '-';
    if (is_negative) fraction::skip_char(is);
    fraction first;
    bool ok = read_term(is, is_negative, first);
    if (ok && fraction::peek_char(is) == 'i') {
      fraction::skip_char(is);
      imag = first;
    } else if (ok) {
      real = first;
      const int joint = fraction::peek_char(is);
      if (joint == '+' || joint == '-') {
        fraction::skip_char(is);
        is_negative = joint == '-';
        ok = read_term(is, is_negative, imag) && fraction::peek_char(is) == 'i';
        if (ok) fraction::skip_char(is);
      }
    }
    if (ok) {
      z = cnumber(real, imag);
    } else {
      is.setstate(std::ios_base::failbit);
    }
    return is;
  }

 private:
  // A fraction, or a bare "i" standing for 1 (left in the stream).
  static bool read_term(std::istream& is, bool is_negative, fraction& q) {
    if (fraction::peek_char(is) == 'i') {
      q = is_negative ? -1 : 1;
      return true;
    }
    return fraction::read_after_sign(is, is_negative, q);
  }

  fraction r;
  fraction i;
};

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
