// The elimination kernel under the matrix algebra: fraction-free
// Gauss-Jordan elimination (Bareiss's, carried above the pivots too) over
// the integers or the Gaussian integers, in two widths tried in turn: 64
// bits and 128 bits. Every step is checked; a value that leaves 64 bits
// sends the elimination on in 128 from where it stood, so a result is
// never wrong, and one that leaves 128 bits ends it (the modular methods
// take such matrices at less cost than wider rings would).
#ifndef EXACT_LINALG_ALGEBRA_ELIMINATION_HPP
#define EXACT_LINALG_ALGEBRA_ELIMINATION_HPP

#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/wide_integer.hpp"
#include "buffer.hpp"
#include "line_aligned.hpp"

namespace exact_linalg::detail {

// The numbers that finish an elimination's results: a 128-bit minor over
// the product of up to 16 rows' 128-bit multiples, or a Gaussian quotient.
// 36 limbs, 2304 bits.
using big_int = wide_int<36>;

// Each ring offers mul, add, sub and an exact division that checks its
// remainder, all false where the result leaves the width; conversions from
// 128 bits and to big_int; and the fraction num/den of two values.
struct ring_64 {
  using value = long long;
  static bool mul(value a, value b, value& out) { return !__builtin_mul_overflow(a, b, &out); }
  static bool add(value a, value b, value& out) { return !__builtin_add_overflow(a, b, &out); }
  static bool sub(value a, value b, value& out) { return !__builtin_sub_overflow(a, b, &out); }
  static bool divexact(value a, value b, value& out) {
    if (b == -1) return !__builtin_sub_overflow(0LL, a, &out);
    if (a % b != 0) return false;
    out = a / b;
    return true;
  }
  // Division by one divisor many times: by its odd part's inverse mod 2^64
  // (a multiplication, where a division instruction costs ten times more),
  // checked by multiplying back.
  struct divider {
    long long odd;
    std::uint64_t inverse;
    int shift;
    bool negative;
  };
  static divider make_divider(value b) {
    const std::uint64_t m = magnitude(b);
    const int shift = __builtin_ctzll(m);
    const std::uint64_t odd = m >> shift;
    std::uint64_t inverse = odd;
    for (int k = 0; k < 5; ++k) inverse *= 2 - odd * inverse;
    return {static_cast<long long>(odd), inverse, shift, b < 0};
  }
  // a / d for a dividend on 64 or 128 bits: the quotient's low word is the
  // dividend's times the inverse; multiplying back checks both that d
  // divides exactly and that the quotient fits 64 bits.
  template <class W>
  static bool divexact(W a, const divider& d, value& out) {
    if ((static_cast<std::uint64_t>(a) & ((std::uint64_t{1} << d.shift) - 1)) != 0) return false;
    const W shifted = a >> d.shift;
    const auto q = static_cast<long long>(static_cast<std::uint64_t>(shifted) * d.inverse);
    if (static_cast<int128>(q) * d.odd != shifted) return false;
    if (!d.negative) {
      out = q;
      return true;
    }
    return !__builtin_sub_overflow(0LL, q, &out);
  }
  // (p x - f y) / d, with the products and their difference on 128 bits
  // where they leave 64: only the quotient, a minor of the matrix, must fit.
  static bool update(value p, value x, value f, value y, const divider& d, value& out) {
    value left, right, narrow;
    if (!__builtin_mul_overflow(p, x, &left) && !__builtin_mul_overflow(f, y, &right) &&
        !__builtin_sub_overflow(left, right, &narrow)) {
      return divexact(narrow, d, out);  // the usual case, all on 64 bits
    }
    return divexact(static_cast<int128>(p) * x - static_cast<int128>(f) * y, d, out);
  }
  static bool is_zero(value a) { return a == 0; }
  static value one() { return 1; }
  static value zero() { return 0; }
  static bool from(int128 v, value& out) {
    if (v < LLONG_MIN || v > LLONG_MAX) return false;
    out = static_cast<long long>(v);
    return true;
  }
  static big_int to_big(value v) { return big_int::of(v < 0, magnitude(v)); }
};

struct ring_128 {
  using value = int128;
  static bool mul(value a, value b, value& out) {
    // Factors of 64 bits, the usual case, cannot overflow: one plain
    // multiplication instead of the checked 128-bit routine.
    if (a == static_cast<long long>(a) && b == static_cast<long long>(b)) {
      out = a * b;
      return true;
    }
    return !__builtin_mul_overflow(a, b, &out);
  }
  static bool add(value a, value b, value& out) { return !__builtin_add_overflow(a, b, &out); }
  static bool sub(value a, value b, value& out) { return !__builtin_sub_overflow(a, b, &out); }
  static bool divexact(value a, value b, value& out) {
    const bool negative = (a < 0) != (b < 0);
    const uint128 x = a < 0 ? -static_cast<uint128>(a) : static_cast<uint128>(a);
    const uint128 y = b < 0 ? -static_cast<uint128>(b) : static_cast<uint128>(b);
    uint128 q = 0;
    if (x >> 64 == 0 && y >> 64 == 0) {
      // 64-bit division where it suffices: the 128-bit routine is slow.
      const auto x64 = static_cast<std::uint64_t>(x);
      const auto y64 = static_cast<std::uint64_t>(y);
      if (x64 % y64 != 0) return false;
      q = x64 / y64;
    } else {
      if (x % y != 0) return false;
      q = x / y;
    }
    if (q >> 127 != 0) return false;
    out = negative ? -static_cast<int128>(q) : static_cast<int128>(q);
    return true;
  }
  // As ring_64's divider, mod 2^128.
  struct divider {
    int128 odd;
    uint128 inverse;
    int shift;
    bool negative;
  };
  static divider make_divider(value b) {
    const uint128 m = b < 0 ? -static_cast<uint128>(b) : static_cast<uint128>(b);
    const auto low = static_cast<std::uint64_t>(m);
    const int shift =
        low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(m >> 64));
    const uint128 odd = m >> shift;
    uint128 inverse = odd;
    for (int k = 0; k < 6; ++k) inverse *= 2 - odd * inverse;
    return {static_cast<int128>(odd), inverse, shift, b < 0};
  }
  static bool divexact(value a, const divider& d, value& out) {
    if ((static_cast<uint128>(a) & ((uint128{1} << d.shift) - 1)) != 0) return false;
    const int128 shifted = a >> d.shift;
    const auto q = static_cast<int128>(static_cast<uint128>(shifted) * d.inverse);
    int128 back = 0;
    if (!mul(q, d.odd, back) || back != shifted) return false;
    if (!d.negative) {
      out = q;
      return true;
    }
    if (q == static_cast<int128>(uint128{1} << 127)) return false;
    out = -q;
    return true;
  }
  // (p x - f y) / d, with the products and their difference on 256 bits
  // where they leave 128: only the quotient, a minor of the matrix, must
  // fit.
  static bool update(value p, value x, value f, value y, const divider& d, value& out) {
    value left, right, narrow;
    if (mul(p, x, left) && mul(f, y, right) && !__builtin_sub_overflow(left, right, &narrow)) {
      return divexact(narrow, d, out);  // the usual case, all on 128 bits
    }
    // |p x| and |f y| are below 2^254, so their sum or difference fits.
    using wide = wide_uint<4>;
    const auto magnitude_of = [](value v) {
      return wide::from(v < 0 ? -static_cast<uint128>(v) : static_cast<uint128>(v));
    };
    wide a, b, difference;
    multiply(magnitude_of(p), magnitude_of(x), a);
    multiply(magnitude_of(f), magnitude_of(y), b);
    const bool a_negative = (p < 0) != (x < 0);
    const bool b_negative = (f < 0) != (y < 0);
    bool negative = a_negative;
    if (a_negative != b_negative) {
      add_wide(a, b, difference);
    } else if (b < a) {
      difference = a - b;
    } else {
      difference = b - a;
      negative = !a_negative;
    }
    // The quotient of the odd part: the low 128 bits times the inverse,
    // right where it fits 128 bits and d divides exactly, which
    // multiplying back checks.
    if (difference.trailing_zeros() < d.shift) return false;
    difference.shift_right(d.shift);
    const uint128 q = difference.low_128() * d.inverse;
    wide back;
    multiply(wide::from(q), wide::from(static_cast<uint128>(d.odd)), back);
    if (!(back == difference) || q >> 127 != 0) return false;
    out = negative != d.negative ? -static_cast<int128>(q) : static_cast<int128>(q);
    return true;
  }
  static bool is_zero(value a) { return a == 0; }
  static value one() { return 1; }
  static value zero() { return 0; }
  static bool from(int128 v, value& out) {
    out = v;
    return true;
  }
  static big_int to_big(value v) {
    return big_int::of(v < 0, v < 0 ? -static_cast<uint128>(v) : static_cast<uint128>(v));
  }
};

// The finishing ring: big_int with the operations that Gaussian quotients
// of eliminated entries take (see quotient_of).
struct ring_big {
  using value = big_int;
  static bool mul(const value& a, const value& b, value& out) { return multiply_signed(a, b, out); }
  static bool add(const value& a, const value& b, value& out) { return add_signed(a, b, out); }
  static bool sub(const value& a, const value& b, value& out) {
    value minus_b = b;
    minus_b.negative = !b.negative && !b.is_zero();
    return add_signed(a, minus_b, out);
  }
};

// (p x - f y) / d, exactly, in the ring R; false where a value leaves it.
// The 64- and 128-bit rings take the products on twice their width.
template <class R>
bool held_update(const typename R::value& p, const typename R::value& x, const typename R::value& f,
                 const typename R::value& y, const typename R::divider& d, typename R::value& out) {
  if constexpr (std::is_same_v<R, ring_64> || std::is_same_v<R, ring_128>) {
    return R::update(p, x, f, y, d, out);
  } else {
    typename R::value left, right, difference;
    return R::mul(p, x, left) && R::mul(f, y, right) && R::sub(left, right, difference) &&
           R::divexact(difference, d, out);
  }
}

// The Gaussian integers over a ring R: x + yi.
template <class R>
struct gaussian {
  struct value {
    typename R::value re, im;
  };
  static bool mul(const value& a, const value& b, value& out) {
    typename R::value p, q, s, t;
    value r;
    if (!R::mul(a.re, b.re, p) || !R::mul(a.im, b.im, q) || !R::mul(a.re, b.im, s) ||
        !R::mul(a.im, b.re, t) || !R::sub(p, q, r.re) || !R::add(s, t, r.im)) {
      return false;
    }
    out = r;
    return true;
  }
  static bool add(const value& a, const value& b, value& out) {
    value r;
    if (!R::add(a.re, b.re, r.re) || !R::add(a.im, b.im, r.im)) return false;
    out = r;
    return true;
  }
  static bool sub(const value& a, const value& b, value& out) {
    value r;
    if (!R::sub(a.re, b.re, r.re) || !R::sub(a.im, b.im, r.im)) return false;
    out = r;
    return true;
  }
  // a / b = a conj(b) / |b|^2, both parts divided exactly.
  static bool divexact(const value& a, const value& b, value& out) {
    value r;
    if (R::is_zero(b.im)) {
      if (!R::divexact(a.re, b.re, r.re) || !R::divexact(a.im, b.re, r.im)) return false;
      out = r;
      return true;
    }
    typename R::value n, p, q, s, t, x, y;
    if (!R::mul(b.re, b.re, p) || !R::mul(b.im, b.im, q) || !R::add(p, q, n) ||
        !R::mul(a.re, b.re, p) || !R::mul(a.im, b.im, q) || !R::add(p, q, x) ||
        !R::mul(a.im, b.re, s) || !R::mul(a.re, b.im, t) || !R::sub(s, t, y) ||
        !R::divexact(x, n, r.re) || !R::divexact(y, n, r.im)) {
      return false;
    }
    out = r;
    return true;
  }
  struct divider {
    value by;
  };
  static divider make_divider(const value& b) { return {b}; }
  static bool divexact(const value& a, const divider& d, value& out) {
    return divexact(a, d.by, out);
  }
  static bool is_zero(const value& a) { return R::is_zero(a.re) && R::is_zero(a.im); }
  static value one() { return {R::one(), R::zero()}; }
  static value zero() { return {R::zero(), R::zero()}; }
};

// What the elimination leaves, or where an interrupted run stands: the
// steps done (the rank, once finished), the column of each pivot row, the
// last pivot (every pivot of a Gauss-Jordan run equals it at the end, so the
// reduced row echelon form is the matrix divided by it), the parity of the
// row swaps, and the column and next row of a step under way.
template <class V>
struct elimination_result {
  long long rank = 0;
  buffer<long long> pivot_cols;
  V den;
  bool odd_swaps = false;
  long long column = 0;
  long long next_row = -1;  // -1: no step under way at `column`
};

// Fraction-free elimination of the rows x cols matrix m (row-major), with
// pivots sought only in the first pivot_cols columns. Forward only (rows
// below each pivot; for rank and determinant), or, with jordan, above the
// pivots as well. Each update is
//   m[i][j] <- (pivot m[i][j] - m[i][c] m[r][j]) / previous pivot,
// an exact division by Sylvester's identity: every entry is then a minor of
// the matrix. The first nonzero entry of a column is the pivot; any nonzero
// one would do, and the first keeps the row order of the input.
//
// Starts where `out` stands (a fresh result: from the beginning). Returns
// false where a value leaves the ring's width, with m and out where they
// stood before the row that failed: a wider ring takes them over and goes
// on from there, so no step is done twice.
template <class R>
EXACT_LINALG_LINE_ALIGNED bool eliminate(buffer<typename R::value>& m, long long rows,
                                         long long cols, long long pivot_cols, bool jordan,
                                         elimination_result<typename R::value>& out) {
  using value = typename R::value;
  const auto at = [&](long long i, long long j) -> value& {
    return m[static_cast<std::size_t>(i * cols + j)];
  };
  // Scratch for one row's update in the wide rings; none where there is no
  // row to update. The 64-bit ring updates in place (see below).
  constexpr bool in_place = std::is_same_v<R, ring_64>;
  buffer<value> row(static_cast<std::size_t>(rows == 0 || in_place ? 0 : cols));
  if (out.rank == 0 && out.next_row < 0 && out.column == 0) {
    out.den = R::one();
    out.pivot_cols.clear();
    out.pivot_cols.reserve(static_cast<std::size_t>(rows < pivot_cols ? rows : pivot_cols));
    out.odd_swaps = false;
  }
  // The state in locals, written back to out where the run stops: stores
  // through m's elements could alias out's fields, and the compiler would
  // reload them after every entry.
  long long r = out.rank;
  long long c = out.column;
  long long next = out.next_row;
  value den = out.den;
  bool odd_swaps = out.odd_swaps;
  const auto stop = [&](long long at_row) {
    out.rank = r;
    out.column = c;
    out.next_row = at_row;
    out.den = den;
    out.odd_swaps = odd_swaps;
  };
  for (; c < pivot_cols && r < rows; ++c) {
    if (next < 0) {
      long long p = r;
      while (p < rows && R::is_zero(at(p, c))) ++p;
      if (p == rows) continue;
      if (p != r) {
        for (long long j = 0; j < cols; ++j) {
          const value t = at(p, j);
          at(p, j) = at(r, j);
          at(r, j) = t;
        }
        odd_swaps = !odd_swaps;
      }
      next = jordan ? 0 : r + 1;
    }
    const value pivot = at(r, c);
    const typename R::divider by_den = R::make_divider(den);
    // Columns before c are zero in the rows below r; above it they hold
    // entries of free columns, which are rescaled too.
    const long long first = jordan ? 0 : c + 1;
    value* const pivot_row = &at(r, 0);
    for (long long i = next; i < rows; ++i) {
      if (i == r) continue;
      value* const target = &at(i, 0);
      const value factor = target[c];
      const bool no_factor = R::is_zero(factor);
      if constexpr (in_place) {
        // Entry (i, j) reads only its own old value. Where a quotient
        // leaves 64 bits, the entries done are put back, x = (den x' +
        // f y) / pivot on 128 bits (skipped zeros too: f y is 0 there), so
        // that row i stands as before and the wider ring goes on from it.
        for (long long j = first; j < cols; ++j) {
          // A 0 that takes no product stays 0: sparse rows skip their zeros.
          if (target[j] == 0 && (no_factor || pivot_row[j] == 0)) continue;
          value quotient = 0;
          if (R::update(pivot, target[j], factor, pivot_row[j], by_den, quotient)) {
            target[j] = quotient;
          } else {
            for (long long k = first; k < j; ++k) {
              target[k] = static_cast<long long>((static_cast<int128>(den) * target[k] +
                                                  static_cast<int128>(factor) * pivot_row[k]) /
                                                 pivot);
            }
            stop(i);
            return false;
          }
        }
      } else {
        for (long long j = first; j < cols; ++j) {
          if (R::is_zero(target[j]) && (no_factor || R::is_zero(pivot_row[j]))) {
            row[static_cast<std::size_t>(j)] = R::zero();
            continue;
          }
          if (!held_update<R>(pivot, target[j], factor, pivot_row[j], by_den,
                              row[static_cast<std::size_t>(j)])) {
            stop(i);
            return false;  // row i untouched: the step goes on from it
          }
        }
        for (long long j = first; j < cols; ++j) target[j] = row[static_cast<std::size_t>(j)];
      }
      if (!jordan) target[c] = R::zero();
    }
    next = -1;
    out.pivot_cols.push_back(c);
    den = pivot;
    ++r;
  }
  stop(-1);
  return true;
}

// The same value in the next wider ring.
inline void widen(long long v, int128& out) { out = v; }
inline void widen(const gaussian<ring_64>::value& v, gaussian<ring_128>::value& out) {
  widen(v.re, out.re);
  widen(v.im, out.im);
}

// An interrupted elimination, matrix and state, in the next wider ring.
template <class From, class To>
void widen(const buffer<From>& m, const elimination_result<From>& s, buffer<To>& wide_m,
           elimination_result<To>& wide_s) {
  wide_m.resize(m.size());
  for (std::size_t k = 0; k < m.size(); ++k) widen(m[k], wide_m[k]);
  wide_s.rank = s.rank;
  wide_s.pivot_cols = s.pivot_cols;
  widen(s.den, wide_s.den);
  wide_s.odd_swaps = s.odd_swaps;
  wide_s.column = s.column;
  wide_s.next_row = s.next_row;
}

// num / den as a fraction, den nonzero; 1/0 where it has no 64-bit pair.
inline fraction ratio_of_big(const big_int& num, const big_int& den) {
  const bool negative = num.negative != den.negative;
  if (num.fits_128() && den.fits_128()) {
    const uint128 g = gcd_128(num.low_128(), den.low_128());
    return fraction_parts::make(negative, num.low_128() / g, den.low_128() / g);
  }
  uint128 p = 0;
  uint128 q = 0;
  if (!lowest_terms(num, den, p, q)) return fraction(1, 0);
  return fraction_parts::make(negative, p, q);
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_ELIMINATION_HPP
