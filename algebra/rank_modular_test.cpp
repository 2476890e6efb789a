// The rank at sizes past the fraction-free elimination, and each of its
// certificates, including the ones that must turn a wrong candidate down.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "algebra.hpp"

namespace {

using exact_linalg::detail::fraction_free_rank_limit;

// The rank of a whole matrix modulo the prime 2^31 - 1, by plain textbook
// elimination: a lower bound on the true rank (a minor nonzero modulo q is
// nonzero), sharing nothing with the library's modular code.
long long rank_modulo_small_prime(const std::vector<std::vector<long long>>& a) {
  constexpr long long q = 2147483647;
  std::vector<std::vector<long long>> m = a;
  for (auto& row : m) {
    for (auto& e : row) e = ((e % q) + q) % q;
  }
  const auto inverse = [](long long x) {
    long long result = 1;
    for (long long e = q - 2; e > 0; e >>= 1) {
      if (e & 1) result = result * x % q;
      x = x * x % q;
    }
    return result;
  };
  std::size_t r = 0;
  for (std::size_t c = 0; c < m[0].size() && r < m.size(); ++c) {
    std::size_t p = r;
    while (p < m.size() && m[p][c] == 0) ++p;
    if (p == m.size()) continue;
    std::swap(m[p], m[r]);
    const long long s = inverse(m[r][c]);
    for (auto& e : m[r]) e = e * s % q;
    for (std::size_t i = r + 1; i < m.size(); ++i) {
      const long long f = m[i][c];
      for (std::size_t j = c; j < m[i].size(); ++j) m[i][j] = ((m[i][j] - f * m[r][j]) % q + q) % q;
    }
    ++r;
  }
  return static_cast<long long>(r);
}

matrix of(const std::vector<std::vector<long long>>& a) {
  matrix m(static_cast<long long>(a.size()), static_cast<long long>(a[0].size()));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < a[i].size(); ++j) {
      m.set_entry(static_cast<long long>(i), static_cast<long long>(j), cnumber(a[i][j], 0));
    }
  }
  return m;
}

// n x n, entries drawn by entry(), the last row the sum of the first two:
// rank at most n - 1, and exactly that where the small prime finds n - 1.
template <class Entry>
std::vector<std::vector<long long>> last_row_the_sum(long long n, Entry entry) {
  std::vector<std::vector<long long>> a(static_cast<std::size_t>(n),
                                        std::vector<long long>(static_cast<std::size_t>(n)));
  for (long long i = 0; i + 1 < n; ++i) {
    for (auto& e : a[static_cast<std::size_t>(i)]) e = entry();
  }
  for (std::size_t j = 0; j < a[0].size(); ++j) a.back()[j] = a[0][j] + a[1][j];
  return a;
}

TEST(RankAtScale, RegressionDeficientRanksPastTheWidthsHaveAValue) {
  std::mt19937_64 rng(17);
  const struct {
    const char* name;
    long long n;
    int bits;  // entries in [-2^(bits-1), 2^(bits-1))
  } cases[] = {{"300 x 300, entries in [-8, 7]", 300, 4},
               {"30 x 30, 60-bit entries", 30, 60},
               {"64 x 64, 62-bit entries", 64, 62}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = last_row_the_sum(c.n, [&] {
      return static_cast<long long>(rng() >> (65 - c.bits)) - (1LL << (c.bits - 1));
    });
    // The sum keeps 62-bit entries below 2^63.
    ASSERT_EQ(rank_modulo_small_prime(a), c.n - 1);
    EXPECT_EQ(rank(of(a)), c.n - 1);
  }
}

// Small ranks by elimination in 64 bits, each row cleared of its
// denominators; where a multiple or a minor leaves 64 bits (or an entry is
// Gaussian) that path gives -1 and the modular rank answers.
TEST(RankAtScale, SmallRanksInSixtyFourBitsAndPastThem) {
  const long long big = 1LL << 40;
  const long long p = 1099511627791;  // primes near 2^40: a row's lcm past 2^64
  const long long q = 1099511627817;
  const auto rows = [](std::initializer_list<std::initializer_list<cnumber>> entries) {
    matrix m(static_cast<long long>(entries.size()),
             static_cast<long long>(entries.begin()->size()));
    long long i = 0;
    for (const auto& row : entries) {
      long long j = 0;
      for (const cnumber& z : row) m.set_entry(i, j++, z);
      ++i;
    }
    return m;
  };
  const struct {
    const char* name;
    matrix a;
    long long rank;
    long long in_64_bits;  // what the 64-bit elimination gives
  } cases[] = {
      {"the third row the sum, minors past 2^80",
       rows({{big + 1, 3 * (big / 2), 5},
             {7, 2 * big - 1, big},
             {big + 8, 3 * (big / 2) + 2 * big - 1, big + 5}}),
       2, -1},
      {"LLONG_MIN beside its row's multiple", rows({{LLONG_MIN, LLONG_MIN}, {1, 1}}), 1, 1},
      {"LLONG_MIN on the diagonal, a minor of 2^126", rows({{LLONG_MIN, 0}, {0, LLONG_MIN}}), 2,
       -1},
      {"a row cleared to +2^63, whose negative fits",
       rows({{fraction(1LL << 62), fraction(1, 2)}, {fraction(-(1LL << 62)), fraction(1, 2)}}), 2,
       -1},
      {"rows cleared by 6 and 3", rows({{fraction(1, 2), fraction(1, 3)}, {1, fraction(2, 3)}}), 1,
       1},
      {"a row's denominators' lcm past 2^64",
       rows({{fraction(1, p), fraction(1, q)}, {fraction(2, p), fraction(2, q)}}), 1, -1},
      {"the second row i times the first", rows({{1, cnumber(0, 1)}, {cnumber(0, 1), -1}}), 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exact_linalg::detail::rank_fraction_free(c.a), c.in_64_bits);
    EXPECT_EQ(rank(c.a), c.rank);
  }
}

// Past the fraction-free limit, each certificate in turn.
TEST(RankAtScale, EachCertificateAndTheCandidatesItTurnsDown) {
  const long long n = fraction_free_rank_limit + 1;
  // The first word prime the engine takes divides the determinant, and so
  // does the small prime tried before it: modulo either the rank is n - 1,
  // and the kernel it gives is no kernel. The block [[2^32 q, c q], [1,
  // 2^32]] has determinant q (2^64 - c), q the small prime and 2^64 - c the
  // word prime; below it, rows of ones up to the diagonal (determinant 1),
  // dense enough that the zero pattern settles nothing.
  const std::uint64_t first_prime = exact_linalg::detail::prime_walk(false).next().mod.modulus();
  const auto c = static_cast<long long>(0 - first_prime);  // 2^64 - p
  const long long q = exact_linalg::detail::small_prime;
  matrix divisible(n, n);
  for (long long i = 2; i < n; ++i) {
    for (long long j = 0; j <= i; ++j) divisible.set_entry(i, j, cnumber(1, 0));
  }
  divisible.set_entry(0, 0, cnumber((1LL << 32) * q, 0));
  divisible.set_entry(0, 1, cnumber(c * q, 0));
  divisible.set_entry(1, 0, cnumber(1, 0));
  divisible.set_entry(1, 1, cnumber(1LL << 32, 0));
  EXPECT_EQ(rank(divisible), n);
  // The same with a copy of the last row below: both kernels fail their
  // check, and Hadamard's bound on an n x n minor must be taken over the n
  // largest rows (about 103 bits, past the first prime's 63). Over the n
  // smallest it would be about 42, and the first prime's n - 1 would stand.
  matrix taller(n + 1, n);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) taller.set_entry(i, j, divisible.get_entry(i, j));
  }
  for (long long j = 0; j < n; ++j) taller.set_entry(n, j, cnumber(1, 0));
  EXPECT_EQ(rank(taller), n);
  // A rank-one matrix u v^T of entries just below 2^31: both kernels hold
  // fractions with terms too large to rebuild from one prime (the rebuilt
  // candidates fail their check), so the rank comes from Hadamard's bound
  // over several primes.
  std::mt19937_64 rng(5);
  std::vector<long long> u(static_cast<std::size_t>(n));
  std::vector<long long> v(static_cast<std::size_t>(n));
  for (auto& e : u) e = (1LL << 31) - 1 - static_cast<long long>(rng() >> 36);
  for (auto& e : v) e = (1LL << 31) - 1 - static_cast<long long>(rng() >> 36);
  matrix outer(n, n);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      outer.set_entry(i, j,
                      cnumber(u[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(j)], 0));
    }
  }
  EXPECT_EQ(rank(outer), 1);
  // A zero column and a zero row bound the rank by the count of the others.
  matrix sparse(n, n + 3);
  for (long long k = 0; k + 1 < n; ++k) sparse.set_entry(k, k + 1, cnumber(k + 2, -k));
  EXPECT_EQ(rank(sparse), n - 1);
  // Gaussian rows: the second row is i times the first, fractions beside.
  matrix gaussian(n, n);
  for (long long j = 0; j < n; ++j) {
    gaussian.set_entry(0, j, cnumber(fraction(j + 1, 3), fraction(1, j + 2)));
    gaussian.set_entry(1, j, gaussian.get_entry(0, j) * cnumber(0, 1));
    for (long long i = 2; i < n; ++i) gaussian.set_entry(i, j, cnumber(i == j ? 1 : 0, 0));
  }
  EXPECT_EQ(rank(gaussian), n - 1);
  // Rational entries whose denominators the first primes do not divide.
  matrix rational(n, n);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      rational.set_entry(i, j, cnumber(fraction(1, i + j + 1), fraction()));  // Hilbert
    }
  }
  EXPECT_EQ(rank(rational), n);
}

// The kernel check is one exact product of whole numbers: it takes the
// basis an echelon form gives and turns down one that is off by one in a
// single entry, for a real and a Gaussian matrix; and it refuses a product
// whose proven bound passes 2^127, where an __int128 sum could wrap to 0.
TEST(RankAtScale, KernelCheckTurnsDownAWrongBasisAndAnUnprovenBound) {
  namespace detail = exact_linalg::detail;
  const detail::residue_field field = detail::prime_walk(false).next();
  const detail::word_modulus& p = field.mod;
  // a = [[1, 2, 3], [2, 4, 6]] of rank 1: its echelon form modulo p has the
  // row (1, 2, 3) above a zero row, and the kernel (-2, 1, 0), (-3, 0, 1).
  // A Gaussian a times 1 + i has the same kernel.
  const auto form = [&p](long long v) { return detail::form_of(v, p); };
  const detail::buffer<long long> pivots(1, 0);
  for (const bool gaussian : {false, true}) {
    SCOPED_TRACE(gaussian ? "gaussian" : "real");
    const cnumber unit = gaussian ? cnumber(1, 1) : cnumber(1, 0);
    matrix a(2, 3);
    for (long long j = 0; j < 3; ++j) {
      a.set_entry(0, j, cnumber(j + 1, 0) * unit);
      a.set_entry(1, j, cnumber(2 * (j + 1), 0) * unit);
    }
    detail::buffer<std::uint64_t> echelon{form(1), form(2), form(3), 0, 0, 0};
    EXPECT_TRUE(detail::kernel_certifies(a, false, echelon, 3, 1, pivots, p, gaussian));
    echelon[2] = form(4);  // the basis (-4, 0, 1) in place of (-3, 0, 1)
    EXPECT_FALSE(detail::kernel_certifies(a, false, echelon, 3, 1, pivots, p, gaussian));
  }
  // One row of 16 entries 2^62 against a basis vector of 16 entries 2^62:
  // the sum is 2^128, which an __int128 would hold as 0. The bound (17 terms
  // below 2^(63 + 63)) passes 2^127, so the product is not taken.
  const long long big = 1LL << 62;
  const long long r = 16;
  detail::buffer<long long> whole(static_cast<std::size_t>(r + 1), big);
  whole[static_cast<std::size_t>(r)] = 0;
  detail::buffer<long long> on_pivots;
  for (long long t = 0; t < r; ++t) on_pivots.push_back(t);
  const detail::buffer<long long> free(1, r);
  const detail::buffer<long long> basis(static_cast<std::size_t>(r), big);
  const detail::buffer<long long> scale(1, 1);
  EXPECT_FALSE(detail::annihilates(whole, 1, r + 1, on_pivots, free, basis, scale, 63, 63));
  // Within the bound the product is taken: 16 2^62 is not 0, and a basis
  // vector that pairs each 2^62 with a -2^62 sums to 0.
  const detail::buffer<long long> ones(static_cast<std::size_t>(r), 1);
  EXPECT_FALSE(detail::annihilates(whole, 1, r + 1, on_pivots, free, ones, scale, 63, 1));
  detail::buffer<long long> pairs = ones;
  for (long long t = 0; t < r; t += 2) pairs[static_cast<std::size_t>(t)] = -1;
  EXPECT_TRUE(detail::annihilates(whole, 1, r + 1, on_pivots, free, pairs, scale, 63, 1));
}

// The first word prime p divides every (n - 1)-minor of a matrix of rank
// n - 1, as anyone can arrange, the order of the primes being fixed: modulo
// p the rank is n - 2 and both kernels are no kernels. The next prime's
// kernel proves n - 1; Hadamard's bound on an n x n minor took about
// n 41 / 63 eliminations more. The matrix: m = l [[b, x], [0, c]], with b
// and x of 40-bit entries, c = [[2^32, 2^64 - p], [1, 2^32]] (determinant
// p) and l adding rows 0 and 1 to the last two; then a = [[m, m u], [v^T m,
// v^T m u]], u and v summing the first two columns and rows. Inverse and
// solve decide through the same rank.
TEST(RankAtScale, RegressionAnUnluckyFirstPrimeCostsAPrimeOrTwo) {
  namespace detail = exact_linalg::detail;
  const long long n = 17;  // past the fraction-free rank, inverse and solve
  const long long k = n - 1;
  const detail::residue_field first = detail::prime_walk(false).next();
  std::mt19937_64 rng(29);
  std::vector<std::vector<long long>> a(static_cast<std::size_t>(n),
                                        std::vector<long long>(static_cast<std::size_t>(n), 0));
  const auto at = [&a](long long i, long long j) -> long long& {
    return a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  };
  for (long long i = 0; i + 2 < k; ++i) {
    for (long long j = 0; j < k; ++j) at(i, j) = static_cast<long long>(rng() >> 24) - (1LL << 39);
  }
  at(k - 2, k - 2) = 1LL << 32;
  at(k - 2, k - 1) = static_cast<long long>(0 - first.mod.modulus());
  at(k - 1, k - 2) = 1;
  at(k - 1, k - 1) = 1LL << 32;
  for (long long j = 0; j < k; ++j) {
    at(k - 2, j) += at(0, j);
    at(k - 1, j) += at(1, j);
  }
  for (long long i = 0; i < k; ++i) at(i, k) = at(i, 0) + at(i, 1);
  for (long long j = 0; j < n; ++j) at(k, j) = at(0, j) + at(1, j);
  const matrix m = of(a);
  // The trap holds: rank n - 1 (at least, modulo 2^31 - 1; at most, the last
  // row being a sum), and n - 2 modulo the first word prime.
  ASSERT_EQ(rank_modulo_small_prime(a), n - 1);
  detail::buffer<std::uint64_t> residues;
  detail::buffer<long long> pivots;
  ASSERT_TRUE(detail::residues_of(m, first, false, residues));
  ASSERT_EQ(detail::eliminate_modulo(residues, n, n, first.mod, false, pivots), n - 2);

  long long eliminations = 0;
  EXPECT_EQ(detail::rank_by_word_primes(m, nullptr, &eliminations), n - 1);
  EXPECT_LE(eliminations, 4);  // of a and its transpose at p, of a at the next
  EXPECT_EQ(rank(m), n - 1);
  EXPECT_EQ(inverse(m).status, outcome::singular);
  // b = m x0, x0 0 at the free column n - 1: the solution; and e_(n-1),
  // whose last entry is not the sum of the first two, none.
  matrix x0(n, 1);
  for (long long i = 0; i < k; ++i)
    x0.set_entry(i, 0, cnumber(static_cast<long long>(rng() % 19) - 9, 0));
  const matrix_result x = solve(m, m * x0);
  EXPECT_EQ(x.status, outcome::not_unique);
  EXPECT_EQ(x.value, x0);
  matrix last(n, 1);
  last.set_entry(k, 0, cnumber(1, 0));
  EXPECT_EQ(solve(m, last).status, outcome::inconsistent);
}

// A band costs what its band costs; the answer is the full rank.
TEST(RankAtScale, TridiagonalAndUnimodular) {
  const long long n = 256;
  matrix band(n, n);
  for (long long i = 0; i < n; ++i) {
    band.set_entry(i, i, cnumber(2, 0));
    if (i > 0) band.set_entry(i, i - 1, cnumber(-1, 0));
    if (i + 1 < n) band.set_entry(i, i + 1, cnumber(-1, 0));
  }
  EXPECT_EQ(rank(band), n);
  // 8n row operations on the identity, the last row then the sum of the
  // first two: unimodular but for that row.
  std::mt19937_64 rng(9);
  const long long m = 64;
  std::vector<std::vector<long long>> u(static_cast<std::size_t>(m),
                                        std::vector<long long>(static_cast<std::size_t>(m)));
  for (long long i = 0; i < m; ++i) u[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
  for (long long k = 0; k < 8 * m; ++k) {
    const auto i = static_cast<std::size_t>(rng() % static_cast<std::uint64_t>(m));
    const auto j = static_cast<std::size_t>(rng() % static_cast<std::uint64_t>(m));
    if (i == j) continue;
    const long long f = static_cast<long long>(rng() % 3) - 1;
    std::vector<long long> row = u[i];
    bool small = true;
    for (std::size_t c = 0; c < row.size(); ++c) {
      row[c] += f * u[j][c];
      small = small && row[c] < (1LL << 40) && row[c] > -(1LL << 40);
    }
    if (small) u[i] = row;
  }
  EXPECT_EQ(rank(of(u)), m);
  for (std::size_t c = 0; c < u[0].size(); ++c) u.back()[c] = u[0][c] + u[1][c];
  ASSERT_EQ(rank_modulo_small_prime(u), m - 1);
  EXPECT_EQ(rank(of(u)), m - 1);
}

// Sparse matrices shed the pivots their zero pattern shows before any
// prime: the rank must stay the one the modular method certifies alone,
// with the pattern's singletons in rows, in columns, and in chains.
TEST(RankAtScale, SparsePatternsShedTheirPivots) {
  // A singleton row whose column has other entries; the two rows left are
  // equal once that column is gone: 1 + 1.
  EXPECT_EQ(rank(of({{5, 0, 0}, {3, 1, 1}, {3, 1, 1}})), 2);
  EXPECT_EQ(rank(of({{5, 3, 3}, {0, 1, 1}, {0, 1, 1}})), 2);
  // Peeling ends on a dense deficient core.
  std::mt19937_64 rng(44);
  const std::vector<std::vector<long long>> core =
      last_row_the_sum(12, [&rng] { return static_cast<long long>(rng() % 19) - 9; });
  std::vector<std::vector<long long>> framed(40, std::vector<long long>(40, 0));
  for (std::size_t i = 0; i < core.size(); ++i) {
    for (std::size_t j = 0; j < core.size(); ++j) framed[i + 28][j + 28] = core[i][j];
  }
  for (std::size_t k = 0; k < 28; ++k) {
    framed[k][k] = 1;  // a chain: each row is a singleton once the next is gone
    framed[k][k + 1] = -2;
    framed[k + 5][k] = 3;  // and columns with more than one entry
  }
  ASSERT_EQ(rank_modulo_small_prime(core), 11);
  EXPECT_EQ(rank(of(framed)), exact_linalg::detail::rank_modular(of(framed)));
  const struct {
    long long rows;
    long long cols;
    unsigned one_in;  // an entry is nonzero with probability 1 / one_in
  } shapes[] = {{32, 32, 20}, {16, 16, 8}, {60, 45, 12}, {45, 60, 30}, {100, 100, 40}, {24, 24, 5}};
  for (const auto& shape : shapes) {
    for (int k = 0; k < 6; ++k) {
      std::vector<std::vector<long long>> a(
          static_cast<std::size_t>(shape.rows),
          std::vector<long long>(static_cast<std::size_t>(shape.cols)));
      for (auto& row : a) {
        for (auto& e : row)
          e = rng() % shape.one_in == 0 ? static_cast<long long>(rng() % 19) - 9 : 0;
      }
      // Some rows the sum of two others.
      for (int d = 0; d < k; ++d) {
        const auto to = static_cast<std::size_t>(rng() % static_cast<std::uint64_t>(shape.rows));
        const auto x = static_cast<std::size_t>(rng() % static_cast<std::uint64_t>(shape.rows));
        const auto y = static_cast<std::size_t>(rng() % static_cast<std::uint64_t>(shape.rows));
        for (std::size_t j = 0; j < a[to].size(); ++j) a[to][j] = a[x][j] + a[y][j];
      }
      const matrix m = of(a);
      EXPECT_EQ(rank(m), exact_linalg::detail::rank_modular(m))
          << shape.rows << " x " << shape.cols << ", one in " << shape.one_in << ", case " << k;
    }
  }
}

}  // namespace
