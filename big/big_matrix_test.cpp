/*
 * Tests big_matrix through its public interface: entry access, moves and copies, and the boxed
 * text that << writes and >> reads. The helpers text and read wrap those two operators, so a case
 * can compare plain strings and a success flag. The 64-bit matrix acts as the reference: the same
 * layout goes through both types, and texts, values and acceptance must agree. The last cases
 * cover numbers past 64 bits and reads that fail.
 */
#include "big_matrix.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "../matrices/matrix_text.hpp"

namespace {

std::string text(const big_matrix& m) {
  std::ostringstream out;
  out << m;
  return out.str();
}

big_matrix read(const std::string& layout, bool& ok) {
  std::istringstream in(layout);
  // Starts at 0 x 0, so after a failed read the result is no evidence of what the text held; look
  // at ok first.
  big_matrix m(0, 0);
  in >> m;
  ok = !in.fail();
  return m;
}

TEST(BigMatrixEntries, CheckedReadsAndWrites) {
  big_matrix m(2, 3);
  EXPECT_EQ(m.get_num_rows(), 2);
  EXPECT_EQ(m.get_num_cols(), 3);
  m.set_entry(1, 2, big_cnumber(5, 1));
  m.set_entry(2, 0, big_cnumber(9));   // outside: nothing
  m.set_entry(0, -1, big_cnumber(9));  // outside: nothing
  EXPECT_EQ(m.get_entry(1, 2), big_cnumber(5, 1));
  // A read outside gives the default value, which an unset entry inside gives too, so the value
  // alone cannot tell the two apart.
  EXPECT_EQ(m.get_entry(1, 3), big_cnumber());
  EXPECT_EQ(m.get_entry(-1, 0), big_cnumber());
  EXPECT_EQ(m[1][2], big_cnumber(5, 1));
  m[0][1] = big_cnumber(7);
  EXPECT_EQ(m.get_entry(0, 1), big_cnumber(7));
  // A negative count becomes 0 and the other dimension stays, whereas the refused allocation below
  // loses both.
  const big_matrix negative(-2, 3);
  EXPECT_EQ(negative.get_num_rows(), 0);
  EXPECT_EQ(negative.get_num_cols(), 3);
  const big_matrix huge(LLONG_MAX, LLONG_MAX);  // no heap holds it
  EXPECT_EQ(huge.get_num_rows(), 0);
  EXPECT_EQ(huge.get_num_cols(), 0);
}

TEST(BigMatrixEntries, MoveHandsOverAndCopyIsEqual) {
  big_matrix m(1, 2);
  m.set_entry(0, 1, big_cnumber(0, -1));
  const big_matrix copy = m.copy();
  EXPECT_TRUE(copy == m);
  big_matrix moved(std::move(m));
  EXPECT_TRUE(moved == copy);
  EXPECT_EQ(m.get_num_rows(), 0);  // NOLINT(bugprone-use-after-move): moved from is 0 x 0
  big_matrix other(3, 3);
  other = std::move(moved);
  EXPECT_TRUE(other == copy);
  // The storage came from m by way of moved. If copy shared it, this write would change both and
  // they would still compare equal.
  other.set_entry(0, 0, big_cnumber(1));
  EXPECT_FALSE(other == copy);
  // Both hold six zeros, so equality has to compare the shape as well as the entries.
  EXPECT_FALSE(big_matrix(2, 3) == big_matrix(3, 2));
  EXPECT_TRUE(big_matrix(0, 3) != big_matrix(0, 2));
}

TEST(BigMatrixText, BoxedLayoutByHand) {
  big_matrix m(2, 2);
  // This is 2^64, one past the largest unsigned 64-bit value.
  m.set_entry(0, 0, big_cnumber(*big_fraction::from_text("18446744073709551616"), 1));
  m.set_entry(0, 1, big_cnumber(big_fraction(-1, 2)));
  m.set_entry(1, 1, big_cnumber(0, -1));
  EXPECT_EQ(text(m), "| 18446744073709551616+i | -(1/2) |\n|  | -i |");
  // The first row writes nothing and each later one a newline and a bar, hence a single row
  // without columns gives "".
  EXPECT_EQ(text(big_matrix(3, 0)), "\n|\n|");
  EXPECT_EQ(text(big_matrix(1, 0)), "");
  EXPECT_EQ(text(big_matrix(0, 0)), "");
  EXPECT_EQ(text(big_matrix(1, 1)), "|  |");
}

// Random 64-bit matrices: zeros, whole numbers, fractions, 1/0 parts.
matrix random_matrix(std::mt19937_64& rng, long long rows, long long cols) {
  // 0 stands twice among the eight, so about a quarter of the denominators are 0.
  const long long picks[] = {0, 0, 1, -1, 3, LLONG_MIN, LLONG_MAX, 12};
  const auto pick = [&] { return picks[rng() % 8]; };
  matrix m(rows, cols);
  for (long long r = 0; r < rows; ++r) {
    for (long long c = 0; c < cols; ++c) {
      m.set_entry(r, c, cnumber(fraction(pick(), pick()), fraction(pick(), pick())));
    }
  }
  return m;
}

TEST(BigMatrixText, SameBytesAsTheSixtyFourBitLayoutAndReadsBack) {
  std::mt19937_64 rng(13);
  for (int k = 0; k < 300; ++k) {
    const auto rows = static_cast<long long>(rng() % 4);
    const auto cols = static_cast<long long>(rng() % 4);
    const matrix small = random_matrix(rng, rows, cols);
    const big_matrix big(small);
    const std::string layout = testing_support::text(small);
    SCOPED_TRACE(layout);
    EXPECT_EQ(text(big), layout);
    const matrix back = to_matrix(big);
    EXPECT_EQ(testing_support::text(back), layout);
    bool ok = false;
    const big_matrix again = read(layout, ok);
    // 0 x c and 1 x 0 write nothing, and nothing is not read as a matrix.
    bool small_ok = false;
    testing_support::matrix_of(layout, small_ok);
    // Only acceptance is compared here: both readers must take or refuse the same layout.
    EXPECT_EQ(ok, small_ok);
    if (ok) {
      EXPECT_EQ(text(again), layout);
    }
  }
}

TEST(BigMatrixText, ReadsWhatTheSixtyFourBitReaderReadsAndMore) {
  const char* layouts[] = {
      "| 1 | 2 |\n| 3 | 4 |",
      "  | (1/2) |  |\r\n| -i | 2+3i |\n",
      "|\n|",
      "| 1e-3 | 3/4 |",
  };
  for (const char* layout : layouts) {
    SCOPED_TRACE(layout);
    bool ok = false;
    const big_matrix m = read(layout, ok);
    bool small_ok = false;
    const matrix small = testing_support::matrix_of(layout, small_ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(small_ok);
    EXPECT_TRUE(m == big_matrix(small));
  }
  bool ok = false;
  const big_matrix wide = read("| 100000000000000000000000000000 | (1/3)i |", ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(wide.get_entry(0, 0), big_cnumber(*big_fraction::from_text("1e29")));
  // 10^29 exceeds LLONG_MAX, about 9.2 * 10^18, so narrowing leaves an entry without a value.
  EXPECT_FALSE(to_matrix(wide).get_entry(0, 0).has_value());
}

TEST(BigMatrixText, FailureSetsFailbitAndLeavesTheTargetUnchanged) {
  const char* bad[] = {"",      "| 1 | 2 |\n| 3 |", "| 1 |2 |", "| x |",
                       "|   |", "| 1 |\r| 2 |",     "| 1e |"};
  for (const char* layout : bad) {
    SCOPED_TRACE(layout);
    std::istringstream in(layout);
    big_matrix m(1, 1);
    // A nonzero entry shows up a target that was reset or partly overwritten, as could happen when
    // a good first row precedes a short second one.
    m.set_entry(0, 0, big_cnumber(7));
    in >> m;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(m.get_num_rows(), 1);
    EXPECT_EQ(m.get_entry(0, 0), big_cnumber(7));
  }
}

}  // namespace
