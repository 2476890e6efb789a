#ifndef EXACT_LINALG_COMPLEX_NUMBERS_CNUMBER_HPP
#define EXACT_LINALG_COMPLEX_NUMBERS_CNUMBER_HPP

#include <ostream>
#include <string_view>
#include <type_traits>

#include "../fractions/fractions.hpp"

// An exact complex number r + i·i whose parts are fractions, each held as its
// one pair of fields (see fraction). There is no default value: a cnumber is
// made from two whole numbers, two fractions, or by copying. Nothing throws.
class cnumber {
 public:
  // The longest text form: a real part, "+", an imaginary part and "i".
  static constexpr int max_text_size = 2 * fraction::max_text_size + 2;

  cnumber(int a, int b) {
    r = a;
    i = b;
  }
  cnumber(const fraction& real, const fraction& imag) : r(real), i(imag) {}
  cnumber(const cnumber& z) = default;

  fraction get_r() const { return r; }
  fraction get_i() const { return i; }

  void operator=(const cnumber& z) {
    r = z.r;
    i = z.i;
  }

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

 private:
  fraction r;
  fraction i;
};

static_assert(std::is_trivially_copy_constructible_v<cnumber> &&
                  std::is_trivially_destructible_v<cnumber>,
              "a zero-filled block must hold cnumbers as implicit-lifetime objects");

#endif  // EXACT_LINALG_COMPLEX_NUMBERS_CNUMBER_HPP
