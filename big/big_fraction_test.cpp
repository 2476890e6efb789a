/*
 * Checks big_fraction from the outside: its text form and reading, arithmetic, ordering, powers,
 * rounding, conversion from double and to the 64-bit fraction, and hashing. Results are compared
 * either with hand-written text, through the helpers text and value, or with a second route to the
 * same number, such as fraction's own arithmetic or an algebraic identity. Text serves as the
 * reference because reduced form, sign placement and the no-value marker (1/0) all show in it. The
 * randomized tests build their own generators from fixed seeds, so no test depends on another or
 * on the order they run in.
 */
#include "big_fraction.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>

namespace {

using int128 = exact_linalg::detail::int128;
using uint128 = exact_linalg::detail::uint128;

// Goes through the stream operator, so comparisons made with text exercise << as well as the value
// itself.
std::string text(const big_fraction& q) {
  std::ostringstream out;
  out << q;
  return out.str();
}

// The value of a text that must read.
big_fraction value(const char* written) {
  // A text that does not read records a failure but does not stop the test. The caller then works
  // on with 1/0, which compares unequal to the finite number it expected.
  const std::optional<big_fraction> q = big_fraction::from_text(written);
  EXPECT_TRUE(q.has_value()) << written;
  return q.value_or(big_fraction(1, 0));
}

big_fraction power_of_two(int k) { return pow(big_fraction(2), k); }

// The member q is built by implicit conversion from whatever a row gives: int, the 64-bit limits,
// 128-bit integers or a fraction.
struct text_case {
  big_fraction q;
  const char* text;
};

TEST(BigFractionText, WritesFractionsForms) {
  // The rows fix the canonical form. Terms are reduced and the sign stands before the bracket
  // wherever it was given: 6/-4 becomes -(3/2). Whole numbers carry no bracket, and 0/0 is written
  // as 1/0. The large rows step just past what 64 bits can hold.
  const text_case cases[] = {
      {0, "0"},
      {3, "3"},
      {-2, "-2"},
      {big_fraction(3, 2), "(3/2)"},
      {big_fraction(-1, 2), "-(1/2)"},
      {big_fraction(1, -2), "-(1/2)"},
      {big_fraction(6, -4), "-(3/2)"},
      {big_fraction(1, 0), "(1/0)"},
      {big_fraction(0, 0), "(1/0)"},
      {LLONG_MIN, "-9223372036854775808"},
      {ULLONG_MAX, "18446744073709551615"},
      {power_of_two(64), "18446744073709551616"},
      {-big_fraction(1) / power_of_two(64), "-(1/18446744073709551616)"},
      {std::numeric_limits<int128>::min(), "-170141183460469231731687303715884105728"},
      {std::numeric_limits<uint128>::max(), "340282366920938463463374607431768211455"},
      {fraction(5, -3), "-(5/3)"},
      {fraction(1, 0), "(1/0)"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text(c.q), c.text);
    EXPECT_EQ(c.q.to_string(), c.text);
  }
}

TEST(BigFractionText, PadsToTheStreamsWidthAsOneString) {
  std::ostringstream out;
  // The form -(1/2) has six characters, so a width of 8 puts two blanks before the whole of it,
  // not between the sign and the bracket. The bar that follows is unpadded because the width is
  // used up by then.
  out.width(8);
  out << big_fraction(-1, 2) << '|';
  EXPECT_EQ(out.str(), "  -(1/2)|");
}

struct read_case {
  const char* input;
  // Input and output differ wherever the input is not canonical, so each row checks reduction as
  // well as reading.
  const char* value;  // its text form; nullptr where nothing reads
};

TEST(BigFractionRead, ReadsEveryFormAtAnySize) {
  // A decimal becomes an exact fraction: 2.5e-30 is 25/10^31, which reduces to 1/(4 * 10^29). A
  // sign is accepted before a bracket but not inside it, and blanks on either side are refused
  // because from_text must consume the whole string.
  const read_case cases[] = {
      {"123456789012345678901234567891/7", "(123456789012345678901234567891/7)"},
      {"123456789012345678901234567890/7", "17636684144620811271604938270"},
      {"2.5e-30", "(1/400000000000000000000000000000)"},
      {"-(1/2)", "-(1/2)"},
      {"(3/2)", "(3/2)"},
      {"+3", "3"},
      {"-0", "0"},
      {"3/4", "(3/4)"},
      {"6/-4", "-(3/2)"},
      {"-6/-4", "(3/2)"},
      {"2.5", "(5/2)"},
      {".5", "(1/2)"},
      {"1e-3", "(1/1000)"},
      {"1E3", "1000"},
      {"1.50e+1", "15"},
      {"00012", "12"},
      {"0.000", "0"},
      {"0e999999999999", "0"},
      {"(1/0)", "(1/0)"},
      {"3/0", "(1/0)"},
      {"(0/0)", "(1/0)"},
      {"(10/20)", "(1/2)"},
      {"18446744073709551616", "18446744073709551616"},
      {"1e30", "1000000000000000000000000000000"},
      {"1000e-3", "1"},
      {"", nullptr},
      {"-", nullptr},
      {"+-1", nullptr},
      {"(1/2", nullptr},
      {"(/2)", nullptr},
      {"(1/)", nullptr},
      {"(-1/2)", nullptr},
      {"1/", nullptr},
      {"1/-", nullptr},
      {".", nullptr},
      {"1e", nullptr},
      {"1e+", nullptr},
      {"1.5.2", nullptr},
      {" 1", nullptr},
      {"1 ", nullptr},
      {"abc", nullptr},
      {"i", nullptr},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::optional<big_fraction> q = big_fraction::from_text(c.input);
    // An assertion that ends the test, unlike the EXPECT forms: after a mismatch here the
    // remaining rows are not run.
    ASSERT_EQ(q.has_value(), c.value != nullptr);
    if (q) {
      EXPECT_EQ(text(*q), c.value);
    }
  }
}

// The limit is on the written exponent, never on the digits: a decimal
// written out in full reads at any length. Its digits once counted against
// the limit, so 10^-200000 written as 0.00...01 did not read.
TEST(BigFractionRead, ADecimalsWrittenDigitsDoNotCountAgainstTheExponentLimit) {
  // 10^200000 has 200001 digits, far more than the exponent limit, so the lines below would fail
  // if written digits counted against it.
  const big_fraction large = pow(big_fraction(10), 200000);
  // 199999 zeros and then a 1 put that 1 in decimal place 200000, which is 10^-200000.
  EXPECT_EQ(big_fraction::from_text("0." + std::string(199999, '0') + "1"), 1 / large);
  EXPECT_EQ(big_fraction::from_text(text(large) + ".0"), large);
  EXPECT_EQ(big_fraction::from_text(text(large) + "e-100000"), pow(big_fraction(10), 100000));
  EXPECT_EQ(big_fraction::from_text(text(large)), large);
}

// An exponent may add 100000 digits to those written; one more is refused
// before the power is made, so that a few characters cannot ask for any
// amount of memory.
TEST(BigFractionRead, RefusesAnExponentBeyondTheLimit) {
  EXPECT_EQ(big_fraction::from_text("1e100001"), pow(big_fraction(10), 100001));
  EXPECT_EQ(big_fraction::from_text("-1e-100001"), -pow(big_fraction(10), -100001));
  // The leading 0.1 takes one power of ten back, so this is 10^100001, as in the first case,
  // though the same exponent after a plain 1 is refused below.
  EXPECT_EQ(big_fraction::from_text("0.1e100002"), pow(big_fraction(10), 100001));
  // Zero digits stay zero under any exponent, so no power is needed and the limit does not apply.
  EXPECT_EQ(big_fraction::from_text("0e999999999999"), 0);
  EXPECT_FALSE(big_fraction::from_text("1e100002").has_value());
  EXPECT_FALSE(big_fraction::from_text("1e-100002").has_value());
  // This exponent does not fit in 64 bits; it must be refused rather than wrap round to a small
  // one that would pass the limit.
  EXPECT_FALSE(big_fraction::from_text("1e99999999999999999999999").has_value());
}

TEST(BigFractionRead, StreamStopsAtTheValuesEndAndLeavesTheRest) {
  // The x and the comma each end a value without belonging to it, so they must still be there for
  // get(). The blanks before the other values are skipped by the next read.
  std::istringstream in("  -(5/3)x 6/-4 .5e1,1e-3");
  big_fraction q;
  in >> q;
  EXPECT_EQ(text(q), "-(5/3)");
  EXPECT_EQ(in.get(), 'x');
  in >> q;
  EXPECT_EQ(text(q), "-(3/2)");
  in >> q;
  EXPECT_EQ(text(q), "5");
  EXPECT_EQ(in.get(), ',');
  in >> q;
  EXPECT_EQ(text(q), "(1/1000)");
  // The last value runs to the end of the input. Looking for more characters sets eofbit, which
  // must not turn a complete value into a failure.
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.fail());
}

TEST(BigFractionRead, FailureSetsFailbitAndLeavesTheTargetUnchanged) {
  // Each text either starts no value or breaks off inside one. For 1e the reader must fail, not
  // settle for the 1 already seen.
  for (const char* bad : {"(1/2", "x", "1e", "-", "1/"}) {
    SCOPED_TRACE(bad);
    std::istringstream in(bad);
    // A starting value that none of the inputs spells, so any write to the target would show.
    big_fraction q(7, 3);
    in >> q;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(q, big_fraction(7, 3));
  }
}

TEST(BigFractionRead, NoSkipwsDoesNotSkipBlanks) {
  std::istringstream in(" 3");
  in >> std::noskipws;
  big_fraction q(5);
  in >> q;
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(q, 5);
}

TEST(BigFractionArithmetic, HandWrittenResults) {
  const big_fraction two_64 = value("18446744073709551616");
  EXPECT_EQ(text(two_64 * two_64), "340282366920938463463374607431768211456");
  EXPECT_EQ(text(two_64 + 1), "18446744073709551617");
  EXPECT_EQ(text(1 - two_64), "-18446744073709551615");
  EXPECT_EQ(text(big_fraction(1, 3) + big_fraction(1, 6)), "(1/2)");
  EXPECT_EQ(text(big_fraction(1, 3) - big_fraction(1, 2)), "-(1/6)");
  // The result is 2^63, one more than LLONG_MAX. The four lines from here reach it by product,
  // quotient, negation and abs, each of which would overflow in long long.
  EXPECT_EQ(text(big_fraction(LLONG_MIN) * -1), "9223372036854775808");
  EXPECT_EQ(text(big_fraction(LLONG_MIN) / -1), "9223372036854775808");
  EXPECT_EQ(text(-big_fraction(LLONG_MIN)), "9223372036854775808");
  EXPECT_EQ(text(abs(big_fraction(LLONG_MIN))), "9223372036854775808");
  EXPECT_EQ(text(big_fraction(2, 3) / big_fraction(-4, 9)), "-(3/2)");
  EXPECT_EQ(text(value("1e-20") * value("1e20")), "1");
  // In steps: 1/2 + 1 = 3/2, times 4 is 6, less 1/3 is 17/3, halved is 17/6.
  big_fraction q(1, 2);
  q += 1;
  q *= 4;
  q -= big_fraction(1, 3);
  q /= 2;
  EXPECT_EQ(text(q), "(17/6)");
}

TEST(BigFractionArithmetic, OneOverZeroMarksNoValue) {
  const big_fraction none(1, 0);
  EXPECT_FALSE(none.has_value());
  EXPECT_TRUE(big_fraction(0).has_value());
  EXPECT_EQ(big_fraction(3) / 0, none);
  EXPECT_EQ(big_fraction(0) / big_fraction(0), none);
  // The marker absorbs every operation in the list, even those that would give a fixed result for
  // any number: none * 0 is not 0 and pow(none, 0) is not 1.
  for (const big_fraction& result :
       {none + 1, 1 - none, none * 0, 0 * none, none / 2, 2 / none, -none, abs(none), floor(none),
        ceil(none), round(none), trunc(none), pow(none, 2), pow(none, 0)}) {
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(text(result), "(1/0)");
  }
}

TEST(BigFractionCompare, OrdersTheRationalsWithOneOverZeroAbove) {
  // Ascending.
  const big_fraction ordered[] = {-power_of_two(64),   big_fraction(LLONG_MIN),  big_fraction(-1),
                                  big_fraction(-1, 3), big_fraction(0),          big_fraction(1, 3),
                                  big_fraction(1),     big_fraction(ULLONG_MAX), power_of_two(64),
                                  big_fraction(1, 0)};
  // The list is strictly ascending, so comparing two indices gives the expected answer for all six
  // operators. A new value must go in at its sorted place and must not repeat one. The last entry
  // also shows that 1/0 equals itself, unlike a floating-point NaN.
  const int count = sizeof ordered / sizeof ordered[0];
  for (int a = 0; a < count; ++a) {
    for (int b = 0; b < count; ++b) {
      SCOPED_TRACE(text(ordered[a]) + " vs " + text(ordered[b]));
      EXPECT_EQ(ordered[a] < ordered[b], a < b);
      EXPECT_EQ(ordered[a] <= ordered[b], a <= b);
      EXPECT_EQ(ordered[a] > ordered[b], a > b);
      EXPECT_EQ(ordered[a] >= ordered[b], a >= b);
      EXPECT_EQ(ordered[a] == ordered[b], a == b);
      EXPECT_EQ(ordered[a] != ordered[b], a != b);
    }
  }
  EXPECT_TRUE(big_fraction(3) == 3);
  EXPECT_TRUE(3 == big_fraction(6, 2));
  EXPECT_TRUE(big_fraction(1, 2) < 1);
}

TEST(BigFractionPow, ExactPowersAndTheirLimits) {
  EXPECT_EQ(text(power_of_two(100)), "1267650600228229401496703205376");
  EXPECT_EQ(text(pow(big_fraction(-2, 3), 3)), "-(8/27)");
  EXPECT_EQ(text(pow(big_fraction(-2, 3), -3)), "-(27/8)");
  EXPECT_EQ(text(pow(big_fraction(-2, 3), 0)), "1");
  EXPECT_EQ(text(pow(big_fraction(0), 0)), "1");
  EXPECT_EQ(text(pow(big_fraction(0), 5)), "0");
  EXPECT_EQ(text(pow(big_fraction(0), -1)), "(1/0)");
  // Bases of size 1 need no room whatever the exponent, so these are answered, not refused:
  // ULLONG_MAX is odd and gives -1, LLONG_MIN is even and gives 1. LLONG_MIN also has no negative
  // in long long, so its size must be taken in an unsigned type.
  EXPECT_EQ(text(pow(big_fraction(-1), ULLONG_MAX)), "-1");
  EXPECT_EQ(text(pow(big_fraction(-1), LLONG_MIN)), "1");
  EXPECT_EQ(text(pow(big_fraction(1, 10), -20)), "100000000000000000000");
  // Past max_power_bits: refused, not allocated.
  EXPECT_EQ(text(pow(big_fraction(3), ULLONG_MAX)), "(1/0)");
  // A negative exponent inverts the base, so this asks for 2^(2^63).
  EXPECT_EQ(text(pow(big_fraction(1, 2), LLONG_MIN)), "(1/0)");
  // 2^(2^33) would take 2^33 + 1 bits, about 1 GiB.
  EXPECT_EQ(text(pow(big_fraction(2), 1LL << 33)), "(1/0)");
}

struct rounding_case {
  const char* q;
  const char* floor;
  const char* ceil;
  const char* trunc;
  const char* round;
};

TEST(BigFractionRounding, WholeNumbersNextToTheValue) {
  // The signed pairs tell the four functions apart: floor and ceil follow the number line, trunc
  // goes toward zero, and round sends halves away from zero, so 7/2 gives 4 and -7/2 gives -4. The
  // last row is a half whose terms exceed 64 bits.
  const rounding_case cases[] = {
      {"7/2", "3", "4", "3", "4"},
      {"-7/2", "-4", "-3", "-3", "-4"},
      {"5/3", "1", "2", "1", "2"},
      {"-5/3", "-2", "-1", "-1", "-2"},
      {"4/3", "1", "2", "1", "1"},
      {"-4/3", "-2", "-1", "-1", "-1"},
      {"-3", "-3", "-3", "-3", "-3"},
      {"0", "0", "0", "0", "0"},
      {"1000000000000000000000000000001/2", "500000000000000000000000000000",
       "500000000000000000000000000001", "500000000000000000000000000000",
       "500000000000000000000000000001"},
  };
  for (const rounding_case& c : cases) {
    SCOPED_TRACE(c.q);
    const big_fraction q = value(c.q);
    EXPECT_EQ(text(floor(q)), c.floor);
    EXPECT_EQ(text(ceil(q)), c.ceil);
    EXPECT_EQ(text(trunc(q)), c.trunc);
    EXPECT_EQ(text(round(q)), c.round);
  }
}

TEST(BigFractionDouble, ExactBinaryValues) {
  // The double nearest 0.1 is 3602879701896397/2^55; exact keeps that value instead of the decimal
  // it was written as.
  EXPECT_EQ(text(big_fraction::exact(0.1)), "(3602879701896397/36028797018963968)");
  EXPECT_EQ(text(big_fraction::exact(-2.5)), "-(5/2)");
  EXPECT_EQ(text(big_fraction::exact(0x1p62)), "4611686018427387904");
  EXPECT_EQ(text(big_fraction::exact(0x1p64)), "18446744073709551616");
  EXPECT_EQ(big_fraction::exact(0x1p-1074), 1 / power_of_two(1074));  // the least subnormal
  EXPECT_EQ(big_fraction::exact(0x3p-1074), 3 / power_of_two(1074));
  EXPECT_EQ(big_fraction::exact(0x1p-1023), 1 / power_of_two(1023));  // subnormal
  // The largest finite double has 53 one bits scaled by 2^971.
  EXPECT_EQ(big_fraction::exact(std::numeric_limits<double>::max()),
            (power_of_two(53) - 1) * power_of_two(971));
  EXPECT_EQ(text(big_fraction::exact(-0.0)), "0");
  EXPECT_EQ(text(big_fraction::exact(0.0)), "0");
  // 1e-300 is an odd multiple of a power of two.
  const big_fraction tiny = big_fraction::exact(1e-300);
  EXPECT_NE(tiny, value("1e-300"));
  // An odd numerator shares no factor with a power of two, so the denominator stays whole at
  // 2^1049. The power itself is a whole number, hence get_n on the right.
  EXPECT_EQ(tiny.get_d(), power_of_two(1049).get_n());
  for (const double none :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(big_fraction::exact(none).has_value());
  }
}

// The constructor from double takes the shortest decimal that reads back as the same double, where
// exact takes its binary value. So 2^62 comes out as 4611686018427388000, not ...7904, and the
// least subnormal as 5e-324.
TEST(BigFractionDouble, ShortestDecimals) {
  EXPECT_EQ(text(big_fraction(0.1)), "(1/10)");
  EXPECT_EQ(text(big_fraction(-2.5)), "-(5/2)");
  EXPECT_EQ(text(big_fraction(0x1p62)), "4611686018427388000");
  EXPECT_EQ(text(big_fraction(1e30)), "1000000000000000000000000000000");
  EXPECT_EQ(big_fraction(1e-300), value("1e-300"));
  EXPECT_EQ(big_fraction(1e300), value("1e300"));
  EXPECT_EQ(big_fraction(0x1p-1074), value("5e-324"));
  EXPECT_EQ(big_fraction(0x1p-1023), value("1.1125369292536007e-308"));
  EXPECT_EQ(text(big_fraction(-0.0)), "0");
  for (const double none :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(big_fraction(none).has_value());
  }
}

// Where the shortest decimal has a 64-bit pair, fraction(x) holds it too.
TEST(BigFractionDouble, AgreesWithTheSixtyFourBitFractionWhereThatHoldsTheDecimal) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> exponent(-40, 25);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  int compared = 0;
  for (int k = 0; k < 2000; ++k) {
    // The cast cuts the exponent toward zero, so x is a number of size below 10 scaled by a power
    // of two from 2^-40 up to 2^25.
    const double x =
        mantissa(rng) * exact_linalg::detail::fp::ldexp(1, static_cast<int>(exponent(rng)));
    const fraction held = to_fraction(big_fraction(x));
    // A decimal whose terms are too large for a 64-bit pair has nothing to compare with.
    if (!held.has_value()) continue;
    ++compared;
    EXPECT_EQ(held, fraction(x)) << x;
  }
  // Keeps the test from passing on skipped values alone: more than half of the 2000 draws must
  // reach the comparison.
  EXPECT_GT(compared, 1000);
}

TEST(BigFractionConversion, ToTheSixtyFourBitFractionWhereAPairExists) {
  // One more than LLONG_MAX, so 2^63 has no 64-bit pair while 2^63 - 1 has one.
  const big_fraction two_63 = power_of_two(63);
  EXPECT_EQ(to_fraction(big_fraction(LLONG_MIN)), fraction(LLONG_MIN));
  EXPECT_FALSE(to_fraction(two_63).has_value());
  EXPECT_EQ(to_fraction(two_63 - 1), fraction(LLONG_MAX));
  EXPECT_EQ(to_fraction(-1 / two_63), fraction(1, LLONG_MIN));
  EXPECT_FALSE(to_fraction(1 / two_63).has_value());
  EXPECT_FALSE(to_fraction(power_of_two(64)).has_value());
  EXPECT_FALSE(to_fraction(big_fraction(ULLONG_MAX)).has_value());
  // 10^18 lies below 2^63, about 9.22 * 10^18, and 10^19 above it. The same edge holds for a
  // denominator, as the lines for 1e-18 and 1e-19 show.
  EXPECT_EQ(to_fraction(value("1e18")), fraction(1000000000000000000LL));
  EXPECT_FALSE(to_fraction(value("1e19")).has_value());
  EXPECT_EQ(to_fraction(value("1e-18")), fraction(1, 1000000000000000000LL));
  EXPECT_FALSE(to_fraction(value("1e-19")).has_value());
  EXPECT_EQ(to_fraction(big_fraction(-5, 3)), fraction(-5, 3));
  EXPECT_EQ(to_fraction(big_fraction(-1, 2)), fraction(-1, 2));
  EXPECT_FALSE(to_fraction(big_fraction(1, 0)).has_value());
}

// Random 64-bit fractions, their terms of every size up to 2^62.
fraction random_fraction(std::mt19937_64& rng) {
  // Drawn once for both terms, so numerator and denominator share one upper limit. Small sizes
  // come up as often as large ones, which gives both results that fit in 64 bits and results that
  // do not.
  const int bits = static_cast<int>(rng() % 63);
  const auto term = [&] {
    // The shift leaves bits + 1 random bits: with bits = 0 it is 63 and m is 0 or 1, with bits =
    // 62 it is 1 and m is below 2^63. So neither the cast nor the negation can overflow.
    const auto m = static_cast<long long>(rng() >> (64 - bits - 1));
    return rng() % 2 == 0 ? m : -m;
  };
  // A zero denominator is drawn again, so the operands themselves do not start as a division by
  // zero.
  long long d = 0;
  while (d == 0) d = term();
  return fraction(term(), d);
}

TEST(BigFractionArithmetic, AgreesWithTheSixtyFourBitTierWhereItHasAPair) {
  std::mt19937_64 rng(5);
  for (int k = 0; k < 20000; ++k) {
    const fraction a = random_fraction(rng);
    const fraction b = random_fraction(rng);
    const big_fraction x(a);
    const big_fraction y(b);
    SCOPED_TRACE(text(x) + " and " + text(y));
    // Both arrays list the operations in the same order, since they are matched by index below.
    const fraction small[] = {a + b, a - b, a * b, a / b};
    const big_fraction big[] = {x + y, x - y, x * y, x / y};
    for (int op = 0; op < 4; ++op) {
      SCOPED_TRACE(op);
      // 1/0 in 64 bits is either no pair or a division by zero: to_fraction
      // gives it back either way.
      EXPECT_EQ(to_fraction(big[op]), small[op]);
      // The comparison in the big type holds only here: where the 64-bit result is 1/0 for want of
      // a pair, the big one is still a number.
      if (small[op].has_value()) {
        EXPECT_EQ(big[op], big_fraction(small[op]));
      }
    }
    EXPECT_EQ(x < y, a < b);
    EXPECT_EQ(x == y, a == b);
    EXPECT_EQ(to_fraction(x), a);
  }
}

// Random values of up to 60 digits each side.
big_fraction random_big(std::mt19937_64& rng) {
  // One to 60 digits, leading zeros allowed, so the reader also meets terms such as 007.
  const auto digits = [&] {
    std::string s(1 + rng() % 60, '0');
    for (char& c : s) c = static_cast<char>('0' + rng() % 10);
    return s;
  };
  std::string written = (rng() % 2 == 0 ? "-" : "") + digits() + "/" + digits();
  const std::optional<big_fraction> q = big_fraction::from_text(written);
  return q.value_or(big_fraction(0));  // "/000": 1/0, rare
}

TEST(BigFractionArithmetic, IdentitiesOverRandomValues) {
  std::mt19937_64 rng(11);
  for (int k = 0; k < 2000; ++k) {
    const big_fraction a = random_big(rng);
    const big_fraction b = random_big(rng);
    const big_fraction c = random_big(rng);
    // A denominator of zeros only reads as 1/0, and the identities below do not hold for it: the
    // marker absorbs everything, so (a + b) - b would not return a.
    if (!a.has_value() || !b.has_value() || !c.has_value()) continue;
    SCOPED_TRACE(text(a) + ", " + text(b) + ", " + text(c));
    // a / 0 is 1/0, and multiplying by 0 does not bring a back.
    if (b != 0) {
      EXPECT_EQ((a / b) * b, a);
    }
    EXPECT_EQ((a + b) - b, a);
    EXPECT_EQ(a * (b + c), a * b + a * c);
    EXPECT_EQ(a - b, -(b - a));
    EXPECT_EQ(big_fraction::from_text(text(a)), a);
    // Compares two truth values: a is below b exactly when b - a is positive.
    EXPECT_EQ(a<b, b - a> 0);
    // Together with the next line this pins floor down: floor(a) <= a < floor(a) + 1.
    EXPECT_LE(floor(a), a);
    EXPECT_GT(floor(a) + 1, a);
  }
}

TEST(BigFractionHash, EqualValuesHashAlike) {
  // The same number by seven routes. Equal values must hash alike for the unordered_set below, so
  // the hash must not depend on how a value was made.
  const big_fraction half[] = {
      big_fraction(1, 2), big_fraction(fraction(-1, -2)), value("0.5"),
      value("(50/100)"),  big_fraction::exact(0.5),       big_fraction(0.5),
      big_fraction(2) / 4};
  const std::hash<big_fraction> hash;
  for (const big_fraction& q : half) {
    EXPECT_EQ(q, half[0]);
    EXPECT_EQ(hash(q), hash(half[0]));
  }
  EXPECT_EQ(hash(big_fraction(1, 0)), hash(big_fraction(0, 0)));
  std::unordered_set<big_fraction> seen(std::begin(half), std::end(half));
  seen.insert(power_of_two(64));
  seen.insert(value("18446744073709551616"));
  seen.insert(-big_fraction(1, 2));
  // Three values remain: 1/2 from the whole array, 2^64 once although it was inserted both as a
  // power and as read text, and -1/2.
  EXPECT_EQ(seen.size(), 3U);
}

}  // namespace
