// a x = b for a square a that is invertible, modulo two word primes: the
// residues of x modulo each, combined by Chinese remaindering into residues
// modulo their product M > 2^127, and each part rebuilt as the one fraction
// with terms of at most 2^63 that it can be (Wang's reconstruction: two such
// fractions cannot share a residue modulo M > 2 · 2^63 · 2^63).
//
// Certificate: the rebuilt x is checked exactly, a x = b. If the solution
// has 64-bit pairs, the rebuilt x is it and passes; so a rebuilt x that fails
// (or a part with no rebuilding) proves the solution has a part with no
// pair. A small solution is rebuilt from the first prime alone where that
// prime, modulo which a x - b is 0, is past the check's bound. A prime
// modulo which a is singular divides its determinant: where a is known to
// be invertible it is passed over; elsewhere the first such prime leaves a
// to the caller, whose rank decides whether it is singular.
//
// Gaussian entries go through both images of each prime p = 1 mod 4 (i sent
// to s and to -s): a part a + b i has a + b s and a - b s there, so a and b
// come back as their half sum and half difference over s.
#ifndef EXACT_LINALG_ALGEBRA_SOLVE_MODULAR_HPP
#define EXACT_LINALG_ALGEBRA_SOLVE_MODULAR_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "../fractions/fractions.hpp"
#include "../fractions/modular.hpp"
#include "../matrices/matrix.hpp"
#include "../vectors/products.hpp"
#include "buffer.hpp"
#include "fraction_free.hpp"
#include "modular_elimination.hpp"
#include "outcome.hpp"
#include "rank_modular.hpp"
#include "rref_modular.hpp"
#include "solve_lifting.hpp"

namespace exact_linalg::detail {

// The n x k residues of a^(-1) b modulo the field's prime, row-major, where
// a is invertible there; with unit, b is the identity. False where a is
// singular modulo the prime or the prime divides a denominator.
inline bool solve_modulo(const matrix& a, const matrix* b, const residue_field& field,
                         buffer<std::uint64_t>& x) {
  const long long n = a.get_num_rows();
  const long long k = b != nullptr ? b->get_num_cols() : n;
  const long long width = n + k;
  buffer<std::uint64_t> left;
  if (!residues_of(a, field, false, left)) return false;
  if (b == nullptr) {
    if (!invert_modulo(left, n, field.mod)) return false;
    x = std::move(left);
    return true;
  }
  buffer<std::uint64_t> right;
  if (b != nullptr && !residues_of(*b, field, false, right)) return false;
  buffer<std::uint64_t> m(static_cast<std::size_t>(n * width), 0);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      m[static_cast<std::size_t>(i * width + j)] = left[static_cast<std::size_t>(i * n + j)];
    }
    for (long long j = 0; j < k; ++j) {
      m[static_cast<std::size_t>(i * width + n + j)] =
          b != nullptr ? right[static_cast<std::size_t>(i * k + j)]
                       : (i == j ? field.mod.one() : 0);
    }
  }
  buffer<long long> pivots;
  if (eliminate_modulo_columns(m, n, width, n, field.mod, true, pivots) < n) return false;
  x.resize(static_cast<std::size_t>(n * k));
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < k; ++j) {
      x[static_cast<std::size_t>(i * k + j)] = m[static_cast<std::size_t>(i * width + n + j)];
    }
  }
  return true;
}

// One prime's residues of the real and imaginary parts of x (no imaginary
// ones for real entries), as residues below the prime.
struct part_residues {
  std::uint64_t prime = 0;
  buffer<std::uint64_t> re;
  buffer<std::uint64_t> im;
};

inline bool solve_parts_modulo(const matrix& a, const matrix* b, bool gaussian,
                               const residue_field& field, part_residues& out) {
  const word_modulus& m = field.mod;
  buffer<std::uint64_t> x;
  if (!solve_modulo(a, b, field, x)) return false;
  out.prime = m.modulus();
  if (!gaussian) {  // the imaginary parts are 0: no residues for them
    out.re.resize(x.size());
    for (std::size_t e = 0; e < x.size(); ++e) out.re[e] = m.leave(x[e]);
    out.im.clear();
    return true;
  }
  buffer<std::uint64_t> y;  // the image with i sent to -s
  if (!solve_modulo(a, b, {m, m.subtract(0, field.root_of_minus_one)}, y)) return false;
  parts_of_images(field, x, &y, out.re, out.im);
  return true;
}

// x (n x k) from one prime's residues, where each part is the fraction with
// terms of at most 2^31 it can be (2 · 2^31 · 2^31 < p, Wang's bound for one
// prime); false where a part has none.
inline bool rebuild_from_one_prime(const part_residues& r, bool gaussian, long long k, matrix& x) {
  constexpr uint128 bound = uint128{1} << 31;
  for (std::size_t e = 0; e < r.re.size(); ++e) {
    fraction parts[2];
    for (int part = 0; part < (gaussian ? 2 : 1); ++part) {
      const bounded_fraction q =
          reconstruct_fraction(part == 0 ? r.re[e] : r.im[e], r.prime, bound);
      if (!q.found) return false;
      parts[part] = fraction_parts::make(q.negative, static_cast<std::uint64_t>(q.num),
                                         static_cast<std::uint64_t>(q.den));
    }
    x.set_entry(static_cast<long long>(e) / k, static_cast<long long>(e) % k,
                cnumber(parts[0], parts[1]));
  }
  return true;
}

// a x = b (b the identity where b is null) for square a, into x (n x k),
// over the first primes modulo which a is invertible, trying at most
// `tries` of them. Where every part of the answer has terms of at most
// 2^31 and the check's bound is below the first prime, that prime alone
// proves it (a x - b is 0 modulo it) and the second is not needed. Where a
// may be singular, the first prime modulo which it is not invertible ends
// the search (undecided): the caller's rank then tells a singular a from
// an unlucky prime at less cost than more primes, each of which would
// eliminate [a | b] to its last column; and an inverse singular modulo one
// prime above 2^63 is singular or has no 64-bit pair (see solve_square),
// which no other prime tells apart.
inline modular_solve solve_by_residues(const matrix& a, const matrix* b, int tries, matrix& x,
                                       bool may_be_singular = false) {
  const long long n = a.get_num_rows();
  const long long k = b != nullptr ? b->get_num_cols() : n;
  const bool gaussian = kinds_of(a).gaussian || (b != nullptr && kinds_of(*b).gaussian);
  prime_walk primes(gaussian);
  part_residues first;
  part_residues second;
  int found = 0;
  for (int tried = 0; found < 2 && tried < tries; ++tried) {
    if (!solve_parts_modulo(a, b, gaussian, primes.next(), found == 0 ? first : second)) {
      if (may_be_singular) return modular_solve::undecided;
      continue;
    }
    if (++found == 1 && rebuild_from_one_prime(first, gaussian, k, x) &&
        solution_check_primes(a, b, solution_entries(x)) <= 1) {
      return modular_solve::solved;
    }
  }
  if (found < 2) return modular_solve::undecided;
  part_rebuilder rebuilder(first.prime, second.prime);
  // Rebuilt into x itself, which the caller drops unless it is solved.
  const auto size = static_cast<std::size_t>(n * k);
  for (std::size_t e = 0; e < size; ++e) {
    fraction re;
    fraction im;
    if (!rebuilder.rebuild(first.re[e], second.re[e], re) ||
        (gaussian && !rebuilder.rebuild(first.im[e], second.im[e], im))) {
      return modular_solve::no_pair;
    }
    x.set_entry(static_cast<long long>(e) / k, static_cast<long long>(e) % k, cnumber(re, im));
  }
  // The certificate: a x = b, exactly.
  if (!verify_solution(a, b, solution_entries(x), gaussian, {first.prime, second.prime})) {
    return modular_solve::no_pair;
  }
  return modular_solve::solved;
}

// Enough primes above 2^63 that two of them leave an invertible a
// invertible: the determinant of a's rows cleared of their denominators is
// a nonzero whole (Gaussian) number below Hadamard's bound H, so at most
// log2(H) / 63 of them divide it, or for Gaussian entries its norm, below
// H^2, and a prime modulo which an image is singular divides that.
inline int primes_for_two_images(const matrix& a, bool gaussian) {
  double bits = 0;
  for (const double b : scaled_row_bits(a)) bits += b;
  return primes_past(gaussian ? 2 * bits : bits);
}

// Up to this size fraction-free elimination is the faster way to a x = b
// whose answer fits (measured, g++ -O2, entries in [-9, 9]: the inverse
// at 16 x 16 in 75 us against 177 us modulo primes).
constexpr long long fraction_free_solve_limit = 16;

// The inverse of a 2 x 2 or 3 x 3 matrix of real whole entries, its
// adjugate over its determinant (singular where that is 0), into out; false
// where an entry is not a real whole number, or is past the bound under
// which every cofactor and the determinant stay within 64 bits (2^31 - 1
// for 2 x 2: |a d - b c| < 2^63; 2^20 - 1 for 3 x 3: cofactors below 2^41,
// the determinant below 3 · 2^61).
inline bool small_whole_inverse(const matrix& a, matrix_result& out) {
  const long long n = a.get_num_rows();
  if (n < 2 || n > 3 || a.get_num_cols() != n) return false;
  long long e[9];
  std::uint64_t largest = 0;
  if (!small_whole_entries(a, e, largest) || largest >= (std::uint64_t{1} << (n == 2 ? 31 : 20))) {
    return false;
  }
  // The adjugate, row-major: entry (i, j) is the cofactor of (j, i).
  long long adjugate[9];
  long long det = 0;
  if (n == 2) {
    adjugate[0] = e[3];
    adjugate[1] = -e[1];
    adjugate[2] = -e[2];
    adjugate[3] = e[0];
    det = e[0] * e[3] - e[1] * e[2];
  } else {
    const auto cofactor = [&e](int i, int j) {
      // The two rows after i and the two columns after j, taken
      // cyclically: that order gives the minor its cofactor's sign.
      const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
      return e[r0 * 3 + c0] * e[r1 * 3 + c1] - e[r0 * 3 + c1] * e[r1 * 3 + c0];
    };
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) adjugate[j * 3 + i] = cofactor(i, j);
    }
    det = e[0] * adjugate[0] + e[1] * adjugate[3] + e[2] * adjugate[6];
  }
  if (det == 0) {
    out = matrix_result{outcome::singular, matrix(0, 0)};
    return true;
  }
  matrix x(n, n);
  if (!has_shape(x, n, n)) {
    out = matrix_result{outcome::too_large, matrix(0, 0)};  // no memory for it
    return true;
  }
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j)
      x.set_entry(i, j, cnumber(fraction(adjugate[i * n + j], det), 0));
  }
  out = matrix_result{outcome::exact, std::move(x)};
  return true;
}

// Whether [a | b] has a rank above r modulo a word prime, which proves
// that it has one over the rationals (a minor nonzero modulo p is
// nonzero), without a copy of [a | b]: its image is a's and b's side by
// side, one elimination. False where the first primes divide a
// denominator.
inline bool joined_rank_above(const matrix& a, const matrix& b, long long r) {
  const long long n = a.get_num_rows();
  const long long k = b.get_num_cols();
  const long long width = n + k;
  prime_walk primes(kinds_of(a).gaussian || kinds_of(b).gaussian);
  buffer<std::uint64_t> left;
  buffer<std::uint64_t> right;
  for (int tries = 0; tries < 4; ++tries) {
    const residue_field field = primes.next();
    if (!residues_of(a, field, false, left) || !residues_of(b, field, false, right)) continue;
    buffer<std::uint64_t> joined(static_cast<std::size_t>(n * width));
    for (long long i = 0; i < n; ++i) {
      std::copy(left.begin() + i * n, left.begin() + (i + 1) * n, joined.begin() + i * width);
      std::copy(right.begin() + i * k, right.begin() + (i + 1) * k, joined.begin() + i * width + n);
    }
    left = buffer<std::uint64_t>();
    buffer<long long> pivots;
    return eliminate_modulo(joined, n, width, field.mod, false, pivots) > r;
  }
  return false;
}

// A singular square a of rank r: [a | b] of a larger rank has no
// solution, which one prime's image of [a | b] usually proves (a random b
// is almost never in a's columns); else the system goes as systems of any
// shape do (the reduced form of [a | b] they take proves a pivot in b's
// columns itself). r is -1 where the heap had no room for the rank:
// too_large then, which no rank of [a | b] passes for a proof.
inline matrix_result singular_square_system(const matrix& a, const matrix& b, long long r) {
  if (r < 0) return matrix_result{outcome::too_large, matrix(0, 0)};
  if (joined_rank_above(a, b, r)) return matrix_result{outcome::inconsistent, matrix(0, 0)};
  return solve_any(a, b);
}

// a x = b for square a, or the inverse (b the identity, null; singular
// for a singular a): fraction-free for small a, and modulo word primes for
// the rest and wherever fraction-free gives up, so that too_large is
// certified. Singular systems go as systems of any shape do. A template on
// which of the two, so that a file that only inverts compiles none of the
// systems' own paths (the lifting, the singular systems).
template <bool system>
matrix_result solve_square(const matrix& a, const matrix* b) {
  const long long n = a.get_num_rows();
  matrix_result fraction_free{outcome::too_large, matrix(0, 0)};
  if constexpr (!system) {
    matrix_result by_cofactors{outcome::too_large, matrix(0, 0)};
    if (small_whole_inverse(a, by_cofactors)) return by_cofactors;
  }
  // A zero row or column: singular, without a prime.
  if (n >= zero_line_scan_size && all_finite(a) && (!system || all_finite(*b))) {
    try {
      if (has_zero_line(a)) {
        if constexpr (system) {
          return singular_square_system(a, *b, rank_any(a));
        } else {
          return matrix_result{outcome::singular, matrix(0, 0)};
        }
      }
    } catch (...) {
      return fraction_free;  // no memory for the work
    }
  }
  const bool small = n <= fraction_free_solve_limit;
  if (small) {
    bool proven = false;
    fraction_free = solve_fraction_free(a, b, &proven);
    if (fraction_free.status != outcome::too_large || proven) return fraction_free;
  }
  if (!all_finite(a) || (system && !all_finite(*b))) return fraction_free;
  try {
    const long long k = system ? b->get_num_cols() : n;
    matrix x(n, k);
    if (!has_shape(x, n, k)) return matrix_result{outcome::too_large, matrix(0, 0)};
    // By lifting from one prime where a and b are real; else two primes
    // usually, and where a is singular modulo the first, its rank says
    // whether it is singular or the prime was unlucky.
    modular_solve result = modular_solve::inapplicable;
    if constexpr (system) result = solve_by_lifting(a, *b, x);
    if (result == modular_solve::inapplicable) result = solve_by_residues(a, b, 2, x, true);
    long long rank = n;
    if (result == modular_solve::undecided) {
      // An inverse with 64-bit pairs has an image modulo every prime above
      // 2^63, which inverts a's there: an invertible a singular modulo one
      // has an inverse with no pair. A solution's image does not, so more
      // primes, as many as can divide the determinant.
      if constexpr (system) {
        rank = rank_any(a);
        if (rank == n) {
          const bool gaussian = kinds_of(a).gaussian || kinds_of(*b).gaussian;
          result = solve_by_residues(a, b, primes_for_two_images(a, gaussian), x);
        }
      } else {
        // By word primes alone: rank_any's sparse peeling and small-matrix
        // paths would cost every file that inverts 1.2 G instructions to
        // compile, and saved a sparse singular 32 x 32 inverse only a
        // tenth of its time.
        rank = rank_by_word_primes(a);
        if (rank == n) return matrix_result{outcome::too_large, matrix(0, 0)};
      }
    }
    switch (result) {
      case modular_solve::solved:
        return matrix_result{outcome::exact, std::move(x)};
      case modular_solve::no_pair:
        return matrix_result{outcome::too_large, matrix(0, 0)};
      case modular_solve::undecided:
      case modular_solve::inapplicable:
        break;
    }
    if constexpr (system) {
      return rank < n ? singular_square_system(a, *b, rank) : solve_any(a, *b);
    } else {
      return matrix_result{outcome::singular, matrix(0, 0)};
    }
  } catch (...) {
    return matrix_result{outcome::too_large, matrix(0, 0)};  // no memory for the work
  }
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_SOLVE_MODULAR_HPP
