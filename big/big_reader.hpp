// The reader of rational texts of any size, the big tier's counterpart of
// fractions/reader.hpp: the same forms ("7", "(5/3)", "(1/0)", "3/4",
// "6/-4", "2.5", ".5", "1e-3"), each read exactly whatever its length. Its
// memory grows with the digits read; a decimal's exponent may add at most
// max_decimal_exponent digits to that, so that a few characters cannot ask
// for any amount of memory (beyond, the text is refused).
#ifndef EXACT_LINALG_BIG_BIG_READER_HPP
#define EXACT_LINALG_BIG_BIG_READER_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "../fractions/reader.hpp"
#include "big_integer.hpp"

namespace exact_linalg::detail {

// A decimal digits * 10^scale is read where |scale| is at most this plus
// the count of digits written: 1e100000 takes 42 KB and a few milliseconds
// to read and write back.
constexpr long long max_decimal_exponent = 100000;

// The characters of a whole text, with the interface of char_source.
struct text_source {
  std::string_view text;
  std::size_t position = 0;
  int peek() const {
    return position < text.size() ? static_cast<unsigned char>(text[position]) : -1;
  }
  void skip() { ++position; }
};

// A rational read from text, not yet reduced; den 0 stands for 1/0.
struct big_ratio {
  big_integer num;
  big_integer den;
};

// The whole number a run of decimal digits spells; "" is 0. Leading zeros
// are dropped first: the string constructor takes a leading 0 as octal.
inline big_integer big_of_digits(const std::string& digits) {
  std::size_t start = 0;
  while (start < digits.size() && digits[start] == '0') ++start;
  if (start == digits.size()) return big_integer(0);
  return big_integer(digits.c_str() + start);
}

// Appends a run of digits (possibly empty) to digits; returns how many.
template <class Source>
std::size_t read_big_digits(Source& in, std::string& digits) {
  const std::size_t before = digits.size();
  for (int c = in.peek(); is_digit(c); c = in.peek()) {
    in.skip();
    digits.push_back(static_cast<char>(c));
  }
  return digits.size() - before;
}

// 10^k, k at most max_decimal_exponent plus the digits read.
inline big_integer power_of_ten(long long k) {
  return multiprecision::pow(big_integer(10), static_cast<unsigned>(k));
}

// The rest of a decimal whose integer digits are in digits: its fraction
// digits and exponent.
template <class Source>
bool read_big_decimal(Source& in, bool negative, std::string& digits, big_ratio& out) {
  long long fraction_digits = 0;
  if (in.peek() == '.') {
    in.skip();
    fraction_digits = static_cast<long long>(read_big_digits(in, digits));
  }
  if (digits.empty()) return false;
  long long exponent = 0;
  // Saturates, far beyond max_decimal_exponent.
  if (!read_exponent(in, 1LL << 60, exponent)) return false;
  big_integer num = big_of_digits(digits);
  if (num == 0) {
    out = {big_integer(0), big_integer(1)};
    return true;
  }
  // The value is num * 10^scale; its trailing zeros first, so that the
  // power is no larger than it needs to be.
  std::size_t zeros = 0;
  while (digits[digits.size() - 1 - zeros] == '0') ++zeros;
  const long long scale = exponent - fraction_digits + static_cast<long long>(zeros);
  const long long written = static_cast<long long>(digits.size());
  if (scale > max_decimal_exponent + written || -scale > max_decimal_exponent + written) {
    return false;
  }
  if (zeros != 0) num = big_of_digits(digits.substr(0, digits.size() - zeros));
  if (negative) num = -num;
  if (scale >= 0) {
    out = {num * power_of_ten(scale), big_integer(1)};
  } else {
    out = {num, power_of_ten(-scale)};
  }
  return true;
}

// Reads what follows the optional leading sign of a rational's text, as
// read_rational does, at any size. Returns false where that fails.
template <class Source>
bool read_big_rational(Source& in, bool negative, big_ratio& out) {
  std::string num;
  std::string den;
  const int c = in.peek();
  if (c == '(') {
    in.skip();
    const std::size_t num_count = read_big_digits(in, num);
    if (in.peek() != '/') return false;
    in.skip();
    const std::size_t den_count = read_big_digits(in, den);
    if (in.peek() != ')') return false;
    in.skip();
    if (num_count == 0 || den_count == 0) return false;
    out = {big_of_digits(num), big_of_digits(den)};
    if (negative) out.num = -out.num;
    return true;
  }
  if (!is_digit(c) && c != '.') return false;
  read_big_digits(in, num);
  const int next = in.peek();
  if (next == '.' || next == 'e' || next == 'E') return read_big_decimal(in, negative, num, out);
  if (next != '/') {
    out = {big_of_digits(num), big_integer(1)};
    if (negative) out.num = -out.num;
    return true;
  }
  in.skip();
  bool quotient_negative = negative;
  if (in.peek() == '-') {
    in.skip();
    quotient_negative = !quotient_negative;
  }
  if (read_big_digits(in, den) == 0) return false;
  out = {big_of_digits(num), big_of_digits(den)};
  if (quotient_negative) out.num = -out.num;
  return true;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_BIG_BIG_READER_HPP
