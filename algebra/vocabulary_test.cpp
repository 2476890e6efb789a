// The vocabulary over the algebra: matrices from braces, blocks and
// products of blocks; pivots, the four subspaces, every solution, LU,
// adjugate and powers. Their outcomes on the edge shapes, answers checked
// by hand, and past the sizes of the exact engines (16) the identities the
// answers must meet.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "../matrices/matrix_text.hpp"
#include "algebra.hpp"

namespace {

using testing_support::text;
using shape = std::pair<long long, long long>;

// The layout text of a 0 x 3 matrix and of a 0 x 0 one is the same empty string, so the tests
// compare shapes on their own, next to the text or the entries.
shape shape_of(const matrix& m) { return {m.get_num_rows(), m.get_num_cols()}; }

// Denominator 0: a fraction for which has_value() is false. Put into an input, it stands for an
// entry whose number is already lost.
const fraction none(1, 0);
// The largest power of two a long long holds. Doubling it overflows, since 2^63 is one past
// LLONG_MAX, while -2^62 doubled is exactly LLONG_MIN; the overflow cases below are built on this
// asymmetry.
const long long two_62 = 1LL << 62;

// Guards the identity checks: a product is compared only for what it proves once each of its
// entries is a number. It looks at both parts through cnumber's has_value() and is true for a
// matrix with no entries.
bool all_have_value(const matrix& m) {
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    for (long long j = 0; j < m.get_num_cols(); ++j) {
      if (!m.get_entry(i, j).has_value()) return false;
    }
  }
  return true;
}

// Exactly one 1 in every row and every column, zeros elsewhere.
bool is_permutation_matrix(const matrix& p) {
  const long long n = p.get_num_rows();
  // Has to come before the counting: in_column has one slot for each row, so a matrix with more
  // columns than rows would index past its end.
  if (p.get_num_cols() != n) return false;
  std::vector<int> in_column(static_cast<std::size_t>(n), 0);
  for (long long i = 0; i < n; ++i) {
    int in_row = 0;
    for (long long j = 0; j < n; ++j) {
      const cnumber z = p.get_entry(i, j);
      if (z == 0) continue;
      // An entry that is neither 0 nor 1 settles the answer at once, so the two counters below
      // count ones and nothing else.
      if (!(z == 1)) return false;
      ++in_row;
      ++in_column[static_cast<std::size_t>(j)];
    }
    if (in_row != 1) return false;
  }
  // The row counts are not enough: {{1, 0}, {1, 0}} has a single 1 in each row, but its columns
  // count 2 and 0.
  for (const int count : in_column) {
    if (count != 1) return false;
  }
  return true;
}

// The entries below the diagonal are left unexamined, because any multiplier may stand there. A 0
// x 0 matrix passes, which the factorization of a matrix without rows needs.
bool is_unit_lower_triangular(const matrix& l) {
  const long long n = l.get_num_rows();
  if (l.get_num_cols() != n) return false;
  for (long long i = 0; i < n; ++i) {
    if (!(l.get_entry(i, i) == 1)) return false;
    for (long long j = i + 1; j < n; ++j) {
      if (!(l.get_entry(i, j) == 0)) return false;
    }
  }
  return true;
}

// Each row's first nonzero entry right of the row above's; zero rows last.
bool is_row_echelon(const matrix& u) {
  // Starting at -1 lets the first row have its leading entry in column 0, since 0 > -1.
  long long previous = -1;
  bool zero_seen = false;
  for (long long i = 0; i < u.get_num_rows(); ++i) {
    long long lead = 0;
    while (lead < u.get_num_cols() && u.get_entry(i, lead) == 0) ++lead;
    // The scan ran off the row without a nonzero entry, so this is a zero row. In a matrix without
    // columns each row ends up here, and the answer is true.
    if (lead == u.get_num_cols()) {
      zero_seen = true;
      continue;
    }
    // Two ways to fail: a nonzero row below a zero row, or a lead that does not move right. {{0,
    // 1, 2, 3}, {0, 0, 0, 1}, {0, 0, 0, 0}} has leads 1 and 3 and then a zero row, so it passes;
    // leads 1 and 1 would not.
    if (zero_seen || lead <= previous) return false;
    previous = lead;
  }
  return true;
}

// For a matrix in row echelon form this count is its rank, which is how the tests further down use
// it on the factor u.
long long nonzero_rows(const matrix& u) {
  long long count = 0;
  for (long long i = 0; i < u.get_num_rows(); ++i) {
    for (long long j = 0; j < u.get_num_cols(); ++j) {
      if (!(u.get_entry(i, j) == 0)) {
        ++count;
        // One nonzero entry is enough; going on would count the same row again for each further
        // one.
        break;
      }
    }
  }
  return count;
}

// Exchanges rows x and y in the columns first_col up to, but not including, end_col. The limited
// range is what lets the elimination move the multipliers in l without disturbing the diagonal of
// ones.
void swap_rows(matrix& m, long long x, long long y, long long first_col, long long end_col) {
  for (long long j = first_col; j < end_col; ++j) {
    const cnumber t = m.get_entry(x, j);
    m.set_entry(x, j, m.get_entry(y, j));
    m.set_entry(y, j, t);
  }
}

// The elimination by hand, written out here in exact entries: columns left
// to right, the first row at or below the current one with a nonzero entry
// in the column as the pivot, the rows below it cleared. too_large where a
// step's value has no 64-bit pair.
lu_result hand_lu(const matrix& a) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  // p starts as zeros and is filled at the very end, l starts as the identity so that its diagonal
  // is already right, and u starts as a copy because the elimination overwrites it in place.
  lu_result out{outcome::exact, matrix(rows, rows), identity(rows), copy_of(a)};
  // order[q] is the row of a that now stands at position q. Swaps are recorded here and turned
  // into p once, after the elimination.
  std::vector<long long> order;
  for (long long q = 0; q < rows; ++q) order.push_back(q);
  long long r = 0;
  // r counts the pivots found and c the columns tried. A column without a pivot advances c alone,
  // so the two part on matrices with dependent or zero columns.
  for (long long c = 0; c < cols && r < rows; ++c) {
    // Taking the first nonzero entry, not the largest, makes the factors unique to this rule, so
    // they can be compared entry by entry with those of lu.
    long long k = r;
    while (k < rows && out.u.get_entry(k, c) == 0) ++k;
    if (k == rows) continue;
    if (k != r) {
      swap_rows(out.u, k, r, 0, cols);
      // Stopping before column r keeps the ones on the diagonal in place. For {{1, 1, 1}, {2, 2,
      // 5}, {3, 4, 6}} the first step stores 2 and 3 in column 0; the second column then needs
      // rows 1 and 2 exchanged, and column 0 of l becomes 1, 3, 2.
      swap_rows(out.l, k, r, 0, r);  // the multipliers found so far go with their rows
      std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(r)]);
    }
    for (long long i = r + 1; i < rows; ++i) {
      // Has to be kept in a variable before the row is updated, since the loop below overwrites
      // entry (i, c), from which it is computed.
      const cnumber factor = out.u.get_entry(i, c) / out.u.get_entry(r, c);
      if (!factor.has_value())
        return lu_result{outcome::too_large, matrix(0, 0), matrix(0, 0), matrix(0, 0)};
      // The column is r, not c: multipliers are stored by pivot number. In {{1, 2, 3, 4}, {2, 4,
      // 7, 9}} the second pivot stands in column 2, but multipliers for it would go to column 1 of
      // l.
      out.l.set_entry(i, r, factor);
      // Starting at column 0 is harmless, because the pivot row is zero left of c. At j = c the
      // difference is exactly 0, which is what clears the column.
      for (long long j = 0; j < cols; ++j) {
        const cnumber v = out.u.get_entry(i, j) - factor * out.u.get_entry(r, j);
        // A single value that does not fit ends the elimination, even if later steps would have
        // brought the numbers back into range. Callers with such matrices pass by_hand = false to
        // expect_factorization.
        if (!v.has_value())
          return lu_result{outcome::too_large, matrix(0, 0), matrix(0, 0), matrix(0, 0)};
        out.u.set_entry(i, j, v);
      }
    }
    ++r;
  }
  // Row q of p * a is then row order[q] of a, the direction that p a = l u requires. With order 0,
  // 2, 1 the ones go to (0, 0), (1, 2) and (2, 1).
  for (long long q = 0; q < rows; ++q) out.p.set_entry(q, order[static_cast<std::size_t>(q)], 1);
  return out;
}

// p a == l u with p a permutation, l unit lower triangular and u in row
// echelon form; and, where by_hand, the three the hand elimination's.
void expect_factorization(const matrix& a, const lu_result& f, bool by_hand = true) {
  const long long rows = a.get_num_rows();
  // A failed ASSERT leaves this helper but not the test that called it. Status and shapes are
  // asserted first, because the products and entry checks below presuppose factors of the right
  // size.
  ASSERT_EQ(f.status, outcome::exact);
  ASSERT_EQ(shape_of(f.p), shape(rows, rows));
  ASSERT_EQ(shape_of(f.l), shape(rows, rows));
  ASSERT_EQ(shape_of(f.u), shape_of(a));
  EXPECT_TRUE(is_permutation_matrix(f.p));
  EXPECT_TRUE(is_unit_lower_triangular(f.l));
  EXPECT_TRUE(is_row_echelon(f.u));
  const matrix pa = f.p * a;
  // Multiplying by a permutation just picks rows of a, so an entry without a value here means that
  // the input or p was not what it should be, and the comparison below would prove little.
  EXPECT_TRUE(all_have_value(pa));
  EXPECT_EQ(pa, f.l * f.u);
  // The identity p a = l u holds for more than one triple: another pivot choice gives another p,
  // and where the rank runs out the last columns of l meet only zero rows of u. Comparing with the
  // hand elimination pins down one answer.
  if (!by_hand) return;
  const lu_result hand = hand_lu(a);
  ASSERT_EQ(hand.status, outcome::exact);
  EXPECT_EQ(f.p, hand.p);
  EXPECT_EQ(f.l, hand.l);
  EXPECT_EQ(f.u, hand.u);
}

// The factorization the elimination modulo primes gives by itself: the
// same as lu's.
void expect_modular_factorization(const matrix& a, const lu_result& f) {
  // Starts out as a failure with empty factors, so the exact status and the factors checked below
  // must have been written by the call.
  lu_result modular{outcome::too_large, matrix(0, 0), matrix(0, 0), matrix(0, 0)};
  ASSERT_TRUE(exact_linalg::detail::lu_by_residues(a, modular));
  EXPECT_EQ(modular.status, outcome::exact);
  EXPECT_EQ(modular.p, f.p);
  EXPECT_EQ(modular.l, f.l);
  EXPECT_EQ(modular.u, f.u);
}

// ---------------------------------------------------------------------------
// Braces.

TEST(Braces, EntriesOfEveryKind) {
  // One brace list mixes int, long long, fraction and cnumber, so each kind has to convert to an
  // entry on its own. cnumber(0, 1) is i.
  const matrix a = {{1, 2LL}, {fraction(1, 2), cnumber(0, 1)}};
  ASSERT_EQ(shape_of(a), shape(2, 2));
  EXPECT_EQ(a.get_entry(0, 0), cnumber(1, 0));
  EXPECT_EQ(a.get_entry(0, 1), cnumber(2, 0));
  EXPECT_EQ(a.get_entry(1, 0), cnumber(fraction(1, 2), fraction()));
  EXPECT_EQ(a.get_entry(1, 1), cnumber(0, 1));
  EXPECT_EQ(text(a), "| 1 | 2 |\n| (1/2) | i |");

  // The two ends of the long long range must come through the braces unchanged; LLONG_MIN matters
  // in particular, as its absolute value does not fit in a long long.
  const matrix edges = {{LLONG_MAX, LLONG_MIN, -1LL},
                        {cnumber(fraction(-1, 3), fraction(2, 5)), 0, none}};
  ASSERT_EQ(shape_of(edges), shape(2, 3));
  EXPECT_EQ(edges.get_entry(0, 0), cnumber(LLONG_MAX, 0));
  EXPECT_EQ(edges.get_entry(0, 1), cnumber(LLONG_MIN, 0));
  EXPECT_EQ(edges.get_entry(0, 2), cnumber(-1, 0));
  EXPECT_EQ(edges.get_entry(1, 0), cnumber(fraction(-1, 3), fraction(2, 5)));
  EXPECT_EQ(edges.get_entry(1, 1), cnumber(0, 0));
  EXPECT_FALSE(edges.get_entry(1, 2).get_r().has_value());  // a 1/0 entry is held as written
  EXPECT_TRUE(edges.get_entry(1, 2).get_i() == 0);

  // Each row's entries are entries: {2, 3} is two of them, not 2 + 3i.
  const matrix pair_row = {{2, 3}};
  EXPECT_EQ(text(pair_row), "| 2 | 3 |");
  const matrix one_entry = {{cnumber(2, 3)}};
  EXPECT_EQ(text(one_entry), "| 2+3i |");
  // The inner 2 was written as 2LL in the first matrix: the integer type of a brace entry must not
  // affect equality.
  EXPECT_EQ(a, (matrix{{1, 2}, {fraction(1, 2), cnumber(0, 1)}}));
}

TEST(Braces, ShapesAndTheParenForm) {
  // Rows of unequal length give 0 x 0, whichever row is the odd one out, and an empty row counts
  // as a length of 0. Negative sizes in the paren form become 0 on their own side only, so
  // matrix(-1, 3) is still 3 columns wide.
  const struct {
    const char* name;
    matrix m;
    shape expected;
  } cases[] = {
      {"{}", {}, {0, 0}},
      {"{{}}", {{}}, {1, 0}},
      {"{{}, {}, {}}", {{}, {}, {}}, {3, 0}},
      {"{{1}, {2}} is 2 x 1", {{1}, {2}}, {2, 1}},
      {"{{1, 2}} is 1 x 2", {{1, 2}}, {1, 2}},
      {"{{1, 2, 3}, {4, 5, 6}}", {{1, 2, 3}, {4, 5, 6}}, {2, 3}},
      {"ragged: longer second row", {{1, 2}, {3, 4, 5}}, {0, 0}},
      {"ragged: shorter second row", {{1, 2}, {3}}, {0, 0}},
      {"ragged: an empty row after a full one", {{1}, {}}, {0, 0}},
      {"ragged: a full row after an empty one", {{}, {1}}, {0, 0}},
      {"ragged: the last of many rows", {{1, 2}, {3, 4}, {5, 6}, {7}}, {0, 0}},
      {"matrix(2, 3)", matrix(2, 3), {2, 3}},
      {"matrix(3, 0)", matrix(3, 0), {3, 0}},
      {"matrix(0, 3)", matrix(0, 3), {0, 3}},
      {"matrix(-1, 3)", matrix(-1, 3), {0, 3}},
      {"matrix(2, -3)", matrix(2, -3), {2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape_of(c.m), c.expected);
  }
  const matrix column = {{1}, {2}};
  EXPECT_EQ(column.get_entry(0, 0), cnumber(1, 0));
  EXPECT_EQ(column.get_entry(1, 0), cnumber(2, 0));
  EXPECT_EQ(text(column), "| 1 |\n| 2 |");
  const matrix zeros(2, 3);  // the paren form: zeros, not the entries 2 and 3
  // A zero entry is laid out as a blank cell, which is why six zeros show up as bars and spaces.
  EXPECT_EQ(text(zeros), "|  |  |  |\n|  |  |  |");
  EXPECT_EQ(zeros, (matrix{{0, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(text(matrix{{}}), "");
}

// ---------------------------------------------------------------------------
// Blocks.

TEST(Blocks, Submatrix) {
  const matrix a = {{1, 2, 3}, {4, 5, 6}, {7, 8, cnumber(9, 1)}};
  // The arguments are first row, first column, number of rows and number of columns. A block may
  // start right at the edge if it is empty there (3 + 0 <= 3), but not past it (4). The LLONG_MAX
  // cases have a start or a count whose sum with the other would overflow, and must still give 0 x
  // 0.
  const struct {
    const char* name;
    matrix got;
    shape expected_shape;
    const char* layout;
  } cases[] = {
      {"the whole",
       submatrix(a, 0, 0, 3, 3),
       {3, 3},
       "| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n| 7 | 8 | 9+i |"},
      {"bottom right", submatrix(a, 1, 1, 2, 2), {2, 2}, "| 5 | 6 |\n| 8 | 9+i |"},
      {"a column", submatrix(a, 0, 1, 3, 1), {3, 1}, "| 2 |\n| 5 |\n| 8 |"},
      {"a row", submatrix(a, 2, 0, 1, 3), {1, 3}, "| 7 | 8 | 9+i |"},
      {"one entry", submatrix(a, 2, 2, 1, 1), {1, 1}, "| 9+i |"},
      {"no rows, at the bottom edge", submatrix(a, 3, 0, 0, 3), {0, 3}, ""},
      {"no columns, at the right edge", submatrix(a, 0, 3, 3, 0), {3, 0}, "\n|\n|"},
      {"nothing, at the corner", submatrix(a, 3, 3, 0, 0), {0, 0}, ""},
      {"no rows, inside", submatrix(a, 1, 1, 0, 2), {0, 2}, ""},
      {"rows past the bottom", submatrix(a, 2, 0, 2, 1), {0, 0}, ""},
      {"columns past the right", submatrix(a, 0, 1, 1, 3), {0, 0}, ""},
      {"starting past the edge, empty", submatrix(a, 4, 0, 0, 1), {0, 0}, ""},
      {"negative first row", submatrix(a, -1, 0, 1, 1), {0, 0}, ""},
      {"negative first column", submatrix(a, 0, -1, 1, 1), {0, 0}, ""},
      {"negative rows", submatrix(a, 1, 0, -1, 1), {0, 0}, ""},
      {"negative columns", submatrix(a, 0, 1, 1, -1), {0, 0}, ""},
      {"first_row = LLONG_MAX", submatrix(a, LLONG_MAX, 0, 1, 1), {0, 0}, ""},
      {"first_row = LLONG_MAX, no rows", submatrix(a, LLONG_MAX, 0, 0, 1), {0, 0}, ""},
      {"first_col = LLONG_MAX", submatrix(a, 0, LLONG_MAX, 1, 1), {0, 0}, ""},
      {"rows = LLONG_MAX", submatrix(a, 1, 0, LLONG_MAX, 1), {0, 0}, ""},
      {"cols = LLONG_MAX", submatrix(a, 0, 1, 1, LLONG_MAX), {0, 0}, ""},
      {"LLONG_MIN", submatrix(a, LLONG_MIN, LLONG_MIN, 1, 1), {0, 0}, ""},
      {"of 0 x 0", submatrix(matrix(0, 0), 0, 0, 0, 0), {0, 0}, ""},
      {"of 0 x 5, columns 2..4", submatrix(matrix(0, 5), 0, 2, 0, 3), {0, 3}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The text alone cannot tell a valid 0 x 3 block from a refused one of 0 x 0, since both are
    // empty strings; the shape decides.
    EXPECT_EQ(shape_of(c.got), c.expected_shape);
    EXPECT_EQ(text(c.got), c.layout);
  }
}

TEST(Blocks, StackingSideBySideAndAbove) {
  const matrix column = {{1}, {2}};
  const matrix square = {{3, 4}, {5, cnumber(0, 1)}};
  const matrix row = {{7, 8}};
  // The side that is joined must agree exactly, even for empty operands: 2 x 0 beside a 2 x 2
  // matrix changes nothing, while 0 x 0 beside it is a mismatch. The other side adds up, and
  // LLONG_MAX + 1 columns do not fit, which gives 0 x 0 as well.
  const struct {
    const char* name;
    matrix got;
    shape expected_shape;
    const char* layout;
  } cases[] = {
      {"hstack", hstack(column, square), {2, 3}, "| 1 | 3 | 4 |\n| 2 | 5 | i |"},
      {"hstack, other order", hstack(square, column), {2, 3}, "| 3 | 4 | 1 |\n| 5 | i | 2 |"},
      {"hstack, rows differ", hstack(column, row), {0, 0}, ""},
      {"hstack, 2 x 0 first", hstack(matrix(2, 0), square), {2, 2}, "| 3 | 4 |\n| 5 | i |"},
      {"hstack, 2 x 0 last", hstack(square, matrix(2, 0)), {2, 2}, "| 3 | 4 |\n| 5 | i |"},
      {"hstack, 0 x 0 beside 2 rows", hstack(matrix(0, 0), square), {0, 0}, ""},
      {"hstack, 0 x 2 and 0 x 3", hstack(matrix(0, 2), matrix(0, 3)), {0, 5}, ""},
      {"hstack, 3 x 0 and 3 x 0", hstack(matrix(3, 0), matrix(3, 0)), {3, 0}, "\n|\n|"},
      {"hstack, 0 x 0 twice", hstack(matrix(0, 0), matrix(0, 0)), {0, 0}, ""},
      {"hstack, columns overflow", hstack(matrix(0, LLONG_MAX), matrix(0, 1)), {0, 0}, ""},
      {"vstack", vstack(row, square), {3, 2}, "| 7 | 8 |\n| 3 | 4 |\n| 5 | i |"},
      {"vstack, other order", vstack(square, row), {3, 2}, "| 3 | 4 |\n| 5 | i |\n| 7 | 8 |"},
      {"vstack, columns differ", vstack(column, square), {0, 0}, ""},
      {"vstack, 0 x 2 first", vstack(matrix(0, 2), square), {2, 2}, "| 3 | 4 |\n| 5 | i |"},
      {"vstack, 0 x 2 last", vstack(square, matrix(0, 2)), {2, 2}, "| 3 | 4 |\n| 5 | i |"},
      {"vstack, 0 x 0 above 1 column", vstack(matrix(0, 0), column), {0, 0}, ""},
      {"vstack, 3 x 0 and 2 x 0", vstack(matrix(3, 0), matrix(2, 0)), {5, 0}, "\n|\n|\n|\n|"},
      {"vstack, 0 x 4 and 0 x 4", vstack(matrix(0, 4), matrix(0, 4)), {0, 4}, ""},
      {"vstack, 0 x 0 twice", vstack(matrix(0, 0), matrix(0, 0)), {0, 0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape_of(c.got), c.expected_shape);
    EXPECT_EQ(text(c.got), c.layout);
  }
  // Blocks taken apart and put back.
  const matrix a = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  // Each line cuts a along columns, rows or both and joins the parts again; the offsets and sizes
  // have to meet without gap or overlap for the result to equal a.
  EXPECT_EQ(hstack(submatrix(a, 0, 0, 4, 1), submatrix(a, 0, 1, 4, 2)), a);
  EXPECT_EQ(vstack(submatrix(a, 0, 0, 3, 3), submatrix(a, 3, 0, 1, 3)), a);
  EXPECT_EQ(vstack(hstack(submatrix(a, 0, 0, 2, 2), submatrix(a, 0, 2, 2, 1)),
                   hstack(submatrix(a, 2, 0, 2, 2), submatrix(a, 2, 2, 2, 1))),
            a);
}

TEST(Blocks, KroneckerAndHadamard) {
  const matrix a = {{1, 2}, {3, 4}};
  const matrix b = {{0, 5}, {6, 7}};
  // Each entry of the first operand is replaced by itself times the whole second one. The top row
  // is 1 * (0, 5) followed by 2 * (0, 5), that is 0, 5, 0, 10. The next check swaps the operands
  // and gets a different matrix.
  EXPECT_EQ(kronecker(a, b),
            (matrix{{0, 5, 0, 10}, {6, 7, 12, 14}, {0, 15, 0, 20}, {18, 21, 24, 28}}));
  EXPECT_EQ(kronecker(b, a),
            (matrix{{0, 0, 5, 10}, {0, 0, 15, 20}, {6, 12, 7, 14}, {18, 24, 21, 28}}));
  EXPECT_EQ(kronecker(identity(2), matrix{{cnumber(0, 1)}}), identity(2) * cnumber(0, 1));
  EXPECT_EQ(kronecker(identity(2), identity(3)), identity(6));
  EXPECT_EQ(kronecker(matrix{{fraction(1, 2)}}, a), a * cnumber(fraction(1, 2), fraction()));
  EXPECT_EQ(kronecker(matrix{{1}, {cnumber(0, 1)}}, matrix{{1, 2, 3}}),
            (matrix{{1, 2, 3}, {cnumber(0, 1), cnumber(0, 2), cnumber(0, 3)}}));

  // Rows multiply with rows and columns with columns: 2 x 3 by 4 x 5 is 8 x 15. The operands
  // without rows hold no entries, so column counts near the limit can be tried: 2^40 * 2^40 = 2^80
  // overflows to 0 x 0, while LLONG_MAX * 1 still fits.
  const struct {
    const char* name;
    matrix got;
    shape expected;
  } shapes[] = {
      {"2 x 3 by 4 x 5", kronecker(matrix(2, 3), matrix(4, 5)), {8, 15}},
      {"1 x 3 by 2 x 1", kronecker(matrix(1, 3), matrix(2, 1)), {2, 3}},
      {"2 x 0 by 1 x 2", kronecker(matrix(2, 0), matrix{{1, 2}}), {2, 0}},
      {"0 x 3 by 2 x 2", kronecker(matrix(0, 3), a), {0, 6}},
      {"2 x 2 by 0 x 0", kronecker(a, matrix(0, 0)), {0, 0}},
      {"columns overflow", kronecker(matrix(0, 1LL << 40), matrix(0, 1LL << 40)), {0, 0}},
      {"columns LLONG_MAX by 2", kronecker(matrix(0, LLONG_MAX), matrix(0, 2)), {0, 0}},
      {"columns LLONG_MAX by 1", kronecker(matrix(0, LLONG_MAX), matrix(1, 1)), {0, LLONG_MAX}},
  };
  for (const auto& c : shapes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape_of(c.got), c.expected);
  }

  // 2^62 4 = 2^64 has no pair: that part is 1/0, the others stand.
  const matrix big = {{cnumber(two_62, 1)}};
  const matrix k = kronecker(big, matrix{{4, 1}});
  ASSERT_EQ(shape_of(k), shape(1, 2));
  // The real part 2^62 * 4 is lost, but the imaginary part 1 * 4 = 4 is still there: a part that
  // overflows must not take the other part or the neighbouring entry with it.
  EXPECT_FALSE(k.get_entry(0, 0).get_r().has_value());
  EXPECT_EQ(k.get_entry(0, 0).get_i(), fraction(4));
  EXPECT_EQ(k.get_entry(0, 1), cnumber(two_62, 1));
  // -2^62 2 = -2^63 has one.
  EXPECT_EQ(kronecker(matrix{{-two_62}}, matrix{{2}}), (matrix{{LLONG_MIN}}));

  // The entrywise product.
  const matrix c = {{cnumber(0, 1), 0}, {fraction(1, 3), -1}};
  // Entry by entry: 1 * i = i, 2 * 0 = 0, 3 * (1/3) = 1 and 4 * (-1) = -4.
  EXPECT_EQ(hadamard(a, c), (matrix{{cnumber(0, 1), 0}, {1, -4}}));
  EXPECT_EQ(hadamard(c, a), hadamard(a, c));
  EXPECT_EQ(hadamard(a, identity(2)), (matrix{{1, 0}, {0, 4}}));
  // Unlike a matrix product, both dimensions have to be equal. 0 x 3 with 3 x 0 is refused too,
  // although neither has an entry.
  EXPECT_EQ(shape_of(hadamard(a, matrix(2, 3))), shape(0, 0));
  EXPECT_EQ(shape_of(hadamard(matrix(3, 2), a)), shape(0, 0));
  EXPECT_EQ(shape_of(hadamard(matrix(0, 3), matrix(0, 3))), shape(0, 3));
  EXPECT_EQ(shape_of(hadamard(matrix(3, 0), matrix(3, 0))), shape(3, 0));
  EXPECT_EQ(shape_of(hadamard(matrix(0, 3), matrix(3, 0))), shape(0, 0));
  const matrix h = hadamard(matrix{{two_62, 3}}, matrix{{4, 5}});
  ASSERT_EQ(shape_of(h), shape(1, 2));
  // 2^62 * 4 = 2^64 has no value, while 3 * 5 = 15 beside it is unaffected.
  EXPECT_FALSE(h.get_entry(0, 0).get_r().has_value());
  EXPECT_EQ(h.get_entry(0, 1), cnumber(15, 0));
}

// ---------------------------------------------------------------------------
// Outcomes on the edge shapes.

struct observed {
  // A common form for the different answer types, so that one table can hold the cases of all the
  // functions. It keeps the status and shapes and drops the entries.
  outcome status;
  std::vector<shape> shapes;  // of each matrix the answer holds, in order
};
observed observe(const matrix_result& r) { return {r.status, {shape_of(r.value)}}; }
observed observe(const rref_result& r) { return {r.status, {shape_of(r.value)}}; }
// The particular solution comes first and the directions second; the expected shapes in the table
// depend on this order.
observed observe(const solution_set& s) {
  return {s.status, {shape_of(s.particular), shape_of(s.directions)}};
}
observed observe(const lu_result& f) {
  // The shapes are listed as p, l, u. For a 2 x 3 matrix that is 2 x 2, 2 x 2 and 2 x 3.
  return {f.status, {shape_of(f.p), shape_of(f.l), shape_of(f.u)}};
}

TEST(Vocabulary, OutcomesOnEdgeShapes) {
  const matrix rows0 = matrix(0, 3);
  const matrix cols0 = matrix(3, 0);
  const matrix empty = matrix(0, 0);
  const matrix infinite = {{1, none}, {0, 1}};  // a 1/0 entry
  const matrix wide = {{1, 2, 3}, {4, 5, 6}};
  const matrix singular = {{1, 2}, {2, 4}};
  const matrix invertible = {{2, 1}, {1, 3}};
  // Taking row 0 from row 1 leaves (0, 1, -2 LLONG_MAX), so the rank is 2 with pivots in columns 0
  // and 1. Answers made of the columns of a itself still exist; those that need the last column of
  // the reduced form do not.
  const matrix no_pair = {{1, 0, LLONG_MAX}, {1, 1, -LLONG_MAX}};  // rref holds -2 (2^63 - 1)
  const std::vector<shape> none0 = {{0, 0}};
  // Failures come back with 0 x 0 matrices. A wrong shape is reported whatever the exponent, and a
  // 1/0 entry gives too_large even for power 0. The two overflowing lu cases need 2 LLONG_MAX in u
  // and LLONG_MAX^2 in l, and the adjugate of diag(2^62, 4, 1) needs 2^64. LLONG_MIN as an
  // exponent has no negative in a long long.
  const struct {
    const char* name;
    observed got;
    outcome status;
    std::vector<shape> shapes;
  } cases[] = {
      {"rref_with_pivots 0 x 3", observe(rref_with_pivots(rows0)), outcome::exact, {{0, 3}}},
      {"rref_with_pivots 3 x 0", observe(rref_with_pivots(cols0)), outcome::exact, {{3, 0}}},
      {"rref_with_pivots 0 x 0", observe(rref_with_pivots(empty)), outcome::exact, none0},
      {"rref_with_pivots 1/0", observe(rref_with_pivots(infinite)), outcome::too_large, none0},
      {"rref_with_pivots no pair", observe(rref_with_pivots(no_pair)), outcome::too_large, none0},
      {"column_space 0 x 3", observe(column_space(rows0)), outcome::exact, {{0, 0}}},
      {"column_space 3 x 0", observe(column_space(cols0)), outcome::exact, {{3, 0}}},
      {"column_space 0 x 0", observe(column_space(empty)), outcome::exact, none0},
      {"column_space 1/0", observe(column_space(infinite)), outcome::too_large, none0},
      {"column_space, rref with no pair", observe(column_space(no_pair)), outcome::exact, {{2, 2}}},
      {"column_space of zeros", observe(column_space(matrix(3, 2))), outcome::exact, {{3, 0}}},
      {"row_space 0 x 3", observe(row_space(rows0)), outcome::exact, {{0, 3}}},
      {"row_space 3 x 0", observe(row_space(cols0)), outcome::exact, {{0, 0}}},
      {"row_space 0 x 0", observe(row_space(empty)), outcome::exact, none0},
      {"row_space 1/0", observe(row_space(infinite)), outcome::too_large, none0},
      {"row_space no pair", observe(row_space(no_pair)), outcome::too_large, none0},
      {"row_space of zeros", observe(row_space(matrix(3, 2))), outcome::exact, {{0, 2}}},
      {"left_nullspace 0 x 3", observe(left_nullspace(rows0)), outcome::exact, {{0, 0}}},
      {"left_nullspace 3 x 0", observe(left_nullspace(cols0)), outcome::exact, {{3, 3}}},
      {"left_nullspace 0 x 0", observe(left_nullspace(empty)), outcome::exact, none0},
      {"left_nullspace 1/0", observe(left_nullspace(infinite)), outcome::too_large, none0},
      {"left_nullspace, full row rank", observe(left_nullspace(no_pair)), outcome::exact, {{2, 0}}},
      {"left_nullspace of zeros", observe(left_nullspace(matrix(3, 2))), outcome::exact, {{3, 3}}},
      {"general_solution 0 x 3",
       observe(general_solution(rows0, matrix(0, 1))),
       outcome::not_unique,
       {{3, 1}, {3, 3}}},
      {"general_solution 3 x 0, b = 0",
       observe(general_solution(cols0, matrix(3, 2))),
       outcome::exact,
       {{0, 2}, {0, 0}}},
      {"general_solution 3 x 0, b != 0",
       observe(general_solution(cols0, matrix{{0}, {1}, {0}})),
       outcome::inconsistent,
       {{0, 0}, {0, 0}}},
      {"general_solution 0 x 0",
       observe(general_solution(empty, matrix(0, 1))),
       outcome::exact,
       {{0, 1}, {0, 0}}},
      {"general_solution 1/0 in a",
       observe(general_solution(infinite, matrix{{1}, {1}})),
       outcome::too_large,
       {{0, 0}, {0, 0}}},
      {"general_solution 1/0 in b",
       observe(general_solution(invertible, matrix{{none}, {1}})),
       outcome::too_large,
       {{0, 0}, {0, 0}}},
      {"general_solution 1/0 in b, wide a",
       observe(general_solution(wide, matrix{{none}, {1}})),
       outcome::too_large,
       {{0, 0}, {0, 0}}},
      {"general_solution rows differ",
       observe(general_solution(invertible, matrix{{1}})),
       outcome::shape_mismatch,
       {{0, 0}, {0, 0}}},
      {"general_solution inconsistent",
       observe(general_solution(singular, matrix{{3}, {7}})),
       outcome::inconsistent,
       {{0, 0}, {0, 0}}},
      {"general_solution unique",
       observe(general_solution(invertible, matrix{{3}, {4}})),
       outcome::exact,
       {{2, 1}, {2, 0}}},
      {"general_solution many",
       observe(general_solution(wide, matrix{{1}, {1}})),
       outcome::not_unique,
       {{3, 1}, {3, 1}}},
      {"general_solution, nullspace with no pair",
       observe(general_solution(no_pair, matrix(2, 1))),
       outcome::too_large,
       {{0, 0}, {0, 0}}},
      {"lu 0 x 3", observe(lu(rows0)), outcome::exact, {{0, 0}, {0, 0}, {0, 3}}},
      {"lu 3 x 0", observe(lu(cols0)), outcome::exact, {{3, 3}, {3, 3}, {3, 0}}},
      {"lu 0 x 40", observe(lu(matrix(0, 40))), outcome::exact, {{0, 0}, {0, 0}, {0, 40}}},
      {"lu 40 x 0", observe(lu(matrix(40, 0))), outcome::exact, {{40, 40}, {40, 40}, {40, 0}}},
      {"lu 0 x 0", observe(lu(empty)), outcome::exact, {{0, 0}, {0, 0}, {0, 0}}},
      {"lu 1/0", observe(lu(infinite)), outcome::too_large, {{0, 0}, {0, 0}, {0, 0}}},
      {"lu, u with no pair",
       observe(lu(matrix{{1, LLONG_MAX}, {-1, LLONG_MAX}})),
       outcome::too_large,
       {{0, 0}, {0, 0}, {0, 0}}},
      {"lu, l with no pair",
       observe(lu(matrix{{fraction(1, LLONG_MAX), 0}, {LLONG_MAX, 1}})),
       outcome::too_large,
       {{0, 0}, {0, 0}, {0, 0}}},
      {"lu wide", observe(lu(wide)), outcome::exact, {{2, 2}, {2, 2}, {2, 3}}},
      {"adjugate 0 x 3", observe(adjugate(rows0)), outcome::shape_mismatch, none0},
      {"adjugate 3 x 0", observe(adjugate(cols0)), outcome::shape_mismatch, none0},
      {"adjugate 0 x 0", observe(adjugate(empty)), outcome::exact, none0},
      {"adjugate 1/0", observe(adjugate(infinite)), outcome::too_large, none0},
      {"adjugate 1 x 1 of 1/0", observe(adjugate(matrix{{none}})), outcome::too_large, none0},
      {"adjugate wide", observe(adjugate(wide)), outcome::shape_mismatch, none0},
      {"adjugate singular", observe(adjugate(singular)), outcome::exact, {{2, 2}}},
      {"adjugate with no pair", observe(adjugate(matrix{{two_62, 0, 0}, {0, 4, 0}, {0, 0, 1}})),
       outcome::too_large, none0},
      {"power 0 x 3", observe(power(rows0, 2)), outcome::shape_mismatch, none0},
      {"power 3 x 0", observe(power(cols0, 0)), outcome::shape_mismatch, none0},
      {"power wide", observe(power(wide, 1)), outcome::shape_mismatch, none0},
      {"power wide, k = 0", observe(power(wide, 0)), outcome::shape_mismatch, none0},
      {"power wide, k = -1", observe(power(wide, -1)), outcome::shape_mismatch, none0},
      {"power 0 x 0, k = 5", observe(power(empty, 5)), outcome::exact, none0},
      {"power 0 x 0, k = -5", observe(power(empty, -5)), outcome::exact, none0},
      {"power 0 x 0, k = LLONG_MIN", observe(power(empty, LLONG_MIN)), outcome::exact, none0},
      {"power 1/0, k = 0", observe(power(infinite, 0)), outcome::too_large, none0},
      {"power 1/0, k = 1", observe(power(infinite, 1)), outcome::too_large, none0},
      {"power 1/0, k = -1", observe(power(infinite, -1)), outcome::too_large, none0},
      {"power singular, k = -1", observe(power(singular, -1)), outcome::singular, none0},
      {"power singular, k = -2", observe(power(singular, -2)), outcome::singular, none0},
      {"power singular, k = LLONG_MIN", observe(power(singular, LLONG_MIN)), outcome::singular,
       none0},
      {"power [0], k = -1", observe(power(matrix{{0}}, -1)), outcome::singular, none0},
      {"power 3 x 3 zeros, k = -1", observe(power(matrix(3, 3), -1)), outcome::singular, none0},
      {"power singular, k = 0", observe(power(singular, 0)), outcome::exact, {{2, 2}}},
      {"power singular, k = 3", observe(power(singular, 3)), outcome::exact, {{2, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.status, c.status);
    // Comparing whole vectors also checks how many matrices an answer holds, not just the size of
    // each.
    EXPECT_EQ(c.got.shapes, c.shapes);
  }
  // The values the empty shapes hold.
  EXPECT_EQ(left_nullspace(cols0).value, identity(3));
  const lu_result tall = lu(cols0);
  EXPECT_EQ(tall.p, identity(3));
  EXPECT_EQ(tall.l, identity(3));
  // No equations at all: the particular solution is zero, all three unknowns are free, and the
  // directions are the unit vectors.
  const solution_set free3 = general_solution(rows0, matrix(0, 1));
  EXPECT_EQ(free3.particular, matrix(3, 1));
  EXPECT_EQ(free3.directions, identity(3));
  EXPECT_TRUE(rref_with_pivots(rows0).pivots.empty());
  EXPECT_TRUE(rref_with_pivots(cols0).pivots.empty());
  EXPECT_TRUE(rref_with_pivots(infinite).pivots.empty());
  // The reduced form of this matrix has two pivots, but its entries do not fit. When the status is
  // too_large, the pivot list is empty along with the value.
  EXPECT_TRUE(rref_with_pivots(no_pair).pivots.empty());
  EXPECT_EQ(power(singular, 0).value, identity(2));
  // Here a * a = 5 a, because a has rank 1 and trace 5. So a^3 = 25 a, which is {{25, 50}, {50,
  // 100}}.
  EXPECT_EQ(power(singular, 3).value, (matrix{{25, 50}, {50, 100}}));
}

// ---------------------------------------------------------------------------
// The reduced form's pivots and the four subspaces.

TEST(Vocabulary, RrefWithPivots) {
  // The pivots are column indices from 0, in increasing order. In the Gaussian case dividing (i,
  // 1) by i gives (1, -i), the second row itself, so the rank is 1 and the pivot is column 0.
  const struct {
    const char* name;
    matrix a;
    matrix expected;
    std::vector<long long> pivots;
  } cases[] = {
      {"a zero column first", {{0, 2, 4}, {0, 1, 3}}, {{0, 1, 0}, {0, 0, 1}}, {1, 2}},
      {"rank 1", {{1, 2, 3}, {2, 4, 6}}, {{1, 2, 3}, {0, 0, 0}}, {0}},
      {"zeros", matrix(2, 3), matrix(2, 3), {}},
      {"the identity", identity(3), identity(3), {0, 1, 2}},
      {"Gaussian, rank 1",
       {{cnumber(0, 1), 1}, {1, cnumber(0, -1)}},
       {{1, cnumber(0, -1)}, {0, 0}},
       {0}},
      {"a skipped column",
       {{fraction(1, 2), 0, 1}, {0, 0, 2}, {0, 0, 0}},
       {{1, 0, 0}, {0, 0, 1}, {0, 0, 0}},
       {0, 2}},
      {"zero rows first", {{0, 0}, {0, 0}, {0, 3}}, {{0, 1}, {0, 0}, {0, 0}}, {1}},
      {"tall, full column rank", {{1, 2}, {3, 4}, {5, 6}}, {{1, 0}, {0, 1}, {0, 0}}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const rref_result r = rref_with_pivots(c.a);
    EXPECT_EQ(r.status, outcome::exact);
    EXPECT_EQ(r.value, c.expected);
    EXPECT_EQ(r.pivots, c.pivots);
    EXPECT_EQ(r.value, rref(c.a).value);
    // There is one pivot for each independent column, so the length of the list must agree with
    // the rank computed separately.
    EXPECT_EQ(static_cast<long long>(r.pivots.size()), rank(c.a));
  }
}

TEST(Vocabulary, TheFourSubspaces) {
  // The column space is given by pivot columns of a itself, the row space by the nonzero rows of
  // the reduced form, and the left nullspace by columns y with y^T a = 0. In the Gaussian case y =
  // (i, 1) gives i * i + 1 = 0; conjugating y would give 1 + 1 = 2.
  const struct {
    const char* name;
    matrix a;
    matrix columns, rows, left;
  } cases[] = {
      {"a zero column first",
       {{0, 2, 4}, {0, 1, 3}},
       {{2, 4}, {1, 3}},
       {{0, 1, 0}, {0, 0, 1}},
       matrix(2, 0)},
      {"rank 1, wide", {{1, 2, 3}, {2, 4, 6}}, {{1}, {2}}, {{1, 2, 3}}, {{-2}, {1}}},
      {"rank 1, tall",
       {{1, 2}, {2, 4}, {3, 6}},
       {{1}, {2}, {3}},
       {{1, 2}},
       {{-2, -3}, {1, 0}, {0, 1}}},
      {"the identity", identity(2), identity(2), identity(2), matrix(2, 0)},
      {"zeros", matrix(3, 2), matrix(3, 0), matrix(0, 2), identity(3)},
      // y^T a, not its conjugate: y = (i, 1).
      {"Gaussian",
       {{cnumber(0, 1), 1}, {1, cnumber(0, -1)}},
       {{cnumber(0, 1)}, {1}},
       {{1, cnumber(0, -1)}},
       {{cnumber(0, 1)}, {1}}},
      {"fractions",
       {{fraction(1, 2), fraction(1, 3)}, {1, fraction(2, 3)}},
       {{fraction(1, 2)}, {1}},
       {{1, fraction(2, 3)}},
       {{-2}, {1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const matrix_result columns = column_space(c.a);
    const matrix_result rows = row_space(c.a);
    const matrix_result left = left_nullspace(c.a);
    EXPECT_EQ(columns.status, outcome::exact);
    EXPECT_EQ(rows.status, outcome::exact);
    EXPECT_EQ(left.status, outcome::exact);
    EXPECT_EQ(columns.value, c.columns);
    EXPECT_EQ(rows.value, c.rows);
    EXPECT_EQ(left.value, c.left);
    // The right side is a zero matrix with one row for each basis vector. Writing it with explicit
    // sizes also covers the cases where the left nullspace has no columns.
    EXPECT_EQ(transpose(left.value) * c.a, matrix(left.value.get_num_cols(), c.a.get_num_cols()));
    // The rank and the dimension of the left nullspace add up to the number of rows, so a basis
    // that is too small is noticed even though its product with a is zero.
    EXPECT_EQ(columns.value.get_num_cols() + left.value.get_num_cols(), c.a.get_num_rows());
  }
  // The pivot columns of a itself, entries an rref could not hold.
  const matrix no_pair = {{1, 0, LLONG_MAX}, {1, 1, -LLONG_MAX}};
  const matrix_result columns = column_space(no_pair);
  EXPECT_EQ(columns.status, outcome::exact);
  EXPECT_EQ(columns.value, (matrix{{1, 0}, {1, 1}}));
  // Two rows and rank 2 leave no combination of rows that vanishes: the basis is empty but keeps
  // its height of 2.
  EXPECT_EQ(left_nullspace(no_pair).value, matrix(2, 0));
}

TEST(Vocabulary, GeneralSolution) {
  // The particular solution has 0 at each free unknown, and each direction has 1 at one free
  // unknown and 0 at the others. For x + 2y + 3z = 6 that gives (6, 0, 0) with directions (-2, 1,
  // 0) and (-3, 0, 1). One unsolvable right side among several makes the whole answer
  // inconsistent.
  const struct {
    const char* name;
    matrix a, b;
    outcome status;
    matrix particular, directions;
  } cases[] = {
      {"unique", {{2, 1}, {1, 3}}, {{3}, {4}}, outcome::exact, {{1}, {1}}, matrix(2, 0)},
      {"unique, tall",
       {{1, 0}, {0, 1}, {1, 1}},
       {{2}, {3}, {5}},
       outcome::exact,
       {{2}, {3}},
       matrix(2, 0)},
      {"two free",
       {{1, 2, 3}, {2, 4, 6}},
       {{6}, {12}},
       outcome::not_unique,
       {{6}, {0}, {0}},
       {{-2, -3}, {1, 0}, {0, 1}}},
      {"two free, two right sides",
       {{1, 2, 3}, {2, 4, 6}},
       {{6, 1}, {12, 2}},
       outcome::not_unique,
       {{6, 1}, {0, 0}, {0, 0}},
       {{-2, -3}, {1, 0}, {0, 1}}},
      {"Gaussian",
       {{1, cnumber(0, 1)}},
       {{cnumber(1, 1)}},
       outcome::not_unique,
       {{cnumber(1, 1)}, {0}},
       {{cnumber(0, -1)}, {1}}},
      {"a free column first",
       {{0, 1, 1}, {0, 1, -1}},
       {{2}, {0}},
       outcome::not_unique,
       {{0}, {1}, {1}},
       {{1}, {0}, {0}}},
      {"square, singular",
       {{1, 2}, {2, 4}},
       {{3}, {6}},
       outcome::not_unique,
       {{3}, {0}},
       {{-2}, {1}}},
      {"inconsistent",
       {{1, 2}, {2, 4}},
       {{3}, {7}},
       outcome::inconsistent,
       matrix(0, 0),
       matrix(0, 0)},
      {"inconsistent, tall",
       {{1, 0}, {0, 1}, {1, 1}},
       {{2}, {3}, {6}},
       outcome::inconsistent,
       matrix(0, 0),
       matrix(0, 0)},
      {"inconsistent, wide",
       {{1, 1, 1}, {2, 2, 2}},
       {{1}, {3}},
       outcome::inconsistent,
       matrix(0, 0),
       matrix(0, 0)},
      {"inconsistent in one of two right sides",
       {{1, 2}, {2, 4}},
       {{3, 1}, {6, 1}},
       outcome::inconsistent,
       matrix(0, 0),
       matrix(0, 0)},
      {"rows differ", {{1, 2}, {2, 4}}, {{3}}, outcome::shape_mismatch, matrix(0, 0), matrix(0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const solution_set s = general_solution(c.a, c.b);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.particular, c.particular);
    EXPECT_EQ(s.directions, c.directions);
    // The identities below make sense only where there is a solution; the other outcomes have 0 x
    // 0 matrices, whose products with a would not match.
    if (s.status != outcome::exact && s.status != outcome::not_unique) continue;
    EXPECT_EQ(c.a * s.particular, c.b);
    // Each direction must solve the system with right side zero, otherwise adding a multiple of it
    // would leave the solution set.
    EXPECT_EQ(c.a * s.directions, matrix(c.a.get_num_rows(), s.directions.get_num_cols()));
    // Any parameters: here 1, -2, 3, ... in each column.
    matrix t(s.directions.get_num_cols(), c.b.get_num_cols());
    // Row i starts with i + 1, grows by 1 from column to column and has its sign flipped in odd
    // rows. With several right sides the columns differ, so each is tested with its own
    // parameters. For a unique solution t has no rows and the loop does nothing.
    for (long long i = 0; i < t.get_num_rows(); ++i) {
      for (long long j = 0; j < t.get_num_cols(); ++j) {
        t.set_entry(i, j, cnumber((i % 2 == 0 ? 1 : -1) * (i + 1 + j), 0));
      }
    }
    // Covers the product of an empty set of directions too: 2 x 0 times 0 x 1 has to be a 2 x 1
    // zero for the unique solutions to pass.
    EXPECT_EQ(c.a * (s.particular + s.directions * t), c.b);
  }
}

// ---------------------------------------------------------------------------
// LU.

TEST(LU, TheHandEliminationsFactors) {
  // The value is -i/2, the multiplier 1 / (2i) of the first Gaussian case. The entry below the
  // pivot row then becomes 1 - (-i/2) * 1 = 1 + i/2.
  const cnumber half_i(fraction(), fraction(-1, 2));
  // Where no pivot is left, the remaining columns of l stay those of the identity: the zero matrix
  // has p = l = identity and u = 0. The multipliers sit in the column of their pivot's number,
  // even if the pivot itself skipped a column of a.
  const struct {
    const char* name;
    matrix a, p, l, u;
  } cases[] = {
      {"a swap", {{0, 1}, {2, 3}}, {{0, 1}, {1, 0}}, identity(2), {{2, 3}, {0, 1}}},
      // The first nonzero entry, 1, not the largest, 2.
      {"the first nonzero row, not the largest",
       {{0, 2, 1}, {1, 1, 1}, {2, 4, 4}},
       {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
       {{1, 0, 0}, {0, 1, 0}, {2, 1, 1}},
       {{1, 1, 1}, {0, 2, 1}, {0, 0, 1}}},
      // The swap at the second column takes the multipliers 2 and 3 along.
      {"a swap after a step",
       {{1, 1, 1}, {2, 2, 5}, {3, 4, 6}},
       {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
       {{1, 0, 0}, {3, 1, 0}, {2, 0, 1}},
       {{1, 1, 1}, {0, 1, 3}, {0, 0, 3}}},
      {"a zero column, rank 2 of 3, wide",
       {{0, 1, 2, 3}, {0, 2, 4, 7}, {0, 3, 6, 9}},
       identity(3),
       {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}},
       {{0, 1, 2, 3}, {0, 0, 0, 1}, {0, 0, 0, 0}}},
      {"a zero column and a swap, rank 2, wide",
       {{0, 0, 1, 2}, {0, 3, 1, 1}, {0, 6, 2, 2}},
       {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
       {{1, 0, 0}, {0, 1, 0}, {2, 0, 1}},
       {{0, 3, 1, 1}, {0, 0, 1, 2}, {0, 0, 0, 0}}},
      {"tall, rank 1, a swap",
       {{0, 0}, {2, 4}, {1, 2}, {3, 6}},
       {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
       {{1, 0, 0, 0}, {0, 1, 0, 0}, {fraction(1, 2), 0, 1, 0}, {fraction(3, 2), 0, 0, 1}},
       {{2, 4}, {0, 0}, {0, 0}, {0, 0}}},
      {"wide, a pivot skips a column",
       {{1, 2, 3, 4}, {2, 4, 7, 9}},
       identity(2),
       {{1, 0}, {2, 1}},
       {{1, 2, 3, 4}, {0, 0, 1, 1}}},
      {"Gaussian",
       {{cnumber(0, 2), 1}, {1, 1}},
       identity(2),
       {{1, 0}, {half_i, 1}},
       {{cnumber(0, 2), 1}, {0, cnumber(fraction(1), fraction(1, 2))}}},
      {"Gaussian, a swap",
       {{0, 1}, {cnumber(0, 1), 2}},
       {{0, 1}, {1, 0}},
       identity(2),
       {{cnumber(0, 1), 2}, {0, 1}}},
      {"zeros", matrix(2, 3), identity(2), identity(2), matrix(2, 3)},
      {"[0]", {{0}}, {{1}}, {{1}}, {{0}}},
      {"one row", {{0, 5, 1}}, {{1}}, {{1}}, {{0, 5, 1}}},
      {"one column",
       {{0}, {0}, {4}, {2}},
       {{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}},
       {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {fraction(1, 2), 0, 0, 1}},
       {{4}, {0}, {0}, {0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const lu_result f = lu(c.a);
    ASSERT_EQ(f.status, outcome::exact);
    EXPECT_EQ(f.p, c.p);
    EXPECT_EQ(f.l, c.l);
    EXPECT_EQ(f.u, c.u);
    // The factors written in the table also check the hand elimination itself, on which the larger
    // matrices further down rely.
    expect_factorization(c.a, f);
  }
}

// ---------------------------------------------------------------------------
// The adjugate.

TEST(Adjugate, HandCheckedAnswers) {
  // The adjugate exists for singular matrices too. At rank n - 1 it has rank 1, and at rank n - 2
  // or less every minor of size n - 1 vanishes and it is zero. For 1 x 1 the minor is empty with
  // determinant 1, so the answer is [1] even for [0].
  const struct {
    const char* name;
    matrix a;
    matrix expected;
  } cases[] = {
      {"2 x 2", {{1, 2}, {3, 4}}, {{4, -2}, {-3, 1}}},
      {"2 x 2, rank 1", {{1, 2}, {2, 4}}, {{4, -2}, {-2, 1}}},
      {"2 x 2, rank 0", matrix(2, 2), matrix(2, 2)},
      {"3 x 3, rank 2", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{-3, 6, -3}, {6, -12, 6}, {-3, 6, -3}}},
      // Not symmetric: the transposed cofactors, not the cofactors.
      {"3 x 3, rank 2, not symmetric",
       {{1, 2, 3}, {2, 4, 6}, {1, 0, 1}},
       {{4, -2, 0}, {4, -2, 0}, {-4, 2, 0}}},
      {"3 x 3, rank 2, Gaussian",
       {{cnumber(0, 1), 1, 0}, {1, cnumber(0, -1), 0}, {0, 0, 1}},
       {{cnumber(0, -1), -1, 0}, {-1, cnumber(0, 1), 0}, {0, 0, 0}}},
      {"3 x 3, rank 1", {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}, matrix(3, 3)},
      {"4 x 4, rank 2", {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}, {2, 0, 2, 0}}, matrix(4, 4)},
      {"4 x 4, rank 3",
       {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}},
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}},
      {"1 x 1", {{5}}, identity(1)},
      {"1 x 1 of 0", {{0}}, identity(1)},
      {"1 x 1 of i", {{cnumber(0, 1)}}, identity(1)},
      {"1 x 1 of 1/3", {{fraction(1, 3)}}, identity(1)},
      {"Gaussian 2 x 2",
       {{cnumber(0, 1), 2}, {3, cnumber(1, 1)}},
       {{cnumber(1, 1), -2}, {-3, cnumber(0, 1)}}},
      {"fractions",
       {{fraction(1, 2), fraction(1, 3)}, {fraction(1, 4), fraction(1, 5)}},
       {{fraction(1, 5), fraction(-1, 3)}, {fraction(-1, 4), fraction(1, 2)}}},
      // det = 2^64 has no pair; the adjugate has every entry.
      {"det with no pair", {{two_62, 0}, {0, 4}}, {{4, 0}, {0, two_62}}},
      {"3 x 3 invertible",
       {{2, 0, 1}, {1, 3, 2}, {1, 1, 2}},
       {{4, 1, -3}, {0, 3, -3}, {-2, -2, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const matrix_result adj = adjugate(c.a);
    EXPECT_EQ(adj.status, outcome::exact);
    EXPECT_EQ(adj.value, c.expected);
    const cnumber det = determinant(c.a);
    // Skips the identities for {{2^62, 0}, {0, 4}}: its determinant 2^64 cannot serve as a factor,
    // though the adjugate has already been compared with the expected one.
    if (!det.has_value()) continue;
    const matrix scaled = identity(c.a.get_num_rows()) * det;
    // Both orders are checked. For singular matrices the right side is zero, so there these lines
    // say little and the comparison with the expected entries carries the test.
    EXPECT_EQ(c.a * adj.value, scaled);
    EXPECT_EQ(adj.value * c.a, scaled);
  }
}

// ---------------------------------------------------------------------------
// Powers.

TEST(Power, RotationOfOrderFour) {
  // A quarter turn: r^2 = -I and r^4 = I, so the inverse is r^3 and a power depends only on the
  // exponent modulo 4. The entries stay 0, 1 and -1, which allows the largest exponents.
  const matrix r = {{0, -1}, {1, 0}};
  const matrix r3 = {{0, 1}, {-1, 0}};
  const matrix minus = identity(2) * cnumber(-1, 0);
  const struct {
    long long k;
    matrix expected;
  } cases[] = {
      {0, identity(2)},
      {1, copy_of(r)},
      {2, copy_of(minus)},
      {3, copy_of(r3)},
      {4, identity(2)},
      {5, copy_of(r)},
      {-1, copy_of(r3)},
      {-2, copy_of(minus)},
      {-3, copy_of(r)},
      {-4, identity(2)},
      {LLONG_MAX, copy_of(r3)},         // 2^63 - 1 = 3 mod 4
      {LLONG_MAX - 1, copy_of(minus)},  // 2 mod 4
      {LLONG_MIN, identity(2)},         // -2^63 = 0 mod 4
      {LLONG_MIN + 1, copy_of(r)},      // -(2^63 - 1) = 1 mod 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    const matrix_result x = power(r, c.k);
    EXPECT_EQ(x.status, outcome::exact);
    EXPECT_EQ(x.value, c.expected);
  }
}

TEST(Power, EdgesOfTheRange) {
  // The range is asymmetric: 2^63 does not fit, but -2^63 does, and so does 1/(-2^63) with the
  // sign kept in the denominator. Since (1 + i)^2 = 2i, the 126th power is (2i)^63 = -2^63 i; one
  // more factor brings a real part of +2^63, which does not fit. A shear has the exponent itself
  // as its corner entry.
  const struct {
    const char* name;
    matrix a;
    long long k;
    outcome status;
    matrix expected;
  } cases[] = {
      {"2^62", {{2}}, 62, outcome::exact, {{two_62}}},
      {"2^63 has no pair", {{2}}, 63, outcome::too_large, matrix(0, 0)},
      {"2^64", {{2}}, 64, outcome::too_large, matrix(0, 0)},
      {"(-2)^63 = -2^63 has one", {{-2}}, 63, outcome::exact, {{LLONG_MIN}}},
      {"(1/2)^-62", {{fraction(1, 2)}}, -62, outcome::exact, {{two_62}}},
      {"(1/2)^-63", {{fraction(1, 2)}}, -63, outcome::too_large, matrix(0, 0)},
      {"(-1/2)^-63", {{fraction(-1, 2)}}, -63, outcome::exact, {{LLONG_MIN}}},
      {"(1/2)^62", {{fraction(1, 2)}}, 62, outcome::exact, {{fraction(1, two_62)}}},
      {"(1/2)^63", {{fraction(1, 2)}}, 63, outcome::too_large, matrix(0, 0)},
      {"(-1/2)^63 = -1/2^63", {{fraction(-1, 2)}}, 63, outcome::exact, {{fraction(1, LLONG_MIN)}}},
      {"(1 + i)^126 = -2^63 i", {{cnumber(1, 1)}}, 126, outcome::exact, {{cnumber(0, LLONG_MIN)}}},
      {"(1 + i)^127 = 2^63 - 2^63 i", {{cnumber(1, 1)}}, 127, outcome::too_large, matrix(0, 0)},
      {"i^LLONG_MAX", {{cnumber(0, 1)}}, LLONG_MAX, outcome::exact, {{cnumber(0, -1)}}},
      {"i^LLONG_MIN", {{cnumber(0, 1)}}, LLONG_MIN, outcome::exact, {{1}}},
      {"(-1)^LLONG_MAX", {{-1}}, LLONG_MAX, outcome::exact, {{-1}}},
      {"1^LLONG_MIN", {{1}}, LLONG_MIN, outcome::exact, {{1}}},
      {"[0]^0", {{0}}, 0, outcome::exact, {{1}}},
      {"[0]^5", {{0}}, 5, outcome::exact, {{0}}},
      {"[0]^LLONG_MAX", {{0}}, LLONG_MAX, outcome::exact, {{0}}},
      {"[0]^-1", {{0}}, -1, outcome::singular, matrix(0, 0)},
      {"a nilpotent", {{0, 1}, {0, 0}}, 2, outcome::exact, matrix(2, 2)},
      {"a nilpotent, LLONG_MAX", {{0, 1}, {0, 0}}, LLONG_MAX, outcome::exact, matrix(2, 2)},
      {"a shear, 1000", {{1, 1}, {0, 1}}, 1000, outcome::exact, {{1, 1000}, {0, 1}}},
      {"a shear, LLONG_MAX", {{1, 1}, {0, 1}}, LLONG_MAX, outcome::exact, {{1, LLONG_MAX}, {0, 1}}},
      {"a shear, LLONG_MIN", {{1, 1}, {0, 1}}, LLONG_MIN, outcome::exact, {{1, LLONG_MIN}, {0, 1}}},
      {"a shear, -LLONG_MAX",
       {{1, 1}, {0, 1}},
       -LLONG_MAX,
       outcome::exact,
       {{1, -LLONG_MAX}, {0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const matrix_result x = power(c.a, c.k);
    EXPECT_EQ(x.status, c.status);
    EXPECT_EQ(x.value, c.expected);
  }
}

// a = [[1, -M + M i], [0, i]], M = 3 2^61: a^2 = [[1, -2M], [0, -1]] has
// no pair (2M = 3 2^62), a^3 = [[1, -M - M i], [0, -i]] does, a^4 = I.
// Squaring cannot get past a^2; the images modulo primes can.
TEST(Power, GaussianWhoseSquareHasNoPair) {
  // About three quarters of LLONG_MAX: m and -m fit, while 2m = 3 * 2^62 does not.
  const long long m = 3 * (1LL << 61);
  const matrix a = {{1, cnumber(fraction(-m), fraction(m))}, {0, cnumber(0, 1)}};
  const matrix a3 = {{1, cnumber(fraction(-m), fraction(-m))}, {0, cnumber(0, -1)}};
  // As a^4 = I, the exponents that leave 2 modulo 4 (2, 6, -2) fail, and the smaller others
  // succeed: 1003 = 3 mod 4 gives a^3, and -1 gives a^3 as well.
  const struct {
    long long k;
    outcome status;
    matrix expected;
  } cases[] = {
      {1, outcome::exact, copy_of(a)},
      {2, outcome::too_large, matrix(0, 0)},
      {3, outcome::exact, copy_of(a3)},
      {4, outcome::exact, identity(2)},
      {5, outcome::exact, copy_of(a)},
      {6, outcome::too_large, matrix(0, 0)},
      {8, outcome::exact, identity(2)},
      {1000, outcome::exact, identity(2)},
      {1003, outcome::exact, copy_of(a3)},
      {-1, outcome::exact, copy_of(a3)},
      {-2, outcome::too_large, matrix(0, 0)},
      {-3, outcome::exact, copy_of(a)},
      {-4, outcome::exact, identity(2)},
      {-1000, outcome::exact, identity(2)},
      // Past what 4096 primes prove, as power documents.
      {LLONG_MAX, outcome::too_large, matrix(0, 0)},
      {LLONG_MIN, outcome::too_large, matrix(0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    const matrix_result x = power(a, c.k);
    EXPECT_EQ(x.status, c.status);
    EXPECT_EQ(x.value, c.expected);
  }
  // The case k = -1 rests on a^3 being the inverse; this confirms it through a separate function.
  EXPECT_EQ(inverse(a).value, a3);
}

TEST(Power, AgreesWithProductsAndInverses) {
  // Mixes fractions, an imaginary entry and zeros. The determinant is (-13 + i)/6, so the matrix
  // is invertible and negative powers exist.
  const matrix a = {{1, fraction(1, 2), 0}, {cnumber(0, 1), 2, -1}, {3, 0, fraction(-1, 3)}};
  const matrix inv = inverse(a).value;
  // Stops here if there is no 3 x 3 inverse, since the negative powers below are compared with
  // products of it.
  ASSERT_EQ(shape_of(inv), shape(3, 3));
  EXPECT_EQ(power(a, 1).value, a);
  EXPECT_EQ(power(a, 2).value, a * a);
  EXPECT_EQ(power(a, 3).value, a * a * a);
  EXPECT_EQ(power(a, 7).value, a * a * a * a * a * a * a);
  EXPECT_EQ(power(a, -1).value, inv);
  EXPECT_EQ(power(a, -2).value, inv * inv);
  EXPECT_EQ(power(a, -3).value, inv * inv * inv);
  // Joins the two signs: the cube and the inverse cube have to cancel exactly, without any
  // rounding to hide a wrong entry.
  EXPECT_EQ(power(a, 3).value * power(a, -3).value, identity(3));
  EXPECT_EQ(power(a, 0).value, identity(3));
}

// ---------------------------------------------------------------------------
// Past 16 rows: the modular engines.

// An n x n matrix of determinant +1 or -1 (Gaussian: a unit): the identity
// after random row operations, row i += c row j (c in {-2, -1, 1, 2}, or
// also +-i where gaussian), and now and then a swap.
matrix unimodular(long long n, int operations, unsigned seed, bool gaussian = false) {
  // The output of mt19937_64 for a given seed is fixed by the C++ standard, and taking it modulo n
  // avoids the library distributions, whose results may differ between implementations. The same
  // seed thus gives the same matrix everywhere, as long as the order of the draws is kept.
  std::mt19937_64 rng(seed);
  matrix m = identity(n);
  const auto pick = [&] { return static_cast<long long>(rng() % static_cast<std::uint64_t>(n)); };
  for (int k = 0; k < operations; ++k) {
    const long long i = pick();
    const long long j = pick();
    // Adding c times a row to itself would scale it by 1 + c, and c = -1 would wipe it out, so the
    // determinant would change. A skipped draw still counts as one of the operations.
    if (i == j) continue;
    // About one operation in eight is a swap, which flips the sign of the determinant and makes
    // the factorizations need row exchanges.
    if (rng() % 8 == 0) {
      swap_rows(m, i, j, 0, n);
      continue;
    }
    const cnumber factors[] = {cnumber(-2, 0), cnumber(-1, 0), cnumber(1, 0),
                               cnumber(2, 0),  cnumber(0, 1),  cnumber(0, -1)};
    // The real factors stand first, so an index below 4 keeps the matrix free of imaginary
    // entries, and an index below 6 adds i and -i.
    const cnumber c = factors[rng() % (gaussian ? 6U : 4U)];
    for (long long col = 0; col < n; ++col) {
      // Row j stays as it is while row i changes, so each column uses the same c and an unmodified
      // source. This is what keeps the determinant unchanged.
      m.set_entry(i, col, m.get_entry(i, col) + c * m.get_entry(j, col));
    }
  }
  return m;
}

// [[a, 0], [0, b]].
matrix block_diagonal(const matrix& a, const matrix& b) {
  // The zero blocks take their rows from the block beside them and their columns from the block
  // above or below, so the joins fit even when a and b are not square or differ in size.
  return vstack(hstack(a, matrix(a.get_num_rows(), b.get_num_cols())),
                hstack(matrix(b.get_num_rows(), a.get_num_cols()), b));
}

TEST(ModularEngines, LuOfUnimodularMatrices) {
  // The sizes 24 and 40 lie past the 16 rows of the exact engines. More operations make larger
  // entries, and the last case, with 300 of them, is checked by the identity p a = l u and by the
  // elimination modulo primes, not by hand.
  const struct {
    long long n;
    int operations;
    unsigned seed;
    bool gaussian;
    bool by_hand;  // false: entries the elimination in fractions cannot hold on the way
  } cases[] = {{24, 60, 1, false, true},
               {40, 100, 2, false, true},
               {24, 60, 3, true, true},
               {24, 120, 3, true, true},
               {40, 300, 2, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    SCOPED_TRACE(c.operations);
    const matrix a = unimodular(c.n, c.operations, c.seed, c.gaussian);
    const cnumber det = determinant(a);
    // Confirms the construction before the answers are judged: a determinant that is not a unit
    // would point to an entry that went wrong while the matrix was built.
    ASSERT_TRUE(det == 1 || det == -1 || det == cnumber(0, 1) || det == cnumber(0, -1)) << det;
    const lu_result f = lu(a);
    expect_factorization(a, f, c.by_hand);
    expect_modular_factorization(a, f);
    // A nonzero determinant means full rank, so no row of u may be zero.
    EXPECT_EQ(nonzero_rows(f.u), c.n);
  }
}

// Factors with pairs whose l has an inverse without one (l's first column
// holds a / 4747966086643712 and -a / 1215479318180790272, a about 2^59.4;
// l^(-1) holds 257 a / 1215479318180790272): the check must not need it.
TEST(ModularEngines, LuWhoseLowerFactorHasAnInverseWithNoPair) {
  const fraction x(1215479318180790272, 777656858009324235);
  matrix a(4, 4);
  // Row 0 is (x, 0, 0, 0), so the first multipliers are 256 / x and twice -1 / x, and the
  // elimination of column 0 leaves columns 1 to 3 as they were.
  a.set_entry(0, 0, cnumber(x, 0));
  a.set_entry(1, 0, cnumber(256, 0));
  // Rows 1 to 3 are equal in these columns, so the second pivot has multipliers 1 below it and the
  // last two rows of u are zero. Inverting l combines 256 / x and 1 / x through those ones into
  // 257 / x, the entry that does not fit.
  for (long long i = 1; i < 4; ++i) {
    for (long long j = 1; j < 4; ++j) a.set_entry(i, j, cnumber(-1, 0));
  }
  for (long long i = 2; i < 4; ++i) a.set_entry(i, 0, cnumber(-1, 0));
  const lu_result f = lu(a);
  expect_factorization(a, f, true);
  expect_modular_factorization(a, f);
}

// A Gaussian number below 2^33 in each part that the image of a prime p
// with i sent to s takes to 0: u + v s = 0 mod p, from Euclid's algorithm
// on p and -s stopped half way (each remainder r is -s y mod p for its y).
cnumber multiple_of_prime_ideal(std::uint64_t p, std::uint64_t s) {
  using exact_linalg::detail::int128;
  // Each pair keeps r = -s y mod p: p goes with y = 0 and p - s with y = 1. The outer reduction
  // modulo p takes care of s = 0. In small numbers, p = 13 and s = 5 give remainders 13, 8, 5, 3
  // with y = 0, 1, -1, 2, and 3 + 2 * 5 = 13 is a multiple of p.
  int128 r0 = p, r1 = (p - s) % p, y0 = 0, y1 = 1;
  while (r1 >= (int128{1} << 32)) {
    const int128 q = r0 / r1;
    const int128 r = r0 - q * r1;
    // Taking the same q for y as for r keeps the relation between them true for the new pair. The
    // values of y alternate in sign, hence the signed type.
    const int128 y = y0 - q * y1;
    r0 = r1;
    r1 = r;
    y0 = y1;
    y1 = y;
  }
  // The loop ends with r1 below 2^32 while the remainder before it was not, and the size of y1
  // times that remainder is at most p. Both parts are therefore small enough for a long long.
  return cnumber(static_cast<long long>(r1), static_cast<long long>(y1));
}

// Blocks [[1, 1], [1, 1 + g_k]] down the diagonal, g_k a multiple of a prime
// ideal above the engine's k-th Gaussian prime: the two images of each of
// those primes disagree on the shape, so no two primes of the first run
// agree, and the Gaussian factors are found at the shape the primes prove.
TEST(ModularEngines, LuWherePrimeIdealsDivideTheLeadingMinors) {
  const long long blocks = 10;
  // A walk of its own from the start, so that the blocks are built on the primes in the order in
  // which a fresh walk hands them out.
  exact_linalg::detail::prime_walk primes(true);
  matrix a(2 * blocks, 2 * blocks);
  for (long long k = 0; k < blocks; ++k) {
    const exact_linalg::detail::residue_field field = primes.next();
    const cnumber g =
        multiple_of_prime_ideal(field.mod.modulus(), field.mod.leave(field.root_of_minus_one));
    // With g = 0 the block would be singular, and its minor would be zero altogether instead of
    // zero in one image of one prime.
    ASSERT_FALSE(g == 0);
    const long long i = 2 * k;
    a.set_entry(i, i, cnumber(1, 0));
    a.set_entry(i, i + 1, cnumber(1, 0));
    a.set_entry(i + 1, i, cnumber(1, 0));
    // The block's determinant is 1 * (1 + g) - 1 = g, so the elimination leaves [[1, 1], [0, g]]
    // and the leading minor of order 2k + 2 is the product of the g up to this block.
    a.set_entry(i + 1, i + 1, cnumber(1, 0) + g);
  }
  const lu_result f = lu(a);
  expect_factorization(a, f, true);
  expect_modular_factorization(a, f);
  // Each pivot, 1 or g, is nonzero in exact numbers, so no row may move. A swap here would mean
  // that a pivot vanishing modulo a prime was taken for a true zero.
  EXPECT_EQ(f.p, identity(2 * blocks));
}

TEST(ModularEngines, AdjugateAndPowerOfUnimodularMatrices) {
  const struct {
    long long n;
    int operations;
    unsigned seed;
  } cases[] = {{24, 48, 4}, {40, 80, 5}, {24, 160, 9}};
  for (const auto& [n, operations, seed] : cases) {
    SCOPED_TRACE(n);
    SCOPED_TRACE(operations);
    const matrix a = unimodular(n, operations, seed);
    const cnumber det = determinant(a);
    // With determinant 1 or -1 and whole entries, the inverse has whole entries too, and the
    // adjugate differs from it by a sign at most.
    ASSERT_TRUE(det == 1 || det == -1) << det;
    const matrix_result inv = inverse(a);
    ASSERT_EQ(inv.status, outcome::exact);

    const matrix_result adj = adjugate(a);
    ASSERT_EQ(adj.status, outcome::exact);
    EXPECT_EQ(a * adj.value, identity(n) * det);
    EXPECT_EQ(adj.value * a, identity(n) * det);
    // Follows from a adj(a) = det(a) I, and compares two functions that are called independently
    // here.
    EXPECT_EQ(adj.value, inv.value * det);

    const matrix cube = a * a * a;
    // The plain products serve as the expected answers, so they must have stayed in range
    // themselves before power is held to them.
    ASSERT_TRUE(all_have_value(cube));
    EXPECT_EQ(power(a, 3).value, cube);
    EXPECT_EQ(power(a, -1).value, inv.value);
    const matrix inverse_cube = inv.value * inv.value * inv.value;
    ASSERT_TRUE(all_have_value(inverse_cube));
    EXPECT_EQ(power(a, -3).value, inverse_cube);
    EXPECT_EQ(power(a, 0).value, identity(n));
  }
}

// diag(g, b) with g the Gaussian block whose square has no pair: squaring
// fails at the second power (of a or of its inverse), so every power past
// the first comes from the images modulo primes, at 24 x 24.
TEST(ModularEngines, PowerPastSquaringAt24) {
  const long long m = 3 * (1LL << 61);
  const matrix g = {{1, cnumber(fraction(-m), fraction(m))}, {0, cnumber(0, 1)}};
  const matrix g3 = {{1, cnumber(fraction(-m), fraction(-m))}, {0, cnumber(0, -1)}};
  // 22 rows, so that with the 2 x 2 block in front the matrix has 24.
  const matrix b = unimodular(22, 40, 6);
  const matrix a = block_diagonal(g, b);
  ASSERT_EQ(shape_of(a), shape(24, 24));
  const matrix b_inv = inverse(b).value;
  ASSERT_EQ(shape_of(b_inv), shape(22, 22));
  const matrix b2 = b * b;
  const matrix b_inv2 = b_inv * b_inv;
  // Powers of a block diagonal matrix are taken block by block, so the expected answers are put
  // together from the known powers of g and products of b or its inverse. At 2 and -2 the corner
  // of g^2 does not fit, and the whole answer is refused even though the other block would fit.
  const struct {
    long long k;
    outcome status;
    matrix expected;
  } cases[] = {
      {3, outcome::exact, block_diagonal(g3, b2 * b)},
      {4, outcome::exact, block_diagonal(identity(2), b2 * b2)},
      {2, outcome::too_large, matrix(0, 0)},
      {-1, outcome::exact, block_diagonal(g3, copy_of(b_inv))},
      {-4, outcome::exact, block_diagonal(identity(2), b_inv2 * b_inv2)},
      {-2, outcome::too_large, matrix(0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    // The products of b could overflow as well; without this check a wrong expectation would look
    // like a wrong answer. It passes trivially for the empty matrices of the refused cases.
    ASSERT_TRUE(all_have_value(c.expected));
    const matrix_result x = power(a, c.k);
    EXPECT_EQ(x.status, c.status);
    EXPECT_EQ(x.value, c.expected);
  }
}

// a = b d c with b, c unimodular and d the identity with its last one or
// two ones taken away: rank n - 1 or n - 2. adj(x y) = adj(y) adj(x), so
// adj(a) = det(c) c^-1 adj(d) det(b) b^-1, rank 1 at rank n - 1 and 0 at
// rank n - 2.
TEST(ModularEngines, RankDeficientAt30) {
  const long long n = 30;
  const matrix b = unimodular(n, 60, 7);
  const matrix c = unimodular(n, 60, 8);
  const matrix b_inv = inverse(b).value;
  const matrix c_inv = inverse(c).value;
  ASSERT_EQ(shape_of(b_inv), shape(n, n));
  ASSERT_EQ(shape_of(c_inv), shape(n, n));
  const cnumber det_b = determinant(b);
  const cnumber det_c = determinant(c);
  for (const long long missing : {1LL, 2LL}) {
    SCOPED_TRACE(missing);
    matrix d = identity(n);
    // Clears the last one or two ones on the diagonal. As b and c are invertible, the rank of b d
    // c is that of d.
    for (long long k = n - missing; k < n; ++k) d.set_entry(k, k, 0);
    const matrix a = b * d * c;
    // If an entry of the product had been lost, or the rank were different, the expectations below
    // would not apply.
    ASSERT_EQ(rank(a), n - missing);

    const lu_result f = lu(a);
    expect_factorization(a, f);
    expect_modular_factorization(a, f);
    // The echelon factor has one nonzero row for each unit of rank, so 1 or 2 zero rows must be at
    // the bottom.
    EXPECT_EQ(nonzero_rows(f.u), n - missing);

    const matrix_result adj = adjugate(a);
    ASSERT_EQ(adj.status, outcome::exact);
    // The determinant is 0, so both products vanish. That would also hold for an adjugate of
    // zeros, which is why the entries are checked below.
    EXPECT_EQ(a * adj.value, matrix(n, n));
    EXPECT_EQ(adj.value * a, matrix(n, n));
    if (missing == 1) {
      // With just the last diagonal one missing, the only minor of size n - 1 that is not zero is
      // the one that leaves out the last row and column, and it is 1.
      matrix corner(n, n);
      corner.set_entry(n - 1, n - 1, 1);  // adj(d)
      // The inverses appear in reverse order, that of c in front. The determinants are plain
      // numbers, so they can be gathered into one factor at the end.
      EXPECT_EQ(adj.value, c_inv * corner * b_inv * (det_b * det_c));
      EXPECT_EQ(rank(adj.value), 1);
    } else {
      EXPECT_EQ(adj.value, matrix(n, n));
    }

    // The subspaces past the exact engines' sizes.
    const matrix_result columns = column_space(a);
    const matrix_result left = left_nullspace(a);
    ASSERT_EQ(columns.status, outcome::exact);
    ASSERT_EQ(left.status, outcome::exact);
    EXPECT_EQ(shape_of(columns.value), shape(n, n - missing));
    // n - missing columns of rank n - missing are independent, so the answer is a basis and not
    // just a spanning set.
    EXPECT_EQ(rank(columns.value), n - missing);
    EXPECT_EQ(shape_of(left.value), shape(n, missing));
    // The left nullspace has one column for each missing unit of rank, and every one of them must
    // cancel all rows of a exactly.
    EXPECT_EQ(transpose(left.value) * a, matrix(missing, n));
  }
}

}  // namespace
