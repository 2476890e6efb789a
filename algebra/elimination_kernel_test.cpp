// Elimination a panel at a time, and the determinant by inner products,
// against row by row: the same echelon form, pivots and determinant on
// every shape and family where the grouping of the row operations could go
// wrong (panel boundaries, skipped columns, row swaps, sparse and banded
// spans, reduced forms, augmented inverses).
#include "elimination_kernel.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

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

TEST(EliminationKernel, HalfWordRanksAgreeWithTextbookOnes) {
  const exact_linalg::detail::small_modulus q(exact_linalg::detail::small_prime);
  const std::uint64_t p = q.modulus();
  for (const std::uint64_t x : {std::uint64_t{0}, p - 1, p, p + 1, 3 * p - 1, ~std::uint64_t{0},
                                std::uint64_t{1} << 63, (std::uint64_t{1} << 58) * 63}) {
    EXPECT_EQ(q.reduce(x), x % p) << x;
  }
  for (const std::uint32_t x : {1U, 2U, 12345U, static_cast<std::uint32_t>(p - 1)}) {
    EXPECT_EQ(static_cast<std::uint64_t>(q.inverse(x)) * x % p, 1U) << x;
  }
  std::mt19937_64 gen(5);
  const struct {
    long long rows;
    long long cols;
    int dependent;  // rows made combinations of others
    bool large;     // residues near q rather than small
  } shapes[] = {{1, 1, 0, true},   {5, 9, 0, false},  {40, 40, 0, true},   {40, 40, 6, true},
                {70, 33, 0, true}, {33, 70, 3, true}, {100, 100, 1, true}, {64, 64, 20, false}};
  for (const auto& s : shapes) {
    std::vector<std::vector<std::uint64_t>> a(
        static_cast<std::size_t>(s.rows),
        std::vector<std::uint64_t>(static_cast<std::size_t>(s.cols)));
    for (auto& row : a) {
      for (auto& e : row) e = s.large ? p - 1 - gen() % 1000 : gen() % 4;
    }
    for (int d = 0; d < s.dependent; ++d) {
      auto& to = a[gen() % a.size()];
      const auto& x = a[gen() % a.size()];
      const auto& y = a[gen() % a.size()];
      const std::uint64_t f = gen() % p;
      for (std::size_t j = 0; j < to.size(); ++j) to[j] = (x[j] + f * y[j]) % p;
    }
    buffer<std::uint64_t> flat;
    for (const auto& row : a) flat.append(row.data(), row.data() + row.size());
    EXPECT_EQ(exact_linalg::detail::rank_modulo_small(flat, s.rows, s.cols, q), textbook_rank(a, p))
        << s.rows << " x " << s.cols;
  }
}

}  // namespace
