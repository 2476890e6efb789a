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
// space has one reduced row echelon form. A candidate that fails the check
// proves the form has no 64-bit pair where the pivots are proven (see
// rref_by_residues); otherwise it leaves the answer undecided here (its
// entries may have no pair, or the primes were unlucky), and the caller
// goes on by fraction-free elimination.
#ifndef EXACT_LINALG_ALGEBRA_RREF_MODULAR_HPP
#define EXACT_LINALG_ALGEBRA_RREF_MODULAR_HPP

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "../fractions/fractions.hpp"
#include "../matrices/matrix.hpp"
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
  std::vector<long long> pivots;
  std::vector<std::uint64_t> re;
  std::vector<std::uint64_t> im;
};

// false where the prime divides a denominator, or the two images of a
// Gaussian matrix disagree on the pivots (the prime divides a minor).
inline bool reduce_modulo(const matrix& a, bool gaussian, const residue_field& field,
                          reduced_residues& out) {
  const word_modulus& p = field.mod;
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  std::vector<std::uint64_t> m;
  if (!residues_of(a, field, false, m)) return false;
  const long long r = eliminate_modulo(m, rows, cols, p, true, out.pivots);
  out.prime = p.modulus();
  const auto size = static_cast<std::size_t>(r * cols);
  m.resize(size);  // the pivot rows
  if (!gaussian) {
    parts_of_images(field, m, nullptr, out.re, out.im);
    return true;
  }
  std::vector<std::uint64_t> other;
  std::vector<long long> other_pivots;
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
inline bool better_pivots(const std::vector<long long>& better,
                          const std::vector<long long>& worse) {
  if (better.size() != worse.size()) return better.size() > worse.size();
  for (std::size_t k = 0; k < better.size(); ++k) {
    if (better[k] != worse[k]) return better[k] < worse[k];
  }
  return false;
}

// How the reduced form came out: found (in r, with its pivots), no_pair
// (proven to have an entry with no 64-bit pair; its proven pivots in
// pivots) or undecided.
enum class modular_form { found, no_pair, undecided };

// Whether a has full column rank modulo the small prime (as
// rank_modulo_small_prime says); lower outright where it has more columns
// than rows, a zero column, or (square) a zero row.
inline small_prime_rank column_rank_modulo_small_prime(const matrix& a) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  if (cols > rows || (rows == cols && rows >= zero_line_scan_size && has_zero_line(a))) {
    return small_prime_rank::lower;
  }
  return rank_modulo_small_prime(a);
}

// The form of a matrix of full column rank, the identity over zero rows,
// into r (rows x cols, 0) and its pivots.
inline void identity_form(matrix& r, std::vector<long long>& pivots) {
  pivots.clear();
  pivots.reserve(static_cast<std::size_t>(r.get_num_cols()));
  for (long long k = 0; k < r.get_num_cols(); ++k) {
    r.set_entry(k, k, cnumber(1, 0));
    pivots.push_back(k);
  }
}

// The reduced row echelon form of a matrix of finite entries into r (its
// shape, all 0) and its pivot columns into pivots. Throws only bad_alloc.
//
// Two shortcuts. Full column rank modulo one prime is the true rank (a
// prime can only lower it), and then the form is the identity over zero
// rows. And where the primes' pivots are the first r columns, no set of r
// independent columns comes earlier, so with the rank proven r they are
// the form's pivots; the two primes then hold the form's own residues, and
// Wang's reconstruction finds every entry that has a 64-bit pair: a part
// it cannot rebuild, or a candidate that fails the check, proves no_pair.
inline modular_form rref_by_residues(const matrix& a, matrix& r, std::vector<long long>& pivots) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  const bool gaussian = kinds_of(a).gaussian;
  reduced_residues best;
  reduced_residues agreeing;
  prime_walk primes(gaussian);
  // Full column rank modulo a prime is the true rank.
  const small_prime_rank small = column_rank_modulo_small_prime(a);
  if (small == small_prime_rank::full) {
    identity_form(r, pivots);
    return modular_form::found;
  }
  if (small == small_prime_rank::not_whole) {
    std::vector<std::uint64_t> m;
    const residue_field field = primes.next();
    if (residues_of(a, field, false, m) &&
        eliminate_modulo(m, rows, cols, field.mod, false, pivots) == cols) {
      identity_form(r, pivots);
      return modular_form::found;
    }
  }
  const auto failed = [&] {
    const auto rank = static_cast<long long>(best.pivots.size());
    for (long long k = 0; k < rank; ++k) {
      if (best.pivots[static_cast<std::size_t>(k)] != k) return modular_form::undecided;
    }
    if (rank_any(a) != rank) return modular_form::undecided;
    pivots = best.pivots;
    return modular_form::no_pair;
  };
  if (!two_agreeing_primes(
          primes, 8,
          [&](const residue_field& field, reduced_residues& next) {
            return reduce_modulo(a, gaussian, field, next);
          },
          [](const reduced_residues& x, const reduced_residues& y) {
            return better_pivots(x.pivots, y.pivots);
          },
          [](const reduced_residues& x, const reduced_residues& y) { return x.pivots == y.pivots; },
          best, agreeing)) {
    return modular_form::undecided;
  }
  const auto rank = static_cast<long long>(best.pivots.size());
  // Rank 0 modulo a prime above every entry's terms: every entry is 0.
  if (rank == 0) {
    pivots.clear();
    return modular_form::found;
  }
  part_rebuilder rebuilder(best.prime, agreeing.prime);
  std::vector<cnumber> form;
  if (!rebuild_entries(rebuilder, best, agreeing, static_cast<std::size_t>(rank * cols), same_index,
                       form)) {
    return failed();
  }
  // The check: a = a[:, pivots] R.
  const std::vector<long long>& p = best.pivots;
  const matrix leading = filled(rows, rank, [&](long long i, long long k) {
    return a.get_entry(i, p[static_cast<std::size_t>(k)]);
  });
  if (!has_shape(leading, rows, rank)) return modular_form::undecided;
  if (!verify_solution(leading, &a, form, cols, gaussian, {best.prime, agreeing.prime})) {
    return failed();
  }
  for (long long k = 0; k < rank; ++k) {
    for (long long j = 0; j < cols; ++j) {
      const cnumber& z = form[static_cast<std::size_t>(k * cols + j)];
      if (!(z == 0)) r.set_entry(k, j, z);
    }
  }
  pivots = p;
  return modular_form::found;
}

// Up to this many rows and columns fraction-free elimination is the faster
// way to a reduced form.
constexpr long long fraction_free_rref_limit = 16;

// An answer made from the reduced row echelon form: fraction-free (by
// fraction_free()) for small matrices, else from the form modulo word
// primes (by from_form(form, pivots)), or from the pivots alone where the
// primes prove the form has no 64-bit pair (by from_pivots(pivots); none
// gives too_large), and by fraction_free() again where fraction-free gives
// up on a small one or the primes leave a large one undecided.
inline matrix_result no_pair_form(const std::vector<long long>&) {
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
          std::vector<long long> pivots;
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
    std::vector<long long> pivots;
    const modular_form form = rref_by_residues(a, r, pivots);
    if (form == modular_form::found) return from_form(std::move(r), pivots);
    if (form == modular_form::no_pair) return from_pivots(pivots);
  } catch (...) {
    return matrix_result{outcome::too_large, matrix(0, 0)};  // no memory for the work
  }
  return small ? matrix_result{outcome::too_large, matrix(0, 0)} : fraction_free();
}

// The reduced row echelon form.
inline matrix_result rref_any(const matrix& a) {
  return from_reduced_form(
      a, [&a] { return rref_fraction_free(a); },
      [](matrix r, const std::vector<long long>&) {
        return matrix_result{outcome::exact, std::move(r)};
      });
}

// The nullspace basis the reduced form gives: for each free column f, the
// unit vector there less column f of the form, placed at the pivot rows.
inline matrix_result nullspace_any(const matrix& a) {
  const long long cols = a.get_num_cols();
  return from_reduced_form(
      a, [&a] { return nullspace_fraction_free(a); },
      [cols](matrix r, const std::vector<long long>& pivots) {
        const auto rank = static_cast<long long>(pivots.size());
        if (rank == cols) return matrix_result{outcome::exact, matrix(cols, 0)};
        std::vector<bool> is_pivot(static_cast<std::size_t>(cols), false);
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
// variable 0). Where the form is undecided, the certified ranks of a and
// [a | b] still tell a system with no solution.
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
  try {
    const matrix joined = beside(a, b);
    if (!has_shape(joined, rows, width)) return matrix_result{outcome::too_large, matrix(0, 0)};
    matrix r(rows, width);
    matrix x(n, k);
    if (!has_shape(r, rows, width) || !has_shape(x, n, k)) {
      return matrix_result{outcome::too_large, matrix(0, 0)};
    }
    std::vector<long long> pivots;
    // (A form of [a | b] with no pair may still give an x that has one.)
    if (rref_by_residues(joined, r, pivots) == modular_form::found) {
      // The form of [a | b] holds a's: its pivots before column n are a's
      // rank, and one past it means rank [a | b] > rank a.
      if (!pivots.empty() && pivots.back() >= n) {
        return matrix_result{outcome::inconsistent, matrix(0, 0)};
      }
      for (std::size_t t = 0; t < pivots.size(); ++t) {
        for (long long j = 0; j < k; ++j) {
          x.set_entry(pivots[t], j, r.get_entry(static_cast<long long>(t), n + j));
        }
      }
      const bool unique = static_cast<long long>(pivots.size()) == n;
      return matrix_result{unique ? outcome::exact : outcome::not_unique, std::move(x)};
    }
    // The form undecided: the ranks still prove a system without solutions.
    if (rank_any(joined) > rank_any(a)) {
      return matrix_result{outcome::inconsistent, matrix(0, 0)};
    }
  } catch (...) {
    return matrix_result{outcome::too_large, matrix(0, 0)};  // no memory for the work
  }
  return small ? std::move(fraction_free) : solve_fraction_free(a, &b);
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_RREF_MODULAR_HPP
