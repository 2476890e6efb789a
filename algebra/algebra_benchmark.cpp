// The matrix algebra against FLINT (fmpz_mat for integer matrices, fmpq_mat
// for rational ones) on the same pre-generated matrices; every result is
// cross-checked against FLINT's before anything is timed. Gaussian rational
// matrices, which FLINT 2.9 has no type for, run ours alone.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../bench/kernels.hpp"
#include "algebra.hpp"

#ifdef EXACT_LINALG_HAVE_FLINT
#include <flint/fmpq.h>
#include <flint/fmpq_mat.h>
#include <flint/fmpz.h>
#include <flint/fmpz_mat.h>
#endif

namespace {

constexpr std::size_t per_size = 20;  // matrices per kernel

struct source {
  long long n;
  bool rational;
  bool gaussian;
  // Parts num/den of every entry, row-major; the imaginary ones when gaussian.
  std::vector<std::vector<long long>> num, den, inum, iden;
};

source make(long long n, long long entries_below, bool rational, bool gaussian, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<long long> value(-(entries_below - 1), entries_below - 1);
  std::uniform_int_distribution<long long> denominator(1, 9);
  source s{n, rational, gaussian, {}, {}, {}, {}};
  for (std::size_t k = 0; k < per_size; ++k) {
    std::vector<long long> a, b, c, d;
    for (long long e = 0; e < n * n; ++e) {
      a.push_back(value(rng));
      b.push_back(rational ? denominator(rng) : 1);
      c.push_back(gaussian ? value(rng) : 0);
      d.push_back(rational ? denominator(rng) : 1);
    }
    s.num.push_back(a);
    s.den.push_back(b);
    s.inum.push_back(c);
    s.iden.push_back(d);
  }
  return s;
}

std::vector<matrix> ours_of(const source& s) {
  std::vector<matrix> out;
  for (std::size_t k = 0; k < per_size; ++k) {
    matrix m(s.n, s.n);
    for (long long e = 0; e < s.n * s.n; ++e) {
      const auto at = static_cast<std::size_t>(e);
      m.set_entry(
          e / s.n, e % s.n,
          cnumber(fraction(s.num[k][at], s.den[k][at]), fraction(s.inum[k][at], s.iden[k][at])));
    }
    out.push_back(std::move(m));
  }
  return out;
}

// The right side: the first column of the next matrix.
matrix column_of(const matrix& m) {
  matrix b(m.get_num_rows(), 1);
  for (long long i = 0; i < m.get_num_rows(); ++i) b.set_entry(i, 0, m.get_entry(i, 0));
  return b;
}

struct suite {
  std::string name;
  source src;
  std::vector<matrix> ours;
  std::vector<matrix> rights;
#ifdef EXACT_LINALG_HAVE_FLINT
  std::vector<fmpz_mat_struct> zs;
  std::vector<fmpq_mat_struct> qs, qrights;
#endif
};

std::vector<suite>& suites() {
  static std::vector<suite> all;
  return all;
}

void fail(const std::string& what) {
  std::fprintf(stderr, "cross-check failed: %s\n", what.c_str());
  std::exit(1);
}

#ifdef EXACT_LINALG_HAVE_FLINT
bool same(const fraction& ours, const fmpq_t theirs) {
  const fraction::fields f = ours.get_fields();
  fmpq_t q;
  fmpq_init(q);
  fmpq_set_si(q, f.n, 1);
  if (f.d < 0) {
    fmpq_neg(q, q);
    fmpz_set_si(fmpq_denref(q), -(f.d + 1));
    fmpz_add_ui(fmpq_denref(q), fmpq_denref(q), 1);
  } else {
    fmpz_set_si(fmpq_denref(q), f.d);
  }
  fmpq_canonicalise(q);
  const bool equal = fmpq_equal(q, theirs) != 0;
  fmpq_clear(q);
  return equal;
}

// Whether a value has a 64-bit pair: terms below 2^63, or one of them 2^63
// for a negative value.
bool has_pair(const fmpq_t q) {
  const auto term_fits = [&](const fmpz_t z) {
    if (fmpz_bits(z) <= 63) return true;
    if (fmpq_sgn(q) >= 0 || fmpz_bits(z) > 64) return false;
    fmpz_t limit;
    fmpz_init(limit);
    fmpz_set_ui(limit, UWORD(1) << 63);
    const bool at_limit = fmpz_cmpabs(z, limit) == 0;
    fmpz_clear(limit);
    return at_limit;
  };
  return term_fits(fmpq_numref(q)) && term_fits(fmpq_denref(q));
}

bool fits(const fmpq_mat_t m) {
  for (slong i = 0; i < fmpq_mat_nrows(m); ++i) {
    for (slong j = 0; j < fmpq_mat_ncols(m); ++j) {
      if (!has_pair(fmpq_mat_entry(m, i, j))) return false;
    }
  }
  return true;
}

void build_flint(suite& s) {
  for (std::size_t k = 0; k < per_size; ++k) {
    fmpz_mat_struct z;
    fmpq_mat_struct q, r;
    fmpz_mat_init(&z, s.src.n, s.src.n);
    fmpq_mat_init(&q, s.src.n, s.src.n);
    fmpq_mat_init(&r, s.src.n, 1);
    for (long long e = 0; e < s.src.n * s.src.n; ++e) {
      const auto at = static_cast<std::size_t>(e);
      fmpz_set_si(fmpz_mat_entry(&z, e / s.src.n, e % s.src.n), s.src.num[k][at]);
      fmpq_set_si(fmpq_mat_entry(&q, e / s.src.n, e % s.src.n), s.src.num[k][at],
                  static_cast<ulong>(s.src.den[k][at]));
    }
    const std::size_t next = (k + 1) % per_size;
    for (long long i = 0; i < s.src.n; ++i) {
      const auto at = static_cast<std::size_t>(i * s.src.n);
      fmpq_set_si(fmpq_mat_entry(&r, i, 0), s.src.num[next][at],
                  static_cast<ulong>(s.src.den[next][at]));
    }
    s.zs.push_back(z);
    s.qs.push_back(q);
    s.qrights.push_back(r);
  }
}

// Our determinant, inverse and solution against FLINT's, entry by entry.
void cross_check(const suite& s) {
  for (std::size_t k = 0; k < per_size; ++k) {
    const std::string where = s.name + " #" + std::to_string(k);
    fmpq_t det;
    fmpq_init(det);
    fmpq_mat_det(det, &s.qs[k]);
    const fraction ours_det = determinant(s.ours[k]).get_r();
    if (has_pair(det) ? !same(ours_det, det) : ours_det.has_value()) fail(where + " determinant");
    fmpq_clear(det);
    fmpq_mat_t inv, x;
    fmpq_mat_init(inv, s.src.n, s.src.n);
    fmpq_mat_init(x, s.src.n, 1);
    const bool invertible = fmpq_mat_inv(inv, &s.qs[k]) != 0;
    const matrix_result ours = inverse(s.ours[k]);
    const outcome expected =
        !invertible ? outcome::singular : (fits(inv) ? outcome::exact : outcome::too_large);
    if (ours.status != expected) fail(where + " inverse status");
    for (long long i = 0; ours.status == outcome::exact && i < s.src.n; ++i) {
      for (long long j = 0; j < s.src.n; ++j) {
        if (!same(ours.value.get_entry(i, j).get_r(), fmpq_mat_entry(inv, i, j))) {
          fail(where + " inverse entry");
        }
      }
    }
    const matrix_result solution = solve(s.ours[k], s.rights[k]);
    if (fmpq_mat_solve(x, &s.qs[k], &s.qrights[k]) != 0) {
      // too_large only where some entry of the solution has no 64-bit pair.
      const bool small = fits(x);
      if (small != (solution.status == outcome::exact)) fail(where + " solution status");
      for (long long i = 0; small && i < s.src.n; ++i) {
        if (!same(solution.value.get_entry(i, 0).get_r(), fmpq_mat_entry(x, i, 0))) {
          fail(where + " solution");
        }
      }
    }
    if (!s.src.rational && rank(s.ours[k]) != fmpz_mat_rank(&s.zs[k])) fail(where + " rank");
    fmpq_mat_clear(inv);
    fmpq_mat_clear(x);
  }
}
#endif

template <int S>
const suite& the() {
  return suites()[S];
}

template <int S>
void det_ours() {
  for (const matrix& m : the<S>().ours) benchmark::DoNotOptimize(determinant(m));
}
template <int S>
void inverse_ours() {
  for (const matrix& m : the<S>().ours) benchmark::DoNotOptimize(inverse(m));
}
template <int S>
void solve_ours() {
  const suite& s = the<S>();
  for (std::size_t k = 0; k < per_size; ++k)
    benchmark::DoNotOptimize(solve(s.ours[k], s.rights[k]));
}
template <int S>
void rank_ours() {
  for (const matrix& m : the<S>().ours) benchmark::DoNotOptimize(rank(m));
}
template <int S>
void product_ours() {
  const suite& s = the<S>();
  for (std::size_t k = 0; k < per_size; ++k) {
    benchmark::DoNotOptimize(s.ours[k] * s.ours[(k + 1) % per_size]);
  }
}

#ifdef EXACT_LINALG_HAVE_FLINT
template <int S>
void det_flint() {
  const suite& s = the<S>();
  if (s.src.rational) {
    static fmpq_t d;
    for (const auto& q : s.qs) fmpq_mat_det(d, &q);
  } else {
    static fmpz_t d;
    for (const auto& z : s.zs) fmpz_mat_det(d, &z);
  }
}
template <int S>
void inverse_flint() {
  const suite& s = the<S>();
  fmpq_mat_t inv;
  fmpq_mat_init(inv, s.src.n, s.src.n);
  for (const auto& q : s.qs) benchmark::DoNotOptimize(fmpq_mat_inv(inv, &q));
  fmpq_mat_clear(inv);
}
template <int S>
void solve_flint() {
  const suite& s = the<S>();
  fmpq_mat_t x;
  fmpq_mat_init(x, s.src.n, 1);
  for (std::size_t k = 0; k < per_size; ++k)
    benchmark::DoNotOptimize(fmpq_mat_solve(x, &s.qs[k], &s.qrights[k]));
  fmpq_mat_clear(x);
}
template <int S>
void rank_flint() {
  for (const auto& z : the<S>().zs) benchmark::DoNotOptimize(fmpz_mat_rank(&z));
}
template <int S>
void product_flint() {
  const suite& s = the<S>();
  fmpz_mat_t c;
  fmpz_mat_init(c, s.src.n, s.src.n);
  for (std::size_t k = 0; k < per_size; ++k) fmpz_mat_mul(c, &s.zs[k], &s.zs[(k + 1) % per_size]);
  fmpz_mat_clear(c);
}
// As our product does: a fresh result matrix every time.
template <int S>
void product_flint_fresh() {
  const suite& s = the<S>();
  for (std::size_t k = 0; k < per_size; ++k) {
    fmpz_mat_t c;
    fmpz_mat_init(c, s.src.n, s.src.n);
    fmpz_mat_mul(c, &s.zs[k], &s.zs[(k + 1) % per_size]);
    fmpz_mat_clear(c);
  }
}
#endif

template <int S>
void add_suite(const std::string& name, long long n, long long below, bool rational,
               bool gaussian) {
  suite s;
  s.name = name;
  s.src = make(n, below, rational, gaussian, 500 + static_cast<unsigned>(S));
  s.ours = ours_of(s.src);
  for (std::size_t k = 0; k < per_size; ++k)
    s.rights.push_back(column_of(s.ours[(k + 1) % per_size]));
#ifdef EXACT_LINALG_HAVE_FLINT
  if (!gaussian) {
    build_flint(s);
    cross_check(s);
  }
#endif
  suites().push_back(std::move(s));
  constexpr auto items = static_cast<long long>(per_size);
  bench::add("det/ours/" + name, det_ours<S>, items);
  bench::add("inverse/ours/" + name, inverse_ours<S>, items);
  bench::add("solve/ours/" + name, solve_ours<S>, items);
  if (!rational) {
    bench::add("rank/ours/" + name, rank_ours<S>, items);
    bench::add("product/ours/" + name, product_ours<S>, items);
  }
#ifdef EXACT_LINALG_HAVE_FLINT
  if (gaussian) return;
  bench::add("det/flint/" + name, det_flint<S>, items);
  bench::add("inverse/flint/" + name, inverse_flint<S>, items);
  bench::add("solve/flint/" + name, solve_flint<S>, items);
  if (!rational) {
    bench::add("rank/flint/" + name, rank_flint<S>, items);
    bench::add("product/flint/" + name, product_flint<S>, items);
    bench::add("product/flint-fresh/" + name, product_flint_fresh<S>, items);
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  suites().reserve(16);
  add_suite<0>("int9-n4", 4, 10, false, false);
  add_suite<1>("int9-n8", 8, 10, false, false);
  add_suite<2>("int9-n12", 12, 10, false, false);
  add_suite<3>("int9-n16", 16, 10, false, false);
  add_suite<4>("rational-n4", 4, 10, true, false);
  add_suite<5>("rational-n8", 8, 10, true, false);
  add_suite<6>("gaussian-n4", 4, 10, true, true);
  add_suite<7>("gaussian-n8", 8, 10, true, true);
#ifndef EXACT_LINALG_HAVE_FLINT
  std::printf("FLINT not found: ours alone\n");
#endif
  return bench::main(argc, argv);
}
