// Exact linear algebra over the Gaussian rationals: products, transposes,
// trace, determinant, rank, reduced row echelon form, inverse, solving and
// nullspace of matrices of cnumbers.
//
// Every entry of a result is exact whenever it has a 64-bit pair; the work
// is carried as wide as it needs (fraction-free elimination in 64, 128 and
// 2304 bits), so a result fails only where the answer has no 64-bit pair,
// or where the work outgrows 2304 bits or the heap, never because a 64- or
// 128-bit intermediate overflowed. Then a part is 1/0 or the outcome is
// too_large. A matrix with a 1/0 entry gives too_large
// (or 1/0 parts). A row shorter than the matrix's column count reads as
// zeros beyond its end. Nothing throws.
#ifndef EXACT_LINALG_ALGEBRA_ALGEBRA_HPP
#define EXACT_LINALG_ALGEBRA_ALGEBRA_HPP

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <ostream>
#include <type_traits>
#include <utility>
#include <vector>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/wide_integer.hpp"
#include "../matrices/matrix.hpp"
#include "../vectors/products.hpp"
#include "elimination.hpp"
#include "integer_image.hpp"
#include "rank_modular.hpp"

// How a computation ended. exact: the value is the answer. not_unique: a
// solution among many (every free variable 0). singular, inconsistent: no
// inverse, no solution. shape_mismatch: the operands' shapes do not fit the
// operation. too_large: the answer has an entry with no 64-bit pair, an
// operand has a 1/0 entry, or the work outgrew 2304 bits or the heap.
enum class outcome { exact, not_unique, singular, inconsistent, shape_mismatch, too_large };

// The enumerator's name: "exact", "too_large", ...
inline std::ostream& operator<<(std::ostream& os, outcome status) {
  switch (status) {
    case outcome::exact:
      return os << "exact";
    case outcome::not_unique:
      return os << "not_unique";
    case outcome::singular:
      return os << "singular";
    case outcome::inconsistent:
      return os << "inconsistent";
    case outcome::shape_mismatch:
      return os << "shape_mismatch";
    case outcome::too_large:
      return os << "too_large";
  }
  return os << "outcome(" << static_cast<int>(status) << ')';
}

// An outcome and a matrix: the answer, or 0 x 0 where there is none.
struct matrix_result {
  outcome status;
  matrix value;
};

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
  namespace detail = exact_linalg::detail;
  if (a.get_num_cols() != b.get_num_rows()) return matrix(0, 0);
  matrix p(a.get_num_rows(), b.get_num_cols());
  const long long inner = a.get_num_cols();
  const auto general = [&](long long i, long long j) {
    return detail::sum_of_products(
        inner, [&](long long k) { return a.get_entry(i, k); },
        [&](long long k) { return b.get_entry(k, j); });
  };
  // Real whole entries, the common case: 64-bit sums where the largest
  // entries bound them, else 128-bit sums of 64-bit products.
  const long long rows = a.get_num_rows();
  const long long cols = b.get_num_cols();
  if (!detail::has_shape(p, rows, cols)) return matrix(0, 0);  // no room for the result
  // Scratch for a's entries, b's and b's columns: counts that fit in memory
  // beside the matrices, since both operands hold their entries.
  std::size_t left_size = 0;
  std::size_t right_size = 0;
  std::size_t size = 0;
  const bool sized = detail::checked_size(rows, inner, left_size) &&
                     detail::checked_size(inner, cols, right_size) &&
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
  if (left != nullptr && detail::whole_entries(a, left, left_largest) &&
      detail::whole_entries(b, left + left_size, right_largest)) {
    const long long* right = left + left_size;
    const detail::uint128 largest_product =
        static_cast<detail::uint128>(left_largest) * right_largest;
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
        detail::int128 sum = 0;
        bool fits = true;
        for (long long k = 0; k < inner && fits; ++k) {
          const detail::int128 product =
              static_cast<detail::int128>(left[i * inner + k]) * right[k * cols + j];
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
  for (long long i = 0; i < rows; ++i) {
    for (long long j = 0; j < cols; ++j) p.set_entry(i, j, general(i, j));
  }
  return p;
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

// The determinant, by fraction-free elimination: the last pivot, with the
// sign of the row swaps, over the product of the rows' multiples. 1 for
// 0 x 0; 1/0 in both parts for a matrix that is not square or has a 1/0
// entry, and in a part with no 64-bit pair.
inline cnumber determinant(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const fraction none(1, 0);
  const cnumber unknown(none, none);
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols()) return unknown;
  if (n == 0) return cnumber(1, 0);
  long long small = 0;
  if (detail::small_whole_determinant(a, small)) return cnumber(fraction(small), fraction());
  const auto finish = [n](auto ring, auto element, const detail::integer_image& image,
                          const auto& m, const auto& out) {
    (void)m;
    (void)element;
    using R = decltype(ring);
    if (out.rank < n) return cnumber(0, 0);
    // det = (+-) den / (product of the multiples).
    detail::big_int scale = detail::ring_big::one();
    for (long long i = 0; i < n && !image.unscaled(); ++i) {
      detail::big_int row_scale;
      if (!image.scale(i, row_scale) || !detail::multiply_signed(scale, row_scale, scale)) {
        return cnumber(fraction(1, 0), fraction(1, 0));
      }
    }
    const auto signed_part = [&](const auto& v) {
      if constexpr (std::is_same_v<R, detail::ring_64>) {
        // A 64-bit last pivot over the multiple 1: the fraction at once.
        if (image.unscaled()) {
          const fraction d(v);
          return out.odd_swaps ? -d : d;
        }
      }
      detail::big_int s = R::to_big(v);
      if (out.odd_swaps) s.negative = !s.negative && !s.is_zero();
      return detail::ratio_of_big(s, scale);
    };
    if constexpr (std::is_same_v<decltype(element), R>) {
      return cnumber(signed_part(out.den), fraction());
    } else {
      return cnumber(signed_part(out.den.re), signed_part(out.den.im));
    }
  };
  return detail::with_elimination<cnumber>(a, nullptr, n, false, finish, unknown);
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
    const auto finish = [](auto, auto, const auto&, const auto&, const auto& out) {
      return out.rank;
    };
    const long long r =
        detail::with_elimination<long long>(a, nullptr, a.get_num_cols(), false, finish, -1LL);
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
inline matrix_result rref(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const auto finish = [&a](auto ring, auto element, const auto& image, const auto& m,
                           const auto& out) {
    using R = decltype(ring);
    using E = decltype(element);
    matrix r(a.get_num_rows(), a.get_num_cols());
    if (!detail::has_shape(r, a.get_num_rows(), a.get_num_cols())) {
      return matrix_result{outcome::too_large, matrix(0, 0)};  // the heap
    }
    for (long long i = 0; i < out.rank; ++i) {
      for (long long j = 0; j < image.cols(); ++j) {
        const auto& x = m[static_cast<std::size_t>(i * image.cols() + j)];
        if (E::is_zero(x)) continue;
        const cnumber v = detail::entry_over<R, E>(x, out.den);
        if (!v.has_value()) return matrix_result{outcome::too_large, matrix(0, 0)};
        r.set_entry(i, j, v);
      }
    }
    return matrix_result{outcome::exact, std::move(r)};
  };
  return detail::with_elimination<matrix_result>(a, nullptr, a.get_num_cols(), true, finish,
                                                 matrix_result{outcome::too_large, matrix(0, 0)});
}

// exact with the inverse; shape_mismatch for a matrix that is not square,
// singular, or too_large where an entry of the inverse has no 64-bit pair.
inline matrix_result inverse(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols()) return matrix_result{outcome::shape_mismatch, matrix(0, 0)};
  const matrix unit = identity(n);
  if (!detail::has_shape(unit, n, n)) return matrix_result{outcome::too_large, matrix(0, 0)};
  const auto finish = [n](auto ring, auto element, const auto& image, const auto& m,
                          const auto& out) {
    using R = decltype(ring);
    using E = decltype(element);
    if (out.rank < n) return matrix_result{outcome::singular, matrix(0, 0)};
    matrix x(n, n);
    if (!detail::has_shape(x, n, n) ||
        !detail::fill_solution<R, E>(m, image.cols(), n, n, out, x)) {
      return matrix_result{outcome::too_large, matrix(0, 0)};
    }
    return matrix_result{outcome::exact, std::move(x)};
  };
  return detail::with_elimination<matrix_result>(a, &unit, n, true, finish,
                                                 matrix_result{outcome::too_large, matrix(0, 0)});
}

// X with a X = b: exact with the one solution; not_unique with the one in
// which every free variable is 0; inconsistent where none exists;
// shape_mismatch where a and b differ in rows; too_large.
inline matrix_result solve(const matrix& a, const matrix& b) {
  namespace detail = exact_linalg::detail;
  if (a.get_num_rows() != b.get_num_rows()) {
    return matrix_result{outcome::shape_mismatch, matrix(0, 0)};
  }
  const long long n = a.get_num_cols();
  const long long k = b.get_num_cols();
  const auto finish = [n, k](auto ring, auto element, const auto& image, const auto& m,
                             const auto& out) {
    using R = decltype(ring);
    using E = decltype(element);
    if (detail::has_nonzero_beyond_rank<E>(m, image.rows(), image.cols(), n, out.rank)) {
      return matrix_result{outcome::inconsistent, matrix(0, 0)};
    }
    matrix x(n, k);
    if (!detail::has_shape(x, n, k) ||
        !detail::fill_solution<R, E>(m, image.cols(), n, k, out, x)) {
      return matrix_result{outcome::too_large, matrix(0, 0)};
    }
    return matrix_result{out.rank == n ? outcome::exact : outcome::not_unique, std::move(x)};
  };
  return detail::with_elimination<matrix_result>(a, &b, n, true, finish,
                                                 matrix_result{outcome::too_large, matrix(0, 0)});
}

// A cols x k matrix whose columns are the basis the reduced row echelon
// form gives: for each free column in turn, that variable 1, the other free
// variables 0; k = cols - rank (cols x 0 when the columns are independent).
inline matrix_result nullspace(const matrix& a) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_cols();
  const auto finish = [n](auto ring, auto element, const auto& image, const auto& m,
                          const auto& out) {
    using R = decltype(ring);
    using E = decltype(element);
    std::vector<bool> is_pivot(static_cast<std::size_t>(n), false);
    for (const long long c : out.pivot_cols) is_pivot[static_cast<std::size_t>(c)] = true;
    matrix basis(n, n - out.rank);
    if (!detail::has_shape(basis, n, n - out.rank)) {
      return matrix_result{outcome::too_large, matrix(0, 0)};  // the heap
    }
    long long column = 0;
    for (long long f = 0; f < n; ++f) {
      if (is_pivot[static_cast<std::size_t>(f)]) continue;
      basis.set_entry(f, column, cnumber(1, 0));
      for (long long i = 0; i < out.rank; ++i) {
        const auto& x = m[static_cast<std::size_t>(i * image.cols() + f)];
        if (E::is_zero(x)) continue;
        const cnumber v = detail::entry_over<R, E>(x, out.den, true);
        if (!v.has_value()) return matrix_result{outcome::too_large, matrix(0, 0)};
        basis.set_entry(out.pivot_cols[static_cast<std::size_t>(i)], column, v);
      }
      ++column;
    }
    return matrix_result{outcome::exact, std::move(basis)};
  };
  return detail::with_elimination<matrix_result>(a, nullptr, n, true, finish,
                                                 matrix_result{outcome::too_large, matrix(0, 0)});
}

#endif  // EXACT_LINALG_ALGEBRA_ALGEBRA_HPP
