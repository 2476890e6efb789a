/*
 * Checks the big tier's determinant, product, power, inverse, solve and rank against plain
 * elimination and products on pairs of mpq_class. Random inputs are drawn as oracle matrices and
 * carried over by big_of; inverses and solutions come back through mpq_of, so that the oracle does
 * the check multiplication. Tests with random entries seed their own generator and draw from it in
 * sequence, so a case inserted in the middle changes the inputs of the cases after it. Two
 * certificate tests build matrices from the first primes of prime_walk, so that two primes mislead
 * and a third is needed.
 */
#include "big_algebra.hpp"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The oracle's Gaussian rationals: GMP's mpq_class pairs, with textbook
// elimination over them (no primes, no cleared rows).
struct gauss {
  mpq_class re;
  mpq_class im;
};
gauss operator*(const gauss& a, const gauss& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
gauss operator-(const gauss& a, const gauss& b) { return {a.re - b.re, a.im - b.im}; }
gauss operator+(const gauss& a, const gauss& b) { return {a.re + b.re, a.im + b.im}; }
// Multiplies above and below by the conjugate of b: (1+2i)/(3+4i) has norm 25 and gives 11/25 +
// (2/25)i. b must not be zero, which the eliminations ensure by dividing only by a pivot that
// is_zero has rejected.
gauss operator/(const gauss& a, const gauss& b) {
  const mpq_class norm = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / norm, (a.im * b.re - a.re * b.im) / norm};
}
bool is_zero(const gauss& z) { return z.re == 0 && z.im == 0; }

using oracle_matrix = std::vector<std::vector<gauss>>;

// Takes m by value because elimination overwrites it. The result is the product of the pivots,
// negated once per row swap: for [[0,2],[3,4]] the swap gives -1, then the pivots 3 and 2 give -6.
// An empty matrix leaves det at 1.
gauss oracle_determinant(oracle_matrix m) {
  const std::size_t n = m.size();
  gauss det{1, 0};
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    while (p < n && is_zero(m[p][c])) ++p;
    // A column with no nonzero entry at or below the diagonal means the matrix is singular, so the
    // remaining columns cannot matter.
    if (p == n) return {0, 0};
    if (p != c) {
      std::swap(m[p], m[c]);
      det = det * gauss{-1, 0};
    }
    det = det * m[c][c];
    for (std::size_t i = c + 1; i < n; ++i) {
      // f has to be computed before the inner loop, whose first step, j = c, turns m[i][c] into
      // zero.
      const gauss f = m[i][c] / m[c][c];
      for (std::size_t j = c; j < n; ++j) m[i][j] = m[i][j] - f * m[c][j];
    }
  }
  return det;
}

// Counts the pivots of a row echelon form. r is both the next pivot row and the rank so far: for
// [[0,1],[0,2]] column 0 has no pivot, column 1 gives one and clears the second row, and the rank
// is 1.
long long oracle_rank(oracle_matrix m) {
  const std::size_t rows = m.size();
  // Without the test for zero rows, m[0] would be read from an empty vector.
  const std::size_t cols = rows == 0 ? 0 : m[0].size();
  std::size_t r = 0;
  for (std::size_t c = 0; c < cols && r < rows; ++c) {
    std::size_t p = r;
    while (p < rows && is_zero(m[p][c])) ++p;
    // A column without a pivot is passed over while r stays, so the same row is tried against the
    // next column.
    if (p == rows) continue;
    std::swap(m[p], m[r]);
    for (std::size_t i = r + 1; i < rows; ++i) {
      const gauss f = m[i][c] / m[r][c];
      for (std::size_t j = c; j < cols; ++j) m[i][j] = m[i][j] - f * m[r][j];
    }
    ++r;
  }
  return static_cast<long long>(r);
}

// The columns of a must match the rows of b, and b needs at least one row because its width is
// read from b[0]. The rank test builds its rank 0 matrix directly for that reason.
oracle_matrix oracle_product(const oracle_matrix& a, const oracle_matrix& b) {
  oracle_matrix c(a.size(), std::vector<gauss>(b[0].size(), gauss{0, 0}));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b[0].size(); ++j) {
      for (std::size_t k = 0; k < b.size(); ++k) c[i][j] = c[i][j] + a[i][k] * b[k][j];
    }
  }
  return c;
}

big_fraction big_of(const mpq_class& q) {
  return *big_fraction::from_text(q.get_str());  // "n/d" or "n": fraction's text forms
}
big_cnumber big_of(const gauss& z) { return big_cnumber(big_of(z.re), big_of(z.im)); }

big_fraction big_of(const exact_linalg::detail::big_integer& v) {
  return exact_linalg::detail::big_fraction_parts::make({v, 1});
}
// Goes through decimal text. This mpq_class constructor does not reduce, so the fraction must come
// in lowest terms with a nonzero denominator; callers assert an exact status before they convert.
mpq_class mpq_of(const big_fraction& q) {
  return mpq_class(mpz_class(q.get_n().str()), mpz_class(q.get_d().str()));
}

// The width comes from the first row, so the rows must be equally long, and a matrix with no rows
// becomes 0 x 0.
big_matrix big_of(const oracle_matrix& m) {
  big_matrix b(static_cast<long long>(m.size()),
               m.empty() ? 0 : static_cast<long long>(m[0].size()));
  for (std::size_t i = 0; i < m.size(); ++i) {
    for (std::size_t j = 0; j < m[i].size(); ++j) {
      b[static_cast<long long>(i)][static_cast<long long>(j)] = big_of(m[i][j]);
    }
  }
  return b;
}

// Kinds of random entries.
enum class kind { small_whole, rational, gaussian, wide };

// Draws one real number, so the Gaussian kind looks like small_whole here; random_matrix calls
// again for the imaginary part.
mpq_class random_part(kind k, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> digit(-9, 9);
  switch (k) {
    case kind::small_whole:
    case kind::gaussian:
      return mpq_class(digit(rng));
    case kind::rational: {
      mpq_class q(digit(rng), 1 + (rng() % 97));
      // GMP's rational arithmetic and == expect lowest terms: 6/4 has to become 3/2 before it is
      // used.
      q.canonicalize();
      return q;
    }
    case kind::wide: {
      // Whole numbers of 100 to 200 decimal digits, of either sign, over
      // denominators of up to 30 digits.
      std::string num = rng() % 2 == 0 ? "-" : "";
      const std::size_t digits = 100 + rng() % 101;
      // Digits run from 1 to 9, so there is no leading zero, which mpz_class would take as an
      // octal prefix when no base is given.
      for (std::size_t d = 0; d < digits; ++d) num += static_cast<char>('1' + rng() % 9);
      std::string den;
      // The first pass always runs, since 0 is below 1 + rng() % 30, so den is neither empty nor
      // zero.
      for (std::size_t d = 0; d < 1 + rng() % 30; ++d) den += static_cast<char>('1' + rng() % 9);
      mpq_class q{mpz_class(num), mpz_class(den)};
      q.canonicalize();
      return q;
    }
  }
  return 0;
}

oracle_matrix random_matrix(std::size_t rows, std::size_t cols, kind k, std::mt19937_64& rng) {
  oracle_matrix m(rows, std::vector<gauss>(cols, gauss{0, 0}));
  for (auto& row : m) {
    for (gauss& z : row) {
      z.re = random_part(k, rng);
      // For the other kinds im keeps its initial 0 and no number is drawn for it.
      if (k == kind::gaussian) z.im = random_part(k, rng);
    }
  }
  return m;
}

oracle_matrix hilbert(std::size_t n) {
  oracle_matrix m(n, std::vector<gauss>(n, gauss{0, 0}));
  for (std::size_t i = 0; i < n; ++i) {
    // A numerator of 1 is already in lowest terms, so no canonicalize is needed.
    for (std::size_t j = 0; j < n; ++j) m[i][j].re = mpq_class(1, static_cast<unsigned>(i + j + 1));
  }
  return m;
}

// The expected result where no value exists: both parts are 1/0, even if only one part of one
// entry was.
const big_cnumber unknown(big_fraction(1, 0), big_fraction(1, 0));

TEST(BigDeterminant, AgreesWithEliminationOverMpq) {
  struct row {
    const char* name;
    std::size_t n;
    kind k;
  };
  const row rows[] = {
      {"1x1 whole", 1, kind::small_whole},
      {"5x5 whole", 5, kind::small_whole},
      {"20x20 whole", 20, kind::small_whole},
      {"12x12 rational", 12, kind::rational},
      {"9x9 Gaussian", 9, kind::gaussian},
      {"6x6 wide", 6, kind::wide},
      {"3x3 wide", 3, kind::wide},
  };
  std::mt19937_64 rng(20270105);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The trials go on drawing from one generator, so each has a different matrix.
    for (int trial = 0; trial < 3; ++trial) {
      const oracle_matrix m = random_matrix(r.n, r.n, r.k, rng);
      EXPECT_EQ(determinant(big_of(m)), big_of(oracle_determinant(m)));
    }
  }
}

TEST(BigDeterminant, HilbertAndSingularMatrices) {
  const std::pair<std::size_t, const char*> hilberts[] = {
      {7, "1/2067909047925770649600000"}, {8, "1/365356847125734485878112256000000"}};
  for (const auto& [n, det] : hilberts) {
    SCOPED_TRACE(n);
    // Both denominators are past 64 bits, so the expected values are given as text.
    EXPECT_EQ(determinant(big_of(hilbert(n))), big_cnumber(*big_fraction::from_text(det)));
  }
  std::mt19937_64 rng(7);
  oracle_matrix m = random_matrix(6, 6, kind::wide, rng);
  m[4] = m[1];  // two equal rows
  EXPECT_EQ(determinant(big_of(m)), big_cnumber(0));
  // Rows 1 and 4 are still equal, so this matrix is singular for two reasons.
  for (gauss& z : m[2]) z = gauss{0, 0};  // a zero row
  EXPECT_EQ(determinant(big_of(m)), big_cnumber(0));
}

TEST(BigDeterminant, ShapesAndMissingValues) {
  // The determinant of an empty matrix is the empty product, 1.
  EXPECT_EQ(determinant(big_matrix(0, 0)), big_cnumber(1));
  EXPECT_EQ(determinant(big_matrix(2, 3)), unknown);
  big_matrix a(2, 2);
  a[0][0] = big_cnumber(1);
  a[1][1] = big_cnumber(big_fraction(1, 0), big_fraction(0));
  EXPECT_EQ(determinant(a), unknown);
}

// A Hadamard matrix times c has |det| = 16 c^4, Hadamard's bound H itself.
// With c the largest whole number for which 16 c^4 is below p q (p, q the
// walk's first two primes), H lies in (p q / 2, p q): two primes pass H
// but not 2 H, and their symmetric residue is H - p q. The bound must take
// a third.
TEST(BigDeterminantCertificate, TheBoundDecidesHowManyPrimes) {
  namespace detail = exact_linalg::detail;
  // p and q must be the primes the determinant itself starts with, so the walk is made afresh and
  // read from its start.
  detail::prime_walk walk(false);
  const detail::big_integer p = walk.next().mod.modulus();
  const detail::big_integer q = walk.next().mod.modulus();
  // The nested whole square roots give the floor of the fourth root of p q / 16, the largest c
  // that keeps 16 c^4 within p q.
  const detail::big_integer c = sqrt(sqrt(detail::big_integer(p * q / 16)));
  // The rows are orthogonal, and scaled by c each has length 2c, so Hadamard's bound (2c)^4 = 16
  // c^4 is reached. The sign of this arrangement's determinant is plus.
  const std::int8_t signs[4][4] = {{1, 1, 1, 1}, {1, -1, 1, -1}, {1, 1, -1, -1}, {1, -1, -1, 1}};
  big_matrix a(4, 4);
  for (long long i = 0; i < 4; ++i) {
    for (long long j = 0; j < 4; ++j) a[i][j] = big_cnumber(big_of(c * signs[i][j]));
  }
  const detail::big_integer h = 16 * c * c * c * c;
  // Guards the premise: rounding c down must not have pushed h to p q / 2 or below, or two primes
  // would already be enough.
  ASSERT_TRUE(2 * h > p * q && h < p * q);
  long long used = 0;
  EXPECT_EQ(detail::determinant_big_modular(a, &used), big_cnumber(big_of(h)));
  EXPECT_EQ(used, 3);
  detail::cleared_big_rows w;
  ASSERT_TRUE(detail::cleared_rows(a, w));
  const detail::big_integer bound = detail::hadamard_square(w);
  detail::whole_determinant_images images(w);
  images.next();
  images.next();
  EXPECT_FALSE(detail::passes_twice_hadamard(images.modulus(), bound));
  // Residues are taken symmetric about 0, so a value above half the modulus comes out negative.
  // With 15 for p q and 8 for h, the residue would be 8 - 15 = -7.
  EXPECT_EQ(images.re(), h - p * q);
  images.next();
  EXPECT_TRUE(detail::passes_twice_hadamard(images.modulus(), bound));
  EXPECT_EQ(images.re(), h);
}

TEST(BigProduct, AgreesWithTheOracle) {
  std::mt19937_64 rng(11);
  const kind kinds[] = {kind::small_whole, kind::rational, kind::gaussian, kind::wide};
  for (const kind k : kinds) {
    SCOPED_TRACE(static_cast<int>(k));
    const oracle_matrix a = random_matrix(4, 6, k, rng);
    // A wide left factor meets a Gaussian right one, so large rationals are also multiplied by
    // complex entries.
    const oracle_matrix b = random_matrix(6, 3, k == kind::wide ? kind::gaussian : k, rng);
    EXPECT_EQ(big_of(a) * big_of(b), big_of(oracle_product(a, b)));
  }
}

TEST(BigProduct, ShapesAndMissingValues) {
  // The inner sizes 3 and 2 differ, and the product reports that by having no rows, as it returns
  // no status.
  EXPECT_EQ((big_matrix(2, 3) * big_matrix(2, 3)).get_num_rows(), 0);
  const big_matrix empty = big_matrix(3, 0) * big_matrix(0, 2);
  EXPECT_EQ(empty, big_matrix(3, 2));  // sums of no terms
  big_matrix a(1, 1);
  a[0][0] = big_cnumber(big_fraction(1, 0), big_fraction(0));
  const big_matrix p = a * big_matrix(1, 2);
  ASSERT_EQ(p.get_num_cols(), 2);
  // The other factor is all zeros, yet a 1/0 entry times 0 stays missing instead of vanishing.
  EXPECT_EQ(p[0][1], unknown);
}

// Powers of [[1,1],[1,0]] hold F(n+1), F(n), F(n), F(n-1). a[1][1] is left at its default 0, and
// F(100), about 3.5 * 10^20, is beyond 64 bits.
TEST(BigPower, FibonacciPastThe64BitPairs) {
  big_matrix a(2, 2);
  a[0][0] = big_cnumber(1);
  a[0][1] = big_cnumber(1);
  a[1][0] = big_cnumber(1);
  const big_matrix_result p = power(a, 100);
  ASSERT_EQ(p.status, outcome::exact);
  const big_cnumber f101(*big_fraction::from_text("573147844013817084101"));
  const big_cnumber f100(*big_fraction::from_text("354224848179261915075"));
  const big_cnumber f99(*big_fraction::from_text("218922995834555169026"));
  EXPECT_EQ(p.value[0][0], f101);
  EXPECT_EQ(p.value[0][1], f100);
  EXPECT_EQ(p.value[1][0], f100);
  EXPECT_EQ(p.value[1][1], f99);
  // A^-100 is the inverse's power: A^100 A^-100 = I.
  const big_matrix_result q = power(a, -100);
  ASSERT_EQ(q.status, outcome::exact);
  EXPECT_EQ(p.value * q.value, exact_linalg::detail::big_identity(2));
}

TEST(BigPower, AgreesWithRepeatedProductsOfTheOracle) {
  std::mt19937_64 rng(13);
  const kind kinds[] = {kind::rational, kind::gaussian, kind::wide};
  for (const kind k : kinds) {
    const oracle_matrix a = random_matrix(3, 3, k, rng);
    oracle_matrix expected = a;
    // expected holds a^e at the top of each pass and is multiplied by a at the end. Exponents 1 to
    // 7 cover every nonzero pattern of three bits.
    for (long long e = 1; e <= 7; ++e) {
      SCOPED_TRACE(std::to_string(static_cast<int>(k)) + "^" + std::to_string(e));
      const big_matrix_result p = power(big_of(a), e);
      ASSERT_EQ(p.status, outcome::exact);
      EXPECT_EQ(p.value, big_of(expected));
      expected = oracle_product(expected, a);
    }
  }
}

TEST(BigPower, Outcomes) {
  EXPECT_EQ(power(big_matrix(2, 3), 2).status, outcome::shape_mismatch);
  const big_matrix_result zero = power(big_matrix(3, 3), 0);
  ASSERT_EQ(zero.status, outcome::exact);
  // Even the zero matrix to the power 0 is the identity.
  EXPECT_EQ(zero.value, exact_linalg::detail::big_identity(3));
  // A negative exponent needs the inverse, which the zero matrix does not have.
  EXPECT_EQ(power(big_matrix(3, 3), -1).status, outcome::singular);
  big_matrix a(1, 1);
  a[0][0] = big_cnumber(big_fraction(1, 0), big_fraction(0));
  // An entry of 1/0 is reported as too_large, not as an exact result with missing values.
  EXPECT_EQ(power(a, 2).status, outcome::too_large);
  // The square of 2^(2^30) would have a field past max_power_bits: refused
  // before it is made (GMP would abort where the heap has no room for it).
  big_matrix wide(1, 1);
  // The entry alone takes about 128 MiB (2^30 bits), and its square would need 2^31 + 1 bits.
  wide[0][0] = big_cnumber(big_of(exact_linalg::detail::big_integer(1) << (1 << 30)));
  EXPECT_EQ(power(wide, 2).status, outcome::too_large);
  // The same entry is accepted at exponent 1, so it is the size of the square that is refused, not
  // the input.
  EXPECT_EQ(power(wide, 1).status, outcome::exact);
}

TEST(BigInverse, TimesTheMatrixIsTheIdentity) {
  std::mt19937_64 rng(17);
  const kind kinds[] = {kind::small_whole, kind::rational, kind::gaussian, kind::wide};
  for (const kind k : kinds) {
    SCOPED_TRACE(static_cast<int>(k));
    const oracle_matrix a = random_matrix(5, 5, k, rng);
    const big_matrix_result inv = inverse(big_of(a));
    ASSERT_EQ(inv.status, outcome::exact);
    // The product by the oracle's own arithmetic.
    oracle_matrix x(5, std::vector<gauss>(5, gauss{0, 0}));
    for (long long i = 0; i < 5; ++i) {
      for (long long j = 0; j < 5; ++j) {
        const big_cnumber& z = inv.value[i][j];
        x[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
            gauss{mpq_of(z.get_r()), mpq_of(z.get_i())};
      }
    }
    EXPECT_EQ(big_of(oracle_product(a, x)), exact_linalg::detail::big_identity(5));
  }
  EXPECT_EQ(inverse(big_matrix(2, 2)).status, outcome::singular);
  EXPECT_EQ(inverse(big_matrix(2, 1)).status, outcome::shape_mismatch);
}

TEST(BigSolve, TheSolutionSatisfiesTheSystem) {
  std::mt19937_64 rng(23);
  const kind kinds[] = {kind::rational, kind::gaussian, kind::wide};
  for (const kind k : kinds) {
    SCOPED_TRACE(static_cast<int>(k));
    const oracle_matrix a = random_matrix(6, 6, k, rng);
    const oracle_matrix b = random_matrix(6, 2, k, rng);
    const big_matrix_result x = solve(big_of(a), big_of(b));
    ASSERT_EQ(x.status, outcome::exact);
    ASSERT_EQ(x.value.get_num_cols(), 2);
    oracle_matrix xs(6, std::vector<gauss>(2, gauss{0, 0}));
    for (long long i = 0; i < 6; ++i) {
      for (long long j = 0; j < 2; ++j) {
        const big_cnumber& z = x.value[i][j];
        xs[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
            gauss{mpq_of(z.get_r()), mpq_of(z.get_i())};
      }
    }
    // Putting x back into the system checks it without a second solver: a nonsingular matrix has
    // just one solution.
    EXPECT_EQ(big_of(oracle_product(a, xs)), big_of(b));
  }
  // Singular: two equal rows; shapes.
  oracle_matrix s = random_matrix(3, 3, kind::wide, rng);
  s[2] = s[0];
  // The right side is zero, so the system does have solutions, but not a unique one, and the
  // status is still singular.
  EXPECT_EQ(solve(big_of(s), big_matrix(3, 1)).status, outcome::singular);
  EXPECT_EQ(solve(big_matrix(2, 3), big_matrix(2, 1)).status, outcome::shape_mismatch);
  EXPECT_EQ(solve(big_matrix(2, 2), big_matrix(3, 1)).status, outcome::shape_mismatch);
}

TEST(BigRank, AgreesWithEliminationOverMpq) {
  std::mt19937_64 rng(19);
  const kind kinds[] = {kind::small_whole, kind::rational, kind::gaussian, kind::wide};
  for (const kind k : kinds) {
    // r stops at 4, below the 5 columns, so no matrix here has full rank.
    for (std::size_t r = 0; r <= 4; ++r) {
      SCOPED_TRACE(std::to_string(static_cast<int>(k)) + " rank " + std::to_string(r));
      // A 6 x 5 product of 6 x r and r x 5 factors: rank at most r.
      const oracle_matrix m =
          r == 0 ? oracle_matrix(6, std::vector<gauss>(5, gauss{0, 0}))
                 : oracle_product(random_matrix(6, r, k, rng), random_matrix(r, 5, k, rng));
      // The comparison is with the oracle's rank, not r, because random factors may happen to have
      // a lower rank.
      EXPECT_EQ(rank(big_of(m)), oracle_rank(m));
    }
  }
  EXPECT_EQ(rank(big_matrix(0, 3)), 0);
  big_matrix a(1, 1);
  a[0][0] = big_cnumber(big_fraction(1, 0), big_fraction(0));
  // -1 marks a matrix with a missing entry, which no real rank can be confused with.
  EXPECT_EQ(rank(a), -1);
}

// diag(1, p q), p and q the walk's first two primes: both images have rank
// 1, and the two primes' product is not above the bound p q on the 2 x 2
// minors, so a third prime is taken, which shows rank 2.
TEST(BigRankCertificate, PrimesDividingEveryMinorAreNotEnough) {
  for (const bool gaussian : {false, true}) {
    SCOPED_TRACE(gaussian);
    exact_linalg::detail::prime_walk walk(gaussian);
    const std::uint64_t p = walk.next().mod.modulus();
    const std::uint64_t q = walk.next().mod.modulus();
    big_matrix a(2, 2);
    // The entry i makes the matrix truly complex while its absolute value stays 1, so the minor
    // keeps the size p q.
    a[0][0] = gaussian ? big_cnumber(0, 1) : big_cnumber(1);
    // Multiplied as big_fractions, so the product cannot wrap in 64 bits. It is 0 modulo p and
    // modulo q, which hides the second row from both images.
    a[1][1] = big_cnumber(big_fraction(p) * big_fraction(q));
    long long used = 0;
    EXPECT_EQ(exact_linalg::detail::rank_big_modular(a, &used), 2);
    EXPECT_EQ(used, 3);
  }
}

}  // namespace
