// Reading fractions back with >>.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>
#include <string>

#include "fractions.hpp"

namespace {

struct accepted_case {
  const char* text;
  long long n, d;
  const char* rest;
};

TEST(FractionRead, AcceptsWrittenFormsQuotientsAndDecimals) {
  const accepted_case cases[] = {
      {"7", 7, 1, ""},
      {"-2", -2, 1, ""},
      {"-9223372036854775808", LLONG_MIN, 1, ""},
      {"(3/2)", 3, 2, ""},
      {"-(5/3)", -5, 3, ""},
      {"-(1/2)", 1, -2, ""},
      {"(1/0)", 1, 0, ""},
      {"-(1/9223372036854775808)", 1, LLONG_MIN, ""},
      {"-(9223372036854775807/9223372036854775808)", LLONG_MAX, LLONG_MIN, ""},
      {"3/4", 3, 4, ""},
      {"-3/4", -3, 4, ""},
      {"6/-4", 3, -2, ""},
      {"-6/-4", 3, 2, ""},
      {"2.5", 5, 2, ""},
      {"-0.125", 1, -8, ""},
      {".5", 1, 2, ""},
      {"1e-3", 1, 1000, ""},
      {"2.5E2", 250, 1, ""},
      {"0.50000000000000000000000000000000000000000000", 1, 2, ""},
      {"007", 7, 1, ""},
      {"  \t12", 12, 1, ""},
      {"3/4,5", 3, 4, ",5"},
      {"1/2i", 1, 2, "i"},
      {"2.5/3", 5, 2, "/3"},
      {"(1/2) x", 1, 2, " x"},
      {"+3", 3, 1, ""},
      {"+(1/2)", 1, 2, ""},
      {"+2.5", 5, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    fraction q(9, 7);
    in >> q;
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(q.get_n(), c.n);
    EXPECT_EQ(q.get_d(), c.d);
    std::string rest;
    in.clear();
    std::getline(in, rest);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(FractionRead, RejectsOtherTextsAndLeavesTheTargetUnchanged) {
  const char* const cases[] = {
      "",
      "-",
      "--1",
      "(3/",
      "3/",
      "/4",
      "1//2",
      "(1/2",
      "ii",
      "99999999999999999999",
      "9223372036854775808",
      "(9223372036854775808/3)",
      "1e30",
      ".",
      "1e",
      "1e+",
      "(-1/2)",
      "(1/2]",
      "1/-",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    fraction q(9, 7);
    in >> q;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(q, fraction(9, 7));
  }
}

TEST(FractionRead, HonoursSkipwsAndTheExceptionMask) {
  std::istringstream unskipped(" 1");
  fraction q(5);
  unskipped >> std::noskipws >> q;
  EXPECT_TRUE(unskipped.fail());
  EXPECT_EQ(q, 5);

  std::istringstream throwing("x");
  throwing.exceptions(std::ios_base::failbit);
  EXPECT_THROW(throwing >> q, std::ios_base::failure);

  std::istringstream two("3/4 -1/2");
  fraction a, b;
  two >> a >> b;
  EXPECT_EQ(a, fraction(3, 4));
  EXPECT_EQ(b, fraction(-1, 2));
  EXPECT_TRUE(two.eof());
  EXPECT_FALSE(two.fail());
}

TEST(FractionRead, EveryWrittenValueReadsBack) {
  std::mt19937_64 rng(99);
  const auto next = [&]() -> long long {
    const unsigned bits = static_cast<unsigned>(rng() % 65);
    const std::uint64_t raw = bits == 0 ? 0 : rng() >> (64 - bits);
    return static_cast<long long>(rng() % 2 ? raw : ~raw + 1);
  };
  for (int k = 0; k < 20000; ++k) {
    const fraction q(next(), next());
    std::stringstream text;
    text << q;
    SCOPED_TRACE(text.str());
    fraction back(9, 7);
    text >> back;
    EXPECT_FALSE(text.fail());
    EXPECT_EQ(back.get_n(), q.get_n());
    EXPECT_EQ(back.get_d(), q.get_d());
  }
}

}  // namespace
