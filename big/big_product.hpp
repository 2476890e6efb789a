// The product of big matrices, entry by entry over one common denominator
// per row of the left factor and per column of the right: each entry is a
// sum of products of whole numbers, then one reduction of a single
// quotient, where summing fractions would take a gcd for every term.
#ifndef EXACT_LINALG_BIG_BIG_PRODUCT_HPP
#define EXACT_LINALG_BIG_BIG_PRODUCT_HPP

#include <cstddef>
#include <vector>

#include "big_images.hpp"
#include "big_integer.hpp"
#include "big_matrix.hpp"

namespace exact_linalg::detail {

// The columns of b as the rows of its transpose.
inline big_matrix transposed(const big_matrix& b) {
  big_matrix t(b.get_num_cols(), b.get_num_rows());
  if (t.get_num_rows() != b.get_num_cols() || t.get_num_cols() != b.get_num_rows()) return t;
  for (long long i = 0; i < b.get_num_rows(); ++i) {
    for (long long j = 0; j < b.get_num_cols(); ++j) t[j][i] = b[i][j];
  }
  return t;
}

// a b for a's columns b's rows, of finite parts; 0 x 0 where the heap
// refused the answer's block. Throws only bad_alloc.
inline big_matrix product_cleared(const big_matrix& a, const big_matrix& b) {
  const long long rows = a.get_num_rows();
  const long long inner = a.get_num_cols();
  const long long cols = b.get_num_cols();
  big_matrix c(rows, cols);
  if (c.get_num_rows() != rows || c.get_num_cols() != cols) return big_matrix(0, 0);
  const big_matrix bt = transposed(b);
  if (bt.get_num_rows() != cols || bt.get_num_cols() != inner) return big_matrix(0, 0);
  cleared_big_rows left;
  cleared_big_rows right;
  cleared_rows(a, left);
  cleared_rows(bt, right);
  const bool gaussian = left.gaussian || right.gaussian;
  big_integer re;
  big_integer im;
  for (long long i = 0; i < rows; ++i) {
    for (long long j = 0; j < cols; ++j) {
      re = 0;
      im = 0;
      for (long long k = 0; k < inner; ++k) {
        const auto x = static_cast<std::size_t>(i * inner + k);
        const auto y = static_cast<std::size_t>(j * inner + k);
        add_product(re, left.re[x], right.re[y]);
        if (!gaussian) continue;
        if (left.gaussian && right.gaussian) add_product(re, left.im[x], right.im[y], true);
        if (left.gaussian) add_product(im, left.im[x], right.re[y]);
        if (right.gaussian) add_product(im, left.re[x], right.im[y]);
      }
      const big_integer den = left.multiples[static_cast<std::size_t>(i)] *
                              right.multiples[static_cast<std::size_t>(j)];
      c[i][j] = big_cnumber(big_fraction_parts::make(big_ratio{re, den}),
                            big_fraction_parts::make(big_ratio{im, den}));
    }
  }
  return c;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_BIG_BIG_PRODUCT_HPP
