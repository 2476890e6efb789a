// The product of matrices of real whole entries, the common case, on machine
// words: a's rows and b's columns read once into runs of 64-bit words, then
// each entry of a b the inner product of two runs, summed on the narrowest
// words that the largest entries bound (16-bit factors with 32-bit sums,
// 64-bit, or 128-bit sums with the general way past them). Squares up to
// 4 x 4 are read and summed by unrolled loops, with no runs.
#ifndef EXACT_LINALG_ALGEBRA_PRODUCT_WHOLE_HPP
#define EXACT_LINALG_ALGEBRA_PRODUCT_WHOLE_HPP

#include <climits>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../matrices/matrix.hpp"
#include "../vectors/products.hpp"
#include "buffer.hpp"
#include "integer_image.hpp"

namespace exact_linalg::detail {

// Entry (i, j) of a b the general way: an exact sum of products of cnumbers.
inline cnumber product_entry(const matrix& a, const matrix& b, long long i, long long j) {
  return sum_of_products(
      a.get_num_cols(), [&](long long k) { return a.get_entry(i, k); },
      [&](long long k) { return b.get_entry(k, j); });
}

// The sum of x[k] y[k] for k < count, a multiple of 8, where every partial
// sum fits 32 bits.
inline int dot_on_16_bits(const std::int16_t* x, const std::int16_t* y, long long count) {
  int sum = 0;
  for (long long k = 0; k < count; ++k) sum += x[k] * y[k];
  return sum;
}

// Entries j < cols of a product's row into out: the sums of row[k] times
// column j's k-th word, for k < step, columns `step` apart, step a multiple
// of 8, every partial sum within 32 bits.
inline void row_on_16_bits(const std::int16_t* row, const std::int16_t* columns, long long step,
                           long long cols, cnumber* out) {
  long long j = 0;
#if defined(__SSE2__)
  // Four columns at a time, eight products a step each, added in pairs
  // (pmaddwd, which compilers find in the loop above only now and then; a
  // pair is below 2^31, for no factor is -2^15), then the four sums of
  // four lanes in one transposition.
  for (; j + 4 <= cols; j += 4) {
    const std::int16_t* col = columns + j * step;
    __m128i sums[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                       _mm_setzero_si128()};
    for (long long k = 0; k < step; k += 8) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
      for (int m = 0; m < 4; ++m) {
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + m * step + k));
        sums[m] = _mm_add_epi32(sums[m], _mm_madd_epi16(x, y));
      }
    }
    const __m128i low =
        _mm_add_epi32(_mm_unpacklo_epi32(sums[0], sums[1]), _mm_unpackhi_epi32(sums[0], sums[1]));
    const __m128i high =
        _mm_add_epi32(_mm_unpacklo_epi32(sums[2], sums[3]), _mm_unpackhi_epi32(sums[2], sums[3]));
    alignas(16) int lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes),
                    _mm_add_epi32(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high)));
    for (int m = 0; m < 4; ++m) out[j + m] = cnumber(fraction(lanes[m]), fraction());
  }
#endif
  for (; j < cols; ++j) {
    out[j] = cnumber(fraction(dot_on_16_bits(row, columns + j * step, step)), fraction());
  }
}

// The entries of p from x, its left factor's rows, and y, its right factor's
// columns, runs of `inner` 64-bit words, where every entry is below 2^15 in
// magnitude and every partial sum within 32 bits: the sums on 16-bit copies
// of the runs, padded with zeros to a multiple of 8. False where the heap
// has no room for the copies.
inline bool product_on_16_bits(const long long* x, const long long* y, long long inner, matrix& p) {
  const long long rows = p.get_num_rows();
  const long long cols = p.get_num_cols();
  // The padded copies take at most 7 words more per run than the runs.
  const long long step = (inner + 7) / 8 * 8;
  const auto size = static_cast<std::size_t>((rows + cols) * step);
  std::int16_t on_stack[2048];
  buffer<std::int16_t> on_heap;
  std::int16_t* narrow = on_stack;
  if (size > sizeof on_stack / sizeof on_stack[0]) {
    try {
      on_heap.resize(size);
    } catch (...) {
      return false;
    }
    narrow = on_heap.data();
  }
  for (long long run = 0; run < rows + cols; ++run) {
    const long long* from = run < rows ? x + run * inner : y + (run - rows) * inner;
    std::int16_t* to = narrow + run * step;
    // The last block's zeros first: eight stores, where a loop from inner
    // to step would be a call.
    for (long long k = step - 8; k < step; ++k) to[k] = 0;
    for (long long k = 0; k < inner; ++k) to[k] = static_cast<std::int16_t>(from[k]);
  }
  for (long long i = 0; i < rows; ++i) {
    row_on_16_bits(narrow + i * step, narrow + rows * step, step, cols, p[i].begin());
  }
  return true;
}

// The entries of p from runs as product_on_16_bits takes them, where every
// partial sum fits 64 bits.
inline void product_on_64_bits(const long long* x, const long long* y, long long inner, matrix& p) {
  for (long long i = 0; i < p.get_num_rows(); ++i) {
    const long long* row = x + i * inner;
    cnumber* out = p[i].begin();
    for (long long j = 0; j < p.get_num_cols(); ++j) {
      const long long* col = y + j * inner;
      // Four partial sums, each bounded as the whole sum is.
      long long sums[4] = {0, 0, 0, 0};
      long long k = 0;
      for (; k + 4 <= inner; k += 4) {
        sums[0] += row[k] * col[k];
        sums[1] += row[k + 1] * col[k + 1];
        sums[2] += row[k + 2] * col[k + 2];
        sums[3] += row[k + 3] * col[k + 3];
      }
      for (; k < inner; ++k) sums[0] += row[k] * col[k];
      out[j] = cnumber(fraction_parts::whole(sums[0] + sums[1] + sums[2] + sums[3]), fraction());
    }
  }
}

// As product_on_64_bits, each sum on 128 bits, and the entry of a b the
// general way where a partial sum leaves 128 bits or the sum 64.
inline void product_on_128_bits(const matrix& a, const matrix& b, const long long* x,
                                const long long* y, long long inner, matrix& p) {
  for (long long i = 0; i < p.get_num_rows(); ++i) {
    const long long* row = x + i * inner;
    cnumber* out = p[i].begin();
    for (long long j = 0; j < p.get_num_cols(); ++j) {
      const long long* col = y + j * inner;
      int128 sum = 0;
      bool fits = true;
      for (long long k = 0; k < inner && fits; ++k) {
        fits = !__builtin_add_overflow(sum, static_cast<int128>(row[k]) * col[k], &sum);
      }
      if (fits && sum >= LLONG_MIN && sum <= LLONG_MAX) {
        out[j] = cnumber(fraction(static_cast<long long>(sum)), fraction());
      } else {
        out[j] = product_entry(a, b, i, j);
      }
    }
  }
}

// a b into p for n x n a and b, n from 1 to 4: the entries read by unrolled
// loops, and each sum on 64 bits where the largest entries bound it there,
// else on 128 bits with the general way past them. False where an entry is
// not a real whole number.
template <long long N>
inline bool small_square_product(const matrix& a, const matrix& b, matrix& p) {
  long long x[N * N];
  long long y[N * N];
  std::uint64_t x_largest = 0;
  std::uint64_t y_largest = 0;
  if (!whole_entries_of_order<N>(a, x, x_largest) || !whole_entries_of_order<N>(b, y, y_largest)) {
    return false;
  }
  const bool on_64_bits =
      static_cast<uint128>(x_largest) * y_largest <= static_cast<std::uint64_t>(LLONG_MAX / N);
  for (long long i = 0; i < N; ++i) {
    cnumber* out = p[i].begin();
    for (long long j = 0; j < N; ++j) {
      if (on_64_bits) {
        long long sum = 0;
        for (long long k = 0; k < N; ++k) sum += x[i * N + k] * y[k * N + j];
        out[j] = cnumber(fraction_parts::whole(sum), fraction());
        continue;
      }
      int128 sum = 0;
      bool fits = true;
      for (long long k = 0; k < N && fits; ++k) {
        fits = !__builtin_add_overflow(sum, static_cast<int128>(x[i * N + k]) * y[k * N + j], &sum);
      }
      out[j] = fits && sum >= LLONG_MIN && sum <= LLONG_MAX
                   ? cnumber(fraction_parts::whole(static_cast<long long>(sum)), fraction())
                   : product_entry(a, b, i, j);
    }
  }
  return true;
}

// a b into p, which has its shape (every row holding its columns), where
// every entry of a and b is a real whole number; false where one is not,
// or the heap has no room for the copies (p's entries then partly
// written).
inline bool whole_product(const matrix& a, const matrix& b, matrix& p) {
  const long long rows = a.get_num_rows();
  const long long inner = a.get_num_cols();
  const long long cols = b.get_num_cols();
  if (rows == 0 || cols == 0) return true;  // no entries to fill
  if (rows == inner && inner == cols) {
    switch (rows) {
      case 1:
        return small_square_product<1>(a, b, p);
      case 2:
        return small_square_product<2>(a, b, p);
      case 3:
        return small_square_product<3>(a, b, p);
      case 4:
        return small_square_product<4>(a, b, p);
      default:
        break;
    }
  }
  // Counts that fit in memory beside the matrices, since both operands hold
  // their entries.
  std::size_t left_size = 0;
  std::size_t right_size = 0;
  std::size_t size = 0;
  if (!checked_size(rows, inner, left_size) || !checked_size(inner, cols, right_size) ||
      __builtin_add_overflow(left_size, right_size, &size)) {
    return false;
  }
  long long on_stack[1024];
  buffer<long long> on_heap;
  long long* x = on_stack;
  if (size > sizeof on_stack / sizeof on_stack[0]) {
    try {
      on_heap.resize(size);
    } catch (...) {
      return false;  // no room for the copies
    }
    x = on_heap.data();
  }
  // b by columns, so that each entry of a b is the inner product of two
  // runs in memory.
  long long* y = x + left_size;
  std::uint64_t x_largest = 0;
  std::uint64_t y_largest = 0;
  if (!whole_entries(a, x, inner, 1, x_largest) || !whole_entries(b, y, 1, inner, y_largest)) {
    return false;
  }
  if (inner == 0) {  // no terms: every entry 0, whatever p held
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < cols; ++j) p[i][j] = cnumber(0, 0);
    }
    return true;
  }
  // Every partial sum is at most inner times the largest product.
  const uint128 largest = static_cast<uint128>(x_largest) * y_largest;
  // Below 4 terms a sum, packing the runs costs more than it saves.
  if (inner >= 4 && x_largest <= INT16_MAX && y_largest <= INT16_MAX &&
      largest <= static_cast<std::uint64_t>(INT_MAX / inner) &&
      product_on_16_bits(x, y, inner, p)) {
    return true;
  }
  if (largest <= static_cast<std::uint64_t>(LLONG_MAX / inner)) {
    product_on_64_bits(x, y, inner, p);
  } else {
    product_on_128_bits(a, b, x, y, inner, p);
  }
  return true;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_PRODUCT_WHOLE_HPP
