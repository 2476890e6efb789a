// The reduced row echelon form modulo word primes, checked exactly.
//
// Modulo a prime p the form has pivots in the columns where the rank of the
// leading columns grows modulo p; that rank is at most the true one, so the
// true pivot columns come from the primes with the largest rank and, among
// those, the earliest pivots. Two primes that agree on them give each entry
// by Chinese remaindering and Wang's reconstruction. The candidate R (r
// rows) is then the form of a exactly when a = a[:, pivots] R: that puts
// the rows of a in the row space of R, and r independent columns modulo a
// prime make a's rank at least r, so the two row spaces are one, and a
// space has one reduced row echelon form. Where the check fails (the
// entries may have no pair, or the primes were unlucky), the pivots are
// proven (see rref_by_residues), and then a candidate that fails the check
// proves the form has no 64-bit pair.
#ifndef EXACT_LINALG_ALGEBRA_RREF_MODULAR_HPP
#define EXACT_LINALG_ALGEBRA_RREF_MODULAR_HPP

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "../fractions/fractions.hpp"
#include "../matrices/matrix.hpp"
#include "buffer.hpp"
#include "fraction_free.hpp"
#include "integer_image.hpp"
#include "modular_elimination.hpp"
#include "outcome.hpp"
#include "rank_modular.hpp"

namespace exact_linalg::detail {

// One prime's reduced form: its pivot columns and the residues (below the
// prime) of the real and imaginary parts of the pivot rows.
struct reduced_residues {
  std::uint64_t prime = 0;
  buffer<long long> pivots;
  buffer<std::uint64_t> re;
  buffer<std::uint64_t> im;
};

// false where the prime divides a denominator, or the two images of a
// Gaussian matrix disagree on the pivots (the prime divides a minor).
inline bool reduce_modulo(const matrix& a, bool gaussian, const residue_field& field,
                          reduced_residues& out) {
  const word_modulus& p = field.mod;
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  buffer<std::uint64_t> m;
  if (!residues_of(a, field, false, m)) return false;
  const long long r = eliminate_modulo(m, rows, cols, p, true, out.pivots);
  out.prime = p.modulus();
  const auto size = static_cast<std::size_t>(r * cols);
  m.resize(size);  // the pivot rows
  if (!gaussian) {
    parts_of_images(field, m, nullptr, out.re, out.im);
    return true;
  }
  buffer<std::uint64_t> other;
  buffer<long long> other_pivots;
  if (!residues_of(a, {p, p.subtract(0, field.root_of_minus_one)}, false, other) ||
      eliminate_modulo(other, rows, cols, p, true, other_pivots) != r ||
      other_pivots != out.pivots) {
    return false;
  }
  other.resize(size);
  parts_of_images(field, m, &other, out.re, out.im);
  return true;
}

// Whether the pivots `better` come from a prime closer to the truth than
// `worse`: more of them, or as many and each as early or earlier.
inline bool better_pivots(const buffer<long long>& better, const buffer<long long>& worse) {
  if (better.size() != worse.size()) return better.size() > worse.size();
  for (std::size_t k = 0; k < better.size(); ++k) {
    if (better[k] != worse[k]) return better[k] < worse[k];
  }
  return false;
}

// How the reduced form came out: found (in r, with its pivots) or no_pair
// (proven to have an entry with no 64-bit pair; its proven pivots in
// pivots).
enum class modular_form { found, no_pair };

// Whether a has full column rank modulo the small prime (as
// rank_modulo_small_prime says); lower outright where it has more columns
// than rows, a zero column, or (square) a zero row.
inline small_prime_rank column_rank_modulo_small_prime(const matrix& a) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  if (cols > rows || (rows == cols && rows >= zero_line_scan_size && has_zero_line(a))) {
    return small_prime_rank::lower;
  }
  // Up to 4 x 4, a square whole matrix's determinant by cofactors decides
  // it at less cost (from 8 x 8 on, the 64-bit elimination costs more).
  long long det = 0;
  if (small_whole_determinant(a, det)) {
    return det != 0 ? small_prime_rank::full : small_prime_rank::lower;
  }
  return rank_modulo_small_prime(a);
}

// The form of a matrix of full column rank, the identity over zero rows,
// into r (rows x cols, 0) and its pivots.
inline void identity_form(matrix& r, buffer<long long>& pivots) {
  pivots.clear();
  pivots.reserve(static_cast<std::size_t>(r.get_num_cols()));
  for (long long k = 0; k < r.get_num_cols(); ++k) {
    r.set_entry(k, k, cnumber(1, 0));
    pivots.push_back(k);
  }
}

// The residues of the reduced form modulo two primes that agree on its
// pivots, as rref_by_residues leaves them where the form has no pair.
struct form_images {
  reduced_residues best;
  reduced_residues agreeing;
};

// The form's residues at its proven pivots, modulo two primes, into images;
// r is a's proven rank and images may hold a first guess. Modulo a prime p
// that does not divide the determinant of one nonsingular r x r submatrix M
// of a at the form's pivot columns (rows cleared of their denominators),
// those columns are independent, so the rank of each run of leading columns
// is the true one and p's pivots are the form's; every other prime gives
// later or fewer pivots (or, for Gaussian entries, images that disagree) and
// divides det M, or its norm. |det M| is below the product of the r largest
// row norms (Hadamard), so over primes whose product passes it the earliest
// pivots are the form's, and every prime past it that does not divide det M
// gives them again.
inline void images_at_proven_pivots(const matrix& a, bool gaussian, long long r, prime_walk& primes,
                                    form_images& images) {
  const double needed = minor_bound_bits(scaled_row_bits(a), r, gaussian);
  reduced_residues& best = images.best;
  reduced_residues& agreeing = images.agreeing;
  const auto rank_r = [r](const reduced_residues& x) {
    return static_cast<long long>(x.pivots.size()) == r && x.prime != 0;
  };
  bool have_best = rank_r(best);
  bool have_agreeing = have_best && rank_r(agreeing) && agreeing.pivots == best.pivots;
  for (double proven_bits = 0; proven_bits <= needed || !have_agreeing; proven_bits += 63) {
    reduced_residues next;
    if (!reduce_modulo(a, gaussian, primes.next(), next) || !rank_r(next)) continue;
    if (!have_best || better_pivots(next.pivots, best.pivots)) {
      best = std::move(next);
      have_best = true;
      have_agreeing = false;
    } else if (!have_agreeing && next.pivots == best.pivots) {
      agreeing = std::move(next);
      have_agreeing = true;
    }
  }
}

// The candidate form from two primes' residues, checked: a = a[:, pivots] R.
// False where a part does not rebuild or the check fails.
inline bool form_from_images(const matrix& a, bool gaussian, const form_images& images, matrix& r) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  const buffer<long long>& p = images.best.pivots;
  const auto rank = static_cast<long long>(p.size());
  part_rebuilder rebuilder(images.best.prime, images.agreeing.prime);
  buffer<cnumber> form;
  if (!rebuild_entries(rebuilder, images.best, images.agreeing,
                       static_cast<std::size_t>(rank * cols), same_index, form)) {
    return false;
  }
  const matrix leading = filled(rows, rank, [&](long long i, long long k) {
    return a.get_entry(i, p[static_cast<std::size_t>(k)]);
  });
  if (!has_shape(leading, rows, rank)) throw std::bad_alloc();
  if (!verify_solution(leading, &a, form, cols, gaussian,
                       {images.best.prime, images.agreeing.prime})) {
    return false;
  }
  for (long long k = 0; k < rank; ++k) {
    for (long long j = 0; j < cols; ++j) {
      const cnumber& z = form[static_cast<std::size_t>(k * cols + j)];
      if (!(z == 0)) r.set_entry(k, j, z);
    }
  }
  return true;
}

// The reduced row echelon form of a matrix of finite entries into r (its
// shape, all 0) and its pivot columns into pivots: found, or no_pair with
// the proven pivots (and, with images, the residues of the form there;
// without need_pivots, pivots may be left unproven). Throws only bad_alloc.
//
// Full column rank modulo one prime is the true rank (a prime can only
// lower it), and then the form is the identity over zero rows. Otherwise
// two primes that agree on the pivots give a candidate, which the check
// proves. Where it fails, or the primes do not agree, the pivots are proven:
// where the primes' pivots are the first r columns, no set of r independent
// columns comes earlier, so with the rank proven r they are the form's;
// else by as many primes as images_at_proven_pivots takes. The two primes
// then hold the form's own residues, and Wang's reconstruction finds every
// entry that has a 64-bit pair: a part it cannot rebuild, or a candidate
// that fails the check, proves no_pair.
inline modular_form rref_by_residues(const matrix& a, matrix& r, buffer<long long>& pivots,
                                     form_images* images = nullptr, bool need_pivots = true) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  const bool gaussian = kinds_of(a).gaussian;
  prime_walk primes(gaussian);
  // Full column rank modulo a prime is the true rank.
  const small_prime_rank small = column_rank_modulo_small_prime(a);
  if (small == small_prime_rank::full) {
    identity_form(r, pivots);
    return modular_form::found;
  }
  if (small == small_prime_rank::not_whole) {
    buffer<std::uint64_t> m;
    const residue_field field = primes.next();
    if (residues_of(a, field, false, m) &&
        eliminate_modulo(m, rows, cols, field.mod, false, pivots) == cols) {
      identity_form(r, pivots);
      return modular_form::found;
    }
  }
  form_images found;
  const bool agreed = two_agreeing_primes(
      primes, 8,
      [&](const residue_field& field, reduced_residues& next) {
        return reduce_modulo(a, gaussian, field, next);
      },
      [](const reduced_residues& x, const reduced_residues& y) {
        return better_pivots(x.pivots, y.pivots);
      },
      [](const reduced_residues& x, const reduced_residues& y) { return x.pivots == y.pivots; },
      found.best, found.agreeing);
  // Rank 0 modulo a prime above every entry's terms: every entry is 0.
  if (agreed && found.best.pivots.empty()) {
    pivots.clear();
    return modular_form::found;
  }
  if (agreed && form_from_images(a, gaussian, found, r)) {
    pivots = found.best.pivots;
    return modular_form::found;
  }
  const long long rank = rank_any(a);
  if (rank < 0) throw std::bad_alloc();  // no memory for the work
  const bool full_rank = agreed && static_cast<long long>(found.best.pivots.size()) == rank;
  bool leading = full_rank;
  for (long long k = 0; leading && k < rank; ++k) {
    leading = found.best.pivots[static_cast<std::size_t>(k)] == k;
  }
  // A form with pairs has an image modulo every prime above 2^63, which is
  // that prime's form where its rank is the true one: two such primes then
  // agree, and their candidate passes.
  if (!leading && !(full_rank && !need_pivots)) {
    if (rank == 0) {
      pivots.clear();
      return modular_form::found;
    }
    images_at_proven_pivots(a, gaussian, rank, primes, found);
    if (form_from_images(a, gaussian, found, r)) {
      pivots = found.best.pivots;
      return modular_form::found;
    }
  }
  pivots = found.best.pivots;
  if (images != nullptr) *images = std::move(found);
  return modular_form::no_pair;
}

// Up to this many rows and columns fraction-free elimination is the faster
// way to a reduced form.
constexpr long long fraction_free_rref_limit = 16;

// An answer made from the reduced row echelon form: fraction-free (by
// fraction_free()) for small matrices, else from the form modulo word
// primes (by from_form(form, pivots)), or where the primes prove the form
// has no 64-bit pair from its proven pivots (by from_pivots(pivots); none
// gives too_large) or from two primes' residues at the proven rank (by
// from_pivots(pivots, images): the form's own wherever its terms are at
// most 2^63, as a prime of that rank then has the form's pivots and
// image), which is also where fraction-free gives up on a small one.
inline matrix_result no_pair_form(const buffer<long long>&) {
  return matrix_result{outcome::too_large, matrix(0, 0)};
}
template <class FractionFree, class FromForm, class FromPivots = decltype(&no_pair_form)>
matrix_result from_reduced_form(const matrix& a, const FractionFree& fraction_free,
                                const FromForm& from_form,
                                const FromPivots& from_pivots = &no_pair_form) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  const bool small = rows <= fraction_free_rref_limit && cols <= fraction_free_rref_limit;
  if (small) {
    // Full column rank modulo the small prime: the identity over zero rows.
    try {
      if (column_rank_modulo_small_prime(a) == small_prime_rank::full) {
        matrix r(rows, cols);
        if (has_shape(r, rows, cols)) {
          buffer<long long> pivots;
          identity_form(r, pivots);
          return from_form(std::move(r), pivots);
        }
      }
    } catch (...) {
      // no memory for the image: fraction-free elimination decides
    }
    matrix_result result = fraction_free();
    if (result.status != outcome::too_large) return result;
  }
  if (!all_finite(a)) return matrix_result{outcome::too_large, matrix(0, 0)};
  try {
    matrix r(rows, cols);
    if (!has_shape(r, rows, cols)) return matrix_result{outcome::too_large, matrix(0, 0)};
    buffer<long long> pivots;
    constexpr bool need_images =
        std::is_invocable_v<const FromPivots&, const buffer<long long>&, const form_images&>;
    constexpr bool need_pivots =
        !need_images && !std::is_same_v<FromPivots, decltype(&no_pair_form)>;
    form_images images;
    if (rref_by_residues(a, r, pivots, need_images ? &images : nullptr, need_pivots) ==
        modular_form::found) {
      return from_form(std::move(r), pivots);
    }
    if constexpr (need_images) {
      return from_pivots(pivots, images);
    } else {
      return from_pivots(pivots);
    }
  } catch (...) {
    return matrix_result{outcome::too_large, matrix(0, 0)};  // no memory for the work
  }
}

// The reduced row echelon form.
inline matrix_result rref_any(const matrix& a) {
  return from_reduced_form(
      a, [&a] { return rref_fraction_free(a); },
      [](matrix r, const buffer<long long>&) {
        return matrix_result{outcome::exact, std::move(r)};
      });
}

// The nullspace basis of a form R with no 64-bit pair, from two primes'
// residues of R at the proven rank: the basis holds -R, not R, and fits
// where R does not (-R's entry is LLONG_MIN where R's is 2^63), so each
// entry is rebuilt from the negated residues. The primes' forms are in
// reduced echelon form at their pivots P, so a candidate N with a N = 0
// gives a = a[:, P] R', R' in that form with P independent: R' is a's form
// and N its basis. Where the basis has pairs, R's terms are at most 2^63,
// the primes hold R's images and N passes; so a part that does not
// rebuild, or a failed check, proves that the basis has no pair. (A form
// with no pair has rank < cols: the identity over zero rows has pairs.)
inline matrix_result nullspace_from_images(const matrix& a, const buffer<long long>& pivots,
                                           const form_images& images) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  const auto rank = static_cast<long long>(pivots.size());
  const reduced_residues& x = images.best;
  const reduced_residues& y = images.agreeing;
  const auto minus = [](std::uint64_t r, std::uint64_t p) { return r == 0 ? r : p - r; };
  buffer<bool> is_pivot(static_cast<std::size_t>(cols), false);
  for (const long long c : pivots) is_pivot[static_cast<std::size_t>(c)] = true;
  matrix basis(cols, cols - rank);
  const matrix zero(rows, cols - rank);
  if (!has_shape(basis, cols, cols - rank) || !has_shape(zero, rows, cols - rank)) {
    return matrix_result{outcome::too_large, matrix(0, 0)};
  }
  part_rebuilder rebuilder(x.prime, y.prime);
  long long column = 0;
  for (long long f = 0; f < cols; ++f) {
    if (is_pivot[static_cast<std::size_t>(f)]) continue;
    basis.set_entry(f, column, cnumber(1, 0));
    for (long long k = 0; k < rank; ++k) {
      const auto e = static_cast<std::size_t>(k * cols + f);
      fraction re;
      fraction im;
      if (!rebuilder.rebuild(minus(x.re[e], x.prime), minus(y.re[e], y.prime), re) ||
          !rebuilder.rebuild(minus(x.im[e], x.prime), minus(y.im[e], y.prime), im)) {
        return matrix_result{outcome::too_large, matrix(0, 0)};
      }
      const cnumber v(re, im);
      if (!(v == 0)) basis.set_entry(pivots[static_cast<std::size_t>(k)], column, v);
    }
    ++column;
  }
  if (!verify_solution(a, &zero, solution_entries(basis), kinds_of(a).gaussian,
                       {x.prime, y.prime})) {
    return matrix_result{outcome::too_large, matrix(0, 0)};
  }
  return matrix_result{outcome::exact, std::move(basis)};
}

// The nullspace basis the reduced form gives: for each free column f, the
// unit vector there less column f of the form, placed at the pivot rows.
inline matrix_result nullspace_any(const matrix& a) {
  const long long cols = a.get_num_cols();
  return from_reduced_form(
      a, [&a] { return nullspace_fraction_free(a); },
      [cols](matrix r, const buffer<long long>& pivots) {
        const auto rank = static_cast<long long>(pivots.size());
        if (rank == cols) {
          matrix none(cols, 0);  // cols x 0, or 0 x 0 where the heap refuses its rows
          if (!has_shape(none, cols, 0)) return matrix_result{outcome::too_large, matrix(0, 0)};
          return matrix_result{outcome::exact, std::move(none)};
        }
        buffer<bool> is_pivot(static_cast<std::size_t>(cols), false);
        for (const long long c : pivots) is_pivot[static_cast<std::size_t>(c)] = true;
        matrix basis(cols, cols - rank);
        if (!has_shape(basis, cols, cols - rank)) {
          return matrix_result{outcome::too_large, matrix(0, 0)};
        }
        long long column = 0;
        for (long long f = 0; f < cols; ++f) {
          if (is_pivot[static_cast<std::size_t>(f)]) continue;
          basis.set_entry(f, column, cnumber(1, 0));
          for (long long k = 0; k < rank; ++k) {
            const cnumber v = -r.get_entry(k, f);
            if (!v.has_value()) return matrix_result{outcome::too_large, matrix(0, 0)};
            basis.set_entry(pivots[static_cast<std::size_t>(k)], column, v);
          }
          ++column;
        }
        return matrix_result{outcome::exact, std::move(basis)};
      },
      [&a](const buffer<long long>& pivots, const form_images& images) {
        return nullspace_from_images(a, pivots, images);
      });
}

// [a | b], for a and b with as many rows; 0 x 0 where the heap refuses.
inline matrix beside(const matrix& a, const matrix& b) {
  const long long n = a.get_num_cols();
  return filled(a.get_num_rows(), n + b.get_num_cols(), [&](long long i, long long j) {
    return j < n ? a.get_entry(i, j) : b.get_entry(i, j - n);
  });
}

// x with a x = b for any shape, from the reduced form of [a | b] modulo
// word primes, checked: a pivot in b's columns means there is no solution;
// otherwise row t, with its pivot in column c, gives x's row c (every free
// variable 0). Where the form has no pair its pivots are proven, and its
// columns of b, rebuilt from the two primes and checked as a x = b, still
// give x (a part that does not rebuild, or a failed check, proves that x
// has no pair).
inline matrix_result solve_any(const matrix& a, const matrix& b) {
  const long long rows = a.get_num_rows();
  const long long n = a.get_num_cols();
  const long long k = b.get_num_cols();
  const bool small = rows <= fraction_free_rref_limit && n <= fraction_free_rref_limit;
  matrix_result fraction_free{outcome::too_large, matrix(0, 0)};
  if (small) {
    fraction_free = solve_fraction_free(a, &b);
    if (fraction_free.status != outcome::too_large) return fraction_free;
  }
  long long width = 0;
  if (!all_finite(a) || !all_finite(b) || __builtin_add_overflow(n, k, &width)) {
    return fraction_free;
  }
  const auto none = [] { return matrix_result{outcome::too_large, matrix(0, 0)}; };
  try {
    const matrix joined = beside(a, b);
    if (!has_shape(joined, rows, width)) return none();
    matrix r(rows, width);
    matrix x(n, k);
    if (!has_shape(r, rows, width) || !has_shape(x, n, k)) return none();
    buffer<long long> pivots;
    form_images images;
    const modular_form form = rref_by_residues(joined, r, pivots, &images);
    // The form of [a | b] holds a's: its pivots before column n are a's
    // rank, and one past it means rank [a | b] > rank a.
    if (!pivots.empty() && pivots.back() >= n) {
      return matrix_result{outcome::inconsistent, matrix(0, 0)};
    }
    const auto rank = static_cast<long long>(pivots.size());
    if (form == modular_form::found) {
      for (long long t = 0; t < rank; ++t) {
        for (long long j = 0; j < k; ++j) {
          x.set_entry(pivots[static_cast<std::size_t>(t)], j, r.get_entry(t, n + j));
        }
      }
    } else {
      part_rebuilder rebuilder(images.best.prime, images.agreeing.prime);
      buffer<cnumber> columns;  // rank x k, the form's last k columns
      if (!rebuild_entries(
              rebuilder, images.best, images.agreeing, static_cast<std::size_t>(rank * k),
              [width, n, k](std::size_t e) {
                return e / static_cast<std::size_t>(k) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(n) + e % static_cast<std::size_t>(k);
              },
              columns)) {
        return none();
      }
      for (long long t = 0; t < rank; ++t) {
        for (long long j = 0; j < k; ++j) {
          const cnumber& z = columns[static_cast<std::size_t>(t * k + j)];
          if (!(z == 0)) x.set_entry(pivots[static_cast<std::size_t>(t)], j, z);
        }
      }
      const bool gaussian = kinds_of(joined).gaussian;
      if (!verify_solution(a, &b, solution_entries(x), gaussian,
                           {images.best.prime, images.agreeing.prime})) {
        return none();
      }
    }
    return matrix_result{rank == n ? outcome::exact : outcome::not_unique, std::move(x)};
  } catch (...) {
    return none();  // no memory for the work
  }
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_RREF_MODULAR_HPP
