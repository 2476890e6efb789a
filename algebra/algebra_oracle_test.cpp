// The algebra against an oracle that shares none of its code: textbook
// Gauss-Jordan elimination over pairs of GMP rationals, on random matrices
// of fixed seeds (integer, rational and Gaussian rational; square and not;
// full rank and rank-deficient; n up to 16 and past it). The pivots, the
// four subspaces, every solution, LU, the adjugate and powers are held to
// the oracle's own elimination, cofactors and repeated products, and to
// their defining identities.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <numeric>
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
  // rows x cols, of rank at most `max_rank`: each row past it is 2 row a
  // less row b, for earlier rows a and b of its own (the same for all its
  // entries, so that it lies in their span).
  matrix make(long long rows, long long cols, kind k, long long max_rank) {
    matrix m(rows, cols);
    for (long long i = 0; i < rows; ++i) {
      const auto earlier = [&] {
        return static_cast<long long>(rng() % static_cast<std::uint64_t>(max_rank));
      };
      const long long a = i < max_rank ? 0 : earlier();
      const long long b = i < max_rank ? 0 : earlier();
      for (long long j = 0; j < cols; ++j) {
        if (i < max_rank) {
          m.set_entry(i, j, cnumber(part(k), k == kind::gaussian ? part(k) : fraction()));
        } else {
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

// a b against the oracle's sums of products, entry by entry.
void expect_product(const matrix& a, const matrix& b) {
  const grid ea = exact_of(a);
  const grid eb = exact_of(b);
  const matrix p = a * b;
  ASSERT_EQ(p.get_num_rows(), a.get_num_rows());
  ASSERT_EQ(p.get_num_cols(), b.get_num_cols());
  for (std::size_t i = 0; i < ea.size(); ++i) {
    for (std::size_t j = 0; j < eb[0].size(); ++j) {
      q2 sum{0, 0};
      for (std::size_t m = 0; m < eb.size(); ++m) sum = sum + ea[i][m] * eb[m][j];
      SCOPED_TRACE("entry " + std::to_string(i) + ", " + std::to_string(j));
      const cnumber z = p.get_entry(static_cast<long long>(i), static_cast<long long>(j));
      expect_part(z.get_r(), sum.re);
      expect_part(z.get_i(), sum.im);
    }
  }
}

// Whole products of every size to 20 and every width of their sums: 16-bit
// factors with 32-bit sums, 64-bit and 128-bit sums, and the general way,
// the largest entry on each side drawn around each boundary.
TEST_F(RandomMatrices, WholeProductsOfEveryWidthAgreeWithGmp) {
  const std::uint64_t largest[] = {0,        1,          9,          181,
                                   8192,     32767,      32768,      46341,
                                   1u << 31, 3037000499, 3037000500, std::uint64_t{1} << 62,
                                   LLONG_MAX};
  const std::size_t widths = sizeof largest / sizeof largest[0];
  const auto fill = [&](long long rows, long long cols, std::uint64_t bound) {
    matrix m(rows, cols);
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < cols; ++j) {
        // The bound itself one time in four, so that the largest products
        // are there.
        const std::uint64_t v = rng() % 4 == 0 ? bound : rng() % (bound + 1);
        const auto magnitude = static_cast<long long>(v);
        m.set_entry(i, j, cnumber(rng() % 2 ? magnitude : -magnitude, 0));
      }
    }
    return m;
  };
  for (int t = 0; t < 200; ++t) {
    const long long r = 1 + static_cast<long long>(rng() % 20);
    const long long inner = 1 + static_cast<long long>(rng() % 20);
    const long long c = 1 + static_cast<long long>(rng() % 20);
    const std::uint64_t left = largest[rng() % widths];
    const std::uint64_t right = largest[rng() % widths];
    SCOPED_TRACE(std::to_string(r) + " x " + std::to_string(inner) + " x " + std::to_string(c) +
                 ", entries to " + std::to_string(left) + " and " + std::to_string(right));
    expect_product(fill(r, inner, left), fill(inner, c, right));
  }
  // Square n x n for n to 4, which are read and summed by unrolled loops.
  for (int t = 0; t < 200; ++t) {
    const long long n = 1 + static_cast<long long>(rng() % 4);
    const std::uint64_t left = largest[rng() % widths];
    const std::uint64_t right = largest[rng() % widths];
    SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n) + ", entries to " +
                 std::to_string(left) + " and " + std::to_string(right));
    expect_product(fill(n, n, left), fill(n, n, right));
  }
}

// Every entry of a b the sum of `inner` equal products u v (with column j's
// sign (-1)^j), at the bounds where the sums change width.
TEST(Products, WholeSumsAtTheBoundsOfTheirWidths) {
  const struct {
    const char* name;
    long long inner;
    long long u;
    long long v;
  } cases[] = {
      {"8 products, their sum 2^31 - 65536: 32 bits", 8, 32767, 8192},
      {"8 products, their sum past 2^31: 64 bits", 8, 32767, 8193},
      {"a factor of 2^15 has no 16-bit word", 8, 32768, 1},
      {"a factor of -2^15", 8, -32768, -1},
      {"two products of (2^15 - 1)^2: one pair of a multiply-add", 2, 32767, -32767},
      {"three of them leave 32 bits", 3, 32767, 32767},
      {"13 terms, padded to 16", 13, -181, 181},
      {"one term", 1, -32767, 65535},
      {"sums at 2^63 - 1: 64 bits", 3, 3074457345618258602, 3},
      {"past it: 128 bits", 3, 3074457345618258603, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 3 rows and 6 columns: a block of four columns and two more.
    matrix a(3, c.inner);
    matrix b(c.inner, 6);
    for (long long k = 0; k < c.inner; ++k) {
      for (long long i = 0; i < 3; ++i) a.set_entry(i, k, cnumber(c.u, 0));
      for (long long j = 0; j < 6; ++j) b.set_entry(k, j, cnumber(j % 2 ? -c.v : c.v, 0));
    }
    const matrix p = a * b;
    ASSERT_EQ(p.get_num_rows(), 3);
    ASSERT_EQ(p.get_num_cols(), 6);
    for (long long j = 0; j < 6; ++j) {
      const mpz_class exact =
          oracle::big(c.inner) * oracle::big(c.u) * oracle::big(j % 2 ? -c.v : c.v);
      for (long long i = 0; i < 3; ++i) expect_part(p.get_entry(i, j).get_r(), mpq_class(exact));
    }
  }
}

// ---------------------------------------------------------------------------
// The pivots, the four subspaces, every solution, LU, the adjugate and
// powers, against the oracle: matrices of q2 that carry their shape (0 x n
// and n x 0 included), eliminated, multiplied and expanded by cofactors in
// GMP alone.

struct qm {
  std::size_t rows = 0, cols = 0;
  std::vector<q2> e;
  qm() = default;
  qm(std::size_t r, std::size_t c) : rows(r), cols(c), e(r * c, q2{0, 0}) {}
  q2& operator()(std::size_t i, std::size_t j) { return e[i * cols + j]; }
  const q2& operator()(std::size_t i, std::size_t j) const { return e[i * cols + j]; }
};

std::size_t size_of(long long n) { return static_cast<std::size_t>(n); }
long long count_of(std::size_t n) { return static_cast<long long>(n); }

// The exact values of a matrix with no 1/0 entry.
qm q_of(const matrix& m) {
  qm q(size_of(m.get_num_rows()), size_of(m.get_num_cols()));
  for (std::size_t i = 0; i < q.rows; ++i) {
    for (std::size_t j = 0; j < q.cols; ++j) {
      const cnumber z = m.get_entry(count_of(i), count_of(j));
      q(i, j) = {oracle::value(z.get_r()), oracle::value(z.get_i())};
    }
  }
  return q;
}

qm q_identity(std::size_t n) {
  qm q(n, n);
  for (std::size_t i = 0; i < n; ++i) q(i, i) = {1, 0};
  return q;
}

// (A shape that does not fit fails the test and gives 0 x 0.)
qm operator*(const qm& a, const qm& b) {
  if (a.cols != b.rows) {
    ADD_FAILURE() << a.rows << " x " << a.cols << " times " << b.rows << " x " << b.cols;
    return qm();
  }
  qm c(a.rows, b.cols);
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t m = 0; m < a.cols; ++m) {
      if (is_zero(a(i, m))) continue;
      for (std::size_t j = 0; j < b.cols; ++j) c(i, j) = c(i, j) + a(i, m) * b(m, j);
    }
  }
  return c;
}
qm operator+(const qm& a, const qm& b) {
  if (a.rows != b.rows || a.cols != b.cols) {
    ADD_FAILURE() << a.rows << " x " << a.cols << " plus " << b.rows << " x " << b.cols;
    return qm();
  }
  qm c(a.rows, a.cols);
  for (std::size_t k = 0; k < c.e.size(); ++k) c.e[k] = a.e[k] + b.e[k];
  return c;
}
qm operator*(const q2& z, const qm& a) {
  qm c(a.rows, a.cols);
  for (std::size_t k = 0; k < c.e.size(); ++k) c.e[k] = z * a.e[k];
  return c;
}
bool operator==(const qm& a, const qm& b) {
  if (a.rows != b.rows || a.cols != b.cols) return false;
  for (std::size_t k = 0; k < a.e.size(); ++k) {
    if (a.e[k].re != b.e[k].re || a.e[k].im != b.e[k].im) return false;
  }
  return true;
}
qm q_transpose(const qm& a) {
  qm t(a.cols, a.rows);
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < a.cols; ++j) t(j, i) = a(i, j);
  }
  return t;
}
qm q_block(const qm& a, std::size_t r0, std::size_t c0, std::size_t rows, std::size_t cols) {
  qm b(rows, cols);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) b(i, j) = a(r0 + i, c0 + j);
  }
  return b;
}
qm q_hstack(const qm& a, const qm& b) {
  qm c(a.rows, a.cols + b.cols);
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < c.cols; ++j) c(i, j) = j < a.cols ? a(i, j) : b(i, j - a.cols);
  }
  return c;
}
// a without row i and column j.
qm q_minor(const qm& a, std::size_t i, std::size_t j) {
  qm m(a.rows - 1, a.cols - 1);
  for (std::size_t r = 0, mr = 0; r < a.rows; ++r) {
    if (r == i) continue;
    for (std::size_t c = 0, mc = 0; c < a.cols; ++c) {
      if (c != j) m(mr, mc++) = a(r, c);
    }
    ++mr;
  }
  return m;
}

bool fits(const qm& q) {
  for (const q2& z : q.e) {
    if (!fits(z.re) || !fits(z.im)) return false;
  }
  return true;
}

// Gauss-Jordan on the first pivot_cols columns: the form, its pivot
// columns, and (for a square matrix reduced on all its columns) the
// determinant.
struct echelon {
  qm form;
  std::vector<std::size_t> pivots;
  q2 det;
};
echelon q_reduce(qm g, std::size_t pivot_cols) {
  echelon out;
  out.det = {1, 0};
  std::size_t r = 0;
  for (std::size_t c = 0; c < pivot_cols && r < g.rows; ++c) {
    std::size_t p = r;
    while (p < g.rows && is_zero(g(p, c))) ++p;
    if (p == g.rows) continue;
    if (p != r) {
      for (std::size_t j = 0; j < g.cols; ++j) std::swap(g(p, j), g(r, j));
      out.det = out.det * q2{-1, 0};
    }
    const q2 pivot = g(r, c);
    out.det = out.det * pivot;
    for (std::size_t j = 0; j < g.cols; ++j) g(r, j) = g(r, j) / pivot;
    for (std::size_t i = 0; i < g.rows; ++i) {
      if (i == r || is_zero(g(i, c))) continue;
      const q2 factor = g(i, c);
      for (std::size_t j = 0; j < g.cols; ++j) g(i, j) = g(i, j) - factor * g(r, j);
    }
    out.pivots.push_back(c);
    ++r;
  }
  if (r < pivot_cols) out.det = {0, 0};
  out.form = std::move(g);
  return out;
}
echelon q_rref(const qm& a) { return q_reduce(a, a.cols); }
q2 q_det(const qm& a) { return q_reduce(a, a.cols).det; }

// The basis the reduced form gives: for each free column, that variable 1,
// the other free ones 0.
qm q_nullspace(const echelon& e) {
  const std::size_t cols = e.form.cols;
  std::vector<bool> is_pivot(cols, false);
  for (const std::size_t c : e.pivots) is_pivot[c] = true;
  qm basis(cols, cols - e.pivots.size());
  std::size_t column = 0;
  for (std::size_t f = 0; f < cols; ++f) {
    if (is_pivot[f]) continue;
    basis(f, column) = {1, 0};
    for (std::size_t k = 0; k < e.pivots.size(); ++k) {
      basis(e.pivots[k], column) = q2{0, 0} - e.form(k, f);
    }
    ++column;
  }
  return basis;
}

// a x = b with every free variable 0; false where there is no solution.
bool q_solve(const qm& a, const qm& b, qm& x) {
  const echelon e = q_reduce(q_hstack(a, b), a.cols);
  for (std::size_t i = e.pivots.size(); i < a.rows; ++i) {
    for (std::size_t j = 0; j < b.cols; ++j) {
      if (!is_zero(e.form(i, a.cols + j))) return false;
    }
  }
  x = qm(a.cols, b.cols);
  for (std::size_t k = 0; k < e.pivots.size(); ++k) {
    for (std::size_t j = 0; j < b.cols; ++j) x(e.pivots[k], j) = e.form(k, a.cols + j);
  }
  return true;
}

bool q_inverse(const qm& a, qm& inv) {
  const echelon e = q_reduce(q_hstack(a, q_identity(a.rows)), a.cols);
  if (e.pivots.size() < a.cols) return false;
  inv = q_block(e.form, 0, a.cols, a.rows, a.rows);
  return true;
}

// Elimination by hand: columns left to right, the first row at or below the
// current one with a nonzero entry as the pivot, the rows below cleared.
struct q_factors {
  qm p, l, u;
};
q_factors q_lu(const qm& a) {
  const std::size_t rows = a.rows, cols = a.cols;
  q_factors f{qm(rows, rows), qm(rows, rows), a};
  std::vector<std::size_t> order(rows);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::size_t r = 0;
  for (std::size_t c = 0; c < cols && r < rows; ++c) {
    std::size_t k = r;
    while (k < rows && is_zero(f.u(k, c))) ++k;
    if (k == rows) continue;
    if (k != r) {
      for (std::size_t j = 0; j < cols; ++j) std::swap(f.u(k, j), f.u(r, j));
      for (std::size_t j = 0; j < r; ++j) std::swap(f.l(k, j), f.l(r, j));
      std::swap(order[k], order[r]);
    }
    const q2 pivot = f.u(r, c);
    for (std::size_t i = r + 1; i < rows; ++i) {
      if (is_zero(f.u(i, c))) continue;
      const q2 factor = f.u(i, c) / pivot;
      f.l(i, r) = factor;
      for (std::size_t j = 0; j < cols; ++j) f.u(i, j) = f.u(i, j) - factor * f.u(r, j);
    }
    ++r;
  }
  for (std::size_t q = 0; q < rows; ++q) {
    f.l(q, q) = {1, 0};
    f.p(q, order[q]) = {1, 0};
  }
  return f;
}

// The transposed cofactors, each minor's determinant by elimination.
qm q_cofactors(const qm& a) {
  const std::size_t n = a.rows;
  qm adj(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const q2 minor = q_det(q_minor(a, i, j));
      adj(j, i) = (i + j) % 2 == 0 ? minor : q2{0, 0} - minor;
    }
  }
  return adj;
}

// The adjugate without n^2 minors: det a^-1 for a regular matrix, 0 below
// rank n - 1, and at rank n - 1 the rank-one k x y^T (x spanning the
// nullspace, y the left nullspace) scaled by one cofactor.
qm q_adjugate_by_rank(const qm& a) {
  const std::size_t n = a.rows;
  const echelon e = q_rref(a);
  if (e.pivots.size() == n) {
    qm inv;
    q_inverse(a, inv);
    return e.det * inv;
  }
  if (e.pivots.size() + 2 <= n) return qm(n, n);
  const qm x = q_nullspace(e);
  const qm y = q_nullspace(q_rref(q_transpose(a)));
  std::size_t j = 0, i = 0;
  while (is_zero(x(j, 0))) ++j;
  while (is_zero(y(i, 0))) ++i;
  const q2 minor = q_det(q_minor(a, i, j));
  const q2 cofactor = (i + j) % 2 == 0 ? minor : q2{0, 0} - minor;
  return (cofactor / (x(j, 0) * y(i, 0))) * (x * q_transpose(y));
}
qm q_adjugate(const qm& a) { return a.rows <= 8 ? q_cofactors(a) : q_adjugate_by_rank(a); }

// a^k by k products (of the inverse for k < 0); false where a is singular.
bool q_power(const qm& a, long long k, qm& out) {
  qm base = a;
  if (k < 0 && !q_inverse(a, base)) return false;
  out = q_identity(a.rows);
  for (long long t = 0; t < (k < 0 ? -k : k); ++t) out = out * base;
  return true;
}

// Shape and every part's fields as the oracle has them.
::testing::AssertionResult same(const matrix& got, const qm& exact) {
  if (got.get_num_rows() != count_of(exact.rows) || got.get_num_cols() != count_of(exact.cols)) {
    return ::testing::AssertionFailure()
           << "shape " << got.get_num_rows() << " x " << got.get_num_cols() << ", exact "
           << exact.rows << " x " << exact.cols;
  }
  for (std::size_t i = 0; i < exact.rows; ++i) {
    for (std::size_t j = 0; j < exact.cols; ++j) {
      const cnumber z = got.get_entry(count_of(i), count_of(j));
      const q2& want = exact(i, j);
      const oracle::fields re = oracle::expected_fields(want.re);
      const oracle::fields im = oracle::expected_fields(want.im);
      const fraction::fields r = z.get_r().get_fields();
      const fraction::fields m = z.get_i().get_fields();
      if (r.n != re.n || r.d != re.d || m.n != im.n || m.d != im.d) {
        return ::testing::AssertionFailure() << "entry (" << i << ", " << j << ") is " << z
                                             << ", exact " << want.re << " + " << want.im << "i";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// exact (or the status given) with the oracle's value where every part of
// it has a 64-bit pair, else too_large with nothing.
void expect_answer(outcome status, const matrix& value, const qm& exact,
                   outcome when_fits = outcome::exact) {
  if (!fits(exact)) {
    EXPECT_EQ(status, outcome::too_large);
    EXPECT_TRUE(value.get_num_rows() == 0 && value.get_num_cols() == 0);
    return;
  }
  EXPECT_EQ(status, when_fits);
  if (status == when_fits) {
    EXPECT_TRUE(same(value, exact));
  }
}

// No 1/0 part anywhere.
bool finite(const matrix& m) { return exact_linalg::detail::all_finite(m); }

bool is_permutation(const matrix& p) {
  const long long n = p.get_num_rows();
  if (p.get_num_cols() != n) return false;
  std::vector<int> in_col(size_of(n), 0);
  for (long long i = 0; i < n; ++i) {
    int in_row = 0;
    for (long long j = 0; j < n; ++j) {
      const cnumber z = p.get_entry(i, j);
      if (z == 1) {
        ++in_row;
        ++in_col[size_of(j)];
      } else if (!(z == 0)) {
        return false;
      }
    }
    if (in_row != 1) return false;
  }
  for (const int c : in_col) {
    if (c != 1) return false;
  }
  return true;
}
bool is_unit_lower(const matrix& l) {
  for (long long i = 0; i < l.get_num_rows(); ++i) {
    if (!(l.get_entry(i, i) == 1)) return false;
    for (long long j = i + 1; j < l.get_num_cols(); ++j) {
      if (!(l.get_entry(i, j) == 0)) return false;
    }
  }
  return l.get_num_rows() == l.get_num_cols();
}
// Each row's first nonzero entry right of the one above; zero rows last.
bool is_row_echelon(const matrix& u) {
  long long last = -1;
  bool zero_rows = false;
  for (long long i = 0; i < u.get_num_rows(); ++i) {
    long long lead = 0;
    while (lead < u.get_num_cols() && u.get_entry(i, lead) == 0) ++lead;
    if (lead == u.get_num_cols()) {
      zero_rows = true;
      continue;
    }
    if (zero_rows || lead <= last) return false;
    last = lead;
  }
  return true;
}
bool all_zero(const matrix& m) {
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    for (long long j = 0; j < m.get_num_cols(); ++j) {
      if (!(m.get_entry(i, j) == 0)) return false;
    }
  }
  return true;
}

std::string shown(const matrix& a) {
  std::ostringstream out;
  out << a.get_num_rows() << " x " << a.get_num_cols() << "\n" << a;
  return out.str();
}

// The pivots and the reduced form, the column and row spaces, the left
// nullspace and LU of a (no 1/0 entry), held to the oracle; returns the rank.
std::size_t check_spaces(const matrix& a) {
  SCOPED_TRACE(shown(a));
  const qm qa = q_of(a);
  const echelon e = q_rref(qa);
  const std::size_t r = e.pivots.size();
  const long long rank_a = count_of(r);
  EXPECT_EQ(rank(a), rank_a);

  {
    SCOPED_TRACE("rref_with_pivots");
    const rref_result got = rref_with_pivots(a);
    const matrix_result plain = rref(a);
    EXPECT_EQ(got.status, plain.status);
    expect_answer(got.status, got.value, e.form);
    if (got.status == outcome::exact) {
      EXPECT_EQ(got.pivots, std::vector<long long>(e.pivots.begin(), e.pivots.end()));
      EXPECT_EQ(got.value, plain.value);
    } else {
      EXPECT_TRUE(got.pivots.empty());
    }
  }
  {
    SCOPED_TRACE("column_space");
    // a's own pivot columns: exact whatever the reduced form holds.
    qm basis(qa.rows, r);
    for (std::size_t i = 0; i < qa.rows; ++i) {
      for (std::size_t k = 0; k < r; ++k) basis(i, k) = qa(i, e.pivots[k]);
    }
    const matrix_result got = column_space(a);
    expect_answer(got.status, got.value, basis);
    if (got.status == outcome::exact) {
      EXPECT_EQ(got.value.get_num_cols(), rank_a);
      EXPECT_EQ(rank(got.value), rank_a);
      EXPECT_EQ(rank(hstack(a, got.value)), rank_a);
    }
  }
  {
    SCOPED_TRACE("row_space");
    const matrix_result got = row_space(a);
    expect_answer(got.status, got.value, q_block(e.form, 0, 0, r, qa.cols));
    if (got.status == outcome::exact) {
      EXPECT_EQ(got.value.get_num_rows(), rank_a);
      EXPECT_EQ(rank(got.value), rank_a);
      EXPECT_EQ(rank(vstack(a, got.value)), rank_a);
    }
  }
  {
    SCOPED_TRACE("left_nullspace");
    const qm basis = q_nullspace(q_rref(q_transpose(qa)));
    const matrix_result got = left_nullspace(a);
    expect_answer(got.status, got.value, basis);
    if (got.status == outcome::exact) {
      const long long k = a.get_num_rows() - rank_a;
      EXPECT_EQ(got.value.get_num_rows(), a.get_num_rows());
      EXPECT_EQ(got.value.get_num_cols(), k);
      EXPECT_EQ(rank(got.value), k);
      EXPECT_TRUE(finite(got.value));
      if (finite(got.value)) {
        const matrix zero = transpose(got.value) * a;
        EXPECT_EQ(zero.get_num_rows(), k);
        EXPECT_EQ(zero.get_num_cols(), a.get_num_cols());
        EXPECT_TRUE(all_zero(zero));
      }
    }
  }
  {
    SCOPED_TRACE("lu");
    const q_factors f = q_lu(qa);
    const lu_result got = lu(a);
    if (!fits(f.l) || !fits(f.u)) {
      EXPECT_EQ(got.status, outcome::too_large);
      EXPECT_EQ(got.p.get_num_rows() + got.l.get_num_rows() + got.u.get_num_rows(), 0);
    } else {
      EXPECT_EQ(got.status, outcome::exact);
      if (got.status == outcome::exact) {
        EXPECT_TRUE(same(got.p, f.p));
        EXPECT_TRUE(same(got.l, f.l));
        EXPECT_TRUE(same(got.u, f.u));
        if (finite(got.l) && finite(got.u)) {
          EXPECT_EQ(got.p * a, got.l * got.u);
        }
        EXPECT_TRUE(is_permutation(got.p));
        EXPECT_TRUE(is_unit_lower(got.l));
        EXPECT_TRUE(is_row_echelon(got.u));
        EXPECT_EQ(got.l.get_num_rows(), a.get_num_rows());
        EXPECT_EQ(got.u.get_num_rows(), a.get_num_rows());
        EXPECT_EQ(got.u.get_num_cols(), a.get_num_cols());
      }
    }
  }
  return r;
}

// general_solution(a, b) against the oracle's solve and nullspace, and
// a (particular + directions t) == b for a few random t.
void check_general(const matrix& a, const matrix& b, std::mt19937_64& rng) {
  SCOPED_TRACE("general_solution of\n" + shown(a) + "\nand\n" + shown(b));
  const qm qa = q_of(a), qb = q_of(b);
  const echelon e = q_rref(qa);
  const qm directions = q_nullspace(e);
  qm particular;
  const bool consistent = q_solve(qa, qb, particular);
  const solution_set got = general_solution(a, b);
  if (!consistent) {
    EXPECT_EQ(got.status, outcome::inconsistent);
    EXPECT_EQ(got.particular.get_num_rows() + got.particular.get_num_cols(), 0);
    EXPECT_EQ(got.directions.get_num_rows() + got.directions.get_num_cols(), 0);
    return;
  }
  if (!fits(particular) || !fits(directions)) {
    EXPECT_EQ(got.status, outcome::too_large);
    return;
  }
  const outcome status = e.pivots.size() == qa.cols ? outcome::exact : outcome::not_unique;
  ASSERT_EQ(got.status, status);
  ASSERT_TRUE(same(got.particular, particular));
  ASSERT_TRUE(same(got.directions, directions));
  const matrix_result x = solve(a, b);
  EXPECT_EQ(x.status, status);
  EXPECT_EQ(x.value, got.particular);
  for (int trial = 0; trial < 3; ++trial) {
    matrix t(got.directions.get_num_cols(), b.get_num_cols());
    for (long long i = 0; i < t.get_num_rows(); ++i) {
      for (long long j = 0; j < t.get_num_cols(); ++j) {
        t.set_entry(i, j,
                    cnumber(fraction(static_cast<long long>(rng() % 13) - 6,
                                     static_cast<long long>(rng() % 3) + 1),
                            fraction(static_cast<long long>(rng() % 5) - 2)));
      }
    }
    // Exactly, in GMP; and in the library wherever the point has pairs.
    EXPECT_TRUE(qa * (particular + directions * q_of(t)) == qb);
    const matrix point = got.particular + got.directions * t;
    if (finite(point)) {
      EXPECT_EQ(a * point, b);
    }
  }
}

// The adjugate against the oracle's (cofactors up to 8 x 8), and
// a adj == adj a == det I; returns whether it was exact.
bool check_adjugate(const matrix& a) {
  SCOPED_TRACE("adjugate of " + shown(a));
  const qm qa = q_of(a);
  const qm exact = q_adjugate(qa);
  const matrix_result got = adjugate(a);
  expect_answer(got.status, got.value, exact);
  const q2 det = q_det(qa);
  const qm scaled = det * q_identity(qa.rows);
  EXPECT_TRUE(qa * exact == scaled);
  EXPECT_TRUE(exact * qa == scaled);
  if (got.status != outcome::exact) return false;
  const cnumber d = determinant(a);
  if (d.has_value() && finite(got.value)) {
    const matrix unit = d * identity(a.get_num_rows());
    EXPECT_EQ(a * got.value, unit);
    EXPECT_EQ(got.value * a, unit);
  }
  return true;
}

// power(a, k) for each k against the oracle's repeated products, and
// power(a, j + k) == power(a, j) power(a, k) wherever all three are exact;
// returns how many were exact.
int check_powers(const matrix& a, const std::vector<long long>& ks) {
  SCOPED_TRACE("powers of " + shown(a));
  const qm qa = q_of(a);
  std::vector<matrix_result> got;
  int exact = 0;
  for (const long long k : ks) {
    SCOPED_TRACE("k = " + std::to_string(k));
    got.push_back(power(a, k));
    const matrix_result& p = got.back();
    qm want;
    if (!q_power(qa, k, want)) {
      EXPECT_EQ(p.status, outcome::singular);
      continue;
    }
    expect_answer(p.status, p.value, want);
    exact += p.status == outcome::exact ? 1 : 0;
  }
  for (std::size_t x = 0; x < ks.size(); ++x) {
    for (std::size_t y = 0; y < ks.size(); ++y) {
      for (std::size_t z = 0; z < ks.size(); ++z) {
        if (ks[x] + ks[y] != ks[z] || got[x].status != outcome::exact ||
            got[y].status != outcome::exact || got[z].status != outcome::exact ||
            !finite(got[x].value) || !finite(got[y].value)) {
          continue;
        }
        EXPECT_EQ(got[x].value * got[y].value, got[z].value)
            << ks[x] << " + " << ks[y] << " = " << ks[z];
      }
    }
  }
  return exact;
}

// Row operations on the identity by 1, -1 or (Gaussian) i: determinant a
// unit, a whole inverse.
matrix unimodular(std::mt19937_64& rng, long long n, bool gaussian, long long steps) {
  matrix u = identity(n);
  for (long long step = 0; step < steps; ++step) {
    const auto i = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
    const auto j = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
    if (i == j) continue;
    const cnumber f = gaussian && rng() % 2 ? cnumber(0, 1) : cnumber(rng() % 2 ? 1 : -1, 0);
    for (long long c = 0; c < n; ++c) u.set_entry(i, c, u.get_entry(i, c) + f * u.get_entry(j, c));
  }
  return u;
}

// The families: each kind of entry, shapes from the table, rank at most
// the table's (0: full).
struct family_case {
  kind k;
  long long rows, cols, max_rank;
};

const kind every_kind[] = {kind::integer9, kind::integer99, kind::rational, kind::gaussian,
                           kind::wide};

TEST_F(RandomMatrices, PivotsSubspacesSolutionsAndLuUpToSixteen) {
  int consistent_exact = 0;
  for (const kind k : every_kind) {
    for (int t = 0; t < 24; ++t) {
      const long long rows = 1 + static_cast<long long>(rng() % 7);
      const long long cols = 1 + static_cast<long long>(rng() % 7);
      const long long most = rows < cols ? rows : cols;
      const long long max_rank =
          t % 3 == 0 ? most : 1 + static_cast<long long>(rng() % static_cast<std::uint64_t>(most));
      const matrix a = make(rows, cols, k, max_rank);
      if (!exact_linalg::detail::all_finite(a)) continue;
      check_spaces(a);
      check_general(a, make(rows, 1 + static_cast<long long>(rng() % 2), k, rows), rng);
      // b = a x0: consistent, whatever the rank.
      matrix x0(cols, 1);
      for (long long i = 0; i < cols; ++i) x0.set_entry(i, 0, cnumber(part(kind::rational), 0));
      const matrix b = a * x0;
      if (!exact_linalg::detail::all_finite(b)) continue;
      check_general(a, b, rng);
      consistent_exact += general_solution(a, b).status != outcome::too_large ? 1 : 0;
    }
  }
  // Square, 1 to 16, full and deficient.
  for (const family_case& c :
       {family_case{kind::integer9, 16, 16, 0}, family_case{kind::integer9, 16, 16, 11},
        family_case{kind::integer9, 12, 16, 0}, family_case{kind::integer99, 9, 9, 0},
        family_case{kind::rational, 10, 10, 7}, family_case{kind::gaussian, 8, 8, 0},
        family_case{kind::gaussian, 8, 11, 5}, family_case{kind::wide, 6, 6, 0},
        family_case{kind::wide, 7, 5, 3}}) {
    for (long long n = 1; n <= c.rows; n += 3) {
      const long long cols = n + (c.cols - c.rows);
      const long long max_rank =
          c.max_rank == 0 ? (n < cols ? n : cols) : (c.max_rank < n ? c.max_rank : n);
      const matrix a = make(n, cols, c.k, max_rank < 1 ? 1 : max_rank);
      if (!exact_linalg::detail::all_finite(a)) continue;
      check_spaces(a);
      check_general(a, make(n, 2, c.k, n), rng);
    }
  }
  EXPECT_GT(consistent_exact, 60);
}

// Past 16 rows or columns the reduced form, the nullspaces, the systems and
// LU come modulo word primes.
TEST_F(RandomMatrices, PivotsSubspacesSolutionsAndLuPastSixteen) {
  const family_case cases[] = {
      {kind::integer9, 20, 20, 0},  {kind::integer9, 24, 30, 12}, {kind::integer9, 40, 22, 22},
      {kind::rational, 20, 24, 0},  {kind::rational, 22, 18, 9},  {kind::gaussian, 20, 20, 17},
      {kind::gaussian, 18, 26, 6},  {kind::wide, 20, 20, 0},      {kind::wide, 30, 17, 4},
      {kind::integer99, 17, 33, 1},
  };
  int lu_exact = 0;
  for (const family_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols) + ", rank at most " +
                 std::to_string(c.max_rank));
    const long long most = c.rows < c.cols ? c.rows : c.cols;
    const matrix a = make(c.rows, c.cols, c.k, c.max_rank == 0 ? most : c.max_rank);
    if (!exact_linalg::detail::all_finite(a)) continue;
    check_spaces(a);
    lu_exact += lu(a).status == outcome::exact ? 1 : 0;
    matrix x0(c.cols, 1);
    for (long long i = 0; i < c.cols; ++i) x0.set_entry(i, 0, cnumber(part(kind::integer9), 0));
    const matrix b = a * x0;
    if (exact_linalg::detail::all_finite(b)) check_general(a, b, rng);
    if (c.max_rank != 0) check_general(a, make(c.rows, 1, c.k, c.rows), rng);  // inconsistent
  }
  // Unimodular row operations keep LU whole: some past 16 are exact.
  for (const long long n : {20LL, 28LL}) {
    const matrix u = unimodular(rng, n, n == 28, n);
    check_spaces(u);
    lu_exact += lu(u).status == outcome::exact ? 1 : 0;
  }
  EXPECT_GE(lu_exact, 3);
}

// Past 16 columns the nullspace comes from the primes' reduced form R, and
// the basis holds -R: where R has an entry 2^63 / d (no pair) the basis has
// LLONG_MIN / d and fits, in a real or an imaginary part. The 1 x 18 row
// (-1, LLONG_MIN, 2, ..., 17), that with i LLONG_MIN, and random rows led by
// -1, -3 or -7 with LLONG_MIN somewhere; each through nullspace and
// general_solution, left_nullspace of its transpose and the eigenvectors
// of 0 of the square matrix with the row on top.
TEST_F(RandomMatrices, RegressionNullspaceOfAFormWithNoPairFits) {
  const auto row = [](long long lead, long long at, const cnumber& low,
                      const std::vector<cnumber>& rest) {
    matrix a(1, count_of(rest.size()) + 2);
    a.set_entry(0, 0, cnumber(lead, 0));
    for (long long j = 1, k = 0; j < a.get_num_cols(); ++j) {
      a.set_entry(0, j, j == at ? low : rest[size_of(k++)]);
    }
    return a;
  };
  std::vector<cnumber> counting;
  for (long long j = 2; j < 18; ++j) counting.push_back(cnumber(j, 0));
  std::vector<matrix> rows;
  rows.push_back(row(-1, 1, cnumber(LLONG_MIN, 0), counting));
  rows.push_back(row(-1, 1, cnumber(fraction(), fraction(LLONG_MIN)), counting));
  const long long leads[] = {-1, -3, -7};
  for (int t = 0; t < 12; ++t) {
    std::vector<cnumber> rest(16 + rng() % 8);
    for (cnumber& z : rest) z = cnumber(part(t % 3 == 0 ? kind::wide : kind::integer99), 0);
    const auto at = 1 + static_cast<long long>(rng() % (rest.size() + 1));
    const cnumber low =
        t % 4 == 1 ? cnumber(fraction(), fraction(LLONG_MIN)) : cnumber(LLONG_MIN, 0);
    rows.push_back(row(leads[t % 3], at, low, rest));
  }
  for (const matrix& a : rows) {
    SCOPED_TRACE(shown(a));
    const long long cols = a.get_num_cols();
    const qm basis = q_nullspace(q_rref(q_of(a)));
    ASSERT_TRUE(fits(basis));  // and the reduced form does not
    ASSERT_FALSE(fits(q_rref(q_of(a)).form));
    const matrix_result got = nullspace(a);
    expect_answer(got.status, got.value, basis);
    matrix b(1, 1);
    b.set_entry(0, 0, cnumber(part(kind::integer99), 0));
    check_general(a, b, rng);
    check_spaces(transpose(a));  // left_nullspace among them
    const matrix_result left = left_nullspace(transpose(a));
    expect_answer(left.status, left.value, basis);
    matrix square(cols, cols);
    for (long long j = 0; j < cols; ++j) square.set_entry(0, j, a.get_entry(0, j));
    const matrix_result vectors = eigenvectors(square, cnumber(0, 0));
    expect_answer(vectors.status, vectors.value, q_nullspace(q_rref(q_of(square))));
  }
  // The other way: led by 1, R is the row and fits, and the basis has 2^63.
  const matrix led_by_one = row(1, 1, cnumber(LLONG_MIN, 0), counting);
  ASSERT_FALSE(fits(q_nullspace(q_rref(q_of(led_by_one)))));
  EXPECT_EQ(rref(led_by_one).status, outcome::exact);
  EXPECT_EQ(nullspace(led_by_one).status, outcome::too_large);
}

TEST_F(RandomMatrices, AdjugateAgainstCofactors) {
  int exact = 0;
  for (const kind k : every_kind) {
    for (long long n = 1; n <= 7; ++n) {
      // Full rank, n - 1, n - 2 and n - 3 (where there is such a rank).
      for (long long drop = 0; drop <= 3 && drop < n; ++drop) {
        const matrix a = make(n, n, k, n - drop);
        if (!exact_linalg::detail::all_finite(a)) continue;
        exact += check_adjugate(a) ? 1 : 0;
        const qm qa = q_of(a);
        EXPECT_TRUE(q_cofactors(qa) == q_adjugate_by_rank(qa));  // the two oracles agree
      }
    }
  }
  EXPECT_GT(exact, 80);
  // Past the cofactor sizes of the oracle, and past 16: regular
  // (unimodular, so whole), rank n - 1 (u diag(1, ..., 1, 0) v) and rank
  // n - 2 (adjugate 0).
  for (const long long n : {9LL, 20LL, 24LL}) {
    const matrix u = unimodular(rng, n, n == 24, n);
    EXPECT_TRUE(check_adjugate(u));
    matrix d = identity(n);
    d.set_entry(n - 1, n - 1, cnumber(0, 0));
    const matrix deficient =
        unimodular(rng, n, n == 24, n / 2) * d * unimodular(rng, n, false, n / 2);
    EXPECT_EQ(rank(deficient), n - 1);
    EXPECT_TRUE(check_adjugate(deficient));
    const matrix low = make(n, n, kind::integer9, n - 2);
    EXPECT_TRUE(check_adjugate(low));

    check_adjugate(make(n, n, kind::integer9, n - 1));  // too_large, most likely
    check_adjugate(make(n, n, kind::integer9, n));
  }
  // Whole inverses whose determinants are the other units: -1, i and -i.
  for (const cnumber& unit : {cnumber(-1, 0), cnumber(0, 1), cnumber(0, -1)}) {
    matrix u = unimodular(rng, 20, !(unit.get_i() == 0), 20);
    for (long long j = 0; j < 20; ++j) u.set_entry(3, j, unit * u.get_entry(3, j));
    EXPECT_TRUE(check_adjugate(u));
  }
  // Determinants p + 1 and 1/(p + 1), for p = 2^64 - 59, the first prime
  // taken: 1 modulo p, and no unit, since the inverse of the first and the
  // second itself are not whole. The adjugates hold p + 1 and 1/(p + 1),
  // which have no pair.
  matrix whole = identity(20);
  matrix rational = identity(20);
  whole.set_entry(0, 0, cnumber(2, 0));
  whole.set_entry(1, 1, cnumber(LLONG_MAX - 28, 0));
  rational.set_entry(0, 0, cnumber(fraction(1, 2), fraction()));
  rational.set_entry(1, 1, cnumber(fraction(1, LLONG_MAX - 28), fraction()));
  EXPECT_EQ(adjugate(whole).status, outcome::too_large);
  EXPECT_EQ(adjugate(rational).status, outcome::too_large);
  // [1, -2^63; 0, -1] is its own inverse, with determinant -1: the
  // adjugate holds 2^63, which has no pair. At 20 x 20, and at 8 x 8,
  // where the adjugate is read off an elimination.
  for (const long long n : {20LL, 8LL}) {
    matrix involution = identity(n);
    involution.set_entry(0, 1, cnumber(LLONG_MIN, 0));
    involution.set_entry(1, 1, cnumber(-1, 0));
    EXPECT_EQ(adjugate(involution).status, outcome::too_large) << n;
  }
}

// diag(0, I + u v^T), u holding 1/q_i on the first half of the block and
// v 1/q_j on the second (v^T u = 0): the adjugate is E_00, yet Hadamard's
// bound on the minors, each row cleared of its 66 or so 31-bit
// denominators, took past 4,096 primes at 132 x 132 and gave too_large.
TEST_F(RandomMatrices, AdjugateOfRankOneBlockPastTheBoundsBudget) {
  const long long n = 132;
  const long long half = (n - 1) / 2;
  std::vector<long long> q;
  for (long long k = 0; k < n - 1; ++k)
    q.push_back(static_cast<long long>((rng() >> 33) | (1ULL << 30)));
  matrix a(n, n);
  for (long long i = 1; i < n; ++i) {
    for (long long j = 1; j < n; ++j) {
      const bool outer = i - 1 < half && j - 1 >= half;
      const fraction product = outer ? fraction(1, q[static_cast<std::size_t>(i - 1)]) *
                                           fraction(1, q[static_cast<std::size_t>(j - 1)])
                                     : fraction();
      a.set_entry(i, j, cnumber(product + fraction(i == j ? 1 : 0), fraction()));
    }
  }
  EXPECT_TRUE(check_adjugate(a));
}

TEST_F(RandomMatrices, PowersAgainstRepeatedProducts) {
  const std::vector<long long> ks = {-3, -2, -1, 0, 1, 2, 3, 4, 5};
  int exact = 0;
  for (const kind k : every_kind) {
    for (long long n = 1; n <= 5; ++n) {
      exact += check_powers(make(n, n, k, n), ks);
      // Singular: rank n - 1, or the 1 x 1 zero.
      exact += check_powers(n == 1 ? matrix(1, 1) : make(n, n, k, n - 1), ks);
    }
  }
  EXPECT_GT(exact, 150);
  // Unimodular: negative powers whole too.
  for (const long long n : {2LL, 3LL, 4LL, 6LL}) {
    EXPECT_EQ(check_powers(unimodular(rng, n, n % 2 == 0, n), {-4, -3, -1, 0, 1, 3, 4, 7}), 8);
  }
  // Past 16: by squaring while the powers fit, then modulo word primes.
  exact = check_powers(make(20, 20, kind::integer9, 20), {1, 2, 3, 5, 8, 24});
  EXPECT_GE(exact, 3);
  EXPECT_LE(exact, 5);  // a^24 has no pair
  // Ten blocks of the matrix of ThroughAPowerWithNoPair: a^2 has no pair,
  // a^4 is the identity, from the powers modulo word primes.
  const long long m = 3LL << 61;
  const matrix block = {{1, cnumber(fraction(-m), fraction(m))}, {0, cnumber(0, 1)}};
  const matrix blocks = kronecker(identity(10), block);
  EXPECT_EQ(check_powers(blocks, {-5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 8}), 9);
  EXPECT_EQ(power(blocks, 8).value, identity(20));
  exact = check_powers(unimodular(rng, 20, true, 10), {-2, -1, 1, 2});
  EXPECT_GE(exact, 2);
  EXPECT_EQ(check_powers(make(18, 18, kind::rational, 15), {-1, 2}), 1);  // singular, then a^2
}

// a = [1, z; 0, i] with z = -M + Mi, M = 3 2^61: a^2 holds z (1 + i) = -2M,
// which has no 64-bit pair, yet a^4 is the identity and a^-1 = a^3.
TEST(Powers, ThroughAPowerWithNoPair) {
  const long long m = 3LL << 61;
  const matrix a = {{1, cnumber(fraction(-m), fraction(m))}, {0, cnumber(0, 1)}};
  const qm qa = q_of(a);
  for (const long long k : {-9LL, -5LL, -4LL, -3LL, -2LL, -1LL, 1LL, 2LL, 3LL, 4LL, 5LL, 6LL, 8LL,
                            9LL, 400LL, -401LL}) {
    SCOPED_TRACE("k = " + std::to_string(k));
    qm want = q_identity(2);
    const long long r = ((k % 4) + 4) % 4;
    for (long long t = 0; t < r; ++t) want = want * qa;
    const matrix_result got = power(a, k);
    expect_answer(got.status, got.value, want);
  }
  EXPECT_EQ(power(a, 2).status, outcome::too_large);
  EXPECT_EQ(power(a, -2).status, outcome::too_large);
  EXPECT_EQ(power(a, 4).value, identity(2));
  EXPECT_EQ(power(a, -1).value, power(a, 3).value);
  EXPECT_EQ(power(a, -1).value, inverse(a).value);
  // |k| = 2^63: the identity, or too_large past what the primes prove;
  // never another value.
  const matrix_result most = power(a, LLONG_MIN);
  EXPECT_TRUE(most.status == outcome::too_large ||
              (most.status == outcome::exact && most.value == identity(2)))
      << most.status;
}

// At the edge of 64 bits: (-2)^63 and -1/2^63 have pairs, 2^63 and 1/2^63
// none; permutations and units through LLONG_MIN and LLONG_MAX.
TEST(Powers, AtTheEdgesOfTheRangeAndOfK) {
  for (const long long base : {2LL, -2LL}) {
    const matrix a = {{base, 0}, {0, 1}};
    const qm qa = q_of(a);
    for (const long long k : {62LL, 63LL, 64LL, -62LL, -63LL, -64LL}) {
      SCOPED_TRACE(std::to_string(base) + "^" + std::to_string(k));
      qm want;
      ASSERT_TRUE(q_power(qa, k, want));
      const matrix_result got = power(a, k);
      expect_answer(got.status, got.value, want);
    }
  }
  EXPECT_EQ(power(matrix{{-2}}, 63).value, matrix{{LLONG_MIN}});
  EXPECT_EQ(power(matrix{{2}}, 63).status, outcome::too_large);
  // (2 a)^63 is 1 and the denominator 2^63: 1/2^63 has no pair, -1/2^63 has.
  EXPECT_EQ(power(matrix{{fraction(1, 2)}}, 63).status, outcome::too_large);
  EXPECT_EQ(power(matrix{{fraction(-1, 2)}}, 63).value, matrix{{fraction(1, LLONG_MIN)}});
  // Every product of two entries fits 64 bits, and the square's diagonal,
  // a sum of two, does for 2^31 - 1 and does not for 3037000499.
  for (const long long r : {2147483647LL, 3037000499LL}) {
    check_powers(matrix{{r, r}, {r, -r}}, {1, 2, 3, 4});
  }
  // A 3-cycle: 2^63 = 2 (mod 3), so a^LLONG_MIN = a and a^LLONG_MAX = a.
  const matrix cycle = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  EXPECT_EQ(power(cycle, LLONG_MIN).value, cycle);
  EXPECT_EQ(power(cycle, LLONG_MAX).value, cycle);
  EXPECT_EQ(power(cycle, LLONG_MAX - 1).value, identity(3));
  const matrix units = {{cnumber(0, 1), 0}, {0, -1}};
  EXPECT_EQ(power(units, LLONG_MIN).value, identity(2));
  EXPECT_EQ(power(units, LLONG_MAX).value, (matrix{{cnumber(0, -1), 0}, {0, -1}}));
  EXPECT_EQ(power(matrix{{0, 1}, {0, 0}}, LLONG_MAX).value, matrix(2, 2));  // nilpotent
  EXPECT_EQ(power(matrix{{0, 1}, {0, 0}}, LLONG_MIN).status, outcome::singular);
  // The shear's powers hold k itself: LLONG_MAX and LLONG_MIN fit, 2^63
  // does not.
  const matrix shear = {{1, 1}, {0, 1}};
  EXPECT_EQ(power(shear, LLONG_MAX).value, (matrix{{1, LLONG_MAX}, {0, 1}}));
  EXPECT_EQ(power(shear, LLONG_MIN).value, (matrix{{1, LLONG_MIN}, {0, 1}}));
  EXPECT_EQ(power(shear, -LLONG_MAX).value, (matrix{{1, -LLONG_MAX}, {0, 1}}));
  EXPECT_EQ(power(shear, 1LL << 40).value, (matrix{{1, 1LL << 40}, {0, 1}}));
  EXPECT_EQ(power(matrix{{1, 2}, {0, 1}}, 1LL << 62).status, outcome::too_large);
  EXPECT_EQ(power(matrix{{1, -2}, {0, 1}}, 1LL << 62).value, (matrix{{1, LLONG_MIN}, {0, 1}}));
}

// 0 x n, n x 0, 0 x 0, a 1/0 entry and shapes that are not square: each
// new function's outcome, and for the empty shapes the oracle's value.
TEST_F(RandomMatrices, EmptyShapesUnboundEntriesAndShapesThatAreNotSquare) {
  for (const long long n : {1LL, 3LL}) {
    for (const bool rows_empty : {true, false}) {
      const matrix a = rows_empty ? matrix(0, n) : matrix(n, 0);
      SCOPED_TRACE(shown(a));
      const long long rows = a.get_num_rows(), cols = a.get_num_cols();
      check_spaces(a);
      const rref_result r = rref_with_pivots(a);
      EXPECT_EQ(r.status, outcome::exact);
      EXPECT_TRUE(r.pivots.empty());
      EXPECT_TRUE(same(column_space(a).value, qm(size_of(rows), 0)));
      EXPECT_TRUE(same(row_space(a).value, qm(0, size_of(cols))));
      EXPECT_TRUE(same(left_nullspace(a).value, q_identity(size_of(rows))));
      const lu_result f = lu(a);
      EXPECT_EQ(f.status, outcome::exact);
      EXPECT_TRUE(same(f.p, q_identity(size_of(rows))));
      EXPECT_TRUE(same(f.l, q_identity(size_of(rows))));
      EXPECT_TRUE(same(f.u, qm(size_of(rows), size_of(cols))));
      // 0 x n: every x solves; n x 0: only a zero b is solved, by 0 x 1.
      check_general(a, matrix(rows, 1), rng);
      const solution_set zero = general_solution(a, matrix(rows, 1));
      EXPECT_EQ(zero.status, rows_empty ? outcome::not_unique : outcome::exact);
      EXPECT_TRUE(same(zero.particular, qm(size_of(cols), 1)));
      EXPECT_TRUE(same(zero.directions, q_identity(size_of(cols))));
      if (!rows_empty) {
        matrix b(rows, 1);
        b.set_entry(rows - 1, 0, cnumber(fraction(1, 3), fraction(0)));
        check_general(a, b, rng);
        EXPECT_EQ(general_solution(a, b).status, outcome::inconsistent);
      }
      EXPECT_EQ(general_solution(a, matrix(rows + 1, 1)).status, outcome::shape_mismatch);
      EXPECT_EQ(adjugate(a).status, outcome::shape_mismatch);
      EXPECT_EQ(power(a, 2).status, outcome::shape_mismatch);
      EXPECT_EQ(power(a, 0).status, outcome::shape_mismatch);
    }
  }
  const matrix empty(0, 0);
  EXPECT_EQ(adjugate(empty).status, outcome::exact);
  EXPECT_TRUE(same(adjugate(empty).value, qm(0, 0)));
  for (const long long k : {LLONG_MIN, -1LL, 0LL, 1LL, LLONG_MAX}) {
    EXPECT_EQ(power(empty, k).status, outcome::exact);
    EXPECT_TRUE(same(power(empty, k).value, qm(0, 0)));
  }
  check_spaces(empty);
  EXPECT_EQ(lu(empty).status, outcome::exact);

  // Not square: adjugate and power refuse the shape; the rest answer.
  const matrix wide = {{1, 2, 3}, {2, 4, fraction(1, 2)}};
  EXPECT_EQ(adjugate(wide).status, outcome::shape_mismatch);
  EXPECT_EQ(power(wide, 1).status, outcome::shape_mismatch);
  EXPECT_EQ(power(wide, -1).status, outcome::shape_mismatch);
  EXPECT_EQ(check_spaces(wide), 2u);
  EXPECT_EQ(check_spaces(transpose(wide)), 2u);

  // A 1/0 entry anywhere: too_large everywhere, with nothing.
  const fraction none(1, 0);
  std::vector<matrix> unbound;
  unbound.push_back(matrix{{none}});
  unbound.push_back(matrix{{1, 2}, {3, cnumber(fraction(0), none)}});
  unbound.push_back(matrix{{1, none, 3}});
  unbound.push_back(matrix{{0}, {cnumber(none, fraction(1))}});
  for (const matrix& a : unbound) {
    SCOPED_TRACE(shown(a));
    const rref_result r = rref_with_pivots(a);
    EXPECT_EQ(r.status, outcome::too_large);
    EXPECT_TRUE(r.pivots.empty());
    EXPECT_EQ(column_space(a).status, outcome::too_large);
    EXPECT_EQ(row_space(a).status, outcome::too_large);
    EXPECT_EQ(left_nullspace(a).status, outcome::too_large);
    const solution_set s = general_solution(a, matrix(a.get_num_rows(), 1));
    EXPECT_EQ(s.status, outcome::too_large);
    EXPECT_EQ(s.particular.get_num_rows() + s.directions.get_num_rows(), 0);
    const lu_result f = lu(a);
    EXPECT_EQ(f.status, outcome::too_large);
    EXPECT_EQ(f.p.get_num_rows() + f.l.get_num_rows() + f.u.get_num_rows(), 0);
    const bool square = a.get_num_rows() == a.get_num_cols();
    const outcome refused = square ? outcome::too_large : outcome::shape_mismatch;
    EXPECT_EQ(adjugate(a).status, refused);
    for (const long long k : {LLONG_MIN, -1LL, 0LL, 1LL, 2LL})
      EXPECT_EQ(power(a, k).status, refused);
    // On the right side only: too_large too.
    const matrix b = {{none}};
    EXPECT_EQ(general_solution(matrix{{2}}, b).status, outcome::too_large);
  }
}

// The builders against GMP: blocks, stacks, Kronecker and entrywise
// products, a part with no 64-bit pair 1/0.
TEST_F(RandomMatrices, BuildersAgreeWithGmp) {
  for (int t = 0; t < 40; ++t) {
    const kind k = every_kind[t % 5];
    const long long r = 1 + static_cast<long long>(rng() % 4),
                    c = 1 + static_cast<long long>(rng() % 4);
    const matrix a = make(r, c, k, r), b = make(r, c, k, r), d = make(c, r, k, c);
    if (!exact_linalg::detail::all_finite(a) || !exact_linalg::detail::all_finite(b) ||
        !exact_linalg::detail::all_finite(d)) {
      continue;
    }
    const qm qa = q_of(a), qb = q_of(b), qd = q_of(d);
    EXPECT_TRUE(same(hstack(a, b), q_hstack(qa, qb)));
    EXPECT_TRUE(same(vstack(a, b), q_transpose(q_hstack(q_transpose(qa), q_transpose(qb)))));
    EXPECT_TRUE(same(submatrix(hstack(a, b), 0, c, r, c), qb));
    qm entrywise(size_of(r), size_of(c));
    for (std::size_t e = 0; e < entrywise.e.size(); ++e) entrywise.e[e] = qa.e[e] * qb.e[e];
    const matrix h = hadamard(a, b);
    qm kron(qa.rows * qd.rows, qa.cols * qd.cols);
    for (std::size_t i = 0; i < kron.rows; ++i) {
      for (std::size_t j = 0; j < kron.cols; ++j) {
        kron(i, j) = qa(i / qd.rows, j / qd.cols) * qd(i % qd.rows, j % qd.cols);
      }
    }
    const matrix kr = kronecker(a, d);
    // Entry by entry: a part with no pair reads 1/0, every other is exact.
    const auto check_parts = [](const matrix& got, const qm& exact) {
      ASSERT_EQ(got.get_num_rows(), count_of(exact.rows));
      ASSERT_EQ(got.get_num_cols(), count_of(exact.cols));
      for (std::size_t i = 0; i < exact.rows; ++i) {
        for (std::size_t j = 0; j < exact.cols; ++j) {
          const cnumber z = got.get_entry(count_of(i), count_of(j));
          const auto part_of = [](const fraction& held, const mpq_class& want) {
            if (fits(want)) {
              expect_part(held, want);
            } else {
              EXPECT_FALSE(held.has_value()) << held << " for " << want;
            }
          };
          part_of(z.get_r(), exact(i, j).re);
          part_of(z.get_i(), exact(i, j).im);
        }
      }
    };
    check_parts(h, entrywise);
    check_parts(kr, kron);
  }
  EXPECT_EQ(hstack(matrix(2, 1), matrix(3, 1)).get_num_rows(), 0);
  EXPECT_EQ(vstack(matrix(1, 2), matrix(1, 3)).get_num_rows(), 0);
  EXPECT_EQ(submatrix(matrix(2, 2), 1, 1, 2, 1).get_num_rows(), 0);
  EXPECT_EQ(submatrix(matrix(2, 2), LLONG_MAX, 0, 1, 1).get_num_rows(), 0);
  EXPECT_EQ(hadamard(matrix(2, 1), matrix(1, 2)).get_num_rows(), 0);
}

// A real product with a 1/0 entry beside a fraction once divided by 0 in
// clearing the denominators (the 1/0's denominator 0 zeroed the row's
// common multiple, which the next entry was then divided by) and stopped
// the program with SIGFPE, where the product gives 1/0 parts.
TEST(Products, RegressionRealProductWithAnUnboundEntry) {
  const fraction none(1, 0);
  const matrix a = {{none, fraction(1, 3)}, {fraction(2, 5), 1}};
  const matrix b = {{fraction(1, 7), 2}, {3, fraction(1, 2)}};
  const matrix ab = a * b;
  ASSERT_EQ(ab.get_num_rows(), 2);
  EXPECT_FALSE(ab.get_entry(0, 0).has_value());
  EXPECT_EQ(ab.get_entry(1, 1), fraction(4, 5) + fraction(1, 2));
  const matrix ba = b * a;
  ASSERT_EQ(ba.get_num_rows(), 2);
  EXPECT_EQ(ba.get_entry(0, 1), fraction(1, 21) + 2);
}

}  // namespace
