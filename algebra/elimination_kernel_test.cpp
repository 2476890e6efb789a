// Elimination a panel at a time, and the determinant by inner products,
// against row by row: the same echelon form, pivots and determinant on
// every shape and family where the grouping of the row operations could go
// wrong (panel boundaries, skipped columns, row swaps, sparse and banded
// spans, reduced forms, augmented inverses); and the small prime's ranks,
// row by row and blocked on both vector paths, against textbook ones.
#include "elimination_kernel.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "blocked_elimination.hpp"

namespace {

using exact_linalg::detail::buffer;
using exact_linalg::detail::word_modulus;

const word_modulus prime(std::uint64_t{0} - 59);  // 2^64 - 59

enum class family { dense, small, sparse, banded, first_column_zero, deficient };

struct shape {
  long long rows;
  long long cols;
  long long pivot_cols;
  family kind;
};

// Forms of a rows x cols matrix of the family.
buffer<std::uint64_t> matrix_of(const shape& s, std::mt19937_64& gen) {
  buffer<std::uint64_t> m(static_cast<std::size_t>(s.rows * s.cols));
  for (long long i = 0; i < s.rows; ++i) {
    for (long long j = 0; j < s.cols; ++j) {
      std::uint64_t v = 0;
      switch (s.kind) {
        case family::dense:
          v = gen();
          break;
        case family::small:
          v = gen() % 3;
          break;
        case family::sparse:
          v = gen() % 12 == 0 ? gen() : 0;
          break;
        case family::banded:
          v = (i - j <= 2 && j - i <= 2) ? gen() % 5 : 0;
          break;
        case family::first_column_zero:
          v = j == 0 ? 0 : gen() % 7;
          break;
        case family::deficient:
          v = gen() % 7;
          break;
      }
      m[static_cast<std::size_t>(i * s.cols + j)] = prime.enter(v);
    }
  }
  if (s.kind == family::deficient && s.rows > 4) {
    // Every fourth row the sum of the two before it.
    for (long long i = 3; i < s.rows; i += 4) {
      for (long long j = 0; j < s.cols; ++j) {
        const auto at = [&](long long r) { return m[static_cast<std::size_t>(r * s.cols + j)]; };
        m[static_cast<std::size_t>(i * s.cols + j)] = prime.add(at(i - 1), at(i - 2));
      }
    }
  }
  return m;
}

TEST(EliminationKernel, PanelsMakeTheRowByRowForm) {
  const shape shapes[] = {
      {16, 16, 16, family::dense},
      {17, 17, 17, family::dense},
      {40, 40, 40, family::dense},
      {41, 57, 57, family::dense},
      {90, 33, 33, family::dense},
      {33, 90, 33, family::dense},
      {64, 64, 64, family::small},
      {70, 70, 70, family::deficient},
      {50, 80, 80, family::deficient},
      {80, 50, 50, family::deficient},
      {64, 64, 64, family::sparse},
      {100, 100, 100, family::banded},
      {48, 48, 48, family::first_column_zero},
      {45, 90, 45, family::dense},
      {60, 75, 20, family::small},
  };
  std::mt19937_64 gen(2026);
  for (const shape& s : shapes) {
    for (const bool reduced : {false, true}) {
      const buffer<std::uint64_t> a = matrix_of(s, gen);
      buffer<std::uint64_t> by_rows = a;
      buffer<std::uint64_t> by_panels = a;
      buffer<long long> row_pivots;
      buffer<long long> panel_pivots;
      std::uint64_t row_det = 0;
      std::uint64_t panel_det = 0;
      const long long rank = exact_linalg::detail::eliminate_rows_modulo(
          by_rows, s.rows, s.cols, s.pivot_cols, prime, reduced, row_pivots, &row_det);
      const long long panel_rank = exact_linalg::detail::eliminate_panels_modulo(
          by_panels, s.rows, s.cols, s.pivot_cols, prime, reduced, panel_pivots, &panel_det);
      const std::string where = std::to_string(s.rows) + " x " + std::to_string(s.cols) +
                                " family " + std::to_string(static_cast<int>(s.kind)) +
                                (reduced ? " reduced" : "");
      EXPECT_EQ(panel_rank, rank) << where;
      EXPECT_EQ(panel_pivots, row_pivots) << where;
      EXPECT_EQ(panel_det, row_det) << where;
      EXPECT_EQ(by_panels, by_rows) << where;
    }
  }
}

// Crout's order sums up to a panel of products before each reduction and
// swaps rows only once their sums are in: the determinant must still be
// the row-by-row one, swaps' signs and singular matrices (0) included.
TEST(EliminationKernel, InnerProductDeterminantIsTheRowByRowOne) {
  const family families[] = {
      family::dense,    family::small, family::sparse, family::banded, family::first_column_zero,
      family::deficient};
  std::mt19937_64 gen(31);
  for (const long long n : {1, 2, 3, 15, 16, 17, 33, 40, 70}) {
    for (const family kind : families) {
      const buffer<std::uint64_t> a = matrix_of({n, n, n, kind}, gen);
      buffer<std::uint64_t> by_rows = a;
      buffer<std::uint64_t> by_products = a;
      buffer<long long> pivots;
      std::uint64_t row_det = 0;
      const long long rank = exact_linalg::detail::eliminate_rows_modulo(by_rows, n, n, n, prime,
                                                                         false, pivots, &row_det);
      EXPECT_EQ(exact_linalg::detail::determinant_by_inner_products(by_products, n, prime),
                rank == n ? row_det : 0)
          << n << " x " << n << " family " << static_cast<int>(kind);
    }
  }
}

TEST(EliminationKernel, InverseByPanelsIsTheInverse) {
  std::mt19937_64 gen(31);
  for (const shape& s :
       {shape{40, 40, 40, family::dense}, shape{64, 64, 64, family::small},
        shape{77, 77, 77, family::first_column_zero}, shape{64, 64, 64, family::deficient}}) {
    const buffer<std::uint64_t> a = matrix_of(s, gen);
    buffer<std::uint64_t> in_place = a;
    buffer<std::uint64_t> by_panels = a;
    std::uint64_t det = 0;
    std::uint64_t panel_det = 0;
    const bool invertible =
        exact_linalg::detail::invert_in_place_modulo(in_place, s.rows, prime, &det);
    ASSERT_EQ(exact_linalg::detail::invert_modulo(by_panels, s.rows, prime, &panel_det),
              invertible);
    EXPECT_EQ(invertible, s.kind != family::deficient && s.kind != family::first_column_zero);
    if (!invertible) continue;
    EXPECT_EQ(by_panels, in_place);
    EXPECT_EQ(panel_det, det);
    // a times the inverse is the identity.
    const long long n = s.rows;
    for (long long i = 0; i < n; ++i) {
      for (long long j = 0; j < n; ++j) {
        std::uint64_t sum = 0;
        for (long long t = 0; t < n; ++t) {
          sum = prime.add(sum, prime.multiply(a[static_cast<std::size_t>(i * n + t)],
                                              by_panels[static_cast<std::size_t>(t * n + j)]));
        }
        ASSERT_EQ(sum, i == j ? prime.one() : 0) << i << ", " << j;
      }
    }
  }
}

// The rank of residues modulo q by textbook elimination with % after every
// product, for the half-word kernel to agree with.
long long textbook_rank(std::vector<std::vector<std::uint64_t>> m, std::uint64_t q) {
  const auto inverse = [q](std::uint64_t x) {
    std::uint64_t result = 1;
    for (std::uint64_t e = q - 2; e > 0; e >>= 1) {
      if ((e & 1) != 0) result = result * x % q;
      x = x * x % q;
    }
    return result;
  };
  std::size_t r = 0;
  for (std::size_t c = 0; !m.empty() && c < m[0].size() && r < m.size(); ++c) {
    std::size_t p = r;
    while (p < m.size() && m[p][c] == 0) ++p;
    if (p == m.size()) continue;
    std::swap(m[p], m[r]);
    const std::uint64_t s = inverse(m[r][c]);
    for (auto& e : m[r]) e = e * s % q;
    for (std::size_t i = r + 1; i < m.size(); ++i) {
      const std::uint64_t f = m[i][c];
      for (std::size_t j = c; j < m[i].size(); ++j) m[i][j] = (m[i][j] + (q - f) * m[r][j]) % q;
    }
    ++r;
  }
  return static_cast<long long>(r);
}

TEST(EliminationKernel, SmallModulusReducesEveryWordAndInverts) {
  const exact_linalg::detail::small_modulus q(exact_linalg::detail::small_prime);
  const std::uint64_t p = q.modulus();
  for (const std::uint64_t x : {std::uint64_t{0}, p - 1, p, p + 1, 3 * p - 1, ~std::uint64_t{0},
                                std::uint64_t{1} << 63, (std::uint64_t{1} << 58) * 63}) {
    EXPECT_EQ(q.reduce(x), x % p) << x;
  }
  for (const std::uint32_t x : {1U, 2U, 12345U, static_cast<std::uint32_t>(p - 1)}) {
    EXPECT_EQ(static_cast<std::uint64_t>(q.inverse(x)) * x % p, 1U) << x;
  }
}

enum class small_family {
  dense,         // residues anywhere in (-p, p)
  deficient,     // rows made combinations of others
  top,           // p - 1 - small, and its negation
  halves,        // +-(p - 1) / 2: the largest products once reduced
  swaps,         // each column's first rows 0: every pivot needs a swap
  zero_columns,  // every third column 0
  banded,        // a band of width 5, with zero rows past it
  sparse         // 3 % of entries nonzero
};

struct small_shape {
  long long rows;
  long long cols;
  small_family kind;
};

const exact_linalg::detail::small_modulus small_q(exact_linalg::detail::small_prime);

// Entries in (-p, p) of the family's pattern; every family but dense also
// has rows made combinations of others, a rank that the fault of a step
// would raise.
std::vector<std::vector<long long>> small_matrix(const small_shape& s, std::mt19937_64& gen) {
  const auto p = static_cast<long long>(small_q.modulus());
  const long long half = (p - 1) / 2;
  const auto rows = static_cast<std::size_t>(s.rows);
  std::vector<std::vector<long long>> a(rows,
                                        std::vector<long long>(static_cast<std::size_t>(s.cols)));
  const auto any = [&] {
    return static_cast<long long>(gen() % static_cast<std::uint64_t>(2 * p - 1)) - (p - 1);
  };
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < a[i].size(); ++j) {
      long long& e = a[i][j];
      switch (s.kind) {
        case small_family::top:
          e = (p - 1 - static_cast<long long>(gen() % 1000)) * (gen() % 2 == 0 ? 1 : -1);
          break;
        case small_family::halves:
          e = gen() % 5 == 0 ? any() : gen() % 2 == 0 ? half : -half;
          break;
        case small_family::swaps:  // row i leads at column i - 1, the last row anywhere
          e = j + 1 >= i && i + 1 != rows ? 0 : any();
          break;
        case small_family::zero_columns:
          e = j % 3 == 1 ? 0 : any();
          break;
        case small_family::banded:
          e = i + 5 >= j && j + 5 >= i && i * 5 < rows * 4 ? any() : 0;
          break;
        case small_family::sparse:
          e = gen() % 100 < 3 ? any() : 0;
          break;
        default:
          e = any();
      }
    }
  }
  if (s.kind == small_family::dense) return a;
  for (long long d = 0; d < 2 + s.rows / 10; ++d) {
    auto& to = a[gen() % rows];
    const auto& x = a[gen() % rows];
    const auto& y = a[gen() % rows];
    const auto f = static_cast<long long>(gen() % static_cast<std::uint64_t>(p));
    for (std::size_t j = 0; j < to.size(); ++j) to[j] = (x[j] + p + f * (y[j] + p) % p) % p;
  }
  return a;
}

// The small prime's kernels against textbook elimination on a: row by row
// (on words), and blocked (on doubles) on both paths.
void expect_small_prime_ranks(const std::vector<std::vector<long long>>& a, const small_shape& s) {
  using exact_linalg::detail::vector_path;
  const auto p = static_cast<long long>(small_q.modulus());
  std::vector<std::vector<std::uint64_t>> residues(a.size());
  buffer<double> doubles;
  buffer<std::uint64_t> words;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (const long long e : a[i]) {
      residues[i].push_back(static_cast<std::uint64_t>(e < 0 ? e + p : e));
      words.push_back(residues[i].back());
      doubles.push_back(static_cast<double>(e));
    }
  }
  const long long expected = textbook_rank(residues, small_q.modulus());
  SCOPED_TRACE(std::to_string(s.rows) + " x " + std::to_string(s.cols) + ", family " +
               std::to_string(static_cast<int>(s.kind)));
  EXPECT_EQ(exact_linalg::detail::rank_modulo_small_rows(words, s.rows, s.cols, small_q), expected);
  for (const vector_path path : {vector_path::portable, vector_path::avx2}) {
    if (path == vector_path::avx2 && !exact_linalg::detail::has_avx2_and_fma()) continue;
    buffer<double> m = doubles;
    EXPECT_EQ(exact_linalg::detail::rank_modulo_blocked(m, s.rows, s.cols, small_q, path), expected)
        << "path " << static_cast<int>(path);
  }
}

// Every family, at every size around the panel and the exact sums (64),
// the tiles (6 and 2 rows by 8 columns) and the packed width (256).
TEST(EliminationKernel, SmallPrimeRanksAgreeWithTextbookOnes) {
  std::vector<small_shape> shapes;
  for (const long long n : {1LL, 2LL, 7LL, 63LL, 64LL, 65LL, 128LL, 131LL, 259LL}) {
    shapes.push_back({n, n, small_family::dense});
    shapes.push_back({n, n, small_family::deficient});
  }
  for (const small_family kind :
       {small_family::top, small_family::halves, small_family::swaps, small_family::zero_columns,
        small_family::banded, small_family::sparse}) {
    for (const long long n : {5LL, 64LL, 129LL, 200LL}) shapes.push_back({n, n, kind});
  }
  for (const small_shape s :
       {small_shape{1, 300, small_family::dense}, small_shape{300, 1, small_family::dense},
        small_shape{130, 300, small_family::deficient}, small_shape{300, 140, small_family::halves},
        small_shape{261, 131, small_family::swaps}, small_shape{140, 400, small_family::banded}}) {
    shapes.push_back(s);
  }
  std::mt19937_64 gen(5);
  for (const small_shape& s : shapes) expect_small_prime_ranks(small_matrix(s, gen), s);
}

// In a directed rounding mode the reduction may take the quotient next to
// the nearest one, and a multiple of p came out +-p: taken for a pivot.
TEST(EliminationKernel, SmallPrimeRanksHoldInEveryRoundingMode) {
  std::mt19937_64 gen(11);
  for (const int mode : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    SCOPED_TRACE(mode);
    for (const small_shape s : {small_shape{64, 64, small_family::deficient},
                                small_shape{131, 131, small_family::deficient}}) {
      const auto a = small_matrix(s, gen);
      ASSERT_EQ(std::fesetround(mode), 0);
      expect_small_prime_ranks(a, s);
      std::fesetround(FE_TONEAREST);
    }
  }
}

}  // namespace
