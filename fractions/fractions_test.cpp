/*
 * Checks that a fraction reduces its two integers to one canonical pair, and that assignment,
 * comparison, scaling and output all work from that pair. Most tests run tables of literal cases
 * through small helpers that compare the stored fields, because the place of the minus sign is
 * part of the canonical form. A value without a 64-bit pair must become 1/0, which then takes part
 * in ordering and scaling like other values. The gcd and parity table that small reductions rest
 * on is tested against a plain run of Euclid's algorithm.
 */
#include "fractions.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

std::string text(const fraction& q) {
  std::ostringstream out;
  out << q;
  return out.str();
}

// Looks at the fields themselves and not at ==, so a minus sign on the wrong field is seen.
void expect_fields(const fraction& q, long long n, long long d) {
  EXPECT_EQ(q.get_n(), n);
  EXPECT_EQ(q.get_d(), d);
}

// The result of a zero denominator or of an overflow; the tests below want it above LLONG_MAX and
// unchanged by scaling, even by 0.
const fraction infinity(1, 0);

// a and b are the constructor's arguments, n and d the fields it must store, and text what << must
// write.
struct reduction_case {
  long long a, b;
  long long n, d;
  const char* text;
};

template <std::size_t N>
void expect_reductions(const reduction_case (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    const fraction q(c.a, c.b);
    expect_fields(q, c.n, c.d);
    EXPECT_EQ(text(q), c.text);
  }
}

// The table behind small gcds and the sign of small canonical pairs, held
// to Euclid's algorithm run step by step.
TEST(SmallEuclidTable, EveryEntryHasEuclidsGcdAndParity) {
  int wrong = 0;
  for (unsigned a = 0; a < 128; ++a) {
    for (unsigned b = 0; b < 128; ++b) {
      unsigned x = a;
      unsigned y = b;
      bool odd = false;
      // odd flips at each division, so it ends as the parity of the number of steps. For 3 and 2
      // the pairs run (3, 2), (2, 1), (1, 0): two steps, gcd 1, not odd. With b = 0 no step is
      // made and the gcd is a.
      for (; y != 0; odd = !odd) {
        const unsigned r = x % y;
        x = y;
        y = r;
      }
      if (exact_linalg::detail::small_gcd(a, b) != x ||
          exact_linalg::detail::remainder_sequence_is_odd(a, b) != odd) {
        ADD_FAILURE() << "a = " << a << ", b = " << b;
        // Stops after five mismatches, since a broken table could otherwise report up to 16384 of
        // them.
        if (++wrong == 5) return;
      }
    }
  }
}

TEST(FractionReduction, PutsTheMinusSignWhereTheRemainderSequenceEnds) {
  // The parity of Euclid's steps on the reduced magnitudes places the sign. 3 and 2 take two
  // steps, so -3/2 is stored as 3 over -2; 5 and 3 take three, so -5/3 is stored as -5 over 3. A
  // whole number takes one step and keeps the sign on top. The text puts the minus in front either
  // way.
  const reduction_case cases[] = {
      {6, 4, 3, 2, "(3/2)"},    {1, 3, 1, 3, "(1/3)"},    {-2, -4, 1, 2, "(1/2)"},
      {1, -2, 1, -2, "-(1/2)"}, {-1, 2, 1, -2, "-(1/2)"}, {-3, 6, 1, -2, "-(1/2)"},
      {-3, 2, 3, -2, "-(3/2)"}, {-5, 3, -5, 3, "-(5/3)"}, {4, -2, -2, 1, "-2"},
      {-4, 2, -2, 1, "-2"},     {7, 7, 1, 1, "1"},        {-7, -7, 1, 1, "1"},
      {0, 5, 0, 1, "0"},        {0, -5, 0, 1, "0"},       {7, 0, 1, 0, "(1/0)"},
      {-7, 0, 1, 0, "(1/0)"},   {2, -4, 1, -2, "-(1/2)"}, {-10, 1, -10, 1, "-10"},
  };
  expect_reductions(cases);
}

TEST(FractionReduction, HoldsEveryValueThatHasA64BitPair) {
  // A magnitude of 2^63 must carry the minus whatever the parity says, as +2^63 has no long long.
  // LLONG_MAX over 2^63 takes three steps, which would put the sign on top, yet it is stored as
  // LLONG_MAX over LLONG_MIN. Dividing LLONG_MIN by -2 gives 2^62, which fits again.
  const reduction_case cases[] = {
      {LLONG_MAX, LLONG_MIN, LLONG_MAX, LLONG_MIN, "-(9223372036854775807/9223372036854775808)"},
      {LLONG_MIN, LLONG_MAX, LLONG_MIN, LLONG_MAX, "-(9223372036854775808/9223372036854775807)"},
      {LLONG_MIN, 1, LLONG_MIN, 1, "-9223372036854775808"},
      {1, LLONG_MIN, 1, LLONG_MIN, "-(1/9223372036854775808)"},
      {LLONG_MIN, LLONG_MIN, 1, 1, "1"},
      {LLONG_MIN, -2, 1LL << 62, 1, "4611686018427387904"},
      {LLONG_MIN, 0, 1, 0, "(1/0)"},
      {0, LLONG_MIN, 0, 1, "0"},
      {LLONG_MAX, -1, -LLONG_MAX, 1, "-9223372036854775807"},
      {LLONG_MAX, LLONG_MAX, 1, 1, "1"},
  };
  expect_reductions(cases);
}

// The remainder sequence changes from 64-bit to 32-bit steps and ends in a
// table of terms below 128: a wide term beside a zero once was cut to 32 bits
// (a division by zero), and a term of 128 or more once indexed the table.
TEST(FractionReduction, RegressionWideOrMidSizedTermBesideZero) {
  // In the last case 127 is the largest term the table holds, and 2^40 + 1 leaves 33 when divided
  // by it, so one step takes the sequence from a 41-bit term to table size.
  const reduction_case cases[] = {
      {0, 1LL << 40, 0, 1, "0"},
      {1LL << 40, 0, 1, 0, "(1/0)"},
      {0, -200, 0, 1, "0"},
      {(1LL << 40) * 3, 1LL << 40, 3, 1, "3"},
      {-((1LL << 40) + 1), 127, -((1LL << 40) + 1), 127, "-(1099511627777/127)"},
  };
  expect_reductions(cases);
}

TEST(FractionReduction, GivesOneOverZeroForAPairWithNoFiniteForm) {
  // A positive value keeps both fields below 2^63.
  const long long pairs[][2] = {
      {0, 0}, {LLONG_MIN, -1}, {-1, LLONG_MIN}, {5, 0}, {LLONG_MIN + 1, LLONG_MIN}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::to_string(p[0]) + ", " + std::to_string(p[1]));
    expect_fields(fraction(p[0], p[1]), 1, 0);
  }
}

TEST(FractionReduction, EqualValuesHaveEqualFields) {
  const fraction half(-1, 2);
  EXPECT_EQ(fraction(1, -2), half);
  EXPECT_EQ(fraction(-3, 6), half);
  EXPECT_EQ(fraction(2, -4), half);
  // Six billion does not fit in 32 bits, so the same half is reached from wide terms.
  EXPECT_EQ(fraction(-3000000000LL, 6000000000LL), half);
  EXPECT_EQ(fraction(-5, 3), fraction(10, -6));
}

TEST(FractionConstruction, DefaultIntAndMixedWidthsAgree) {
  expect_fields(fraction(), 0, 1);
  EXPECT_EQ(text(fraction()), "0");
  EXPECT_EQ(fraction(0), fraction());
  EXPECT_EQ(fraction(0, -5), fraction());
  expect_fields(fraction(-4), -4, 1);
  expect_fields(fraction(LLONG_MIN), LLONG_MIN, 1);
  EXPECT_EQ(fraction(3, 4LL), fraction(3LL, 4LL));
  EXPECT_EQ(fraction(short{6}, 4), fraction(3, 2));
}

TEST(FractionSign, IsMinusExactlyWhenOneFieldIsNegative) {
  // Zero and 1/0 count as plus: the result is 1 for them, not 0.
  EXPECT_EQ(fraction().get_sign(), 1);
  EXPECT_EQ(fraction(1, -2).get_sign(), -1);
  EXPECT_EQ(fraction(-5, 3).get_sign(), -1);
  EXPECT_EQ(fraction(-2, -4).get_sign(), 1);
  EXPECT_EQ(infinity.get_sign(), 1);
  EXPECT_EQ(fraction(1, LLONG_MIN).get_sign(), -1);
}

TEST(FractionAssignment, CopiesFieldsAndMakesWholeNumbers) {
  fraction q(5, 7);
  q = 9;
  expect_fields(q, 9, 1);
  q = -3;
  EXPECT_EQ(q, fraction(-3, 1));
  q = fraction(1, -2);
  expect_fields(q, 1, -2);
  q = 1LL << 40;
  expect_fields(q, 1LL << 40, 1);
  const fraction copy(q);
  EXPECT_EQ(copy, q);
}

TEST(FractionComparison, WithIntsComparesAgainstTheWholeNumber) {
  const fraction three(3);
  EXPECT_TRUE(three == 3);
  EXPECT_FALSE(three != 3);
  EXPECT_FALSE(three == 4);
  EXPECT_TRUE(three != 4);
  EXPECT_FALSE(fraction(3, 2) == 1);
  EXPECT_TRUE(fraction(6, 2) == 3);
  EXPECT_FALSE(infinity == 1);
  EXPECT_TRUE(fraction(-4, 2) == -2);
  // A wide whole number is compared as it is, not cut to an int.
  EXPECT_FALSE(fraction(1) == (1LL << 32) + 1);
  EXPECT_TRUE(fraction(1LL << 40, 1) == 1LL << 40);
}

struct order_case {
  fraction left, right;
  bool greater;
};

TEST(FractionOrder, IsTheOrderOfTheRationals) {
  // With M = LLONG_MAX, M/(M-1) and (M-1)/(M-2) have cross products M(M-2) and (M-1)^2, which
  // differ by 1 near 2^126. Doubles would round both fractions to 1, so only an exact wide product
  // orders them.
  const order_case cases[] = {
      {fraction(3, 2), fraction(0), true},
      {fraction(0), fraction(0), false},
      {fraction(1, -2), fraction(-1), true},
      {fraction(-1), fraction(1, -2), false},
      {fraction(1, 3), fraction(1, 4), true},
      {fraction(-1, 3), fraction(-1, 4), false},
      {fraction(-5, 3), fraction(-3, 2), false},
      {fraction(-3, 2), fraction(-5, 3), true},
      // Cross products far beyond 64 bits.
      {fraction(LLONG_MAX, LLONG_MAX - 1), fraction(LLONG_MAX - 1, LLONG_MAX - 2), false},
      {fraction(LLONG_MAX - 1, LLONG_MAX - 2), fraction(LLONG_MAX, LLONG_MAX - 1), true},
      {fraction(LLONG_MAX, LLONG_MIN), fraction(-1), true},
      {fraction(LLONG_MIN, LLONG_MAX), fraction(-1), false},
      {fraction(LLONG_MIN), fraction(LLONG_MIN + 1), false},
      {infinity, fraction(LLONG_MAX), true},
      {fraction(LLONG_MAX), infinity, false},
      {infinity, infinity, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text(c.left) + " > " + text(c.right));
    EXPECT_EQ(c.left > c.right, c.greater);
  }
  EXPECT_TRUE(fraction(3, 2) > 0);
  EXPECT_FALSE(fraction() > 0);
  EXPECT_FALSE(fraction(-1, 2) > 0);
  EXPECT_TRUE(infinity > 0);
  EXPECT_FALSE(fraction(1LL << 40) > (1LL << 40) + 1);
}

struct scaling_case {
  fraction q;
  long long factor;
  long long n, d;
};

TEST(FractionScaling, IsExactWheneverTheProductFits) {
  // Multiplying before reducing would overflow in cases that must succeed: 2^62/3 times 3 passes
  // through 3 * 2^62, above 2^63, though the result is 2^62. LLONG_MIN times -1 is +2^63 and so
  // becomes 1/0.
  const scaling_case cases[] = {
      {fraction(1, 2), 4, 2, 1},
      {fraction(1, -2), -1, 1, 2},
      {fraction(1, 2), -3, 3, -2},
      {fraction(2, 3), 0, 0, 1},
      {fraction(), 7, 0, 1},
      {fraction(1LL << 62, 3), 3, 1LL << 62, 1},
      {fraction(LLONG_MIN, 3), 3, LLONG_MIN, 1},
      {fraction(LLONG_MAX, 6), 6, LLONG_MAX, 1},
      {fraction(1, LLONG_MIN), 2, 1, -(1LL << 62)},
      {fraction(LLONG_MAX), 2, 1, 0},
      {fraction(LLONG_MIN), -1, 1, 0},
      {fraction(LLONG_MAX), LLONG_MAX, 1, 0},
      {infinity, 0, 1, 0},
      {infinity, -2, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text(c.q) + " * " + std::to_string(c.factor));
    expect_fields(c.q * c.factor, c.n, c.d);
  }
  expect_fields(fraction(1, 2) * 4, 2, 1);
  EXPECT_EQ(text(fraction(1, 2) * 4), "2");
  // A negative product may come back with its sign on the other field.
  expect_fields(fraction(-1, 6) * 2, 1, -3);
  expect_fields(fraction(-1, 6) * 3, 1, -2);
}

TEST(FractionText, IgnoresTheStreamsNumberFormatting) {
  std::ostringstream out;
  // If the flags reached the digits, 255 would come out as FF and positive numbers with a plus
  // sign.
  out << std::showpos << std::hex << std::uppercase << fraction(-10, 3) << ' ' << fraction(255);
  EXPECT_EQ(out.str(), "-(10/3) 255");
}

TEST(FractionText, PadsTheWholeTextToTheStreamsWidth) {
  std::ostringstream out;
  // "(3/2)" has five characters, so three blanks precede it; padding piece by piece would put them
  // after the parenthesis. The width applies once, so what follows is not padded.
  out << std::setw(8) << fraction(3, 2) << '|' << fraction(1, 2);
  EXPECT_EQ(out.str(), "   (3/2)|(1/2)");
}

}  // namespace
