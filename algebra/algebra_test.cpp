// Shapes, outcomes and edges of the matrix algebra, and reading the boxed
// layout back. The values themselves are checked against GMP in
// algebra_oracle_test.
#include "algebra.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "../matrices/matrix_text.hpp"

namespace {

using testing_support::text;

// A matrix from its boxed layout.
matrix parse(const std::string& layout) {
  bool read = false;
  matrix m = testing_support::matrix_of(layout, read);
  EXPECT_TRUE(read) << layout;
  return m;
}

const fraction none(1, 0);
const cnumber unknown(none, none);

struct outcome_case {
  const char* name;
  matrix_result result;
  outcome status;
  const char* value;  // the layout of the value
};

TEST(Algebra, OutcomesAndTheirValues) {
  const matrix square = parse("| 2 | 1 |\n| 1 | 3 |");
  const matrix singular_square = parse("| 1 | 2 |\n| 2 | 4 |");
  const matrix wide = parse("| 1 | 2 | 3 |\n| 2 | 4 | 6 |");
  const outcome_case cases[] = {
      {"inverse", inverse(square), outcome::exact, "| (3/5) | -(1/5) |\n| -(1/5) | (2/5) |"},
      {"inverse of a singular matrix", inverse(singular_square), outcome::singular, ""},
      {"inverse of a wide matrix", inverse(wide), outcome::shape_mismatch, ""},
      {"inverse of 0 x 0", inverse(matrix(0, 0)), outcome::exact, ""},
      {"inverse with a 1/0 entry", inverse(parse("| (1/0) |")), outcome::too_large, ""},
      {"inverse beyond 64 bits", inverse(parse("| 9223372036854775807 | 0 |\n|  | 2 |")),
       outcome::exact, "| (1/9223372036854775807) |  |\n|  | (1/2) |"},
      // The inverse holds +1/2^63, which has no pair (-1/2^63 would have).
      {"inverse with no pair", inverse(parse("| 4294967296 | -1 |\n|  | 2147483648 |")),
       outcome::too_large, ""},
      {"inverse holding -1/2^63", inverse(parse("| 4294967296 | 1 |\n|  | 2147483648 |")),
       outcome::exact, "| (1/4294967296) | -(1/9223372036854775808) |\n|  | (1/2147483648) |"},
      {"solve, one solution", solve(square, parse("| 3 |\n| 4 |")), outcome::exact, "| 1 |\n| 1 |"},
      {"solve, many", solve(singular_square, parse("| 3 |\n| 6 |")), outcome::not_unique,
       "| 3 |\n|  |"},
      {"solve, none", solve(singular_square, parse("| 3 |\n| 7 |")), outcome::inconsistent, ""},
      {"solve, rows differ", solve(square, parse("| 1 |")), outcome::shape_mismatch, ""},
      {"solve, two right sides", solve(square, parse("| 3 | 2 |\n| 4 | 1 |")), outcome::exact,
       "| 1 | 1 |\n| 1 |  |"},
      {"solve, complex", solve(parse("| i |"), parse("| 1 |")), outcome::exact, "| -i |"},
      {"rref", rref(wide), outcome::exact, "| 1 | 2 | 3 |\n|  |  |  |"},
      {"rref of zeros", rref(matrix(2, 2)), outcome::exact, "|  |  |\n|  |  |"},
      {"rref, zero rows last", rref(parse("|  |  |\n| 2 | 4 |")), outcome::exact,
       "| 1 | 2 |\n|  |  |"},
      {"nullspace", nullspace(wide), outcome::exact, "| -2 | -3 |\n| 1 |  |\n|  | 1 |"},
      {"nullspace of full rank", nullspace(square), outcome::exact, "\n|"},
      {"nullspace of 0 rows", nullspace(matrix(0, 2)), outcome::exact, "| 1 |  |\n|  | 1 |"},
      // -1/2^63 has a pair; it used to be narrowed as +1/2^63 and negated after.
      {"nullspace holding -1/2^63", nullspace(parse("| -9223372036854775808 | -1 |")),
       outcome::exact, "| -(1/9223372036854775808) |\n| 1 |"},
      {"nullspace holding -1/2^63, Gaussian", nullspace(parse("| -9223372036854775808i | -i |")),
       outcome::exact, "| -(1/9223372036854775808) |\n| 1 |"},
      {"nullspace with no pair, past 64 bits",
       nullspace(parse("| -9223372036854775808 | -1 | 3 |\n| 4611686018427387904 | 1 | "
                       "4611686018427387904 |")),
       outcome::too_large, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.status, c.status);
    EXPECT_EQ(text(c.result.value), c.value);
  }
}

struct scalar_case {
  const char* name;
  cnumber got, expected;
};

TEST(Algebra, DeterminantTraceAndRankEdges) {
  const scalar_case cases[] = {
      {"det 0 x 0", determinant(matrix(0, 0)), cnumber(1, 0)},
      {"det not square", determinant(matrix(2, 3)), unknown},
      {"det with a 1/0 entry", determinant(parse("| (1/0) |")), unknown},
      {"det complex", determinant(parse("| 1 | i |\n| -i | 2 |")), cnumber(1, 0)},
      {"det of rationals", determinant(parse("| (1/2) | (1/3) |\n| (1/3) | (1/4) |")),
       cnumber(fraction(1, 72), 0)},
      {"det of a swap", determinant(parse("|  | 1 |\n| 1 |  |")), cnumber(-1, 0)},
      {"det with a zero column", determinant(parse("| 3 |  | 1 |\n| 2 |  | 5 |\n| i |  | 7 |")),
       cnumber(0, 0)},
      {"det with a zero column and a 1/0 entry", determinant(parse("| (1/0) |  |\n| 2 |  |")),
       unknown},
      {"det with no pair", determinant(parse("| 9223372036854775807 |  |\n|  | 2 |")),
       cnumber(none, 0)},
      {"det whose products leave 64 bits",
       determinant(parse("| 4294967296 | 4294967295 |\n| 4294967297 | 4294967296 |")),
       cnumber(1, 0)},
      {"det whose products fit and whose difference does not",  // 2 * 3037000499^2
       determinant(parse("| 3037000499 | -3037000499 |\n| 3037000499 | 3037000499 |")),
       cnumber(none, 0)},
      {"det of -2^63 and 1", determinant(parse("| -9223372036854775808 | 5 |\n| 0 | 1 |")),
       cnumber(fraction(LLONG_MIN, 1), 0)},
      {"trace", trace(parse("| 1 | 5 |\n| 7 | i |")), cnumber(1, 1)},
      {"trace not square", trace(matrix(1, 2)), unknown},
      {"trace of 0 x 0", trace(matrix(0, 0)), cnumber(0, 0)},
      {"trace whose partial sum leaves 64 bits",
       trace(parse("| 9223372036854775807 |  |  |\n|  | 9223372036854775807 |  |\n"
                   "|  |  | -9223372036854775807 |")),
       cnumber(fraction(LLONG_MAX), 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
  // | x-1 x-2 |
  // | x-2 x-3 | (then 1s on the diagonal) has det -1 whatever x is; x at
  // and just past the largest entries small matrices expand by cofactors.
  const struct {
    long long n;
    long long x;
  } near_squares[] = {{2, LLONG_MAX}, {3, 1LL << 41},       {3, (1LL << 41) + 1},
                      {4, 1LL << 30}, {4, (1LL << 30) + 1}, {5, 1LL << 40}};
  for (const auto& c : near_squares) {
    SCOPED_TRACE(c.n);
    SCOPED_TRACE(c.x);
    matrix m = identity(c.n);
    m.set_entry(0, 0, cnumber(c.x - 1, 0));
    m.set_entry(0, 1, cnumber(c.x - 2, 0));
    m.set_entry(1, 0, cnumber(c.x - 2, 0));
    m.set_entry(1, 1, cnumber(c.x - 3, 0));
    EXPECT_EQ(determinant(m), cnumber(-1, 0));
    m.set_entry(c.n - 1, c.n - 1, cnumber(c.x - 1, 0));
    // n = 2: 2x - 3, past 64 bits.
    EXPECT_EQ(determinant(m), c.n == 2 ? cnumber(none, 0) : cnumber(1 - c.x, 0));
  }
  // | 1/p 1/q 1/r |
  // |  1   0   0  |
  // |  0   1   0  | has det 1/r; the first row's multiple pqr takes 10, 92
  // and 136 bits.
  for (const auto& [p, q, r] : {std::array<long long, 3>{7, 9, 11},
                                {1000000007, 998244353, 4294967311},
                                {35184372088891, 35184372088899, 35184372088909}}) {
    SCOPED_TRACE(r);
    matrix m(3, 3);
    m.set_entry(0, 0, cnumber(fraction(1, p), 0));
    m.set_entry(0, 1, cnumber(fraction(1, q), 0));
    m.set_entry(0, 2, cnumber(fraction(1, r), 0));
    m.set_entry(1, 0, cnumber(1, 0));
    m.set_entry(2, 1, cnumber(1, 0));
    EXPECT_EQ(determinant(m), cnumber(fraction(1, r), 0));
    EXPECT_EQ(rank(m), 3);
    const matrix_result x = solve(m, parse("| 1 |\n| 0 |\n| 0 |"));
    EXPECT_EQ(x.status, outcome::exact);
    EXPECT_EQ(x.value.get_entry(2, 0), cnumber(r, 0));
  }
  matrix wide = identity(4) * cnumber(1 << 29, 0);  // det 2^116
  EXPECT_EQ(determinant(wide), cnumber(none, 0));
  EXPECT_EQ(rank(matrix(0, 3)), 0);
  EXPECT_EQ(rank(matrix(3, 0)), 0);
  EXPECT_EQ(rank(parse("| 1 | 2 |\n| 2 | 4 |")), 1);
  EXPECT_EQ(rank(parse("| 1 | i |\n| i | -1 |")), 1);  // the second row is i times the first
  EXPECT_EQ(rank(parse("| (1/0) |")), -1);
}

// A zero row or column makes a square matrix singular before any
// elimination; solve then still finds the solutions there are.
TEST(Algebra, ZeroLinesMakeSquareMatricesSingular) {
  for (const long long n : {3LL, 20LL}) {
    matrix a(n, n);
    for (long long i = 0; i < n; ++i) {
      for (long long j = 0; j + 1 < n; ++j)
        a.set_entry(i, j, cnumber((i == j) ? 2 : (i + j) % 3, 0));
    }
    // Column n - 1 is 0: x_(n-1) is free, and b = a e_0 has solutions.
    matrix b(n, 1);
    for (long long i = 0; i < n; ++i) b.set_entry(i, 0, a.get_entry(i, 0));
    SCOPED_TRACE(n);
    EXPECT_EQ(determinant(a), cnumber(0, 0));
    EXPECT_EQ(inverse(a).status, outcome::singular);
    const matrix_result x = solve(a, b);
    ASSERT_EQ(x.status, outcome::not_unique);
    EXPECT_TRUE(a * x.value == b);
    // A zero row with a nonzero right side: no solution.
    const matrix t = transpose(a);
    matrix c(n, 1);
    c.set_entry(n - 1, 0, cnumber(1, 0));
    EXPECT_EQ(solve(t, c).status, outcome::inconsistent);
  }
}

TEST(Algebra, ProductsSumsAndTransposes) {
  const matrix a = parse("| 1 | i |\n| 2 | 3 |\n| 0 | -1 |");
  const matrix b = parse("| 1 | 0 |\n| i | 1 |");
  EXPECT_EQ(text(a * b), "|  | i |\n| 2+3i | 3 |\n| -i | -1 |");
  EXPECT_EQ(text(b * a), "");  // 2 columns times 3 rows: no product
  EXPECT_EQ((b * a).get_num_rows(), 0);
  EXPECT_EQ(text(transpose(a)), "| 1 | 2 |  |\n| i | 3 | -1 |");
  EXPECT_EQ(text(conjugate_transpose(a)), "| 1 | 2 |  |\n| -i | 3 | -1 |");
  EXPECT_EQ(text(a + a), "| 2 | 2i |\n| 4 | 6 |\n|  | -2 |");
  EXPECT_EQ(a - a, matrix(3, 2));
  EXPECT_EQ((a + b).get_num_rows(), 0);
  EXPECT_EQ(a * cnumber(0, 1), parse("| i | -1 |\n| 2i | 3i |\n|  | -i |"));
  EXPECT_EQ(identity(3) * identity(3), identity(3));
  EXPECT_EQ(identity(-1).get_num_rows(), 0);
  EXPECT_TRUE(copy_of(a) == a);
  EXPECT_TRUE(a != b);
  // A partial sum of the products leaves 64 bits; the entry does not.
  const matrix row = parse("| 9223372036854775807 | 9223372036854775807 | 1 |");
  const matrix column = parse("| 1 |\n| 1 |\n| -9223372036854775807 |");
  EXPECT_EQ(row * column, parse("| 9223372036854775807 |"));
  // Whole products at the edge of 64-bit sums: 2^63 has no pair, -2^63 has.
  const matrix halves = parse("| 4611686018427387904 | 4611686018427387904 |");
  const matrix ones = parse("| 1 |\n| 1 |");
  EXPECT_FALSE((halves * ones).get_entry(0, 0).get_r().has_value());
  EXPECT_EQ((halves * (ones * cnumber(-1, 0))), parse("| -9223372036854775808 |"));
  const matrix near_root = parse("| 3037000499 | 3037000499 |");
  EXPECT_EQ(near_root * parse("| 3037000499 |\n| -3037000498 |"), parse("| 3037000499 |"));
  // Each entry of this square sums four products of (-2^63)^2 to 2^128,
  // which 128-bit words wrap to 0.
  matrix lowest(4, 4);
  for (long long i = 0; i < 4; ++i) {
    for (long long j = 0; j < 4; ++j) lowest.set_entry(i, j, cnumber(LLONG_MIN, 0));
  }
  EXPECT_FALSE((lowest * lowest).get_entry(2, 1).get_r().has_value());
}

// Scalars on either side and the compound assignments; a shape mismatch
// leaves 0 x 0, as the operators give.
TEST(Algebra, ScalarsAndCompoundAssignments) {
  const matrix a = parse("| 1 | i |\n| 2 | (1/2) |");
  const matrix b = parse("| 1 | 1 |\n|  | 1 |");
  EXPECT_EQ(text(cnumber(2, 0) * a), "| 2 | 2i |\n| 4 | 1 |");
  EXPECT_EQ(text(cnumber(0, 1) * a), text(a * cnumber(0, 1)));
  EXPECT_EQ(cnumber(fraction(1, 2), fraction()) * a, a * cnumber(fraction(1, 2), fraction()));
  matrix c = copy_of(a);
  c += b;
  EXPECT_EQ(text(c), "| 2 | 1+i |\n| 2 | (3/2) |");
  c -= b;
  EXPECT_EQ(c, a);
  c *= b;
  EXPECT_EQ(c, a * b);
  c *= cnumber(0, -1);
  EXPECT_EQ(c, a * b * cnumber(0, -1));
  c += matrix(3, 2);
  EXPECT_EQ(c.get_num_rows(), 0);
  EXPECT_EQ(c.get_num_cols(), 0);
}

// multiply(a, b, out) writes every entry of a b over what out held, in
// out's own rows where its shape is the product's, by each of the
// product's ways (small whole squares, runs of words, 16-bit sums,
// rationals over common denominators, the general way, no inner terms).
TEST(Algebra, MultiplyWritesIntoTheMatrixItIsGiven) {
  const auto filled_with = [](long long rows, long long cols, const cnumber& z) {
    matrix m(rows, cols);
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < cols; ++j) m.set_entry(i, j, z);
    }
    return m;
  };
  const auto counting = [](long long rows, long long cols, long long scale, const cnumber& unit) {
    matrix m(rows, cols);
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < cols; ++j) {
        m.set_entry(i, j, unit * cnumber(((i * cols + j) * 7 % 19 - 9) * scale, 0));
      }
    }
    return m;
  };
  const cnumber one(1, 0);
  const cnumber half(fraction(1, 2), fraction());
  const cnumber i_unit(0, 1);
  struct product_case {
    const char* name;
    matrix a, b;
  };
  product_case cases[] = {
      {"whole 2 x 2", counting(2, 2, 1, one), counting(2, 2, 3, one)},
      {"whole 3 x 5 by 5 x 6, 16-bit sums", counting(3, 5, 1, one), counting(5, 6, 1, one)},
      {"whole 5 x 5, 64-bit sums", counting(5, 5, 1 << 20, one), counting(5, 5, 1 << 20, one)},
      {"rational", counting(3, 4, 1, half), counting(4, 2, 1, one)},
      {"Gaussian", counting(3, 3, 1, i_unit), counting(3, 3, 1, half)},
      {"no inner terms", matrix(3, 0), matrix(0, 2)},
  };
  for (const product_case& c : cases) {
    SCOPED_TRACE(c.name);
    const matrix expected = c.a * c.b;
    ASSERT_EQ(expected.get_num_rows(), c.a.get_num_rows());
    matrix out = filled_with(expected.get_num_rows(), expected.get_num_cols(), cnumber(7, 3));
    const cnumber* first_row = out[0].begin();
    multiply(c.a, c.b, out);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(out[0].begin(), first_row);  // the same rows, written over
    // Of another shape, or with a row shorter than its columns: made anew.
    matrix small = filled_with(1, 1, one);
    multiply(c.a, c.b, small);
    EXPECT_EQ(small, expected);
    matrix short_row = filled_with(expected.get_num_rows(), expected.get_num_cols(), one);
    short_row[0] = vector(0);
    multiply(c.a, c.b, short_row);
    EXPECT_EQ(short_row, expected);
  }
  // out is one of the factors: the product of the factors as they were.
  matrix a = counting(3, 3, 1, one);
  const matrix b = counting(3, 3, 2, i_unit);
  const matrix a_a = a * a;
  const matrix a_b = a * b;
  matrix c = copy_of(a);
  multiply(c, b, c);
  EXPECT_EQ(c, a_b);
  multiply(a, a, a);
  EXPECT_EQ(a, a_a);
  // No product: 0 x 0, as a * b gives.
  matrix mismatch = filled_with(2, 3, one);
  multiply(matrix(2, 3), matrix(2, 3), mismatch);
  EXPECT_EQ(mismatch.get_num_rows(), 0);
  EXPECT_EQ(mismatch.get_num_cols(), 0);
}

TEST(Algebra, OutcomesPrintTheirNames) {
  const struct {
    outcome status;
    const char* name;
  } cases[] = {{outcome::exact, "exact"},
               {outcome::not_unique, "not_unique"},
               {outcome::singular, "singular"},
               {outcome::inconsistent, "inconsistent"},
               {outcome::shape_mismatch, "shape_mismatch"},
               {outcome::too_large, "too_large"},
               {outcome::not_diagonalizable, "not_diagonalizable"}};
  for (const auto& c : cases) {
    std::ostringstream out;
    out << c.status;
    EXPECT_EQ(out.str(), c.name);
  }
}

// Terms 1/(p q) over distinct 62-bit primes, added and then taken away:
// the partial sums leave every fixed width, the sums are 0.
TEST(Algebra, RegressionProductAndTraceExactWhateverThePartialSums) {
  std::vector<long long> primes;
  for (std::uint64_t p = (std::uint64_t{1} << 61) + 1001; primes.size() < 36; p += 2) {
    if (exact_linalg::detail::is_prime(p)) primes.push_back(static_cast<long long>(p));
  }
  matrix row(1, 18);
  matrix column(18, 1);
  for (long long k = 0; k < 18; ++k) {
    const long long j = k % 9;
    const long long sign = k < 9 ? 1 : -1;
    row.set_entry(0, k,
                  cnumber(fraction(sign, primes[static_cast<std::size_t>(j)]),
                          fraction(sign, primes[static_cast<std::size_t>(9 + j)])));
    column.set_entry(k, 0,
                     cnumber(fraction(1, primes[static_cast<std::size_t>(18 + j)]),
                             fraction(1, primes[static_cast<std::size_t>(27 + j)])));
  }
  const matrix product = row * column;
  ASSERT_EQ(product.get_num_rows(), 1);
  EXPECT_EQ(product.get_entry(0, 0), cnumber(0, 0));
  matrix diagonal(34, 34);
  for (long long k = 0; k < 17; ++k) {
    const cnumber z(fraction(1, primes[static_cast<std::size_t>(k)]),
                    fraction(1, primes[static_cast<std::size_t>(17 + k)]));
    diagonal.set_entry(k, k, z);
    diagonal.set_entry(17 + k, 17 + k, -z);
  }
  EXPECT_EQ(trace(diagonal), cnumber(0, 0));
}

TEST(Algebra, CopiesOwnTheirRows) {
  matrix a = parse("| 1 | 2 |");
  const matrix b = copy_of(a);
  a.set_entry(0, 0, cnumber(5, 0));
  EXPECT_EQ(b.get_entry(0, 0), cnumber(1, 0));
  EXPECT_EQ(copy_of(matrix(3, 0)).get_num_rows(), 3);
}

TEST(Algebra, ShortRowsReadAsZerosAndNothingBreaks) {
  matrix a(2, 2);
  a[0] = vector(1);  // shorter than num_cols
  a.set_entry(0, 0, cnumber(2, 0));
  a.set_entry(1, 1, cnumber(3, 0));
  EXPECT_EQ(a.get_entry(0, 1), cnumber(0, 0));
  a.set_entry(0, 1, cnumber(9, 0));  // beyond the short row: ignored
  EXPECT_EQ(determinant(a), cnumber(6, 0));
  EXPECT_EQ(rank(a), 2);
  EXPECT_EQ(inverse(a).status, outcome::exact);
  EXPECT_EQ(text(transpose(a)), "| 2 |  |\n|  | 3 |");
  EXPECT_EQ(a * identity(2), parse("| 2 |  |\n|  | 3 |"));
  EXPECT_EQ(identity(2) * a, parse("| 2 |  |\n|  | 3 |"));
  a[1] = vector(4);  // longer: what lies past num_cols is not the matrix's
  a[1].set_entry(3, cnumber(7, 0));
  EXPECT_EQ(a * identity(2), parse("| 2 |  |\n|  |  |"));
  EXPECT_EQ(determinant(a), cnumber(0, 0));
}

TEST(MatrixEntries, CheckedAccessOutsideTheShape) {
  matrix m(2, 3);
  m.set_entry(1, 2, cnumber(4, 5));
  for (const auto& [r, c] :
       {std::pair{-1LL, 0LL}, {2LL, 0LL}, {0LL, 3LL}, {0LL, -1LL}, {LLONG_MAX, LLONG_MIN}}) {
    m.set_entry(r, c, cnumber(7, 7));
    EXPECT_EQ(m.get_entry(r, c), cnumber(0, 0));
  }
  EXPECT_EQ(m.get_entry(1, 2), cnumber(4, 5));
  EXPECT_EQ(text(m), "|  |  |  |\n|  |  | 4+5i |");
}

TEST(MatrixRead, ReadsTheLayoutBack) {
  std::istringstream in("| 1 |  |  |\n|  | 1 |  |\n|  |  | -i |\nrest");
  matrix m(1, 1);
  in >> m;
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(text(m), "| 1 |  |  |\n|  | 1 |  |\n|  |  | -i |");
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "rest");
  for (const char* layout :
       {"| 2+3i |", "| (1/2)-(1/3)i | (1/0) |\n| 1 | -(5/3)i |", "  | 7 |", "|  |"}) {
    SCOPED_TRACE(layout);
    std::istringstream one(layout);
    matrix read(1, 1);
    one >> read;
    EXPECT_FALSE(one.fail());
    std::string trimmed(layout);
    trimmed.erase(0, trimmed.find('|'));
    EXPECT_EQ(text(read), trimmed);
  }
}

TEST(MatrixRead, RejectsWhatIsNotALayoutAndLeavesTheTarget) {
  for (const char* layout :
       {"", "1", "||", "| 1 | 2 |\n| 3 |", "| 1 |\n| 2 | 3 |", "| x |", "| 1|", "|1 |", "| 1 2 |",
        "| 1 |  2 |", "|   |", "| (1/2 |", "|\n| 1 |", "| 1 |\r| 2 |", "| 1 |\t2 |",
        "| 1 |\n| 2 | 3 |\n", "\t| 1 |\n | 2 | x"}) {
    SCOPED_TRACE(layout);
    std::istringstream in(layout);
    matrix m = parse("| 9 |");
    in >> m;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(text(m), "| 9 |");
  }
}

// Line ends, indents and blanks after the last bar of text written by
// other tools: the whole matrix or nothing.
TEST(MatrixRead, RegressionCrlfAndIndentedRowsReadWhole) {
  const struct {
    const char* text;
    const char* layout;
  } cases[] = {
      {"| 1 | 2 |\r\n| 3 | 4 |\r\n", "| 1 | 2 |\n| 3 | 4 |"},
      {"  | 1 | 2 |\n  | 3 | 4 |\n", "| 1 | 2 |\n| 3 | 4 |"},
      {"| 1 | 2 | \n| 3 | 4 |\t\n", "| 1 | 2 |\n| 3 | 4 |"},
      {"\t| 1 |  |\r\n\t|  | i |  ", "| 1 |  |\n|  | i |"},
      {"| 5 |\n\n| 6 |", "| 5 |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    matrix m(0, 0);
    in >> m;
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(text(m), c.layout);
  }
}

// r x 0 writes r - 1 lines of a lone bar; shapes with no rows, and 1 x 0,
// write nothing, which reads as no matrix at all rather than another shape.
TEST(MatrixRead, RegressionEmptyShapesRoundTripOrFail) {
  for (const long long rows : {2, 3, 7}) {
    SCOPED_TRACE(rows);
    std::stringstream io;
    io << matrix(rows, 0);
    matrix back(1, 1);
    io >> back;
    EXPECT_FALSE(io.fail());
    EXPECT_EQ(back.get_num_rows(), rows);
    EXPECT_EQ(back.get_num_cols(), 0);
  }
  const struct { long long rows, cols; } unreadable[] = {{0, 0}, {0, 3}, {1, 0}};
  for (const auto& shape : unreadable) {
    std::stringstream io;
    io << matrix(shape.rows, shape.cols);
    EXPECT_EQ(io.str(), "");
    matrix back = parse("| 9 |");
    io >> back;
    EXPECT_TRUE(io.fail());
    EXPECT_EQ(text(back), "| 9 |");
  }
}

// A stream buffer that throws mid-matrix: badbit as the standard
// extractors set it, the exception passed on only where badbit is asked
// for, and the target unchanged.
TEST(MatrixRead, RegressionThrowingBufferSetsBadbit) {
  struct throwing : std::streambuf {
    std::string text = "| 1 | 2 |\n| 3 ";
    std::size_t at = 0;
    int_type underflow() override {
      if (at == text.size()) throw std::runtime_error("device failed");
      return traits_type::to_int_type(text[at]);
    }
    int_type uflow() override {
      const int_type c = underflow();
      ++at;
      return c;
    }
  };
  for (const bool ask : {false, true}) {
    SCOPED_TRACE(ask);
    throwing buffer;
    std::istream in(&buffer);
    if (ask) in.exceptions(std::ios_base::badbit);
    matrix m = parse("| 9 |");
    if (ask) {
      EXPECT_THROW(in >> m, std::runtime_error);
    } else {
      EXPECT_NO_THROW(in >> m);
    }
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(text(m), "| 9 |");
  }
}

TEST(MatrixRead, EveryMatrixRoundTrips) {
  std::mt19937_64 rng(3);
  const auto part = [&] {
    switch (rng() % 4) {
      case 0:
        return fraction(0);
      case 1:
        return fraction(static_cast<long long>(rng()));
      case 2:
        return fraction(static_cast<long long>(rng() % 7) - 3,
                        static_cast<long long>(rng() % 5) + 1);
      default:
        return fraction(static_cast<long long>(rng()), static_cast<long long>(rng()));
    }
  };
  for (int k = 0; k < 300; ++k) {
    const long long rows = 1 + static_cast<long long>(rng() % 4);
    const long long cols = 1 + static_cast<long long>(rng() % 4);
    matrix m(rows, cols);
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < cols; ++j) m.set_entry(i, j, cnumber(part(), part()));
    }
    std::stringstream io;
    io << m;
    SCOPED_TRACE(io.str());
    matrix back(1, 1);
    io >> back;
    EXPECT_FALSE(io.fail());
    EXPECT_EQ(back, m);
  }
}

}  // namespace
