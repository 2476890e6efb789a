// The matrix algebra against FLINT (fmpz_mat for integer matrices, fmpq_mat
// for rational ones) on the same pre-generated matrices; every result is
// cross-checked against FLINT's before anything is timed. Gaussian rational
// matrices, which FLINT 2.9 has no type for, run ours alone.
//
// FLINT 2.9 has no LU in fractions, no adjugate and no rational power; the
// nearest calls: for lu, fmpz_mat_fflu (the fraction-free form, rational
// matrices first cleared of one common denominator), which picks the same
// pivots (the first nonzero entry of the column); for adjugate,
// fmpz_mat_inv (B / den = a^-1, so B = +-adj where den = +-det, which FLINT
// 2.9's den is not always from 16 x 16 on; "flint-det" adds fmpz_mat_det and
// B det / den, the adjugate itself), and for a singular matrix, with no such
// call, its nullspace and its transpose's and one minor's determinant
// ("flint-kernels": adj = lambda x y^T at rank n - 1, 0 below); for power,
// fmpz_mat_pow, and for a rational matrix repeated squaring with
// fmpq_mat_mul. "lu/flint-fractions" turns fflu's form into l and u in
// lowest terms, as ours gives them. The rational rank-one blocks' adjugate
// has no such call: ours runs alone, checked against the known E_00.
//
// charpoly and minpoly run beside fmpq_mat_charpoly and fmpq_mat_minpoly
// and, as the faster rows for whole matrices, fmpz_mat_charpoly and
// fmpz_mat_minpoly ("flint-fmpz"). FLINT 2.9 has no eigenvalues; the
// nearest, "eigenvalues/flint-factor", is fmpz_mat_charpoly, fmpz_poly_factor
// and the roots of the linear factors: a whole factorization, more than
// the eigenvalues need, and without the Gaussian roots of the quadratic
// factors, which ours also finds (and the cross-check reads).
//
// rref runs beside fmpq_mat_rref and, for whole matrices, fmpz_mat_rref
// ("flint-fmpz": the fraction-free form R and den, R / den the reduced
// one). nullspace runs beside fmpz_mat_nullspace for whole matrices (a
// basis of whole columns rather than the reduced form's); FLINT 2.9's
// fmpq_mat has no nullspace, so for rational matrices "nullspace/flint-rref"
// is fmpq_mat_rref alone, without the basis built from it.
#include <algorithm>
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
#include <flint/fmpq_poly.h>
#include <flint/fmpz.h>
#include <flint/fmpz_mat.h>
#include <flint/fmpz_poly.h>
#include <flint/fmpz_poly_factor.h>
#endif

namespace {

constexpr std::size_t per_size = 20;  // matrices per kernel, fewer for large n

// How the matrices of a suite are drawn: entries at random, or one of the
// structured families whose answers fit at every size.
enum class family {
  random,
  unimodular,      // 8n row operations by +-1 on the identity, entries kept below 2^20
  tridiagonal,     // 2 on the diagonal, -1 beside it
  deficient,       // entries in [-8, 7], the last row the sum of the first two
  wide_deficient,  // entries of 60 bits, [-2^59, 2^59), the last row the same way
  // Rank n - 1, entries of about 41 bits: [[m, m u], [v^T m, v^T m u]] with
  // u and v summing the first two columns and rows, m = l [[b, x], [0, c]]
  // (b, x of 40-bit entries, l adding rows 0 and 1 to the last two) and
  // c = [[2^32, 2^64 - q], [1, 2^32]] of determinant q. With q the first
  // word prime every (n - 1)-minor is a multiple of it (divisible_minors);
  // with q one less (even, its odd factors below 2^63), of no word prime
  // (coprime_minors).
  divisible_minors,
  coprime_minors,
  // 1 on the diagonal and beside it (above it only for bidiagonal); in a
  // rational suite the entries off the diagonal are 1/2.
  bidiagonal,
  unit_tridiagonal,
  // p d p^-1: d diagonal, its eigenvalues 1 and -1 (from n = 8 on also 2
  // and -2), each at least once and the rest drawn from them, so that the
  // minimal polynomial has degree 2 (4) and, here, the characteristic one's
  // coefficients stay below 2^63; p unimodular, from 4n random row
  // operations by +-1 on the identity, each kept only where the entries of
  // p stay in [-9, 9] and those of p d p^-1 below 2^10.
  diagonalizable,
  // Entries in [-9, 9], each nonzero with probability 1/20, and one at a
  // random column of a row that has none.
  sparse,
  // n row operations by +-1 on the identity, entries kept in [-9, 9].
  unimodular_sparse,
  // Rational families of their own denominators. Upper triangular, (i mod
  // 5) + 1 on the diagonal and 1/d above it, d of 62 bits: the
  // characteristic (and minimal) polynomial is the product of the x - a_ii,
  // whose coefficients have pairs up to n = 22 or so.
  wide_triangular,
  // diag(0, I + u v^T), u holding 1/q_i on the first half of the block and v
  // 1/q_j on the second, q of 31 bits: v^T u = 0, so the adjugate is E_00.
  rank_one_block,
  // Rank r (the suite's entries_below): b c, b (n x r) of entries in
  // [-9, 9] and c = [I | d] (r x n), d's entries in [-9, 9]: the product of
  // two rectangles, its kernel (-d over I) small. With generic_rectangles
  // c is all in [-9, 9], and the kernel's entries quotients of r x r
  // minors: past 64 bits from r of about 12 on.
  rectangles,
  generic_rectangles,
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
std::vector<long long> structured(family f, long long n, std::mt19937_64& rng, long long inner) {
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
  } else if (f == family::bidiagonal || f == family::unit_tridiagonal) {
    for (long long i = 0; i < n; ++i) {
      at(i, i) = 1;
      if (i > 0 && f == family::unit_tridiagonal) at(i, i - 1) = 1;
      if (i + 1 < n) at(i, i + 1) = 1;
    }
  } else if (f == family::diagonalizable) {
    const std::uint64_t distinct = n < 8 ? 2 : 4;
    const long long values[] = {1, -1, 2, -2};
    std::vector<long long> diagonal;
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(n); ++i) {
      diagonal.push_back(values[i < distinct ? i : rng() % distinct]);
    }
    std::shuffle(diagonal.begin(), diagonal.end(), rng);
    for (long long i = 0; i < n; ++i) at(i, i) = diagonal[static_cast<std::size_t>(i)];
    // a <- e a e^-1 and p <- e p for e = I + f e_ij: row i of both plus f
    // times row j, then column j of a less f times column i.
    std::vector<long long> p(a.size(), 0), next_a, next_p;
    for (long long i = 0; i < n; ++i) p[static_cast<std::size_t>(i * n + i)] = 1;
    for (long long step = 0; step < 4 * n; ++step) {
      const auto i = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
      const auto j = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
      if (i == j) continue;
      const long long f_ = rng() % 2 ? 1 : -1;
      next_a = a;
      next_p = p;
      const auto cell = [&](std::vector<long long>& m, long long r, long long c) -> long long& {
        return m[static_cast<std::size_t>(r * n + c)];
      };
      bool small = true;
      for (long long c = 0; c < n; ++c) {
        cell(next_a, i, c) += f_ * cell(next_a, j, c);
        cell(next_p, i, c) += f_ * cell(next_p, j, c);
        small = small && cell(next_p, i, c) >= -9 && cell(next_p, i, c) <= 9;
      }
      for (long long r = 0; r < n; ++r) {
        cell(next_a, r, j) -= f_ * cell(next_a, r, i);
        small = small && cell(next_a, r, j) > -(1 << 10) && cell(next_a, r, j) < (1 << 10);
      }
      for (long long c = 0; c < n; ++c) {
        small = small && cell(next_a, i, c) > -(1 << 10) && cell(next_a, i, c) < (1 << 10);
      }
      if (!small) continue;
      a.swap(next_a);
      p.swap(next_p);
    }
  } else if (f == family::deficient || f == family::wide_deficient) {
    for (long long i = 0; i + 1 < n; ++i) {
      for (long long j = 0; j < n; ++j) {
        at(i, j) = f == family::deficient ? static_cast<long long>(rng() % 16) - 8
                                          : static_cast<long long>(rng() >> 4) - (1LL << 59);
      }
    }
    for (long long j = 0; j < n; ++j) at(n - 1, j) = at(0, j) + at(1, j);
  } else if (f == family::divisible_minors || f == family::coprime_minors) {
    const std::uint64_t q = exact_linalg::detail::prime_walk(false).next().mod.modulus() -
                            (f == family::coprime_minors ? 1 : 0);
    const long long m = n - 1;  // m's order
    for (long long i = 0; i + 2 < m; ++i) {
      for (long long j = 0; j < m; ++j)
        at(i, j) = static_cast<long long>(rng() >> 24) - (1LL << 39);
    }
    at(m - 2, m - 2) = 1LL << 32;
    at(m - 2, m - 1) = static_cast<long long>(0 - q);
    at(m - 1, m - 2) = 1;
    at(m - 1, m - 1) = 1LL << 32;
    for (long long j = 0; j < m; ++j) {
      at(m - 2, j) += at(0, j);
      at(m - 1, j) += at(1, j);
    }
    for (long long i = 0; i < m; ++i) at(i, m) = at(i, 0) + at(i, 1);
    for (long long j = 0; j < n; ++j) at(m, j) = at(0, j) + at(1, j);
  } else if (f == family::rectangles || f == family::generic_rectangles) {
    const long long r = inner;
    const auto small = [&rng] { return static_cast<long long>(rng() % 19) - 9; };
    std::vector<long long> b(static_cast<std::size_t>(n * r));
    std::vector<long long> c(static_cast<std::size_t>(r * n));
    for (auto& e : b) e = small();
    for (long long k = 0; k < r; ++k) {
      for (long long j = 0; j < n; ++j) {
        const bool unit = f == family::rectangles && j < r;
        c[static_cast<std::size_t>(k * n + j)] = unit ? k == j : small();
      }
    }
    for (long long i = 0; i < n; ++i) {
      for (long long k = 0; k < r; ++k) {
        const long long f_ = b[static_cast<std::size_t>(i * r + k)];
        for (long long j = 0; j < n; ++j) at(i, j) += f_ * c[static_cast<std::size_t>(k * n + j)];
      }
    }
  } else if (f == family::sparse) {
    const auto nonzero = [&] {
      const long long v = static_cast<long long>(rng() % 18) - 9;
      return v >= 0 ? v + 1 : v;
    };
    for (long long i = 0; i < n; ++i) {
      bool any = false;
      for (long long j = 0; j < n; ++j) {
        if (rng() % 20 != 0) continue;
        at(i, j) = nonzero();
        any = true;
      }
      if (!any) at(i, static_cast<long long>(rng() % static_cast<std::uint64_t>(n))) = nonzero();
    }
  } else {
    // The unimodular families: row i plus or less row j, where its entries
    // stay below the family's bound.
    const bool few = f == family::unimodular_sparse;
    const long long steps = few ? n : 8 * n;
    const long long bound = few ? 10 : 1 << 20;
    for (long long i = 0; i < n; ++i) at(i, i) = 1;
    for (long long step = 0; step < steps; ++step) {
      const auto i = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
      const auto j = static_cast<long long>(rng() % static_cast<std::uint64_t>(n));
      if (i == j) continue;
      const long long f_ = rng() % 2 ? 1 : -1;
      bool small = true;
      for (long long c = 0; c < n; ++c) {
        const long long v = at(i, c) + f_ * at(j, c);
        small = small && v < bound && v > -bound;
      }
      if (!small) continue;
      for (long long c = 0; c < n; ++c) at(i, c) += f_ * at(j, c);
    }
  }
  return a;
}

// The numerators and denominators of an n x n matrix of a rational family,
// row-major.
void rational_family(family f, long long n, std::mt19937_64& rng, std::vector<long long>& num,
                     std::vector<long long>& den) {
  num.assign(static_cast<std::size_t>(n * n), 0);
  den.assign(num.size(), 1);
  const auto at = [n](long long i, long long j) { return static_cast<std::size_t>(i * n + j); };
  if (f == family::wide_triangular) {
    for (long long i = 0; i < n; ++i) {
      num[at(i, i)] = i % 5 + 1;
      for (long long j = i + 1; j < n; ++j) {
        num[at(i, j)] = 1;
        den[at(i, j)] = static_cast<long long>((rng() >> 2) | (1ULL << 61));
      }
    }
    return;
  }
  const long long half = (n - 1) / 2;
  std::vector<long long> q;
  for (long long k = 0; k + 1 < n; ++k)
    q.push_back(static_cast<long long>((rng() >> 33) | (1ULL << 30)));
  for (long long i = 1; i < n; ++i) {
    num[at(i, i)] = 1;
    for (long long j = 1; i - 1 < half && j < n; ++j) {
      if (j - 1 < half) continue;
      num[at(i, j)] = 1;
      den[at(i, j)] = q[static_cast<std::size_t>(i - 1)] * q[static_cast<std::size_t>(j - 1)];
    }
  }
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
    if (f == family::wide_triangular || f == family::rank_one_block) {
      rational_family(f, n, rng, a, b);
      c.assign(a.size(), 0);
      d.assign(a.size(), 1);
    } else if (f != family::random) {
      a = structured(f, n, rng, entries_below);
      b.assign(a.size(), 1);
      // The rational suites of a structured family: 1/2 off the diagonal.
      for (std::size_t e = 0; rational && e < a.size(); ++e) {
        if (a[e] != 0 && static_cast<long long>(e) / n != static_cast<long long>(e) % n) b[e] = 2;
      }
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
  time_all = 31,  // the kernels above, which the random suites time
  time_lu = 32,
  time_adjugate = 64,  // whole matrices only
  time_power = 128,    // to the suite's power_k
  time_charpoly = 256,
  time_minpoly = 512,
  time_eigenvalues = 1024,  // whole matrices only
  time_rref = 2048,
  time_nullspace = 4096,
};

// The kernels whose calls may find no 64-bit answer, and so are timed apart.
enum split_kernel {
  split_det,
  split_inverse,
  split_solve,
  split_lu,
  split_adjugate,
  split_power,
  split_charpoly,
  split_minpoly,
  split_eigenvalues,
  split_rref,
  split_nullspace,
  split_count
};

struct suite {
  std::string name;
  unsigned timed;
  long long power_k;  // the exponent of the power kernel
  // For each split kernel, the matrices on which our call answers (the
  // value, or singular, inconsistent) and those on which it finds no 64-bit
  // answer (1/0, too_large): [kernel][answers].
  std::vector<std::size_t> picked[split_count][2];
  source src;
  std::vector<matrix> ours;
  std::vector<matrix> rights;
#ifdef EXACT_LINALG_HAVE_FLINT
  std::vector<fmpz_mat_struct> zs;
  std::vector<fmpq_mat_struct> qs, qrights;
  std::vector<bool> singular;  // of each matrix, for FLINT's adjugate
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

// Every entry of ours is FLINT's (a real part; the imaginary part 0).
void check_entries(const matrix& ours, const fmpq_mat_t theirs, const std::string& what) {
  if (ours.get_num_rows() != fmpq_mat_nrows(theirs) ||
      ours.get_num_cols() != fmpq_mat_ncols(theirs)) {
    fail(what + " shape");
  }
  for (slong i = 0; i < fmpq_mat_nrows(theirs); ++i) {
    for (slong j = 0; j < fmpq_mat_ncols(theirs); ++j) {
      const cnumber e = ours.get_entry(i, j);
      if (!(e.get_i() == 0) || !same(e.get_r(), fmpq_mat_entry(theirs, i, j))) {
        fail(what + " entry (" + std::to_string(i) + ", " + std::to_string(j) + ")");
      }
    }
  }
}

// Our answer is FLINT's: exact and equal where every entry of FLINT's has a
// 64-bit pair, too_large where one has none.
void check_answer(const matrix_result& ours, const fmpq_mat_t theirs, const std::string& what) {
  const outcome expected = fits(theirs) ? outcome::exact : outcome::too_large;
  if (ours.status != expected) fail(what + " status");
  if (expected == outcome::exact) check_entries(ours.value, theirs, what);
}

// Room for the adjugate of a singular n x n matrix, made once a pass.
struct singular_work {
  fmpz_mat_t x, t, y, minor;
  fmpz_t c, q, e;
  explicit singular_work(slong n) {
    fmpz_mat_init(x, n, n);
    fmpz_mat_init(t, n, n);
    fmpz_mat_init(y, n, n);
    fmpz_mat_init(minor, n > 0 ? n - 1 : 0, n > 0 ? n - 1 : 0);
    fmpz_init(c);
    fmpz_init(q);
    fmpz_init(e);
  }
  singular_work(const singular_work&) = delete;
  singular_work& operator=(const singular_work&) = delete;
  ~singular_work() {
    fmpz_mat_clear(x);
    fmpz_mat_clear(t);
    fmpz_mat_clear(y);
    fmpz_mat_clear(minor);
    fmpz_clear(c);
    fmpz_clear(q);
    fmpz_clear(e);
  }
};

// The adjugate of a singular n x n whole matrix from FLINT's calls (it has
// none for it): 0 below rank n - 1; at rank n - 1, lambda x y^T for x
// spanning the nullspace of a and y that of a^T, as a adj = adj a = 0, with
// lambda from one cofactor: adj_ji = C_ij = lambda x_j y_i, for x_j, y_i
// nonzero. identity(1) for 1 x 1.
void adjugate_singular(fmpz_mat_t adj, const fmpz_mat_t a, singular_work& w) {
  const slong n = fmpz_mat_nrows(a);
  fmpz_mat_zero(adj);
  if (n == 1) {
    fmpz_one(fmpz_mat_entry(adj, 0, 0));
    return;
  }
  if (fmpz_mat_nullspace(w.x, a) != 1) return;
  fmpz_mat_transpose(w.t, a);
  fmpz_mat_nullspace(w.y, w.t);
  slong i = 0;
  slong j = 0;
  while (fmpz_is_zero(fmpz_mat_entry(w.x, j, 0))) ++j;
  while (fmpz_is_zero(fmpz_mat_entry(w.y, i, 0))) ++i;
  for (slong r = 0, mr = 0; r < n; ++r) {
    if (r == i) continue;
    for (slong c = 0, mc = 0; c < n; ++c) {
      if (c == j) continue;
      fmpz_set(fmpz_mat_entry(w.minor, mr, mc++), fmpz_mat_entry(a, r, c));
    }
    ++mr;
  }
  fmpz_mat_det(w.c, w.minor);
  if ((i + j) % 2 != 0) fmpz_neg(w.c, w.c);
  fmpz_mul(w.q, fmpz_mat_entry(w.x, j, 0), fmpz_mat_entry(w.y, i, 0));
  for (slong r = 0; r < n; ++r) {
    fmpz_mul(w.e, w.c, fmpz_mat_entry(w.x, r, 0));
    for (slong c = 0; c < n; ++c) {
      fmpz* const entry = fmpz_mat_entry(adj, r, c);
      fmpz_mul(entry, w.e, fmpz_mat_entry(w.y, c, 0));
      fmpz_divexact(entry, entry, w.q);
    }
  }
}

// a^e (e >= 1) by repeated squaring with fmpq_mat_mul; base and scratch
// are room of a's shape.
void power_rational(fmpq_mat_t out, const fmpq_mat_t a, ulong e, fmpq_mat_t base,
                    fmpq_mat_t scratch) {
  fmpq_mat_set(base, a);
  bool started = false;
  for (;; e >>= 1) {
    if ((e & 1) != 0) {
      if (started) {
        fmpq_mat_mul(scratch, out, base);
        fmpq_mat_swap(scratch, out);
      } else {
        fmpq_mat_set(out, base);
        started = true;
      }
    }
    if (e == 1) break;
    fmpq_mat_mul(scratch, base, base);
    fmpq_mat_swap(scratch, base);
  }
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
    s.singular.push_back(!s.src.rational && fmpz_mat_rank(&z) < s.src.n);
  }
}

// Room for FLINT's LU of an n x n matrix, made once a pass.
struct lu_work {
  fmpz_mat_t num, b;
  fmpz_t scale, den, d, t;
  fmpq_mat_t l, u;
  std::vector<slong> perm;
  explicit lu_work(slong n) : perm(static_cast<std::size_t>(n)) {
    fmpz_mat_init(num, n, n);
    fmpz_mat_init(b, n, n);
    fmpz_init(scale);
    fmpz_init(den);
    fmpz_init(d);
    fmpz_init(t);
    fmpq_mat_init(l, n, n);
    fmpq_mat_init(u, n, n);
  }
  lu_work(const lu_work&) = delete;
  lu_work& operator=(const lu_work&) = delete;
  ~lu_work() {
    fmpq_mat_clear(u);
    fmpq_mat_clear(l);
    fmpz_clear(t);
    fmpz_clear(d);
    fmpz_clear(den);
    fmpz_clear(scale);
    fmpz_mat_clear(b);
    fmpz_mat_clear(num);
  }
};

// fmpz_mat_fflu of matrix k of the suite into w.b, w.den, w.perm (of the
// rational matrix times one common denominator, w.scale, after clearing
// it); the rank.
slong fflu_of(const suite& s, std::size_t k, lu_work& w) {
  for (std::size_t q = 0; q < w.perm.size(); ++q) w.perm[q] = static_cast<slong>(q);
  if (!s.src.rational) return fmpz_mat_fflu(w.b, w.den, w.perm.data(), &s.zs[k], 0);
  fmpq_mat_get_fmpz_mat_matwise(w.num, w.scale, &s.qs[k]);
  return fmpz_mat_fflu(w.b, w.den, w.perm.data(), w.num, 0);
}

// The l and u of elimination by hand, in lowest terms, into w.l, w.u, from
// fmpz_mat_fflu's fraction-free form B, which takes the same pivots (the
// first nonzero entry of the column). With pivot s in column c_s and d the
// pivot before it (1 for the first), row s of B is d scale times row s of
// u, and B[i][c_s] below it, which fflu leaves as it was at step s, is
// l[i][s] B[s][c_s]; l's columns past the rank are the identity's, u's rows
// past it 0; row q of p a is row perm[q] of a.
void lu_fractions(const suite& s, std::size_t k, lu_work& w) {
  const slong n = s.src.n;
  const slong rank = fflu_of(s, k, w);
  if (!s.src.rational) fmpz_one(w.scale);
  fmpq_mat_one(w.l);
  fmpq_mat_zero(w.u);
  fmpz_one(w.d);
  for (slong r = 0, c = 0; r < rank; ++r, ++c) {
    while (fmpz_is_zero(fmpz_mat_entry(w.b, r, c))) ++c;
    fmpz_mul(w.t, w.d, w.scale);
    for (slong j = c; j < n; ++j) {
      fmpq_set_fmpz_frac(fmpq_mat_entry(w.u, r, j), fmpz_mat_entry(w.b, r, j), w.t);
    }
    for (slong i = r + 1; i < n; ++i) {
      fmpq_set_fmpz_frac(fmpq_mat_entry(w.l, i, r), fmpz_mat_entry(w.b, i, c),
                         fmpz_mat_entry(w.b, r, c));
    }
    fmpz_set(w.d, fmpz_mat_entry(w.b, r, c));
  }
}

// Our lu against the l, u and p from FLINT's: too_large where an entry of
// l or u has no 64-bit pair, else equal; and p a == l u.
void check_lu(const suite& s, std::size_t k, const std::string& where) {
  const slong n = s.src.n;
  lu_work w(n);
  lu_fractions(s, k, w);
  const lu_result ours = lu(s.ours[k]);
  const bool small = fits(w.l) && fits(w.u);
  if (ours.status != (small ? outcome::exact : outcome::too_large)) fail(where + " lu status");
  if (!small) return;
  for (slong q = 0; q < n; ++q) {
    for (slong j = 0; j < n; ++j) {
      if (ours.p.get_entry(q, j) != (j == w.perm[static_cast<std::size_t>(q)] ? 1 : 0)) {
        fail(where + " lu p");
      }
    }
  }
  check_entries(ours.l, w.l, where + " lu l");
  check_entries(ours.u, w.u, where + " lu u");
  if (ours.p * s.ours[k] != ours.l * ours.u) fail(where + " lu: p a != l u");
}

// The adjugate of a whole matrix from FLINT's calls: B det / den from
// fmpz_mat_inv where a is invertible (den divides det, and FLINT 2.9's is
// not always +-det from 16 x 16 on), else from its kernels.
void adjugate_exact(fmpz_mat_t adj, const fmpz_mat_t a, fmpz_t den, fmpz_t det, singular_work& w) {
  if (fmpz_mat_inv(adj, den, a) != 0) {
    fmpz_mat_det(det, a);
    if (fmpz_equal(det, den)) return;
    fmpz_mat_scalar_mul_fmpz(adj, adj, det);
    fmpz_mat_scalar_divexact_fmpz(adj, adj, den);
  } else {
    adjugate_singular(adj, a, w);
  }
}

void check_adjugate(const suite& s, std::size_t k, const std::string& where) {
  const slong n = s.src.n;
  fmpz_mat_t adj;
  fmpz_t den, det;
  fmpq_mat_t theirs;
  fmpz_mat_init(adj, n, n);
  fmpz_init(den);
  fmpz_init(det);
  fmpq_mat_init(theirs, n, n);
  singular_work w(n);
  adjugate_exact(adj, &s.zs[k], den, det, w);
  fmpq_mat_set_fmpz_mat(theirs, adj);
  check_answer(adjugate(s.ours[k]), theirs, where + " adjugate");
  fmpq_mat_clear(theirs);
  fmpz_clear(det);
  fmpz_clear(den);
  fmpz_mat_clear(adj);
}

// Our power against fmpz_mat_pow's, or for a rational matrix repeated
// squaring's.
void check_power(const suite& s, std::size_t k, const std::string& where) {
  const slong n = s.src.n;
  fmpq_mat_t theirs, base, scratch;
  fmpq_mat_init(theirs, n, n);
  fmpq_mat_init(base, n, n);
  fmpq_mat_init(scratch, n, n);
  if (s.src.rational) {
    power_rational(theirs, &s.qs[k], static_cast<ulong>(s.power_k), base, scratch);
  } else {
    fmpz_mat_t z;
    fmpz_mat_init(z, n, n);
    fmpz_mat_pow(z, &s.zs[k], static_cast<ulong>(s.power_k));
    fmpq_mat_set_fmpz_mat(theirs, z);
    fmpz_mat_clear(z);
  }
  check_answer(power(s.ours[k], s.power_k), theirs, where + " power");
  fmpq_mat_clear(scratch);
  fmpq_mat_clear(base);
  fmpq_mat_clear(theirs);
}

// The coefficient of x^k of ours (a real part) against FLINT's: equal
// where FLINT's has a 64-bit pair, 1/0 where it has none.
void check_coefficient(const vector& ours, slong k, const fmpq_poly_t theirs,
                       const std::string& what) {
  fmpq_t c;
  fmpq_init(c);
  fmpq_poly_get_coeff_fmpq(c, theirs, k);
  const cnumber z = ours[k];
  const bool right = has_pair(c) ? z.get_i() == 0 && same(z.get_r(), c) : !z.get_r().has_value();
  fmpq_clear(c);
  if (!right) fail(what + " coefficient of x^" + std::to_string(k));
}

bool poly_fits(const fmpq_poly_t p) {
  fmpq_t c;
  fmpq_init(c);
  bool all = true;
  for (slong k = 0; all && k < fmpq_poly_length(p); ++k) {
    fmpq_poly_get_coeff_fmpq(c, p, k);
    all = has_pair(c);
  }
  fmpq_clear(c);
  return all;
}

// Our charpoly against fmpq_mat_charpoly's, coefficient by coefficient;
// fmpz_mat_charpoly's, which the integer rows time, is the same.
void check_charpoly(const suite& s, std::size_t k, const std::string& where) {
  fmpq_poly_t theirs, whole;
  fmpz_poly_t z;
  fmpq_poly_init(theirs);
  fmpq_poly_init(whole);
  fmpz_poly_init(z);
  fmpq_mat_charpoly(theirs, &s.qs[k]);
  if (!s.src.rational) {
    fmpz_mat_charpoly(z, &s.zs[k]);
    fmpq_poly_set_fmpz_poly(whole, z);
    if (!fmpq_poly_equal(whole, theirs)) fail(where + " charpoly: FLINT's two differ");
  }
  const vector ours = charpoly(s.ours[k]);
  if (ours.get_dimention() != s.src.n + 1 || fmpq_poly_length(theirs) != s.src.n + 1) {
    fail(where + " charpoly length");
  }
  for (slong c = 0; c <= s.src.n; ++c) check_coefficient(ours, c, theirs, where + " charpoly");
  fmpz_poly_clear(z);
  fmpq_poly_clear(whole);
  fmpq_poly_clear(theirs);
}

// Our minpoly against fmpq_mat_minpoly's (and fmpz_mat_minpoly's the
// same): equal where every coefficient has a 64-bit pair, else every entry
// of ours 1/0.
void check_minpoly(const suite& s, std::size_t k, const std::string& where) {
  fmpq_poly_t theirs, whole;
  fmpz_poly_t z;
  fmpq_poly_init(theirs);
  fmpq_poly_init(whole);
  fmpz_poly_init(z);
  fmpq_mat_minpoly(theirs, &s.qs[k]);
  if (!s.src.rational) {
    fmpz_mat_minpoly(z, &s.zs[k]);
    fmpq_poly_set_fmpz_poly(whole, z);
    if (!fmpq_poly_equal(whole, theirs)) fail(where + " minpoly: FLINT's two differ");
  }
  const vector ours = minpoly(s.ours[k]);
  if (poly_fits(theirs)) {
    if (ours.get_dimention() != fmpq_poly_length(theirs)) fail(where + " minpoly length");
    for (slong c = 0; c < fmpq_poly_length(theirs); ++c) {
      check_coefficient(ours, c, theirs, where + " minpoly");
    }
  } else {
    if (ours.get_dimention() < 1) fail(where + " minpoly: empty");
    for (const cnumber& c : ours) {
      if (c.get_r().has_value()) fail(where + " minpoly: a value where a coefficient has no pair");
    }
  }
  fmpz_poly_clear(z);
  fmpq_poly_clear(whole);
  fmpq_poly_clear(theirs);
}

// Our eigenvalues against fmpz_poly_factor of fmpz_mat_charpoly: the roots
// of the linear factors and the Gaussian ones of the quadratic factors
// (Gaussian integers, those of a monic whole polynomial), with the factors'
// exponents, in the order of the real parts, then the imaginary ones; and
// the remainder the product of the other factors, coefficient by
// coefficient (too_large where one has no 64-bit pair).
void check_eigenvalues(const suite& s, std::size_t k, const std::string& where) {
  struct root {
    long long re, im, multiplicity;
  };
  std::vector<root> expected;
  fmpz_poly_t c, rest, power;
  fmpz_poly_factor_t factors;
  fmpz_t d, q;
  fmpq_poly_t remainder;
  fmpz_poly_init(c);
  fmpz_poly_init(rest);
  fmpz_poly_init(power);
  fmpz_poly_factor_init(factors);
  fmpz_init(d);
  fmpz_init(q);
  fmpq_poly_init(remainder);
  fmpz_mat_charpoly(c, &s.zs[k]);
  fmpz_poly_factor(factors, c);
  fmpz_poly_one(rest);
  const auto to_long = [&](const fmpz_t z) {
    if (!fmpz_fits_si(z)) fail(where + " eigenvalues: a root past 64 bits");
    return static_cast<long long>(fmpz_get_si(z));
  };
  for (slong t = 0; t < factors->num; ++t) {
    const fmpz_poly_struct* g = factors->p + t;
    const long long m = factors->exp[t];
    const fmpz* g0 = fmpz_poly_get_coeff_ptr(g, 0);
    const fmpz* g1 = fmpz_poly_get_coeff_ptr(g, 1);
    if (!fmpz_is_one(fmpz_poly_lead(g))) fail(where + " eigenvalues: a factor not monic");
    if (fmpz_poly_degree(g) == 1) {
      fmpz_neg(q, g0);
      expected.push_back({to_long(q), 0, m});
      continue;
    }
    if (fmpz_poly_degree(g) == 2) {
      // x^2 + g1 x + g0: the roots (-g1 +- sqrt(g1^2 - 4 g0)) / 2.
      fmpz_mul(d, g1, g1);
      fmpz_submul_ui(d, g0, 4);
      fmpz_neg(d, d);
      if (fmpz_is_square(d)) {
        fmpz_sqrt(d, d);
        if (!fmpz_is_even(g1) || !fmpz_is_even(d)) fail(where + " eigenvalues: a half root");
        fmpz_neg(q, g1);
        fmpz_fdiv_q_2exp(q, q, 1);
        fmpz_fdiv_q_2exp(d, d, 1);
        const long long re = to_long(q);
        const long long im = to_long(d);
        expected.push_back({re, -im, m});
        expected.push_back({re, im, m});
        continue;
      }
    }
    fmpz_poly_pow(power, g, static_cast<ulong>(m));
    fmpz_poly_mul(rest, rest, power);
  }
  std::sort(expected.begin(), expected.end(),
            [](const root& x, const root& y) { return x.re != y.re ? x.re < y.re : x.im < y.im; });
  fmpq_poly_set_fmpz_poly(remainder, rest);
  const eigenvalues_result ours = eigenvalues(s.ours[k]);
  const bool fits_all = poly_fits(remainder);
  if (ours.status != (fits_all ? outcome::exact : outcome::too_large)) {
    fail(where + " eigenvalues status");
  }
  if (ours.values.size() != expected.size()) fail(where + " eigenvalues: how many");
  for (std::size_t t = 0; t < expected.size(); ++t) {
    const eigenvalue& v = ours.values[t];
    if (v.value != cnumber(fraction(expected[t].re), fraction(expected[t].im)) ||
        v.multiplicity != expected[t].multiplicity) {
      fail(where + " eigenvalue #" + std::to_string(t));
    }
  }
  if (ours.remainder.get_dimention() != fmpq_poly_length(remainder)) {
    fail(where + " eigenvalues remainder length");
  }
  for (slong t = 0; t < fmpq_poly_length(remainder); ++t) {
    check_coefficient(ours.remainder, t, remainder, where + " eigenvalues remainder");
  }
  fmpq_poly_clear(remainder);
  fmpz_clear(q);
  fmpz_clear(d);
  fmpz_poly_factor_clear(factors);
  fmpz_poly_clear(power);
  fmpz_poly_clear(rest);
  fmpz_poly_clear(c);
}

// Our rref against fmpq_mat_rref's, entry by entry; for a whole matrix
// fmpz_mat_rref's R / den, which the "flint-fmpz" rows time, is the same.
void check_rref(const suite& s, std::size_t k, const std::string& where) {
  const slong n = s.src.n;
  fmpq_mat_t theirs;
  fmpq_mat_init(theirs, n, n);
  const slong their_rank = fmpq_mat_rref(theirs, &s.qs[k]);
  if (!s.src.rational) {
    fmpz_mat_t r;
    fmpz_t den;
    fmpq_mat_t whole;
    fmpz_mat_init(r, n, n);
    fmpz_init(den);
    fmpq_mat_init(whole, n, n);
    const slong whole_rank = fmpz_mat_rref(r, den, &s.zs[k]);
    fmpq_mat_set_fmpz_mat_div_fmpz(whole, r, den);
    if (whole_rank != their_rank || !fmpq_mat_equal(whole, theirs)) {
      fail(where + " rref: FLINT's two differ");
    }
    fmpq_mat_clear(whole);
    fmpz_clear(den);
    fmpz_mat_clear(r);
  }
  check_answer(rref(s.ours[k]), theirs, where + " rref");
  fmpq_mat_clear(theirs);
}

// Our nullspace against the basis of fmpq_mat_rref's reduced form R: for
// each free column f in turn, 1 at row f and -R[t][f] at the pivot row of
// each nonzero row t; too_large where an entry of that has no 64-bit pair.
// An exact answer also has n - rank columns, a basis = 0 and rank its
// column count, by our own product and rank; and for a whole matrix
// fmpz_mat_nullspace, which its rows time, finds the same nullity.
void check_nullspace(const suite& s, std::size_t k, const std::string& where) {
  const slong n = s.src.n;
  fmpq_mat_t r, basis;
  fmpq_mat_init(r, n, n);
  const slong their_rank = fmpq_mat_rref(r, &s.qs[k]);
  std::vector<slong> pivots;
  std::vector<bool> is_pivot(static_cast<std::size_t>(n), false);
  for (slong t = 0, c = 0; t < their_rank; ++t, ++c) {
    while (fmpq_is_zero(fmpq_mat_entry(r, t, c))) ++c;
    pivots.push_back(c);
    is_pivot[static_cast<std::size_t>(c)] = true;
  }
  fmpq_mat_init(basis, n, n - their_rank);
  for (slong f = 0, column = 0; f < n; ++f) {
    if (is_pivot[static_cast<std::size_t>(f)]) continue;
    fmpq_one(fmpq_mat_entry(basis, f, column));
    for (slong t = 0; t < their_rank; ++t) {
      fmpq_neg(fmpq_mat_entry(basis, pivots[static_cast<std::size_t>(t)], column),
               fmpq_mat_entry(r, t, f));
    }
    ++column;
  }
  if (!s.src.rational) {
    fmpz_mat_t x;
    fmpz_mat_init(x, n, n);
    if (fmpz_mat_nullspace(x, &s.zs[k]) != n - their_rank) {
      fail(where + " nullspace: FLINT's two differ");
    }
    fmpz_mat_clear(x);
  }
  const matrix_result ours = nullspace(s.ours[k]);
  check_answer(ours, basis, where + " nullspace");
  if (ours.status == outcome::exact) {
    const long long columns = ours.value.get_num_cols();
    if (columns != n - their_rank) fail(where + " nullspace: columns");
    if (s.ours[k] * ours.value != matrix(n, columns)) fail(where + " nullspace: a basis != 0");
    if (rank(ours.value) != columns) fail(where + " nullspace: dependent columns");
  }
  fmpq_mat_clear(basis);
  fmpq_mat_clear(r);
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
      matrix into(s.src.n, s.src.n);
      multiply(s.ours[k], s.ours[next], into);
      if (!(into == ours_p)) fail(where + " multiply into a made matrix");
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
    if (s.timed & time_lu) check_lu(s, k, where);
    if ((s.timed & time_adjugate) && !s.src.rational) check_adjugate(s, k, where);
    if (s.timed & time_power) check_power(s, k, where);
    if (s.timed & time_charpoly) check_charpoly(s, k, where);
    if (s.timed & time_minpoly) check_minpoly(s, k, where);
    if (s.timed & time_eigenvalues) check_eigenvalues(s, k, where);
    if (s.timed & time_rref) check_rref(s, k, where);
    if (s.timed & time_nullspace) check_nullspace(s, k, where);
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
template <int S, bool Answers>
void lu_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_lu][Answers]) benchmark::DoNotOptimize(lu(s.ours[k]));
}
template <int S, bool Answers>
void adjugate_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_adjugate][Answers]) {
    benchmark::DoNotOptimize(adjugate(s.ours[k]));
  }
}
template <int S, bool Answers>
void power_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_power][Answers]) {
    benchmark::DoNotOptimize(power(s.ours[k], s.power_k));
  }
}
template <int S, bool Answers>
void charpoly_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_charpoly][Answers]) {
    benchmark::DoNotOptimize(charpoly(s.ours[k]));
  }
}
template <int S, bool Answers>
void minpoly_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_minpoly][Answers]) {
    benchmark::DoNotOptimize(minpoly(s.ours[k]));
  }
}
template <int S, bool Answers>
void eigenvalues_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_eigenvalues][Answers]) {
    benchmark::DoNotOptimize(eigenvalues(s.ours[k]));
  }
}
template <int S, bool Answers>
void rref_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_rref][Answers]) {
    benchmark::DoNotOptimize(rref(s.ours[k]));
  }
}
template <int S, bool Answers>
void nullspace_ours() {
  const suite& s = the<S>();
  for (const std::size_t k : s.picked[split_nullspace][Answers]) {
    benchmark::DoNotOptimize(nullspace(s.ours[k]));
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
// Into a result made once, as FLINT's product rows multiply.
template <int S>
void multiply_ours() {
  const suite& s = the<S>();
  matrix out(s.src.n, s.src.n);
  for (std::size_t k = 0; k < s.src.count; ++k) {
    multiply(s.ours[k], s.ours[(k + 1) % s.src.count], out);
    benchmark::ClobberMemory();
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
// fmpz_mat_fflu, after clearing one common denominator of a rational matrix.
template <int S, bool Answers>
void lu_flint() {
  const suite& s = the<S>();
  lu_work w(s.src.n);
  for (const std::size_t k : s.picked[split_lu][Answers])
    benchmark::DoNotOptimize(fflu_of(s, k, w));
}
// Then l and u in lowest terms, as ours gives them.
template <int S, bool Answers>
void lu_flint_fractions() {
  const suite& s = the<S>();
  lu_work w(s.src.n);
  for (const std::size_t k : s.picked[split_lu][Answers]) lu_fractions(s, k, w);
}
// fmpz_mat_inv alone (B / den = a^-1) where every matrix is invertible; the
// kernels and a minor where one is not.
template <int S, bool Answers>
void adjugate_flint() {
  const suite& s = the<S>();
  const slong n = s.src.n;
  fmpz_mat_t b;
  fmpz_t den;
  fmpz_mat_init(b, n, n);
  fmpz_init(den);
  singular_work w(n);
  for (const std::size_t k : s.picked[split_adjugate][Answers]) {
    if (s.singular[k]) {
      adjugate_singular(b, &s.zs[k], w);
    } else {
      benchmark::DoNotOptimize(fmpz_mat_inv(b, den, &s.zs[k]));
    }
  }
  fmpz_clear(den);
  fmpz_mat_clear(b);
}
// The adjugate itself: fmpz_mat_inv, fmpz_mat_det, and B det / den.
template <int S, bool Answers>
void adjugate_flint_det() {
  const suite& s = the<S>();
  const slong n = s.src.n;
  fmpz_mat_t adj;
  fmpz_t den, det;
  fmpz_mat_init(adj, n, n);
  fmpz_init(den);
  fmpz_init(det);
  singular_work w(n);
  for (const std::size_t k : s.picked[split_adjugate][Answers]) {
    adjugate_exact(adj, &s.zs[k], den, det, w);
  }
  fmpz_clear(det);
  fmpz_clear(den);
  fmpz_mat_clear(adj);
}
template <int S, bool Answers>
void power_flint() {
  const suite& s = the<S>();
  const slong n = s.src.n;
  const auto e = static_cast<ulong>(s.power_k);
  if (s.src.rational) {
    fmpq_mat_t out, base, scratch;
    fmpq_mat_init(out, n, n);
    fmpq_mat_init(base, n, n);
    fmpq_mat_init(scratch, n, n);
    for (const std::size_t k : s.picked[split_power][Answers]) {
      power_rational(out, &s.qs[k], e, base, scratch);
    }
    fmpq_mat_clear(scratch);
    fmpq_mat_clear(base);
    fmpq_mat_clear(out);
    return;
  }
  fmpz_mat_t out;
  fmpz_mat_init(out, n, n);
  for (const std::size_t k : s.picked[split_power][Answers]) fmpz_mat_pow(out, &s.zs[k], e);
  fmpz_mat_clear(out);
}
template <int S, bool Answers>
void charpoly_flint() {
  const suite& s = the<S>();
  fmpq_poly_t c;
  fmpq_poly_init(c);
  for (const std::size_t k : s.picked[split_charpoly][Answers]) fmpq_mat_charpoly(c, &s.qs[k]);
  fmpq_poly_clear(c);
}
// fmpz_mat_charpoly, for a whole matrix.
template <int S, bool Answers>
void charpoly_flint_fmpz() {
  const suite& s = the<S>();
  fmpz_poly_t c;
  fmpz_poly_init(c);
  for (const std::size_t k : s.picked[split_charpoly][Answers]) fmpz_mat_charpoly(c, &s.zs[k]);
  fmpz_poly_clear(c);
}
template <int S, bool Answers>
void minpoly_flint() {
  const suite& s = the<S>();
  fmpq_poly_t c;
  fmpq_poly_init(c);
  for (const std::size_t k : s.picked[split_minpoly][Answers]) fmpq_mat_minpoly(c, &s.qs[k]);
  fmpq_poly_clear(c);
}
template <int S, bool Answers>
void minpoly_flint_fmpz() {
  const suite& s = the<S>();
  fmpz_poly_t c;
  fmpz_poly_init(c);
  for (const std::size_t k : s.picked[split_minpoly][Answers]) fmpz_mat_minpoly(c, &s.zs[k]);
  fmpz_poly_clear(c);
}
// fmpz_mat_charpoly, fmpz_poly_factor, and the roots of the linear factors.
template <int S, bool Answers>
void eigenvalues_flint_factor() {
  const suite& s = the<S>();
  fmpz_poly_t c;
  fmpz_poly_factor_t factors;
  fmpz_poly_init(c);
  fmpz_poly_factor_init(factors);
  std::vector<fmpz> roots(static_cast<std::size_t>(s.src.n));
  for (fmpz& r : roots) fmpz_init(&r);
  for (const std::size_t k : s.picked[split_eigenvalues][Answers]) {
    fmpz_mat_charpoly(c, &s.zs[k]);
    fmpz_poly_factor(factors, c);
    std::size_t found = 0;
    for (slong t = 0; t < factors->num; ++t) {
      if (fmpz_poly_degree(factors->p + t) == 1) {
        fmpz_neg(&roots[found++], fmpz_poly_get_coeff_ptr(factors->p + t, 0));
      }
    }
    benchmark::DoNotOptimize(found);
  }
  for (fmpz& r : roots) fmpz_clear(&r);
  fmpz_poly_factor_clear(factors);
  fmpz_poly_clear(c);
}
template <int S, bool Answers>
void rref_flint() {
  const suite& s = the<S>();
  fmpq_mat_t r;
  fmpq_mat_init(r, s.src.n, s.src.n);
  for (const std::size_t k : s.picked[split_rref][Answers]) {
    benchmark::DoNotOptimize(fmpq_mat_rref(r, &s.qs[k]));
  }
  fmpq_mat_clear(r);
}
// fmpz_mat_rref, for a whole matrix: R and den, R / den the reduced form.
template <int S, bool Answers>
void rref_flint_fmpz() {
  const suite& s = the<S>();
  fmpz_mat_t r;
  fmpz_t den;
  fmpz_mat_init(r, s.src.n, s.src.n);
  fmpz_init(den);
  for (const std::size_t k : s.picked[split_rref][Answers]) {
    benchmark::DoNotOptimize(fmpz_mat_rref(r, den, &s.zs[k]));
  }
  fmpz_clear(den);
  fmpz_mat_clear(r);
}
// fmpz_mat_nullspace for a whole matrix; fmpq_mat_rref alone for a rational
// one, as fmpq_mat has no nullspace.
template <int S, bool Answers>
void nullspace_flint() {
  const suite& s = the<S>();
  const slong n = s.src.n;
  if (s.src.rational) {
    fmpq_mat_t r;
    fmpq_mat_init(r, n, n);
    for (const std::size_t k : s.picked[split_nullspace][Answers]) {
      benchmark::DoNotOptimize(fmpq_mat_rref(r, &s.qs[k]));
    }
    fmpq_mat_clear(r);
    return;
  }
  fmpz_mat_t x;
  fmpz_mat_init(x, n, n);
  for (const std::size_t k : s.picked[split_nullspace][Answers]) {
    benchmark::DoNotOptimize(fmpz_mat_nullspace(x, &s.zs[k]));
  }
  fmpz_mat_clear(x);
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
               family f = family::random, unsigned timed = time_all, long long power_k = 0) {
  if (((timed & time_adjugate) && rational && f != family::rank_one_block) ||
      ((timed & time_eigenvalues) && rational) || ((timed & time_power) && power_k <= 0)) {
    fail(name + ": adjugate or eigenvalues of a rational suite, or power to an exponent below 1");
  }
  suite s;
  s.name = name;
  s.timed = timed;
  s.power_k = power_k;
  s.src = make(n, below, rational, gaussian, 500 + static_cast<unsigned>(S), f);
  s.ours = ours_of(s.src);
  // The rank-one blocks' adjugate is known, E_00; FLINT 2.9 has no rational
  // adjugate to check it by.
  for (std::size_t k = 0; f == family::rank_one_block && (timed & time_adjugate) && k < s.src.count;
       ++k) {
    const matrix_result adj = adjugate(s.ours[k]);
    matrix e00(n, n);
    e00.set_entry(0, 0, cnumber(1, 0));
    if (adj.status == outcome::exact && !(adj.value == e00)) fail(name + " adjugate");
  }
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
    if (timed & time_lu) {
      s.picked[split_lu][lu(s.ours[k]).status != outcome::too_large].push_back(k);
    }
    if (timed & time_adjugate) {
      s.picked[split_adjugate][adjugate(s.ours[k]).status != outcome::too_large].push_back(k);
    }
    if (timed & time_power) {
      s.picked[split_power][power(s.ours[k], power_k).status != outcome::too_large].push_back(k);
    }
    // A polynomial answers where every coefficient has a value.
    const auto all_values = [](const vector& v) {
      bool all = v.get_dimention() > 0;
      for (const cnumber& c : v) all = all && c.has_value();
      return all;
    };
    if (timed & time_charpoly) {
      s.picked[split_charpoly][all_values(charpoly(s.ours[k]))].push_back(k);
    }
    if (timed & time_minpoly) {
      s.picked[split_minpoly][all_values(minpoly(s.ours[k]))].push_back(k);
    }
    if (timed & time_eigenvalues) {
      s.picked[split_eigenvalues][eigenvalues(s.ours[k]).status == outcome::exact].push_back(k);
    }
    if (timed & time_rref) {
      s.picked[split_rref][rref(s.ours[k]).status != outcome::too_large].push_back(k);
    }
    if (timed & time_nullspace) {
      s.picked[split_nullspace][nullspace(s.ours[k]).status != outcome::too_large].push_back(k);
    }
  }
  const auto items = static_cast<long long>(s.src.count);
  std::size_t counts[split_count][2];
  for (int which = 0; which < split_count; ++which) {
    for (int answers = 0; answers < 2; ++answers)
      counts[which][answers] = s.picked[which][answers].size();
  }
#ifdef EXACT_LINALG_HAVE_FLINT
  // FLINT's adjugate row is fmpz_mat_inv only where every matrix is invertible.
  bool any_singular = false;
  for (const bool z : s.singular) any_singular = any_singular || z;
#endif
  suites().push_back(std::move(s));
  // A split kernel's rows: "kernel/lib/name" over the calls that answer,
  // "kernel/lib/name-no-answer" over the others, each where there are any.
  const auto add_split = [&](unsigned kernel, int which, const std::string& what, void (*answers)(),
                             void (*none)()) {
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
  add_split(time_lu, split_lu, "lu/ours/", lu_ours<S, true>, lu_ours<S, false>);
  add_split(time_adjugate, split_adjugate, "adjugate/ours/", adjugate_ours<S, true>,
            adjugate_ours<S, false>);
  add_split(time_power, split_power, "power/ours/", power_ours<S, true>, power_ours<S, false>);
  add_split(time_charpoly, split_charpoly, "charpoly/ours/", charpoly_ours<S, true>,
            charpoly_ours<S, false>);
  add_split(time_minpoly, split_minpoly, "minpoly/ours/", minpoly_ours<S, true>,
            minpoly_ours<S, false>);
  add_split(time_eigenvalues, split_eigenvalues, "eigenvalues/ours/", eigenvalues_ours<S, true>,
            eigenvalues_ours<S, false>);
  add_split(time_rref, split_rref, "rref/ours/", rref_ours<S, true>, rref_ours<S, false>);
  add_split(time_nullspace, split_nullspace, "nullspace/ours/", nullspace_ours<S, true>,
            nullspace_ours<S, false>);
  if (!rational && (timed & time_rank)) bench::add("rank/ours/" + name, rank_ours<S>, items);
  if (timed & time_product) {
    bench::add("product/ours/" + name, product_ours<S>, items);
    bench::add("multiply/ours/" + name, multiply_ours<S>, items);
  }
#ifdef EXACT_LINALG_HAVE_FLINT
  if (gaussian) return;
  add_split(time_det, split_det, "det/flint/", det_flint<S, true>, det_flint<S, false>);
  add_split(time_inverse, split_inverse, "inverse/flint/", inverse_flint<S, true>,
            inverse_flint<S, false>);
  add_split(time_solve, split_solve, "solve/flint/", solve_flint<S, true>, solve_flint<S, false>);
  add_split(time_lu, split_lu, "lu/flint/", lu_flint<S, true>, lu_flint<S, false>);
  add_split(time_lu, split_lu, "lu/flint-fractions/", lu_flint_fractions<S, true>,
            lu_flint_fractions<S, false>);
  if (!rational) {
    add_split(time_adjugate, split_adjugate,
              any_singular ? "adjugate/flint-kernels/" : "adjugate/flint/", adjugate_flint<S, true>,
              adjugate_flint<S, false>);
  }
  if (!any_singular && !rational) {
    add_split(time_adjugate, split_adjugate, "adjugate/flint-det/", adjugate_flint_det<S, true>,
              adjugate_flint_det<S, false>);
  }
  add_split(time_power, split_power, "power/flint/", power_flint<S, true>, power_flint<S, false>);
  add_split(time_charpoly, split_charpoly, "charpoly/flint/", charpoly_flint<S, true>,
            charpoly_flint<S, false>);
  add_split(time_minpoly, split_minpoly, "minpoly/flint/", minpoly_flint<S, true>,
            minpoly_flint<S, false>);
  if (!rational) {
    add_split(time_charpoly, split_charpoly, "charpoly/flint-fmpz/", charpoly_flint_fmpz<S, true>,
              charpoly_flint_fmpz<S, false>);
    add_split(time_minpoly, split_minpoly, "minpoly/flint-fmpz/", minpoly_flint_fmpz<S, true>,
              minpoly_flint_fmpz<S, false>);
  }
  add_split(time_eigenvalues, split_eigenvalues, "eigenvalues/flint-factor/",
            eigenvalues_flint_factor<S, true>, eigenvalues_flint_factor<S, false>);
  add_split(time_rref, split_rref, "rref/flint/", rref_flint<S, true>, rref_flint<S, false>);
  if (!rational) {
    add_split(time_rref, split_rref, "rref/flint-fmpz/", rref_flint_fmpz<S, true>,
              rref_flint_fmpz<S, false>);
  }
  add_split(time_nullspace, split_nullspace,
            rational ? "nullspace/flint-rref/" : "nullspace/flint/", nullspace_flint<S, true>,
            nullspace_flint<S, false>);
  if (!rational && (timed & time_rank)) bench::add("rank/flint/" + name, rank_flint<S>, items);
  if (timed & time_product) {
    bench::add("product/flint/" + name, product_flint<S>, items);
    if (!rational) bench::add("product/flint-fresh/" + name, product_flint_fresh<S>, items);
    // The same calls, beside multiply into a made matrix.
    bench::add("multiply/flint/" + name, product_flint<S>, items);
  }
#endif
}

// The powers of one size: to k = 8 and k = 64, of the whole bidiagonal
// matrix (every entry of a^64 a binomial coefficient, below 2^63 up to
// n = 32) and the whole unit tridiagonal one (a^64 past 2^63), then of their
// rational forms (1/2 off the diagonal; a^64 of the tridiagonal one has
// denominators past 2^63).
template <int S>
void add_powers(long long n) {
  const std::string size = "-n" + std::to_string(n);
  add_suite<S>("bidiagonal" + size + "-k8", n, 0, false, false, family::bidiagonal, time_power, 8);
  add_suite<S + 1>("bidiagonal" + size + "-k64", n, 0, false, false, family::bidiagonal, time_power,
                   64);
  add_suite<S + 2>("unit-tridiagonal" + size + "-k8", n, 0, false, false, family::unit_tridiagonal,
                   time_power, 8);
  add_suite<S + 3>("unit-tridiagonal" + size + "-k64", n, 0, false, false, family::unit_tridiagonal,
                   time_power, 64);
  add_suite<S + 4>("half-bidiagonal" + size + "-k8", n, 0, true, false, family::bidiagonal,
                   time_power, 8);
  add_suite<S + 5>("half-bidiagonal" + size + "-k64", n, 0, true, false, family::bidiagonal,
                   time_power, 64);
  add_suite<S + 6>("half-tridiagonal" + size + "-k8", n, 0, true, false, family::unit_tridiagonal,
                   time_power, 8);
  add_suite<S + 7>("half-tridiagonal" + size + "-k64", n, 0, true, false, family::unit_tridiagonal,
                   time_power, 64);
}

}  // namespace

int main(int argc, char** argv) {
  suites().reserve(87);
  const unsigned polynomials = time_charpoly | time_minpoly;
  const unsigned spectral = polynomials | time_eigenvalues;
  const unsigned reduced = time_rref | time_nullspace;
  add_suite<0>("int9-n4", 4, 10, false, false, family::random, time_all | spectral | reduced);
  add_suite<1>("int9-n8", 8, 10, false, false, family::random, time_all | spectral | reduced);
  add_suite<2>("int9-n12", 12, 10, false, false);
  add_suite<3>("int9-n16", 16, 10, false, false, family::random, time_all | spectral | reduced);
  add_suite<4>("rational-n4", 4, 10, true, false, family::random, time_all | time_lu | reduced);
  add_suite<5>("rational-n8", 8, 10, true, false, family::random, time_all | time_lu | reduced);
  add_suite<6>("gaussian-n4", 4, 10, true, true);
  add_suite<7>("gaussian-n8", 8, 10, true, true);
  // Families whose answers fit at every size; the determinant of large
  // ones is left out, as it still goes through the fraction-free elimination.
  const unsigned modular = time_inverse | time_solve | time_rank;
  const unsigned factors = time_lu | time_adjugate;
  add_suite<8>("unimodular-n16", 16, 0, false, false, family::unimodular,
               modular | time_det | factors | polynomials | reduced);
  add_suite<9>("unimodular-n32", 32, 0, false, false, family::unimodular,
               modular | time_det | factors | polynomials | reduced);
  add_suite<10>("unimodular-n64", 64, 0, false, false, family::unimodular,
                modular | time_det | factors | polynomials | reduced);
  add_suite<11>("unimodular-n100", 100, 0, false, false, family::unimodular, modular);
  add_suite<12>("tridiagonal-n64", 64, 0, false, false, family::tridiagonal,
                modular | time_det | time_lu | reduced);
  add_suite<13>("tridiagonal-n128", 128, 0, false, false, family::tridiagonal, modular | time_lu);
  add_suite<14>("tridiagonal-n256", 256, 0, false, false, family::tridiagonal, modular | time_lu);
  add_suite<15>("deficient-n32", 32, 0, false, false, family::deficient,
                time_det | time_rank | time_inverse | time_solve | time_adjugate | reduced);
  add_suite<16>("deficient-n64", 64, 0, false, false, family::deficient,
                time_det | time_rank | time_inverse | time_solve | reduced);
  add_suite<17>("deficient-n300", 300, 0, false, false, family::deficient, time_rank);
  add_suite<18>("unimodular-n8", 8, 0, false, false, family::unimodular, factors | polynomials);
  add_suite<19>("deficient-n8", 8, 0, false, false, family::deficient, time_adjugate);
  add_suite<20>("deficient-n16", 16, 0, false, false, family::deficient, time_adjugate);
  add_powers<21>(4);
  add_powers<29>(8);
  add_powers<37>(16);
  add_powers<45>(32);
  // The characteristic and minimal polynomials of the random matrices past
  // n = 16 (whose constant terms are past 2^63) and of the smallest
  // unimodular ones; those and the eigenvalues of the diagonalizable ones.
  add_suite<53>("int9-n32", 32, 10, false, false, family::random, polynomials);
  add_suite<54>("int9-n64", 64, 10, false, false, family::random, polynomials);
  add_suite<55>("unimodular-n4", 4, 0, false, false, family::unimodular, polynomials);
  add_suite<56>("diagonalizable-n4", 4, 0, false, false, family::diagonalizable, spectral);
  add_suite<57>("diagonalizable-n8", 8, 0, false, false, family::diagonalizable, spectral);
  add_suite<58>("diagonalizable-n16", 16, 0, false, false, family::diagonalizable, spectral);
  add_suite<59>("diagonalizable-n32", 32, 0, false, false, family::diagonalizable, spectral);
  add_suite<60>("diagonalizable-n64", 64, 0, false, false, family::diagonalizable, spectral);
  // Sparse matrices, most of them singular at these sizes, and sparse
  // unimodular ones.
  const unsigned sparse_kernels =
      time_det | time_inverse | time_solve | time_rank | time_rref | time_nullspace;
  add_suite<61>("sparse-n16", 16, 0, false, false, family::sparse, sparse_kernels);
  add_suite<62>("sparse-n32", 32, 0, false, false, family::sparse, sparse_kernels);
  add_suite<63>("unimodular-sparse-n100", 100, 0, false, false, family::unimodular_sparse,
                sparse_kernels);
  // The last row the sum of the first two, of 60-bit entries.
  add_suite<64>("wide-deficient-n30", 30, 0, false, false, family::wide_deficient, time_rank);
  // The smallest whole matrices.
  add_suite<65>("int9-n2", 2, 10, false, false, family::random, time_all | reduced);
  // Rank n - 1 with every (n - 1)-minor a multiple of the first word prime,
  // and the same matrices without that.
  add_suite<66>("divisible-minors-n300", 300, 0, false, false, family::divisible_minors, modular);
  add_suite<67>("coprime-minors-n300", 300, 0, false, false, family::coprime_minors, modular);
  // Many wide denominators, each in a row of its own, over small answers.
  // Their minimal polynomials are left out: fmpq_mat_minpoly takes 3 s a
  // matrix at n = 20, a minute a suite, beyond what a smoke run can wait for.
  add_suite<68>("wide-triangular-n20", 20, 0, true, false, family::wide_triangular, time_charpoly);
  add_suite<69>("wide-triangular-n22", 22, 0, true, false, family::wide_triangular, time_charpoly);
  add_suite<70>("rank-one-block-n40", 40, 0, true, false, family::rank_one_block, time_adjugate);
  add_suite<71>("rank-one-block-n80", 80, 0, true, false, family::rank_one_block, time_adjugate);
  add_suite<72>("rank-one-block-n120", 120, 0, true, false, family::rank_one_block, time_adjugate);
  add_suite<73>("rank-one-block-n190", 190, 0, true, false, family::rank_one_block, time_adjugate);
  // The products of rectangles, of ranks n - 1, n/2, n/4 and 16; inverse
  // and solve of the middle ones.
  const unsigned singular = time_rank | time_inverse | time_solve;
  add_suite<74>("rectangles-n64-r63", 64, 63, false, false, family::rectangles, time_rank);
  add_suite<75>("rectangles-n64-r32", 64, 32, false, false, family::rectangles, singular);
  add_suite<76>("rectangles-n64-r16", 64, 16, false, false, family::rectangles, time_rank);
  add_suite<77>("rectangles-n300-r299", 300, 299, false, false, family::rectangles, time_rank);
  add_suite<78>("rectangles-n300-r150", 300, 150, false, false, family::rectangles,
                singular | time_det);
  add_suite<79>("rectangles-n300-r75", 300, 75, false, false, family::rectangles, time_rank);
  add_suite<80>("rectangles-n300-r16", 300, 16, false, false, family::rectangles, time_rank);
  add_suite<81>("generic-rectangles-n64-r32", 64, 32, false, false, family::generic_rectangles,
                time_rank);
  add_suite<82>("generic-rectangles-n300-r150", 300, 150, false, false, family::generic_rectangles,
                time_rank);
  // At n = 1000 only with EXACT_LINALG_BENCH_LARGE set: FLINT's determinant
  // there takes half a minute a call, its solve twenty seconds.
  if (std::getenv("EXACT_LINALG_BENCH_LARGE") != nullptr) {
    add_suite<83>("rectangles-n1000-r999", 1000, 999, false, false, family::rectangles, time_rank);
    add_suite<84>("rectangles-n1000-r500", 1000, 500, false, false, family::rectangles,
                  singular | time_det);
    add_suite<85>("rectangles-n1000-r250", 1000, 250, false, false, family::rectangles, time_rank);
    add_suite<86>("rectangles-n1000-r16", 1000, 16, false, false, family::rectangles, time_rank);
  }
#ifndef EXACT_LINALG_HAVE_FLINT
  std::printf("FLINT not found: ours alone\n");
#endif
  const int status = bench::main(argc, argv);
#ifdef EXACT_LINALG_HAVE_FLINT
  for (suite& s : suites()) {
    for (auto& z : s.zs) fmpz_mat_clear(&z);
    for (auto& q : s.qs) fmpq_mat_clear(&q);
    for (auto& r : s.qrights) fmpq_mat_clear(&r);
  }
#endif
  return status;
}
