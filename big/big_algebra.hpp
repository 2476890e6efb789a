// The algebra of big matrices, with algebra.hpp's names and outcome
// conventions: determinant, product, power, rank, inverse and the solution of square
// systems, exact at any
// size of entry. Here too_large means only that the heap had no room for a
// matrix's block (GMP's own allocations follow big_fraction's policy), or
// that an operand has a 1/0 part.
#ifndef EXACT_LINALG_BIG_BIG_ALGEBRA_HPP
#define EXACT_LINALG_BIG_BIG_ALGEBRA_HPP

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#include "../algebra/outcome.hpp"
#include "big_determinant_modular.hpp"
#include "big_images.hpp"
#include "big_inverse.hpp"
#include "big_matrix.hpp"
#include "big_product.hpp"
#include "big_rank_modular.hpp"

// An outcome and a big matrix: the answer, or 0 x 0 where there is none.
struct big_matrix_result {
  outcome status;
  big_matrix value;
};

namespace exact_linalg::detail {

// Whether every part of every entry of a has a value.
inline bool all_finite(const big_matrix& a) {
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    for (long long j = 0; j < a.get_num_cols(); ++j) {
      if (!a[i][j].get_r().has_value() || !a[i][j].get_i().has_value()) return false;
    }
  }
  return true;
}

// The most bits any row of a (columns, with by_columns) spends on its
// parts' fields: the fields of an entry of a b are at most
// row_bits(a) + row_bits(b, true) + bits(n) + 1 bits long (over the common
// denominators, each at most the product of its row's).
inline std::size_t line_bits(const big_matrix& a, bool by_columns) {
  std::size_t most = 0;
  const long long lines = by_columns ? a.get_num_cols() : a.get_num_rows();
  const long long length = by_columns ? a.get_num_rows() : a.get_num_cols();
  for (long long l = 0; l < lines; ++l) {
    std::size_t bits = 0;
    for (long long k = 0; k < length; ++k) {
      const big_cnumber& z = by_columns ? a[k][l] : a[l][k];
      bits += bit_length(z.get_r().get_n()) + bit_length(z.get_r().get_d()) +
              bit_length(z.get_i().get_n()) + bit_length(z.get_i().get_d());
    }
    most = std::max(most, bits);
  }
  return most;
}

// Whether a b's fields stay within big_fraction::max_power_bits.
inline bool product_affordable(const big_matrix& a, const big_matrix& b) {
  return line_bits(a, false) + line_bits(b, true) + 64 <= big_fraction::max_power_bits;
}

// The n x n identity; 0 x 0 where the heap refused.
inline big_matrix big_identity(long long n) {
  big_matrix unit(n, n);
  for (long long k = 0; k < unit.get_num_rows(); ++k) unit[k][k] = big_cnumber(1);
  return unit;
}

}  // namespace exact_linalg::detail

// The determinant: 1 for 0 x 0; 1/0 in both parts for a matrix that is not
// square or has a 1/0 part, or where the heap has no room for the work.
// Modulo word primes until their product passes twice Hadamard's bound.
inline big_cnumber determinant(const big_matrix& a) {
  const big_cnumber unknown(big_fraction(1, 0), big_fraction(1, 0));
  if (a.get_num_rows() != a.get_num_cols()) return unknown;
  if (a.get_num_rows() == 0) return big_cnumber(1);
  if (!exact_linalg::detail::all_finite(a)) return unknown;
  try {
    return exact_linalg::detail::determinant_big_modular(a);
  } catch (const std::bad_alloc&) {
    return unknown;
  }
}

// The rank over the complex rationals; -1 only for a matrix with a 1/0 part,
// or where the heap has no room for the work. Modulo word primes, proven by
// Hadamard's bound on the minors one size up.
inline long long rank(const big_matrix& a) {
  if (!exact_linalg::detail::all_finite(a)) return -1;
  try {
    return exact_linalg::detail::rank_big_modular(a);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// The product; 0 x 0 unless a's columns are b's rows, or where the heap
// refused; every part 1/0 where an operand has a 1/0 part. Each entry one
// sum of whole products over its row's and column's common denominators.
inline big_matrix operator*(const big_matrix& a, const big_matrix& b) {
  namespace detail = exact_linalg::detail;
  if (a.get_num_cols() != b.get_num_rows()) return big_matrix(0, 0);
  try {
    if (detail::all_finite(a) && detail::all_finite(b)) return detail::product_cleared(a, b);
    big_matrix none(a.get_num_rows(), b.get_num_cols());
    for (long long i = 0; i < none.get_num_rows(); ++i) {
      for (long long j = 0; j < none.get_num_cols(); ++j) {
        none[i][j] = big_cnumber(big_fraction(1, 0), big_fraction(1, 0));
      }
    }
    return none;
  } catch (const std::bad_alloc&) {
    return big_matrix(0, 0);
  }
}

// exact with the inverse; shape_mismatch for a matrix that is not square,
// singular, too_large for a 1/0 part or where the heap had no room.
// Gauss-Jordan elimination in exact big rationals.
inline big_matrix_result inverse(const big_matrix& a) {
  namespace detail = exact_linalg::detail;
  if (a.get_num_rows() != a.get_num_cols()) {
    return big_matrix_result{outcome::shape_mismatch, big_matrix(0, 0)};
  }
  if (!detail::all_finite(a)) return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
  try {
    big_matrix inv(0, 0);
    const outcome status = detail::inverse_gauss_jordan(a, inv);
    return big_matrix_result{status, std::move(inv)};
  } catch (const std::bad_alloc&) {
    return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
  }
}

// X with a X = b for a square a: exact with the one solution; singular
// where a is singular (the 64-bit solve's not_unique and inconsistent are
// not told apart here); shape_mismatch where a is not square or b has
// other rows; too_large for a 1/0 part or where the heap had no room.
// Gauss-Jordan elimination of [a | b] in exact big rationals.
inline big_matrix_result solve(const big_matrix& a, const big_matrix& b) {
  namespace detail = exact_linalg::detail;
  if (a.get_num_rows() != a.get_num_cols() || b.get_num_rows() != a.get_num_rows()) {
    return big_matrix_result{outcome::shape_mismatch, big_matrix(0, 0)};
  }
  if (!detail::all_finite(a) || !detail::all_finite(b)) {
    return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
  }
  try {
    big_matrix x = b.copy();
    if (x.get_num_rows() != b.get_num_rows() || x.get_num_cols() != b.get_num_cols()) {
      return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
    }
    const outcome status = detail::solve_gauss_jordan(a, x);
    if (status != outcome::exact) return big_matrix_result{status, big_matrix(0, 0)};
    return big_matrix_result{outcome::exact, std::move(x)};
  } catch (const std::bad_alloc&) {
    return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
  }
}

// a^k for any whole k: identity(n) for k = 0, a power of the inverse for
// k < 0 (singular where there is none); shape_mismatch for a matrix that is
// not square, too_large for a 1/0 part, where the heap had no room, or
// where a product on the way could have a field past
// big_fraction::max_power_bits (checked before it is made). By repeated
// squaring.
inline big_matrix_result power(const big_matrix& a, long long k) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols()) return big_matrix_result{outcome::shape_mismatch, big_matrix(0, 0)};
  if (!detail::all_finite(a)) return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
  big_matrix result = detail::big_identity(n);
  if (result.get_num_rows() != n) return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
  if (k == 0 || n == 0) return big_matrix_result{outcome::exact, std::move(result)};
  big_matrix base(0, 0);
  if (k > 0) {
    base = a.copy();
  } else {
    big_matrix_result inv = inverse(a);
    if (inv.status != outcome::exact) return big_matrix_result{inv.status, big_matrix(0, 0)};
    base = std::move(inv.value);
  }
  // |k| without overflow, LLONG_MIN included.
  unsigned long long e =
      k > 0 ? static_cast<unsigned long long>(k) : 0ULL - static_cast<unsigned long long>(k);
  try {
    bool first = true;
    for (;;) {
      if (base.get_num_rows() != n) return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
      if ((e & 1) != 0) {
        if (!first && !detail::product_affordable(result, base)) {
          return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
        }
        result = first ? base.copy() : detail::product_cleared(result, base);
        first = false;
        if (result.get_num_rows() != n) {
          return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
        }
      }
      e >>= 1;
      if (e == 0) break;
      if (!detail::product_affordable(base, base)) {
        return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
      }
      base = detail::product_cleared(base, base);
    }
  } catch (const std::bad_alloc&) {
    return big_matrix_result{outcome::too_large, big_matrix(0, 0)};
  }
  return big_matrix_result{outcome::exact, std::move(result)};
}

#endif  // EXACT_LINALG_BIG_BIG_ALGEBRA_HPP
