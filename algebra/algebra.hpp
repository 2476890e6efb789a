// Exact linear algebra over the Gaussian rationals: building matrices from
// blocks, products, transposes, trace, determinant, rank, reduced row
// echelon form and its pivots, the four subspaces, inverse, solving and
// every solution, LU factorization, adjugate and powers of matrices of
// cnumbers; characteristic and minimal polynomials, eigenvalues,
// eigenvectors and diagonalization.
//
// Every entry of a result is exact whenever it has a 64-bit pair, never
// lost to an intermediate that overflowed: small matrices go through
// fraction-free elimination in 64 and 128 bits; ranks, inverses and
// square systems past them (or past those widths) through elimination
// modulo word primes, whose answers are certified by an exact check or a
// proven bound. Where the answer has no 64-bit pair a part is 1/0 or the
// outcome too_large; a matrix with a 1/0 entry gives too_large (or 1/0
// parts); so does work the heap has no room for. A row shorter than the
// matrix's column count reads as zeros beyond its end. Nothing throws.
#ifndef EXACT_LINALG_ALGEBRA_ALGEBRA_HPP
#define EXACT_LINALG_ALGEBRA_ALGEBRA_HPP

#include <algorithm>
#include <vector>

#include "../fractions/fractions.hpp"
#include "../matrices/matrix.hpp"
#include "../vectors/products.hpp"
#include "buffer.hpp"
#include "characteristic.hpp"
#include "determinant_modular.hpp"
#include "eigenvalues.hpp"
#include "exact_images.hpp"
#include "fraction_free.hpp"
#include "integer_image.hpp"
#include "lu.hpp"
#include "outcome.hpp"
#include "product.hpp"
#include "rank_modular.hpp"
#include "rref_modular.hpp"
#include "solve_modular.hpp"

// A deep copy: the same shape and entries, rows of its own.
inline matrix copy_of(const matrix& a) {
  return exact_linalg::detail::filled(a.get_num_rows(), a.get_num_cols(),
                                      [&](long long i, long long j) { return a.get_entry(i, j); });
}

// The n x n identity; 0 x 0 for n <= 0.
inline matrix identity(long long n) {
  matrix m(n, n);
  for (long long i = 0; i < m.get_num_rows(); ++i) m.set_entry(i, i, cnumber(1, 0));
  return m;
}

inline matrix transpose(const matrix& a) {
  return exact_linalg::detail::filled(a.get_num_cols(), a.get_num_rows(),
                                      [&](long long i, long long j) { return a.get_entry(j, i); });
}

// The transpose with every entry conjugated.
inline matrix conjugate_transpose(const matrix& a) {
  return exact_linalg::detail::filled(
      a.get_num_cols(), a.get_num_rows(),
      [&](long long i, long long j) { return a.get_entry(j, i).conjugate(); });
}

// The rows x cols block of a whose first entry is a's (first_row,
// first_col); 0 x 0 where the block leaves a.
inline matrix submatrix(const matrix& a, long long first_row, long long first_col, long long rows,
                        long long cols) {
  long long row_end = 0;
  long long col_end = 0;
  if (first_row < 0 || first_col < 0 || rows < 0 || cols < 0 ||
      __builtin_add_overflow(first_row, rows, &row_end) ||
      __builtin_add_overflow(first_col, cols, &col_end) || row_end > a.get_num_rows() ||
      col_end > a.get_num_cols()) {
    return matrix(0, 0);
  }
  return exact_linalg::detail::filled(rows, cols, [&](long long i, long long j) {
    return a.get_entry(first_row + i, first_col + j);
  });
}

// [a | b]: a's columns, then b's; 0 x 0 unless the row counts agree.
inline matrix hstack(const matrix& a, const matrix& b) {
  const long long n = a.get_num_cols();
  long long cols = 0;
  if (a.get_num_rows() != b.get_num_rows() || __builtin_add_overflow(n, b.get_num_cols(), &cols)) {
    return matrix(0, 0);
  }
  return exact_linalg::detail::filled(a.get_num_rows(), cols, [&](long long i, long long j) {
    return j < n ? a.get_entry(i, j) : b.get_entry(i, j - n);
  });
}

// a's rows, then b's; 0 x 0 unless the column counts agree.
inline matrix vstack(const matrix& a, const matrix& b) {
  const long long n = a.get_num_rows();
  long long rows = 0;
  if (a.get_num_cols() != b.get_num_cols() || __builtin_add_overflow(n, b.get_num_rows(), &rows)) {
    return matrix(0, 0);
  }
  return exact_linalg::detail::filled(rows, a.get_num_cols(), [&](long long i, long long j) {
    return i < n ? a.get_entry(i, j) : b.get_entry(i - n, j);
  });
}

// The Kronecker product: block (i, j) is a_ij b. An entry with no 64-bit
// pair in a part has 1/0 there; 0 x 0 where the shape has no size.
inline matrix kronecker(const matrix& a, const matrix& b) {
  const long long br = b.get_num_rows();
  const long long bc = b.get_num_cols();
  long long rows = 0;
  long long cols = 0;
  std::size_t cells = 0;
  if (__builtin_mul_overflow(a.get_num_rows(), br, &rows) ||
      __builtin_mul_overflow(a.get_num_cols(), bc, &cols) ||
      !exact_linalg::detail::checked_size(rows, cols, cells)) {
    return matrix(0, 0);
  }
  return exact_linalg::detail::filled(rows, cols, [&](long long i, long long j) {
    return a.get_entry(i / br, j / bc) * b.get_entry(i % br, j % bc);
  });
}

// The entrywise product; 0 x 0 unless the shapes are equal.
inline matrix hadamard(const matrix& a, const matrix& b) {
  if (a.get_num_rows() != b.get_num_rows() || a.get_num_cols() != b.get_num_cols()) {
    return matrix(0, 0);
  }
  return exact_linalg::detail::filled(
      a.get_num_rows(), a.get_num_cols(),
      [&](long long i, long long j) { return a.get_entry(i, j) * b.get_entry(i, j); });
}

// Entrywise; 0 x 0 unless the shapes are equal.
inline matrix operator+(const matrix& a, const matrix& b) {
  if (a.get_num_rows() != b.get_num_rows() || a.get_num_cols() != b.get_num_cols()) {
    return matrix(0, 0);
  }
  return exact_linalg::detail::filled(
      a.get_num_rows(), a.get_num_cols(),
      [&](long long i, long long j) { return a.get_entry(i, j) + b.get_entry(i, j); });
}
inline matrix operator-(const matrix& a, const matrix& b) {
  if (a.get_num_rows() != b.get_num_rows() || a.get_num_cols() != b.get_num_cols()) {
    return matrix(0, 0);
  }
  return exact_linalg::detail::filled(
      a.get_num_rows(), a.get_num_cols(),
      [&](long long i, long long j) { return a.get_entry(i, j) - b.get_entry(i, j); });
}

// The product; 0 x 0 unless a's columns are b's rows. Each entry is exact
// whenever it has a 64-bit pair, whatever its partial sums.
inline matrix operator*(const matrix& a, const matrix& b) {
  if (a.get_num_cols() != b.get_num_rows()) return matrix(0, 0);
  return exact_linalg::detail::product(a, b);
}

// out = a b, written into out's own entries where out already has a's rows
// and b's columns (each row holding them), so that a loop of products
// allocates nothing; else out is made afresh, as a * b. 0 x 0 where a's
// columns are not b's rows. out may be a or b.
inline void multiply(const matrix& a, const matrix& b, matrix& out) {
  namespace detail = exact_linalg::detail;
  if (&out != &a && &out != &b && a.get_num_cols() == b.get_num_rows() &&
      detail::has_shape(out, a.get_num_rows(), b.get_num_cols()) && detail::rows_full(out)) {
    detail::product_into(a, b, out);
    return;
  }
  out = a * b;
}

// Every entry times z, on either side; whole numbers and fractions convert
// to z.
inline matrix operator*(const matrix& a, const cnumber& z) {
  return exact_linalg::detail::filled(
      a.get_num_rows(), a.get_num_cols(),
      [&](long long i, long long j) { return a.get_entry(i, j) * z; });
}
inline matrix operator*(const cnumber& z, const matrix& a) {
  return exact_linalg::detail::filled(
      a.get_num_rows(), a.get_num_cols(),
      [&](long long i, long long j) { return z * a.get_entry(i, j); });
}

// a = a + b, a - b, a * b, a * z; like every assignment here, they return
// nothing. A shape mismatch leaves a 0 x 0, as the operators give.
inline void operator+=(matrix& a, const matrix& b) { a = a + b; }
inline void operator-=(matrix& a, const matrix& b) { a = a - b; }
inline void operator*=(matrix& a, const matrix& b) { a = a * b; }
inline void operator*=(matrix& a, const cnumber& z) { a = a * z; }

// The same shape and every entry equal.
inline bool operator==(const matrix& a, const matrix& b) {
  if (a.get_num_rows() != b.get_num_rows() || a.get_num_cols() != b.get_num_cols()) return false;
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    for (long long j = 0; j < a.get_num_cols(); ++j) {
      if (a.get_entry(i, j) != b.get_entry(i, j)) return false;
    }
  }
  return true;
}
inline bool operator!=(const matrix& a, const matrix& b) { return !(a == b); }

// The sum of the diagonal, exact whenever a part has a 64-bit pair; 1/0 in
// both parts for a matrix that is not square.
inline cnumber trace(const matrix& a) {
  const fraction none(1, 0);
  if (a.get_num_rows() != a.get_num_cols()) return cnumber(none, none);
  return exact_linalg::detail::sum_of_products(
      a.get_num_rows(), [&](long long k) { return a.get_entry(k, k); },
      [](long long) { return cnumber(1, 0); });
}

// The determinant: 1 for 0 x 0; 1/0 in both parts for a matrix that is
// not square or has a 1/0 entry, and in a part with no 64-bit pair. Small
// whole matrices by cofactors, small ones by fraction-free elimination, the
// rest (and any part that elimination gives up on) modulo word primes,
// certified.
inline cnumber determinant(const matrix& a) { return exact_linalg::detail::determinant_any(a); }

// The rank over the complex rationals, at any size and width of entries;
// -1 only for a matrix with a 1/0 entry, or where the heap has no room for
// the work. Small matrices by fraction-free elimination, the rest (and any
// whose minors outgrow that) modulo word primes, certified.
inline long long rank(const matrix& a) { return exact_linalg::detail::rank_any(a); }

// The reduced row echelon form: pivots 1, zeros above and below each pivot,
// zero rows last; exact, or too_large where an entry has no 64-bit pair.
// Small matrices by fraction-free elimination, the rest modulo word primes,
// checked exactly.
inline matrix_result rref(const matrix& a) { return exact_linalg::detail::rref_any(a); }

// The reduced row echelon form, as rref gives it, and for each nonzero row
// in order the column of its pivot (empty unless status is exact).
inline rref_result rref_with_pivots(const matrix& a) {
  matrix_result r = rref(a);
  if (r.status != outcome::exact) return rref_result{r.status, matrix(0, 0), {}};
  try {
    std::vector<long long> pivots;
    long long col = 0;
    for (long long i = 0; i < r.value.get_num_rows(); ++i) {
      while (col < r.value.get_num_cols() && r.value.get_entry(i, col) == 0) ++col;
      if (col == r.value.get_num_cols()) break;  // the zero rows
      pivots.push_back(col);
    }
    return rref_result{outcome::exact, std::move(r.value), std::move(pivots)};
  } catch (...) {
    return rref_result{outcome::too_large, matrix(0, 0), {}};  // no memory for the pivots
  }
}

// A basis of the column space: the pivot columns of a itself (rows x
// rank), in order. The entries are a's, so only a 1/0 entry or work past
// the heap (too_large) keeps it from being exact.
inline matrix_result column_space(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const auto columns = [&a](const detail::buffer<long long>& pivots) {
    const auto rank = static_cast<long long>(pivots.size());
    matrix basis = detail::filled(a.get_num_rows(), rank, [&](long long i, long long k) {
      return a.get_entry(i, pivots[static_cast<std::size_t>(k)]);
    });
    if (!detail::has_shape(basis, a.get_num_rows(), rank)) {
      return matrix_result{outcome::too_large, matrix(0, 0)};
    }
    return matrix_result{outcome::exact, std::move(basis)};
  };
  return detail::from_reduced_form(
      a,
      [&] {
        detail::buffer<long long> pivots;
        if (!detail::pivot_columns_fraction_free(a, pivots)) {
          return matrix_result{outcome::too_large, matrix(0, 0)};
        }
        return columns(pivots);
      },
      [&](matrix, const detail::buffer<long long>& pivots) { return columns(pivots); }, columns);
}

// A basis of the row space: the nonzero rows of the reduced row echelon
// form (rank x cols).
inline matrix_result row_space(const matrix& a) {
  rref_result r = rref_with_pivots(a);
  if (r.status != outcome::exact) return matrix_result{r.status, matrix(0, 0)};
  const auto rank = static_cast<long long>(r.pivots.size());
  matrix basis = submatrix(r.value, 0, 0, rank, a.get_num_cols());
  if (!exact_linalg::detail::has_shape(basis, rank, a.get_num_cols())) {
    return matrix_result{outcome::too_large, matrix(0, 0)};
  }
  return matrix_result{outcome::exact, std::move(basis)};
}

// exact with the inverse; shape_mismatch for a matrix that is not square,
// singular, or too_large where an entry of the inverse has no 64-bit pair.
// Whole 2 x 2 and 3 x 3 matrices by cofactors, small ones by fraction-free
// elimination, the rest modulo word primes (one where the inverse's terms
// are small enough for it to prove), checked exactly.
inline matrix_result inverse(const matrix& a) {
  if (a.get_num_rows() != a.get_num_cols()) {
    return matrix_result{outcome::shape_mismatch, matrix(0, 0)};
  }
  return exact_linalg::detail::solve_square<false>(a, nullptr);
}

// X with a X = b: exact with the one solution; not_unique with the one in
// which every free variable is 0; inconsistent where none exists;
// shape_mismatch where a and b differ in rows; too_large. Square systems as
// the inverse is found; the others (and singular ones) from the ranks of a
// and [a | b] and the reduced form of [a | b].
inline matrix_result solve(const matrix& a, const matrix& b) {
  namespace detail = exact_linalg::detail;
  if (a.get_num_rows() != b.get_num_rows()) {
    return matrix_result{outcome::shape_mismatch, matrix(0, 0)};
  }
  if (a.get_num_rows() == a.get_num_cols()) return detail::solve_square<true>(a, &b);
  return detail::solve_any(a, b);
}

// A cols x k matrix whose columns are the basis the reduced row echelon
// form gives: for each free column in turn, that variable 1, the other free
// variables 0; k = cols - rank (cols x 0 when the columns are independent).
// From the reduced row echelon form, found as rref finds it.
inline matrix_result nullspace(const matrix& a) { return exact_linalg::detail::nullspace_any(a); }

// A basis of { y : transpose(y) a = 0 } as columns (rows x (rows - rank)):
// the nullspace basis of transpose(a).
inline matrix_result left_nullspace(const matrix& a) {
  const matrix t = transpose(a);
  if (!exact_linalg::detail::has_shape(t, a.get_num_cols(), a.get_num_rows())) {
    return matrix_result{outcome::too_large, matrix(0, 0)};
  }
  return nullspace(t);
}

// Every solution of a x = b: particular, the solution solve gives (every
// free variable 0, one column for each of b's), and directions, the
// nullspace basis of a, with the statuses of solve; too_large where the
// basis has an entry with no 64-bit pair. Both are 0 x 0 where there is no
// solution; directions has no columns where the solution is unique.
inline solution_set general_solution(const matrix& a, const matrix& b) {
  matrix_result x = solve(a, b);
  if (x.status != outcome::exact && x.status != outcome::not_unique) {
    return solution_set{x.status, matrix(0, 0), matrix(0, 0)};
  }
  matrix_result d = nullspace(a);
  if (d.status != outcome::exact) return solution_set{d.status, matrix(0, 0), matrix(0, 0)};
  return solution_set{x.status, std::move(x.value), std::move(d.value)};
}

// p a == l u as elimination by hand finds it (the first nonzero entry of a
// column, at or below the current row, as the pivot), for any shape and
// rank; too_large where an entry of l or u has no 64-bit pair, or a has a
// 1/0 entry. Checked exactly.
inline lu_result lu(const matrix& a) { return exact_linalg::detail::lu_any(a); }

// adj with a adj == determinant(a) identity(n), singular matrices included
// (the transposed cofactors; identity(1) for 1 x 1, 0 x 0 for 0 x 0);
// shape_mismatch for a matrix that is not square, too_large where an entry
// has no 64-bit pair or a has a 1/0 entry. From the adjugates modulo word
// primes, certified by a adj == det I (with det proven by its own bound)
// or, at rank n - 1, by adj's kernels and one cofactor, else by
// Hadamard's bound (too_large past 4,096 primes there).
inline matrix_result adjugate(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols()) return matrix_result{outcome::shape_mismatch, matrix(0, 0)};
  if (n == 0) return matrix_result{outcome::exact, matrix(0, 0)};
  if (!detail::all_finite(a)) return matrix_result{outcome::too_large, matrix(0, 0)};
  try {
    return detail::adjugate_by_images(a);
  } catch (...) {
    return matrix_result{outcome::too_large, matrix(0, 0)};  // no memory for the work
  }
}

// a^k for any whole k: identity(n) for k = 0, a power of the inverse for
// k < 0 (singular where there is none); shape_mismatch for a matrix that is
// not square, too_large where an entry has no 64-bit pair or a has a 1/0
// entry. Exact whenever the answer fits, whatever the powers on the way:
// by squaring while every power has 64-bit pairs, else from the powers
// modulo word primes, certified by a bound on the entries of a^k (k bits
// and more: a |k| past what 4096 primes prove gives too_large there).
inline matrix_result power(const matrix& a, long long k) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols()) return matrix_result{outcome::shape_mismatch, matrix(0, 0)};
  if (!detail::all_finite(a)) return matrix_result{outcome::too_large, matrix(0, 0)};
  if (k == 0 || n == 0) {
    matrix unit = identity(n);
    if (!detail::has_shape(unit, n, n)) return matrix_result{outcome::too_large, matrix(0, 0)};
    return matrix_result{outcome::exact, std::move(unit)};
  }
  // |k| without overflow, LLONG_MIN included.
  unsigned long long e =
      k > 0 ? static_cast<unsigned long long>(k) : 0ULL - static_cast<unsigned long long>(k);
  matrix base(0, 0);
  if (k > 0) {
    base = copy_of(a);
  } else {
    matrix_result inv = inverse(a);
    if (inv.status == outcome::singular) return matrix_result{outcome::singular, matrix(0, 0)};
    if (inv.status == outcome::exact) base = std::move(inv.value);
  }
  try {
    matrix result(0, 0);
    if (detail::has_shape(base, n, n)) {
      const int whole = detail::power_whole(base, e, result);
      if (whole > 0 || (whole == 0 && (detail::power_cleared(base, e, result) ||
                                       detail::power_by_squaring(
                                           std::move(base), e,
                                           detail::power_by_images_affordable(a, e), result)))) {
        return matrix_result{outcome::exact, std::move(result)};
      }
    }
    return detail::power_by_images(a, e, k < 0);
  } catch (...) {
    return matrix_result{outcome::too_large, matrix(0, 0)};  // no memory for the work
  }
}

// The coefficients of det(x I - a), entry k that of x^k: n + 1 entries,
// entry n 1; a part with no 64-bit pair is 1/0. Empty for a matrix that is
// not square or has a 1/0 entry (and where the heap has no room for the
// work); 0 x 0 gives the one entry 1. Modulo word primes, certified by
// Hadamard's bound on the principal minors with each row cleared of its
// own denominators: as many primes as a's size asks, with no budget.
inline vector charpoly(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols() || !detail::all_finite(a)) return vector(0);
  try {
    return detail::as_vector(detail::charpoly_of(a));
  } catch (...) {
    return vector(0);  // no memory for the work
  }
}

// The monic polynomial of least degree with p(a) = 0, as charpoly writes
// it. Where a coefficient has no 64-bit pair every entry is 1/0 (the
// primes that rebuild the others cannot prove them then). From the
// minimal polynomials modulo word primes, certified by p(a) = 0 there; of
// degree n it is charpoly's, always decided, of lower degree its bound
// takes D^deg (D the lcm of all denominators), and past 4,096 primes the
// 1/0 entries may stand for an answer that fits.
inline vector minpoly(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols() || !detail::all_finite(a)) return vector(0);
  try {
    detail::buffer<cnumber> c{cnumber(1, 0)};
    if (n > 0 && !detail::minpoly_by_images(a, c)) {
      // Undecided: of degree at least the one the primes gave, unknown.
      const fraction none(1, 0);
      c.assign(c.empty() ? 1 : c.size(), cnumber(none, none));
    }
    return detail::as_vector(c);
  } catch (...) {
    return vector(0);  // no memory for the work
  }
}

// Every eigenvalue that is a Gaussian rational (real matrices included:
// {{0, -1}, {1, 0}} has -i and i), once each with its algebraic
// multiplicity, in the order of the real parts, then the imaginary parts;
// and the monic factor of charpoly(a) with no such root. The search is
// complete and each multiplicity proven (see eigenvalues.hpp). exact;
// shape_mismatch for a matrix that is not square; too_large for a 1/0
// entry, a remainder with a part that has no 64-bit pair (the values are
// still given), or where the denominators' lcm passes 2^61 or the
// eigenvalues' bound 2^60 (nothing found then).
inline eigenvalues_result eigenvalues(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols()) return eigenvalues_result{outcome::shape_mismatch, {}, vector(0)};
  if (!detail::all_finite(a)) return eigenvalues_result{outcome::too_large, {}, vector(0)};
  try {
    eigenvalues_result out{outcome::exact, {}, vector(0)};
    if (n > 0 && !detail::gaussian_eigenvalues(a, out.values)) {
      return eigenvalues_result{outcome::too_large, {}, vector(0)};
    }
    const detail::buffer<cnumber> rest = detail::eigen_remainder(a, out.values);
    out.remainder = detail::as_vector(rest);
    const bool whole = !rest.empty() && std::all_of(rest.begin(), rest.end(),
                                                    [](const cnumber& z) { return z.has_value(); });
    if (!whole) out.status = outcome::too_large;
    return out;
  } catch (...) {
    return eigenvalues_result{outcome::too_large, {}, vector(0)};  // no memory for the work
  }
}

// A basis of the eigenspace of lambda as columns, the one nullspace(a -
// lambda I) gives: n x 0 where lambda is not an eigenvalue; shape_mismatch
// for a matrix that is not square, too_large where an entry of a - lambda I
// or of the basis has no 64-bit pair.
inline matrix_result eigenvectors(const matrix& a, const cnumber& lambda) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols()) return matrix_result{outcome::shape_mismatch, matrix(0, 0)};
  const matrix shifted = detail::filled(n, n, [&](long long i, long long j) {
    return i == j ? a.get_entry(i, j) - lambda : a.get_entry(i, j);
  });
  if (!detail::has_shape(shifted, n, n) || !lambda.has_value()) {
    return matrix_result{outcome::too_large, matrix(0, 0)};
  }
  return nullspace(shifted);
}

// a p == p d with p invertible and d diagonal, the eigenvalues on d's
// diagonal in the order eigenvalues gives, each as often as its
// multiplicity, and p's columns the eigenvectors bases for them.
// not_diagonalizable where an eigenvalue is not a Gaussian rational (the
// remainder is not 1) or an eigenspace is smaller than its multiplicity;
// the outcomes of eigenvalues and eigenvectors otherwise.
inline diagonal_form diagonalize(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const auto none = [](outcome status) {
    return diagonal_form{status, matrix(0, 0), matrix(0, 0)};
  };
  const eigenvalues_result e = eigenvalues(a);
  if (e.status != outcome::exact) return none(e.status);
  if (e.remainder.get_dimention() != 1) return none(outcome::not_diagonalizable);
  const long long n = a.get_num_rows();
  diagonal_form out{outcome::exact, matrix(n, n), matrix(n, n)};
  if (!detail::has_shape(out.p, n, n) || !detail::has_shape(out.d, n, n)) {
    return none(outcome::too_large);
  }
  long long column = 0;
  for (const eigenvalue& v : e.values) {
    const matrix_result basis = eigenvectors(a, v.value);
    if (basis.status != outcome::exact) return none(basis.status);
    if (basis.value.get_num_cols() < v.multiplicity) return none(outcome::not_diagonalizable);
    for (long long k = 0; k < basis.value.get_num_cols(); ++k, ++column) {
      out.d.set_entry(column, column, v.value);
      for (long long i = 0; i < n; ++i) out.p.set_entry(i, column, basis.value.get_entry(i, k));
    }
  }
  return out;
}

#endif  // EXACT_LINALG_ALGEBRA_ALGEBRA_HPP
