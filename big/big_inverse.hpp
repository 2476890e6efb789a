// Square systems of big matrices by Gauss-Jordan elimination in exact big
// rationals: every step is exact arithmetic, so the result is the solution
// with no bound to prove; singular where a column has no pivot left.
#ifndef EXACT_LINALG_BIG_BIG_INVERSE_HPP
#define EXACT_LINALG_BIG_BIG_INVERSE_HPP

#include <utility>

#include "../algebra/outcome.hpp"
#include "big_matrix.hpp"

namespace exact_linalg::detail {

// x with a x = b, for a square a of finite parts and b with a's rows (b
// consumed: it becomes x): exact, singular, or too_large where the heap
// refused a block. Throws only bad_alloc.
inline outcome solve_gauss_jordan(const big_matrix& a, big_matrix& b) {
  const long long n = a.get_num_rows();
  const long long cols = b.get_num_cols();
  big_matrix m = a.copy();
  if (m.get_num_rows() != n) return outcome::too_large;
  const big_cnumber zero;
  for (long long c = 0; c < n; ++c) {
    long long p = c;
    while (p < n && m[p][c] == zero) ++p;
    if (p == n) return outcome::singular;
    if (p != c) {
      for (long long j = c; j < n; ++j) std::swap(m[p][j], m[c][j]);
      for (long long j = 0; j < cols; ++j) std::swap(b[p][j], b[c][j]);
    }
    const big_cnumber scale = big_cnumber(1) / m[c][c];
    for (long long j = c; j < n; ++j) m[c][j] = m[c][j] * scale;
    for (long long j = 0; j < cols; ++j) b[c][j] = b[c][j] * scale;
    for (long long i = 0; i < n; ++i) {
      if (i == c || m[i][c] == zero) continue;
      const big_cnumber f = m[i][c];
      // Columns left of c are 0 in both rows already.
      for (long long j = c; j < n; ++j) m[i][j] = m[i][j] - f * m[c][j];
      for (long long j = 0; j < cols; ++j) b[i][j] = b[i][j] - f * b[c][j];
    }
  }
  return outcome::exact;
}

// inv = a^-1 for a square a of finite parts, as solve_gauss_jordan with
// b = I.
inline outcome inverse_gauss_jordan(const big_matrix& a, big_matrix& inv) {
  const long long n = a.get_num_rows();
  big_matrix x(n, n);
  if (x.get_num_rows() != n) return outcome::too_large;
  for (long long k = 0; k < n; ++k) x[k][k] = big_cnumber(1);
  const outcome status = solve_gauss_jordan(a, x);
  if (status == outcome::exact) inv = std::move(x);
  return status;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_BIG_BIG_INVERSE_HPP
