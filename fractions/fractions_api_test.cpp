// The everyday operations of fraction: whole numbers of every type, mixed
// operands, compound assignment, the free functions, comparisons with
// doubles and constant evaluation.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "compiles.hpp"
#include "fractions.hpp"

namespace {

// Goes through operator<<, so traces and comparisons of two results show the fraction as it
// prints.
std::string text(const fraction& q) {
  std::ostringstream out;
  out << q;
  return out.str();
}

using testing_support::can_add;
using testing_support::can_add_assign;
using testing_support::can_multiply;

// One more than LLONG_MAX: the smallest whole number whose negative fits a long long while it does
// not. The shift is done in the unsigned type because long long has no positive 2^63.
constexpr std::uint64_t two_63 = std::uint64_t{1} << 63;

// Constant evaluation, as Boost.Rational offers it.
static_assert(fraction(1, 3) + fraction(1, 6) == fraction(1, 2));
// A negative value with an even denominator carries its sign on the denominator, so -1/2 is held
// as 1 and -2.
static_assert(fraction(-1, 2).get_n() == 1 && fraction(-1, 2).get_d() == -2);
// With an odd denominator the sign stays on the numerator. Code that reads only one of the two
// fields can therefore miss it; get_sign() covers both layouts.
static_assert(fraction(-5, 3).get_n() == -5 && fraction(-5, 3).get_sign() == -1);
static_assert(fraction(2, 3) * fraction(3, 4) / fraction(1, 2) == 1);
// Terms past the small table: the binary gcd's steps, both cross gcds at once.
static_assert(fraction(6000, 7001) * fraction(35005, 66000) == fraction(5, 11));
// Dividing by 66000/35005 multiplies by 35005/66000. Since 35005 = 5 * 7001 and 66000 = 11 * 6000,
// both large factors cancel and leave -5/11.
static_assert(fraction(-6000, 7001) / fraction(66000, 35005) == fraction(-5, 11));
static_assert(fraction(1, 2) - 1 == fraction(-1, 2) && 1 / fraction(4) == fraction(1, 4));
static_assert(2 * fraction(1, 4) == fraction(1, 2) && 3 < fraction(7, 2) && 0 == fraction(0, 5));
// A zero denominator gives the no-value state 1/0, while LLONG_MIN is an ordinary value although
// its negation does not fit.
static_assert(!fraction(1, 0).has_value() && fraction(LLONG_MIN).has_value());
static_assert(pow(fraction(2, 3), -2) == fraction(9, 4) && abs(fraction(-1, 2)) == fraction(1, 2));
static_assert(floor(fraction(-7, 2)) == -4 && ceil(fraction(-7, 2)) == -3);
// round takes halves away from zero, so -2.5 becomes -3, while trunc drops the part after the
// point and takes -3.5 to -3.
static_assert(round(fraction(-5, 2)) == -3 && trunc(fraction(-7, 2)) == -3);
// The sum telescopes to 1 - 1/5. It needs a default fraction equal to zero and a += that works in
// constant evaluation.
static_assert([] {
  fraction s;
  for (int k = 1; k <= 4; ++k) s += fraction(1, k * (k + 1));
  return s;
}() == fraction(4, 5));

// The traits turn "does this expression compile" into a bool, so a refused operand can be asserted
// here instead of stopping the build.
TEST(FractionConversions, RegressionFloatingOperandsAreRefusedAtCompileTime) {
  // fraction(1, 3) * 0.5 used to truncate 0.5 to the int 0.
  static_assert(!can_multiply<fraction, double>::value);
  static_assert(!can_multiply<double, fraction>::value);
  static_assert(!can_multiply<fraction, float>::value);
  static_assert(!can_add<fraction, double>::value);
  static_assert(can_add<int, fraction>::value && !can_add<fraction, long double>::value);
  static_assert(!can_add_assign<fraction, double>::value);
  // Conversion from double must stay explicit: an implicit one would let a double slip into any
  // function that takes a fraction.
  static_assert(!std::is_convertible_v<double, fraction>);
  // Whole operands must still be accepted, which also shows that the traits do not simply answer
  // false for everything.
  static_assert(can_multiply<fraction, long long>::value && can_add<unsigned, fraction>::value);
  // The comparisons take the double at its value.
  EXPECT_TRUE(fraction(1, 4) < 0.5);
  EXPECT_FALSE(fraction(1, 4) > 0.5);
  EXPECT_TRUE(fraction(3, 4) >= 0.5f);
}

// n and d are the exact fields expected after reduction, with 1 and 0 standing for a value that
// has no 64-bit pair.
struct whole_case {
  const char* name;
  fraction value;
  long long n, d;
};

TEST(FractionConversions, RegressionUnsignedAndWideWholeNumbersAreTakenExactly) {
  // Range is judged on the reduced value, not on the arguments: (2^64 - 2) / 2 fits as LLONG_MAX,
  // while 2^63 / (2^64 - 1) shares no factor and becomes 1/0. Signs survive mixed types too: -4
  // over 6u is -2/3, not a huge unsigned quotient.
  const whole_case cases[] = {
      {"1 / size_t(-1) has no pair", fraction(1, std::size_t(-1)), 1, 0},
      {"6u / size_t(4)", fraction(6u, std::size_t(4)), 3, 2},
      {"2^63 unsigned has no pair", fraction(two_63), 1, 0},
      {"-1 / 2^63 unsigned", fraction(-1, two_63), 1, LLONG_MIN},
      {"(2^64 - 2) / 2", fraction(UINT64_MAX - 1, 2u), LLONG_MAX, 1},
      {"2^63 / 2^64 - 1", fraction(two_63, UINT64_MAX), 1, 0},
      {"UINT64_MAX / UINT64_MAX", fraction(UINT64_MAX, UINT64_MAX), 1, 1},
      {"unsigned char", fraction(static_cast<unsigned char>(200)), 200, 1},
      {"short / unsigned", fraction(static_cast<short>(-4), 6u), -2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fields are compared one by one, so an unreduced pair or a sign on the wrong field fails
    // even where the value would be equal.
    EXPECT_EQ(c.value.get_n(), c.n);
    EXPECT_EQ(c.value.get_d(), c.d);
  }
  fraction q;
  q = UINT64_MAX;
  EXPECT_FALSE(q.has_value());
  // If the operand were first turned into a fraction, both sides would be 1/0 and compare equal.
  // The comparison has to use the number itself.
  EXPECT_FALSE(fraction(1, 0) == UINT64_MAX);
  EXPECT_TRUE(fraction(LLONG_MAX) < UINT64_MAX);
  EXPECT_TRUE(fraction(1, 2) * std::size_t(4) == 2);
}

struct arithmetic_case {
  const char* name;
  fraction got;
  long long n, d;
};

TEST(FractionOperators, RegressionUnsignedOperandsBeyondThePairsAreExact) {
  // Each whole operand used to become 1/0 first, and so every result.
  constexpr std::uint64_t max = UINT64_MAX;  // 3 * 6148914691236517205
  // The operand may exceed every pair as long as the result does not: (2^63 + 5) - 10 is 2^63 - 5,
  // which is LLONG_MAX - 4. The rows with 1/0 expected are those whose exact result is still too
  // large, such as 3 * (2^64 - 1), or whose left side is already 1/0.
  const arithmetic_case cases[] = {
      {"1/3 * (2^64 - 1)", fraction(1, 3) * max, 6148914691236517205, 1},
      {"(2^64 - 1) * 1/3", max * fraction(1, 3), 6148914691236517205, 1},
      {"(2^64 - 1) / 3", max / fraction(3), 6148914691236517205, 1},
      {"(2^63 + 5) - 10", (two_63 + 5) - fraction(10), LLONG_MAX - 4, 1},
      {"-10 + (2^63 + 5)", fraction(-10) + (two_63 + 5), LLONG_MAX - 4, 1},
      {"(2^63 + 5) + -10", (two_63 + 5) + fraction(-10), LLONG_MAX - 4, 1},
      {"0 - 2^63", fraction(0) - two_63, LLONG_MIN, 1},
      {"-2^62 / 2^63", fraction(-(1LL << 62)) / two_63, 1, -2},
      {"-1 / 2^63", fraction(-1) / two_63, 1, LLONG_MIN},
      {"1/3 + (2^64 - 1) has no pair", fraction(1, 3) + max, 1, 0},
      {"(2^64 - 1) / (1/3) has no pair", max / fraction(1, 3), 1, 0},
      {"1/0 * (2^64 - 1)", fraction(1, 0) * max, 1, 0},
      {"1/3 *= 2^64 - 1",
       [] {
         // Compound assignment needs a variable to modify, so each of these rows runs it on a
         // local inside a lambda and hands back the result.
         fraction q(1, 3);
         q *= max;
         return q;
       }(),
       6148914691236517205, 1},
      {"-2^62 /= 2^63",
       [] {
         fraction q(-(1LL << 62));
         q /= two_63;
         return q;
       }(),
       1, -2},
      {"-10 += 2^63 + 5",
       [] {
         fraction q(-10);
         q += two_63 + 5;
         return q;
       }(),
       LLONG_MAX - 4, 1},
      {"5 -= 2^63 + 5",
       [] {
         // 5 - (2^63 + 5) is exactly -2^63, the lowest whole number with a pair.
         fraction q(5);
         q -= two_63 + 5;
         return q;
       }(),
       LLONG_MIN, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.get_n(), c.n);
    EXPECT_EQ(c.got.get_d(), c.d);
  }
  static_assert(fraction(1, 3) * UINT64_MAX == 6148914691236517205);
}

// At most one of the three flags is true. All three are false when the operands are unordered, as
// with NaN or 1/0.
struct double_case {
  const char* name;
  fraction q;
  double x;
  bool equal, less, greater;
};

TEST(FractionConversions, RegressionDoublesCompareByTheValueTheyHold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const fraction none(1, 0);
  // Several rows tell a true comparison from one made by converting a side. LLONG_MAX rounds to
  // 2^63 as a double, yet must be less than 2^63; 5e-324 becomes 0 as a fraction, yet must be
  // greater than 0. Against a double, 1/0 is unordered, even against infinity.
  const double_case cases[] = {
      {"1/10 == 0.1 by the shortest decimal", fraction(1, 10), 0.1, true, false, false},
      {"1/3 against 0.3333333333333333", fraction(1, 3), 0.3333333333333333, false, false, true},
      {"1/0 against NaN", none, nan, false, false, false},
      {"1/0 against 1e300", none, 1e300, false, false, false},
      {"1/0 against -inf", none, -inf, false, false, false},
      {"0 against NaN", fraction(0), nan, false, false, false},
      {"0 against 5e-324", fraction(0), 5e-324, false, true, false},
      {"0 against -5e-324", fraction(0), -5e-324, false, false, true},
      {"0 against -0.0", fraction(0), -0.0, true, false, false},
      {"max against +inf", fraction(LLONG_MAX), inf, false, true, false},
      {"min against -inf", fraction(LLONG_MIN), -inf, false, false, true},
      {"max against 2^63", fraction(LLONG_MAX), 9223372036854775808.0, false, true, false},
      {"min against -2^63", fraction(LLONG_MIN), -9223372036854775808.0, true, false, false},
      {"min against -2^64", fraction(LLONG_MIN), -18446744073709551616.0, false, false, true},
      {"1/2^62 against 2^-62", fraction(1, 1LL << 62), std::ldexp(1.0, -62), true, false, false},
      {"1/(2^63-1) against 1e-300", fraction(1, LLONG_MAX), 1e-300, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.q == c.x, c.equal);
    EXPECT_EQ(c.q != c.x, !c.equal);
    EXPECT_EQ(c.q < c.x, c.less);
    EXPECT_EQ(c.q > c.x, c.greater);
    // For unordered operands <= and >= must both be false, so neither can be written as the
    // negation of the opposite strict comparison.
    EXPECT_EQ(c.q <= c.x, c.less || c.equal);
    EXPECT_EQ(c.q >= c.x, c.greater || c.equal);
  }
}

TEST(FractionOperators, WholeNumbersOnEitherSideAndCompoundAssignment) {
  const fraction q(3, 4);
  EXPECT_EQ(2 * q, fraction(3, 2));
  EXPECT_EQ(1 + q, fraction(7, 4));
  EXPECT_EQ(q - 1, fraction(-1, 4));
  EXPECT_EQ(1 - q, fraction(1, 4));
  EXPECT_EQ(1 / q, fraction(4, 3));
  EXPECT_EQ(q / 3LL, fraction(1, 4));
  EXPECT_TRUE(0 < q && q < 1 && 1 > q && 0 != q && -1 <= q && 1 >= q);
  EXPECT_TRUE(3 == fraction(6, 2));
  EXPECT_EQ(+q, q);
  fraction s;
  for (int k = 1; k <= 10; ++k) s += fraction(1, k);
  // The tenth harmonic number; 2520 is the least common multiple of 1 to 10.
  EXPECT_EQ(s, fraction(7381, 2520));
  // The steps run 4861/2520, then 4861, then 1, so each compound operator has to be exact for the
  // last check to hold.
  s -= 1;
  s *= 2520;
  s /= fraction(4861);
  EXPECT_EQ(s, 1);
  // LLONG_MAX + 1 must end as 1/0 rather than wrap round to LLONG_MIN, which is itself a valid
  // value.
  fraction overflow(LLONG_MAX);
  overflow += 1;
  EXPECT_FALSE(overflow.has_value());
  EXPECT_TRUE(fraction(LLONG_MIN).has_value());
}

struct function_case {
  const char* name;
  fraction got, expected;
};

TEST(FractionFunctions, EdgesOfPowAbsAndRounding) {
  const fraction none(1, 0);
  // The exponent rows reach LLONG_MIN, which cannot be negated in its own type; only bases 0, 1
  // and -1 or an early range decision keep such powers finite in work. LLONG_MIN/3 is about
  // -3074457345618258602.67, so floor and round give ...603 and ceil gives ...602. Note that 0^0
  // is 1 but 1/0 to the power 0 stays 1/0.
  const function_case cases[] = {
      {"abs of -2^63 has no pair", abs(fraction(LLONG_MIN)), none},
      {"abs of -1/2^63", abs(fraction(1, LLONG_MIN)), none},
      {"abs of -3/4", abs(fraction(-3, 4)), fraction(3, 4)},
      {"pow 0^-1", pow(fraction(0), -1), none},
      {"pow 0^0", pow(fraction(0), 0), fraction(1)},
      {"pow 1/0 ^ 0", pow(none, 0), none},
      {"pow 1/0 ^ 2", pow(none, 2), none},
      {"pow (-2)^63", pow(fraction(-2), 63), fraction(LLONG_MIN)},
      {"pow 2^63 has no pair", pow(fraction(2), 63), none},
      {"pow (-1/2)^-63", pow(fraction(-1, 2), -63), fraction(LLONG_MIN)},
      {"pow (-1/2)^63", pow(fraction(-1, 2), 63), fraction(1, LLONG_MIN)},
      {"pow 1^LLONG_MIN", pow(fraction(1), LLONG_MIN), fraction(1)},
      {"pow (-1)^LLONG_MIN", pow(fraction(-1), LLONG_MIN), fraction(1)},
      {"pow (-1)^LLONG_MAX", pow(fraction(-1), LLONG_MAX), fraction(-1)},
      {"pow 2^LLONG_MIN", pow(fraction(2), LLONG_MIN), none},
      {"pow 0^LLONG_MAX", pow(fraction(0), LLONG_MAX), fraction(0)},
      {"pow (3/2)^unsigned 5", pow(fraction(3, 2), 5u), fraction(243, 32)},
      {"floor -1/2", floor(fraction(-1, 2)), fraction(-1)},
      {"ceil -1/2", ceil(fraction(-1, 2)), fraction(0)},
      {"trunc -1/2", trunc(fraction(-1, 2)), fraction(0)},
      {"round -1/2", round(fraction(-1, 2)), fraction(-1)},
      {"round 1/2", round(fraction(1, 2)), fraction(1)},
      {"round -5/2", round(fraction(-5, 2)), fraction(-3)},
      {"round -7/3", round(fraction(-7, 3)), fraction(-2)},
      {"round 5/3", round(fraction(5, 3)), fraction(2)},
      {"floor LLONG_MIN/3", floor(fraction(LLONG_MIN, 3)), fraction(-3074457345618258603LL)},
      {"ceil LLONG_MIN/3", ceil(fraction(LLONG_MIN, 3)), fraction(-3074457345618258602LL)},
      {"round LLONG_MIN/3", round(fraction(LLONG_MIN, 3)), fraction(-3074457345618258603LL)},
      {"floor LLONG_MIN", floor(fraction(LLONG_MIN)), fraction(LLONG_MIN)},
      {"ceil LLONG_MAX/2", ceil(fraction(LLONG_MAX, 2)), fraction(1LL << 62)},
      {"floor of 1/0", floor(none), none},
      {"round of 1/0", round(none), none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(c.got), text(c.expected));
  }
}

struct edge_case {
  const char* name;
  fraction value;
  long long n, d;
};

TEST(FractionFields, RangeEdgesDependOnTheSign) {
  // Equal to 1/2^32; times 1/2^31 it gives 1/2^63, just past the largest positive denominator.
  const fraction half_range(1, 1LL << 32);
  const fraction quarter(1, 1LL << 31);
  // A long long reaches -2^63 but only 2^63 - 1, so results of that magnitude exist for one sign
  // only. The last row adds to -3/2^63, held as 3 over LLONG_MIN.
  const edge_case cases[] = {
      {"1/2^63 has no pair", fraction(1, two_63), 1, 0},
      {"-1/2^63 has one", fraction(-1, two_63), 1, LLONG_MIN},
      {"-(-1/2^63) has none", -fraction(-1, two_63), 1, 0},
      {"-(-2^63) has none", -fraction(LLONG_MIN), 1, 0},
      {"1/2^32 * 1/2^31 has none", half_range * quarter, 1, 0},
      {"-1/2^32 * 1/2^31", -half_range * quarter, 1, LLONG_MIN},
      {"-2^62 - 2^62", fraction(-(1LL << 62)) - fraction(1LL << 62), LLONG_MIN, 1},
      {"2^62 + 2^62 has none", fraction(1LL << 62) + fraction(1LL << 62), 1, 0},
      {"-1/2^62 + -1/2^63", fraction(-1, 1LL << 62) + fraction(-1, two_63), 3, LLONG_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // get_fields() must report the same pair as the two separate getters.
    const fraction::fields f = c.value.get_fields();
    EXPECT_EQ(f.n, c.n);
    EXPECT_EQ(f.d, c.d);
    EXPECT_EQ(c.value.get_n(), c.n);
    EXPECT_EQ(c.value.get_d(), c.d);
  }
}

}  // namespace
