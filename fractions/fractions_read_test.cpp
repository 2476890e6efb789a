// Reading fractions back with >>.

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include "fractions.hpp"
#include "throwing_buffer.hpp"

namespace {

// n and d are the stored fields, not just the value, so the place of the minus sign counts: "-3/4"
// is -3 over 4, while "-0.125" is 1 over -8. rest is what the read must leave behind.
struct accepted_case {
  const char* text;
  long long n, d;
  const char* rest;
};

// Each text reads as the fields given and leaves the rest in the stream.
template <std::size_t N>
void expect_accepted(const accepted_case (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    // No accepted case expects 9/7, so a read that reports success but stores nothing is caught.
    fraction q(9, 7);
    in >> q;
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(q.get_n(), c.n);
    EXPECT_EQ(q.get_d(), c.d);
    std::string rest;
    // A read that meets the end of the text sets eofbit, and getline would then extract nothing.
    // Clearing the state makes rest show what is really left.
    in.clear();
    std::getline(in, rest);
    EXPECT_EQ(rest, c.rest);
  }
}

// Each text fails and leaves the target as it was.
void expect_rejected(std::initializer_list<const char*> texts) {
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    fraction q(9, 7);
    in >> q;
    EXPECT_TRUE(in.fail());
    // The failure flag alone would not reveal a half-read value written to the target. How many
    // characters a failed read consumes is left open here.
    EXPECT_EQ(q, fraction(9, 7));
  }
}

TEST(FractionRead, AcceptsWrittenFormsQuotientsAndDecimals) {
  // A magnitude of 2^63 exists only as LLONG_MIN, so "-(1/9223372036854775808)" must keep its
  // minus in the denominator. The cases with a rest show that the read takes the longest form it
  // knows and stops: "2.5/3" gives 5/2, because a decimal is not a quotient's term.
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
  expect_accepted(cases);
}

TEST(FractionRead, RejectsOtherTextsAndLeavesTheTargetUnchanged) {
  // Besides malformed texts, this holds well-formed ones without a 64-bit pair.
  // 9223372036854775808 is refused although its negative is accepted, and over 3 it does not
  // reduce. A sign may stand once, in front of the whole or on a quotient's denominator, but not
  // inside the parentheses.
  expect_rejected({"",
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
                   "+-1",
                   "++1"});
}

TEST(FractionRead, HonoursSkipwsAndTheExceptionMask) {
  // With noskipws the blank stays in front of the digit, so the read fails and q keeps its 5.
  std::istringstream unskipped(" 1");
  fraction q(5);
  unskipped >> std::noskipws >> q;
  EXPECT_TRUE(unskipped.fail());
  EXPECT_EQ(q, 5);

  std::istringstream throwing("x");
  throwing.exceptions(std::ios_base::failbit);
  EXPECT_THROW(throwing >> q, std::ios_base::failure);

  // The first read must stop at the blank without failing; the second runs into the end, which
  // sets eofbit but must not set failbit.
  std::istringstream two("3/4 -1/2");
  fraction a, b;
  two >> a >> b;
  EXPECT_EQ(a, fraction(3, 4));
  EXPECT_EQ(b, fraction(-1, 2));
  EXPECT_TRUE(two.eof());
  EXPECT_FALSE(two.fail());
}

TEST(FractionRead, RegressionAThrowingBufferSetsBadbitAsTheStandardExtractorsDo) {
  // The exception used to escape with the stream still good.
  for (const auto& c : testing_support::exception_masks) {
    SCOPED_TRACE(c.name);
    // >> int on the same digits is the standard's own behaviour.
    int whole = 5;
    std::ios_base::iostate whole_state{};
    EXPECT_EQ(testing_support::read_until_throw("12", c.mask, whole, whole_state), c.passed_on);
    EXPECT_EQ(whole_state, std::ios_base::badbit);
    // The texts break off in a whole number, after a quotient's slash and after an exponent's
    // sign, so the exception arrives at different stages of the read. Even "12", complete as it
    // stands, must leave q at 9/7.
    for (const char* text : {"12", "-(3/", "2.5e-"}) {
      SCOPED_TRACE(text);
      fraction q(9, 7);
      std::ios_base::iostate state{};
      EXPECT_EQ(testing_support::read_until_throw(text, c.mask, q, state), c.passed_on);
      EXPECT_EQ(state, whole_state);
      EXPECT_EQ(q, fraction(9, 7));
    }
  }
}

TEST(FractionRead, RegressionAValueEndingTheInputIsStoredBeforeEofbitIsSet) {
  // With eofbit in the mask the value used to be lost; >> int stores 7 from
  // "7" and then throws.
  const accepted_case cases[] = {
      {"7", 7, 1, ""},
      {"3/4", 3, 4, ""},
      {"-2.5", 5, -2, ""},
      {"1e-3", 1, 1000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    // With this mask, setting eofbit throws at once, so whatever the read does after that point is
    // lost; the value has to be in q first. The state must end as eofbit alone, since the read
    // itself succeeded.
    in.exceptions(std::ios_base::eofbit);
    fraction q(9, 7);
    EXPECT_THROW(in >> q, std::ios_base::failure);
    EXPECT_EQ(q.get_n(), c.n);
    EXPECT_EQ(q.get_d(), c.d);
    EXPECT_EQ(in.rdstate(), std::ios_base::eofbit);
  }
  std::istringstream whole_in("7");
  whole_in.exceptions(std::ios_base::eofbit);
  int whole = 0;
  EXPECT_THROW(whole_in >> whole, std::ios_base::failure);
  EXPECT_EQ(whole, 7);
  EXPECT_EQ(whole_in.rdstate(), std::ios_base::eofbit);
}

TEST(FractionRead, EveryWrittenValueReadsBack) {
  std::mt19937_64 rng(99);
  const auto next = [&]() -> long long {
    // Drawing the length first, 0 to 64 bits, makes short and long terms equally common; plain
    // 64-bit draws would nearly all be huge.
    const unsigned bits = static_cast<unsigned>(rng() % 65);
    // Shifting a 64-bit value by 64 is undefined, hence the separate zero. With bits = 3 the shift
    // is 61 and raw is 0 to 7.
    const std::uint64_t raw = bits == 0 ? 0 : rng() >> (64 - bits);
    // Negation is done unsigned, where it wraps and cannot overflow: raw = 5 becomes 2^64 - 5,
    // which converts to -5.
    return static_cast<long long>(rng() % 2 ? raw : ~raw + 1);
  };
  for (int k = 0; k < 20000; ++k) {
    // Pairs without a finite form, such as those with a zero denominator, become 1/0, and "(1/0)"
    // has to read back as well.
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

// A text made as it is read: a prefix, count copies of one character and a
// suffix, so that a text of any length costs no memory here either.
class generated_text : public std::streambuf {
 public:
  generated_text(std::string prefix, char repeated, long long count, std::string suffix)
      : prefix_(std::move(prefix)),
        repeated_(repeated),
        count_(count),
        suffix_(std::move(suffix)) {}

 protected:
  // Called when the current chunk is used up. It fills the next one from the prefix, the repeated
  // character and the suffix in turn, and one chunk may span all three. Progress is kept in the
  // two positions and in count_, which runs down to zero, so an object yields its text once.
  int_type underflow() override {
    std::size_t used = 0;
    for (; used < sizeof chunk_; ++used) {
      if (prefix_at_ < prefix_.size()) {
        chunk_[used] = prefix_[prefix_at_++];
      } else if (count_ > 0) {
        chunk_[used] = repeated_;
        --count_;
      } else if (suffix_at_ < suffix_.size()) {
        chunk_[used] = suffix_[suffix_at_++];
      } else {
        break;
      }
    }
    // A partly filled chunk is still delivered; the end is reported only when nothing was left to
    // write. "5e-", 29 zeros and "1" make one chunk of 33 characters, and the next call returns
    // eof.
    if (used == 0) return traits_type::eof();
    // underflow must return the current character without consuming it, so the read position is
    // set to the chunk's start.
    setg(chunk_, chunk_, chunk_ + used);
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  std::string prefix_;
  char repeated_;
  long long count_;
  std::string suffix_;
  std::size_t prefix_at_ = 0;
  std::size_t suffix_at_ = 0;
  char chunk_[4096];
};

// The text is prefix, count copies of repeated, then suffix. n and d are compared only for
// accepted cases; the rejected ones carry zeros.
struct long_case {
  const char* name;
  std::string prefix;
  char repeated;
  long long count;
  std::string suffix;
  bool accepted;
  long long n, d;
};

TEST(FractionRead, RegressionTextsOfAnyLengthAreReadExactly) {
  const long long many = 10000000;
  // In the second case the 1 stands at decimal place 100000, so it is 10^-100000 and the exponent
  // brings it back to exactly 1. Ten million threes after the point are close to 1/3 but not equal
  // to it, and must be refused rather than rounded.
  const long_case cases[] = {
      // The exponent used to be cut at 100000: the value is 10^900000.
      {"exponent of seven digits", "0.", '0', 99999, "1e1000000", false, 0, 0},
      {"the same exponent, value 1", "0.", '0', 99999, "1e100000", true, 1, 1},
      {"exponent of 30 digits", "5e-", '0', 29, "1", true, 1, 2},
      {"zero to a huge power", "0e", '9', 40, "", true, 0, 1},
      {"ten million trailing zeros", "1.", '0', many, "", true, 1, 1},
      {"ten million zeros then a digit", "1.", '0', many, "1", false, 0, 0},
      {"ten million leading zeros", "", '0', many, "7/3", true, 7, 3},
      {"ten million significant digits", "0.", '3', many, "", false, 0, 0},
      {"integer zeros cancelled by the exponent", "1", '0', 40, "e-40", true, 1, 1},
      {"ten million zeros over a hundred", "1", '0', many, "/1" + std::string(100, '0') + "0",
       false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    generated_text source(c.prefix, c.repeated, c.count, c.suffix);
    std::istream in(&source);
    fraction q(9, 7);
    in >> q;
    EXPECT_EQ(!in.fail(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(q.get_n(), c.n);
      EXPECT_EQ(q.get_d(), c.d);
    } else {
      EXPECT_EQ(q, fraction(9, 7));
    }
  }
}

TEST(FractionRead, RegressionValuesWithAPairAreNotRefusedForTheirSpelling) {
  // The first decimal is exactly 2^-62 and the second 2^35 - 2^-28. A quotient is judged after
  // reduction: 18446744073709551614 is 2^64 - 2, whose half is LLONG_MAX, while
  // 18446744073709551616 halves to 2^63, which fits only with a minus sign.
  const accepted_case cases[] = {
      // More than 38 significant digits.
      {"2.1684043449710088680149056017398834228515625e-19", 1, 1LL << 62, ""},
      {"34359738367.9999999962747097015380859375", LLONG_MAX, 1LL << 28, ""},
      {"-34359738368.0000000000000000000000000000000000000000", -(1LL << 35), 1, ""},
      // Trailing zeros of the integer part are not dropped digits.
      {"10000000000000000000000000000000000000000e-40", 1, 1, ""},
      {"10000000000000000000000000000000000000000e-39", 10, 1, ""},
      // Terms above 2^63 in a quotient.
      {"18446744073709551614/2", LLONG_MAX, 1, ""},
      {"(18446744073709551614/2)", LLONG_MAX, 1, ""},
      {"-(18446744073709551616/2)", LLONG_MIN, 1, ""},
      {"0/9223372036854775809", 0, 1, ""},
      {"100000000000000000000000/300000000000000000000000", 1, 3, ""},
      {"-(2/18446744073709551616)", 1, LLONG_MIN, ""},
  };
  expect_accepted(cases);
  // 18446744073709551617 is odd, so the 2 below it does not cancel; 1e-28 and 3e-64 are in lowest
  // terms with denominators far above 2^63.
  expect_rejected({"9223372036854775808", "(1/9223372036854775808)", "18446744073709551617/2",
                   "1e19", "1e-28", "3e-64"});
}

}  // namespace
