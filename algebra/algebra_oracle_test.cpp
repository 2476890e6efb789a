// The algebra against an oracle that shares none of its code: textbook
// Gauss-Jordan elimination over pairs of GMP rationals, on random matrices
// of fixed seeds (integer, rational and Gaussian rational; square and not;
// full rank and rank-deficient; n up to 16).
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../fractions/gmp_oracle.hpp"
#include "algebra.hpp"

namespace {

struct q2 {
  mpq_class re, im;
};
q2 operator*(const q2& a, const q2& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
q2 operator-(const q2& a, const q2& b) { return {a.re - b.re, a.im - b.im}; }
q2 operator+(const q2& a, const q2& b) { return {a.re + b.re, a.im + b.im}; }
q2 operator/(const q2& a, const q2& b) {
  const mpq_class n = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / n, (a.im * b.re - a.re * b.im) / n};
}
bool is_zero(const q2& a) { return sgn(a.re) == 0 && sgn(a.im) == 0; }

using grid = std::vector<std::vector<q2>>;

grid exact_of(const matrix& m) {
  grid g(static_cast<std::size_t>(m.get_num_rows()));
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    for (long long j = 0; j < m.get_num_cols(); ++j) {
      const cnumber z = m.get_entry(i, j);
      g[static_cast<std::size_t>(i)].push_back(
          {oracle::value(z.get_r()), oracle::value(z.get_i())});
    }
  }
  return g;
}

// Gauss-Jordan in place on the first `pivot_cols` columns; returns the
// pivot columns and multiplies det by the pivots and the swaps' signs.
std::vector<std::size_t> reduce(grid& g, std::size_t pivot_cols, q2& det) {
  std::vector<std::size_t> pivots;
  std::size_t r = 0;
  det = {1, 0};
  for (std::size_t c = 0; c < pivot_cols && r < g.size(); ++c) {
    std::size_t p = r;
    while (p < g.size() && is_zero(g[p][c])) ++p;
    if (p == g.size()) continue;
    if (p != r) {
      std::swap(g[p], g[r]);
      det = det * q2{-1, 0};
    }
    const q2 pivot = g[r][c];
    det = det * pivot;
    for (auto& e : g[r]) e = e / pivot;
    for (std::size_t i = 0; i < g.size(); ++i) {
      if (i == r || is_zero(g[i][c])) continue;
      const q2 factor = g[i][c];
      for (std::size_t j = 0; j < g[i].size(); ++j) g[i][j] = g[i][j] - factor * g[r][j];
    }
    pivots.push_back(c);
    ++r;
  }
  if (r < pivot_cols) det = {0, 0};
  return pivots;
}

bool fits(const mpq_class& v) { return oracle::expected_fields(v).d != 0; }

void expect_part(const fraction& got, const mpq_class& exact) {
  const oracle::fields f = oracle::expected_fields(exact);
  const fraction::fields held = got.get_fields();
  EXPECT_TRUE(held.n == f.n && held.d == f.d) << "got " << got << ", exact " << exact;
}

// The entries of got against the exact grid; false (nothing checked) where
// some exact entry has no 64-bit pair.
bool all_fit(const grid& g) {
  for (const auto& row : g) {
    for (const auto& e : row) {
      if (!fits(e.re) || !fits(e.im)) return false;
    }
  }
  return true;
}
void expect_matrix(const matrix_result& got, const grid& exact, outcome status) {
  if (!all_fit(exact)) {
    EXPECT_EQ(got.status, outcome::too_large);
    return;
  }
  ASSERT_EQ(got.status, status);
  ASSERT_EQ(got.value.get_num_rows(), static_cast<long long>(exact.size()));
  for (std::size_t i = 0; i < exact.size(); ++i) {
    for (std::size_t j = 0; j < exact[i].size(); ++j) {
      const cnumber z = got.value.get_entry(static_cast<long long>(i), static_cast<long long>(j));
      expect_part(z.get_r(), exact[i][j].re);
      expect_part(z.get_i(), exact[i][j].im);
    }
  }
}

enum class kind { integer9, integer99, rational, gaussian, wide };

class RandomMatrices : public ::testing::Test {
 protected:
  fraction part(kind k) {
    switch (k) {
      case kind::integer9:
        return fraction(static_cast<long long>(rng() % 19) - 9);
      case kind::integer99:
        return fraction(static_cast<long long>(rng() % 199) - 99);
      case kind::rational:
      case kind::gaussian:
        return fraction(static_cast<long long>(rng() % 41) - 20,
                        static_cast<long long>(rng() % 12) + 1);
      case kind::wide: {
        const auto m = static_cast<long long>(rng() >> (1 + rng() % 40));
        return fraction(rng() % 2 ? m : -m);
      }
    }
    return fraction();
  }
  // rows x cols, of rank at most `rank`: rows past it mix earlier ones.
  matrix make(long long rows, long long cols, kind k, long long max_rank) {
    matrix m(rows, cols);
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < cols; ++j) {
        if (i < max_rank) {
          m.set_entry(i, j, cnumber(part(k), k == kind::gaussian ? part(k) : fraction()));
        } else {
          const long long a = static_cast<long long>(rng() % static_cast<std::uint64_t>(max_rank));
          const long long b = static_cast<long long>(rng() % static_cast<std::uint64_t>(max_rank));
          m.set_entry(i, j, m.get_entry(a, j) * 2 - m.get_entry(b, j));
        }
      }
    }
    return m;
  }
  void check(const matrix& a, const matrix& b) {
    std::ostringstream shown;
    shown << a;
    SCOPED_TRACE(shown.str());
    const std::size_t cols = static_cast<std::size_t>(a.get_num_cols());
    grid g = exact_of(a);
    q2 det;
    const std::vector<std::size_t> pivots = reduce(g, cols, det);
    EXPECT_EQ(rank(a), static_cast<long long>(pivots.size()));
    expect_matrix(rref(a), g, outcome::exact);
    if (a.get_num_rows() == a.get_num_cols()) {
      const cnumber d = determinant(a);
      expect_part(d.get_r(), det.re);
      expect_part(d.get_i(), det.im);
      grid with_unit = exact_of(a);
      for (std::size_t i = 0; i < with_unit.size(); ++i) {
        for (std::size_t j = 0; j < cols; ++j) with_unit[i].push_back({i == j ? 1 : 0, 0});
      }
      q2 ignored;
      reduce(with_unit, cols, ignored);
      if (pivots.size() < cols) {
        EXPECT_EQ(inverse(a).status, outcome::singular);
      } else {
        grid inv(cols);
        for (std::size_t i = 0; i < cols; ++i) {
          inv[i].assign(with_unit[i].begin() + static_cast<long>(cols), with_unit[i].end());
        }
        expect_matrix(inverse(a), inv, outcome::exact);
        ++inverses;
      }
    }
    // solve against b: [a | b] reduced on a's columns.
    grid ab = exact_of(a);
    const grid eb = exact_of(b);
    for (std::size_t i = 0; i < ab.size(); ++i)
      ab[i].insert(ab[i].end(), eb[i].begin(), eb[i].end());
    q2 ignored;
    const std::vector<std::size_t> p = reduce(ab, cols, ignored);
    bool consistent = true;
    for (std::size_t i = p.size(); i < ab.size(); ++i) {
      for (std::size_t j = cols; j < ab[i].size(); ++j)
        consistent = consistent && is_zero(ab[i][j]);
    }
    const matrix_result x = solve(a, b);
    if (!consistent) {
      EXPECT_EQ(x.status, outcome::inconsistent);
    } else {
      grid expected(cols, std::vector<q2>(static_cast<std::size_t>(b.get_num_cols()), q2{0, 0}));
      for (std::size_t k = 0; k < p.size(); ++k) {
        for (std::size_t j = 0; j < expected[0].size(); ++j) expected[p[k]][j] = ab[k][cols + j];
      }
      expect_matrix(x, expected, p.size() == cols ? outcome::exact : outcome::not_unique);
    }
    // nullspace: from the reduced form, one column per free variable.
    std::vector<bool> is_pivot(cols, false);
    for (const std::size_t c : pivots) is_pivot[c] = true;
    grid basis(cols);
    for (std::size_t f = 0; f < cols; ++f) {
      if (is_pivot[f]) continue;
      for (std::size_t i = 0; i < cols; ++i) basis[i].push_back({i == f ? 1 : 0, 0});
      for (std::size_t k = 0; k < pivots.size(); ++k) {
        basis[pivots[k]].back() = q2{0, 0} - g[k][f];
      }
    }
    const matrix_result n = nullspace(a);
    if (cols - pivots.size() == 0) {
      EXPECT_EQ(n.status, outcome::exact);
      EXPECT_EQ(n.value.get_num_cols(), 0);
    } else {
      expect_matrix(n, basis, outcome::exact);
    }
  }

  std::mt19937_64 rng{1230};
  int inverses = 0;
};

TEST_F(RandomMatrices, IntegerMatricesUpToSixteen) {
  for (long long n = 1; n <= 16; ++n) {
    for (int k = 0; k < 3; ++k) {
      const matrix a = make(n, n, kind::integer9, n);
      check(a, make(n, 2, kind::integer9, n));
    }
  }
  for (long long n = 1; n <= 9; ++n) {
    for (int k = 0; k < 3; ++k)
      check(make(n, n, kind::integer99, n), make(n, 1, kind::integer99, n));
  }
  EXPECT_GT(inverses, 70);
}

TEST_F(RandomMatrices, RationalAndGaussianMatrices) {
  for (const kind k : {kind::rational, kind::gaussian}) {
    for (long long n = 1; n <= 8; ++n) {
      for (int t = 0; t < 3; ++t) check(make(n, n, k, n), make(n, 2, k, n));
    }
  }
}

TEST_F(RandomMatrices, RectangularAndRankDeficient) {
  for (const kind k : {kind::integer9, kind::rational, kind::gaussian}) {
    for (int t = 0; t < 40; ++t) {
      const long long rows = 1 + static_cast<long long>(rng() % 7);
      const long long cols = 1 + static_cast<long long>(rng() % 7);
      const long long max_rank =
          1 + static_cast<long long>(rng() % static_cast<std::uint64_t>(rows < cols ? rows : cols));
      check(make(rows, cols, k, max_rank),
            make(rows, 1 + static_cast<long long>(rng() % 2), k, rows));
    }
  }
}

TEST_F(RandomMatrices, EntriesNearTheRangeGoWide) {
  for (long long n = 1; n <= 6; ++n) {
    for (int t = 0; t < 4; ++t) check(make(n, n, kind::wide, n), make(n, 1, kind::wide, n));
  }
}

// Past the sizes of the fraction-free elimination, the rank, the reduced
// form, the nullspace and the rest come modulo word primes: every kind of
// entry, full and deficient, square and not.
TEST_F(RandomMatrices, EverythingPastTheFractionFreeSizes) {
  for (const kind k : {kind::integer9, kind::rational, kind::gaussian, kind::wide}) {
    for (int t = 0; t < 6; ++t) {
      const long long rows = 17 + static_cast<long long>(rng() % 12);
      const long long cols = 17 + static_cast<long long>(rng() % 12);
      const long long most = rows < cols ? rows : cols;
      const long long max_rank =
          t % 2 == 0 ? most : 1 + static_cast<long long>(rng() % static_cast<std::uint64_t>(most));
      const matrix a = make(rows, cols, k, max_rank);
      const matrix b = make(rows, 2, k, rows);
      if (!exact_linalg::detail::all_finite(a) || !exact_linalg::detail::all_finite(b)) {
        continue;  // a mixed row left 64 bits
      }
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols) + ", rank at most " +
                   std::to_string(max_rank));
      check(a, b);
    }
  }
}

// Past the fraction-free sizes, determinants, inverses and square systems
// come modulo word primes: every kind of entry, answers that fit and answers that do
// not (most inverses of random matrices do not), singular ones too.
TEST_F(RandomMatrices, DeterminantsInversesAndSystemsPastTheFractionFreeSizes) {
  int exact = 0;
  // Unimodular: row operations on the identity, by 1, -1 or (Gaussian) i;
  // the inverse is whole and fits.
  const auto unimodular = [&](long long n, bool gaussian) {
    matrix u = identity(n);
    for (long long step = 0; step < 3 * n; ++step) {
      const auto i = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
      const auto j = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
      if (i == j) continue;
      const cnumber f = gaussian && rng() % 2 ? cnumber(0, 1) : cnumber(rng() % 2 ? 1 : -1, 0);
      for (long long c = 0; c < n; ++c)
        u.set_entry(i, c, u.get_entry(i, c) + f * u.get_entry(j, c));
    }
    return u;
  };
  for (const kind k :
       {kind::integer9, kind::rational, kind::gaussian, kind::wide, kind::integer99}) {
    for (int t = 0; t < 4; ++t) {
      const long long n = 17 + static_cast<long long>(rng() % 8);
      const matrix a =
          k == kind::integer99 ? unimodular(n, t % 2 == 1) : make(n, n, k, t == 3 ? n - 2 : n);
      const matrix b = make(n, 2, k, n);
      if (!exact_linalg::detail::all_finite(a) || !exact_linalg::detail::all_finite(b)) continue;
      const auto cols = static_cast<std::size_t>(n);
      grid with_unit = exact_of(a);
      for (std::size_t i = 0; i < cols; ++i) {
        for (std::size_t j = 0; j < cols; ++j) with_unit[i].push_back({i == j ? 1 : 0, 0});
      }
      q2 det;
      const std::vector<std::size_t> pivots = reduce(with_unit, cols, det);
      const cnumber d = determinant(a);
      expect_part(d.get_r(), det.re);
      expect_part(d.get_i(), det.im);
      const matrix_result got = inverse(a);
      if (pivots.size() < cols) {
        EXPECT_EQ(got.status, outcome::singular);
        continue;
      }
      grid inv(cols);
      for (std::size_t i = 0; i < cols; ++i) {
        inv[i].assign(with_unit[i].begin() + static_cast<long>(cols), with_unit[i].end());
      }
      expect_matrix(got, inv, outcome::exact);
      exact += got.status == outcome::exact ? 1 : 0;
      // b = a x0 for a small x0: the solution fits whatever a^-1 holds.
      matrix x0(n, 1);
      for (long long i = 0; i < n; ++i) x0.set_entry(i, 0, cnumber(part(kind::rational), 0));
      const matrix rhs = a * x0;
      if (!exact_linalg::detail::all_finite(rhs)) continue;
      const matrix_result x = solve(a, rhs);
      EXPECT_EQ(x.status, outcome::exact);
      EXPECT_EQ(x.value, x0);
    }
  }
  EXPECT_GE(exact, 4);  // the unimodular ones at least
}

TEST_F(RandomMatrices, ProductsAgreeWithGmp) {
  for (int t = 0; t < 160; ++t) {
    const long long r = 1 + static_cast<long long>(rng() % 5);
    const long long inner = 1 + static_cast<long long>(rng() % 5);
    const long long c = 1 + static_cast<long long>(rng() % 5);
    const kind kinds[] = {kind::gaussian, kind::wide, kind::integer99, kind::rational};
    const kind k = kinds[t % 4];
    const matrix a = make(r, inner, k, r), b = make(inner, c, k, inner);
    const grid ea = exact_of(a), eb = exact_of(b);
    const matrix p = a * b;
    for (std::size_t i = 0; i < ea.size(); ++i) {
      for (std::size_t j = 0; j < eb[0].size(); ++j) {
        q2 sum{0, 0};
        for (std::size_t m = 0; m < eb.size(); ++m) sum = sum + ea[i][m] * eb[m][j];
        const cnumber z = p.get_entry(static_cast<long long>(i), static_cast<long long>(j));
        expect_part(z.get_r(), sum.re);
        expect_part(z.get_i(), sum.im);
      }
    }
  }
}

}  // namespace
