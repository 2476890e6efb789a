// The streaming reader of rational texts: "7", "(5/3)", "(1/0)", "3/4",
// "6/-4", "2.5", ".5", "1e-3". It reads the digits one at a time, reducing
// as it goes, and decides only at the end whether the value has a 64-bit
// pair; its memory does not grow with the text. A decimal of any length is
// read exactly. A quotient's terms may be of any length once their common
// trailing zeros are set aside; beyond that they must fit in 320 bits.
// Also the frame of a formatted read that fraction's and cnumber's >> share.
#ifndef EXACT_LINALG_FRACTIONS_READER_HPP
#define EXACT_LINALG_FRACTIONS_READER_HPP

#include <cstdint>
#include <iosfwd>

#include "double_conversion.hpp"
#include "integer.hpp"
#include "wide_integer.hpp"

namespace exact_linalg::detail {

// The characters of one formatted read, taken straight from the stream's
// buffer. Reaching the end of the input is noted in at_end rather than set
// on the stream at once, so that the value can be stored before the state
// (and any exception the stream is asked to throw for it) is set.
//
// The stream types are template parameters here and in the stream
// operators of every layer, so that these headers need only <iosfwd>: the
// stream headers would cost every includer about 0.5 G instructions of
// compilation. A file that reads or writes a stream has included them.
// The readers below take their source as a template parameter too: a
// char_source, or anything else with its peek() and skip().
template <class Traits>
struct char_source {
  std::basic_streambuf<char, Traits>& buffer;
  bool at_end = false;

  // The next character, left in the buffer, or EOF.
  int peek() {
    const int c = buffer.sgetc();
    if (c == Traits::eof()) at_end = true;
    return c;
  }
  void skip() { buffer.sbumpc(); }
};

// For an exception from a stream's buffer, as the standard extractors do:
// sets badbit without throwing ios_base::failure for it, and returns
// whether exceptions() has badbit, so that the buffer's own exception is to
// be passed on.
template <class Traits>
bool fail_on_buffer_exception(std::basic_istream<char, Traits>& is) {
  using stream = std::basic_istream<char, Traits>;
  const bool pass_on = (is.exceptions() & stream::badbit) != 0;
  try {
    is.setstate(stream::badbit);
  } catch (...) {  // NOLINT(bugprone-empty-catch): the buffer's exception is the one to pass on
  }
  return pass_on;
}

// One formatted read as the standard extractors make it: a sentry, then
// read(in), which reads the value from the characters in and, where that
// succeeds, stores it and returns true. Only then is the state set: failbit
// where read failed, eofbit where it reached the end of the input. A buffer
// that throws leaves the target as it was, sets badbit and passes the
// exception on only where exceptions() has badbit.
template <class Traits, class Read>
std::basic_istream<char, Traits>& read_formatted(std::basic_istream<char, Traits>& is, Read read) {
  using stream = std::basic_istream<char, Traits>;
  const typename stream::sentry ready(is);
  if (!ready) return is;
  char_source<Traits> in{*is.rdbuf()};
  bool ok = false;
  try {
    ok = read(in);
  } catch (...) {
    if (fail_on_buffer_exception(is)) throw;
    return is;
  }
  typename stream::iostate state = ok ? stream::goodbit : stream::failbit;
  if (in.at_end) state |= stream::eofbit;
  is.setstate(state);
  return is;
}

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A run of decimal digits, held as digits * 10^zeros with the trailing zeros
// counted apart, so that a run of any length costs no memory. A decimal
// whose value has a 64-bit pair has significant digits below 2^273 (its
// denominator 2^a 5^b has a, b <= 63), so 320 bits hold every such one.
struct digit_run {
  using wide = wide_uint<5>;
  static constexpr long long counter_limit = 1LL << 60;

  wide digits;
  long long zeros = 0;    // trailing zeros not yet in digits
  bool overflow = false;  // digits went beyond 320 bits
  long long count = 0;    // digits read, leading zeros included (saturating)

  void push(int c) {
    if (count < counter_limit) ++count;
    if (c == '0') {
      if (!digits.is_zero() && zeros < counter_limit) ++zeros;
      return;
    }
    if (overflow) return;
    for (; zeros > 0 && !overflow; --zeros) overflow = !multiply(digits, wide(10), digits);
    overflow = overflow || !multiply(digits, wide(10), digits) ||
               !add(digits, wide(static_cast<std::uint64_t>(c - '0')), digits);
  }

  // digits * 10^extra in w; false when that leaves 320 bits.
  bool value(long long extra, wide& w) const {
    if (overflow) return false;
    w = digits;
    if (w.is_zero()) return true;
    for (long long k = 0; k < extra; ++k) {
      if (!multiply(w, wide(10), w)) return false;
    }
    return true;
  }
};

// Reads a run of digits (possibly empty) into run.
template <class Source>
void read_digits(Source& in, digit_run& run) {
  for (int c = in.peek(); is_digit(c); c = in.peek()) {
    in.skip();
    run.push(c);
  }
}

// The value of num/den with a sign, reduced, if it has a 64-bit pair; a zero
// den gives 1/0, which every reader accepts.
inline bool ratio_of(bool negative, digit_run::wide num, digit_run::wide den, signed_ratio& out) {
  if (den.is_zero()) {
    out = {false, 1, 0};
    return true;
  }
  if (num.is_zero()) {
    out = {false, 0, 1};
    return true;
  }
  const digit_run::wide g = gcd(num, den);
  num = quotient(num, g);
  den = quotient(den, g);
  if (!num.fits_64() || !den.fits_64() || !has_pair(negative, num.limb[0], den.limb[0])) {
    return false;
  }
  out = {negative, num.limb[0], den.limb[0]};
  return true;
}

// A quotient of two digit runs, their common trailing zeros cancelled.
inline bool quotient_of(bool negative, const digit_run& num, const digit_run& den,
                        signed_ratio& out) {
  if (num.count == 0 || den.count == 0) return false;
  const long long common = num.zeros < den.zeros ? num.zeros : den.zeros;
  digit_run::wide a;
  digit_run::wide b;
  if (!num.value(num.zeros - common, a) || !den.value(den.zeros - common, b)) return false;
  return ratio_of(negative, a, b, out);
}

// The rest of a decimal whose integer digits are in run: its fraction digits
// and exponent. The value is digits * 10^(zeros - fraction digits + exponent).
// Reads an exponent, "e" or "E", a sign and digits, where the source is at
// one (else exponent is 0); false where no digit follows. The value
// saturates below limit.
template <class Source>
bool read_exponent(Source& in, long long limit, long long& exponent) {
  exponent = 0;
  const int e = in.peek();
  if (e != 'e' && e != 'E') return true;
  in.skip();
  const int sign = in.peek();
  const bool negative = sign == '-';
  if (sign == '-' || sign == '+') in.skip();
  if (!is_digit(in.peek())) return false;
  for (int c = in.peek(); is_digit(c); c = in.peek()) {
    in.skip();
    if (exponent < limit / 10) exponent = exponent * 10 + (c - '0');
  }
  if (negative) exponent = -exponent;
  return true;
}

template <class Source>
bool read_decimal(Source& in, bool negative, digit_run& run, signed_ratio& out) {
  long long fraction_digits = 0;
  if (in.peek() == '.') {
    in.skip();
    const long long before = run.count;
    read_digits(in, run);
    fraction_digits = run.count - before;
  }
  if (run.count == 0) return false;
  long long exponent = 0;
  // Saturates: far beyond any exponent a 64-bit pair allows.
  if (!read_exponent(in, digit_run::counter_limit, exponent)) return false;
  if (run.overflow) return false;
  if (run.digits.is_zero()) {
    out = {false, 0, 1};
    return true;
  }
  const long long scale = run.zeros - fraction_digits + exponent;
  digit_run::wide num;
  if (scale >= 0) {
    // Beyond 10^19 no whole number has a pair.
    if (scale > 19 || !run.value(scale, num)) return false;
    return ratio_of(negative, num, digit_run::wide(1), out);
  }
  // den = 2^k 5^k, less the factors of two and five that the digits share.
  num = run.digits;
  if (-scale > 400) return false;  // at most 320 twos and 138 fives cancel
  long long twos = -scale;
  long long fives = twos;
  const int shared_twos = num.trailing_zeros();
  const long long cancel = shared_twos < twos ? shared_twos : twos;
  num.shift_right(static_cast<int>(cancel));
  twos -= cancel;
  for (; fives > 0; --fives) {
    digit_run::wide rest = num;
    if (rest.divide(5) != 0) break;
    num = rest;
  }
  if (twos > 63 || fives > 27) return false;
  digit_run::wide den(1);
  for (long long k = 0; k < twos; ++k) den.shift_left_one();
  for (long long k = 0; k < fives; ++k) multiply(den, digit_run::wide(5), den);
  return ratio_of(negative, num, den, out);
}

// Reads what follows the optional leading sign of a rational's text, as
// fraction's >> does. Returns false where that fails.
template <class Source>
bool read_rational(Source& in, bool negative, signed_ratio& out) {
  const int c = in.peek();
  if (c == '(') {
    in.skip();
    digit_run num;
    digit_run den;
    read_digits(in, num);
    if (in.peek() != '/') return false;
    in.skip();
    read_digits(in, den);
    if (in.peek() != ')') return false;
    in.skip();
    return quotient_of(negative, num, den, out);
  }
  if (!is_digit(c) && c != '.') return false;
  digit_run run;
  read_digits(in, run);
  const int next = in.peek();
  if (next == '.' || next == 'e' || next == 'E') return read_decimal(in, negative, run, out);
  if (next != '/') {
    digit_run::wide num;
    return run.value(run.zeros, num) && ratio_of(negative, num, digit_run::wide(1), out);
  }
  in.skip();
  bool quotient_negative = negative;
  if (in.peek() == '-') {
    in.skip();
    quotient_negative = !quotient_negative;
  }
  digit_run den;
  read_digits(in, den);
  return quotient_of(quotient_negative, run, den, out);
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_FRACTIONS_READER_HPP
