// Answers that are polynomials in the entries (the adjugate, a power, the
// power of an inverse), rebuilt from their images modulo word primes.
//
// Each of these commutes with the map to a prime field: the image of the
// adjugate is the adjugate of the image, and so on, so every usable prime
// gives the true answer's residues, not a guess at them. Two primes (their
// product above 2^127) rebuild any fraction whose terms fit 64 bits, and
// that fraction only: where the rebuilding fails the answer has an entry
// with no 64-bit pair. A candidate that does rebuild is the answer where
// the answer fits; the primes past a bound on the whole numbers it stands
// for prove that it is.
#ifndef EXACT_LINALG_ALGEBRA_EXACT_IMAGES_HPP
#define EXACT_LINALG_ALGEBRA_EXACT_IMAGES_HPP

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "../fractions/fractions.hpp"
#include "../fractions/modular.hpp"
#include "../matrices/matrix.hpp"
#include "buffer.hpp"
#include "determinant_modular.hpp"
#include "fraction_free.hpp"
#include "integer_image.hpp"
#include "lu.hpp"
#include "modular_elimination.hpp"
#include "outcome.hpp"
#include "product.hpp"
#include "rank_modular.hpp"
#include "rref_modular.hpp"
#include "solve_modular.hpp"

namespace exact_linalg::detail {

// out = a b for n x n forms, row-major; a row of a skips its zeros.
inline void multiply_modulo(const buffer<std::uint64_t>& a, const buffer<std::uint64_t>& b,
                            long long n, const word_modulus& p, buffer<std::uint64_t>& out) {
  out.assign(static_cast<std::size_t>(n * n), 0);
  for (long long i = 0; i < n; ++i) {
    std::uint64_t* const target = out.data() + i * n;
    for (long long t = 0; t < n; ++t) {
      const std::uint64_t factor = a[static_cast<std::size_t>(i * n + t)];
      if (factor == 0) continue;
      const std::uint64_t* const row = b.data() + t * n;
      for (long long j = 0; j < n; ++j) target[j] = p.add(target[j], p.multiply(factor, row[j]));
    }
  }
}

// m^e for the n x n forms in m, in place, by repeated squaring.
inline void power_modulo(buffer<std::uint64_t>& m, long long n, unsigned long long e,
                         const word_modulus& p) {
  buffer<std::uint64_t> result(static_cast<std::size_t>(n * n), 0);
  for (long long i = 0; i < n; ++i) result[static_cast<std::size_t>(i * n + i)] = p.one();
  buffer<std::uint64_t> scratch;
  for (; e != 0; e >>= 1) {
    if ((e & 1) != 0) {
      multiply_modulo(result, m, n, p, scratch);
      result.swap(scratch);
    }
    if (e > 1) {
      multiply_modulo(m, m, n, p, scratch);
      m.swap(scratch);
    }
  }
  m.swap(result);
}

// A basis vector of the kernel of the n x n forms in m (its transpose, with
// transposed), for a matrix of rank n - 1 there: 1 at the free column f,
// minus column f of the reduced form at the pivots.
inline buffer<std::uint64_t> kernel_vector_modulo(const buffer<std::uint64_t>& m, long long n,
                                                  bool transposed, const word_modulus& p,
                                                  long long& f) {
  buffer<std::uint64_t> r(m.size());
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      r[static_cast<std::size_t>(i * n + j)] =
          m[static_cast<std::size_t>(transposed ? j * n + i : i * n + j)];
    }
  }
  buffer<long long> pivots;
  eliminate_modulo(r, n, n, p, true, pivots);
  f = n - 1;
  for (long long k = 0; k < n - 1; ++k) {
    if (pivots[static_cast<std::size_t>(k)] != k) {
      f = k;
      break;
    }
  }
  buffer<std::uint64_t> x(static_cast<std::size_t>(n), 0);
  x[static_cast<std::size_t>(f)] = p.one();
  for (long long k = 0; k < n - 1; ++k) {
    x[static_cast<std::size_t>(pivots[static_cast<std::size_t>(k)])] =
        p.subtract(0, r[static_cast<std::size_t>(k * n + f)]);
  }
  return x;
}

// The adjugate of the n x n forms in m, in place: det m^(-1) at full rank;
// 0 at rank n - 2 or less; at rank n - 1, c x y^T for x spanning the
// kernel of m and y that of its transpose, c being the cofactor where both
// are 1.
inline void adjugate_modulo(buffer<std::uint64_t>& m, long long n, const word_modulus& p) {
  buffer<std::uint64_t> work = m;
  std::uint64_t det = 0;
  if (invert_modulo(work, n, p, &det)) {
    for (std::uint64_t& v : work) v = p.multiply(v, det);
    m.swap(work);
    return;
  }
  work = m;
  buffer<long long> pivots;
  if (eliminate_modulo(work, n, n, p, false, pivots) < n - 1) {
    std::fill(m.begin(), m.end(), 0);
    return;
  }
  long long f = 0;
  long long g = 0;
  const buffer<std::uint64_t> x = kernel_vector_modulo(m, n, false, p, f);
  const buffer<std::uint64_t> y = kernel_vector_modulo(m, n, true, p, g);
  // adj[f][g] is the cofactor of entry (g, f): the minor without row g and
  // column f, signed by (-1)^(f + g).
  buffer<std::uint64_t> minor;
  minor.reserve(static_cast<std::size_t>((n - 1) * (n - 1)));
  for (long long i = 0; i < n; ++i) {
    if (i == g) continue;
    for (long long j = 0; j < n; ++j) {
      if (j != f) minor.push_back(m[static_cast<std::size_t>(i * n + j)]);
    }
  }
  std::uint64_t c = determinant_of_forms(minor, n - 1, p);
  if ((f + g) % 2 != 0) c = p.subtract(0, c);
  for (long long i = 0; i < n; ++i) {
    const std::uint64_t left = p.multiply(c, x[static_cast<std::size_t>(i)]);
    for (long long j = 0; j < n; ++j) {
      m[static_cast<std::size_t>(i * n + j)] = p.multiply(left, y[static_cast<std::size_t>(j)]);
    }
  }
}

// At most this many primes go into proving one answer; past them the work
// counts as more than the heap and the clock have room for.
constexpr long long image_prime_budget = 4096;

// The answer of `count` entries (image(field, out) gives the forms of the
// entries with i sent to field's root; false where the prime is unusable)
// into answer. The candidate from two primes p1, p2 is proven by
// check(candidate, p1, p2) where that gives 1 (-1: proven not the answer),
// else by primes whose product passes 2^bits_needed(candidate). With whole,
// exact or too_large (an entry with no 64-bit pair, or a proof past the
// budget of primes); else exact with 1/0 in each part proven to have no
// pair (and too_large only past the budget). Throws only bad_alloc.
template <class Image, class Check, class Bound>
outcome rebuild_from_images(bool gaussian, std::size_t count, const Image& image,
                            const Check& check, const Bound& bits_needed, buffer<cnumber>& answer,
                            bool whole = true,
                            double budget = static_cast<double>(image_prime_budget)) {
  prime_walk primes(gaussian);
  const fraction none(1, 0);
  // The residues of the real and imaginary parts of each entry, from one
  // image, or for Gaussian answers two: i sent to s and to -s.
  buffer<std::uint64_t> first, second;
  const auto parts = [&](const residue_field& field, buffer<std::uint64_t>& re,
                         buffer<std::uint64_t>& im) {
    const word_modulus& m = field.mod;
    const std::uint64_t root = field.root_of_minus_one;
    if (!image(field, first)) return false;
    if (gaussian && !image(residue_field{m, m.subtract(0, root)}, second)) return false;
    parts_of_images(field, first, gaussian ? &second : nullptr, re, im);
    return true;
  };
  buffer<std::uint64_t> re[2], im[2];
  std::uint64_t used[2] = {0, 0};
  int found = 0;
  for (int tried = 0; found < 2; ++tried) {
    if (tried == 64) return outcome::too_large;  // no usable primes: not seen in practice
    const residue_field field = primes.next();
    if (!parts(field, re[found], im[found])) continue;
    used[found++] = field.mod.modulus();
  }
  part_rebuilder rebuilder(used[0], used[1]);
  answer.resize(count);
  bool all_rebuilt = true;
  for (std::size_t k = 0; k < count; ++k) {
    fraction r;
    fraction i;
    // No fraction with 64-bit terms has a failed part's residues.
    if (!rebuilder.rebuild(re[0][k], re[1][k], r)) r = none;
    if (!rebuilder.rebuild(im[0][k], im[1][k], i)) i = none;
    if (!r.has_value() || !i.has_value()) {
      if (whole) return outcome::too_large;
      all_rebuilt = false;
    }
    answer[k] = cnumber(r, i);
  }
  if (all_rebuilt) {
    const int checked = check(answer, used[0], used[1]);
    if (checked != 0) return checked > 0 ? outcome::exact : outcome::too_large;
  }
  // Every prime is above 2^63, so k of them pass 2^(63 k); the two that
  // gave the candidate count too.
  const double primes_needed = bits_needed(answer) / 63;
  // (A bound that is not a number proves nothing.)
  if (!(primes_needed <= budget)) return outcome::too_large;
  // The candidate's parts, 1/0 read as 0 (never compared).
  const auto part = [&answer](std::size_t k) {
    const cnumber& z = answer[k / 2];
    const fraction q = k % 2 == 0 ? z.get_r() : z.get_i();
    return cnumber(q.has_value() ? q : fraction(), fraction());
  };
  buffer<std::uint64_t> expected;
  for (long long proven = 2; static_cast<double>(proven) < primes_needed;) {
    const residue_field field = primes.next();
    if (!parts(field, re[0], im[0])) continue;
    if (!residues_of_entries(2 * count, part, field, expected)) continue;
    const word_modulus& m = field.mod;
    for (std::size_t k = 0; k < 2 * count; ++k) {
      cnumber& z = answer[k / 2];
      const bool real = k % 2 == 0;
      if (!(real ? z.get_r() : z.get_i()).has_value()) continue;
      if (m.leave(expected[k]) == (real ? re[0] : im[0])[k / 2]) continue;
      // The part is not the answer's, which then has no 64-bit pair.
      if (whole) return outcome::too_large;
      z = real ? cnumber(none, z.get_i()) : cnumber(z.get_r(), none);
    }
    ++proven;
  }
  return outcome::exact;
}

// The n x n answer in entries as a matrix.
inline matrix_result square_answer(outcome status, long long n, const buffer<cnumber>& entries) {
  if (status != outcome::exact) return matrix_result{status, matrix(0, 0)};
  matrix m = filled(
      n, n, [&](long long i, long long j) { return entries[static_cast<std::size_t>(i * n + j)]; });
  if (!has_shape(m, n, n)) return matrix_result{outcome::too_large, matrix(0, 0)};
  return matrix_result{outcome::exact, std::move(m)};
}

// log2 of the least common multiple of the denominators of each row of a,
// from above, and of all of them.
inline buffer<double> row_scale_bits(const matrix& a, double& all) {
  buffer<double> bits;
  lcm_bits whole;
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    lcm_bits row;
    for (long long j = 0; j < a.get_num_cols(); ++j) {
      const cnumber z = a.get_entry(i, j);
      for (const std::uint64_t den :
           {fraction_parts::den(z.get_r()), fraction_parts::den(z.get_i())}) {
        row.add(den);
        whole.add(den);
      }
    }
    bits.push_back(row.bits());
  }
  all = whole.bits();
  return bits;
}

// Up to this size a singular adjugate of rank one is quicker from the two
// kernels than from the primes.
constexpr long long rank_one_adjugate_limit = 16;

// The adjugate of an n x n matrix of rank n - 1 (n >= 2) into out: c x y^T
// with x and y the kernel bases of a and of its transpose that nullspace
// gives (1 at their free entries f and g), and c = adj[f][g], the cofactor
// of entry (g, f). False where a basis or a product has no 64-bit pair.
inline bool adjugate_of_rank_one(const matrix& a, matrix& out) {
  const long long n = a.get_num_rows();
  const matrix_result x = nullspace_any(a);
  const matrix t = filled(n, n, [&](long long i, long long j) { return a.get_entry(j, i); });
  if (x.status != outcome::exact || x.value.get_num_cols() != 1 || !has_shape(t, n, n)) {
    return false;
  }
  const matrix_result y = nullspace_any(t);
  if (y.status != outcome::exact || y.value.get_num_cols() != 1) return false;
  long long f = 0;
  long long g = 0;
  while (!(x.value.get_entry(f, 0) == 1)) ++f;  // the free entries are 1
  while (!(y.value.get_entry(g, 0) == 1)) ++g;
  const matrix minor = filled(n - 1, n - 1, [&](long long i, long long j) {
    return a.get_entry(i < g ? i : i + 1, j < f ? j : j + 1);
  });
  if (!has_shape(minor, n - 1, n - 1)) return false;
  const cnumber m = determinant_any(minor);
  const cnumber c = (f + g) % 2 == 0 ? m : -m;
  if (!c.has_value()) return false;
  out = filled(n, n, [&](long long i, long long j) {
    return c * x.value.get_entry(i, 0) * y.value.get_entry(j, 0);
  });
  return has_shape(out, n, n) && all_finite(out);
}

// log2 of the largest |re| + |im| among the entries of a matrix of whole
// (Gaussian) numbers into bits; false where an entry is not whole.
inline bool whole_bits(const matrix& m, double& bits) {
  double largest = 0;
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    for (long long j = 0; j < m.get_num_cols(); ++j) {
      const cnumber z = m.get_entry(i, j);
      if (fraction_parts::den(z.get_r()) != 1 || fraction_parts::den(z.get_i()) != 1) return false;
      largest = std::max(largest, magnitude_of(z));
    }
  }
  bits = log2_above(largest);
  return true;
}

// Whether every entry of m is a whole or Gaussian whole number.
inline bool whole_entries_only(const matrix& m) {
  double bits = 0;
  return whole_bits(m, bits);
}

// The determinant of a whole a whose inverse is whole, into unit: both
// determinants are whole and their product is 1, so det(a) is 1, -1, i or
// -i, which the residues modulo any odd prime tell apart. False where the
// residues are not a unit's.
inline bool unit_determinant(const matrix& a, bool gaussian, cnumber& unit) {
  prime_walk primes(gaussian);
  buffer<std::uint64_t> m;
  determinant_residues r;
  if (!determinant_parts_modulo(a, gaussian, primes.next(), m, r)) return false;
  const auto sign = [&r](std::uint64_t v) {
    return v == 1 ? 1 : v == r.prime - 1 ? -1 : v == 0 ? 0 : 2;
  };
  const int re = sign(r.re);
  const int im = sign(r.im);
  if (re == 2 || im == 2 || (re == 0) == (im == 0)) return false;
  unit = cnumber(re, im);
  return true;
}

// The determinant of a square m from its factors p m = l u into d, where
// lu gives them and their diagonal's product has pairs on the way: det p
// (the sign of the row order) times that product. Work that follows the
// factors' size, where Hadamard's bound follows the entries'. False
// elsewhere.
inline bool determinant_by_lu(const matrix& m, cnumber& d) {
  const long long n = m.get_num_rows();
  const lu_result f = lu_any(m);
  if (f.status != outcome::exact) return false;
  buffer<long long> order(static_cast<std::size_t>(n));
  for (long long i = 0; i < n; ++i) {
    long long j = 0;
    while (j < n && f.p.get_entry(i, j) == 0) ++j;
    order[static_cast<std::size_t>(i)] = j;
  }
  bool odd = false;  // the parity of the order, from its cycles
  for (long long i = 0; i < n; ++i) {
    for (long long j = order[static_cast<std::size_t>(i)]; j != i && j < n;
         j = order[static_cast<std::size_t>(i)]) {
      std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
      odd = !odd;
    }
  }
  d = cnumber(odd ? -1 : 1, 0);
  for (long long s = 0; s < n && d.has_value(); ++s) d = d * f.u.get_entry(s, s);
  return d.has_value();
}

// Whether the candidate x (n x n, row-major, every part a value) is the
// adjugate of a, of rank n - 1 (n >= 2): 1 where it is, -1 where it is not,
// proven with no bound on the adjugate. At rank n - 1 the adjugate is c u
// w^T, c not 0, u spanning the kernel of a and w that of a^T; so x is where
// x = v z^T (v a column of x, z a row over its entry at that column, both
// values) with a v = 0 and a^T z = 0, which makes x a multiple of the
// adjugate, and x has its entry (i, j), not 0, the cofactor of (j, i). The
// primes x was rebuilt from (known) count towards the products' checks.
// 0 where z has no pair (the bound decides then).
inline int rank_one_adjugate_check(const matrix& a, const buffer<cnumber>& x, bool gaussian,
                                   const buffer<std::uint64_t>& known) {
  const long long n = a.get_num_rows();
  const auto at = [&x, n](long long i, long long j) {
    return x[static_cast<std::size_t>(i * n + j)];
  };
  std::size_t first = 0;
  while (first < x.size() && x[first] == 0) ++first;
  if (first == x.size()) return -1;  // the adjugate is not 0 at rank n - 1
  const auto i0 = static_cast<long long>(first) / n;
  const auto j0 = static_cast<long long>(first) % n;
  const cnumber pivot = at(i0, j0);
  buffer<cnumber> v(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n));
  for (long long k = 0; k < n; ++k) {
    v[static_cast<std::size_t>(k)] = at(k, j0);
    z[static_cast<std::size_t>(k)] = at(i0, k) / pivot;
    if (!z[static_cast<std::size_t>(k)].has_value()) return 0;
  }
  // An entry that is not v_i z_j, a product of values whose exact value, x's
  // entry, has a pair, shows x is not of rank one.
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      if (!(at(i, j) == v[static_cast<std::size_t>(i)] * z[static_cast<std::size_t>(j)])) {
        return -1;
      }
    }
  }
  const matrix zero(n, 1);
  const matrix t = filled(n, n, [&](long long i, long long j) { return a.get_entry(j, i); });
  if (!has_shape(zero, n, 1) || !has_shape(t, n, n)) throw std::bad_alloc();
  if (!verify_solution(a, &zero, v, 1, gaussian, known) ||
      !verify_solution(t, &zero, z, 1, gaussian, known)) {
    return -1;
  }
  // adj(a)_(i0, j0) = (-1)^(i0 + j0) det of a without row j0 and column i0.
  const matrix minor = filled(n - 1, n - 1, [&](long long i, long long j) {
    return a.get_entry(i < j0 ? i : i + 1, j < i0 ? j : j + 1);
  });
  if (!has_shape(minor, n - 1, n - 1)) throw std::bad_alloc();
  cnumber m;
  if (!determinant_by_lu(minor, m)) m = determinant_any(minor);  // 1/0: no pair, not pivot
  const cnumber cofactor = (i0 + j0) % 2 == 0 ? m : -m;
  return cofactor.has_value() && cofactor == pivot ? 1 : -1;
}

// The adjugate of a square matrix of finite entries. Where the determinant
// d is nonzero and has a 64-bit pair it is d a^(-1) where that fits; else
// a x = d I proves x = d a^(-1) = adj(a) for a candidate x, and a
// candidate that fails it proves the adjugate has no pair;
// at rank n - 2 or less the adjugate is 0; at rank n - 1
// rank_one_adjugate_check proves a candidate or its failure. Otherwise
// (and where that check cannot tell), with S the row
// multiples that clear a's denominators (B = S a whole), adj(a)_ij =
// adj(B)_ij / prod_{k != j} s_k, and adj(B)_ij is a minor of n - 1 rows of
// B, below the product of their norms (Hadamard). An entry x = u / v of
// the candidate is the answer's where adj(B)_ij v - u prod_{k != j} s_k,
// a whole number, is 0.
inline matrix_result adjugate_by_images(const matrix& a) {
  const long long n = a.get_num_rows();
  const bool gaussian = kinds_of(a).gaussian;
  buffer<cnumber> answer;
  const auto image = [&](const residue_field& field, buffer<std::uint64_t>& m) {
    if (!residues_of(a, field, false, m)) return false;
    adjugate_modulo(m, n, field.mod);
    return true;
  };
  const auto bound = [&](const buffer<cnumber>& x) {
    const buffer<double> norms = scaled_row_bits(a);  // falling
    double minor = 0;
    for (std::size_t k = 0; k + 1 < static_cast<std::size_t>(n) && k < norms.size(); ++k) {
      minor += norms[k];
    }
    double all = 0;
    const buffer<double> scales = row_scale_bits(a, all);
    double scale_sum = 0;
    for (const double s : scales) scale_sum += s;
    return part_bound_bits(
               x, [minor](std::size_t) { return minor; },
               [scale_sum](std::size_t) { return scale_sum; }) +
           1;
  };
  // A whole a with a whole inverse has a unit for its determinant, which
  // one prime names: the adjugate is that unit times the inverse, with no
  // determinant to prove. Past the fraction-free sizes, where proving a
  // determinant takes the primes (at n = 64 the unimodular adjugate took
  // 0.87 of FLINT's time this way, 1.49 the other; at n = 8 and 16 no
  // faster).
  const bool whole = n > fraction_free_determinant_limit && whole_entries_only(a);
  matrix_result inverse{outcome::too_large, matrix(0, 0)};
  if (whole) {
    inverse = solve_square<false>(a, nullptr);
    cnumber unit;
    if (inverse.status == outcome::exact && whole_entries_only(inverse.value) &&
        unit_determinant(a, gaussian, unit)) {
      matrix adj = filled(
          n, n, [&](long long i, long long j) { return unit * inverse.value.get_entry(i, j); });
      if (has_shape(adj, n, n) && all_finite(adj)) {
        return matrix_result{outcome::exact, std::move(adj)};
      }
    }
  }
  const cnumber d =
      whole && inverse.status == outcome::singular ? cnumber(0, 0) : determinant_any(a);
  const bool nonsingular = d.has_value() && !(d == 0);
  // Small whole matrices: the right half of a Gauss-Jordan elimination,
  // with no division. (Tried before the determinant it cost singular ones
  // 1.3 times as much: [a | I] takes longer to eliminate than a.)
  if (nonsingular && n <= fraction_free_determinant_limit && whole_entries_only(a)) {
    matrix adj(0, 0);
    if (adjugate_fraction_free(a, adj)) return matrix_result{outcome::exact, std::move(adj)};
  }
  if (nonsingular) {
    // d a^(-1), where the inverse and each product have 64-bit pairs.
    if (!whole) inverse = solve_square<false>(a, nullptr);
    if (inverse.status == outcome::exact) {
      matrix adj =
          filled(n, n, [&](long long i, long long j) { return d * inverse.value.get_entry(i, j); });
      if (has_shape(adj, n, n) && all_finite(adj))
        return matrix_result{outcome::exact, std::move(adj)};
    }
  }
  long long r = n;
  if (d == 0) {
    r = rank_any(a);
    if (r < 0) throw std::bad_alloc();  // no memory for the rank, which is no rank below n - 1
    if (r < n - 1) {
      matrix zero(n, n);
      if (!has_shape(zero, n, n)) return matrix_result{outcome::too_large, matrix(0, 0)};
      return matrix_result{outcome::exact, std::move(zero)};
    }
    matrix rank_one(0, 0);
    if (r == n - 1 && n <= rank_one_adjugate_limit && adjugate_of_rank_one(a, rank_one)) {
      return matrix_result{outcome::exact, std::move(rank_one)};
    }
  }
  const auto check = [&](const buffer<cnumber>& x, std::uint64_t p1, std::uint64_t p2) {
    if (d == 0 && r == n - 1 && n >= 2) return rank_one_adjugate_check(a, x, gaussian, {p1, p2});
    if (!nonsingular) return 0;
    const matrix scaled =
        filled(n, n, [&](long long i, long long j) { return i == j ? d : cnumber(0, 0); });
    if (!has_shape(scaled, n, n)) throw std::bad_alloc();
    return verify_solution(a, &scaled, x, n, gaussian, {p1, p2}) ? 1 : -1;
  };
  const outcome status =
      rebuild_from_images(gaussian, static_cast<std::size_t>(n * n), image, check, bound, answer);
  return square_answer(status, n, answer);
}

// r = b^e for the n x n whole numbers b (row-major), by squaring in 64
// bits; false where a power or product on the way leaves 64 bits.
inline bool power_of_words(buffer<long long> b, long long n, unsigned long long e,
                           buffer<long long>& r) {
  const auto size = static_cast<std::size_t>(n * n);
  r.assign(size, 0);
  buffer<long long> scratch(size);
  for (long long i = 0; i < n; ++i) r[static_cast<std::size_t>(i * n + i)] = 1;
  const auto largest_of = [](const buffer<long long>& x) {
    std::uint64_t top = 0;
    for (const long long v : x) top = std::max(top, magnitude(v));
    return top;
  };
  // z = x y, false where an entry leaves 64 bits. Where n times the
  // largest product fits 64 bits no sum can leave them: each row of z is
  // then a sum of y's rows, one for each entry of x's row that is not 0
  // (a banded power costs its band). Otherwise each sum on 128 bits.
  const auto multiply = [n, &scratch, &largest_of](const buffer<long long>& x,
                                                   const buffer<long long>& y,
                                                   buffer<long long>& z) {
    const uint128 top = static_cast<uint128>(largest_of(x)) * largest_of(y);
    if (top <= static_cast<std::uint64_t>(LLONG_MAX / n)) {
      std::fill(scratch.begin(), scratch.end(), 0);
      for (long long i = 0; i < n; ++i) {
        long long* sums = scratch.data() + i * n;
        for (long long k = 0; k < n; ++k) {
          const long long f = x[static_cast<std::size_t>(i * n + k)];
          if (f == 0) continue;
          const long long* row = y.data() + k * n;
          for (long long j = 0; j < n; ++j) sums[j] += f * row[j];
        }
      }
      z.swap(scratch);
      return true;
    }
    for (long long i = 0; i < n; ++i) {
      for (long long j = 0; j < n; ++j) {
        int128 sum = 0;
        for (long long k = 0; k < n; ++k) {
          const int128 term = static_cast<int128>(x[static_cast<std::size_t>(i * n + k)]) *
                              y[static_cast<std::size_t>(k * n + j)];
          if (__builtin_add_overflow(sum, term, &sum)) return false;
        }
        if (sum > LLONG_MAX || sum < LLONG_MIN) return false;
        scratch[static_cast<std::size_t>(i * n + j)] = static_cast<long long>(sum);
      }
    }
    z.swap(scratch);
    return true;
  };
  for (;; e >>= 1) {
    if ((e & 1) != 0 && !multiply(r, b, r)) return false;
    if (e == 1) break;
    if (!multiply(b, b, b)) return false;
  }
  return true;
}

// base^e for a matrix of real whole entries by squaring in 64 bits into
// out: 1; 0 where an entry is not a real whole number; -1 where a power or
// product on the way leaves 64 bits (an entry with no 64-bit pair: squaring
// in fractions would fail there too).
inline int power_whole(const matrix& base, unsigned long long e, matrix& out) {
  const long long n = base.get_num_rows();
  buffer<long long> b(static_cast<std::size_t>(n * n));
  buffer<long long> r;
  std::uint64_t largest = 0;
  if (!whole_entries(base, b.data(), largest)) return 0;
  if (!power_of_words(std::move(b), n, e, r)) return -1;
  out = filled(n, n, [&](long long i, long long j) {
    return cnumber(r[static_cast<std::size_t>(i * n + j)], 0);
  });
  return has_shape(out, n, n) ? 1 : -1;
}

// base^e for a matrix of real rational entries as (d base)^e / d^e, d the
// least common multiple of the denominators, into out where d^e and every
// power of d base on the way fit 64 bits; false elsewhere (the answer may
// still fit, and the fractions decide there).
inline bool power_cleared(const matrix& base, unsigned long long e, matrix& out) {
  const long long n = base.get_num_rows();
  buffer<long long> b(static_cast<std::size_t>(n * n));
  std::uint64_t d = 1;
  if (!cleared_run([&base, n](long long k) { return base.get_entry(k / n, k % n); }, n * n,
                   b.data(), d) ||
      d == 1) {
    return false;
  }
  // d >= 2: at most 63 steps.
  std::uint64_t scale = 1;
  for (unsigned long long t = 0; t < e; ++t) {
    if (__builtin_mul_overflow(scale, d, &scale) || scale > static_cast<std::uint64_t>(LLONG_MAX)) {
      return false;
    }
  }
  buffer<long long> r;
  if (!power_of_words(std::move(b), n, e, r)) return false;
  out = filled(n, n, [&](long long i, long long j) {
    return cnumber(fraction(r[static_cast<std::size_t>(i * n + j)], static_cast<long long>(scale)),
                   fraction());
  });
  return has_shape(out, n, n);
}

// base^e by squaring in 64-bit pairs into out (each product exact where it
// has them, so the answer needs no proof); false where a power or product
// on the way has an entry with no pair, or, with early, for whole matrices
// where the magnitudes allow one (n |x| |y| past 2^62): an exact product
// that overflows costs many times one that does not, and the primes decide
// then where they can.
inline bool power_by_squaring(matrix base, unsigned long long e, bool early, matrix& out) {
  const long long n = base.get_num_rows();
  const double n_bits = fp::log2(static_cast<double>(n));
  const auto fits = [n](const matrix& m) { return has_shape(m, n, n) && all_finite(m); };
  const auto safe = [n_bits, early](const matrix& x, const matrix& y) {
    double x_bits = 0;
    double y_bits = 0;
    return !early || !whole_bits(x, x_bits) || !whole_bits(y, y_bits) ||
           n_bits + x_bits + y_bits < 62;
  };
  matrix result = unit_matrix(n);
  if (!has_shape(result, n, n)) return false;
  for (;; e >>= 1) {
    if ((e & 1) != 0) {
      if (!safe(result, base)) return false;
      result = product(result, base);
      if (!fits(result)) return false;
    }
    if (e == 1) break;
    if (!safe(base, base)) return false;
    base = product(base, base);
    if (!fits(base)) return false;
  }
  out = std::move(result);
  return true;
}

// log2 of |D a|_F^e, from above: the part of the bound on a^e's entries
// that grows with e.
inline double power_bits(const matrix& a, unsigned long long e) {
  double d_bits = 0;
  row_scale_bits(a, d_bits);
  double squares = 0;
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    for (long long j = 0; j < a.get_num_cols(); ++j) {
      const double m = magnitude_of(a.get_entry(i, j));
      squares += m * m;
    }
  }
  const double a_bits = squares > 1 ? 0.5 * fp::log2(squares) + 1e-9 : 0;
  return static_cast<double>(e) * (d_bits + a_bits);
}

// Whether the primes can prove a^e within half their budget.
inline bool power_by_images_affordable(const matrix& a, unsigned long long e) {
  return power_bits(a, e) / 63 < static_cast<double>(image_prime_budget) / 2;
}

// a^e (a^(-e) with inverted, for an a known to be invertible) of a square
// matrix of finite entries, e >= 1. With D clearing every denominator of a
// (B = D a whole), |entries of B^e| <= |B|_F^e. For a^e an entry x = u / v
// is the answer's where (B^e)_ij v - D^e u is 0; for a^(-e) the rows of X
// with X B^e = D^e I are checked, row i cleared by the lcm L_i of its
// denominators: sum_k L_i x_ik (B^e)_kj - L_i D^e [i = j].
inline matrix_result power_by_images(const matrix& a, unsigned long long e, bool inverted) {
  const long long n = a.get_num_rows();
  const bool gaussian = kinds_of(a).gaussian;
  buffer<cnumber> answer;
  const auto image = [&](const residue_field& field, buffer<std::uint64_t>& m) {
    if (!residues_of(a, field, false, m)) return false;
    if (inverted && !invert_modulo(m, n, field.mod)) return false;  // p divides det a
    power_modulo(m, n, e, field.mod);
    return true;
  };
  const auto bound = [&](const buffer<cnumber>& x) {
    double d_bits = 0;
    row_scale_bits(a, d_bits);
    const auto times = static_cast<double>(e);
    const double grown = power_bits(a, e);
    if (!inverted) {
      const double scale = times * d_bits;
      return part_bound_bits(
                 x, [grown](std::size_t) { return grown; },
                 [scale](std::size_t) { return scale; }) +
             1;
    }
    double row_bits = 0;
    for (long long i = 0; i < n; ++i) {
      entry_bound row(1);
      for (long long j = 0; j < n; ++j) row.take(x[static_cast<std::size_t>(i * n + j)]);
      row_bits = std::max(row_bits, row.bits());
    }
    return fp::log2(static_cast<double>(n) + 1) + row_bits + grown + 2;
  };
  const auto no_check = [](const buffer<cnumber>&, std::uint64_t, std::uint64_t) { return 0; };
  const outcome status = rebuild_from_images(gaussian, static_cast<std::size_t>(n * n), image,
                                             no_check, bound, answer);
  return square_answer(status, n, answer);
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_EXACT_IMAGES_HPP
