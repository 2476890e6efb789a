#include "cnumber.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_set>

namespace {

std::string text(const cnumber& z) {
  std::ostringstream out;
  out << z;
  return out.str();
}

struct text_case {
  fraction r, i;
  const char* text;
};

TEST(CnumberText, JoinsThePartsWithoutBlanks) {
  const text_case cases[] = {
      {1, 0, "1"},
      {0, 1, "i"},
      {0, -1, "-i"},
      {1, 1, "1+i"},
      {1, -1, "1-i"},
      {2, 3, "2+3i"},
      {2, -3, "2-3i"},
      {-2, -1, "-2-i"},
      {0, 3, "3i"},
      {-2, 0, "-2"},
      {fraction(1, 2), fraction(1, 3), "(1/2)+(1/3)i"},
      {1, fraction(1, -2), "1-(1/2)i"},
      {0, fraction(3, 2), "(3/2)i"},
      {0, 0, ""},
      {fraction(-5, 3), fraction(-5, 3), "-(5/3)-(5/3)i"},
      {1, fraction(1, 0), "1+(1/0)i"},
      {fraction(1, 0), -1, "(1/0)-i"},
      {fraction(LLONG_MIN), fraction(1, LLONG_MIN),
       "-9223372036854775808-(1/9223372036854775808)i"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text(cnumber(c.r, c.i)), c.text);
  }
}

TEST(CnumberText, FromIntPairs) {
  EXPECT_EQ(text(cnumber(0, 0)), "");
  EXPECT_EQ(text(cnumber(1, 0)), "1");
  EXPECT_EQ(text(cnumber(0, -1)), "-i");
  EXPECT_EQ(text(cnumber(INT_MIN, INT_MAX)), "-2147483648+2147483647i");
}

TEST(CnumberText, LongestTextFitsTheDeclaredSize) {
  const fraction widest(LLONG_MAX, LLONG_MIN);
  const fraction widest_positive(LLONG_MAX, LLONG_MAX - 1);
  EXPECT_LE(text(cnumber(widest, widest)).size(), std::size_t{cnumber::max_text_size});
  EXPECT_LE(text(cnumber(widest, widest_positive)).size(), std::size_t{cnumber::max_text_size});
}

TEST(CnumberConstruction, TakesThePartsAsGivenAndCopiesExactly) {
  const cnumber z(fraction(1, -2), fraction(-5, 3));
  EXPECT_EQ(z.get_r(), fraction(1, -2));
  EXPECT_EQ(z.get_i(), fraction(-5, 3));
  const cnumber from_ints(4, -7);
  EXPECT_EQ(from_ints.get_r().get_d(), 1);
  EXPECT_EQ(from_ints.get_i(), -7);
  cnumber target(9, 9);
  target = z;
  EXPECT_EQ(target.get_r(), z.get_r());
  EXPECT_EQ(target.get_i(), z.get_i());
  const cnumber copy(z);
  EXPECT_EQ(text(copy), text(z));
}

struct arithmetic_case {
  cnumber a, b;
  const char *sum, *difference, *product, *quotient;
};

TEST(CnumberArithmetic, FollowsTheTextbookFormulasExactly) {
  const arithmetic_case cases[] = {
      {cnumber(1, 2), cnumber(3, -1), "4+i", "-2+3i", "5+5i", "(1/10)+(7/10)i"},
      {cnumber(0, 1), cnumber(0, 1), "2i", "", "-1", "1"},
      {cnumber(2, 0), cnumber(0, -1), "2-i", "2+i", "-2i", "2i"},
      {cnumber(fraction(1, 2), fraction(1, 3)), cnumber(fraction(1, 2), fraction(-1, 3)), "1",
       "(2/3)i", "(13/36)", "(5/13)+(12/13)i"},
      {cnumber(5, 5), cnumber(0, 0), "5+5i", "5+5i", "", "(1/0)+(1/0)i"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text(c.a) + " and " + text(c.b));
    EXPECT_EQ(text(c.a + c.b), c.sum);
    EXPECT_EQ(text(c.a - c.b), c.difference);
    EXPECT_EQ(text(c.a * c.b), c.product);
    EXPECT_EQ(text(c.a / c.b), c.quotient);
  }
  EXPECT_EQ(text(cnumber(3, -6) * fraction(-1, 3)), "-1+2i");
  EXPECT_EQ(text(cnumber(3, -6).conjugate()), "3+6i");
  EXPECT_EQ(text(cnumber(fraction(1, 0), fraction(1, 0)).conjugate()), "(1/0)+(1/0)i");
}

TEST(CnumberArithmetic, APartWithNoPairIsOneOverZeroAndOnlyThat) {
  const cnumber big(fraction(LLONG_MAX), fraction(LLONG_MAX));
  const cnumber product = big * big;  // the real part is exactly 0, the imaginary 2^127
  EXPECT_EQ(product.get_r(), fraction(0));
  EXPECT_EQ(product.get_i(), fraction(1, 0));
  EXPECT_EQ(cnumber(fraction(LLONG_MAX), fraction(0)) + cnumber(1, 0),
            cnumber(fraction(1, 0), fraction(0)));
}

TEST(CnumberArithmetic, TimesItsConjugateIsReal) {
  std::mt19937_64 rng(7);
  for (int k = 0; k < 2000; ++k) {
    const auto part = [&] {
      return fraction(static_cast<int>(rng() % 65536) - 32768, static_cast<int>(rng() % 50) + 1);
    };
    const cnumber z(part(), part());
    SCOPED_TRACE(text(z));
    const cnumber norm = z * z.conjugate();
    EXPECT_EQ(norm.get_i(), fraction(0));
    // Small parts keep every intermediate of the quotient within 64 bits.
    if (norm.get_r() != 0) {
      EXPECT_EQ(norm / z, z.conjugate());
    }
  }
}

TEST(CnumberFromDoubles, TakesEachPartThroughFraction) {
  const cnumber z(0.5, -0.25);
  EXPECT_EQ(text(z), "(1/2)-(1/4)i");
  EXPECT_EQ(cnumber(0.1, 3.0), cnumber(fraction(1, 10), fraction(3)));
  EXPECT_FALSE((std::is_convertible_v<double, cnumber>));
}

TEST(CnumberEquality, ComparesBothPartsAndAgreesWithTheHash) {
  EXPECT_EQ(cnumber(fraction(2, 4), fraction(-1)), cnumber(fraction(1, 2), fraction(-1)));
  EXPECT_NE(cnumber(1, 2), cnumber(1, -2));
  EXPECT_NE(cnumber(1, 2), cnumber(2, 2));
  const std::hash<cnumber> h;
  EXPECT_EQ(h(cnumber(fraction(3, 6), fraction(2))), h(cnumber(fraction(1, 2), fraction(4, 2))));
  std::unordered_set<cnumber> set{cnumber(1, 2), cnumber(1, 2), cnumber(2, 1)};
  EXPECT_EQ(set.size(), 2u);
}

struct read_case {
  const char* text;
  cnumber value;
  const char* rest;
};

TEST(CnumberRead, AcceptsEveryWrittenFormAndTypedParts) {
  const read_case cases[] = {
      {"1", cnumber(1, 0), ""},
      {"-2", cnumber(-2, 0), ""},
      {"i", cnumber(0, 1), ""},
      {"-i", cnumber(0, -1), ""},
      {"3i", cnumber(0, 3), ""},
      {"(3/2)i", cnumber(0, fraction(3, 2)), ""},
      {"1+i", cnumber(1, 1), ""},
      {"1-i", cnumber(1, -1), ""},
      {"2-3i", cnumber(2, -3), ""},
      {"-2-i", cnumber(-2, -1), ""},
      {"(1/2)+(1/3)i", cnumber(fraction(1, 2), fraction(1, 3)), ""},
      {"1-(1/2)i", cnumber(1, fraction(-1, 2)), ""},
      {"0", cnumber(0, 0), ""},
      {"1/2i", cnumber(0, fraction(1, 2)), ""},
      {"0.5i", cnumber(0, fraction(1, 2)), ""},
      {"1+(1/0)i", cnumber(1, fraction(1, 0)), ""},
      {" 2+3i |", cnumber(2, 3), " |"},
      {"1 +i", cnumber(1, 0), " +i"},
      {"+2-i", cnumber(2, -1), ""},
      {"+i", cnumber(0, 1), ""},
      {"+(1/2)i", cnumber(0, fraction(1, 2)), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    cnumber z(9, 9);
    in >> z;
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(z, c.value);
    std::string rest;
    in.clear();
    std::getline(in, rest);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(CnumberRead, RejectsOtherTextsAndLeavesTheTargetUnchanged) {
  for (const char* text :
       {"", "-", "+", "1+", "(1/2)+", "1+2", "1+-2i", "-+i", "--i", "1e99i", "++i", "+-1"}) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    cnumber z(9, 9);
    in >> z;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(z, cnumber(9, 9));
  }
}

TEST(CnumberRead, EveryWrittenValueReadsBack) {
  std::mt19937_64 rng(5);
  const auto part = [&] {
    const unsigned bits = static_cast<unsigned>(rng() % 65);
    const auto term = [&] {
      const std::uint64_t raw = bits == 0 ? 0 : rng() >> (64 - bits);
      return static_cast<long long>(rng() % 2 ? raw : ~raw + 1);
    };
    return rng() % 4 == 0 ? fraction(term()) : fraction(term(), term());
  };
  for (int k = 0; k < 20000; ++k) {
    const cnumber z(part(), part());
    std::stringstream text;
    text << z;
    if (text.str().empty()) text.str("0");
    SCOPED_TRACE(text.str());
    cnumber back(9, 9);
    text >> back;
    EXPECT_FALSE(text.fail());
    EXPECT_EQ(back, z);
  }
}

static_assert(cnumber(1, 2) * cnumber(3, -1) == cnumber(5, 5));
static_assert(cnumber(1, 2) / cnumber(3, -1) == cnumber(fraction(1, 10), fraction(7, 10)));
static_assert(-cnumber(1, -2) == cnumber(-1, 2) && 2 * cnumber(1, 1) - 1 == cnumber(1, 2));
static_assert(norm(cnumber(3, 4)) == 25 && conj(cnumber(0, 1)) == cnumber(0, -1));
static_assert(!cnumber(fraction(1, 0), 0).has_value() && cnumber(0, 0).has_value());

TEST(CnumberOperators, FractionsAndWholeNumbersOnEitherSide) {
  const cnumber z(2, -4);
  const fraction half(1, 2);
  EXPECT_EQ(z + 1, cnumber(3, -4));
  EXPECT_EQ(1 + z, cnumber(3, -4));
  EXPECT_EQ(z - 1, cnumber(1, -4));
  EXPECT_EQ(1 - z, cnumber(-1, 4));
  EXPECT_EQ(2 * z, cnumber(4, -8));
  EXPECT_EQ(z * 2LL, cnumber(4, -8));
  EXPECT_EQ(half * z, cnumber(1, -2));
  EXPECT_EQ(z * half, cnumber(1, -2));
  EXPECT_EQ(z + half, cnumber(fraction(5, 2), -4));
  EXPECT_EQ(half - z, cnumber(fraction(-3, 2), 4));
  EXPECT_EQ(z / 2, cnumber(1, -2));
  EXPECT_EQ(z / half, cnumber(4, -8));
  EXPECT_EQ(1 / cnumber(0, 1), cnumber(0, -1));
  EXPECT_EQ(half / cnumber(0, 1), cnumber(0, fraction(-1, 2)));
  EXPECT_EQ(1 / cnumber(0, 0), cnumber(fraction(1, 0), fraction(1, 0)));
  EXPECT_EQ(+z, z);
  EXPECT_EQ(-z, cnumber(-2, 4));
  EXPECT_EQ(-cnumber(fraction(LLONG_MIN), 0), cnumber(fraction(1, 0), 0));
}

TEST(CnumberOperators, CompoundAssignmentAndComparisonWithRealValues) {
  cnumber z(1, 1);
  z += cnumber(1, -1);
  EXPECT_EQ(z, 2);
  z -= cnumber(0, 1);
  z *= cnumber(0, 1);
  EXPECT_EQ(z, cnumber(1, 2));
  z /= cnumber(1, 2);
  EXPECT_TRUE(z == 1 && 1 == z && z == fraction(1) && fraction(1) == z);
  EXPECT_TRUE(cnumber(1, 1) != 1 && 1 != cnumber(1, 1) && cnumber(2, 0) != fraction(1));
}

TEST(CnumberFunctions, NormAndTheStdComplexNames) {
  const cnumber z(fraction(1, 2), fraction(-3, 4));
  EXPECT_EQ(real(z), fraction(1, 2));
  EXPECT_EQ(imag(z), fraction(-3, 4));
  EXPECT_EQ(conj(z), z.conjugate());
  EXPECT_EQ(norm(z), fraction(13, 16));
  // Each square has no 64-bit pair, their sum has.
  const fraction small(1, 3037000500LL);
  EXPECT_EQ(norm(cnumber(small, small)), fraction(1, 4611686018500125000LL));
  EXPECT_FALSE(norm(cnumber(fraction(LLONG_MAX), fraction(1))).has_value());
  EXPECT_FALSE(cnumber(0, fraction(1, 0)).has_value());
}

}  // namespace
