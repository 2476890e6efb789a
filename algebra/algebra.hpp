// Exact linear algebra over the Gaussian rationals: products, transposes,
// trace, determinant, rank, reduced row echelon form, inverse, solving and
// nullspace of matrices of cnumbers.
//
// Every entry of a result is exact whenever it has a 64-bit pair, never
// lost to an intermediate that overflowed: small matrices go through
// fraction-free elimination in 64, 128 and 2304 bits; ranks, inverses and
// square systems past them (or past those widths) through elimination
// modulo word primes, whose answers are certified by an exact check or a
// proven bound. Where the answer has no 64-bit pair a part is 1/0 or the
// outcome too_large; a matrix with a 1/0 entry gives too_large (or 1/0
// parts); so does work the heap has no room for. A row shorter than the
// matrix's column count reads as zeros beyond its end. Nothing throws.
#ifndef EXACT_LINALG_ALGEBRA_ALGEBRA_HPP
#define EXACT_LINALG_ALGEBRA_ALGEBRA_HPP

#include "../fractions/fractions.hpp"
#include "../matrices/matrix.hpp"
#include "../vectors/products.hpp"
#include "determinant_modular.hpp"
#include "fraction_free.hpp"
#include "integer_image.hpp"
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
inline cnumber determinant(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  const cnumber unknown(fraction(1, 0), fraction(1, 0));
  if (n != a.get_num_cols()) return unknown;
  if (n == 0) return cnumber(1, 0);
  long long small = 0;
  if (detail::small_whole_determinant(a, small)) return cnumber(fraction(small), fraction());
  if (!detail::all_finite(a)) return unknown;
  if (n <= detail::fraction_free_determinant_limit) {
    const cnumber d = detail::determinant_fraction_free(a);
    if (d.has_value()) return d;
  }
  try {
    return detail::determinant_modular(a);
  } catch (...) {
    return unknown;  // no memory for the work
  }
}

// The rank over the complex rationals, at any size and width of entries;
// -1 only for a matrix with a 1/0 entry, or where the heap has no room for
// the work. Small matrices by fraction-free elimination, the rest (and any
// whose minors outgrow that) modulo word primes, certified.
inline long long rank(const matrix& a) {
  namespace detail = exact_linalg::detail;
  if (!detail::all_finite(a)) return -1;
  if (a.get_num_rows() <= detail::fraction_free_rank_limit &&
      a.get_num_cols() <= detail::fraction_free_rank_limit) {
    const long long r = detail::rank_fraction_free(a);
    if (r >= 0) return r;
  }
  try {
    return detail::rank_modular(a);
  } catch (...) {
    return -1;  // no memory for the work
  }
}

// The reduced row echelon form: pivots 1, zeros above and below each pivot,
// zero rows last; exact, or too_large where an entry has no 64-bit pair.
// Small matrices by fraction-free elimination, the rest modulo word primes,
// checked exactly.
inline matrix_result rref(const matrix& a) { return exact_linalg::detail::rref_any(a); }

// exact with the inverse; shape_mismatch for a matrix that is not square,
// singular, or too_large where an entry of the inverse has no 64-bit pair.
// Small matrices by fraction-free elimination, the rest modulo two word
// primes, checked exactly.
inline matrix_result inverse(const matrix& a) {
  if (a.get_num_rows() != a.get_num_cols()) {
    return matrix_result{outcome::shape_mismatch, matrix(0, 0)};
  }
  return exact_linalg::detail::solve_square(a, nullptr);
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
  if (a.get_num_rows() == a.get_num_cols()) return detail::solve_square(a, &b);
  return detail::solve_any(a, b);
}

// A cols x k matrix whose columns are the basis the reduced row echelon
// form gives: for each free column in turn, that variable 1, the other free
// variables 0; k = cols - rank (cols x 0 when the columns are independent).
// From the reduced row echelon form, found as rref finds it.
inline matrix_result nullspace(const matrix& a) { return exact_linalg::detail::nullspace_any(a); }

#endif  // EXACT_LINALG_ALGEBRA_ALGEBRA_HPP
