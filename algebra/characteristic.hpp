// The characteristic and minimal polynomials modulo word primes, rebuilt
// from their images and certified by bounds.
//
// det(x I - a) commutes with the map to a prime field, so every usable
// prime gives its coefficients' residues. Modulo p the matrix is brought to
// upper Hessenberg form by similarity (n^3), whose polynomial follows from
// the leading minors' recurrence (n^3). With D clearing a's denominators,
// the coefficient of x^k is c_k(D a) / D^(n-k), and c_k(D a) is a signed
// sum of the C(n, k) principal minors of n - k rows of D a, each below the
// product of their norms (Hadamard); or, each row cleared of its own
// denominators, det(S) det(x I - a) = det(x S - S a) is a polynomial of
// whole coefficients with a like bound, which counts each row's
// denominators once.
#ifndef EXACT_LINALG_ALGEBRA_CHARACTERISTIC_HPP
#define EXACT_LINALG_ALGEBRA_CHARACTERISTIC_HPP

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/modular.hpp"
#include "../matrices/matrix.hpp"
#include "buffer.hpp"
#include "exact_images.hpp"
#include "integer_image.hpp"
#include "line_aligned.hpp"
#include "modular_elimination.hpp"
#include "polynomial_modular.hpp"

namespace exact_linalg::detail {

// The entries as a vector; throws bad_alloc where the heap refuses its
// block, which an empty vector would not tell from no entries.
inline vector as_vector(const buffer<cnumber>& entries) {
  vector out(static_cast<long long>(entries.size()));
  if (out.get_dimention() != static_cast<long long>(entries.size())) throw std::bad_alloc();
  for (long long k = 0; k < out.get_dimention(); ++k) {
    out[k] = entries[static_cast<std::size_t>(k)];
  }
  return out;
}

// The coefficients (forms, x^0 first, n + 1 of them) of det(x I - m) for
// the n x n forms in m, consumed.
EXACT_LINALG_LINE_ALIGNED inline buffer<std::uint64_t> charpoly_modulo(buffer<std::uint64_t>& m,
                                                                       long long n,
                                                                       const word_modulus& p) {
  const auto at = [&m, n](long long i, long long j) -> std::uint64_t& {
    return m[static_cast<std::size_t>(i * n + j)];
  };
  // Hessenberg form: below the subdiagonal cleared by similarity, column by
  // column c: the rows i > c + 1 less u_i times row c + 1, then column c + 1
  // plus the sum of u_i times column i. (The elementary steps commute, so
  // all the row operations may go first; the column ones then read along
  // the rows.)
  buffer<std::uint64_t> factors(static_cast<std::size_t>(n), 0);
  for (long long c = 0; c + 2 < n; ++c) {
    long long k = c + 1;
    while (k < n && at(k, c) == 0) ++k;
    if (k == n) continue;
    if (k != c + 1) {
      for (long long j = 0; j < n; ++j) std::swap(at(k, j), at(c + 1, j));
      for (long long i = 0; i < n; ++i) std::swap(at(i, k), at(i, c + 1));
    }
    const std::uint64_t scale = p.inverse(at(c + 1, c));
    long long first = n;  // the first row with a factor
    for (long long i = c + 2; i < n; ++i) {
      const std::uint64_t u = p.multiply(at(i, c), scale);
      factors[static_cast<std::size_t>(i)] = u;
      if (u == 0) continue;
      first = first < i ? first : i;
      for (long long j = c; j < n; ++j)
        at(i, j) = p.subtract(at(i, j), p.multiply(u, at(c + 1, j)));
    }
    if (first == n) continue;
    for (long long r = 0; r < n; ++r) {
      std::uint64_t sum = at(r, c + 1);
      const std::uint64_t* const row = m.data() + r * n;
      for (long long i = first; i < n; ++i) {
        const std::uint64_t u = factors[static_cast<std::size_t>(i)];
        if (u != 0) sum = p.add(sum, p.multiply(u, row[i]));
      }
      at(r, c + 1) = sum;
    }
  }
  // q[t] = det(x I - h[:t, :t]): q[t] = (x - h_{t-1,t-1}) q[t-1]
  //   - sum_{i < t-1} h_{i,t-1} prod_{j=i+1}^{t-1} h_{j,j-1} q[i].
  std::vector<buffer<std::uint64_t>> q(static_cast<std::size_t>(n + 1));
  q[0] = {p.one()};
  for (long long t = 1; t <= n; ++t) {
    const buffer<std::uint64_t>& previous = q[static_cast<std::size_t>(t - 1)];
    buffer<std::uint64_t> next(static_cast<std::size_t>(t + 1), 0);
    const std::uint64_t diagonal = at(t - 1, t - 1);
    for (long long k = 0; k < t; ++k) {
      const std::uint64_t c = previous[static_cast<std::size_t>(k)];
      next[static_cast<std::size_t>(k + 1)] = p.add(next[static_cast<std::size_t>(k + 1)], c);
      next[static_cast<std::size_t>(k)] =
          p.subtract(next[static_cast<std::size_t>(k)], p.multiply(diagonal, c));
    }
    std::uint64_t chain = p.one();
    for (long long i = t - 2; i >= 0; --i) {
      chain = p.multiply(chain, at(i + 1, i));
      if (chain == 0) break;
      const std::uint64_t factor = p.multiply(chain, at(i, t - 1));
      if (factor == 0) continue;
      const buffer<std::uint64_t>& lower = q[static_cast<std::size_t>(i)];
      for (std::size_t k = 0; k < lower.size(); ++k) {
        next[k] = p.subtract(next[k], p.multiply(factor, lower[k]));
      }
    }
    q[static_cast<std::size_t>(t)] = std::move(next);
  }
  return std::move(q[static_cast<std::size_t>(n)]);
}

// The characteristic polynomial of a square matrix of real whole entries
// by Berkowitz's division-free recurrence in 64 bits (sums on 128) into
// out, x^0 first; false where an entry is not whole or a value on the way
// leaves 64 bits. With A_r the leading r x r block, det(x I - A_r) is a
// Toeplitz matrix of 1, -a_rr, -R C, -R M C, ..., -R M^(r-2) C (R, C the
// new row and column, M = A_(r-1)) times det(x I - A_(r-1)): n^4 steps,
// fewer than one prime's work up to the measured size.
inline bool charpoly_whole(const matrix& a, buffer<cnumber>& out) {
  const long long n = a.get_num_rows();
  const auto size = static_cast<std::size_t>(n);
  buffer<long long> m(size * size);
  std::uint64_t largest = 0;
  if (!whole_entries(a, m.data(), largest)) return false;
  const auto at = [&m, size](std::size_t i, std::size_t j) { return m[i * size + j]; };
  const auto narrow = [](int128 v, long long& to) {
    if (v > LLONG_MAX || v < LLONG_MIN) return false;
    to = static_cast<long long>(v);
    return true;
  };
  // v is det(x I - A_r), x^r first. Each step writes every entry of t, w
  // and the next runs it reads, so the runs are made once, at their largest.
  buffer<long long> v(size + 1), t(size + 1), w(size), next_w(size), next_v(size + 1);
  v[0] = 1;
  for (std::size_t r = 1; r <= size; ++r) {
    const std::size_t k = r - 1;  // the new row and column
    t[0] = 1;
    if (!narrow(-static_cast<int128>(at(k, k)), t[1])) return false;
    for (std::size_t i = 0; i < k; ++i) w[i] = at(i, k);  // C
    for (std::size_t j = 2; j <= r; ++j) {
      int128 dot = 0;  // R M^(j - 2) C
      for (std::size_t i = 0; i < k; ++i) {
        if (__builtin_add_overflow(dot, static_cast<int128>(at(k, i)) * w[i], &dot)) return false;
      }
      if (!narrow(-dot, t[j])) return false;
      if (j == r) break;
      for (std::size_t i = 0; i < k; ++i) {
        int128 sum = 0;
        for (std::size_t c = 0; c < k; ++c) {
          if (__builtin_add_overflow(sum, static_cast<int128>(at(i, c)) * w[c], &sum)) return false;
        }
        if (!narrow(sum, next_w[i])) return false;
      }
      w.swap(next_w);
    }
    for (std::size_t i = 0; i <= r; ++i) {
      int128 sum = 0;
      for (std::size_t j = 0; j <= i && j < r; ++j) {
        if (__builtin_add_overflow(sum, static_cast<int128>(t[i - j]) * v[j], &sum)) return false;
      }
      if (!narrow(sum, next_v[i])) return false;
    }
    v.swap(next_v);
  }
  out.resize(size + 1);
  for (std::size_t k = 0; k <= size; ++k) out[k] = cnumber(v[size - k], 0);
  return true;
}

// Up to this size Berkowitz's recurrence in 64 bits is the faster way to
// the characteristic polynomial of a whole matrix (measured, entries in
// [-9, 9], g++ -O2: 0.9 against 6.2 us at 4 x 4, 3.3 against 15.7 us at
// 8 x 8, 14 against 42 us at 14 x 14; at 16 x 16 the powers on the way
// mostly leave 64 bits, and finding so costs 14 us before the primes' 50).
constexpr long long whole_charpoly_limit = 14;

// log2 of D (every denominator of a cleared), and for each row of D a
// log2 of its norm, at least 0, falling.
struct cleared_matrix_bits {
  double d_bits = 0;
  buffer<double> row_bits;
};
inline cleared_matrix_bits cleared_bits_of(const matrix& a) {
  cleared_matrix_bits out;
  buffer<double> scales = row_scale_bits(a, out.d_bits);
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    double squares = 0;
    for (long long j = 0; j < a.get_num_cols(); ++j) {
      const double m = magnitude_of(a.get_entry(i, j));
      squares += m * m;
    }
    const double bits = squares == 0 ? 0 : out.d_bits + 0.5 * fp::log2(squares) + 1e-9;
    out.row_bits.push_back(std::max(bits, 0.0));
  }
  sort_largest_first(out.row_bits);
  return out;
}

// log2 of C(n, k) for 0 <= k <= n, from above: the product of the m =
// min(k, n - k) ratios (n - m + i) / i, held in [1/2, 1) by frexp with its
// exponent apart, then one log2. The terms are whole numbers below 2^53 and
// each of the 2m products and quotients is rounded to nearest, a relative
// error of at most 2^-53 each: under 2m 2^-52 bits in all; log2 on
// [1/2, 1) errs by less than 2^-50, and the two sums after it (of
// magnitude below n + 2) by less than (n + 2) 2^-53 each. The margin
// passes the three. Not by lgamma, whose C library form writes the global
// signgam, which two threads' bounds would race on.
inline double binomial_bits(long long n, long long k) {
  const long long m = std::min(k, n - k);
  double product = 1;
  long long exponent = 0;
  for (long long i = 1; i <= m; ++i) {
    int scale = 0;
    product = fp::frexp(product * static_cast<double>(n - m + i) / static_cast<double>(i), &scale);
    exponent += scale;
  }
  const double margin = (2 * static_cast<double>(m) + static_cast<double>(n) + 8) * 0x1p-50;
  return static_cast<double>(exponent) + fp::log2(product) + margin;
}

// For each k, log2 of a bound on |c_k(D a)|, the coefficient of x^k of the
// characteristic polynomial of D a.
inline buffer<double> charpoly_coefficient_bits(const matrix& a) {
  const long long n = a.get_num_rows();
  const cleared_matrix_bits b = cleared_bits_of(a);
  buffer<double> bits(static_cast<std::size_t>(n + 1));
  double minor = 0;  // the product of the n - k largest row norms
  for (long long k = n; k >= 0; --k) {
    bits[static_cast<std::size_t>(k)] = binomial_bits(n, k) + minor;
    if (k > 0) minor += b.row_bits[static_cast<std::size_t>(n - k)];
  }
  return bits;
}

// The bound that clears each row of its own denominators. With s_i the
// lcm of row i's and S = diag(s_i), P = det(x S - S a) = det(S) det(x I -
// a) has whole coefficients: P_k sums, over the C(n, k) sets K of k rows,
// prod_{i in K} s_i times a principal minor of -S a on the other rows,
// below prod_{i not in K} s_i |a_i| (Hadamard, |a_i| the norm of row i).
// So |P_k| < C(n, k) det(S) times the n - k largest |a_i|, and c_k =
// P_k / det(S): each row's denominators count once, where D^(n-k) (D
// clearing all of them) counts every denominator n - k times.
struct row_cleared_bits {
  double scale = 0;             // log2 of det(S), from above
  buffer<double> coefficients;  // log2 of the bound on |P_k|, x^0 first
};
inline row_cleared_bits row_cleared_bits_of(const matrix& a) {
  const long long n = a.get_num_rows();
  row_cleared_bits out;
  double all = 0;
  for (const double s : row_scale_bits(a, all)) out.scale += s + 1e-9;
  buffer<double> norms;  // log2 of |a_i| from above, the largest first; -1e300 for 0
  for (long long i = 0; i < n; ++i) {
    double squares = 0;
    for (long long j = 0; j < n; ++j) {
      const double m = magnitude_of(a.get_entry(i, j));
      squares += m * m;
    }
    norms.push_back(squares == 0
                        ? -1e300
                        : 0.5 * fp::log2(squares) + fp::ldexp(static_cast<double>(n) + 4, -30));
  }
  sort_largest_first(norms);
  out.coefficients.assign(static_cast<std::size_t>(n + 1), 0);
  double minor = 0;   // the n - k largest norms
  bool zero = false;  // whether one of them is 0: every such minor is, and P_k
  for (long long k = n; k >= 0; --k) {
    out.coefficients[static_cast<std::size_t>(k)] =
        zero ? 0 : binomial_bits(n, k) + out.scale + minor;
    if (k == 0) break;
    const double next = norms[static_cast<std::size_t>(n - k)];
    zero = zero || next < -1e299;
    minor += zero ? 0 : next;
  }
  return out;
}

// The characteristic polynomial of a square matrix of finite entries, n + 1
// coefficients (x^0 first), each part exact or 1/0 where it has no 64-bit
// pair. Every candidate part is proven by primes past the smaller of the
// bounds above (with D, or with each row's s_i), which at most is the
// bits of the rows' denominators and norms and n + 65 more: the primes
// follow the size of a, so no budget cuts them short. Throws only
// bad_alloc.
inline buffer<cnumber> charpoly_by_images(const matrix& a) {
  const long long n = a.get_num_rows();
  const bool gaussian = kinds_of(a).gaussian;
  const cleared_matrix_bits cleared = cleared_bits_of(a);
  const buffer<double> coefficient_bits = charpoly_coefficient_bits(a);
  const row_cleared_bits rows = row_cleared_bits_of(a);
  const auto image = [&](const residue_field& field, buffer<std::uint64_t>& out) {
    buffer<std::uint64_t> m;
    if (!residues_of(a, field, false, m)) return false;
    out = charpoly_modulo(m, n, field.mod);
    return true;
  };
  // A part u / v of the coefficient of x^k is the answer's where
  // c_k(D a) v - D^(n-k) u, a whole number, is 0, and where P_k v - det(S) u
  // is: each coefficient takes the smaller bound (x^n's, 1, none).
  const auto bound = [&](const buffer<cnumber>& x) {
    double bits = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
      const buffer<cnumber> one{x[k]};
      const double by_common = part_bound_bits(
          one, [&](std::size_t) { return coefficient_bits[k]; },
          [&](std::size_t) {
            return static_cast<double>(n - static_cast<long long>(k)) * cleared.d_bits;
          });
      const double by_rows = part_bound_bits(
          one, [&](std::size_t) { return rows.coefficients[k]; },
          [&](std::size_t) { return rows.scale; });
      bits = std::max(bits, std::min(by_common, by_rows));
    }
    return bits + 1;
  };
  const auto no_check = [](const buffer<cnumber>&, std::uint64_t, std::uint64_t) { return 0; };
  buffer<cnumber> coefficients;
  if (rebuild_from_images(gaussian, static_cast<std::size_t>(n + 1), image, no_check, bound,
                          coefficients, false,
                          std::numeric_limits<double>::infinity()) != outcome::exact) {
    coefficients.clear();  // no usable primes: not seen in practice
  }
  return coefficients;
}

// The characteristic polynomial of a square matrix of finite entries, as
// charpoly_by_images gives it, by the recurrence in 64 bits where it fits.
inline buffer<cnumber> charpoly_of(const matrix& a) {
  const long long n = a.get_num_rows();
  buffer<cnumber> c{cnumber(1, 0)};
  if (n > 0 && !(n <= whole_charpoly_limit && charpoly_whole(a, c))) c = charpoly_by_images(a);
  return c;
}

// An echelon basis of a subspace of F_p^n, each vector with its pivot
// entry; with polys, each vector's expression as a polynomial in m applied
// to one start vector. Eliminating without division (v <- b_c v - v_c b)
// scales v and its expression alike, so no inverse is taken; the
// relation found at the end is made monic once.
struct echelon_basis {
  std::vector<buffer<std::uint64_t>> vectors;
  buffer<std::size_t> pivots;
  std::vector<polynomial_forms> polys;

  // Clears v (and, where tracking, its expression poly alike) at each
  // pivot, in the order the vectors came; true where v is then 0.
  bool reduce(buffer<std::uint64_t>& v, polynomial_forms* poly, const word_modulus& p) const {
    for (std::size_t t = 0; t < vectors.size(); ++t) {
      const std::uint64_t entry = v[pivots[t]];
      if (entry == 0) continue;
      const buffer<std::uint64_t>& b = vectors[t];
      const std::uint64_t scale = b[pivots[t]];
      for (std::size_t j = 0; j < v.size(); ++j) {
        v[j] = p.subtract(p.multiply(scale, v[j]), p.multiply(entry, b[j]));
      }
      if (poly != nullptr) {
        const polynomial_forms& q = polys[t];
        if (poly->size() < q.size()) poly->resize(q.size(), 0);
        for (std::size_t k = 0; k < poly->size(); ++k) {
          const std::uint64_t qk = k < q.size() ? q[k] : 0;
          (*poly)[k] = p.subtract(p.multiply(scale, (*poly)[k]), p.multiply(entry, qk));
        }
      }
    }
    for (const std::uint64_t x : v) {
      if (x != 0) return false;
    }
    return true;
  }
  // Adds a reduced nonzero v.
  void add(buffer<std::uint64_t> v, polynomial_forms poly) {
    std::size_t c = 0;
    while (v[c] == 0) ++c;
    pivots.push_back(c);
    vectors.push_back(std::move(v));
    polys.push_back(std::move(poly));
  }
};

// m v into out, for the n x n forms in m and the n forms in v (its zeros
// skipped, for the unit vectors and the sparse ones).
inline void times_modulo(const buffer<std::uint64_t>& m, const buffer<std::uint64_t>& v,
                         buffer<std::uint64_t>& out, const word_modulus& p) {
  const std::size_t size = v.size();
  out.assign(size, 0);
  for (std::size_t r = 0; r < size; ++r) {
    std::uint64_t sum = 0;
    const std::uint64_t* row = m.data() + r * size;
    for (std::size_t c = 0; c < size; ++c) {
      if (v[c] != 0) sum = p.add(sum, p.multiply(row[c], v[c]));
    }
    out[r] = sum;
  }
}

// Whether v, m v, ..., m^(n-1) v are independent for a fixed v with
// scattered entries (then the minimal polynomial of the n x n forms in m
// has degree n); false tells nothing. n^3 steps, and fewer where v's
// sequence falls dependent early.
inline bool cyclic_modulo(const buffer<std::uint64_t>& m, long long n, const word_modulus& p) {
  const auto size = static_cast<std::size_t>(n);
  buffer<std::uint64_t> current(size);
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  for (std::uint64_t& x : current) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    x = p.enter(state >> 33);
  }
  echelon_basis krylov;
  buffer<std::uint64_t> next(size);
  for (std::size_t k = 0; k < size; ++k) {
    buffer<std::uint64_t> w = current;
    if (krylov.reduce(w, nullptr, p)) return false;
    krylov.add(std::move(w), {});
    if (k + 1 == size) break;
    times_modulo(m, current, next, p);
    current.swap(next);
  }
  return true;
}

// The minimal polynomial (monic forms, x^0 first) of the n x n forms in m:
// the least common multiple of the minimal polynomials of the unit
// vectors. With f that of the ones so far, lcm(f, min(e_j)) is f times the
// minimal polynomial of f(m) e_j, found from its Krylov sequence g, m g,
// m^2 g, ... (the first power that depends on the ones before gives it):
// no polynomial gcd. Every vector met on the way is sent to 0 by the new
// f, and so is their span; a unit vector in it adds nothing.
EXACT_LINALG_LINE_ALIGNED inline polynomial_forms minpoly_modulo(const buffer<std::uint64_t>& m,
                                                                 long long n,
                                                                 const word_modulus& p) {
  const auto size = static_cast<std::size_t>(n);
  echelon_basis annihilated;  // a basis of vectors f(m) sends to 0
  const auto keep = [&annihilated, &p](buffer<std::uint64_t>& v) {
    if (!annihilated.reduce(v, nullptr, p)) annihilated.add(std::move(v), {});
  };
  polynomial_forms f{p.one()};
  std::vector<buffer<std::uint64_t>> powers;  // e_j, m e_j, ..., m^deg(f) e_j
  buffer<std::uint64_t> g;
  for (std::size_t j = 0; j < size && annihilated.vectors.size() < size && f.size() <= size; ++j) {
    buffer<std::uint64_t> unit(size, 0);
    unit[j] = p.one();
    if (annihilated.reduce(unit, nullptr, p)) continue;
    powers.assign(1, buffer<std::uint64_t>(size, 0));
    powers[0][j] = p.one();
    g.assign(size, 0);
    for (std::size_t k = 0;; ++k) {
      for (std::size_t r = 0; r < size; ++r) g[r] = p.add(g[r], p.multiply(f[k], powers[k][r]));
      if (k + 1 == f.size()) break;
      powers.emplace_back();
      times_modulo(m, powers[k], powers[k + 1], p);
    }
    if (std::any_of(g.begin(), g.end(), [](std::uint64_t x) { return x != 0; })) {
      echelon_basis krylov;
      buffer<std::uint64_t> current = g;
      buffer<std::uint64_t> next;
      for (std::size_t k = 0;; ++k) {
        buffer<std::uint64_t> w = current;
        polynomial_forms poly(k + 1, 0);
        poly[k] = p.one();
        if (krylov.reduce(w, &poly, p)) {
          make_monic(poly, p);
          f = multiply(f, poly, p);
          break;
        }
        krylov.add(std::move(w), std::move(poly));
        times_modulo(m, current, next, p);
        current.swap(next);
      }
      for (buffer<std::uint64_t>& v : krylov.vectors) keep(v);
    }
    for (buffer<std::uint64_t>& v : powers) keep(v);
  }
  return f;
}

// The minimal polynomial of a square matrix of finite entries (n >= 1),
// x^0 first, into out; false where it is undecided here (a coefficient
// with no 64-bit pair, or the proof past the budget). Modulo a prime the
// image's minimal polynomial divides the image of a's, so its degree is at
// most the true one: a prime that gives degree n proves it is the
// characteristic polynomial, which its own bound proves. Otherwise the
// primes of the largest degree seen give a candidate m. Every prime whose
// image's minimal polynomial is m's image has m(a) = 0 there; once their
// product passes the bound on m(a) with its denominators cleared,
// m(a) = 0. Then a's minimal polynomial divides m, and has no smaller
// degree: they are one. Throws only bad_alloc.
inline bool minpoly_by_images(const matrix& a, buffer<cnumber>& out) {
  const long long n = a.get_num_rows();
  const bool gaussian = kinds_of(a).gaussian;
  // One prime's minimal polynomial, as residues of the parts; false where
  // the prime is unusable, the two images differ in degree, or a prime
  // has given degree n (full).
  struct image_poly {
    std::uint64_t prime = 0;
    buffer<std::uint64_t> re, im;
  };
  buffer<std::uint64_t> m;
  bool full = false;
  bool tried_cyclic = false;
  const auto image_at = [&](const residue_field& field, image_poly& out_image) {
    const word_modulus& p = field.mod;
    if (full || !residues_of(a, field, false, m)) return false;
    if (!tried_cyclic) {  // the common case, at less than a minimal polynomial's cost
      tried_cyclic = true;
      full = cyclic_modulo(m, n, p);
      if (full) return false;
    }
    const polynomial_forms first = minpoly_modulo(m, n, p);
    full = first.size() == static_cast<std::size_t>(n + 1);
    if (full) return false;
    out_image.prime = p.modulus();
    if (!gaussian) {
      parts_of_images(field, first, nullptr, out_image.re, out_image.im);
      return true;
    }
    if (!residues_of(a, {p, p.subtract(0, field.root_of_minus_one)}, false, m)) return false;
    const polynomial_forms second = minpoly_modulo(m, n, p);
    full = second.size() == static_cast<std::size_t>(n + 1);
    if (full || second.size() != first.size()) return false;
    parts_of_images(field, first, &second, out_image.re, out_image.im);
    return true;
  };
  const auto characteristic = [&] {
    out = charpoly_of(a);
    if (out.empty()) {
      out.resize(static_cast<std::size_t>(n + 1));
      return false;
    }
    return std::all_of(out.begin(), out.end(), [](const cnumber& z) {
      return z.get_r().has_value() && z.get_i().has_value();
    });
  };
  prime_walk primes(gaussian);
  // A small answer from one prime: terms below sqrt(p / 2) rebuild from it
  // alone, and where the bound is below 2^63 < p that prime proves m(a) = 0.
  image_poly best, agreeing;
  bool seeded = false;
  for (int tried = 0; tried < 16 && !seeded && !full; ++tried) {
    seeded = image_at(primes.next(), best);
  }
  if (full) return characteristic();
  if (!seeded) return false;
  // The bound on L D^d m(a) = sum_k (L m_k) D^(d-k) (D a)^k, L clearing
  // m's denominators: its entries are below (d + 1) max_k |L m_k|
  // D^(d-k) |D a|_F^k.
  const cleared_matrix_bits cleared = cleared_bits_of(a);
  double frobenius = 0;
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      const double v = magnitude_of(a.get_entry(i, j));
      frobenius += v * v;
    }
  }
  const double a_bits = frobenius > 1 ? 0.5 * fp::log2(frobenius) + 1e-9 : 0;
  const auto bits_for = [&](const buffer<cnumber>& m_of) {
    const auto degree = static_cast<double>(m_of.size() - 1);
    entry_bound coefficients(1);
    for (const cnumber& z : m_of) coefficients.take(z);
    return fp::log2(degree + 1) + coefficients.bits() + degree * (cleared.d_bits + a_bits) + 2;
  };
  {
    const auto bound = static_cast<uint128>(fp::sqrt(static_cast<double>(best.prime / 2))) - 1;
    bool small = true;
    out.resize(best.re.size());
    for (std::size_t k = 0; k < best.re.size() && small; ++k) {
      const bounded_fraction re = reconstruct_fraction(best.re[k], best.prime, bound);
      const bounded_fraction im = reconstruct_fraction(best.im[k], best.prime, bound);
      small = re.found && im.found;
      if (small) {
        out[k] = cnumber(fraction_parts::make(re.negative, re.num, re.den),
                         fraction_parts::make(im.negative, im.num, im.den));
      }
    }
    if (small && bits_for(out) < 63) return true;
  }
  if (!two_agreeing_primes(
          primes, 16, image_at,
          [](const image_poly& x, const image_poly& y) { return x.re.size() > y.re.size(); },
          [](const image_poly& x, const image_poly& y) { return x.re.size() == y.re.size(); }, best,
          agreeing, true)) {
    return full ? characteristic() : false;
  }
  const std::size_t count = best.re.size();
  part_rebuilder rebuilder(best.prime, agreeing.prime);
  if (!rebuild_entries(rebuilder, best, agreeing, count, same_index, out)) return false;
  const double bits = bits_for(out);
  const double primes_needed = bits / 63;  // each prime above 2^63
  if (!(primes_needed <= static_cast<double>(image_prime_budget))) return false;
  const auto matches = [&](const image_poly& x) {
    if (x.re.size() != count) return false;
    const word_modulus p(x.prime);
    buffer<std::uint64_t> expected;
    const auto part = [&](std::size_t k) {
      const cnumber& z = out[k / 2];
      return cnumber(k % 2 == 0 ? z.get_r() : z.get_i(), fraction());
    };
    if (!residues_of_entries(2 * count, part, {p, 0}, expected)) return false;
    for (std::size_t k = 0; k < count; ++k) {
      if (p.leave(expected[2 * k]) != x.re[k] || p.leave(expected[2 * k + 1]) != x.im[k]) {
        return false;
      }
    }
    return true;
  };
  for (long long proven = 2; static_cast<double>(proven) < primes_needed;) {
    image_poly next;
    if (!image_at(primes.next(), next)) {
      if (full) return characteristic();
      continue;
    }
    if (next.re.size() < count) continue;  // an unlucky prime: a smaller degree
    if (!matches(next)) return false;      // a larger degree, or no 64-bit pair
    ++proven;
  }
  return true;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_CHARACTERISTIC_HPP
