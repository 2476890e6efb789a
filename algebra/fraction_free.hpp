// The algebra by fraction-free Gauss-Jordan elimination (Bareiss's) over
// the integers or the Gaussian integers, in 64 and 128 bits: the fastest
// way for small matrices, and the one that decides the shapes of singular
// systems. Each function gives up (too_large, 1/0, -1) where the answer has
// no 64-bit pair, an entry is 1/0, the work outgrows 128 bits or the heap
// has no room; past 128 bits the modular methods answer.
#ifndef EXACT_LINALG_ALGEBRA_FRACTION_FREE_HPP
#define EXACT_LINALG_ALGEBRA_FRACTION_FREE_HPP

#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../matrices/matrix.hpp"
#include "buffer.hpp"
#include "elimination.hpp"
#include "integer_image.hpp"
#include "outcome.hpp"

namespace exact_linalg::detail {

// The determinant of a square matrix into d: the last pivot, with the sign
// of the row swaps, over the product of the rows' multiples, 1/0 in a part
// with no 64-bit pair; false (d untouched) where the elimination gives up.
inline bool determinant_fraction_free(const matrix& a, cnumber& d) {
  const long long n = a.get_num_rows();
  using answer = std::pair<bool, cnumber>;
  const auto finish = [n](auto ring, auto element, const integer_image& image, const auto&,
                          const auto& out) -> answer {
    using R = decltype(ring);
    if (out.rank < n) return {true, cnumber(0, 0)};
    big_int scale = big_int::of(false, 1);
    for (long long i = 0; i < n && !image.unscaled(); ++i) {
      big_int row_scale;
      if (!image.scale(i, row_scale) || !multiply_signed(scale, row_scale, scale)) return {};
    }
    const auto signed_part = [&](const auto& v) {
      if constexpr (std::is_same_v<R, ring_64>) {
        // A 64-bit last pivot over the multiple 1: the fraction at once.
        if (image.unscaled()) {
          const fraction q(v);
          return out.odd_swaps ? -q : q;
        }
      }
      big_int s = R::to_big(v);
      if (out.odd_swaps) s.negative = !s.negative && !s.is_zero();
      return ratio_of_big(s, scale);
    };
    if constexpr (std::is_same_v<decltype(element), R>) {
      return {true, cnumber(signed_part(out.den), fraction())};
    } else {
      return {true, cnumber(signed_part(out.den.re), signed_part(out.den.im))};
    }
  };
  const answer found = with_elimination<answer>(a, nullptr, n, false, finish, answer{});
  if (found.first) d = found.second;
  return found.first;
}

// The rank of a real matrix by elimination in 64 bits, each row times the
// least common multiple of its denominators; -1 where an entry is not real
// or finite, or a multiple or a minor leaves 64 bits (the modular rank goes
// on there, at less cost than the 128-bit ring would take). Throws only
// bad_alloc.
inline long long rank_fraction_free(const matrix& a) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  std::size_t cells = 0;
  if (!checked_size(rows, cols, cells)) return -1;
  buffer<long long> m(cells, 0);
  if (!cleared_matrix(a, m.data(), nullptr)) return -1;
  elimination_result<long long> out;
  return eliminate<ring_64>(m, rows, cols, cols, false, out) ? out.rank : -1;
}

// The pivot columns of the row echelon form into pivots; false where the
// work outgrows its widths.
inline bool pivot_columns_fraction_free(const matrix& a, buffer<long long>& pivots) {
  const auto finish = [&pivots](auto, auto, const auto&, const auto&, const auto& out) {
    pivots = out.pivot_cols;
    return true;
  };
  return with_elimination<bool>(a, nullptr, a.get_num_cols(), false, finish, false);
}

// The reduced row echelon form: the eliminated rows over the last pivot.
inline matrix_result rref_fraction_free(const matrix& a) {
  const auto finish = [&a](auto ring, auto element, const auto& image, const auto& m,
                           const auto& out) {
    using R = decltype(ring);
    using E = decltype(element);
    matrix r(a.get_num_rows(), a.get_num_cols());
    if (!has_shape(r, a.get_num_rows(), a.get_num_cols())) {
      return matrix_result{outcome::too_large, matrix(0, 0)};  // the heap
    }
    for (long long i = 0; i < out.rank; ++i) {
      for (long long j = 0; j < image.cols(); ++j) {
        const auto& x = m[static_cast<std::size_t>(i * image.cols() + j)];
        if (E::is_zero(x)) continue;
        const cnumber v = entry_over<R, E>(x, out.den);
        if (!v.has_value()) return matrix_result{outcome::too_large, matrix(0, 0)};
        r.set_entry(i, j, v);
      }
    }
    return matrix_result{outcome::exact, std::move(r)};
  };
  return with_elimination<matrix_result>(a, nullptr, a.get_num_cols(), true, finish,
                                         matrix_result{outcome::too_large, matrix(0, 0)});
}

// x with a x = b (b the identity where null): the solution in which every
// free variable is 0, not_unique where there are free variables,
// inconsistent where there is none; singular in place of those two for the
// inverse. With proven, whether a too_large is proven: the elimination
// finished and the one solution has a real entry with no 64-bit pair.
inline matrix_result solve_fraction_free(const matrix& a, const matrix* b, bool* proven = nullptr) {
  const long long n = a.get_num_cols();
  const matrix unit = b != nullptr ? matrix(0, 0) : unit_matrix(n);
  if (b == nullptr && !has_shape(unit, n, n))
    return matrix_result{outcome::too_large, matrix(0, 0)};
  const matrix& right = b != nullptr ? *b : unit;
  const long long k = right.get_num_cols();
  const bool inverting = b == nullptr;
  if (proven != nullptr) *proven = false;
  const auto finish = [n, k, inverting, proven](auto ring, auto element, const auto& image,
                                                const auto& m, const auto& out) {
    using R = decltype(ring);
    using E = decltype(element);
    if (inverting && out.rank < n) return matrix_result{outcome::singular, matrix(0, 0)};
    if (has_nonzero_beyond_rank<E>(m, image.rows(), image.cols(), n, out.rank)) {
      return matrix_result{outcome::inconsistent, matrix(0, 0)};
    }
    matrix x(n, k);
    if (!has_shape(x, n, k)) return matrix_result{outcome::too_large, matrix(0, 0)};  // the heap
    if (!fill_solution<R, E>(m, image.cols(), n, k, out, x)) {
      // (A Gaussian quotient can also give up on its products' width.)
      if (proven != nullptr) *proven = out.rank == n && std::is_same_v<E, R>;
      return matrix_result{outcome::too_large, matrix(0, 0)};
    }
    return matrix_result{out.rank == n ? outcome::exact : outcome::not_unique, std::move(x)};
  };
  return with_elimination<matrix_result>(a, &right, n, true, finish,
                                         matrix_result{outcome::too_large, matrix(0, 0)});
}

// The adjugate of a nonsingular whole (or Gaussian whole) matrix into adj:
// Gauss-Jordan on [a | I] ends at D [I | a^-1], D the last pivot, which is
// det(a) times the sign of the row swaps; so the right half times that sign
// is det(a) a^-1, the adjugate, with no division. False where a is
// singular or an entry is not whole, the work outgrows the rings, or an
// entry has no 64-bit pair.
inline bool adjugate_fraction_free(const matrix& a, matrix& adj) {
  const long long n = a.get_num_rows();
  const matrix unit = unit_matrix(n);
  if (!has_shape(unit, n, n)) return false;
  const auto finish = [n](auto ring, auto element, const integer_image& image, const auto& m,
                          const auto& out) {
    using R = decltype(ring);
    using E = decltype(element);
    matrix x(n, n);
    if (out.rank < n || !image.unscaled() || !has_shape(x, n, n)) return matrix(0, 0);
    for (long long i = 0; i < n; ++i) {
      for (long long j = 0; j < n; ++j) {
        const auto& v = m[static_cast<std::size_t>(i * image.cols() + n + j)];
        if (E::is_zero(v)) continue;
        const cnumber z = entry_over<R, E>(v, E::one(), out.odd_swaps);
        if (!z.has_value()) return matrix(0, 0);
        x.set_entry(i, j, z);
      }
    }
    return x;
  };
  matrix found = with_elimination<matrix>(a, &unit, n, true, finish, matrix(0, 0));
  if (found.get_num_rows() != n) return false;
  adj = std::move(found);
  return true;
}

// The basis of the nullspace the reduced row echelon form gives: for each
// free column, that variable 1, the other free ones 0.
inline matrix_result nullspace_fraction_free(const matrix& a) {
  const long long n = a.get_num_cols();
  const auto finish = [n](auto ring, auto element, const auto& image, const auto& m,
                          const auto& out) {
    using R = decltype(ring);
    using E = decltype(element);
    buffer<bool> is_pivot(static_cast<std::size_t>(n), false);
    for (const long long c : out.pivot_cols) is_pivot[static_cast<std::size_t>(c)] = true;
    matrix basis(n, n - out.rank);
    if (!has_shape(basis, n, n - out.rank)) {
      return matrix_result{outcome::too_large, matrix(0, 0)};  // the heap
    }
    long long column = 0;
    for (long long f = 0; f < n; ++f) {
      if (is_pivot[static_cast<std::size_t>(f)]) continue;
      basis.set_entry(f, column, cnumber(1, 0));
      for (long long i = 0; i < out.rank; ++i) {
        const auto& x = m[static_cast<std::size_t>(i * image.cols() + f)];
        if (E::is_zero(x)) continue;
        const cnumber v = entry_over<R, E>(x, out.den, true);
        if (!v.has_value()) return matrix_result{outcome::too_large, matrix(0, 0)};
        basis.set_entry(out.pivot_cols[static_cast<std::size_t>(i)], column, v);
      }
      ++column;
    }
    return matrix_result{outcome::exact, std::move(basis)};
  };
  return with_elimination<matrix_result>(a, nullptr, n, true, finish,
                                         matrix_result{outcome::too_large, matrix(0, 0)});
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_FRACTION_FREE_HPP
