// Gauss-Jordan elimination of residues modulo a word prime, the step under
// every modular method of the algebra: row by row for small matrices, and a
// panel of pivots at a time for large ones, whose update of the columns past
// the panel sums each entry's products exactly on 192 bits and reduces once,
// where row-by-row elimination reduces after every product.
//
// Both give the same echelon form, pivots and determinant: the panel form
// performs the same row operations, only grouped. Matrices are row-major
// vectors of Montgomery forms (see word_modulus).
#ifndef EXACT_LINALG_ALGEBRA_ELIMINATION_KERNEL_HPP
#define EXACT_LINALG_ALGEBRA_ELIMINATION_KERNEL_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "../fractions/integer.hpp"
#include "../fractions/modular.hpp"
#include "buffer.hpp"
#include "line_aligned.hpp"

namespace exact_linalg::detail {

// Row by row: for each pivot, the rows it clears each take one product and
// one reduction per entry. See eliminate_modulo_columns for the contract.
EXACT_LINALG_LINE_ALIGNED inline long long eliminate_rows_modulo(
    buffer<std::uint64_t>& m, long long rows, long long cols, long long pivot_cols,
    const word_modulus& p, bool reduced, buffer<long long>& pivots, std::uint64_t* det) {
  pivots.clear();
  std::uint64_t product = p.one();
  const auto row = [&](long long i) { return m.data() + i * cols; };
  long long r = 0;
  for (long long c = 0; c < pivot_cols && r < rows; ++c) {
    long long k = r;
    while (k < rows && row(k)[c] == 0) ++k;
    if (k == rows) continue;
    if (k != r) {
      for (long long j = c; j < cols; ++j) std::swap(row(k)[j], row(r)[j]);
      product = p.subtract(0, product);
    }
    std::uint64_t* const top = row(r);
    product = p.multiply(product, top[c]);
    const std::uint64_t scale = p.inverse(top[c]);
    for (long long j = c; j < cols; ++j) top[j] = p.multiply(top[j], scale);
    for (long long i = reduced ? 0 : r + 1; i < rows; ++i) {
      std::uint64_t* const target = row(i);
      const std::uint64_t factor = target[c];
      if (i == r || factor == 0) continue;
      for (long long j = c; j < cols; ++j) {
        target[j] = p.subtract(target[j], p.multiply(factor, top[j]));
      }
    }
    pivots.push_back(c);
    ++r;
  }
  if (det != nullptr) *det = product;
  return r;
}

// The pivots of one panel at most.
constexpr int elimination_panel = 16;

// out[j] = base[j] - sum_t factors[t] terms[t][j] for j in [lo, hi), the
// forms of up to elimination_panel products summed exactly and reduced once.
// For forms x R and y R the sum S is that of x y R^2, below 16 2^128; with
// S = high 2^128 + s1 2^64 + s0, the form of the sum is S / R =
// (high 2^64 + s1) + s0 / R mod p, where 2^64 mod p is the form of 1 and
// s0 / R is one Montgomery step.
class panel_sums {
 public:
  explicit panel_sums(const word_modulus& p) : p_(p) {
    std::uint64_t multiple = 0;
    for (std::uint64_t& m : multiples_of_r_) {
      m = multiple;
      multiple = p.add(multiple, p.one());
    }
  }

  void subtract(std::uint64_t* out, const std::uint64_t* base, const std::uint64_t* const* terms,
                const std::uint64_t* factors, int count, long long lo, long long hi) const {
    long long j = lo;
    // Two entries at a time: two independent carry chains per factor read.
    for (; j + 1 < hi; j += 2) {
      uint128 low0 = 0;
      uint128 low1 = 0;
      std::uint64_t high0 = 0;
      std::uint64_t high1 = 0;
      for (int t = 0; t < count; ++t) {
        const std::uint64_t f = factors[t];
        const std::uint64_t* const u = terms[t] + j;
        const uint128 product0 = static_cast<uint128>(f) * u[0];
        const uint128 product1 = static_cast<uint128>(f) * u[1];
        low0 += product0;
        high0 += low0 < product0 ? 1 : 0;
        low1 += product1;
        high1 += low1 < product1 ? 1 : 0;
      }
      out[j] = p_.subtract(base[j], reduce(low0, high0));
      out[j + 1] = p_.subtract(base[j + 1], reduce(low1, high1));
    }
    for (; j < hi; ++j) {
      uint128 low = 0;
      std::uint64_t high = 0;
      for (int t = 0; t < count; ++t) {
        const uint128 product = static_cast<uint128>(factors[t]) * terms[t][j];
        low += product;
        high += low < product ? 1 : 0;
      }
      out[j] = p_.subtract(base[j], reduce(low, high));
    }
  }

  // base - sum_{t < count} x[at[t]] y[t] (x[t] y[t] where at is null), for
  // any count: the products of each elimination_panel summed exactly and
  // reduced once.
  std::uint64_t difference(std::uint64_t base, const std::uint64_t* x, const long long* at,
                           const std::uint64_t* y, long long count) const {
    for (long long t0 = 0; t0 < count; t0 += elimination_panel) {
      const long long t1 = std::min(count, t0 + elimination_panel);
      uint128 low = 0;
      std::uint64_t high = 0;
      const auto add = [&](std::uint64_t u, std::uint64_t v) {
        const uint128 product = static_cast<uint128>(u) * v;
        low += product;
        high += low < product ? 1 : 0;
      };
      if (at == nullptr) {
        for (long long t = t0; t < t1; ++t) add(x[t], y[t]);
      } else {
        for (long long t = t0; t < t1; ++t) add(x[at[t]], y[t]);
      }
      base = p_.subtract(base, reduce(low, high));
    }
    return base;
  }

 private:
  std::uint64_t reduce(uint128 low, std::uint64_t high) const {
    auto s1 = static_cast<std::uint64_t>(low >> 64);
    if (s1 >= p_.modulus()) s1 -= p_.modulus();  // the prime is above 2^63
    return p_.add(p_.add(s1, multiples_of_r_[high]),
                  p_.multiply(static_cast<std::uint64_t>(low), 1));
  }

  const word_modulus& p_;
  std::uint64_t multiples_of_r_[elimination_panel + 1];  // the forms of 0..16
};

// A panel at a time. The pivots of columns c0..c1 are found by row-by-row
// elimination on those columns alone, which records each row's factor for
// each pivot (the entry it had in the pivot's column). Then the columns
// past the panel: pivot row t there is U_t = (its row - sum_{s<t} factor
// U_s) / pivot, and every other row takes row - sum_s factor U_s, which is
// what the row-by-row steps would have made of it; in reduced form the
// pivot rows then take their factors of the later pivots. An entry past
// the last nonzero of every U_t a row takes is left alone, so band and
// sparse rows cost what their span costs.
EXACT_LINALG_LINE_ALIGNED inline long long eliminate_panels_modulo(
    buffer<std::uint64_t>& m, long long rows, long long cols, long long pivot_cols,
    const word_modulus& p, bool reduced, buffer<long long>& pivots, std::uint64_t* det) {
  constexpr long long panel = elimination_panel;
  pivots.clear();
  std::uint64_t product = p.one();
  const auto row = [&](long long i) { return m.data() + i * cols; };
  const panel_sums sums(p);
  // factors[i * panel + t]: row i's factor for the panel's pivot t.
  buffer<std::uint64_t> factors(static_cast<std::size_t>(rows * panel), 0);
  buffer<long long> touched;  // rows with a factor in this panel
  buffer<char> is_touched(static_cast<std::size_t>(rows), 0);
  const auto factor_row = [&](long long i) { return factors.data() + i * panel; };
  std::uint64_t scales[panel];
  long long lo_of[panel];  // U_t's nonzero span past the panel
  long long hi_of[panel];
  const std::uint64_t* term_rows[panel];
  std::uint64_t term_factors[panel];
  long long r = 0;
  for (long long c0 = 0; c0 < pivot_cols && r < rows; c0 += panel) {
    const long long c1 = std::min(c0 + panel, pivot_cols);
    const long long r0 = r;
    for (const long long i : touched) {
      std::fill(factor_row(i), factor_row(i) + panel, 0);
      is_touched[static_cast<std::size_t>(i)] = 0;
    }
    touched.clear();
    for (long long c = c0; c < c1 && r < rows; ++c) {
      long long k = r;
      while (k < rows && row(k)[c] == 0) ++k;
      if (k == rows) continue;
      if (k != r) {
        // Rows r and below are 0 before c0 (before c, in reduced form too).
        for (long long j = c0; j < cols; ++j) std::swap(row(k)[j], row(r)[j]);
        std::swap_ranges(factor_row(k), factor_row(k) + panel, factor_row(r));
        const bool k_touched = is_touched[static_cast<std::size_t>(k)] != 0;
        if (k_touched != (is_touched[static_cast<std::size_t>(r)] != 0)) {
          std::swap(is_touched[static_cast<std::size_t>(k)],
                    is_touched[static_cast<std::size_t>(r)]);
          std::replace(touched.begin(), touched.end(), k_touched ? k : r, k_touched ? r : k);
        }
        product = p.subtract(0, product);
      }
      const long long t = r - r0;
      std::uint64_t* const top = row(r);
      product = p.multiply(product, top[c]);
      scales[t] = p.inverse(top[c]);
      for (long long j = c; j < c1; ++j) top[j] = p.multiply(top[j], scales[t]);
      for (long long i = reduced ? 0 : r + 1; i < rows; ++i) {
        std::uint64_t* const target = row(i);
        const std::uint64_t factor = target[c];
        if (i == r || factor == 0) continue;
        factor_row(i)[t] = factor;
        if (is_touched[static_cast<std::size_t>(i)] == 0) {
          is_touched[static_cast<std::size_t>(i)] = 1;
          touched.push_back(i);
        }
        for (long long j = c; j < c1; ++j) {
          target[j] = p.subtract(target[j], p.multiply(factor, top[j]));
        }
      }
      pivots.push_back(c);
      ++r;
    }
    const long long found = r - r0;
    if (found == 0 || c1 == cols) continue;
    // The terms of row i: the U_t with t in [from, to) it has a factor for,
    // and the span they cover (lo >= hi where none).
    const auto gather = [&](long long i, long long from, long long to, long long& lo,
                            long long& hi) {
      int count = 0;
      for (long long t = from; t < to; ++t) {
        const std::uint64_t f = factor_row(i)[t];
        if (f == 0 || lo_of[t] >= hi_of[t]) continue;
        term_rows[count] = row(r0 + t);
        term_factors[count++] = f;
        lo = std::min(lo, lo_of[t]);
        hi = std::max(hi, hi_of[t]);
      }
      return count;
    };
    // The pivot rows past the panel, in order: each needs the ones before.
    for (long long t = 0; t < found; ++t) {
      std::uint64_t* const u = row(r0 + t);
      long long lo = cols;
      long long hi = c1;
      for (long long j = c1; j < cols; ++j) {
        if (u[j] == 0) continue;
        lo = std::min(lo, j);
        hi = j + 1;
      }
      const int count = gather(r0 + t, 0, t, lo, hi);
      if (count != 0) sums.subtract(u, u, term_rows, term_factors, count, lo, hi);
      for (long long j = lo; j < hi; ++j) u[j] = p.multiply(u[j], scales[t]);
      lo_of[t] = lo;
      hi_of[t] = hi;
    }
    for (const long long i : touched) {
      if (i >= r0 && i < r) continue;
      long long lo = cols;
      long long hi = c1;
      const int count = gather(i, 0, found, lo, hi);
      if (count != 0) sums.subtract(row(i), row(i), term_rows, term_factors, count, lo, hi);
    }
    if (!reduced) continue;
    // A pivot row takes only the later pivots, whose rows are still U_t.
    for (long long t = 0; t < found; ++t) {
      long long lo = cols;
      long long hi = c1;
      const int count = gather(r0 + t, t + 1, found, lo, hi);
      if (count != 0) {
        sums.subtract(row(r0 + t), row(r0 + t), term_rows, term_factors, count, lo, hi);
      }
    }
  }
  if (det != nullptr) *det = product;
  return r;
}

// The form of the determinant of the n x n forms in m (0 where m is
// singular modulo the prime), by Crout's order of elimination: at step k,
// column k below the diagonal and then row k past it are each the entry
// less an inner product of what earlier steps left (L's row, U's column),
// summed exactly and reduced once a panel of products, where row by row
// reduces after every product; m = L U, L with 1 on its diagonal, with the
// first nonzero entry of each column as its pivot and rows swapped as row
// by row elimination swaps them. U's zero entries are left out of column
// k's sums, and L's of row k's, so sparse matrices cost what their
// nonzeros cost. m is left holding L and U (where the determinant is not
// 0), and swapped_with, where given, the row swapped into row k at step k.
EXACT_LINALG_LINE_ALIGNED inline std::uint64_t determinant_by_inner_products(
    buffer<std::uint64_t>& m, long long n, const word_modulus& p,
    buffer<long long>* swapped_with = nullptr) {
  const auto row = [&](long long i) { return m.data() + i * n; };
  const panel_sums sums(p);
  buffer<long long> at;          // the t < k with U's entry (t, k) nonzero
  buffer<std::uint64_t> column;  // those entries
  std::uint64_t product = p.one();
  const std::uint64_t* term_rows[elimination_panel];
  std::uint64_t term_factors[elimination_panel];
  for (long long k = 0; k < n; ++k) {
    at.clear();
    column.clear();
    for (long long t = 0; t < k; ++t) {
      if (row(t)[k] == 0) continue;
      at.push_back(t);
      column.push_back(row(t)[k]);
    }
    const auto count = static_cast<long long>(at.size());
    const bool dense = count == k;  // at is 0, 1, ..., k - 1
    long long pivot = -1;
    for (long long i = k; i < n; ++i) {
      std::uint64_t* const target = row(i);
      if (count != 0)
        target[k] =
            sums.difference(target[k], target, dense ? nullptr : at.data(), column.data(), count);
      if (pivot < 0 && target[k] != 0) pivot = i;
    }
    if (pivot < 0) return 0;
    if (swapped_with != nullptr) swapped_with->push_back(pivot);
    if (pivot != k) {
      std::swap_ranges(row(pivot), row(pivot) + n, row(k));
      product = p.subtract(0, product);
    }
    std::uint64_t* const top = row(k);
    product = p.multiply(product, top[k]);
    // Row k past the diagonal: less L's row k times the rows of U above.
    int terms = 0;
    for (long long t = 0; t <= k; ++t) {
      if (t < k && top[t] != 0) {
        term_rows[terms] = row(t);
        term_factors[terms++] = top[t];
      }
      if (terms == elimination_panel || (t == k && terms != 0)) {
        sums.subtract(top, top, term_rows, term_factors, terms, k + 1, n);
        terms = 0;
      }
    }
    const std::uint64_t scale = p.inverse(top[k]);
    for (long long i = k + 1; i < n; ++i) row(i)[k] = p.multiply(row(i)[k], scale);
  }
  return product;
}

// From this many rows and columns on, panels are the faster (measured with
// dense, sparse and banded matrices: 0.7 of the row-by-row time at 64 x 64
// and 0.6 at 256 x 256, and up to 1.4 times it below 40 x 40).
constexpr long long elimination_panel_size = 40;

// Gauss-Jordan elimination of the rows x cols forms in m, with pivots
// sought in the first pivot_cols columns: returns the rank and the pivot
// column of each pivot row; with reduced, every pivot is 1 and the entries
// above it are cleared too (the reduced row echelon form), else only the
// rows below are. The first nonzero entry of a column is its pivot, and a
// row whose entry there is 0 is not touched, so banded and sparse matrices
// cost what their nonzeros cost. With det, the form of the product of the
// pivots, signed by the row swaps, goes there: for a square matrix its
// determinant where the rank is full.
EXACT_LINALG_LINE_ALIGNED inline long long eliminate_modulo_columns(
    buffer<std::uint64_t>& m, long long rows, long long cols, long long pivot_cols,
    const word_modulus& p, bool reduced, buffer<long long>& pivots, std::uint64_t* det = nullptr) {
  if (rows >= elimination_panel_size && cols >= elimination_panel_size) {
    return eliminate_panels_modulo(m, rows, cols, pivot_cols, p, reduced, pivots, det);
  }
  return eliminate_rows_modulo(m, rows, cols, pivot_cols, p, reduced, pivots, det);
}

// The same with pivots sought in every column.
inline long long eliminate_modulo(buffer<std::uint64_t>& m, long long rows, long long cols,
                                  const word_modulus& p, bool reduced, buffer<long long>& pivots) {
  return eliminate_modulo_columns(m, rows, cols, cols, p, reduced, pivots);
}

// Below this size, the determinant by inner products is the faster
// (measured on dense forms against eliminate_modulo_columns: 0.8 of its
// time at 24 x 24 to 40 x 40, 0.94 at 64 x 64, 0.98 at 100 x 100 and 1.05
// at 200 x 200; sparse forms gain more).
constexpr long long inner_product_determinant_limit = 128;

// The form of the determinant of the n x n forms in m (consumed).
inline std::uint64_t determinant_of_forms(buffer<std::uint64_t>& m, long long n,
                                          const word_modulus& p) {
  if (n < inner_product_determinant_limit) return determinant_by_inner_products(m, n, p);
  buffer<long long> pivots;
  std::uint64_t det = p.one();
  return eliminate_modulo_columns(m, n, n, n, p, false, pivots, &det) == n ? det : 0;
}

// The inverse of the n x n forms in m, in place, by row-by-row Gauss-Jordan
// elimination that keeps the inverse where the eliminated columns were: n^3
// multiplications, where eliminating [m | I] takes 1.5 n^3. Row swaps make
// it the inverse of the rows permuted, whose columns the swaps, undone in
// reverse, put back. False where m is singular modulo the prime (m is then
// left part way). With det, the form of the determinant goes there.
inline bool invert_in_place_modulo(buffer<std::uint64_t>& m, long long n, const word_modulus& p,
                                   std::uint64_t* det) {
  const auto row = [&](long long i) { return m.data() + i * n; };
  std::uint64_t product = p.one();
  buffer<long long> swapped_with(static_cast<std::size_t>(n));
  for (long long c = 0; c < n; ++c) {
    long long k = c;
    while (k < n && row(k)[c] == 0) ++k;
    if (k == n) return false;
    swapped_with[static_cast<std::size_t>(c)] = k;
    if (k != c) {
      for (long long j = 0; j < n; ++j) std::swap(row(k)[j], row(c)[j]);
      product = p.subtract(0, product);
    }
    std::uint64_t* const top = row(c);
    product = p.multiply(product, top[c]);
    const std::uint64_t scale = p.inverse(top[c]);
    top[c] = p.one();
    for (long long j = 0; j < n; ++j) top[j] = p.multiply(top[j], scale);
    for (long long i = 0; i < n; ++i) {
      std::uint64_t* const target = row(i);
      const std::uint64_t factor = target[c];
      if (i == c || factor == 0) continue;
      target[c] = 0;
      for (long long j = 0; j < n; ++j) {
        target[j] = p.subtract(target[j], p.multiply(factor, top[j]));
      }
    }
  }
  for (long long c = n; c-- > 0;) {
    const long long k = swapped_with[static_cast<std::size_t>(c)];
    if (k == c) continue;
    for (long long i = 0; i < n; ++i) std::swap(row(i)[c], row(i)[k]);
  }
  if (det != nullptr) *det = product;
  return true;
}

// The inverse of the n x n forms in m, in place; false where m is singular
// modulo the prime (m is then left part way). With det, the form of the
// determinant goes there. From elimination_panel_size on, by panels on
// [m | I], whose identity half costs only the span it has filled in.
inline bool invert_modulo(buffer<std::uint64_t>& m, long long n, const word_modulus& p,
                          std::uint64_t* det = nullptr) {
  if (n < elimination_panel_size) return invert_in_place_modulo(m, n, p, det);
  const long long width = 2 * n;
  buffer<std::uint64_t> augmented(static_cast<std::size_t>(n * width), 0);
  for (long long i = 0; i < n; ++i) {
    std::copy(m.data() + i * n, m.data() + (i + 1) * n, augmented.data() + i * width);
    augmented[static_cast<std::size_t>(i * width + n + i)] = p.one();
  }
  buffer<long long> pivots;
  if (eliminate_panels_modulo(augmented, n, width, n, p, true, pivots, det) < n) return false;
  for (long long i = 0; i < n; ++i) {
    std::copy(augmented.data() + i * width + n, augmented.data() + (i + 1) * width,
              m.data() + i * n);
  }
  return true;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_ELIMINATION_KERNEL_HPP
