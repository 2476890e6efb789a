// The pieces of exact-linalg: the input reader's forms and error positions,
// the hand elimination of --steps against the library's own answers, and
// the LaTeX and caption texts.
#include <gtest/gtest.h>

#include <exact_linalg/algebra/algebra.hpp>
#include <random>
#include <string>
#include <vector>

#include "input.hpp"
#include "output.hpp"
#include "steps.hpp"

namespace cli = exact_linalg_cli;

namespace {

TEST(Reader, EveryFormGivesTheMatrix) {
  const matrix expected = {{1, fraction(1, 2)}, {cnumber(0, -1), cnumber(2, 3)}};
  struct row {
    const char* text;
    long long bar;
  };
  const row cases[] = {
      {"1 (1/2)\n-i 2+3i\n", -1},
      {"# a comment\n1, 1/2   # and another\n# a line of comment alone\n-i 2+3i\n\n", -1},
      {"1,0.5\n-i,2+3i", -1},
      {"1 1/2\r\n-i 2+3i\r\n", -1},
      {"| 1 | (1/2) |\n| -i | 2+3i |\n", -1},
      {"  | 1 | (1/2) |\r\n\t| -i | 2+3i |", -1},
      {"[[1, 1/2], [-i, 2+3i]]", -1},
      {"[[1, 1/2],\n [-i, 2+3i],]", -1},
      {"Matrix([[1, 1/2], [-i, 2+3i]])", -1},
      {"[1 1/2; -i 2+3i]", -1},
      {"[1, 1/2\n -i, 2+3i]", -1},
      {"[1 1/2;\n -i 2+3i;]", -1},
      {"1 | (1/2)\n-i | 2+3i\n", 1},
  };
  for (const row& c : cases) {
    SCOPED_TRACE(c.text);
    const cli::input_result r = cli::read_matrices(c.text);
    ASSERT_FALSE(r.error) << r.error->message;
    ASSERT_EQ(r.matrices.size(), 1u);
    EXPECT_EQ(r.matrices[0].value, expected);
    EXPECT_EQ(r.matrices[0].bar, c.bar);
  }
}

TEST(Reader, SeveralMatricesAndWhereEachBegins) {
  const cli::input_result r =
      cli::read_matrices("# first\n1 2\n3 4\n\n\n| 5 |\n| 6 |\n\n[7 8]\n  [[9]]\n");
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.matrices.size(), 4u);
  EXPECT_EQ(r.matrices[0].value, (matrix{{1, 2}, {3, 4}}));
  EXPECT_EQ(r.matrices[1].value, (matrix{{5}, {6}}));
  EXPECT_EQ(r.matrices[2].value, (matrix{{7, 8}}));
  EXPECT_EQ(r.matrices[3].value, (matrix{{9}}));
  const long long lines[] = {2, 6, 9, 10};
  const long long columns[] = {1, 1, 1, 3};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(r.matrices[k].where.line, lines[k]);
    EXPECT_EQ(r.matrices[k].where.column, columns[k]);
  }
  EXPECT_EQ(r.end.line, 11);
}

TEST(Reader, ErrorsSayWhere) {
  struct row {
    const char* text;
    long long line;
    long long column;
    const char* says;
  };
  const row cases[] = {
      {"1 2 3\n4 5\n", 2, 4, "2 entries, the first 3"},
      {"1 2\n4 5 6\n", 2, 5, "3 entries, the first 2"},
      {"1 2\n3 x4\n", 2, 3, "'x4'"},
      {"1 2\n3 4i5\n", 2, 3, "'4i5'"},
      {"1 99999999999999999999\n", 1, 3, "64-bit"},
      {"1 2 | 3\n4 | 5 6\n", 2, 1, "not after entry 2"},
      {"1 2 | 3\n4 5 6\n", 2, 1, "no '|' in this row"},
      {"1 2 |\n", 1, 5, "both sides"},
      {"1 | 2 | 3\n", 1, 7, "a second '|'"},
      {"| 1 | 2 |\n| 3 |  4 |\n", 2, 6, "boxed layout"},
      {"| 1 | 2 |\n| 3 |\n", 2, 6, "1 cells, the first 2"},
      {"| 1 | 2 |\n| 3 | y |\n", 2, 7, "'y'"},
      {"| 1 | 2\n", 1, 8, "must end with '|'"},
      {"[[1, 2],\n [3, 4]\n", 3, 1, "missing ']'"},
      {"[[1, 2], [3]]", 1, 12, "1 entries, the first 2"},
      {"[1 2; 3 4", 1, 10, "missing ']'"},
      {"[1 2; 3 z]", 1, 9, "'z'"},
      {"[]", 1, 1, "no entries"},
      {"Matrix([[1]]", 1, 13, "missing ')'"},
  };
  for (const row& c : cases) {
    SCOPED_TRACE(c.text);
    const cli::input_result r = cli::read_matrices(c.text);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->where.line, c.line);
    EXPECT_EQ(r.error->where.column, c.column);
    EXPECT_NE(r.error->message.find(c.says), std::string::npos) << r.error->message;
  }
}

// A line of commas where a matrix would begin read as a matrix with no
// rows, again and again without moving on.
TEST(Reader, ALineOfCommasIsARowWithNoEntries) {
  struct row {
    const char* text;
    long long line;
    long long column;
  };
  const row cases[] = {{",", 1, 1}, {" , ,\n1 2\n", 1, 2}, {"1 2\n,,\n3 4\n", 2, 1}};
  for (const row& c : cases) {
    SCOPED_TRACE(c.text);
    const cli::input_result r = cli::read_matrices(c.text);
    ASSERT_TRUE(r.error);
    EXPECT_TRUE(r.matrices.empty());
    EXPECT_EQ(r.error->where.line, c.line);
    EXPECT_EQ(r.error->where.column, c.column);
    EXPECT_NE(r.error->message.find("no entries"), std::string::npos) << r.error->message;
  }
}

// cnumber's >> reads a zero denominator as 1/0, which the reader took for
// an entry.
TEST(Reader, AZeroDenominatorIsUnreadable) {
  struct row {
    const char* text;
    long long column;
  };
  const row cases[] = {
      {"1 1/0\n", 3},   {"1 (1/0)\n", 3},    {"0/0\n", 1},
      {"12/0\n", 1},    {"1 2+3/0i\n", 3},   {"| 1 | 1/0 |\n", 7},
      {"[1 1/0]\n", 4}, {"[[1, 0/0]]\n", 6}, {"[[1, 2*I/0]]", 6},
  };
  for (const row& c : cases) {
    SCOPED_TRACE(c.text);
    const cli::input_result r = cli::read_matrices(c.text);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->fault, cli::input_fault::unreadable);
    EXPECT_EQ(r.error->where.line, 1);
    EXPECT_EQ(r.error->where.column, c.column);
    EXPECT_NE(r.error->message.find("a denominator is 0"), std::string::npos) << r.error->message;
  }
}

// The entries one text may make the reader hold are bounded in every form
// (a zero cell of the boxed layout counts too), the entry past the bound
// named as no memory, not as unreadable text.
TEST(Reader, EntriesPastTheBoundAreNoMemory) {
  struct row {
    const char* text;
    long long line;
    long long column;
  };
  const row cases[] = {
      {"1 2\n3 4\n", 2, 3},        {"|  | 2 |\n| 3 |  |\n", 2, 6}, {"[1 2; 3 4]", 1, 9},
      {"[[1, 2], [3, 4]]", 1, 14}, {"1 2\n\n3 4\n", 3, 3},
  };
  for (const row& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(cli::read_matrices(c.text, 4).error);
    const cli::input_result r = cli::read_matrices(c.text, 3);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->fault, cli::input_fault::no_memory);
    EXPECT_EQ(r.error->where.line, c.line);
    EXPECT_EQ(r.error->where.column, c.column);
  }
}

// A lone "\r" was a blank, so that an old Mac file's rows ran together.
TEST(Reader, ALoneCarriageReturnEndsALine) {
  const matrix expected = {{1, 2}, {3, 4}};
  const char* forms[] = {"1 2\r3 4\r", "1 2\r3 4", "| 1 | 2 |\r| 3 | 4 |\r", "[1 2\r3 4]"};
  for (const char* text : forms) {
    SCOPED_TRACE(text);
    const cli::input_result r = cli::read_matrices(text);
    ASSERT_FALSE(r.error) << r.error->message;
    ASSERT_EQ(r.matrices.size(), 1u);
    EXPECT_EQ(r.matrices[0].value, expected);
  }
  // Two matrices, a blank line between; and the places errors name.
  const cli::input_result two = cli::read_matrices("1\r\r2\r");
  ASSERT_FALSE(two.error);
  ASSERT_EQ(two.matrices.size(), 2u);
  EXPECT_EQ(two.matrices[1].where.line, 3);
  EXPECT_EQ(two.end.line, 4);
  struct row {
    const char* text;
    long long line;
    long long column;
  };
  const row errors[] = {{"1 2\r3 x\r", 2, 3},
                        {"1 2\r\n3 x\r\n", 2, 3},
                        {"1\r\n\r2 y", 3, 3},
                        {"| 1 |\r| 2 | x |\r", 2, 7}};
  for (const row& c : errors) {
    SCOPED_TRACE(c.text);
    const cli::input_result r = cli::read_matrices(c.text);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->where.line, c.line);
    EXPECT_EQ(r.error->where.column, c.column);
  }
}

// The quoted token went to the terminal byte for byte, however long.
TEST(Reader, ErrorsQuoteControlBytesEscapedAndLongTokensCut) {
  struct row {
    std::string text;
    const char* says;
  };
  const row cases[] = {
      {"1 \x1b[2J\n", "'\\x1b[2J'"},
      {std::string("1 a\0b\a\n", 7), "'a\\x00b\\x07'"},
      {"1 x\x7f\xc2\x9b\n", "'x\\x7f\\xc2\\x9b'"},  // DEL and the C1 control CSI
      {"1 2\xff\n", "'2\\xff'"},
      {"1 \xc3\xa9t\xc3\xa9\n", "'\xc3\xa9t\xc3\xa9'"},  // UTF-8 as it is
      {"[1 \xe2\x86\x92]", "'\xe2\x86\x92'"},
      {"1 " + std::string(1000000, '7') + "x\n",
       "'77777777777777777777777777777777\u2026' (1000001 bytes)"},
  };
  for (const row& c : cases) {
    SCOPED_TRACE(c.says);
    const cli::input_result r = cli::read_matrices(c.text);
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->message.find(c.says), std::string::npos) << r.error->message;
    EXPECT_LT(r.error->message.size(), 160u);
    for (const char b : r.error->message) {
      EXPECT_FALSE(static_cast<unsigned char>(b) < 0x20 || b == 0x7f) << r.error->message;
    }
  }
}

// SymPy's I, Python's j and the minus sign U+2212 of the captions were
// refused; inside Python and SymPy lists an entry runs to its comma.
TEST(Reader, SympyPythonAndUnicodeSpellingsOfEntries) {
  struct row {
    const char* text;
    matrix expected;
  };
  const row cases[] = {
      {"Matrix([[1, I], [2, 3]])", {{1, cnumber(0, 1)}, {2, 3}}},
      {"[[1 + 2*I, 3*I/4, -I, 1/2 - I/3]]",
       {{cnumber(1, 2), cnumber(0, fraction(3, 4)), cnumber(0, -1),
         cnumber(fraction(1, 2), fraction(-1, 3))}}},
      {"Matrix([[2*I,\n  -3*I/4]])", {{cnumber(0, 2), cnumber(0, fraction(-3, 4))}}},
      {"[[(1+2j), 2j, (-0-1j)]]", {{cnumber(1, 2), cnumber(0, 2), cnumber(0, -1)}}},
      {"[1+2j -3*I]", {{cnumber(1, 2), cnumber(0, -3)}}},
      {"\u22121 2\u22123i\n", {{-1, cnumber(2, -3)}}},
      {"| \u22121 | (1/2)\u2212i |", {{-1, cnumber(fraction(1, 2), -1)}}},
      {"[\u22121; 6/\u22124]", {{-1}, {fraction(-3, 2)}}},
      {"[[1 \u2212 2*I]]", {{cnumber(1, -2)}}},
  };
  for (const row& c : cases) {
    SCOPED_TRACE(c.text);
    const cli::input_result r = cli::read_matrices(c.text);
    ASSERT_FALSE(r.error) << r.error->message;
    ASSERT_EQ(r.matrices.size(), 1u);
    EXPECT_EQ(r.matrices[0].value, c.expected);
  }
  // Blanks join the parts of an entry only beside an operator.
  const char* refused[] = {"[[1 2]]", "[[2 I]]", "1 + 2*I",     "[[2*I*3]]", "[[I I]]",
                           "[[*I]]",  "2+*I",    "[[1 + * I]]", "[[2*I/]]",  "[[I*2]]"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(cli::read_matrices(text).error);
  }
}

// SymPy reads Matrix([1, 2, 3]) as a column; it was read as a row.
TEST(Reader, SympyMatrixOfOneListIsAColumn) {
  const cli::input_result r = cli::read_matrices("Matrix([1, 2, 3/4])");
  ASSERT_FALSE(r.error) << r.error->message;
  ASSERT_EQ(r.matrices.size(), 1u);
  EXPECT_EQ(r.matrices[0].value, (matrix{{1}, {2}, {fraction(3, 4)}}));
  // A MATLAB list stays a row.
  const cli::input_result row = cli::read_matrices("[1, 2, 3]");
  ASSERT_FALSE(row.error) << row.error->message;
  EXPECT_EQ(row.matrices[0].value, (matrix{{1, 2, 3}}));
  EXPECT_TRUE(cli::read_matrices("Matrix([1 | 2])").error);
}

// "|" was read only in plain rows, and the boxed layout the calculator
// writes for [A | b] ("||") did not read back.
TEST(Reader, ABarMarksTheColumnsOfBInEveryForm) {
  const matrix expected = {{1, 1, 1, 2}, {1, 2, 3, 3}, {2, 3, 4, 7}};
  const char* forms[] = {
      "[1 1 1 | 2; 1 2 3 | 3; 2 3 4 | 7]",
      "[1, 1, 1 |2\n 1 2 3| 3\n 2 3 4 | 7]",
      "[[1, 1, 1 | 2], [1, 2, 3 | 3], [2, 3, 4 | 7]]",
      "Matrix([[1, 1, 1, | 2], [1, 2, 3, | 3], [2, 3, 4, | 7]])",
      "| 1 | 1 | 1 || 2 |\n| 1 | 2 | 3 || 3 |\n| 2 | 3 | 4 || 7 |\n",
      "1 1 1 | 2\n1 2 3 | 3\n2 3 4 | 7\n",
  };
  for (const char* text : forms) {
    SCOPED_TRACE(text);
    const cli::input_result r = cli::read_matrices(text);
    ASSERT_FALSE(r.error) << r.error->message;
    ASSERT_EQ(r.matrices.size(), 1u);
    EXPECT_EQ(r.matrices[0].value, expected);
    EXPECT_EQ(r.matrices[0].bar, 3);
  }
  struct row {
    const char* text;
    long long column;
    const char* says;
  };
  const row errors[] = {
      {"[1 2 | 3; 4 | 5 6]", 11, "not after entry 2"},
      {"[1 2 | 3; 4 5 6]", 11, "no '|' in this row"},
      {"[[1, 2], [3 | 4]]", 10, "a '|' in this row but none"},
      {"[1 2 |]", 6, "both sides"},
      {"[[| 1]]", 3, "both sides"},
      {"[1 | 2 | 3]", 8, "a second '|'"},
      {"| 1 || 2 |\n| 3 | 4 |\n", 1, "no '|' in this row"},
      {"|| 1 |\n", 2, "both sides"},
  };
  for (const row& c : errors) {
    SCOPED_TRACE(c.text);
    const cli::input_result r = cli::read_matrices(c.text);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->where.column, c.column);
    EXPECT_NE(r.error->message.find(c.says), std::string::npos) << r.error->message;
  }
}

// "[[]]" was read as 1 x 0 where "[]" was refused: no form gives a matrix
// with no entries.
TEST(Reader, AMatrixWithNoEntriesIsRefusedInEveryForm) {
  struct row {
    const char* text;
    long long column;
    const char* says;
  };
  const row cases[] = {
      {"[]", 1, "a matrix with no entries"},         {"[[]]", 1, "a matrix with no entries"},
      {"Matrix([])", 1, "a matrix with no entries"}, {"[[], ]", 1, "a matrix with no entries"},
      {"[;;]", 1, "a matrix with no entries"},       {"|\n", 1, "a row with no entries"},
      {"[[], [1]]", 2, "a row with no entries"},     {"[[1], []]", 8, "0 entries, the first 1"},
  };
  for (const row& c : cases) {
    SCOPED_TRACE(c.text);
    const cli::input_result r = cli::read_matrices(c.text);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->where.line, 1);
    EXPECT_EQ(r.error->where.column, c.column);
    EXPECT_NE(r.error->message.find(c.says), std::string::npos) << r.error->message;
  }
}

// A matrix of small entries, whole, rational or Gaussian, with zero rows
// and repeated rows now and then so that the ranks vary.
matrix random_matrix(std::mt19937_64& gen, long long rows, long long cols) {
  std::uniform_int_distribution<int> small(-4, 4);
  std::uniform_int_distribution<int> kind(0, 5);
  matrix m(rows, cols);
  for (long long r = 0; r < rows; ++r) {
    const int how = kind(gen);
    for (long long c = 0; c < cols; ++c) {
      if (how == 0) continue;  // a zero row
      if (how == 1 && r > 0) {
        m.set_entry(r, c, 2 * m.get_entry(r - 1, c));  // a multiple of the row above
        continue;
      }
      cnumber z(small(gen), how == 2 ? small(gen) : 0);
      if (how == 3) z = z / fraction(small(gen) == 0 ? 3 : 2);
      if (kind(gen) == 0) z = 0;  // zeros where a pivot might have been
      m.set_entry(r, c, z);
    }
  }
  return m;
}

// One step of a traced elimination as it was handed on, the matrix after it
// copied.
struct shown_step {
  cli::row_operation op;
  matrix after{0, 0};
  cnumber det_factor;
};

// The elimination of a with every step kept.
cli::elimination_trace gauss_jordan_kept(const matrix& a, long long pivot_cols,
                                         std::vector<shown_step>& steps) {
  return cli::gauss_jordan(
      a, pivot_cols, [&](const cli::row_operation& op, const matrix& after, const cnumber& d) {
        steps.push_back(shown_step{op, copy_of(after), d});
      });
}

// The hand elimination gives the library's answers: the same reduced form,
// rank, determinant, inverse and solutions.
TEST(Steps, AgreeWithTheLibrary) {
  std::mt19937_64 gen(20240611);
  std::uniform_int_distribution<long long> size(1, 5);
  for (int round = 0; round < 400; ++round) {
    const long long rows = size(gen);
    const long long cols = round % 2 == 0 ? rows : size(gen);
    const matrix a = random_matrix(gen, rows, cols);
    std::ostringstream shown;
    shown << a;
    SCOPED_TRACE(shown.str());

    std::vector<shown_step> steps;
    const cli::elimination_trace t = gauss_jordan_kept(a, cols, steps);
    ASSERT_TRUE(t.fits);
    EXPECT_EQ(t.result, rref(a).value);
    EXPECT_EQ(static_cast<long long>(t.pivots.size()), rank(a));
    EXPECT_EQ(t.pivots, rref_with_pivots(a).pivots);
    // Each step's matrix is the one before it with its operation done.
    matrix before = copy_of(a);
    for (const shown_step& s : steps) {
      matrix expected = copy_of(before);
      const vector target = before[s.op.target];
      const vector source = before[s.op.source];
      for (long long c = 0; c < cols; ++c) {
        if (s.op.what == cli::row_operation::kind::swap) {
          expected.set_entry(s.op.target, c, source.get_entry(c));
          expected.set_entry(s.op.source, c, target.get_entry(c));
        } else if (s.op.what == cli::row_operation::kind::scale) {
          expected.set_entry(s.op.target, c, s.op.factor * target.get_entry(c));
        } else {
          expected.set_entry(s.op.target, c,
                             target.get_entry(c) + s.op.factor * source.get_entry(c));
        }
      }
      EXPECT_EQ(s.after, expected);
      before = copy_of(s.after);
    }

    if (rows == cols) {
      EXPECT_EQ(cli::traced_determinant(t), determinant(a));
      const cli::elimination_trace inv = cli::gauss_jordan(hstack(a, identity(rows)), rows);
      const matrix_result library = inverse(a);
      if (static_cast<long long>(inv.pivots.size()) == rows) {
        ASSERT_EQ(library.status, outcome::exact);
        EXPECT_EQ(submatrix(inv.result, 0, rows, rows, rows), library.value);
      } else {
        EXPECT_EQ(library.status, outcome::singular);
      }
    }

    const matrix b = random_matrix(gen, rows, 1 + round % 2);
    const cli::read_off_result x = cli::read_off(cli::gauss_jordan(hstack(a, b), cols), cols);
    const matrix_result library = solve(a, b);
    EXPECT_EQ(x.status, library.status);
    if (x.status != outcome::inconsistent) {
      EXPECT_EQ(x.particular, library.value);
      EXPECT_EQ(x.directions, general_solution(a, b).directions);
    }
  }
}

TEST(Steps, ARowWithNoPairStopsTheElimination) {
  const matrix a = {{3, 1}, {1, 9223372036854775807LL}};
  std::vector<shown_step> steps;
  const cli::elimination_trace t = gauss_jordan_kept(a, 2, steps);
  EXPECT_FALSE(t.fits);
  ASSERT_EQ(steps.size(), 2u);  // R1 <- (1/3) R1, then R2 <- R2 - R1 has no pair
  EXPECT_FALSE(steps[1].after.get_entry(1, 1).has_value());
}

TEST(Output, LatexAndCaptions) {
  struct row {
    cnumber z;
    const char* latex;
  };
  const row numbers[] = {
      {0, "0"},
      {-2, "-2"},
      {fraction(3, 4), "\\frac{3}{4}"},
      {fraction(-1, 2), "-\\frac{1}{2}"},
      {cnumber(0, 1), "i"},
      {cnumber(0, -1), "-i"},
      {cnumber(fraction(1, 2), fraction(-1, 3)), "\\frac{1}{2} - \\frac{1}{3}i"},
      {cnumber(2, 3), "2 + 3i"},
  };
  for (const row& c : numbers) {
    SCOPED_TRACE(c.latex);
    EXPECT_EQ(cli::latex_of(c.z), c.latex);
  }
  // Prose for \text{}: every character LaTeX treats as special escaped.
  EXPECT_EQ(cli::latex_text("{0} & 50% #1 a_b $x$ x^2 ~ \\"),
            "\\{0\\} \\& 50\\% \\#1 a\\_b \\$x\\$ x\\textasciicircum{}2 "
            "\\textasciitilde{} \\textbackslash{}");
  using kind = cli::row_operation::kind;
  EXPECT_EQ(cli::caption_text({kind::add, 1, 0, -3}), "R2 \u2190 R2 \u2212 3\u00b7R1");
  EXPECT_EQ(cli::caption_text({kind::add, 2, 1, 1}), "R3 \u2190 R3 + R2");
  EXPECT_EQ(cli::caption_text({kind::add, 0, 1, cnumber(1, -1)}), "R1 \u2190 R1 + (1-i)\u00b7R2");
  EXPECT_EQ(cli::caption_text({kind::swap, 0, 2, 1}), "R1 \u2194 R3");
  EXPECT_EQ(cli::caption_text({kind::scale, 1, 1, fraction(1, 2)}), "R2 \u2190 (1/2)\u00b7R2");
  EXPECT_EQ(cli::caption_latex({kind::add, 1, 0, fraction(-3, 2)}),
            "R_{2} \\leftarrow R_{2} - \\frac{3}{2} R_{1}");
}

}  // namespace
