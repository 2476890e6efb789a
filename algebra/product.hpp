// The matrix product: each entry an exact sum of products (exact whenever
// it has a 64-bit pair, whatever its partial sums). Real whole entries, the
// common case, on machine words (product_whole.hpp); real rational ones as
// whole numbers over their rows' and columns' common denominators; the rest
// the general way.
#ifndef EXACT_LINALG_ALGEBRA_PRODUCT_HPP
#define EXACT_LINALG_ALGEBRA_PRODUCT_HPP

#include <climits>
#include <cstddef>
#include <cstdint>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../matrices/matrix.hpp"
#include "../vectors/products.hpp"
#include "buffer.hpp"
#include "integer_image.hpp"
#include "modular_elimination.hpp"
#include "product_whole.hpp"

namespace exact_linalg::detail {

// Real rational entries: each row of a over the least common multiple L_i
// of its denominators, each column of b over that of its, C_j; then one
// whole-number inner product on 128 bits and one reduction per entry,
// (a' b')_ij / (L_i C_j). False (p untouched) where a multiple or a scaled
// entry leaves 64 bits, or an entry is not real or is 1/0.
inline bool rational_product(const matrix& a, const matrix& b, matrix& p) {
  const long long rows = a.get_num_rows();
  const long long inner = a.get_num_cols();
  const long long cols = b.get_num_cols();
  // A 1/0 entry has no denominator to clear: the general way gives 1/0.
  const entry_kinds left_kinds = kinds_of(a);
  const entry_kinds right_kinds = kinds_of(b);
  if (left_kinds.gaussian || right_kinds.gaussian || !left_kinds.finite || !right_kinds.finite) {
    return false;
  }
  // The multiples, and the entries times them, row-major: a by rows, b by
  // columns, so that each entry is the inner product of two runs.
  buffer<std::uint64_t> left_scale(static_cast<std::size_t>(rows), 1);
  buffer<std::uint64_t> right_scale(static_cast<std::size_t>(cols), 1);
  buffer<long long> left(static_cast<std::size_t>(rows * inner));
  buffer<long long> right(static_cast<std::size_t>(inner * cols));
  // Each multiple is kept below 2^62, so that two of them multiply within
  // 128 bits.
  constexpr std::uint64_t scale_limit = std::uint64_t{1} << 62;
  for (long long i = 0; i < rows; ++i) {
    if (!cleared_run([&](long long k) { return a.get_entry(i, k); }, inner, left.data() + i * inner,
                     left_scale[static_cast<std::size_t>(i)], scale_limit)) {
      return false;
    }
  }
  for (long long j = 0; j < cols; ++j) {
    if (!cleared_run([&](long long k) { return b.get_entry(k, j); }, inner,
                     right.data() + j * inner, right_scale[static_cast<std::size_t>(j)],
                     scale_limit)) {
      return false;
    }
  }
  for (long long i = 0; i < rows; ++i) {
    const long long* x = left.data() + i * inner;
    for (long long j = 0; j < cols; ++j) {
      const long long* y = right.data() + j * inner;
      int128 sum = 0;
      bool fits = true;
      for (long long k = 0; k < inner && fits; ++k) {
        fits = !__builtin_add_overflow(sum, static_cast<int128>(x[k]) * y[k], &sum);
      }
      if (!fits) {
        p.set_entry(i, j, product_entry(a, b, i, j));
        continue;
      }
      const bool negative = sum < 0;
      const uint128 num = negative ? static_cast<uint128>(0) - static_cast<uint128>(sum)
                                   : static_cast<uint128>(sum);
      const uint128 den = static_cast<uint128>(left_scale[static_cast<std::size_t>(i)]) *
                          right_scale[static_cast<std::size_t>(j)];
      const uint128 g = gcd_128(num, den);
      p.set_entry(i, j, cnumber(fraction_parts::make(negative, num / g, den / g), fraction()));
    }
  }
  return true;
}

// a b into p, for a's columns as many as b's rows, and p of a's rows and
// b's columns, each row holding them; every entry of p is written. Inline
// in both callers: as a call of its own it cost the 2 x 2 product a tenth
// of its time.
__attribute__((always_inline)) inline void product_into(const matrix& a, const matrix& b,
                                                        matrix& p) {
  if (whole_product(a, b, p)) return;
  try {
    if (rational_product(a, b, p)) return;
  } catch (...) {
    // no room for the scaled copies: every entry the general way
  }
  for (long long i = 0; i < p.get_num_rows(); ++i) {
    for (long long j = 0; j < p.get_num_cols(); ++j) p.set_entry(i, j, product_entry(a, b, i, j));
  }
}

// a b, for a's columns as many as b's rows; 0 x 0 where the heap has no
// room for it.
inline matrix product(const matrix& a, const matrix& b) {
  matrix p(a.get_num_rows(), b.get_num_cols());
  if (!has_shape(p, a.get_num_rows(), b.get_num_cols())) return matrix(0, 0);  // no room
  product_into(a, b, p);
  return p;
}

// Whether every row of m holds exactly its column count of entries (a row
// assigned through operator[] may hold fewer or more).
inline bool rows_full(const matrix& m) {
  const vector* rows = matrix_rows::of(m);
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    if (rows[i].get_dimention() != m.get_num_cols()) return false;
  }
  return true;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_PRODUCT_HPP
