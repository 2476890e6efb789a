// The matrix side of the fraction-free elimination: reading a matrix's
// entries as whole numbers (each row times the least common multiple of its
// denominators), running the elimination in the narrowest ring that holds
// it and widening where it does not, and turning its integers back into
// entries. Small whole determinants and products skip the elimination.
#ifndef EXACT_LINALG_ALGEBRA_INTEGER_IMAGE_HPP
#define EXACT_LINALG_ALGEBRA_INTEGER_IMAGE_HPP

#include <algorithm>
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

namespace exact_linalg::detail {

// Whether m is rows x cols: a result the heap refused is 0 x 0 instead.
inline bool has_shape(const matrix& m, long long rows, long long cols) {
  return m.get_num_rows() == rows && m.get_num_cols() == cols;
}

// rows * cols into out, false where the count has no size_t.
inline bool checked_size(long long rows, long long cols, std::size_t& out) {
  long long count = 0;
  if (rows < 0 || cols < 0 || __builtin_mul_overflow(rows, cols, &count)) return false;
  out = static_cast<std::size_t>(count);
  return true;
}

// A rows x cols matrix whose entry (i, j) is entry(i, j); 0 x 0 where the
// heap refuses a block.
template <class F>
matrix filled(long long rows, long long cols, F entry) {
  matrix m(rows, cols);
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    for (long long j = 0; j < m.get_num_cols(); ++j) m.set_entry(i, j, entry(i, j));
  }
  return m;
}

// The n x n identity; 0 x 0 where the heap refuses a block.
inline matrix unit_matrix(long long n) {
  return filled(n, n, [](long long i, long long j) { return cnumber(i == j ? 1 : 0, 0); });
}

// z's value into value where z is a real whole number. One test for both
// parts, on the held fields: 0 is held as 0/1.
__attribute__((always_inline)) inline bool whole_value(const cnumber& z, long long& value) {
  const fraction re = z.get_r();
  const fraction im = z.get_i();
  if (((fraction_parts::den(re) ^ 1) | (fraction_parts::den(im) ^ 1) |
       static_cast<std::uint64_t>(fraction_parts::signed_num(im))) != 0) {
    return false;
  }
  value = fraction_parts::signed_num(re);
  return true;
}

// The entries of m into out when every one is a real whole number, entry
// (i, j) at out[i * row_step + j * col_step], with the largest magnitude
// among them. Out of line: inlined, it cost power_whole's squaring loop a
// register (a fifth more time there), and a call is nothing beside a read
// of every entry.
__attribute__((noinline)) inline bool whole_entries(const matrix& m, long long* out,
                                                    long long row_step, long long col_step,
                                                    std::uint64_t& largest) {
  // The largest so far in a local: stores through out could alias it.
  std::uint64_t top = 0;
  const vector* rows = matrix_rows::of(m);
  const long long cols = m.get_num_cols();
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    const cnumber* entries = rows[i].begin();
    const long long held = rows[i].get_dimention() < cols ? rows[i].get_dimention() : cols;
    long long* row = out + i * row_step;
    for (long long j = 0; j < held; ++j) {
      long long value = 0;
      if (!whole_value(entries[j], value)) {
        largest = top;
        return false;
      }
      const std::uint64_t num = magnitude(value);
      top = num > top ? num : top;
      row[j * col_step] = value;
    }
    for (long long j = held; j < cols; ++j) row[j * col_step] = 0;
  }
  largest = top;
  return true;
}

// As above, row-major.
inline bool whole_entries(const matrix& m, long long* out, std::uint64_t& largest) {
  return whole_entries(m, out, m.get_num_cols(), 1, largest);
}

// whole_entries for an n x n matrix, n from 1 to 4, row-major, with loops
// the compiler unrolls.
template <long long N>
__attribute__((always_inline)) inline bool whole_entries_of_order(const matrix& m, long long* out,
                                                                  std::uint64_t& largest) {
  std::uint64_t top = 0;
  const vector* rows = matrix_rows::of(m);
  for (long long i = 0; i < N; ++i) {
    const cnumber* entries = rows[i].begin();
    const long long held = rows[i].get_dimention();
    for (long long j = 0; j < N; ++j) {
      if (j >= held) {
        out[i * N + j] = 0;
        continue;
      }
      long long value = 0;
      if (!whole_value(entries[j], value)) return false;
      const std::uint64_t num = magnitude(value);
      top = num > top ? num : top;
      out[i * N + j] = value;
    }
  }
  largest = top;
  return true;
}

inline bool small_whole_entries(const matrix& m, long long* out, std::uint64_t& largest) {
  switch (m.get_num_rows()) {
    case 1:
      return whole_entries_of_order<1>(m, out, largest);
    case 2:
      return whole_entries_of_order<2>(m, out, largest);
    case 3:
      return whole_entries_of_order<3>(m, out, largest);
    case 4:
      return whole_entries_of_order<4>(m, out, largest);
    default:
      return false;
  }
}

// The determinant of a 2 x 2 matrix of real whole entries whose two
// products and their difference fit 64 bits, into out: the common small
// case, checked word by word with no frame to set up.
__attribute__((always_inline)) inline bool whole_determinant_2x2(const matrix& m, long long& out) {
  long long e[4];
  std::uint64_t largest = 0;
  if (!whole_entries_of_order<2>(m, e, largest)) return false;
  long long ad = 0;
  long long bc = 0;
  return !__builtin_mul_overflow(e[0], e[3], &ad) && !__builtin_mul_overflow(e[1], e[2], &bc) &&
         !__builtin_sub_overflow(ad, bc, &out);
}

// The determinant of a square matrix of at most 4 x 4 real whole entries
// small enough that cofactor expansion stays within 128 bits (below 2^63
// for 2 x 2, 2^41 for 3 x 3, 2^30 for 4 x 4), into out when it fits 64 bits.
__attribute__((always_inline)) inline bool small_whole_determinant(const matrix& m,
                                                                   long long& out) {
  const long long n = m.get_num_rows();
  if (n < 1 || n > 4 || m.get_num_cols() != n) return false;
  long long e[16];
  std::uint64_t largest = 0;
  if (!small_whole_entries(m, e, largest)) return false;
  static constexpr std::uint64_t bound[] = {0, ~std::uint64_t{0}, std::uint64_t{1} << 63,
                                            std::uint64_t{1} << 41, std::uint64_t{1} << 30};
  if (largest >= bound[n]) return false;
  // a d - b c, on 128 bits. Written out with fixed indices: clang leaves a
  // lambda over (row, column) as calls.
  const auto cross = [](long long a, long long b, long long c, long long d) {
    return static_cast<int128>(a) * d - static_cast<int128>(b) * c;
  };
  int128 d = 0;
  if (n == 1) {
    d = e[0];
  } else if (n == 2) {
    d = cross(e[0], e[1], e[2], e[3]);
  } else if (n == 3) {
    d = e[0] * cross(e[4], e[5], e[7], e[8]) - e[1] * cross(e[3], e[5], e[6], e[8]) +
        e[2] * cross(e[3], e[4], e[6], e[7]);
  } else {
    // Laplace along the first two rows: their 2 x 2 minors times the
    // complementary minors of the last two.
    d = cross(e[0], e[1], e[4], e[5]) * cross(e[10], e[11], e[14], e[15]) -
        cross(e[0], e[2], e[4], e[6]) * cross(e[9], e[11], e[13], e[15]) +
        cross(e[0], e[3], e[4], e[7]) * cross(e[9], e[10], e[13], e[14]) +
        cross(e[1], e[2], e[5], e[6]) * cross(e[8], e[11], e[12], e[15]) -
        cross(e[1], e[3], e[5], e[7]) * cross(e[8], e[10], e[12], e[14]) +
        cross(e[2], e[3], e[6], e[7]) * cross(e[8], e[9], e[12], e[13]);
  }
  if (d < LLONG_MIN || d > LLONG_MAX) return false;
  out = static_cast<long long>(d);
  return true;
}

// Square matrices up to this size have their determinants eliminated on
// the stack.
constexpr long long stack_determinant_limit = 16;

// The determinant of the n x n whole numbers e (row-major, consumed) by
// fraction-free elimination in 64 bits, in place, into out; false where a
// minor leaves 64 bits (the checked rings take over there). Every entry it
// holds is a minor, so the last pivot is the determinant up to the swaps'
// sign. With bounded_only, false at once where Hadamard's bound passes
// 2^63 (the checked steps then rarely finish).
inline bool determinant_on_64_bits(long long* e, long long n, long long& out,
                                   bool bounded_only = false) {
  // Hadamard's bound: where the product of the rows' squared lengths (1
  // for a zero row, which is in no nonzero minor) is below 2^126, every
  // minor is below 2^63, and no step needs a check.
  bool bounded = true;
  uint128 product = 1;
  for (long long i = 0; i < n && bounded; ++i) {
    uint128 length = 0;
    for (long long j = 0; j < n && bounded; ++j) {
      const std::uint64_t v = magnitude(e[i * n + j]);
      bounded = v < std::uint64_t{1} << 31;
      length += v * v;
    }
    if (length == 0) length = 1;
    bounded = bounded && !__builtin_mul_overflow(product, length, &product) &&
              product < uint128{1} << 126;
  }
  if (bounded_only && !bounded) return false;
  long long den = 1;
  bool odd_swaps = false;
  for (long long c = 0; c < n; ++c) {
    long long* const pivot_row = e + c * n;
    long long p = c;
    while (p < n && e[p * n + c] == 0) ++p;
    if (p == n) {
      out = 0;
      return true;
    }
    if (p != c) {
      for (long long j = c; j < n; ++j) std::swap(pivot_row[j], e[p * n + j]);
      odd_swaps = !odd_swaps;
    }
    const long long pivot = pivot_row[c];
    const ring_64::divider by_den = ring_64::make_divider(den);
    if (bounded) {
      // The quotient fits, so its low word is all it takes: the
      // difference's shifted low word times the odd part's inverse, with
      // the divisor's sign.
      const std::uint64_t inverse = by_den.negative ? 0 - by_den.inverse : by_den.inverse;
      for (long long i = c + 1; i < n; ++i) {
        long long* const target = e + i * n;
        const int128 factor = target[c];
        for (long long j = c + 1; j < n; ++j) {
          // Sparse rows skip their zeros.
          if (target[j] == 0 && (factor == 0 || pivot_row[j] == 0)) continue;
          const int128 difference = pivot * static_cast<int128>(target[j]) - factor * pivot_row[j];
          target[j] = static_cast<long long>(
              static_cast<std::uint64_t>(difference >> by_den.shift) * inverse);
        }
      }
      den = pivot;
      continue;
    }
    for (long long i = c + 1; i < n; ++i) {
      long long* const target = e + i * n;
      const long long factor = target[c];
      for (long long j = c + 1; j < n; ++j) {
        // In place: entry (i, j) of this step reads only its own old value.
        if (target[j] == 0 && (factor == 0 || pivot_row[j] == 0)) continue;
        if (!ring_64::update(pivot, target[j], factor, pivot_row[j], by_den, target[j])) {
          return false;
        }
      }
    }
    den = pivot;
  }
  if (odd_swaps && den == LLONG_MIN) return false;
  out = odd_swaps ? -den : den;
  return true;
}

// The matrix [a | b] (b may be null) as rows of whole numbers: each row
// multiplied by the least common multiple of its parts' denominators, which
// changes neither the reduced echelon form nor the solutions, and divides
// the determinant by the product of those multiples.
class integer_image {
 public:
  integer_image(const matrix& a, const matrix* b)
      : a_(a),
        b_(b),
        rows_(a.get_num_rows()),
        cols_(a.get_num_cols() + (b ? b->get_num_cols() : 0)) {}

  long long rows() const { return rows_; }
  long long cols() const { return cols_; }
  bool complex() const { return complex_; }

  cnumber entry(long long i, long long j) const {
    const long long ac = a_.get_num_cols();
    return j < ac ? a_.get_entry(i, j) : b_->get_entry(i, j - ac);
  }

  // Looks at every entry: false for a 1/0 entry. The rows' multiples are
  // worked out only where some part is not whole.
  bool prepare() {
    all_whole_ = true;
    for (long long i = 0; i < rows_; ++i) {
      for (long long j = 0; j < cols_; ++j) {
        const cnumber z = entry(i, j);
        if (!z.has_value()) return false;
        if (!(z.get_i() == 0)) complex_ = true;
        all_whole_ = all_whole_ && fraction_parts::den(z.get_r()) == 1 &&
                     fraction_parts::den(z.get_i()) == 1;
      }
    }
    if (all_whole_) return true;
    scales_.assign(static_cast<std::size_t>(rows_), 1);
    scales_fit_.assign(static_cast<std::size_t>(rows_), true);
    for (long long i = 0; i < rows_; ++i) {
      uint128 scale = 1;
      bool fits = true;
      for (long long j = 0; j < cols_ && fits; ++j) {
        const cnumber z = entry(i, j);
        for (const fraction& q : {z.get_r(), z.get_i()}) {
          const std::uint64_t d = fraction_parts::den(q);
          if (d == 1 || !fits) continue;
          if (scale >> 64 == 0) {
            // The usual case, on 64 bits: no 128-bit division.
            const auto narrow = static_cast<std::uint64_t>(scale);
            scale = static_cast<uint128>(narrow) * (d / gcd(narrow, d));
            continue;
          }
          const uint128 step = d / gcd_128(scale, d);
          if (scale > ~uint128{0} / step) {
            fits = false;
          } else {
            scale *= step;
          }
        }
      }
      scales_[static_cast<std::size_t>(i)] = scale;
      scales_fit_[static_cast<std::size_t>(i)] = fits;
    }
    return true;
  }

  // The row's multiple, exactly; false where it leaves 128 bits (as no
  // load of the row then fits either ring).
  bool scale(long long i, big_int& out) const {
    if (all_whole_) {
      out = big_int::of(false, 1);
      return true;
    }
    if (!scales_fit_[static_cast<std::size_t>(i)]) return false;
    out = big_int::of(false, scales_[static_cast<std::size_t>(i)]);
    return true;
  }

  // Whether every row's multiple is 1.
  bool unscaled() const { return all_whole_; }

  // A part of entry (i, j), times its row's multiple, in the ring R; false
  // where it leaves R's width.
  template <class R>
  bool part(long long i, const fraction& q, typename R::value& out) const {
    const bool negative = fraction_parts::negative(q);
    const std::uint64_t num = fraction_parts::num(q);
    if (all_whole_) return R::from(negative ? -static_cast<int128>(num) : num, out);
    if (scales_fit_[static_cast<std::size_t>(i)]) {
      const uint128 multiple = scales_[static_cast<std::size_t>(i)];
      const std::uint64_t den = fraction_parts::den(q);
      const uint128 factor =
          multiple >> 64 == 0 ? static_cast<std::uint64_t>(multiple) / den : multiple / den;
      // A 64 x 64-bit product needs no division to bound it.
      if (factor >> 64 == 0 || num == 0 || factor <= (uint128{1} << 127) / num) {
        const uint128 m = factor * num;
        if (m >> 127 == 0) {
          return R::from(negative ? -static_cast<int128>(m) : static_cast<int128>(m), out);
        }
      }
    }
    return false;
  }

  // Every entry in the ring (real or Gaussian over R), row-major.
  template <class E, class R>
  bool load(buffer<typename E::value>& out) const {
    out.resize(static_cast<std::size_t>(rows_ * cols_));
    for (long long i = 0; i < rows_; ++i) {
      for (long long j = 0; j < cols_; ++j) {
        const cnumber z = entry(i, j);
        auto& v = out[static_cast<std::size_t>(i * cols_ + j)];
        if constexpr (std::is_same_v<E, R>) {
          if (!part<R>(i, z.get_r(), v)) return false;
        } else {
          if (!part<R>(i, z.get_r(), v.re) || !part<R>(i, z.get_i(), v.im)) return false;
        }
      }
    }
    return true;
  }

 private:
  const matrix& a_;
  const matrix* b_;
  long long rows_;
  long long cols_;
  bool complex_ = false;
  bool all_whole_ = true;
  buffer<uint128> scales_;
  buffer<bool> scales_fit_;
};

// The real entries entry(k), k < count, times the least common multiple
// of their denominators: the multiple into scale, the whole numbers into
// out. False where an entry is not real or is 1/0, the multiple passes
// scale_limit, or a whole number leaves 64 bits (-2^63 is within them).
template <class Entry>
bool cleared_run(const Entry& entry, long long count, long long* out, std::uint64_t& scale,
                 std::uint64_t scale_limit = ~std::uint64_t{0}) {
  scale = 1;
  for (long long k = 0; k < count; ++k) {
    const cnumber z = entry(k);
    if (!z.has_value() || !(z.get_i() == 0)) return false;
    const std::uint64_t den = fraction_parts::den(z.get_r());
    if (den != 1 &&
        (__builtin_mul_overflow(scale, den / gcd(scale, den), &scale) || scale > scale_limit)) {
      return false;
    }
  }
  for (long long k = 0; k < count; ++k) {
    const fraction q = entry(k).get_r();
    std::uint64_t v = fraction_parts::num(q);
    if (scale != 1 && __builtin_mul_overflow(v, scale / fraction_parts::den(q), &v)) return false;
    if (v > static_cast<std::uint64_t>(LLONG_MAX) + (fraction_parts::negative(q) ? 1 : 0)) {
      return false;
    }
    out[k] = with_sign(fraction_parts::negative(q), v);
  }
  return true;
}

// Each row of a (rows x cols, its short rows read as zeros) cleared by
// cleared_run into out (row-major, all 0 beforehand), each row's multiple
// into multiples where it is not null. False where a row cannot be.
inline bool cleared_matrix(const matrix& a, long long* out, std::uint64_t* multiples,
                           std::uint64_t scale_limit = ~std::uint64_t{0}) {
  const long long cols = a.get_num_cols();
  const vector* held = matrix_rows::of(a);
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    const long long length = held[i].get_dimention() < cols ? held[i].get_dimention() : cols;
    const cnumber* entries = held[i].begin();
    std::uint64_t scale = 1;
    if (!cleared_run([entries](long long j) { return entries[j]; }, length, out + i * cols, scale,
                     scale_limit)) {
      return false;
    }
    if (multiples != nullptr) multiples[i] = scale;
  }
  return true;
}

// The determinant of a square matrix of at most stack_determinant_limit
// rows of real entries, into out, 1/0 where it has no 64-bit pair: whole
// entries as they are, or each row cleared of its denominators and the last
// pivot divided by the rows' multiples; false where an entry is not real or
// finite, or a cleared row or a minor leaves 64 bits. Dividing by one
// multiple at a time loses nothing: each quotient's numerator divides the
// last pivot and its denominator divides the final one.
inline bool small_real_determinant(const matrix& m, fraction& out) {
  const long long n = m.get_num_rows();
  if (n < 1 || n > stack_determinant_limit || m.get_num_cols() != n) return false;
  long long e[stack_determinant_limit * stack_determinant_limit];
  std::uint64_t largest = 0;
  long long det = 0;
  if (whole_entries(m, e, largest)) {
    if (!determinant_on_64_bits(e, n, det)) return false;
    out = fraction(det);
    return true;
  }
  // Up to 4 x 4 only: at 8 x 8 most cleared rows pass the bound, and
  // clearing them here as well cost the checked rings a fifth more time.
  if (n > 4) return false;
  std::uint64_t multiples[stack_determinant_limit];
  std::fill(e, e + n * n, 0);
  // Cleared rows are wide (up to the lcm of the denominators times a
  // numerator): past Hadamard's bound, the checked rings take them at once.
  if (!cleared_matrix(m, e, multiples) || !determinant_on_64_bits(e, n, det, true)) return false;
  out = fraction(det);
  for (long long i = 0; i < n && out.has_value(); ++i) {
    if (multiples[i] != 1) out = out / multiples[i];
  }
  return true;
}

// The big integer v with its sign turned when negate is set.
inline big_int signed_big(big_int v, bool negate) {
  if (negate) v.negative = !v.negative && !v.is_zero();
  return v;
}

// x / den as a cnumber, or -(x / den) with negate, in the real ring R or the
// Gaussian one over it. The sign is turned before the quotient is narrowed
// to a fraction: -x/den can have a 64-bit pair where x/den has none
// (-1/2^63 and +1/2^63).
template <class R>
cnumber quotient_of(const typename R::value& x, const typename R::value& den, bool negate) {
  if constexpr (std::is_same_v<R, ring_64>) {
    const std::uint64_t num = magnitude(x);
    const std::uint64_t d = magnitude(den);
    const std::uint64_t g = gcd(num, d);
    return cnumber(fraction_parts::make(((x < 0) != (den < 0)) != negate, num / g, d / g),
                   fraction());
  } else {
    return cnumber(ratio_of_big(signed_big(R::to_big(x), negate), R::to_big(den)), fraction());
  }
}
template <class R>
cnumber quotient_of(const typename gaussian<R>::value& x, const typename gaussian<R>::value& den,
                    bool negate) {
  if (R::is_zero(den.im)) {
    const big_int d = R::to_big(den.re);
    return cnumber(ratio_of_big(signed_big(R::to_big(x.re), negate), d),
                   ratio_of_big(signed_big(R::to_big(x.im), negate), d));
  }
  // x conj(den) / |den|^2, in 2304 bits.
  using big = gaussian<ring_big>;
  const big::value bx{signed_big(R::to_big(x.re), negate), signed_big(R::to_big(x.im), negate)};
  big::value conj{R::to_big(den.re), R::to_big(den.im)};
  conj.im.negative = !conj.im.negative && !conj.im.is_zero();
  big::value t;
  big_int p, q, n;
  if (!big::mul(bx, conj, t) || !ring_big::mul(conj.re, conj.re, p) ||
      !ring_big::mul(conj.im, conj.im, q) || !ring_big::add(p, q, n)) {
    return cnumber(fraction(1, 0), fraction(1, 0));
  }
  return cnumber(ratio_of_big(t.re, n), ratio_of_big(t.im, n));
}

// Runs the elimination of [a | b] in the narrowest ring that holds it and
// hands the ring, the eliminated entries and the result to finish, which
// returns a T. Gives fallback where a has a 1/0 entry, the work outgrows
// 128 bits (the modular methods go on from there, at less cost than wider
// rings would take), or the heap has no room.
template <class T, class Finish>
T with_elimination(const matrix& a, const matrix* b, long long pivot_cols, bool jordan,
                   Finish&& finish, T fallback) {
  try {
    long long cols = a.get_num_cols();
    std::size_t cells = 0;
    if ((b != nullptr && __builtin_add_overflow(cols, b->get_num_cols(), &cols)) ||
        !checked_size(a.get_num_rows(), cols, cells)) {
      return fallback;  // no memory holds the work
    }
    integer_image image(a, b);
    if (!image.prepare()) return fallback;
    // In 64 bits, else in 128 going on from where 64 stopped; 128 bits
    // start afresh where the load does not fit 64.
    const auto tiers = [&](auto e64, auto e128) -> T {
      using E64 = decltype(e64);
      using E128 = decltype(e128);
      buffer<typename E64::value> m64;
      elimination_result<typename E64::value> s64;
      const bool have64 = image.template load<E64, ring_64>(m64);
      if (have64 && eliminate<E64>(m64, image.rows(), image.cols(), pivot_cols, jordan, s64)) {
        return finish(ring_64{}, E64{}, image, m64, s64);
      }
      buffer<typename E128::value> m128;
      elimination_result<typename E128::value> s128;
      bool have128 = true;
      if (have64) {
        widen(m64, s64, m128, s128);
      } else {
        have128 = image.template load<E128, ring_128>(m128);
      }
      if (have128 && eliminate<E128>(m128, image.rows(), image.cols(), pivot_cols, jordan, s128)) {
        return finish(ring_128{}, E128{}, image, m128, s128);
      }
      return std::move(fallback);
    };
    if (image.complex()) {
      return tiers(gaussian<ring_64>{}, gaussian<ring_128>{});
    }
    return tiers(ring_64{}, ring_128{});
  } catch (...) {
    return fallback;  // no memory for the work
  }
}

// x / den (or its negative) for an eliminated entry, in the ring E the
// elimination used (R or the Gaussian integers over it).
template <class R, class E>
cnumber entry_over(const typename E::value& x, const typename E::value& den, bool negate = false) {
  return quotient_of<R>(x, den, negate);
}

// The solution of the eliminated [a | b] (b_cols columns from column
// a_cols) in which every free variable is 0; false where an entry has no
// 64-bit pair.
template <class R, class E>
bool fill_solution(const buffer<typename E::value>& m, long long cols, long long a_cols,
                   long long b_cols, const elimination_result<typename E::value>& out, matrix& x) {
  for (long long k = 0; k < out.rank; ++k) {
    const long long row = out.pivot_cols[static_cast<std::size_t>(k)];
    for (long long j = 0; j < b_cols; ++j) {
      const cnumber v =
          entry_over<R, E>(m[static_cast<std::size_t>(k * cols + a_cols + j)], out.den);
      if (!v.has_value()) return false;
      x.set_entry(row, j, v);
    }
  }
  return true;
}

// Whether the rows below the rank hold a nonzero entry in columns from
// first on: then [a | b] has no solution.
template <class E>
bool has_nonzero_beyond_rank(const buffer<typename E::value>& m, long long rows, long long cols,
                             long long first, long long rank) {
  for (long long i = rank; i < rows; ++i) {
    for (long long j = first; j < cols; ++j) {
      if (!E::is_zero(m[static_cast<std::size_t>(i * cols + j)])) return true;
    }
  }
  return false;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_INTEGER_IMAGE_HPP
