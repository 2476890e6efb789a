// The matrix product: each entry an exact sum of products (exact whenever
// it has a 64-bit pair, whatever its partial sums), and for real whole
// entries, the common case, sums of runs in memory on 64 bits where the
// largest entries bound them, else on 128 bits.
#ifndef EXACT_LINALG_ALGEBRA_PRODUCT_HPP
#define EXACT_LINALG_ALGEBRA_PRODUCT_HPP

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../matrices/matrix.hpp"
#include "../vectors/products.hpp"
#include "integer_image.hpp"
#include "modular_elimination.hpp"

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
  std::vector<std::uint64_t> left_scale(static_cast<std::size_t>(rows), 1);
  std::vector<std::uint64_t> right_scale(static_cast<std::size_t>(cols), 1);
  std::vector<long long> left(static_cast<std::size_t>(rows * inner));
  std::vector<long long> right(static_cast<std::size_t>(inner * cols));
  // One run of count entries, entry(k) the k-th: the least common multiple
  // of its denominators into scale, each entry times it into out; false
  // where either leaves 64 bits (the multiple is kept below 2^62, so that
  // two of them multiply within 128 bits).
  const auto clear = [](auto entry, long long count, std::uint64_t& scale, long long* out) {
    for (long long k = 0; k < count; ++k) {
      const std::uint64_t d = fraction_parts::den(entry(k).get_r());
      const std::uint64_t step = d / gcd(scale, d);
      if (__builtin_mul_overflow(scale, step, &scale) || scale > std::uint64_t{1} << 62) {
        return false;
      }
    }
    for (long long k = 0; k < count; ++k) {
      const fraction q = entry(k).get_r();
      std::uint64_t m = 0;
      if (__builtin_mul_overflow(fraction_parts::num(q), scale / fraction_parts::den(q), &m) ||
          m > static_cast<std::uint64_t>(LLONG_MAX)) {
        return false;
      }
      out[k] = fraction_parts::negative(q) ? -static_cast<long long>(m) : static_cast<long long>(m);
    }
    return true;
  };
  for (long long i = 0; i < rows; ++i) {
    if (!clear([&](long long k) { return a.get_entry(i, k); }, inner,
               left_scale[static_cast<std::size_t>(i)], left.data() + i * inner)) {
      return false;
    }
  }
  for (long long j = 0; j < cols; ++j) {
    if (!clear([&](long long k) { return b.get_entry(k, j); }, inner,
               right_scale[static_cast<std::size_t>(j)], right.data() + j * inner)) {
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
        p.set_entry(i, j,
                    sum_of_products(
                        inner, [&](long long k) { return a.get_entry(i, k); },
                        [&](long long k) { return b.get_entry(k, j); }));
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

// a b, for a's columns as many as b's rows; 0 x 0 where the heap has no
// room for it.
inline matrix product(const matrix& a, const matrix& b) {
  matrix p(a.get_num_rows(), b.get_num_cols());
  const long long inner = a.get_num_cols();
  const auto general = [&](long long i, long long j) {
    return sum_of_products(
        inner, [&](long long k) { return a.get_entry(i, k); },
        [&](long long k) { return b.get_entry(k, j); });
  };
  // Real whole entries, the common case: 64-bit sums where the largest
  // entries bound them, else 128-bit sums of 64-bit products.
  const long long rows = a.get_num_rows();
  const long long cols = b.get_num_cols();
  if (!has_shape(p, rows, cols)) return matrix(0, 0);  // no room for the result
  // Scratch for a's entries, b's and b's columns: counts that fit in memory
  // beside the matrices, since both operands hold their entries.
  std::size_t left_size = 0;
  std::size_t right_size = 0;
  std::size_t size = 0;
  const bool sized = checked_size(rows, inner, left_size) &&
                     checked_size(inner, cols, right_size) &&
                     !__builtin_mul_overflow(right_size, std::size_t{2}, &size) &&
                     !__builtin_add_overflow(size, left_size, &size);
  long long on_stack[1024];
  std::vector<long long> on_heap;
  long long* left = sized ? on_stack : nullptr;
  if (sized && size > sizeof on_stack / sizeof on_stack[0]) {
    try {
      on_heap.resize(size);
      left = on_heap.data();
    } catch (...) {
      left = nullptr;  // no room for the copies: every entry the general way
    }
  }
  std::uint64_t left_largest = 0;
  std::uint64_t right_largest = 0;
  if (left != nullptr && whole_entries(a, left, left_largest) &&
      whole_entries(b, left + left_size, right_largest)) {
    const long long* right = left + left_size;
    const uint128 largest_product = static_cast<uint128>(left_largest) * right_largest;
    if (inner == 0 || largest_product <= static_cast<std::uint64_t>(LLONG_MAX / inner)) {
      // b's columns side by side, so that each entry is the inner product
      // of two runs in memory.
      long long* columns = left + left_size + right_size;
      for (long long k = 0; k < inner; ++k) {
        for (long long j = 0; j < cols; ++j) columns[j * inner + k] = right[k * cols + j];
      }
      for (long long i = 0; i < rows; ++i) {
        const long long* x = left + i * inner;
        for (long long j = 0; j < cols; ++j) {
          const long long* y = columns + j * inner;
          // Four partial sums, each bounded as the whole sum is.
          long long sums[4] = {0, 0, 0, 0};
          long long k = 0;
          for (; k + 4 <= inner; k += 4) {
            sums[0] += x[k] * y[k];
            sums[1] += x[k + 1] * y[k + 1];
            sums[2] += x[k + 2] * y[k + 2];
            sums[3] += x[k + 3] * y[k + 3];
          }
          for (; k < inner; ++k) sums[0] += x[k] * y[k];
          const long long sum = sums[0] + sums[1] + sums[2] + sums[3];
          p.set_entry(i, j, cnumber(fraction(sum), fraction()));
        }
      }
      return p;
    }
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < cols; ++j) {
        int128 sum = 0;
        bool fits = true;
        for (long long k = 0; k < inner && fits; ++k) {
          const int128 product = static_cast<int128>(left[i * inner + k]) * right[k * cols + j];
          fits = !__builtin_add_overflow(sum, product, &sum);
        }
        if (fits && sum >= LLONG_MIN && sum <= LLONG_MAX) {
          p.set_entry(i, j, cnumber(fraction(static_cast<long long>(sum)), fraction()));
        } else {
          p.set_entry(i, j, general(i, j));
        }
      }
    }
    return p;
  }
  try {
    if (rational_product(a, b, p)) return p;
  } catch (...) {
    // no room for the scaled copies: every entry the general way
  }
  for (long long i = 0; i < rows; ++i) {
    for (long long j = 0; j < cols; ++j) p.set_entry(i, j, general(i, j));
  }
  return p;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_PRODUCT_HPP
