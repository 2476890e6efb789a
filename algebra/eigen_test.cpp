// The characteristic and minimal polynomials, the eigenvalues, the
// eigenvectors and diagonalization, against oracles that share none of the
// library's code: Faddeev and LeVerrier's recurrence over pairs of GMP
// rationals, FLINT's characteristic and minimal polynomials and its
// factoring over the integers (for real matrices), and matrices of known
// spectra, p J p^-1 for a unimodular p and J made of Jordan blocks and
// companion matrices of irreducible factors. Every identity (Cayley and
// Hamilton, a p == p d, a v == lambda v) is checked over GMP, not with the
// library's own arithmetic.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef EXACT_LINALG_HAVE_FLINT
#include <flint/fmpq.h>
#include <flint/fmpq_mat.h>
#include <flint/fmpq_poly.h>
#include <flint/fmpz.h>
#include <flint/fmpz_mat.h>
#include <flint/fmpz_poly.h>
#include <flint/fmpz_poly_factor.h>
#endif

#include "../fractions/gmp_oracle.hpp"
#include "algebra.hpp"

namespace {

// A Gaussian rational over GMP.
struct q2 {
  mpq_class re, im;
};
q2 operator+(const q2& a, const q2& b) { return {a.re + b.re, a.im + b.im}; }
q2 operator-(const q2& a, const q2& b) { return {a.re - b.re, a.im - b.im}; }
q2 operator*(const q2& a, const q2& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
q2 operator/(const q2& a, const q2& b) {
  const mpq_class n = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / n, (a.im * b.re - a.re * b.im) / n};
}
bool operator==(const q2& a, const q2& b) { return a.re == b.re && a.im == b.im; }
bool is_zero(const q2& a) { return sgn(a.re) == 0 && sgn(a.im) == 0; }
bool before(const q2& a, const q2& b) { return a.re != b.re ? a.re < b.re : a.im < b.im; }
std::string text(const q2& a) { return oracle::text(a.re) + " + " + oracle::text(a.im) + "i"; }

q2 gi(long long re, long long im) { return {oracle::ratio(re, 1), oracle::ratio(im, 1)}; }
q2 gq(long long re, long long im, long long den) {
  return {oracle::ratio(re, den), oracle::ratio(im, den)};
}
q2 exact_of(const cnumber& z) { return {oracle::value(z.get_r()), oracle::value(z.get_i())}; }
fraction fraction_of(const mpq_class& v) {
  const oracle::fields f = oracle::expected_fields(v);
  return fraction(f.n, f.d);
}
cnumber cnumber_of(const q2& z) { return cnumber(fraction_of(z.re), fraction_of(z.im)); }
bool fits(const q2& z) {
  return oracle::expected_fields(z.re).d != 0 && oracle::expected_fields(z.im).d != 0;
}

using grid = std::vector<std::vector<q2>>;

grid zeros(std::size_t n) { return grid(n, std::vector<q2>(n, q2{0, 0})); }
grid unit(std::size_t n) {
  grid g = zeros(n);
  for (std::size_t i = 0; i < n; ++i) g[i][i] = {1, 0};
  return g;
}
grid exact_of(const matrix& m) {
  grid g(static_cast<std::size_t>(m.get_num_rows()));
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    for (long long j = 0; j < m.get_num_cols(); ++j) {
      g[static_cast<std::size_t>(i)].push_back(exact_of(m.get_entry(i, j)));
    }
  }
  return g;
}
// The matrix of g, whose entries must all have 64-bit pairs.
matrix matrix_of(const grid& g) {
  const auto n = static_cast<long long>(g.size());
  matrix m(n, n == 0 ? 0 : static_cast<long long>(g[0].size()));
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    for (long long j = 0; j < m.get_num_cols(); ++j) {
      const q2& z = g[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      EXPECT_TRUE(fits(z)) << "entry " << i << ", " << j << " is " << text(z);
      m.set_entry(i, j, cnumber_of(z));
    }
  }
  return m;
}
grid operator*(const grid& a, const grid& b) {
  const std::size_t cols = b.empty() ? 0 : b[0].size();
  grid out(a.size(), std::vector<q2>(cols, q2{0, 0}));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t t = 0; t < b.size(); ++t) {
      if (is_zero(a[i][t])) continue;
      for (std::size_t j = 0; j < cols; ++j) out[i][j] = out[i][j] + a[i][t] * b[t][j];
    }
  }
  return out;
}
bool all_zero(const grid& g) {
  for (const auto& row : g) {
    for (const q2& z : row) {
      if (!is_zero(z)) return false;
    }
  }
  return true;
}
// The rank, by Gaussian elimination.
std::size_t rank_of(grid g) {
  std::size_t r = 0;
  const std::size_t cols = g.empty() ? 0 : g[0].size();
  for (std::size_t c = 0; c < cols && r < g.size(); ++c) {
    std::size_t p = r;
    while (p < g.size() && is_zero(g[p][c])) ++p;
    if (p == g.size()) continue;
    std::swap(g[p], g[r]);
    for (std::size_t i = r + 1; i < g.size(); ++i) {
      if (is_zero(g[i][c])) continue;
      const q2 f = g[i][c] / g[r][c];
      for (std::size_t j = c; j < cols; ++j) g[i][j] = g[i][j] - f * g[r][j];
    }
    ++r;
  }
  return r;
}

// Polynomials, x^0 first.
using poly = std::vector<q2>;

poly operator*(const poly& a, const poly& b) {
  poly out(a.size() + b.size() - 1, q2{0, 0});
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) out[i + j] = out[i + j] + a[i] * b[j];
  }
  return out;
}
poly linear(const q2& root) { return {q2{0, 0} - root, q2{1, 0}}; }
poly power_of(const poly& f, long long e) {
  poly out{q2{1, 0}};
  for (long long k = 0; k < e; ++k) out = out * f;
  return out;
}
// f over the monic g: the quotient, and whether the remainder is 0.
bool divide(poly f, const poly& g, poly& quotient) {
  const std::size_t d = g.size() - 1;
  if (f.size() < g.size()) {
    quotient = {q2{0, 0}};
    return std::all_of(f.begin(), f.end(), is_zero);
  }
  quotient.assign(f.size() - d, q2{0, 0});
  for (std::size_t k = f.size(); k-- > d;) {
    const q2 lead = f[k];
    quotient[k - d] = lead;
    for (std::size_t t = 0; t <= d; ++t) f[k - d + t] = f[k - d + t] - lead * g[t];
  }
  return std::all_of(f.begin(), f.begin() + static_cast<long>(d), is_zero);
}
// f(a), by Horner's rule.
grid evaluate(const poly& f, const grid& a) {
  grid out = zeros(a.size());
  for (std::size_t k = f.size(); k-- > 0;) {
    out = out * a;
    for (std::size_t i = 0; i < a.size(); ++i) out[i][i] = out[i][i] + f[k];
  }
  return out;
}
// det(x I - a) by Faddeev and LeVerrier: m_k = a m_(k-1) + c_(n-k+1) I,
// c_(n-k) = -tr(a m_k) / k.
poly charpoly_oracle(const grid& a) {
  const std::size_t n = a.size();
  poly c(n + 1, q2{0, 0});
  c[n] = {1, 0};
  grid am = zeros(n);  // a m_(k-1)
  for (std::size_t k = 1; k <= n; ++k) {
    grid m = std::move(am);
    for (std::size_t i = 0; i < n; ++i) m[i][i] = m[i][i] + c[n - k + 1];
    am = a * m;
    q2 trace{0, 0};
    for (std::size_t i = 0; i < n; ++i) trace = trace + am[i][i];
    c[n - k] = q2{0, 0} - trace / gi(static_cast<long long>(k), 0);
  }
  return c;
}
// The polynomial of a vector whose every entry has a value.
poly poly_of(const vector& v) {
  poly out;
  for (long long k = 0; k < v.get_dimention(); ++k) out.push_back(exact_of(v[k]));
  return out;
}
bool all_values(const vector& v) {
  for (long long k = 0; k < v.get_dimention(); ++k) {
    if (!v[k].has_value()) return false;
  }
  return true;
}

void expect_part(const fraction& got, const mpq_class& exact) {
  const oracle::fields f = oracle::expected_fields(exact);
  const fraction::fields held = got.get_fields();
  EXPECT_TRUE(held.n == f.n && held.d == f.d) << "got " << got << ", exact " << oracle::text(exact);
}
// Every coefficient of got is exact's where that part has a 64-bit pair,
// 1/0 where it has none. Returns how many parts had none.
int expect_poly(const vector& got, const poly& exact) {
  EXPECT_EQ(got.get_dimention(), static_cast<long long>(exact.size()));
  if (got.get_dimention() != static_cast<long long>(exact.size())) return 0;
  int none = 0;
  for (std::size_t k = 0; k < exact.size(); ++k) {
    SCOPED_TRACE("coefficient of x^" + std::to_string(k));
    const cnumber z = got[static_cast<long long>(k)];
    expect_part(z.get_r(), exact[k].re);
    expect_part(z.get_i(), exact[k].im);
    none += (oracle::expected_fields(exact[k].re).d == 0) +
            (oracle::expected_fields(exact[k].im).d == 0);
  }
  return none;
}

std::string shown(const matrix& a) {
  std::ostringstream out;
  out << a;
  return out.str();
}

// A root of a polynomial and its multiplicity.
struct root {
  q2 value;
  long long multiplicity;
};

#ifdef EXACT_LINALG_HAVE_FLINT
// FLINT's characteristic polynomial of a real matrix: fmpz_mat's for whole
// entries, fmpq_mat's otherwise.
poly flint_charpoly(const matrix& a) {
  const long long n = a.get_num_rows();
  bool whole = true;
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) whole = whole && a.get_entry(i, j).get_r().get_d() == 1;
  }
  poly out(static_cast<std::size_t>(n + 1));
  if (whole) {
    fmpz_mat_t m;
    fmpz_mat_init(m, n, n);
    for (long long i = 0; i < n; ++i) {
      for (long long j = 0; j < n; ++j) {
        const mpz_class v = oracle::big(a.get_entry(i, j).get_r().get_n());
        fmpz_set_mpz(fmpz_mat_entry(m, i, j), v.get_mpz_t());
      }
    }
    fmpz_poly_t p;
    fmpz_poly_init(p);
    fmpz_mat_charpoly(p, m);
    for (long long k = 0; k <= n; ++k) {
      mpz_class c;
      fmpz_poly_get_coeff_mpz(c.get_mpz_t(), p, k);
      out[static_cast<std::size_t>(k)] = {mpq_class(c), 0};
    }
    fmpz_poly_clear(p);
    fmpz_mat_clear(m);
    return out;
  }
  fmpq_mat_t m;
  fmpq_mat_init(m, n, n);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      const mpq_class v = oracle::value(a.get_entry(i, j).get_r());
      fmpq_set_mpq(fmpq_mat_entry(m, i, j), v.get_mpq_t());
    }
  }
  fmpq_poly_t p;
  fmpq_poly_init(p);
  fmpq_mat_charpoly(p, m);
  for (long long k = 0; k <= n; ++k) {
    mpq_class c;
    fmpq_poly_get_coeff_mpq(c.get_mpq_t(), p, k);
    out[static_cast<std::size_t>(k)] = {c, 0};
  }
  fmpq_poly_clear(p);
  fmpq_mat_clear(m);
  return out;
}

poly flint_minpoly(const matrix& a) {
  const long long n = a.get_num_rows();
  fmpq_mat_t m;
  fmpq_mat_init(m, n, n);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      const mpq_class v = oracle::value(a.get_entry(i, j).get_r());
      fmpq_set_mpq(fmpq_mat_entry(m, i, j), v.get_mpq_t());
    }
  }
  fmpq_poly_t p;
  fmpq_poly_init(p);
  fmpq_mat_minpoly(p, m);
  poly out;
  for (long long k = 0; k < fmpq_poly_length(p); ++k) {
    mpq_class c;
    fmpq_poly_get_coeff_mpq(c.get_mpq_t(), p, k);
    out.push_back({c, 0});
  }
  fmpq_poly_clear(p);
  fmpq_mat_clear(m);
  return out;
}

// The Gaussian rational roots of a polynomial with rational coefficients,
// from FLINT's factoring over the integers: those of the linear factors,
// and of the quadratics whose discriminant is minus a square. Sorted as
// eigenvalues gives them.
std::vector<root> gaussian_roots(const poly& f) {
  fmpq_poly_t q;
  fmpq_poly_init(q);
  for (std::size_t k = 0; k < f.size(); ++k) {
    mpq_class c = f[k].re;
    fmpq_poly_set_coeff_mpq(q, static_cast<long>(k), c.get_mpq_t());
  }
  fmpz_poly_t z;
  fmpz_poly_init(z);
  fmpq_poly_get_numerator(z, q);
  fmpz_poly_factor_t factors;
  fmpz_poly_factor_init(factors);
  fmpz_poly_factor(factors, z);
  std::vector<root> out;
  for (long t = 0; t < factors->num; ++t) {
    const fmpz_poly_struct* g = factors->p + t;
    std::vector<mpq_class> c;
    for (long k = 0; k < fmpz_poly_length(g); ++k) {
      mpz_class v;
      fmpz_poly_get_coeff_mpz(v.get_mpz_t(), g, k);
      c.emplace_back(v);
    }
    const long long e = factors->exp[t];
    if (c.size() == 2) {
      out.push_back({q2{-c[0] / c[1], 0}, e});
    } else if (c.size() == 3) {
      const mpq_class minus_disc = 4 * c[2] * c[0] - c[1] * c[1];
      if (sgn(minus_disc) > 0 && mpz_perfect_square_p(minus_disc.get_num_mpz_t()) != 0) {
        const mpz_class s = sqrt(minus_disc.get_num());
        const mpq_class re = -c[1] / (2 * c[2]);
        const mpq_class im = mpq_class(s) / (2 * c[2]);
        out.push_back({q2{re, -abs(im)}, e});
        out.push_back({q2{re, abs(im)}, e});
      }
    }
  }
  fmpz_poly_factor_clear(factors);
  fmpz_poly_clear(z);
  fmpq_poly_clear(q);
  std::sort(out.begin(), out.end(),
            [](const root& x, const root& y) { return before(x.value, y.value); });
  return out;
}
#endif

enum class kind { integer, rational, gaussian, wide };

class RandomMatrices : public ::testing::Test {
 protected:
  long long draw(long long low, long long high) {
    return low + static_cast<long long>(rng() % static_cast<std::uint64_t>(high - low + 1));
  }
  fraction part(kind k) {
    if (k == kind::integer) return fraction(draw(-9, 9));
    if (k == kind::wide) {  // whole, of up to 40 bits
      const auto m = static_cast<long long>(rng() >> (24 + rng() % 40));
      return fraction(draw(0, 1) == 1 ? m : -m);
    }
    return fraction(draw(-20, 20), draw(1, 12));
  }
  matrix make(long long n, kind k) {
    matrix m(n, n);
    for (long long i = 0; i < n; ++i) {
      for (long long j = 0; j < n; ++j) {
        m.set_entry(i, j, cnumber(part(k), k == kind::gaussian ? part(k) : fraction()));
      }
    }
    return m;
  }
  // An n x n matrix of rank at most r: each row past r is row a less twice
  // row b, for earlier rows a and b.
  matrix make_deficient(long long n, long long r, kind k) {
    matrix m = make(n, k);
    for (long long i = r; i < n; ++i) {
      const long long a = draw(0, r - 1);
      const long long b = draw(0, r - 1);
      for (long long j = 0; j < n; ++j)
        m.set_entry(i, j, m.get_entry(a, j) - m.get_entry(b, j) * 2);
    }
    return m;
  }
  // A unimodular p (Gaussian when asked) and its inverse, from `steps`
  // transvections: row i += c row j on p, column j -= c column i on p^-1.
  void unimodular(std::size_t n, bool gaussian, std::size_t steps, grid& p, grid& inverse) {
    p = unit(n);
    inverse = unit(n);
    if (n < 2) return;
    static const long long real_steps[] = {1, -1, 2, -2};
    for (std::size_t s = 0; s < steps; ++s) {
      const auto i = static_cast<std::size_t>(draw(0, static_cast<long long>(n) - 1));
      auto j = static_cast<std::size_t>(draw(0, static_cast<long long>(n) - 2));
      if (j >= i) ++j;
      const q2 c = gaussian && draw(0, 1) == 1 ? gi(draw(-1, 1), draw(0, 1) * 2 - 1)
                                               : gi(real_steps[draw(0, 3)], 0);
      for (std::size_t t = 0; t < n; ++t) {
        p[i][t] = p[i][t] + c * p[j][t];
        inverse[t][j] = inverse[t][j] - c * inverse[t][i];
      }
    }
  }
  // p j p^-1 for a fresh unimodular p.
  matrix conjugated(const grid& j, bool gaussian) {
    grid p, inverse;
    unimodular(j.size(), gaussian, 2 * j.size(), p, inverse);
    return matrix_of(p * j * inverse);
  }

  std::mt19937_64 rng{20240611};
};

// ---------------------------------------------------------------------------
// The characteristic polynomial.

TEST_F(RandomMatrices, CharpolyOfRealMatricesIsFlints) {
#ifndef EXACT_LINALG_HAVE_FLINT
  GTEST_SKIP() << "FLINT not found";
#else
  int none = 0;
  const auto check = [&](const matrix& a) {
    SCOPED_TRACE(shown(a));
    none += expect_poly(charpoly(a), flint_charpoly(a));
  };
  for (const kind k : {kind::integer, kind::rational}) {
    for (long long n = 1; n <= 16; ++n) {
      for (int t = 0; t < 2; ++t) check(make(n, k));
      check(make_deficient(n, (n + 1) / 2, k));
    }
    for (const long long n : {24LL, 32LL, 64LL}) check(make(n, k));
  }
  // Entries of up to 40 bits: the coefficients near x^n keep their pairs,
  // the lower ones lose them.
  for (long long n = 1; n <= 12; ++n) check(make(n, kind::wide));
  // The 1/0 parts have been compared too.
  EXPECT_GT(none, 100);
#endif
}

TEST_F(RandomMatrices, CharpolyOfGaussianMatricesIsTheOracles) {
  int none = 0;
  const auto check = [&](const matrix& a) {
    SCOPED_TRACE(shown(a));
    none += expect_poly(charpoly(a), charpoly_oracle(exact_of(a)));
  };
  for (long long n = 1; n <= 12; ++n) {
    for (int t = 0; t < 2; ++t) check(make(n, kind::gaussian));
    check(make_deficient(n, (n + 1) / 2, kind::gaussian));
  }
  check(make(16, kind::gaussian));
  EXPECT_GT(none, 10);
  // Whole Gaussian entries keep every coefficient's pair further.
  matrix a(10, 10);
  for (long long i = 0; i < 10; ++i) {
    for (long long j = 0; j < 10; ++j) a.set_entry(i, j, cnumber(draw(-3, 3), draw(-3, 3)));
  }
  SCOPED_TRACE(shown(a));
  EXPECT_EQ(expect_poly(charpoly(a), charpoly_oracle(exact_of(a))), 0);
}

// Fractions with 62-bit denominators in every row. Each row's own lcm
// bounds what its denominators add to the coefficients; the lcm of all of
// them, counted n - k times, put a small answer (and the no-pair parts of
// a large one) past the primes' budget: charpoly was empty there.
TEST_F(RandomMatrices, CharpolyOfWideDenominatorsInEveryRow) {
  const auto wide = [this] { return static_cast<long long>((rng() >> 2) | (1ULL << 61)); };
  // Upper triangular: det(x I - a) is the product of the x - a_ii, -207360000
  // at x = 0, and the minimal polynomial too, each a - lambda I being of
  // rank n - 1.
  const std::size_t n = 21;
  grid t = zeros(n);
  poly f{gi(1, 0)};
  for (std::size_t i = 0; i < n; ++i) {
    t[i][i] = gi(static_cast<long long>(i % 5 + 1), 0);
    for (std::size_t j = i + 1; j < n; ++j) t[i][j] = gq(1, 0, wide());
    f = f * linear(t[i][i]);
  }
  for (long long lambda = 1; lambda <= 5; ++lambda) {
    grid shifted = t;
    for (std::size_t i = 0; i < n; ++i) shifted[i][i] = shifted[i][i] - gi(lambda, 0);
    ASSERT_EQ(rank_of(shifted), n - 1);
  }
  const matrix a = matrix_of(t);
  EXPECT_EQ(expect_poly(charpoly(a), f), 0);
  EXPECT_EQ(expect_poly(minpoly(a), f), 0);
  // Dense: every coefficient but that of x^17 has no pair.
  grid d = zeros(17);
  for (auto& row : d) {
    for (q2& z : row) z = gq(draw(-9, 9), 0, wide());
  }
  const matrix dense = matrix_of(d);
#ifdef EXACT_LINALG_HAVE_FLINT
  EXPECT_EQ(expect_poly(charpoly(dense), flint_charpoly(dense)), 17);
#else
  EXPECT_EQ(expect_poly(charpoly(dense), charpoly_oracle(d)), 17);
#endif
}

TEST_F(RandomMatrices, CayleyHamilton) {
  int checked = 0;
  for (const kind k : {kind::integer, kind::rational, kind::gaussian}) {
    for (long long n = 1; n <= 8; ++n) {
      for (int t = 0; t < 2; ++t) {
        const matrix a = t == 0 ? make(n, k) : make_deficient(n, (n + 1) / 2, k);
        const vector c = charpoly(a);
        ASSERT_EQ(c.get_dimention(), n + 1);
        EXPECT_TRUE(c[n] == 1);
        if (!all_values(c)) continue;
        SCOPED_TRACE(shown(a));
        EXPECT_TRUE(all_zero(evaluate(poly_of(c), exact_of(a))));
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 30);
}

// ---------------------------------------------------------------------------
// The minimal polynomial.

// m is monic, annihilates a and divides f, a's characteristic polynomial.
void expect_annihilating_divisor(const vector& m, const grid& a, const poly& f) {
  ASSERT_GT(m.get_dimention(), 0);
  ASSERT_TRUE(all_values(m));
  const poly p = poly_of(m);
  EXPECT_TRUE(p.back() == (q2{1, 0}));
  EXPECT_TRUE(all_zero(evaluate(p, a)));
  poly quotient;
  EXPECT_TRUE(divide(f, p, quotient));
}

TEST_F(RandomMatrices, MinpolyOfRealMatricesIsFlints) {
#ifndef EXACT_LINALG_HAVE_FLINT
  GTEST_SKIP() << "FLINT not found";
#else
  int lower = 0;
  const auto check = [&](const matrix& a) {
    SCOPED_TRACE(shown(a));
    const poly expected = flint_minpoly(a);
    const vector m = minpoly(a);
    bool fits_all = true;
    for (const q2& z : expected) fits_all = fits_all && fits(z);
    if (!fits_all) {
      ASSERT_GT(m.get_dimention(), 0);
      for (long long k = 0; k < m.get_dimention(); ++k) EXPECT_FALSE(m[k].has_value());
      return;
    }
    expect_poly(m, expected);
    expect_annihilating_divisor(m, exact_of(a), charpoly_oracle(exact_of(a)));
    lower += static_cast<long long>(expected.size()) <= a.get_num_rows();
  };
  for (const kind k : {kind::integer, kind::rational}) {
    for (long long n = 1; n <= 8; ++n) {
      check(make(n, k));
      check(make_deficient(n, (n + 1) / 2, k));
    }
  }
  // Derogatory: blocks repeated, conjugated; minimal polynomials of lower
  // degree than the characteristic one.
  for (int t = 0; t < 6; ++t) {
    const auto b = static_cast<std::size_t>(draw(1, 3));
    const matrix block = make(static_cast<long long>(b), kind::integer);
    const grid g = exact_of(block);
    const long long c = draw(-4, 4);
    grid j = zeros(2 * b + 2);
    for (std::size_t r = 0; r < b; ++r) {
      for (std::size_t s = 0; s < b; ++s) j[r][s] = j[b + r][b + s] = g[r][s];
    }
    j[2 * b][2 * b] = j[2 * b + 1][2 * b + 1] = gi(c, 0);
    if (t % 2 == 1) j[2 * b][2 * b + 1] = gi(1, 0);  // a Jordan block of c
    check(conjugated(j, false));
  }
  EXPECT_GE(lower, 6);
#endif
}

// Gaussian matrices: a random one's minimal polynomial is its characteristic
// one; diag(b, b, b) has b's, of a third the degree.
TEST_F(RandomMatrices, GaussianMinpolyOfKnownForms) {
  int compared = 0;
  for (long long n = 1; n <= 6; ++n) {
    const matrix a = make(n, kind::gaussian);
    SCOPED_TRACE(shown(a));
    const poly f = charpoly_oracle(exact_of(a));
    const vector m = minpoly(a);
    if (!std::all_of(f.begin(), f.end(), fits)) {
      ASSERT_GT(m.get_dimention(), 0);
      for (long long k = 0; k < m.get_dimention(); ++k) EXPECT_FALSE(m[k].has_value());
      continue;
    }
    expect_poly(m, f);
    ++compared;
  }
  for (std::size_t b = 1; b <= 3; ++b) {
    const grid block = exact_of(make(static_cast<long long>(b), kind::gaussian));
    grid j = zeros(3 * b);
    for (std::size_t t = 0; t < 3; ++t) {
      for (std::size_t r = 0; r < b; ++r) {
        for (std::size_t s = 0; s < b; ++s) j[t * b + r][t * b + s] = block[r][s];
      }
    }
    const matrix a = conjugated(j, true);
    SCOPED_TRACE(shown(a));
    const poly f = charpoly_oracle(block);
    if (!std::all_of(f.begin(), f.end(), fits)) continue;
    expect_poly(minpoly(a), f);
    expect_annihilating_divisor(minpoly(a), exact_of(a), charpoly_oracle(exact_of(a)));
    ++compared;
  }
  EXPECT_GE(compared, 6);
}

TEST(Minpoly, DiagonalWithCoefficientsPastPairs) {
  // diag(1..25): the minimal polynomial is the characteristic one, whose
  // constant 25! has no 64-bit pair.
  matrix a(25, 25);
  for (long long i = 0; i < 25; ++i) a.set_entry(i, i, cnumber(i + 1, 0));
  const vector m = minpoly(a);
  ASSERT_GT(m.get_dimention(), 0);
  for (long long k = 0; k < m.get_dimention(); ++k) {
    EXPECT_FALSE(m[k].get_r().has_value());
    EXPECT_FALSE(m[k].get_i().has_value());
  }
}

// ---------------------------------------------------------------------------
// Matrices of known spectra: p J p^-1 with J block diagonal, of Jordan
// blocks (lambda, size) and companion matrices of polynomials with no
// Gaussian rational root.

struct jordan_block {
  q2 value;
  std::size_t size;
};
struct spectrum_case {
  const char* name;
  std::vector<jordan_block> blocks;
  std::vector<poly> irreducible;  // monic, no Gaussian rational root
  bool gaussian_p;
};

// The companion matrix of a monic f: ones below the diagonal, -f_k in the
// last column.
grid companion(const poly& f) {
  const std::size_t d = f.size() - 1;
  grid c = zeros(d);
  for (std::size_t i = 0; i + 1 < d; ++i) c[i + 1][i] = {1, 0};
  for (std::size_t i = 0; i < d; ++i) c[i][d - 1] = q2{0, 0} - f[i];
  return c;
}

class KnownSpectra : public RandomMatrices, public ::testing::WithParamInterface<spectrum_case> {
 protected:
  // J and the expected values: each distinct lambda with its algebraic
  // multiplicity, its eigenspace's dimension and its largest block.
  struct expected_value {
    q2 value;
    long long multiplicity;
    long long geometric;
    long long largest;
  };
  grid build(const spectrum_case& c, std::vector<expected_value>& values, poly& remainder) {
    std::size_t n = 0;
    for (const jordan_block& b : c.blocks) n += b.size;
    remainder = {q2{1, 0}};
    for (const poly& f : c.irreducible) {
      n += f.size() - 1;
      remainder = remainder * f;
    }
    grid j = zeros(n);
    std::size_t at = 0;
    for (const jordan_block& b : c.blocks) {
      for (std::size_t k = 0; k < b.size; ++k) {
        j[at + k][at + k] = b.value;
        if (k + 1 < b.size) j[at + k][at + k + 1] = {1, 0};
      }
      at += b.size;
      auto v = std::find_if(values.begin(), values.end(),
                            [&](const expected_value& e) { return e.value == b.value; });
      if (v == values.end()) {
        values.push_back({b.value, 0, 0, 0});
        v = values.end() - 1;
      }
      v->multiplicity += static_cast<long long>(b.size);
      v->geometric += 1;
      v->largest = std::max(v->largest, static_cast<long long>(b.size));
    }
    for (const poly& f : c.irreducible) {
      const grid m = companion(f);
      for (std::size_t r = 0; r < m.size(); ++r) {
        for (std::size_t s = 0; s < m.size(); ++s) j[at + r][at + s] = m[r][s];
      }
      at += m.size();
    }
    std::sort(values.begin(), values.end(), [](const expected_value& x, const expected_value& y) {
      return before(x.value, y.value);
    });
    return j;
  }
};

TEST_P(KnownSpectra, EigenvaluesVectorsAndDiagonalForm) {
  const spectrum_case& c = GetParam();
  std::vector<expected_value> values;
  poly remainder;
  const grid j = build(c, values, remainder);
  const matrix a = conjugated(j, c.gaussian_p);
  const grid g = exact_of(a);
  const std::size_t n = j.size();
  SCOPED_TRACE(n < 12 ? shown(a) : std::string(c.name));

  poly expected_charpoly = remainder;
  poly expected_minpoly = remainder;
  for (const expected_value& v : values) {
    expected_charpoly = expected_charpoly * power_of(linear(v.value), v.multiplicity);
    expected_minpoly = expected_minpoly * power_of(linear(v.value), v.largest);
  }
  expect_poly(charpoly(a), expected_charpoly);
  if (std::all_of(expected_minpoly.begin(), expected_minpoly.end(), fits)) {
    expect_poly(minpoly(a), expected_minpoly);
  }

  const eigenvalues_result e = eigenvalues(a);
  ASSERT_EQ(e.status, outcome::exact);
  ASSERT_EQ(e.values.size(), values.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    SCOPED_TRACE("eigenvalue " + text(values[k].value));
    EXPECT_TRUE(exact_of(e.values[k].value) == values[k].value) << e.values[k].value;
    EXPECT_EQ(e.values[k].multiplicity, values[k].multiplicity);
  }
  expect_poly(e.remainder, remainder);

  bool diagonalizable = c.irreducible.empty();
  for (const expected_value& v : values) {
    SCOPED_TRACE("eigenvectors of " + text(v.value));
    const matrix_result basis = eigenvectors(a, cnumber_of(v.value));
    ASSERT_EQ(basis.status, outcome::exact);
    ASSERT_EQ(basis.value.get_num_rows(), static_cast<long long>(n));
    ASSERT_EQ(basis.value.get_num_cols(), v.geometric);
    const grid b = exact_of(basis.value);
    EXPECT_EQ(rank_of(b), static_cast<std::size_t>(v.geometric));
    grid lambda_b = b;
    for (auto& row : lambda_b) {
      for (q2& z : row) z = z * v.value;
    }
    EXPECT_TRUE(g * b == lambda_b);
    diagonalizable = diagonalizable && v.geometric == v.multiplicity;
  }

  const diagonal_form f = diagonalize(a);
  if (!diagonalizable) {
    EXPECT_EQ(f.status, outcome::not_diagonalizable);
    EXPECT_EQ(f.p.get_num_rows(), 0);
    EXPECT_EQ(f.d.get_num_rows(), 0);
    return;
  }
  ASSERT_EQ(f.status, outcome::exact);
  ASSERT_EQ(f.p.get_num_rows(), static_cast<long long>(n));
  ASSERT_EQ(f.d.get_num_rows(), static_cast<long long>(n));
  const grid p = exact_of(f.p);
  const grid d = exact_of(f.d);
  std::size_t at = 0;
  for (const expected_value& v : values) {
    for (long long k = 0; k < v.multiplicity; ++k, ++at) {
      for (std::size_t t = 0; t < n; ++t) {
        EXPECT_TRUE(d[at][t] == (t == at ? v.value : q2{0, 0})) << at << ", " << t;
      }
    }
  }
  EXPECT_EQ(rank_of(p), n);
  EXPECT_TRUE(g * p == p * d);
}

const poly x2_minus_2{gi(-2, 0), gi(0, 0), gi(1, 0)};
const poly x2_plus_x_plus_1{gi(1, 0), gi(1, 0), gi(1, 0)};
const poly x3_minus_2{gi(-2, 0), gi(0, 0), gi(0, 0), gi(1, 0)};
const poly x2_minus_i{gi(0, -1), gi(0, 0), gi(1, 0)};  // roots +-(1 + i)/sqrt 2

// diag of 64 small Gaussian integers and rationals, repeats included.
std::vector<jordan_block> sixty_four() {
  const q2 pool[] = {gi(1, 0),  gi(-1, 0),   gi(2, 0), gi(0, 1),
                     gi(0, -1), gq(1, 0, 2), gi(1, 1), gq(-2, 1, 3)};
  std::vector<jordan_block> out;
  for (std::size_t k = 0; k < 64; ++k) out.push_back({pool[k % 8], 1});
  return out;
}

std::string case_name(const ::testing::TestParamInfo<spectrum_case>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, KnownSpectra,
    ::testing::Values(
        spectrum_case{
            "distinct_integers", {{gi(3, 0), 1}, {gi(-1, 0), 1}, {gi(2, 0), 1}}, {}, false},
        spectrum_case{"repeated_real",
                      {{gi(2, 0), 1}, {gi(2, 0), 1}, {gi(-5, 0), 1}, {gi(2, 0), 1}},
                      {},
                      false},
        spectrum_case{"gaussian_repeated",
                      {{gi(1, 1), 1},
                       {gi(0, -2), 1},
                       {gi(1, 1), 1},
                       {gq(1, -1, 2), 1},
                       {gi(1, -1), 1},
                       {gi(1, 1), 1}},
                      {},
                      true},
        spectrum_case{"rational_same_real_part",
                      {{gq(1, 0, 3), 1}, {gq(1, 3, 3), 1}, {gq(1, -3, 3), 1}, {gq(-7, 0, 2), 1}},
                      {},
                      false},
        spectrum_case{"scalar", {{gq(2, 3, 3), 1}, {gq(2, 3, 3), 1}, {gq(2, 3, 3), 1}}, {}, true},
        spectrum_case{"jordan_2", {{gi(3, 0), 2}, {gi(-1, 0), 1}}, {}, false},
        spectrum_case{
            "jordan_beside_diagonal", {{gi(1, 1), 2}, {gi(1, 1), 1}, {gq(-1, 0, 2), 3}}, {}, true},
        spectrum_case{"jordan_4", {{gi(0, 0), 4}, {gi(0, 0), 1}}, {}, false},
        spectrum_case{"roots_times_irreducible",
                      {{gi(2, 0), 1}, {gi(0, -1), 1}},
                      {x2_minus_2, x2_plus_x_plus_1},
                      false},
        spectrum_case{"irreducible_only", {}, {x3_minus_2, x2_minus_i}, true},
        spectrum_case{
            "jordan_and_irreducible", {{gq(3, 0, 2), 3}, {gi(0, 1), 1}}, {x2_minus_2}, true},
        spectrum_case{"size_64", sixty_four(), {}, true}),
    case_name);

// The companion matrix of a product, unconjugated: one block per distinct
// root, so repeated roots leave it not diagonalizable.
struct companion_case {
  std::vector<root> roots;  // sorted as eigenvalues gives them
  poly irreducible;
};

TEST(Companion, RootsAreTheGaussianRationalOnesAndTheRestRemains) {
  const std::vector<companion_case> cases = {
      {{{gi(0, -1), 1}, {gi(2, 0), 1}}, x2_minus_2 * x2_plus_x_plus_1},
      {{{gq(1, 0, 2), 3}}, x3_minus_2},
      {{{gi(0, -1), 1}, {gi(0, 1), 1}}, {gi(1, 0)}},
      {{{gq(-1, -2, 3), 2}, {gi(0, 0), 1}, {gi(4, 0), 1}}, x2_minus_i},
      {{}, x2_plus_x_plus_1 * x2_minus_2},
  };
  for (const companion_case& c : cases) {
    poly f = c.irreducible;
    for (const root& r : c.roots) f = f * power_of(linear(r.value), r.multiplicity);
    const matrix a = matrix_of(companion(f));
    SCOPED_TRACE(shown(a));
    expect_poly(charpoly(a), f);
    expect_poly(minpoly(a), f);
    const eigenvalues_result e = eigenvalues(a);
    ASSERT_EQ(e.status, outcome::exact);
    ASSERT_EQ(e.values.size(), c.roots.size());
    bool distinct = c.irreducible.size() == 1;
    for (std::size_t k = 0; k < c.roots.size(); ++k) {
      EXPECT_TRUE(exact_of(e.values[k].value) == c.roots[k].value) << e.values[k].value;
      EXPECT_EQ(e.values[k].multiplicity, c.roots[k].multiplicity);
      const matrix_result v = eigenvectors(a, e.values[k].value);
      ASSERT_EQ(v.status, outcome::exact);
      EXPECT_EQ(v.value.get_num_cols(), 1);
      distinct = distinct && c.roots[k].multiplicity == 1;
    }
    expect_poly(e.remainder, c.irreducible);
    EXPECT_EQ(diagonalize(a).status, distinct ? outcome::exact : outcome::not_diagonalizable);
  }
}

TEST(Eigenvalues, RealRotationHasPlusAndMinusI) {
  const matrix a{{0, -1}, {1, 0}};
  const eigenvalues_result e = eigenvalues(a);
  ASSERT_EQ(e.status, outcome::exact);
  ASSERT_EQ(e.values.size(), 2U);
  EXPECT_TRUE(e.values[0].value == cnumber(0, -1) && e.values[0].multiplicity == 1);
  EXPECT_TRUE(e.values[1].value == cnumber(0, 1) && e.values[1].multiplicity == 1);
  expect_poly(e.remainder, {gi(1, 0)});
  const diagonal_form f = diagonalize(a);
  ASSERT_EQ(f.status, outcome::exact);
  EXPECT_TRUE(exact_of(f.d) == (grid{{gi(0, -1), gi(0, 0)}, {gi(0, 0), gi(0, 1)}}));
  EXPECT_EQ(rank_of(exact_of(f.p)), 2U);
  EXPECT_TRUE(exact_of(a) * exact_of(f.p) == exact_of(f.p) * exact_of(f.d));
}

// A real matrix with Gaussian eigenvalues and a factor left over: the
// remainder's images divide by x - lambda with i sent to a square root of
// -1, so they need primes that have one. (Found by the fuzz target: the
// remainder came out x^2 + 6x + 4.)
TEST(Eigenvalues, RealMatrixWithGaussianRootsKeepsTheRightRemainder) {
  struct known {
    matrix a;
    std::vector<cnumber> values;  // each once, in order
    poly remainder;
  };
  known cases[] = {
      {matrix{{-2, -2, -2, 0, -2},
              {2, 1, -2, -2, -2},
              {-2, -1, -1, -1, -1},
              {-1, -1, -1, -1, -1},
              {-1, -1, -1, -1, -1}},
       {cnumber(0, 0), cnumber(1, -1), cnumber(1, 1)},
       {gi(3, 0), gi(6, 0), gi(1, 0)}},
      // (x^2 + 1)(x^2 - 2): a rotation beside the companion of x^2 - 2.
      {matrix{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 2}, {0, 0, 1, 0}},
       {cnumber(0, -1), cnumber(0, 1)},
       {gi(-2, 0), gi(0, 0), gi(1, 0)}},
  };
  for (const known& c : cases) {
    SCOPED_TRACE(shown(c.a));
    const eigenvalues_result e = eigenvalues(c.a);
    ASSERT_EQ(e.status, outcome::exact);
    ASSERT_EQ(e.values.size(), c.values.size());
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      EXPECT_TRUE(e.values[k].value == c.values[k]) << e.values[k].value;
      EXPECT_EQ(e.values[k].multiplicity, 1);
    }
    expect_poly(e.remainder, c.remainder);
    EXPECT_EQ(diagonalize(c.a).status, outcome::not_diagonalizable);
  }
}

// Real matrices whose eigenvalues FLINT's factoring gives: random ones,
// singular ones, and triangular ones (rotation blocks for a +- b i on the
// diagonal) conjugated.
TEST_F(RandomMatrices, EigenvaluesOfRealMatricesAreFlintsRoots) {
#ifndef EXACT_LINALG_HAVE_FLINT
  GTEST_SKIP() << "FLINT not found";
#else
  int found = 0;
  const auto check = [&](const matrix& a) {
    SCOPED_TRACE(shown(a));
    const poly f = flint_charpoly(a);
    const std::vector<root> expected = gaussian_roots(f);
    const eigenvalues_result e = eigenvalues(a);
    poly rest = f;
    for (const root& r : expected) {
      poly quotient;
      ASSERT_TRUE(divide(rest, power_of(linear(r.value), r.multiplicity), quotient));
      rest = quotient;
    }
    ASSERT_EQ(e.values.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_TRUE(exact_of(e.values[k].value) == expected[k].value)
          << e.values[k].value << " against " << text(expected[k].value);
      EXPECT_EQ(e.values[k].multiplicity, expected[k].multiplicity);
    }
    found += static_cast<int>(expected.size());
    const bool rest_fits = std::all_of(rest.begin(), rest.end(), fits);
    EXPECT_EQ(e.status, rest_fits ? outcome::exact : outcome::too_large);
    expect_poly(e.remainder, rest);
  };
  for (const kind k : {kind::integer, kind::rational}) {
    for (long long n = 1; n <= 10; ++n) {
      check(make(n, k));
      check(make_deficient(n, (n + 1) / 2, k));
    }
  }
  for (int t = 0; t < 12; ++t) {
    const auto n = static_cast<std::size_t>(draw(2, 9));
    grid j = zeros(n);
    for (std::size_t r = 0; r < n; ++r) {
      j[r][r] = {oracle::ratio(draw(-6, 6), draw(1, 3)), 0};
      for (std::size_t s = r + 1; s < n; ++s) j[r][s] = gi(draw(-2, 2), 0);
    }
    for (std::size_t r = 0; r + 1 < n; r += 3) {  // a rotation block [[a, -b], [b, a]]
      j[r + 1][r] = gi(draw(1, 3), 0);
      j[r][r + 1] = q2{0, 0} - j[r + 1][r];
      j[r + 1][r + 1] = j[r][r];
    }
    check(conjugated(j, false));
  }
  EXPECT_GT(found, 40);
#endif
}

// ---------------------------------------------------------------------------
// Edge inputs.

TEST(EigenEdges, EmptyMatrix) {
  const matrix a(0, 0);
  expect_poly(charpoly(a), {gi(1, 0)});
  expect_poly(minpoly(a), {gi(1, 0)});
  const eigenvalues_result e = eigenvalues(a);
  EXPECT_EQ(e.status, outcome::exact);
  EXPECT_TRUE(e.values.empty());
  expect_poly(e.remainder, {gi(1, 0)});
  const matrix_result v = eigenvectors(a, cnumber(1, 0));
  EXPECT_EQ(v.status, outcome::exact);
  EXPECT_EQ(v.value.get_num_rows(), 0);
  EXPECT_EQ(v.value.get_num_cols(), 0);
  const diagonal_form f = diagonalize(a);
  EXPECT_EQ(f.status, outcome::exact);
  EXPECT_EQ(f.p.get_num_rows(), 0);
  EXPECT_EQ(f.d.get_num_rows(), 0);
}

TEST(EigenEdges, OneByOne) {
  const cnumber z(fraction(-3, 4), fraction(5, 7));
  const matrix a{{z}};
  const q2 exact = exact_of(z);
  expect_poly(charpoly(a), linear(exact));
  expect_poly(minpoly(a), linear(exact));
  const eigenvalues_result e = eigenvalues(a);
  ASSERT_EQ(e.status, outcome::exact);
  ASSERT_EQ(e.values.size(), 1U);
  EXPECT_TRUE(e.values[0].value == z);
  EXPECT_EQ(e.values[0].multiplicity, 1);
  expect_poly(e.remainder, {gi(1, 0)});
  const matrix_result v = eigenvectors(a, z);
  ASSERT_EQ(v.status, outcome::exact);
  ASSERT_EQ(v.value.get_num_cols(), 1);
  EXPECT_FALSE(v.value.get_entry(0, 0) == 0);
  const diagonal_form f = diagonalize(a);
  ASSERT_EQ(f.status, outcome::exact);
  EXPECT_TRUE(f.d.get_entry(0, 0) == z);
  EXPECT_FALSE(f.p.get_entry(0, 0) == 0);
}

TEST(EigenEdges, NonSquareAndUndefinedEntries) {
  struct edge {
    const char* name;
    matrix a;
    outcome status;
  };
  edge cases[] = {
      {"2 x 3", matrix{{1, 2, 3}, {4, 5, 6}}, outcome::shape_mismatch},
      {"3 x 0", matrix(3, 0), outcome::shape_mismatch},
      {"1/0 entry", matrix{{1, cnumber(fraction(1, 0), fraction())}, {0, 1}}, outcome::too_large},
      {"1/0 imaginary part", matrix{{cnumber(fraction(2), fraction(1, 0))}}, outcome::too_large},
  };
  for (const edge& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(charpoly(c.a).get_dimention(), 0);
    EXPECT_EQ(minpoly(c.a).get_dimention(), 0);
    const eigenvalues_result e = eigenvalues(c.a);
    EXPECT_EQ(e.status, c.status);
    EXPECT_TRUE(e.values.empty());
    EXPECT_EQ(eigenvectors(c.a, cnumber(1, 0)).status, c.status);
    const diagonal_form f = diagonalize(c.a);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.p.get_num_rows(), 0);
  }
  // An undefined lambda, on a fine matrix.
  EXPECT_EQ(eigenvectors(matrix{{1}}, cnumber(fraction(1, 0), fraction())).status,
            outcome::too_large);
}

TEST(EigenEdges, EigenvectorsOfANonEigenvalueAreNone) {
  const matrix a{{2, 1, 0}, {0, 2, 0}, {0, 0, cnumber(0, 1)}};
  for (const cnumber& lambda : {cnumber(0, 0), cnumber(1, 0), cnumber(0, -1), cnumber(2, 1)}) {
    const matrix_result v = eigenvectors(a, lambda);
    EXPECT_EQ(v.status, outcome::exact) << lambda;
    EXPECT_EQ(v.value.get_num_rows(), 3) << lambda;
    EXPECT_EQ(v.value.get_num_cols(), 0) << lambda;
  }
}

// The eigenvalues stay exact where the characteristic polynomial has
// coefficients with no 64-bit pair.
TEST_F(RandomMatrices, EigenvaluesPastTheCharpolysPairs) {
  for (const std::size_t n : {std::size_t{25}, std::size_t{40}}) {
    grid j = zeros(n);
    for (std::size_t k = 0; k < n; ++k) j[k][k] = gi(static_cast<long long>(k + 1), 0);
    const matrix a = n == 25 ? matrix_of(j) : conjugated(j, false);
    SCOPED_TRACE(n);
    poly f{gi(1, 0)};
    for (std::size_t k = 0; k < n; ++k) f = f * linear(j[k][k]);
    EXPECT_GT(expect_poly(charpoly(a), f), 0);
    const eigenvalues_result e = eigenvalues(a);
    ASSERT_EQ(e.status, outcome::exact);
    ASSERT_EQ(e.values.size(), n);
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_TRUE(e.values[k].value == cnumber(static_cast<long long>(k + 1), 0))
          << e.values[k].value;
      EXPECT_EQ(e.values[k].multiplicity, 1);
    }
    expect_poly(e.remainder, {gi(1, 0)});
    const diagonal_form d = diagonalize(a);
    ASSERT_EQ(d.status, outcome::exact);
    EXPECT_TRUE(exact_of(a) * exact_of(d.p) == exact_of(d.p) * exact_of(d.d));
    EXPECT_TRUE(exact_of(d.d) == j);
  }
}

// An eigenvalue beside a remainder with no 64-bit pair: the value is
// given, the outcome too_large, the remainder's other parts exact.
TEST(Eigenvalues, RemainderPastPairs) {
  const long long primes[] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29,
                              31, 37, 41, 43, 47, 53, 59, 61, 67, 71};
  const std::size_t n = 1 + 2 * std::size(primes);
  grid j = zeros(n);
  j[0][0] = gi(7, 0);
  poly rest{gi(1, 0)};
  for (std::size_t k = 0; k < std::size(primes); ++k) {
    const poly f{gi(-primes[k], 0), gi(0, 0), gi(1, 0)};
    rest = rest * f;
    const grid c = companion(f);
    for (std::size_t r = 0; r < 2; ++r) {
      for (std::size_t s = 0; s < 2; ++s) j[1 + 2 * k + r][1 + 2 * k + s] = c[r][s];
    }
  }
  const matrix a = matrix_of(j);
  const eigenvalues_result e = eigenvalues(a);
  EXPECT_EQ(e.status, outcome::too_large);
  ASSERT_EQ(e.values.size(), 1U);
  EXPECT_TRUE(e.values[0].value == 7);
  EXPECT_EQ(e.values[0].multiplicity, 1);
  EXPECT_GT(expect_poly(e.remainder, rest), 0);
  EXPECT_EQ(diagonalize(a).status, outcome::too_large);
}

// log2 C(n, k), the bound under the characteristic polynomial's and the
// eigenvalues' certificates, is never below the exact value (GMP's
// binomial; its log2 in long double from its top 63 bits, rounded up where
// bits are dropped), and within 1e-6 of it.
TEST(Bounds, BinomialBitsAreFromAboveAndClose) {
  for (const unsigned long n : {0UL, 1UL, 2UL, 5UL, 17UL, 64UL, 100UL, 1000UL, 4097UL}) {
    for (const unsigned long k : {0UL, 1UL, n / 3, n / 2, n - 1, n}) {
      if (k > n) continue;
      SCOPED_TRACE("C(" + std::to_string(n) + ", " + std::to_string(k) + ")");
      mpz_class c;
      mpz_bin_uiui(c.get_mpz_t(), n, k);
      const std::size_t size = mpz_sizeinbase(c.get_mpz_t(), 2);
      const std::size_t shift = size > 63 ? size - 63 : 0;
      const mpz_class top = c >> static_cast<mp_bitcnt_t>(shift);
      const auto head = static_cast<long double>(top.get_ui());
      const long double exact_low = static_cast<long double>(shift) + log2l(head) - 0x1p-55L;
      const long double exact_high =
          static_cast<long double>(shift) + log2l(shift > 0 ? head + 1 : head) + 0x1p-55L;
      const double bits =
          exact_linalg::detail::binomial_bits(static_cast<long long>(n), static_cast<long long>(k));
      EXPECT_GE(static_cast<long double>(bits), exact_high);
      EXPECT_LT(static_cast<long double>(bits) - exact_low, 1e-6L);
    }
  }
}

}  // namespace
