// The inverse of a big matrix by Gauss-Jordan elimination in exact big
// rationals: every step is exact arithmetic, so the result is the inverse
// with no bound to prove; singular where a column has no pivot left.
#ifndef EXACT_LINALG_BIG_BIG_INVERSE_HPP
#define EXACT_LINALG_BIG_BIG_INVERSE_HPP

#include <utility>

#include "../algebra/outcome.hpp"
#include "big_matrix.hpp"

namespace exact_linalg::detail {

// inv = a^-1 for a square a of finite parts: exact, singular, or too_large
// where the heap refused a block. Throws only bad_alloc.
inline outcome inverse_gauss_jordan(const big_matrix& a, big_matrix& inv) {
  const long long n = a.get_num_rows();
  big_matrix m = a.copy();
  big_matrix x(n, n);
  if (m.get_num_rows() != n || x.get_num_rows() != n) return outcome::too_large;
  for (long long k = 0; k < n; ++k) x[k][k] = big_cnumber(1);
  for (long long c = 0; c < n; ++c) {
    long long p = c;
    while (p < n && m[p][c] == big_cnumber()) ++p;
    if (p == n) return outcome::singular;
    for (long long j = 0; j < n; ++j) {
      std::swap(m[p][j], m[c][j]);
      std::swap(x[p][j], x[c][j]);
    }
    const big_cnumber scale = big_cnumber(1) / m[c][c];
    for (long long j = 0; j < n; ++j) {
      m[c][j] = m[c][j] * scale;
      x[c][j] = x[c][j] * scale;
    }
    for (long long i = 0; i < n; ++i) {
      if (i == c || m[i][c] == big_cnumber()) continue;
      const big_cnumber f = m[i][c];
      for (long long j = 0; j < n; ++j) {
        m[i][j] = m[i][j] - f * m[c][j];
        x[i][j] = x[i][j] - f * x[c][j];
      }
    }
  }
  inv = std::move(x);
  return outcome::exact;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_BIG_BIG_INVERSE_HPP
