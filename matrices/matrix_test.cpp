/*
 * Checks the matrix class mostly through its text: a test builds a matrix, writes it to a string
 * stream and compares the result with a literal layout. Table-driven cases cover shapes and
 * entries, a fixture supplies a filled 3 x 3 matrix, and a custom locale and a stream buffer of
 * limited room show that the writer ignores formatting and stops on failure. Other tests pin down
 * row copies, moves, short rows and shapes that end up empty.
 */
#include "matrix.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <iomanip>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "matrix_text.hpp"

namespace {

using testing_support::text;

// Builds a matrix from rows of entries; every row has the same length.
struct shape {
  // May hold fewer rows than the matrix, which then keeps its zeros: the fresh 3x3 case lists
  // none.
  std::vector<std::vector<cnumber>> rows;
  long long cols;
};

// The shape must not have more rows than m, since m[r] is unchecked, and s.cols should equal m's
// column count because assigning a row replaces its length too.
void fill(matrix& m, const shape& s) {
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    vector row(s.cols);
    for (std::size_t c = 0; c < s.rows[r].size(); ++c)
      row[static_cast<long long>(c)] = s.rows[r][c];
    m[static_cast<long long>(r)] = row;
  }
}

struct layout_case {
  const char* name;
  long long rows, cols;
  shape entries;
  const char* text;
};

TEST(MatrixLayout, WritesEachBarOnceBetweenCells) {
  const cnumber o(0, 0), one(1, 0), i(0, 1), minus_i(0, -1);
  const layout_case cases[] = {
      {"1x1", 1, 1, {{{cnumber(2, 3)}}, 1}, "| 2+3i |"},
      {"2x2", 2, 2, {{{one, i}, {cnumber(1, 1), o}}, 2}, "| 1 | i |\n| 1+i |  |"},
      {"fresh 3x3", 3, 3, {{}, 3}, "|  |  |  |\n|  |  |  |\n|  |  |  |"},
      {"no rows", 0, 3, {{}, 3}, ""},
      {"rows of no cells", 3, 0, {{}, 0}, "\n|\n|"},
      {"1, 0, 0 first", 1, 3, {{{one, o, o}}, 3}, "| 1 |  |  |"},
      {"0, 0, -i first", 1, 3, {{{o, o, minus_i}}, 3}, "|  |  | -i |"},
      {"0, 0, -i later", 2, 3, {{{one, o, o}, {o, o, minus_i}}, 3}, "| 1 |  |  |\n|  |  | -i |"},
      {"quotients",
       1,
       2,
       {{{cnumber(fraction(1, 2), fraction(-1, 3)), cnumber(fraction(1, 0), 0)}}, 2},
       "| (1/2)-(1/3)i | (1/0) |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    matrix m(c.rows, c.cols);
    fill(m, c.entries);
    EXPECT_EQ(text(m), c.text);
  }
}

// The identity-like matrix of the demonstration, with -i in the corner.
class MatrixTest : public ::testing::Test {
 protected:
  // The member m is already a 3 x 3 matrix of zeros when this body runs. One vector serves all
  // three rows, so it is cleared each time before its diagonal entry is set.
  MatrixTest() {
    vector row(3);
    for (long long r = 0; r < 3; ++r) {
      row[0] = cnumber(0, 0);
      row[1] = cnumber(0, 0);
      row[2] = cnumber(0, 0);
      row[r] = r == 2 ? cnumber(0, -1) : cnumber(1, 0);
      m[r] = row;
    }
  }
  // The braces still select the constructor taking two counts: a plain 3 cannot turn into a list
  // of entries.
  matrix m{3, 3};
  const std::string expected = "| 1 |  |  |\n|  | 1 |  |\n|  |  | -i |";
};

TEST_F(MatrixTest, RowsAreCopiesOfTheAssignedVectors) {
  vector changed(3);
  changed[0] = cnumber(5, 5);
  m[1] = changed;
  changed[0] = cnumber(7, 0);
  EXPECT_EQ(text(m), "| 1 |  |  |\n| 5+5i |  |  |\n|  |  | -i |");
  EXPECT_NE(m[1].get_entries(), changed.get_entries());
  // The const reference selects the read-only operator[], which returns a copy of the row.
  const matrix& read_only = m;
  EXPECT_EQ(read_only[1].get_dimention(), 3);
}

TEST_F(MatrixTest, CellsIgnoreTheStreamsFormattingState) {
  matrix wide(1, 2);
  vector row(2);
  row[0] = cnumber(10, -255);
  row[1] = cnumber(fraction(1, 16), 0);
  wide[0] = row;
  std::ostringstream out;
  // If the flags counted, 10 would come out in hexadecimal as A.
  out << std::showpos << std::hex << std::uppercase << wide;
  EXPECT_EQ(out.str(), "| 10-255i | (1/16) |");
  std::ostringstream plain;
  plain << std::showpos << m;
  EXPECT_EQ(plain.str(), expected);
}

// Groups digits in threes with a comma, as many locales do.
struct grouping : std::numpunct<char> {
  char do_thousands_sep() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(MatrixLayout, IgnoresWidthAndDigitGroupingOfTheStream) {
  matrix m(1, 2);
  vector row(2);
  row[0] = cnumber(fraction(1234567, 1000), fraction(0));
  row[1] = cnumber(0, -1000000);
  m[0] = row;
  std::ostringstream out;
  // The locale owns the facet and deletes it, so the new needs no matching delete.
  out.imbue(std::locale(out.getloc(), new grouping));
  out << 1000 << ' ';  // the locale is in force for plain numbers
  // The writer sets the width to 0, so the bar after the matrix is not padded to 40 either; it is
  // the second of the two closing bars expected below.
  out << std::setw(40) << m << '|';
  EXPECT_EQ(out.str(), "1,000 | (1234567/1000) | -1000000i ||");
}

TEST_F(MatrixTest, WritesTheDemonstrationMatrix) {
  EXPECT_EQ(text(m), expected);
  EXPECT_EQ(m.get_num_rows(), 3);
  EXPECT_EQ(m.get_num_cols(), 3);
}

TEST(Matrix, NegativeCountsGiveAnEmptyShape) {
  const matrix no_rows(-2, 3);
  EXPECT_EQ(no_rows.get_num_rows(), 0);
  EXPECT_EQ(text(no_rows), "");
  // Two rows without columns write one line end and one bar, r - 1 of each.
  const matrix no_cols(2, -3);
  EXPECT_EQ(no_cols.get_num_rows(), 2);
  EXPECT_EQ(no_cols.get_num_cols(), 0);
  EXPECT_EQ(text(no_cols), "\n|");
  // The row count exceeds what a block can address, so the constructor returns before calling
  // malloc.
  const matrix too_many(LLONG_MAX, 1);
  EXPECT_EQ(too_many.get_num_rows(), 0);
}

TEST(Matrix, AShortRowShowsItsMissingEntriesAsZeros) {
  matrix m(1, 3);
  vector shorter(1);
  shorter[0] = cnumber(4, 0);
  // The assignment shortens the row to one entry while the matrix keeps 3 columns; the writer's
  // checked reads supply the other two zeros.
  m[0] = shorter;
  EXPECT_EQ(text(m), "| 4 |  |  |");
}

TEST(Matrix, IsNotCopyableButMoves) {
  EXPECT_FALSE(std::is_copy_constructible_v<matrix>);
  EXPECT_FALSE(std::is_copy_assignable_v<matrix>);
  matrix source(1, 1);
  vector row(1);
  row[0] = cnumber(2, 3);
  source[0] = row;
  matrix moved(std::move(source));
  EXPECT_EQ(text(moved), "| 2+3i |");
  // The source may still be read: a move leaves it as 0 x 0 with no block.
  EXPECT_EQ(source.get_num_rows(), 0);
  EXPECT_EQ(text(source), "");
  matrix target(2, 2);
  // Releases the 2 x 2 rows of target before taking over the single one.
  target = std::move(moved);
  EXPECT_EQ(text(target), "| 2+3i |");
  EXPECT_EQ(moved.get_num_rows(), 0);
}

// A stream buffer that takes `room` characters and then refuses the rest.
class bounded_sink : public std::streambuf {
 public:
  explicit bounded_sink(std::size_t room) : room_(room) {}
  std::size_t taken() const { return taken_; }

 protected:
  // No put area is ever set, so single characters arrive here one by one. An eof argument carries
  // no character and counts as success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (taken_ == room_) return traits_type::eof();
    ++taken_;
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    // taken_ never exceeds room_, so the subtraction cannot wrap. A count shorter than asked for
    // makes the stream set badbit.
    const auto n = static_cast<std::size_t>(count) < room_ - taken_
                       ? static_cast<std::size_t>(count)
                       : room_ - taken_;
    (void)text;
    taken_ += n;
    return static_cast<std::streamsize>(n);
  }

 private:
  std::size_t room_;
  std::size_t taken_ = 0;
};

TEST(MatrixLayout, RegressionHugeColumnCountsNeverThrow) {
  // Both used to throw while reserving a line for num_cols cells.
  const matrix no_rows(0, LLONG_MAX);
  std::string written;
  EXPECT_NO_THROW(written = text(no_rows));
  EXPECT_EQ(written, "");
  // The writing stops once the stream refuses more.
  const matrix wide(1, 1LL << 20);
  bounded_sink sink(1 << 16);
  std::ostream out(&sink);
  EXPECT_NO_THROW(out << wide);
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(sink.taken(), std::size_t{1} << 16);
}

// Shapes whose blocks no heap has: the matrix is 0 x 0, never its shape
// with rows missing, so nothing walks the columns it could not get.
TEST(Matrix, RegressionRefusedRowsLeaveAnEmptyMatrixNotAShapeOfNothing) {
  // The shapes fail at different steps: LLONG_MAX rows at the size limit, even with 0 columns, and
  // a single row of LLONG_MAX entries when that row is constructed.
  const struct {
    long long rows, cols;
  } cases[] = {{2, 1LL << 34}, {2, 1LL << 40}, {1, LLONG_MAX},
               {LLONG_MAX, 1}, {LLONG_MAX, 0}, {1LL << 40, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    const matrix refused(c.rows, c.cols);
    EXPECT_EQ(refused.get_num_rows(), 0);
    EXPECT_EQ(refused.get_num_cols(), 0);
    EXPECT_EQ(text(refused), "");
    EXPECT_EQ(refused.get_entry(0, 5), cnumber(0, 0));
  }
}

// Entries assigned as std::complex takes its scalars: whole numbers and
// fractions straight into a cell.
TEST(Matrix, RegressionEntriesTakeWholeNumbersAndFractions) {
  matrix m(3, 2);
  // The non-const operator[] returns the row itself, so this writes into the matrix.
  m[0][1] = 3;
  m[1][0] = fraction(1, 2);
  vector v(2);
  v[1] = fraction(-2, 3);
  m[2] = v;
  cnumber z;
  EXPECT_EQ(z, cnumber(0, 0));
  EXPECT_EQ(text(m), "|  | 3 |\n| (1/2) |  |\n|  | -(2/3) |");
}

}  // namespace
