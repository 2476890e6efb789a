// The LU factorization p a = l u that elimination by hand finds: columns
// left to right, the first row (at or below the current one) with a
// nonzero entry in the column as the pivot, rows below it cleared; l unit
// lower triangular with the multipliers, u in row echelon form.
//
// Real matrices are eliminated fraction-free first, in 64 bits and, for
// small ones, in 128; where that gives up, small matrices are eliminated
// in exact fractions, each step checked. Larger ones, and small ones where
// a step has no pair, modulo word primes:
// each prime runs the same elimination, the primes that find the most
// pivots, earliest, and the earliest rows for them agree on the candidate's
// shape, and two of them rebuild its entries. The candidate is then checked
// exactly: where p a = l u holds with the shapes above, it is the hand
// elimination's. (Column s < rank of l and row s of u are fixed by p a and
// the pivot columns, column c_s of p a being sum_{t <= s} l_t u_t[c_s]; so
// at step s a row q passed over had, over the rationals too, the entry
// l[q][s] u[s][c_s] = 0 there, and the rule picks the same rows.) A failed
// check, or primes that do not agree, prove that the factors have an entry
// with no 64-bit pair (see lu_by_residues).
#ifndef EXACT_LINALG_ALGEBRA_LU_HPP
#define EXACT_LINALG_ALGEBRA_LU_HPP

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <numeric>
#include <type_traits>
#include <utility>

#include "../fractions/fractions.hpp"
#include "../matrices/matrix.hpp"
#include "buffer.hpp"
#include "elimination.hpp"
#include "integer_image.hpp"
#include "modular_elimination.hpp"
#include "outcome.hpp"
#include "rank_modular.hpp"

namespace exact_linalg::detail {

// The shape of an elimination: for each pivot its column and the row
// (counted from the current one) it was found in, and the final order of
// the rows (order[q] is the row of a that ends as row q).
struct lu_shape {
  buffer<long long> pivots;
  buffer<long long> chosen;
  buffer<long long> order;
};

inline bool operator==(const lu_shape& x, const lu_shape& y) {
  return x.pivots == y.pivots && x.chosen == y.chosen && x.order == y.order;
}

// Whether `better` comes from a prime closer to the truth than `worse`:
// more pivots, or as many and the earliest columns, then the earliest rows.
// A prime only ever misses a nonzero entry, which moves a pivot later.
inline bool better_shape(const lu_shape& better, const lu_shape& worse) {
  if (better.pivots.size() != worse.pivots.size()) {
    return better.pivots.size() > worse.pivots.size();
  }
  if (better.pivots != worse.pivots) return better.pivots < worse.pivots;
  return better.chosen < worse.chosen;
}

// The hand elimination's walk over the rows x cols entries in u (T{} is
// 0), with l (rows x rows) holding what is found below the diagonal: for
// each column, the first row at or below the current one r with a nonzero
// entry there becomes row r (u's and l's rows swapped with it, and the
// order), then clear(r, c) clears the rows below; false where clear gives
// up. The shape records every step.
template <class Array, class Clear>
bool eliminate_by_hand(Array& u, Array& l, long long rows, long long cols, lu_shape& shape,
                       const Clear& clear) {
  using T = typename Array::value_type;
  l.assign(static_cast<std::size_t>(rows * rows), T{});
  const auto steps = static_cast<std::size_t>(rows < cols ? rows : cols);
  shape.pivots.clear();
  shape.pivots.reserve(steps);
  shape.chosen.clear();
  shape.chosen.reserve(steps);
  shape.order.resize(static_cast<std::size_t>(rows));
  std::iota(shape.order.begin(), shape.order.end(), 0LL);
  const auto at = [](long long i, long long j, long long width) {
    return static_cast<std::size_t>(i * width + j);
  };
  long long r = 0;
  for (long long c = 0; c < cols && r < rows; ++c) {
    long long k = r;
    while (k < rows && u[at(k, c, cols)] == T{}) ++k;
    if (k == rows) continue;
    if (k != r) {
      for (long long j = c; j < cols; ++j) std::swap(u[at(k, j, cols)], u[at(r, j, cols)]);
      for (long long j = 0; j < r; ++j) std::swap(l[at(k, j, rows)], l[at(r, j, rows)]);
      std::swap(shape.order[static_cast<std::size_t>(k)], shape.order[static_cast<std::size_t>(r)]);
    }
    if (!clear(r, c)) return false;
    shape.pivots.push_back(c);
    shape.chosen.push_back(k - r);
    ++r;
  }
  return true;
}

// The elimination of the rows x cols forms in u, in place, with the
// multipliers into l (rows x rows, row-major, below the diagonal).
inline void lu_modulo(buffer<std::uint64_t>& u, long long rows, long long cols,
                      const word_modulus& p, buffer<std::uint64_t>& l, lu_shape& shape) {
  const auto at = [cols](long long i, long long j) {
    return static_cast<std::size_t>(i * cols + j);
  };
  eliminate_by_hand(u, l, rows, cols, shape, [&](long long r, long long c) {
    const std::uint64_t scale = p.inverse(u[at(r, c)]);
    for (long long i = r + 1; i < rows; ++i) {
      const std::uint64_t entry = u[at(i, c)];
      if (entry == 0) continue;
      const std::uint64_t factor = p.multiply(entry, scale);
      l[static_cast<std::size_t>(i * rows + r)] = factor;
      for (long long j = c; j < cols; ++j) {
        u[at(i, j)] = p.subtract(u[at(i, j)], p.multiply(factor, u[at(r, j)]));
      }
    }
    return true;
  });
}

// The inverse of the unit lower triangular n x n forms in l (the diagonal
// not stored), appended to out.
inline void append_lower_inverse(const buffer<std::uint64_t>& l, long long n, const word_modulus& p,
                                 buffer<std::uint64_t>& out) {
  const std::size_t base = out.size();
  out.resize(base + static_cast<std::size_t>(n * n), 0);
  std::uint64_t* const w = out.data() + base;
  for (long long i = 0; i < n; ++i) {
    w[i * n + i] = p.one();
    // Row i of w: -sum_{k < i} l[i][k] w[k][:], the rows k < i being done.
    for (long long k = 0; k < i; ++k) {
      const std::uint64_t factor = l[static_cast<std::size_t>(i * n + k)];
      if (factor == 0) continue;
      for (long long j = 0; j <= k; ++j) {
        w[i * n + j] = p.subtract(w[i * n + j], p.multiply(factor, w[k * n + j]));
      }
    }
  }
}

// The frame of a factorization: the permutation from the row order, l's
// unit diagonal, u zero; too_large where the heap has no room for them.
inline lu_result lu_frame(const buffer<long long>& order, long long cols) {
  const auto rows = static_cast<long long>(order.size());
  lu_result out{outcome::exact, matrix(rows, rows), matrix(rows, rows), matrix(rows, cols)};
  if (!has_shape(out.p, rows, rows) || !has_shape(out.l, rows, rows) ||
      !has_shape(out.u, rows, cols)) {
    return lu_result{outcome::too_large, matrix(0, 0), matrix(0, 0), matrix(0, 0)};
  }
  for (long long q = 0; q < rows; ++q) {
    out.p.set_entry(q, order[static_cast<std::size_t>(q)], cnumber(1, 0));
    out.l.set_entry(q, q, cnumber(1, 0));
  }
  return out;
}

// The three matrices of a factorization: the frame, the multipliers below
// l's diagonal, the echelon rows.
inline lu_result lu_matrices(const buffer<long long>& order, long long cols,
                             const buffer<cnumber>& l, const buffer<cnumber>& u) {
  const auto rows = static_cast<long long>(order.size());
  lu_result out = lu_frame(order, cols);
  if (out.status != outcome::exact) return out;
  for (long long q = 0; q < rows; ++q) {
    for (long long j = 0; j < q; ++j)
      out.l.set_entry(q, j, l[static_cast<std::size_t>(q * rows + j)]);
    for (long long j = 0; j < cols; ++j)
      out.u.set_entry(q, j, u[static_cast<std::size_t>(q * cols + j)]);
  }
  return out;
}

// (num n) / (den d) as a fraction, for num and den of 128 bits (den not 0)
// and n, d >= 1; 1/0 where it has no 64-bit pair. The four terms are
// cleared of their common factors two by two (num with den and with d, n
// with den and with d), which leaves the two products coprime; each then
// has a pair only where both its terms fit 64 bits.
inline fraction ratio_of_products(int128 num, std::uint64_t n, int128 den, std::uint64_t d) {
  if (num == 0) return fraction();
  const bool negative = (num < 0) != (den < 0);
  uint128 a = num < 0 ? -static_cast<uint128>(num) : static_cast<uint128>(num);
  uint128 b = den < 0 ? -static_cast<uint128>(den) : static_cast<uint128>(den);
  const uint128 g = gcd_128(a, b);
  a /= g;
  b /= g;
  const std::uint64_t g_ad = gcd(static_cast<std::uint64_t>(a % d), d);
  a /= g_ad;
  d /= g_ad;
  const std::uint64_t g_bn = gcd(static_cast<std::uint64_t>(b % n), n);
  b /= g_bn;
  n /= g_bn;
  const std::uint64_t g_nd = gcd(n, d);
  n /= g_nd;
  d /= g_nd;
  if ((a >> 64) != 0 || (b >> 64) != 0) return fraction(1, 0);
  return fraction_parts::make(negative, a * n, b * d);
}

// What a fraction-free pass found: the factors, proof that one of their
// entries has no 64-bit pair, or nothing (a value left the ring).
enum class lu_pass { answered, no_pair, gave_up };

// The elimination fraction-free (Bareiss's) in the ring R of the whole
// rows x cols entries in m, each row of a multiplied by its denominators'
// least common multiple d_i (multiples, empty where every d_i is 1), into
// out. Before step s every row at or below s holds D_s times its entries
// in exact elimination (D_s the product of the pivots so far, a minor;
// D_0 = 1), so row s of u is the held row over D_s and the multiplier
// l[i][s] is the held entry over the held pivot. The multiples leave the
// shape as it is (they keep every 0 and nonzero), and p diag(d) a = S p a
// = L U, S the multiples in the rows' final order, gives p a = (S^-1 L S)
// (S^-1 U). These are the hand elimination's factors exactly, so one entry
// with no pair proves that they have none.
template <class R>
lu_pass lu_fraction_free(buffer<typename R::value>& m, const buffer<std::uint64_t>& multiples,
                         long long rows, long long cols, lu_result& out) {
  using value = typename R::value;
  buffer<value> l;
  lu_shape shape;
  buffer<value> pivots;    // the held pivot of each step
  buffer<value> divisors;  // D_s
  pivots.reserve(static_cast<std::size_t>(rows < cols ? rows : cols));
  divisors.reserve(pivots.capacity() + 1);
  divisors.push_back(R::one());
  const auto at = [cols](long long i, long long j) {
    return static_cast<std::size_t>(i * cols + j);
  };
  const bool fits = eliminate_by_hand(m, l, rows, cols, shape, [&](long long r, long long c) {
    const value& pivot = m[at(r, c)];
    const typename R::divider d = R::make_divider(divisors.back());
    for (long long i = r + 1; i < rows; ++i) {
      const value factor = m[at(i, c)];
      l[static_cast<std::size_t>(i * rows + r)] = factor;
      m[at(i, c)] = R::zero();
      for (long long j = c + 1; j < cols; ++j) {
        if (!held_update<R>(pivot, m[at(i, j)], factor, m[at(r, j)], d, m[at(i, j)])) return false;
      }
    }
    pivots.push_back(pivot);
    divisors.push_back(pivot);
    return true;
  });
  if (!fits) return lu_pass::gave_up;
  const auto r = static_cast<long long>(pivots.size());
  // d of the row that ends as row q.
  const auto multiple = [&](long long q) -> std::uint64_t {
    return multiples.empty()
               ? 1
               : multiples[static_cast<std::size_t>(shape.order[static_cast<std::size_t>(q)])];
  };
  // num times n over den times d, as a fraction; 1/0 where it has no pair.
  const auto over = [](const value& num, std::uint64_t n, const value& den, std::uint64_t d) {
    if constexpr (std::is_same_v<R, ring_64>) {
      const fraction f(num, den);
      return n == 1 && d == 1 ? f
                              : f * fraction(static_cast<long long>(n), static_cast<long long>(d));
    } else {
      return ratio_of_products(num, n, den, d);
    }
  };
  // Written straight into the factors: their zeros are the frame's.
  lu_result found = lu_frame(shape.order, cols);
  if (found.status != outcome::exact) {
    out = std::move(found);
    return lu_pass::answered;
  }
  for (long long q = 0; q < rows; ++q) {
    for (long long s = 0; s < q && s < r; ++s) {
      const value& v = l[static_cast<std::size_t>(q * rows + s)];
      if (R::is_zero(v)) continue;
      const fraction f = over(v, multiple(s), pivots[static_cast<std::size_t>(s)], multiple(q));
      if (!f.has_value()) return lu_pass::no_pair;
      found.l.set_entry(q, s, cnumber(f, fraction()));
    }
    if (q >= r) continue;  // the rows past the rank are 0
    for (long long j = 0; j < cols; ++j) {
      const value& v = m[at(q, j)];
      if (R::is_zero(v)) continue;
      const fraction f = over(v, 1, divisors[static_cast<std::size_t>(q)], multiple(q));
      if (!f.has_value()) return lu_pass::no_pair;
      found.u.set_entry(q, j, cnumber(f, fraction()));
    }
  }
  out = std::move(found);
  return lu_pass::answered;
}

// Up to this many rows and columns a real matrix whose values leave 64 bits
// is eliminated fraction-free again in 128 bits before the primes. Where
// that pass finishes it decides (the factors, or proof that they have no
// pair); where a value leaves 128 bits its time is added to the primes'.
// Measured per matrix (g++ -O3, 20 matrices of each kind), the 128-bit pass
// against the primes: on parts p/q with |p|, q <= 9, 9.3 against 32 us at
// 8 x 8 (all decided), 13.4 against 21 at 10 x 10 (all), 17.8 against 27 at
// 12 x 12 (11 of 20), 32 against 46 at 16 x 16 (none); on whole entries in
// [-99, 99], 17.9 against 20 at 12 x 12 (all), 35 against 35 at 16 x 16.
constexpr long long wide_lu_limit = 12;

// The fraction-free elimination of a real matrix: in 64 bits, then, where
// a value leaves them and the matrix is small, in 128; gave_up also where
// an entry is not real or a row's multiple leaves 64 bits.
inline lu_pass lu_whole(const matrix& a, lu_result& out) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  std::size_t size = 0;
  if (!checked_size(rows, cols, size) || !checked_size(rows, rows, size)) return lu_pass::gave_up;
  buffer<long long> m(static_cast<std::size_t>(rows * cols));
  buffer<std::uint64_t> multiples;  // d_i, none where every entry is whole
  const auto load = [&] {
    std::uint64_t largest = 0;
    if (whole_entries(a, m.data(), largest)) return true;
    multiples.resize(static_cast<std::size_t>(rows));
    m.assign(m.size(), 0);
    return cleared_matrix(a, m.data(), multiples.data(), static_cast<std::uint64_t>(LLONG_MAX));
  };
  if (!load()) return lu_pass::gave_up;
  const lu_pass narrow = lu_fraction_free<ring_64>(m, multiples, rows, cols, out);
  if (narrow != lu_pass::gave_up || rows > wide_lu_limit || cols > wide_lu_limit) return narrow;
  // The 64-bit pass left m half eliminated: loaded again, and widened.
  load();
  buffer<int128> wide(m.begin(), m.end());
  return lu_fraction_free<ring_128>(wide, multiples, rows, cols, out);
}

// The elimination in exact fractions; too_large where a step's value has
// no 64-bit pair.
inline lu_result lu_exact(const matrix& a) {
  const auto none = [] {
    return lu_result{outcome::too_large, matrix(0, 0), matrix(0, 0), matrix(0, 0)};
  };
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  std::size_t size = 0;
  if (!checked_size(rows, cols, size) || !checked_size(rows, rows, size)) return none();
  buffer<cnumber> u(static_cast<std::size_t>(rows * cols));
  buffer<cnumber> l;
  lu_shape shape;
  const auto at = [cols](long long i, long long j) {
    return static_cast<std::size_t>(i * cols + j);
  };
  for (long long i = 0; i < rows; ++i) {
    for (long long j = 0; j < cols; ++j) u[at(i, j)] = a.get_entry(i, j);
  }
  const bool fits = eliminate_by_hand(u, l, rows, cols, shape, [&](long long r, long long c) {
    const cnumber pivot = u[at(r, c)];
    for (long long i = r + 1; i < rows; ++i) {
      if (u[at(i, c)] == 0) continue;
      const cnumber factor = u[at(i, c)] / pivot;
      if (!factor.has_value()) return false;
      l[static_cast<std::size_t>(i * rows + r)] = factor;
      u[at(i, c)] = cnumber(0, 0);
      for (long long j = c + 1; j < cols; ++j) {
        if (u[at(r, j)] == 0) continue;
        const cnumber v = u[at(i, j)] - factor * u[at(r, j)];
        if (!v.has_value()) return false;
        u[at(i, j)] = v;
      }
    }
    return true;
  });
  if (!fits) return none();
  return lu_matrices(shape.order, cols, l, u);
}

// One prime's elimination: its shape and the residues (below the prime) of
// the parts of l's and u's entries. False where the prime divides a
// denominator, or the two images of a Gaussian matrix differ in shape.
struct lu_residues {
  std::uint64_t prime = 0;
  lu_shape shape;
  buffer<std::uint64_t> re;  // l's entries, u's, then those of l's inverse
  buffer<std::uint64_t> im;
};

inline bool lu_at_prime(const matrix& a, bool gaussian, const residue_field& field,
                        lu_residues& out) {
  const word_modulus& p = field.mod;
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  buffer<std::uint64_t> u, l;
  if (!residues_of(a, field, false, u)) return false;
  lu_modulo(u, rows, cols, p, l, out.shape);
  out.prime = p.modulus();
  buffer<std::uint64_t> first = l;
  first.append(u.begin(), u.end());
  append_lower_inverse(l, rows, p, first);
  if (!gaussian) {
    parts_of_images(field, first, nullptr, out.re, out.im);
    return true;
  }
  lu_shape other_shape;
  if (!residues_of(a, {p, p.subtract(0, field.root_of_minus_one)}, false, u)) return false;
  lu_modulo(u, rows, cols, p, l, other_shape);
  if (!(other_shape == out.shape)) return false;
  buffer<std::uint64_t> second = l;
  second.append(u.begin(), u.end());
  append_lower_inverse(l, rows, p, second);
  parts_of_images(field, first, &second, out.re, out.im);
  return true;
}

// The candidate from two primes' residues, checked as below; false where a
// part does not rebuild or the check fails.
inline bool lu_from_images(const matrix& a, bool gaussian, const lu_residues& best,
                           const lu_residues& agreeing, lu_result& out) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  // l, u and l's inverse w, each run of parts that share a denominator
  // (a column of l, a row of u or w: the leading minor of the pivots so
  // far) rebuilt as one.
  const auto l_count = static_cast<std::size_t>(rows * rows);
  const auto u_count = static_cast<std::size_t>(rows * cols);
  part_rebuilder rebuilder(best.prime, agreeing.prime);
  const auto rebuild = [&](std::size_t first, long long run_count, long long run_length,
                           bool by_columns, buffer<cnumber>& out_entries) {
    out_entries.resize(static_cast<std::size_t>(run_count * run_length));
    buffer<cnumber> run;
    const auto length = static_cast<std::size_t>(run_length);
    for (std::size_t r = 0; r < static_cast<std::size_t>(run_count); ++r) {
      const auto index = [&](std::size_t k) {
        return by_columns ? k * static_cast<std::size_t>(run_count) + r : r * length + k;
      };
      rebuilder.start_run();
      if (!rebuild_entries(
              rebuilder, best, agreeing, length, [&](std::size_t k) { return first + index(k); },
              run)) {
        return false;
      }
      for (std::size_t k = 0; k < length; ++k) out_entries[index(k)] = run[k];
    }
    return true;
  };
  buffer<cnumber> l, u, w;
  if (!rebuild(0, rows, rows, true, l) || !rebuild(l_count, rows, cols, false, u)) return false;
  for (long long i = 0; i < rows; ++i) l[static_cast<std::size_t>(i * rows + i)] = cnumber(1, 0);
  const buffer<std::uint64_t> known{best.prime, agreeing.prime};
  const matrix permuted = filled(rows, cols, [&](long long i, long long j) {
    return a.get_entry(best.shape.order[static_cast<std::size_t>(i)], j);
  });
  if (!has_shape(permuted, rows, cols)) throw std::bad_alloc();
  // w p a == u and w l == I: then l = w^(-1) and p a = l u. Row s of w
  // and of u share one denominator (the leading minor of the first s
  // pivots), and so does column s of l, so the bounds are small. (l's
  // inverse can have no pair where l and u have pairs.)
  const auto by_inverse = [&] {
    if (!rebuild(l_count + u_count, rows, rows, false, w)) return false;
    const matrix inverse = filled(rows, rows, [&](long long i, long long j) {
      return w[static_cast<std::size_t>(i * rows + j)];
    });
    const matrix upper = filled(rows, cols, [&](long long i, long long j) {
      return u[static_cast<std::size_t>(i * cols + j)];
    });
    buffer<cnumber> pa(u_count);
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < cols; ++j)
        pa[static_cast<std::size_t>(i * cols + j)] = permuted.get_entry(i, j);
    }
    if (!has_shape(inverse, rows, rows) || !has_shape(upper, rows, cols)) throw std::bad_alloc();
    return verify_solution(inverse, &upper, pa, cols, gaussian, known) &&
           verify_solution(inverse, nullptr, l, rows, gaussian, known);
  };
  if (!by_inverse()) {
    // The check: l[:, :r] u[:r, :] == p a, on the rank r rows of u that
    // are not 0 (the others are, in every prime).
    const auto r = static_cast<long long>(best.shape.pivots.size());
    const matrix leading = filled(rows, r, [&](long long i, long long j) {
      return l[static_cast<std::size_t>(i * rows + j)];
    });
    if (!has_shape(leading, rows, r)) throw std::bad_alloc();
    const buffer<cnumber> top(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(r * cols));
    if (!verify_solution(leading, &permuted, top, cols, gaussian, known)) return false;
  }
  out = lu_matrices(best.shape.order, cols, l, u);
  return true;
}

// The factorization modulo word primes, checked: true with it in out, or
// false where it has an entry with no 64-bit pair. Modulo a prime p > 2^63
// that divides none of the leading minors D_1 .. D_r of the rows and pivot
// columns the elimination picks, every step is the same: an entry it passes
// over is a minor that is 0, the one it picks is D_s / D_(s-1), and the
// rest is 0 after step r. And where the factors have 64-bit pairs no such
// p divides a D_s: at the first that it divides, the pivot D_s / D_(s-1)
// would have p in its numerator in lowest terms. For Gaussian entries a
// prime ideal above p can divide a pivot with pairs, but then the two
// images of p disagree and the prime is passed over (one whose images
// agree has p itself dividing that D_s, as above). So for factors with
// pairs the first two primes used have their shape and residues, and
// their candidate passes the check: two primes that disagree, or a failed
// check, prove an entry has no pair. Primes passed over divide the norm of
// some D_s, so those tried are at most what passes Hadamard's bound on the
// product of those norms (each |D_s| below the product of the s largest
// row norms). Throws only bad_alloc.
inline bool lu_by_residues(const matrix& a, lu_result& out) {
  const bool gaussian = kinds_of(a).gaussian;
  const auto primes_past_the_norms = [&a] {
    double bits = 0;
    double minor = 0;
    for (const double b : scaled_row_bits(a)) {  // the largest first
      minor += b;
      bits += 2 * minor;
    }
    return primes_past(bits);
  };
  prime_walk primes(gaussian);
  lu_residues used[2];
  int found = 0;
  for (int tried = 0, tries = 2; found < 2; ++tried) {
    if (tried == tries) {
      if (tries > 2) return false;  // not reached: the bound holds
      tries = primes_past_the_norms();
    }
    if (lu_at_prime(a, gaussian, primes.next(), used[found])) ++found;
  }
  if (!(used[0].shape == used[1].shape)) return false;
  return lu_from_images(a, gaussian, used[0], used[1], out);
}

// Up to this many rows and columns the elimination in exact fractions is
// tried before the primes: it is the faster way where it answers, but it
// gives up late, at a step whose value has no pair, and past this size it
// mostly does. Measured per matrix (g++ -O3, 20 matrices of each kind;
// whole ones go fraction-free first and seldom get here), exact fractions
// against primes: on parts p/q with |p|, q <= 9, 2.0 against 7.2 us at
// 4 x 4 (all answered), 7.0 against 17.7 at 6 x 6 (15 of 20), 13.5
// against 25.6 at 7 x 7 (1 of 20), 19.4 against 28.6 at 8 x 8 (none); on
// Gaussian whole entries in [-9, 9], 3.3 against 12 at 4 x 4, 20 against 26
// at 6 x 6 (17 of 20), 36 against 36 at 7 x 7 (none).
constexpr long long exact_lu_limit = 6;

inline lu_result lu_any(const matrix& a) {
  const auto none = [] {
    return lu_result{outcome::too_large, matrix(0, 0), matrix(0, 0), matrix(0, 0)};
  };
  if (!all_finite(a)) return none();
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  const bool small = rows <= exact_lu_limit && cols <= exact_lu_limit;
  try {
    // Real matrices fraction-free first, at any size: n^3 steps in 64 bits
    // cost less than one prime's elimination and its rebuilding, and a
    // value that leaves 64 bits stops them early. A pass that finishes
    // has the exact factors, so an entry with no pair there is the answer
    // too_large.
    lu_result whole = none();
    const lu_pass found = lu_whole(a, whole);
    if (found == lu_pass::answered) return whole;
    if (found == lu_pass::no_pair) return none();
    if (small) {
      lu_result exact = lu_exact(a);
      if (exact.status == outcome::exact) return exact;
    }
    lu_result modular = none();
    if (rows > 0 && cols > 0 && lu_by_residues(a, modular)) return modular;
    return none();
  } catch (...) {
    return none();  // no memory for the work
  }
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_LU_HPP
