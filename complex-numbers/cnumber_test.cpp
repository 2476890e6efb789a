/*
 * Checks cnumber from its written text through construction, arithmetic and reading to the
 * operators that mix it with fractions and whole numbers. Most tests walk a table of cases and
 * name the current row with SCOPED_TRACE, while the static_asserts stop the build instead of
 * failing a run. A part whose exact value has no 64-bit numerator and denominator is expected to
 * be 1/0, and many rows sit right at that limit. Arithmetic results are often compared as text, so
 * a fault in << shows up there as well. Reads start from 9+9i, a value no row expects, so a target
 * left alone can be told from one that was written.
 */
#include "cnumber.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "../fractions/compiles.hpp"
#include "../fractions/throwing_buffer.hpp"

namespace {

// Gives the empty string for zero, which is the written form the tables below expect.
std::string text(const cnumber& z) {
  std::ostringstream out;
  out << z;
  return out.str();
}

using testing_support::can_add;
using testing_support::can_add_assign;
using testing_support::can_compare;
using testing_support::can_divide_assign;
using testing_support::can_multiply;
using testing_support::can_subtract_assign;

// A cnumber made by copy-initialization, as an assignment to an entry makes it.
cnumber implicitly(cnumber z) { return z; }

// One more than LLONG_MAX, so the smallest whole number that fits std::uint64_t but not long long.
constexpr std::uint64_t two_63 = std::uint64_t{1} << 63;

// The parts are fractions, so a row can give a plain int, which converts, or a fraction.
struct text_case {
  fraction r, i;
  const char* text;
};

// The rows fix the rules of the written form: a zero part is left out, an imaginary 1 or -1 shows
// only its sign and i, and a part that is not whole stands in parentheses with its sign in front,
// so 1/-2 in the imaginary place gives -(1/2)i. The LLONG_MIN row needs the magnitude 2^63, which
// no long long holds, so negating the number before printing would not do.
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

// The terms are neighbouring integers, so nothing cancels and each keeps its 19 digits. A negative
// part takes 42 characters, and with the joining sign and the i both texts come to 85. The second
// value covers a plus sign between the parts.
TEST(CnumberText, LongestTextFitsTheDeclaredSize) {
  const fraction widest(LLONG_MAX, LLONG_MIN);
  const fraction widest_positive(LLONG_MAX, LLONG_MAX - 1);
  EXPECT_LE(text(cnumber(widest, widest)).size(), std::size_t{cnumber::max_text_size});
  EXPECT_LE(text(cnumber(widest, widest_positive)).size(), std::size_t{cnumber::max_text_size});
}

TEST(CnumberConstruction, RegressionDefaultIsZeroAndRealValuesConvertImplicitly) {
  // cnumber z; and cnumber w = 3; did not compile, nor z -= 1.
  static_assert(std::is_default_constructible_v<cnumber>);
  static_assert(std::is_convertible_v<int, cnumber> && std::is_convertible_v<fraction, cnumber>);
  static_assert(std::is_convertible_v<std::uint64_t, cnumber>);
  static_assert(std::is_assignable_v<cnumber&, fraction> && std::is_assignable_v<cnumber&, int>);
  // A single double must not turn into a cnumber silently, although the constructor from two
  // doubles exists and is tested further down.
  static_assert(!std::is_convertible_v<double, cnumber> && !std::is_assignable_v<cnumber&, double>);
  static_assert(can_subtract_assign<cnumber, int>::value && can_divide_assign<cnumber, int>::value);
  static_assert(can_add_assign<cnumber, fraction>::value &&
                can_add_assign<cnumber, std::uint64_t>::value);
  static_assert(!can_add_assign<cnumber, double>::value &&
                !can_divide_assign<cnumber, float>::value);
  // These traits ask whether an expression compiles at all, so a mixed operation with double has
  // to be rejected by the compiler and not rounded at run time.
  static_assert(!can_multiply<cnumber, double>::value && !can_multiply<double, cnumber>::value);
  static_assert(!can_add<cnumber, double>::value);
  // What compiled before stays unambiguous beside the new conversions.
  static_assert(can_add<cnumber, int>::value && can_add<int, cnumber>::value);
  static_assert(can_multiply<fraction, cnumber>::value && can_multiply<cnumber, fraction>::value);
  static_assert(can_multiply<int, cnumber>::value && can_add<cnumber, cnumber>::value);
  static_assert(can_compare<cnumber, int>::value && can_compare<int, cnumber>::value);
  static_assert(can_compare<cnumber, fraction>::value && can_compare<fraction, cnumber>::value);
  static_assert(can_compare<cnumber, cnumber>::value && can_add<fraction, int>::value);
  // Evaluated by the compiler, which also shows that the compound operators work in constant
  // expressions: 0 - 1 = -1, then -1/2, then -1/2 + 1/2 = 0.
  static_assert([] {
    cnumber z;
    z -= 1;
    z /= 2;
    z += fraction(1, 2);
    return z;
  }() == 0);

  const struct {
    const char* name;
    cnumber got, expected;
  } cases[] = {
      {"default", cnumber(), cnumber(0, 0)},
      {"from 3", implicitly(3), cnumber(3, 0)},
      {"from 1/2", implicitly(fraction(1, 2)), cnumber(fraction(1, 2), fraction(0))},
      {"from LLONG_MIN", implicitly(LLONG_MIN), cnumber(LLONG_MIN, 0)},
      {"from unsigned char", implicitly(static_cast<unsigned char>(200)), cnumber(200, 0)},
      {"from 2^63 unsigned, no pair", implicitly(two_63), cnumber(fraction(1, 0), fraction(0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the parts separately shows in a failure which of them is wrong.
    EXPECT_EQ(c.got.get_r(), c.expected.get_r());
    EXPECT_EQ(c.got.get_i(), c.expected.get_i());
  }
  // Through a reference, as v[i] = fraction(1, 2) assigns an entry.
  cnumber entry(9, 9);
  // The old imaginary part 9 has to be replaced by 0: assigning a real value sets both parts.
  cnumber& ref = entry;
  ref = fraction(1, 2);
  EXPECT_EQ(entry, cnumber(fraction(1, 2), fraction(0)));
  ref = 3;
  EXPECT_EQ(entry, cnumber(3, 0));
}

TEST(CnumberConstruction, TakesThePartsAsGivenAndCopiesExactly) {
  const cnumber z(fraction(1, -2), fraction(-5, 3));
  EXPECT_EQ(z.get_r(), fraction(1, -2));
  EXPECT_EQ(z.get_i(), fraction(-5, 3));
  const cnumber from_ints(4, -7);
  EXPECT_EQ(from_ints.get_r().get_d(), 1);
  EXPECT_EQ(from_ints.get_i(), -7);
  // Starts with parts that differ from those of z, so an assignment that missed one would show.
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

// In the fourth row b is the conjugate of a. The norm is 1/4 + 1/9 = 13/36 and a * a is 5/36 +
// (12/36)i, so the quotient is 5/13 + (12/13)i. The last row fixes division by zero: both parts
// become 1/0 and nothing is thrown.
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
  // Negating 1/0 has to leave it as it is; a sign would make the text (1/0)-(1/0)i.
  EXPECT_EQ(text(cnumber(fraction(1, 0), fraction(1, 0)).conjugate()), "(1/0)+(1/0)i");
}

TEST(CnumberArithmetic, APartWithNoPairIsOneOverZeroAndOnlyThat) {
  const cnumber big(fraction(LLONG_MAX), fraction(LLONG_MAX));
  // The real part is M*M - M*M with M = 2^63 - 1. Each product needs about 126 bits, yet the
  // difference is 0, so an overflow in an intermediate must not spoil a result that fits.
  const cnumber product = big * big;  // the real part is exactly 0, the imaginary 2^127
  EXPECT_EQ(product.get_r(), fraction(0));
  EXPECT_EQ(product.get_i(), fraction(1, 0));
  // Only the part that overflows becomes 1/0; the imaginary 0 has to survive.
  EXPECT_EQ(cnumber(fraction(LLONG_MAX), fraction(0)) + cnumber(1, 0),
            cnumber(fraction(1, 0), fraction(0)));
}

TEST(CnumberArithmetic, TimesItsConjugateIsReal) {
  std::mt19937_64 rng(7);
  for (int k = 0; k < 2000; ++k) {
    // Numerators run from -32768 to 32767 and denominators from 1 to 50. The order in which the
    // arguments are evaluated is unspecified, so the drawn values may differ between compilers,
    // but the property holds for any of them.
    const auto part = [&] {
      return fraction(static_cast<int>(rng() % 65536) - 32768, static_cast<int>(rng() % 50) + 1);
    };
    const cnumber z(part(), part());
    SCOPED_TRACE(text(z));
    const cnumber norm = z * z.conjugate();
    // For z = a+bi the imaginary part is ab - ab, so it must be exactly 0 and not merely small.
    EXPECT_EQ(norm.get_i(), fraction(0));
    // Small parts keep every intermediate of the quotient within 64 bits.
    if (norm.get_r() != 0) {
      // Undoes the product: z times its conjugate, divided by z, gives the conjugate back. A zero
      // z is skipped because the quotient would be 1/0 in both parts.
      EXPECT_EQ(norm / z, z.conjugate());
    }
  }
}

TEST(CnumberFromDoubles, TakesEachPartThroughFraction) {
  const cnumber z(0.5, -0.25);
  EXPECT_EQ(text(z), "(1/2)-(1/4)i");
  // The double nearest to 0.1 is not exactly one tenth, so this asks for the short fraction 1/10
  // and not for the exact binary value.
  EXPECT_EQ(cnumber(0.1, 3.0), cnumber(fraction(1, 10), fraction(3)));
  EXPECT_FALSE((std::is_convertible_v<double, cnumber>));
}

TEST(CnumberEquality, ComparesBothPartsAndAgreesWithTheHash) {
  EXPECT_EQ(cnumber(fraction(2, 4), fraction(-1)), cnumber(fraction(1, 2), fraction(-1)));
  EXPECT_NE(cnumber(1, 2), cnumber(1, -2));
  EXPECT_NE(cnumber(1, 2), cnumber(2, 2));
  const std::hash<cnumber> h;
  // Equal values must hash alike, however they were given: 3/6 and 1/2, 2 and 4/2. Otherwise an
  // unordered_set would keep both.
  EXPECT_EQ(h(cnumber(fraction(3, 6), fraction(2))), h(cnumber(fraction(1, 2), fraction(4, 2))));
  std::unordered_set<cnumber> set{cnumber(1, 2), cnumber(1, 2), cnumber(2, 1)};
  EXPECT_EQ(set.size(), 2u);
}

// `rest` is what must still be in the stream after the read.
struct read_case {
  const char* text;
  cnumber value;
  const char* rest;
};

// Beyond the written forms this covers typed ones: a leading plus, decimals, and 1/2i, which means
// (1/2)i and not 1/(2i). Leading blanks are skipped, but a blank after the first part ends the
// number, so "1 +i" reads as 1 and leaves " +i".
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
    // A read that reached the end may have set eofbit, and getline extracts nothing from a stream
    // that is not good.
    in.clear();
    std::getline(in, rest);
    EXPECT_EQ(rest, c.rest);
  }
}

// A sign after the first part commits the reader to an imaginary part. "1+2" therefore fails as a
// whole instead of giving 1, and so do "1+" and a doubled sign as in "1+-2i".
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

TEST(CnumberRead, RegressionAThrowingBufferSetsBadbitAsTheStandardExtractorsDo) {
  // The exception used to escape with the stream still good.
  for (const auto& c : testing_support::exception_masks) {
    SCOPED_TRACE(c.name);
    // The texts break off at different points: inside a number, after a leading sign, after the
    // joining sign, and inside the second part.
    for (const char* text : {"12", "-", "1+", "(1/2)-3"}) {
      SCOPED_TRACE(text);
      cnumber z(9, 9);
      std::ios_base::iostate state{};
      EXPECT_EQ(testing_support::read_until_throw(text, c.mask, z, state), c.passed_on);
      // Exact equality, so neither failbit nor eofbit may be set beside badbit.
      EXPECT_EQ(state, std::ios_base::badbit);
      EXPECT_EQ(z, cnumber(9, 9));
    }
  }
}

TEST(CnumberRead, RegressionAValueEndingTheInputIsStoredBeforeEofbitIsSet) {
  // With eofbit in the mask the value used to be lost, as >> int does not.
  const read_case cases[] = {
      {"7", cnumber(7, 0), ""},
      {"(1/2)", cnumber(fraction(1, 2), fraction(0)), ""},
      {"-2.5", cnumber(fraction(-5, 2), fraction(0)), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    in.exceptions(std::ios_base::eofbit);
    cnumber z(9, 9);
    // Reaching the end sets eofbit, which throws under this mask. The value must already be in z
    // by then, so the checks after the throw are the point of the test.
    EXPECT_THROW(in >> z, std::ios_base::failure);
    EXPECT_EQ(z, c.value);
    EXPECT_EQ(in.rdstate(), std::ios_base::eofbit);
  }
}

TEST(CnumberRead, EveryWrittenValueReadsBack) {
  std::mt19937_64 rng(5);
  const auto part = [&] {
    // One bit length from 0 to 64 is drawn for each part, so short and long terms are equally
    // likely; raw 64-bit draws would nearly all be huge.
    const unsigned bits = static_cast<unsigned>(rng() % 65);
    const auto term = [&] {
      // With no bits the shift would be by 64, which is undefined for a 64-bit value, hence the
      // separate 0.
      const std::uint64_t raw = bits == 0 ? 0 : rng() >> (64 - bits);
      // ~raw + 1 negates in unsigned arithmetic, where nothing overflows. With raw = 2^63 it gives
      // 2^63 again, which converts to LLONG_MIN.
      return static_cast<long long>(rng() % 2 ? raw : ~raw + 1);
    };
    // One part in four is whole. In the others the denominator can be any term, negative or zero
    // included, so values such as 1/0 are read back too.
    return rng() % 4 == 0 ? fraction(term()) : fraction(term(), term());
  };
  for (int k = 0; k < 20000; ++k) {
    const cnumber z(part(), part());
    std::stringstream text;
    text << z;
    // Zero is written as nothing, and reading an empty text fails, so its typed form takes its
    // place.
    if (text.str().empty()) text.str("0");
    SCOPED_TRACE(text.str());
    cnumber back(9, 9);
    text >> back;
    EXPECT_FALSE(text.fail());
    EXPECT_EQ(back, z);
  }
}

// Checked while compiling, so the operators must stay constexpr, and undefined behaviour such as a
// signed overflow in these cases would be a compile error.
static_assert(cnumber(1, 2) * cnumber(3, -1) == cnumber(5, 5));
static_assert(cnumber(1, 2) / cnumber(3, -1) == cnumber(fraction(1, 10), fraction(7, 10)));
static_assert(-cnumber(1, -2) == cnumber(-1, 2) && 2 * cnumber(1, 1) - 1 == cnumber(1, 2));
static_assert(norm(cnumber(3, 4)) == 25 && conj(cnumber(0, 1)) == cnumber(0, -1));
// One 1/0 part is enough to have no value, while zero is an ordinary value.
static_assert(!cnumber(fraction(1, 0), 0).has_value() && cnumber(0, 0).has_value());

TEST(CnumberOperators, FractionsAndWholeNumbersOnEitherSide) {
  const cnumber z(2, -4);
  const fraction half(1, 2);
  EXPECT_EQ(z + 1, cnumber(3, -4));
  EXPECT_EQ(1 + z, cnumber(3, -4));
  EXPECT_EQ(z - 1, cnumber(1, -4));
  // With the real number on the left the imaginary part changes sign as well: 1 - (2-4i) = -1+4i.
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
  // 2^63 has no long long, so negating LLONG_MIN gives 1/0, and the zero part stays 0.
  EXPECT_EQ(-cnumber(fraction(LLONG_MIN), 0), cnumber(fraction(1, 0), 0));
}

// The steps build on each other: (1+i) + (1-i) = 2, minus i is 2-i, times i is 1+2i, and divided
// by 1+2i is 1. A real value equals a cnumber only if the imaginary part is 0.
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

// Holds results already computed, so the compound assignments go through assigned() to fit into
// the same table.
struct operator_case {
  const char* name;
  cnumber got, expected;
};

// Applies op to a copy of z and returns it, for the compound assignments.
template <class Op>
cnumber assigned(cnumber z, Op op) {
  op(z);
  return z;
}

TEST(CnumberOperators, RegressionWholeNumbersBeyondThePairsAndCompoundFormsAreExact) {
  // Such an operand used to become 1/0 first; the compound forms with a
  // whole number or a fraction did not compile.
  constexpr std::uint64_t max = UINT64_MAX;  // 3 * 5 * 1229782938247303441
  const fraction none(1, 0);
  // 2^64 - 1 is divisible by 3 and by 5, and both quotients are below 2^63. The products with
  // these parts are therefore whole numbers that fit, although the factor itself does not.
  const cnumber third_fifth(fraction(1, 3), fraction(1, 5));
  // Each row pairs an operand with a value that brings the result back into range: 2^63 + 5 - 10
  // is LLONG_MAX - 4, and 5 - (2^63 + 5) is exactly LLONG_MIN. In the division by 3+5i the norm is
  // 34 = 2 * 17, and 17 divides 2^64 - 1, so only the denominator 2 remains. Divisors that are
  // zero or hold a 1/0 part give 1/0 in both parts.
  const operator_case cases[] = {
      {"(1/3 + (1/5)i) * (2^64 - 1)", third_fifth * max,
       cnumber(6148914691236517205, 3689348814741910323)},
      {"(2^64 - 1) * (1/3 - (1/5)i)", max * third_fifth.conjugate(),
       cnumber(6148914691236517205, -3689348814741910323)},
      {"(2^64 - 1) / 3i", max / cnumber(0, 3), cnumber(0, -6148914691236517205)},
      {"(2^64 - 1) / (3 + 5i)", max / cnumber(3, 5),
       cnumber(fraction(3255307777713450285, 2), fraction(-5425512962855750475, 2))},
      {"(2^64 - 1) / 0", max / cnumber(0, 0), cnumber(none, none)},
      {"(2^64 - 1) / (1/0)", max / cnumber(none, 1), cnumber(none, none)},
      {"(2^63 + 5) - (10 + i)", (two_63 + 5) - cnumber(10, 1), cnumber(LLONG_MAX - 4, -1)},
      {"(-10 + i) + (2^63 + 5)", cnumber(-10, 1) + (two_63 + 5), cnumber(LLONG_MAX - 4, 1)},
      {"(2^63 + 5) + (-10 + i)", (two_63 + 5) + cnumber(-10, 1), cnumber(LLONG_MAX - 4, 1)},
      {"(5 + i) - (2^63 + 5)", cnumber(5, 1) - (two_63 + 5), cnumber(LLONG_MIN, 1)},
      {"(2^62 - 2^62 i) / 2^63", cnumber(1LL << 62, -(1LL << 62)) / two_63,
       cnumber(fraction(1, 2), fraction(-1, 2))},
      {"(1/3 + (1/5)i) *= 2^64 - 1", assigned(third_fifth, [](cnumber& z) { z *= max; }),
       cnumber(6148914691236517205, 3689348814741910323)},
      {"(-10 + i) += 2^63 + 5", assigned(cnumber(-10, 1), [](cnumber& z) { z += two_63 + 5; }),
       cnumber(LLONG_MAX - 4, 1)},
      {"(5 + i) -= 2^63 + 5", assigned(cnumber(5, 1), [](cnumber& z) { z -= two_63 + 5; }),
       cnumber(LLONG_MIN, 1)},
      {"(2 - 4i) /= 2", assigned(cnumber(2, -4), [](cnumber& z) { z /= 2; }), cnumber(1, -2)},
      {"(2 - 4i) -= 1", assigned(cnumber(2, -4), [](cnumber& z) { z -= 1; }), cnumber(1, -4)},
      {"(2 - 4i) += 1/2", assigned(cnumber(2, -4), [](cnumber& z) { z += fraction(1, 2); }),
       cnumber(fraction(5, 2), fraction(-4))},
      {"(2 - 4i) -= 1/2", assigned(cnumber(2, -4), [](cnumber& z) { z -= fraction(1, 2); }),
       cnumber(fraction(3, 2), fraction(-4))},
      {"(2 - 4i) *= 1/2", assigned(cnumber(2, -4), [](cnumber& z) { z *= fraction(1, 2); }),
       cnumber(1, -2)},
      {"(2 - 4i) /= 2/3", assigned(cnumber(2, -4), [](cnumber& z) { z /= fraction(2, 3); }),
       cnumber(3, -6)},
      {"(2 - 4i) /= 0", assigned(cnumber(2, -4), [](cnumber& z) { z /= 0; }), cnumber(none, none)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.get_r(), c.expected.get_r());
    EXPECT_EQ(c.got.get_i(), c.expected.get_i());
  }
}

TEST(CnumberFunctions, NormAndTheStdComplexNames) {
  const cnumber z(fraction(1, 2), fraction(-3, 4));
  EXPECT_EQ(real(z), fraction(1, 2));
  EXPECT_EQ(imag(z), fraction(-3, 4));
  EXPECT_EQ(conj(z), z.conjugate());
  // 1/4 + 9/16 = 13/16.
  EXPECT_EQ(norm(z), fraction(13, 16));
  // Each square has no 64-bit pair, their sum has.
  const fraction small(1, 3037000500LL);
  // The square of 3037000500 is 9223372037000250000, just above LLONG_MAX. Twice its reciprocal
  // reduces to 1/4611686018500125000, so the sum has to be reduced before it is checked against 64
  // bits.
  EXPECT_EQ(norm(cnumber(small, small)), fraction(1, 4611686018500125000LL));
  // Here the sum itself, (2^63 - 1)^2 + 1, is far too large, so the norm has no value.
  EXPECT_FALSE(norm(cnumber(fraction(LLONG_MAX), fraction(1))).has_value());
  EXPECT_FALSE(cnumber(0, fraction(1, 0)).has_value());
}

}  // namespace
