#include "cnumber.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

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

}  // namespace
