/*
 * Checks exact complex numbers of any size on their text form, reading, arithmetic, conversion to
 * and from the 64-bit tier, and hashing. Most checks go through text, so an expected value shows
 * both the value and its canonical spelling. Hand-written tables fix the forms and edge cases,
 * while seeded random runs use the 64-bit cnumber as the reference wherever its parts can hold the
 * result. A part equal to 1/0 stands for a missing value, and several tests follow how it spreads
 * or stays in one part.
 */
#include "big_cnumber.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>

namespace {

std::string text(const big_cnumber& z) {
  std::ostringstream out;
  out << z;
  return out.str();
}

// Shorthand for parts too large for a C++ literal. Text that doesn't read becomes 1/0, so a
// mistyped number fails its comparison instead of dereferencing an empty optional.
big_fraction q(const char* written) {
  return big_fraction::from_text(written).value_or(big_fraction(1, 0));
}

struct text_case {
  big_cnumber z;
  const char* text;
};

TEST(BigCnumberText, WritesCnumbersForms) {
  // The last row starts from a 64-bit cnumber, so this table also compiles only while that
  // conversion is implicit.
  const text_case cases[] = {
      {big_cnumber(), ""},
      {big_cnumber(1, 0), "1"},
      {big_cnumber(0, 1), "i"},
      {big_cnumber(0, -1), "-i"},
      {big_cnumber(1, -1), "1-i"},
      {big_cnumber(2, 3), "2+3i"},
      {big_cnumber(-2, -1), "-2-i"},
      {big_cnumber(0, big_fraction(3, 2)), "(3/2)i"},
      {big_cnumber(big_fraction(1, 2), big_fraction(1, 3)), "(1/2)+(1/3)i"},
      {big_cnumber(big_fraction(-5, 3), big_fraction(-5, 3)), "-(5/3)-(5/3)i"},
      {big_cnumber(q("18446744073709551616"), 1), "18446744073709551616+i"},
      {big_cnumber(0, q("-1e20")), "-100000000000000000000i"},
      {big_cnumber(1, big_fraction(1, 0)), "1+(1/0)i"},
      {cnumber(fraction(1, 2), fraction(-1)), "(1/2)-i"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text(c.z), c.text);
  }
}

// Every 64-bit cnumber writes the same bytes in both tiers.
TEST(BigCnumberText, SameBytesAsTheSixtyFourBitCnumber) {
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937_64 rng(3);
  const long long picks[] = {0, 1, -1, 2, -3, LLONG_MIN, LLONG_MAX, 7, 10};
  for (int k = 0; k < 3000; ++k) {
    // The 9 must match the number of picks. As 0 is among them, a denominator can be 0 and 1/0
    // parts are compared too.
    const auto pick = [&] { return picks[rng() % 9]; };
    const cnumber z(fraction(pick(), pick()), fraction(pick(), pick()));
    std::ostringstream small;
    small << z;
    EXPECT_EQ(text(big_cnumber(z)), small.str());
  }
}

// Two whole numbers once chose the explicit constructor from two doubles,
// which rounds 2^63 - 1 to 2^63.
// (The warning that conversion gave is silenced here so that, without the
// whole-number constructor, the test builds and fails.)
TEST(BigCnumberConstruction, TwoWholeNumbersAreNotTakenThroughDoubles) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wfloat-conversion"
  const big_cnumber z(LLONG_MAX, 1);
#pragma GCC diagnostic pop
  EXPECT_EQ(z.get_r(), big_fraction(LLONG_MAX));
}

struct read_case {
  const char* input;
  const char* value;  // its text form; nullptr where nothing reads
};

TEST(BigCnumberRead, ReadsEveryFormAtAnySize) {
  // "1/2i" reads as (1/2)i, not as 1/(2i): the i applies to the whole quotient before it.
  const read_case cases[] = {
      {"2+(3/4)i", "2+(3/4)i"},
      {"2-3i", "2-3i"},
      {"-i", "-i"},
      {"+i", "i"},
      {"i", "i"},
      {"+2-i", "2-i"},
      {"1/2i", "(1/2)i"},
      {"0.5i", "(1/2)i"},
      {"0", ""},
      {"-0i", ""},
      {"(1/2)+(1/3)i", "(1/2)+(1/3)i"},
      {"1-(1/2)i", "1-(1/2)i"},
      {"123456789012345678901234567890+1e-25i",
       "123456789012345678901234567890+(1/10000000000000000000000000)i"},
      {"(1/0)-i", "(1/0)-i"},
      {"", nullptr},
      {"2+", nullptr},
      {"2+3", nullptr},
      {"2+3j", nullptr},
      {"i2", nullptr},
      {"--i", nullptr},
      {"2 +i", nullptr},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::optional<big_cnumber> z = big_cnumber::from_text(c.input);
    // ASSERT leaves the test on a mismatch, so the comparison below never meets a null value.
    ASSERT_EQ(z.has_value(), c.value != nullptr);
    if (z) {
      EXPECT_EQ(text(*z), c.value);
    }
  }
}

TEST(BigCnumberRead, FailureSetsFailbitAndLeavesTheTargetUnchanged) {
  for (const char* bad : {"2+", "x", "(1/2", "1+2"}) {
    SCOPED_TRACE(bad);
    std::istringstream in(bad);
    // Starts from 9+9i, so that a real part stored before the failure, such as the 1 of "1+2",
    // would show.
    big_cnumber z(9, 9);
    in >> z;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(z, big_cnumber(9, 9));
  }
  // Leading white space is skipped, and reading stops right after the i, leaving the next
  // character in the stream.
  std::istringstream in(" 1+i|");
  big_cnumber z;
  in >> z;
  EXPECT_EQ(z, big_cnumber(1, 1));
  EXPECT_EQ(in.get(), '|');
}

TEST(BigCnumberArithmetic, HandWrittenResults) {
  const big_cnumber i(0, 1);
  EXPECT_EQ(i * i, -1);
  EXPECT_EQ(text(big_cnumber(1, 2) * big_cnumber(3, -4)), "11+2i");
  // (1+2i)(3+4i)/25 = (-5+10i)/25.
  EXPECT_EQ(text(big_cnumber(1, 2) / big_cnumber(3, -4)), "-(1/5)+(2/5)i");
  EXPECT_EQ(text(big_cnumber(1, 2) / 2), "(1/2)+i");
  // (-2^63)^2 (1+i)^2 = 2^126 * 2i = 2^127 i, far past 64 bits.
  EXPECT_EQ(text(big_cnumber(LLONG_MIN, LLONG_MIN) * big_cnumber(LLONG_MIN, LLONG_MIN)),
            "170141183460469231731687303715884105728i");
  EXPECT_EQ(text(conj(big_cnumber(1, 2))), "1-2i");
  EXPECT_EQ(text(norm(big_cnumber(3, 4))), "25");
  EXPECT_EQ(text(-big_cnumber(1, -1)), "-1+i");
  // Runs through 1+i, 1+2i, 2+4i, 1+4i and, divided by i, 4-i.
  big_cnumber z(1, 1);
  z += big_cnumber(0, 1);
  z *= 2;
  z -= 1;
  z /= big_cnumber(0, 1);
  EXPECT_EQ(text(z), "4-i");
}

TEST(BigCnumberArithmetic, DivisionByZeroIsOneOverZeroInBothParts) {
  const big_cnumber none = big_cnumber(3, 1) / big_cnumber(0, 0);
  EXPECT_EQ(text(none), "(1/0)+(1/0)i");
  EXPECT_FALSE(none.has_value());
  // A sum works part by part, so the real part stays finite beside a 1/0 imaginary part.
  EXPECT_EQ(text(big_cnumber(1, big_fraction(1, 0)) + 1), "2+(1/0)i");
}

// The shift keeps bits + 1 random bits, 1 to 40 of them, so sizes vary widely. The numerator stays
// below 2^40, which makes -m representable, and the added 1 keeps the denominator from being 0.
cnumber random_cnumber(std::mt19937_64& rng) {
  const auto part = [&] {
    const int bits = static_cast<int>(rng() % 40);
    const auto m = static_cast<long long>(rng() >> (63 - bits));
    const auto d = static_cast<long long>(1 + (rng() >> (63 - bits)));
    return fraction(rng() % 2 == 0 ? m : -m, d);
  };
  return cnumber(part(), part());
}

TEST(BigCnumberArithmetic, AgreesWithTheSixtyFourBitTierWhereItHasPairs) {
  std::mt19937_64 rng(7);
  int compared = 0;
  for (int k = 0; k < 10000; ++k) {
    const cnumber a = random_cnumber(rng);
    const cnumber b = random_cnumber(rng);
    const big_cnumber x(a);
    const big_cnumber y(b);
    SCOPED_TRACE(text(x) + " and " + text(y));
    const cnumber small[] = {a + b, a - b, a * b, a / b};
    const big_cnumber big[] = {x + y, x - y, x * y, x / y};
    for (int op = 0; op < 4; ++op) {
      SCOPED_TRACE(op);
      // A 64-bit part is 1/0 exactly where it has no pair.
      EXPECT_EQ(to_cnumber(big[op]), small[op]);
      if (small[op].has_value()) {
        ++compared;
        // The other direction: a result the 64-bit tier can hold must widen to exactly the big
        // one.
        EXPECT_EQ(big[op], big_cnumber(small[op]));
      }
    }
    // Both numerators can come out 0, and a quotient by zero is 1/0, which doesn't multiply back
    // to x.
    if (y != 0) {
      EXPECT_EQ((x / y) * y, x);
    }
  }
  // Of 40000 results more than half must have fitted 64 bits; otherwise the loop would mostly have
  // compared 1/0 parts.
  EXPECT_GT(compared, 20000);
}

TEST(BigCnumberConversion, APartWithoutAPairIsOneOverZeroAlone) {
  // The real part is 2^64, one past the largest 64-bit magnitude.
  const big_cnumber z(q("18446744073709551616"), big_fraction(1, 2));
  const cnumber small = to_cnumber(z);
  EXPECT_FALSE(small.get_r().has_value());
  EXPECT_EQ(small.get_i(), fraction(1, 2));
  EXPECT_EQ(to_cnumber(big_cnumber(cnumber(LLONG_MIN, 5))), cnumber(LLONG_MIN, 5));
}

TEST(BigCnumberHash, EqualValuesHashAlike) {
  // One value, 1/2+3i, built three ways: from parts, from a decimal, and from the unreduced 2/4
  // and 6/2.
  const big_cnumber a(big_fraction(1, 2), 3);
  const big_cnumber b = *big_cnumber::from_text("0.5+3i");
  const big_cnumber c(cnumber(fraction(2, 4), fraction(6, 2)));
  const std::hash<big_cnumber> hash;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(hash(a), hash(b));
  EXPECT_EQ(hash(a), hash(c));
  // The three equal keys collapse into one; the fourth has the same parts swapped and must stay
  // separate.
  const std::unordered_set<big_cnumber> seen = {a, b, c, big_cnumber(3, big_fraction(1, 2))};
  EXPECT_EQ(seen.size(), 2U);
}

}  // namespace
