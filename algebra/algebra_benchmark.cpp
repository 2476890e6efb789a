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

constexpr std::size_t per_size = 20;  // matrices per kernel, fewer for large n

// How the matrices of a suite are drawn: entries at random, or one of the
// structured families whose answers fit at every size.
enum class family {
  random,
  unimodular,   // 8n row operations by +-1 on the identity, entries kept below 2^20
  tridiagonal,  // 2 on the diagonal, -1 beside it
  deficient,    // entries in [-8, 7], the last row the sum of the first two
};

struct source {
  long long n;
  bool rational;
  bool gaussian;
  std::size_t count;
  // Parts num/den of every entry, row-major; the imaginary ones when gaussian.
  std::vector<std::vector<long long>> num, den, inum, iden;
};

// The whole entries of an n x n matrix of a structured family, row-major.
std::vector<long long> structured(family f, long long n, std::mt19937_64& rng) {
  std::vector<long long> a(static_cast<std::size_t>(n * n), 0);
  const auto at = [&](long long i, long long j) -> long long& {
    return a[static_cast<std::size_t>(i * n + j)];
  };
  if (f == family::tridiagonal) {
    for (long long i = 0; i < n; ++i) {
      at(i, i) = 2;
      if (i > 0) at(i, i - 1) = -1;
      if (i + 1 < n) at(i, i + 1) = -1;
    }
  } else if (f == family::deficient) {
    for (long long i = 0; i + 1 < n; ++i) {
      for (long long j = 0; j < n; ++j) at(i, j) = static_cast<long long>(rng() % 16) - 8;
    }
    for (long long j = 0; j < n; ++j) at(n - 1, j) = at(0, j) + at(1, j);
  } else {
    for (long long i = 0; i < n; ++i) at(i, i) = 1;
    for (long long step = 0; step < 8 * n; ++step) {
      const auto i = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
      const auto j = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
      if (i == j) continue;
      const long long f_ = rng() % 2 ? 1 : -1;
      bool small = true;
      for (long long c = 0; c < n; ++c) {
        const long long v = at(i, c) + f_ * at(j, c);
        small = small && v < (1 << 20) && v > -(1 << 20);
      }
      if (!small) continue;
      for (long long c = 0; c < n; ++c) at(i, c) += f_ * at(j, c);
    }
  }
  return a;
}

source make(long long n, long long entries_below, bool rational, bool gaussian, unsigned seed,
            family f = family::random) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<long long> value(-(entries_below - 1), entries_below - 1);
  std::uniform_int_distribution<long long> denominator(1, 9);
  const std::size_t count = n <= 32 ? per_size : n <= 100 ? 4 : 1;
  source s{n, rational, gaussian, count, {}, {}, {}, {}};
  for (std::size_t k = 0; k < count; ++k) {
    std::vector<long long> a, b, c, d;
    if (f != family::random) {
      a = structured(f, n, rng);
      b.assign(a.size(), 1);
      c.assign(a.size(), 0);
      d.assign(a.size(), 1);
    }
    for (long long e = 0; f == family::random && e < n * n; ++e) {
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
  for (std::size_t k = 0; k < s.count; ++k) {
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

// Which kernels a suite times (and checks).
enum kernels : unsigned {
  time_det = 1,
  time_inverse = 2,
  time_solve = 4,
  time_rank = 8,
  time_product = 16,
  time_all = 31
};

// The kernels whose calls may find no 64-bit answer, and so are timed apart.
enum split_kernel { split_det, split_inverse, split_solve };

struct suite {
  std::string name;
  unsigned timed;
  // For each split kernel, the matrices on which our call answers (the
  // value, or singular, inconsistent) and those on which it finds no 64-bit
  // answer (1/0, too_large): [kernel][answers].
  std::vector<std::size_t> picked[3][2];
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
  const std::size_t count = s.src.count;
  for (std::size_t k = 0; k < count; ++k) {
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
    const std::size_t next = (k + 1) % count;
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
  for (std::size_t k = 0; k < s.src.count; ++k) {
    const std::string where = s.name + " #" + std::to_string(k);
    fmpq_t d;
    fmpq_init(d);
    if (s.timed & time_det) fmpq_mat_det(d, &s.qs[k]);
    if (s.timed & time_det) {
      const fraction ours_det = determinant(s.ours[k]).get_r();
      if (has_pair(d) ? !same(ours_det, d) : ours_det.has_value()) fail(where + " determinant");
    }
    fmpq_clear(d);
    fmpq_mat_t inv, x;
    fmpq_mat_init(inv, s.src.n, s.src.n);
    fmpq_mat_init(x, s.src.n, 1);
    const bool check_inverse = (s.timed & time_inverse) != 0;
    const bool invertible = check_inverse && fmpq_mat_inv(inv, &s.qs[k]) != 0;
    const matrix_result ours =
        check_inverse ? inverse(s.ours[k]) : matrix_result{outcome::singular, matrix(0, 0)};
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
    const matrix_result solution = (s.timed & time_solve)
                                       ? solve(s.ours[k], s.rights[k])
                                       : matrix_result{outcome::exact, matrix(0, 0)};
    if ((s.timed & time_solve) && fmpq_mat_solve(x, &s.qs[k], &s.qrights[k]) != 0) {
      // too_large only where some entry of the solution has no 64-bit pair.
      const bool small = fits(x);
      if (small != (solution.status == outcome::exact)) fail(where + " solution status");
      for (long long i = 0; small && i < s.src.n; ++i) {
        if (!same(solution.value.get_entry(i, 0).get_r(), fmpq_mat_entry(x, i, 0))) {
          fail(where + " solution");
        }
      }
    }
    if (s.timed & time_product) {
      const std::size_t next = (k + 1) % s.src.count;
      fmpq_mat_t p;
      fmpq_mat_init(p, s.src.n, s.src.n);
      fmpq_mat_mul(p, &s.qs[k], &s.qs[next]);
      const matrix ours_p = s.ours[k] * s.ours[next];
      for (long long i = 0; i < s.src.n; ++i) {
        for (long long j = 0; j < s.src.n; ++j) {
          const fraction e = ours_p.get_entry(i, j).get_r();
          const fmpq* theirs = fmpq_mat_entry(p, i, j);
          if (has_pair(theirs) ? !same(e, theirs) : e.has_value()) fail(where + " product");
        }
      }
      fmpq_mat_clear(p);
    }
    if ((s.timed & time_rank) && !s.src.rational && rank(s.ours[k]) != fmpz_mat_rank(&s.zs[k])) {
      fail(where + " rank");
    }
    fmpq_mat_clear(inv);
    fmpq_mat_clear(x);
  }
}
#endif

template <int S>
const suite& the() {
  return suites()[S];
}

template <int S, bool Answers>
void det_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_det][Answers]) {
    benchmark::DoNotOptimize(determinant(s.ours[k]));
  }
}
template <int S, bool Answers>
void inverse_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_inverse][Answers]) {
    benchmark::DoNotOptimize(inverse(s.ours[k]));
  }
}
template <int S, bool Answers>
void solve_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_solve][Answers]) {
    benchmark::DoNotOptimize(solve(s.ours[k], s.rights[k]));
  }
}
template <int S>
void rank_ours() {
  for (const matrix& m : the<S>().ours) benchmark::DoNotOptimize(rank(m));
}
template <int S>
void product_ours() {
  const suite& s = the<S>();
  for (std::size_t k = 0; k < s.src.count; ++k) {
    benchmark::DoNotOptimize(s.ours[k] * s.ours[(k + 1) % s.src.count]);
  }
}

#ifdef EXACT_LINALG_HAVE_FLINT
template <int S, bool Answers>
void det_flint() {
  const suite& s = the<S>();
  if (s.src.rational) {
    static fmpq_t d;
    for (const std::size_t k : s.picked[split_det][Answers]) fmpq_mat_det(d, &s.qs[k]);
  } else {
    static fmpz_t d;
    for (const std::size_t k : s.picked[split_det][Answers]) fmpz_mat_det(d, &s.zs[k]);
  }
}
template <int S, bool Answers>
void inverse_flint() {
  const suite& s = the<S>();
  fmpq_mat_t inv;
  fmpq_mat_init(inv, s.src.n, s.src.n);
  for (const std::size_t k : s.picked[split_inverse][Answers]) {
    benchmark::DoNotOptimize(fmpq_mat_inv(inv, &s.qs[k]));
  }
  fmpq_mat_clear(inv);
}
template <int S, bool Answers>
void solve_flint() {
  const suite& s = the<S>();
  fmpq_mat_t x;
  fmpq_mat_init(x, s.src.n, 1);
  for (const std::size_t k : s.picked[split_solve][Answers]) {
    benchmark::DoNotOptimize(fmpq_mat_solve(x, &s.qs[k], &s.qrights[k]));
  }
  fmpq_mat_clear(x);
}
template <int S>
void rank_flint() {
  for (const auto& z : the<S>().zs) benchmark::DoNotOptimize(fmpz_mat_rank(&z));
}
template <int S>
void product_flint() {
  const suite& s = the<S>();
  if (s.src.rational) {
    fmpq_mat_t q;
    fmpq_mat_init(q, s.src.n, s.src.n);
    for (std::size_t k = 0; k < s.src.count; ++k) {
      fmpq_mat_mul(q, &s.qs[k], &s.qs[(k + 1) % s.src.count]);
    }
    fmpq_mat_clear(q);
    return;
  }
  fmpz_mat_t c;
  fmpz_mat_init(c, s.src.n, s.src.n);
  for (std::size_t k = 0; k < s.src.count; ++k) {
    fmpz_mat_mul(c, &s.zs[k], &s.zs[(k + 1) % s.src.count]);
  }
  fmpz_mat_clear(c);
}
// As our product does: a fresh result matrix every time.
template <int S>
void product_flint_fresh() {
  const suite& s = the<S>();
  for (std::size_t k = 0; k < s.src.count; ++k) {
    fmpz_mat_t c;
    fmpz_mat_init(c, s.src.n, s.src.n);
    fmpz_mat_mul(c, &s.zs[k], &s.zs[(k + 1) % s.src.count]);
    fmpz_mat_clear(c);
  }
}
#endif

template <int S>
void add_suite(const std::string& name, long long n, long long below, bool rational, bool gaussian,
               family f = family::random, unsigned timed = time_all) {
  suite s;
  s.name = name;
  s.timed = timed;
  s.src = make(n, below, rational, gaussian, 500 + static_cast<unsigned>(S), f);
  s.ours = ours_of(s.src);
  for (std::size_t k = 0; k < s.src.count; ++k)
    s.rights.push_back(column_of(s.ours[(k + 1) % s.src.count]));
#ifdef EXACT_LINALG_HAVE_FLINT
  if (!gaussian) {
    build_flint(s);
    cross_check(s);
  }
#endif
  // Which calls answer: ours are certified, and cross-checked above.
  for (std::size_t k = 0; k < s.src.count; ++k) {
    if (timed & time_det) s.picked[split_det][determinant(s.ours[k]).has_value()].push_back(k);
    if (timed & time_inverse) {
      s.picked[split_inverse][inverse(s.ours[k]).status != outcome::too_large].push_back(k);
    }
    if (timed & time_solve) {
      s.picked[split_solve][solve(s.ours[k], s.rights[k]).status != outcome::too_large].push_back(
          k);
    }
  }
  const auto items = static_cast<long long>(s.src.count);
  const std::size_t counts[3][2] = {
      {s.picked[split_det][0].size(), s.picked[split_det][1].size()},
      {s.picked[split_inverse][0].size(), s.picked[split_inverse][1].size()},
      {s.picked[split_solve][0].size(), s.picked[split_solve][1].size()}};
  suites().push_back(std::move(s));
  // A split kernel's rows: "kernel/lib/name" over the calls that answer,
  // "kernel/lib/name-no-answer" over the others, each where there are any.
  const auto add_split = [&](unsigned kernel, split_kernel which, const std::string& what,
                             void (*answers)(), void (*none)()) {
    if (!(timed & kernel)) return;
    if (counts[which][1] != 0) {
      bench::add(what + name, answers, static_cast<long long>(counts[which][1]));
    }
    if (counts[which][0] != 0) {
      bench::add(what + name + "-no-answer", none, static_cast<long long>(counts[which][0]));
    }
  };
  add_split(time_det, split_det, "det/ours/", det_ours<S, true>, det_ours<S, false>);
  add_split(time_inverse, split_inverse, "inverse/ours/", inverse_ours<S, true>,
            inverse_ours<S, false>);
  add_split(time_solve, split_solve, "solve/ours/", solve_ours<S, true>, solve_ours<S, false>);
  if (!rational && (timed & time_rank)) bench::add("rank/ours/" + name, rank_ours<S>, items);
  if (timed & time_product) bench::add("product/ours/" + name, product_ours<S>, items);
#ifdef EXACT_LINALG_HAVE_FLINT
  if (gaussian) return;
  add_split(time_det, split_det, "det/flint/", det_flint<S, true>, det_flint<S, false>);
  add_split(time_inverse, split_inverse, "inverse/flint/", inverse_flint<S, true>,
            inverse_flint<S, false>);
  add_split(time_solve, split_solve, "solve/flint/", solve_flint<S, true>, solve_flint<S, false>);
  if (!rational && (timed & time_rank)) bench::add("rank/flint/" + name, rank_flint<S>, items);
  if (timed & time_product) {
    bench::add("product/flint/" + name, product_flint<S>, items);
    if (!rational) bench::add("product/flint-fresh/" + name, product_flint_fresh<S>, items);
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  suites().reserve(32);
  add_suite<0>("int9-n4", 4, 10, false, false);
  add_suite<1>("int9-n8", 8, 10, false, false);
  add_suite<2>("int9-n12", 12, 10, false, false);
  add_suite<3>("int9-n16", 16, 10, false, false);
  add_suite<4>("rational-n4", 4, 10, true, false);
  add_suite<5>("rational-n8", 8, 10, true, false);
  add_suite<6>("gaussian-n4", 4, 10, true, true);
  add_suite<7>("gaussian-n8", 8, 10, true, true);
  // Families whose answers fit at every size; the determinant of large
  // ones is left out, as it still goes through the fraction-free elimination.
  const unsigned modular = time_inverse | time_solve | time_rank;
  add_suite<8>("unimodular-n16", 16, 0, false, false, family::unimodular, modular | time_det);
  add_suite<9>("unimodular-n32", 32, 0, false, false, family::unimodular, modular | time_det);
  add_suite<10>("unimodular-n64", 64, 0, false, false, family::unimodular, modular | time_det);
  add_suite<11>("unimodular-n100", 100, 0, false, false, family::unimodular, modular);
  add_suite<12>("tridiagonal-n64", 64, 0, false, false, family::tridiagonal, modular | time_det);
  add_suite<13>("tridiagonal-n128", 128, 0, false, false, family::tridiagonal, modular);
  add_suite<14>("tridiagonal-n256", 256, 0, false, false, family::tridiagonal, modular);
  add_suite<15>("deficient-n32", 32, 0, false, false, family::deficient, time_rank);
  add_suite<16>("deficient-n64", 64, 0, false, false, family::deficient, time_rank);
  add_suite<17>("deficient-n300", 300, 0, false, false, family::deficient, time_rank);
#ifndef EXACT_LINALG_HAVE_FLINT
  std::printf("FLINT not found: ours alone\n");
#endif
  return bench::main(argc, argv);
}
