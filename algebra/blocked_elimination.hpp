// The rank modulo a prime below 2^23: row by row on words for small
// matrices, and for the others by blocked elimination on residues held in
// doubles: a panel of pivots is found by row operations on the
// panel's columns alone, and the columns past it take the panel's pivots
// at once, as the matrix product of the rows' factors by the pivot rows,
// the way a double-precision product runs (tiles of the result held in
// registers, the pivot rows packed to stay in cache). Every value is a
// whole number below 2^53, so each product and sum is exact; a reduced
// residue r = x - q p, q a whole number next to x / p, has |r| < p + 4, so
// 64 products of two of them can be added to one before the next
// reduction. The AVX2 and FMA code runs
// where the processor has it (asked at run time), a portable one
// elsewhere; both perform the same exact operations.
#ifndef EXACT_LINALG_ALGEBRA_BLOCKED_ELIMINATION_HPP
#define EXACT_LINALG_ALGEBRA_BLOCKED_ELIMINATION_HPP

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "../fractions/integer.hpp"
#include "buffer.hpp"
#include "line_aligned.hpp"

namespace exact_linalg::detail {

// Reduction modulo a prime q below 2^23 of a whole number's 64-bit
// magnitude: the entries of the small prime's elimination.
class small_modulus {
 public:
  explicit constexpr small_modulus(std::uint32_t q) : q_(q), reciprocal_(~std::uint64_t{0} / q) {}

  constexpr std::uint32_t modulus() const { return q_; }
  // x mod q for any word x (Barrett: the quotient from the reciprocal is
  // short by at most 2).
  constexpr std::uint32_t reduce(std::uint64_t x) const {
    std::uint64_t r =
        x - static_cast<std::uint64_t>((static_cast<uint128>(x) * reciprocal_) >> 64) * q_;
    while (r >= q_) r -= q_;
    return static_cast<std::uint32_t>(r);
  }
  // 1/x mod q for a residue x != 0, by Euclid's algorithm on 32-bit words
  // (the cofactors' magnitudes stay below q; their signs alternate).
  constexpr std::uint32_t inverse(std::uint32_t x) const {
    std::uint32_t r0 = q_;
    std::uint32_t r1 = x;
    std::uint32_t t0 = 0;
    std::uint32_t t1 = 1;
    bool negative = false;
    while (r1 != 0) {
      const std::uint32_t k = r0 / r1;
      const std::uint32_t r = r0 - k * r1;
      const std::uint32_t t = t0 + k * t1;
      r0 = r1;
      r1 = r;
      t0 = t1;
      t1 = t;
      negative = !negative;
    }
    return negative ? t0 : q_ - t0;
  }

 private:
  std::uint32_t q_;
  std::uint64_t reciprocal_;
};

// The largest prime below 2^23, small enough for rank_modulo_blocked.
constexpr std::uint32_t small_prime = (std::uint32_t{1} << 23) - 15;

// target[j] += factor u[j] for j from begin to end, each u[j] below 2^32:
// two lanes a step, each product one 32 x 32-bit multiplication (pmuludq,
// which compilers do not find here: they multiply all 64 bits).
inline void add_small_multiple(std::uint64_t* target, const std::uint64_t* u, std::uint32_t factor,
                               long long begin, long long end) {
  long long j = begin;
#if defined(__SSE2__)
  const __m128i f = _mm_set1_epi64x(static_cast<long long>(factor));
  const auto step = [&f](std::uint64_t* t, const std::uint64_t* x) {
    __m128i* const at = reinterpret_cast<__m128i*>(t);
    const __m128i product = _mm_mul_epu32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)), f);
    _mm_storeu_si128(at, _mm_add_epi64(_mm_loadu_si128(at), product));
  };
  for (; j + 4 <= end; j += 4) {
    step(target + j, u + j);
    step(target + j + 2, u + j + 2);
  }
  if (j + 2 <= end) {
    step(target + j, u + j);
    j += 2;
  }
#endif
  for (; j < end; ++j) target[j] += std::uint64_t{factor} * u[j];
}

// The rank of the rows x cols residues modulo q in m (each below q), row
// by row, the faster below blocked_rank_size: elimination that adds f (q -
// u) for each entry and reduces only the pivot column as it is reached and
// a row before its 33rd sum. A row takes the pivot row's span only, up to
// its last nonzero entry.
EXACT_LINALG_LINE_ALIGNED inline long long rank_modulo_small_rows(buffer<std::uint64_t>& m,
                                                                  long long rows, long long cols,
                                                                  const small_modulus& q) {
  const auto row = [&](long long i) { return m.data() + i * cols; };
  // The pivot row's multiples, and each row's sums since its reduction: on
  // the stack for small matrices.
  constexpr long long on_stack = 32;
  std::uint64_t top_here[on_stack];
  unsigned char sums_here[on_stack] = {};
  buffer<std::uint64_t> top_heap;
  buffer<unsigned char> sums_heap;
  std::uint64_t* top = top_here;
  unsigned char* sums = sums_here;
  if (cols > on_stack) {
    top_heap.resize(static_cast<std::size_t>(cols));
    top = top_heap.data();
  }
  if (rows > on_stack) {
    sums_heap.resize(static_cast<std::size_t>(rows), 0);
    sums = sums_heap.data();
  }
  long long r = 0;
  for (long long c = 0; c < cols && r < rows; ++c) {
    long long k = r;
    for (; k < rows; ++k) {
      row(k)[c] = q.reduce(row(k)[c]);
      if (row(k)[c] != 0) break;
    }
    if (k == rows) continue;
    if (k != r) {
      for (long long j = c; j < cols; ++j) std::swap(row(k)[j], row(r)[j]);
      std::swap(sums[static_cast<std::size_t>(k)], sums[static_cast<std::size_t>(r)]);
    }
    // top = -(pivot row) / pivot, so that each row below adds f top.
    const std::uint64_t scale = q.inverse(static_cast<std::uint32_t>(row(r)[c]));
    long long end = c + 1;
    for (long long j = c + 1; j < cols; ++j) {
      const std::uint32_t v = q.reduce(q.reduce(row(r)[j]) * scale);
      top[static_cast<std::size_t>(j)] = v == 0 ? 0 : q.modulus() - v;
      if (v != 0) end = j + 1;
    }
    for (long long i = r + 1; i < rows; ++i) {
      std::uint64_t* const target = row(i);
      const std::uint32_t factor = q.reduce(target[c]);
      if (factor == 0 || end == c + 1) continue;
      // Below q + 32 q^2 < 2^64 until then.
      if (++sums[static_cast<std::size_t>(i)] > 32) {
        for (long long j = c + 1; j < cols; ++j) target[j] = q.reduce(target[j]);
        sums[static_cast<std::size_t>(i)] = 1;
      }
      add_small_multiple(target, top, factor, c + 1, end);
    }
    ++r;
  }
  return r;
}

// Which code runs the blocked elimination: the AVX2 and FMA one where the
// processor has both (automatic), or either one by choice, as the tests
// choose to run both.
enum class vector_path { automatic, portable, avx2 };

inline bool has_avx2_and_fma() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
#else
  return false;
#endif
}

// How many products of two reduced residues a reduced residue can take
// before the sum is reduced again: 65 (p + 4)^2 < 2^53 for p below 2^23.
constexpr long long exact_sum_length = 64;

// Whether the doubles' arithmetic below holds: each operation rounded to a
// double (not to the x87's wider registers), and x + 1.5 2^52 - 1.5 2^52
// not folded to x as -ffast-math would.
#if FLT_EVAL_METHOD == 0 && !defined(__FAST_MATH__)
constexpr bool doubles_are_exact = true;
#else
constexpr bool doubles_are_exact = false;
#endif

// A prime below 2^23 as the doubles' arithmetic needs it.
struct double_modulus {
  double p;
  double reciprocal;  // 1 / p, rounded
  explicit double_modulus(std::uint32_t q)
      : p(static_cast<double>(q)), reciprocal(1.0 / static_cast<double>(q)) {}
  // x - q p for a whole |x| < 2^53, q = x / p made a whole number by adding
  // and taking away 1.5 2^52 (x / p < 2^31, off by less than 2^-21 from the
  // rounded reciprocal): the nearest one, or in another rounding mode one
  // next to it, so |result| < p + 4 (below p / 2 + 4 in the default mode);
  // q p is exact, below 2^53.
  double reduce(double x) const {
    constexpr double shift = 6755399441055744.0;  // 1.5 2^52
    const double q = (x * reciprocal + shift) - shift;
    return x - q * p;
  }
  // The same with |result| < p: 0 exactly where p divides x, whatever the
  // rounding mode (where x / p is next to a whole number k, directed
  // rounding may take k - 1 or k + 1, and a multiple of p would reduce to
  // +-p).
  double reduce_fully(double x) const {
    double r = reduce(x);
    if (r >= p) r -= p;
    if (r <= -p) r += p;
    return r;
  }
};

// Four doubles, one AVX register (two SSE2 ones on the portable path).
typedef double double_lanes __attribute__((vector_size(32)));

// The result tile's columns, and its rows on each path.
constexpr int tile_cols = 8;
constexpr int avx2_tile_rows = 6;
constexpr int portable_tile_rows = 2;

// The steps each path provides. tile: c[i ldc + j] += sum_t a[t rows + i]
// b[t tile_cols + j] for i < rows, j < cols, of a tile_rows x tile_cols
// tile (rows and cols at most that, a and b packed and padded with 0,
// depth at most exact_sum_length), then reduced. add_multiple: x[j] += f u[j]
// for j < n, not reduced. reduce: x[j] reduced for j < n.
struct elimination_steps {
  int tile_rows;
  void (*tile)(double* c, long long ldc, const double* a, const double* b, long long depth,
               int rows, int cols, const double_modulus& m);
  void (*add_multiple)(double* x, const double* u, double f, long long n);
  void (*reduce)(double* x, long long n, const double_modulus& m);
};

inline void load_lanes(double_lanes& v, const double* x) { __builtin_memcpy(&v, x, sizeof v); }

inline void store_lanes(double* x, const double_lanes& v) { __builtin_memcpy(x, &v, sizeof v); }

inline void reduce_portable(double* x, long long n, const double_modulus& m) {
  for (long long j = 0; j < n; ++j) x[j] = m.reduce(x[j]);
}

inline void add_multiple_portable(double* x, const double* u, double f, long long n) {
  for (long long j = 0; j < n; ++j) x[j] += f * u[j];
}

// In pairs, the width of SSE2's registers: compilers split wider vectors
// through memory there.
inline void tile_portable(double* c, long long ldc, const double* a, const double* b,
                          long long depth, int rows, int cols, const double_modulus& m) {
  static_assert(portable_tile_rows == 2 && tile_cols == 8, "the tile below is 2 x 8");
  typedef double pair __attribute__((vector_size(16)));
  constexpr int mr = portable_tile_rows;
  const pair shift = {6755399441055744.0, 6755399441055744.0};
  const pair p = {m.p, m.p};
  const pair reciprocal = {m.reciprocal, m.reciprocal};
  double here[mr][tile_cols] = {};
  for (int i = 0; i < rows; ++i) std::copy(c + i * ldc, c + i * ldc + cols, here[i]);
  pair s[mr][4];
  __builtin_memcpy(&s, here, sizeof s);
  for (long long t = 0; t < depth; ++t) {
    pair u[4];
    __builtin_memcpy(&u, b + t * tile_cols, sizeof u);
    const pair f0 = {a[t * mr], a[t * mr]};
    const pair f1 = {a[t * mr + 1], a[t * mr + 1]};
    s[0][0] += f0 * u[0];
    s[0][1] += f0 * u[1];
    s[0][2] += f0 * u[2];
    s[0][3] += f0 * u[3];
    s[1][0] += f1 * u[0];
    s[1][1] += f1 * u[1];
    s[1][2] += f1 * u[2];
    s[1][3] += f1 * u[3];
  }
  for (int i = 0; i < mr; ++i) {
    for (int h = 0; h < 4; ++h) s[i][h] -= ((s[i][h] * reciprocal + shift) - shift) * p;
  }
  __builtin_memcpy(here, &s, sizeof s);
  for (int i = 0; i < rows; ++i) std::copy(here[i], here[i] + cols, c + i * ldc);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define EXACT_LINALG_AVX2 __attribute__((target("avx2,fma")))

EXACT_LINALG_AVX2 inline void reduce_avx2(double* x, long long n, const double_modulus& m) {
  const double_lanes shift = {6755399441055744.0, 6755399441055744.0, 6755399441055744.0,
                              6755399441055744.0};
  const double_lanes p = {m.p, m.p, m.p, m.p};
  const double_lanes reciprocal = {m.reciprocal, m.reciprocal, m.reciprocal, m.reciprocal};
  long long j = 0;
  for (; j + 4 <= n; j += 4) {
    double_lanes v;
    load_lanes(v, x + j);
    const double_lanes q = (v * reciprocal + shift) - shift;
    store_lanes(x + j, v - q * p);
  }
  for (; j < n; ++j) x[j] = m.reduce(x[j]);
}

EXACT_LINALG_AVX2 inline void add_multiple_avx2(double* x, const double* u, double f, long long n) {
  const double_lanes factor = {f, f, f, f};
  long long j = 0;
  for (; j + 4 <= n; j += 4) {
    double_lanes a;
    double_lanes b;
    load_lanes(a, u + j);
    load_lanes(b, x + j);
    store_lanes(x + j, __builtin_ia32_vfmaddpd256(factor, a, b));
  }
  for (; j < n; ++j) x[j] += f * u[j];
}

// The tile's twelve sums stay in registers: written out, not as an array,
// which compilers left in memory.
EXACT_LINALG_AVX2 inline void tile_avx2(double* c, long long ldc, const double* a, const double* b,
                                        long long depth, int rows, int cols,
                                        const double_modulus& m) {
  static_assert(avx2_tile_rows == 6 && tile_cols == 8, "the tile below is 6 x 8");
  constexpr int mr = avx2_tile_rows;
  const double_lanes shift = {6755399441055744.0, 6755399441055744.0, 6755399441055744.0,
                              6755399441055744.0};
  const double_lanes p = {m.p, m.p, m.p, m.p};
  const double_lanes reciprocal = {m.reciprocal, m.reciprocal, m.reciprocal, m.reciprocal};
  const bool whole = rows == mr && cols == tile_cols;
  double here[mr][tile_cols] = {};
  double* to = c;
  long long stride = ldc;
  if (!whole) {
    for (int i = 0; i < rows; ++i) std::copy(c + i * ldc, c + i * ldc + cols, here[i]);
    to = here[0];
    stride = tile_cols;
  }
  double_lanes s00, s01, s10, s11, s20, s21, s30, s31, s40, s41, s50, s51;
  load_lanes(s00, to);
  load_lanes(s01, to + 4);
  load_lanes(s10, to + stride);
  load_lanes(s11, to + stride + 4);
  load_lanes(s20, to + 2 * stride);
  load_lanes(s21, to + 2 * stride + 4);
  load_lanes(s30, to + 3 * stride);
  load_lanes(s31, to + 3 * stride + 4);
  load_lanes(s40, to + 4 * stride);
  load_lanes(s41, to + 4 * stride + 4);
  load_lanes(s50, to + 5 * stride);
  load_lanes(s51, to + 5 * stride + 4);
#define EXACT_LINALG_ROW(s0, s1, i)              \
  {                                              \
    const double f = a[t * mr + (i)];            \
    const double_lanes fs = {f, f, f, f};        \
    s0 = __builtin_ia32_vfmaddpd256(fs, b0, s0); \
    s1 = __builtin_ia32_vfmaddpd256(fs, b1, s1); \
  }
#define EXACT_LINALG_REDUCE(s)                               \
  {                                                          \
    const double_lanes q = (s * reciprocal + shift) - shift; \
    s = s - q * p;                                           \
  }
  for (long long t = 0; t < depth; ++t) {
    double_lanes b0;
    double_lanes b1;
    load_lanes(b0, b + t * tile_cols);
    load_lanes(b1, b + t * tile_cols + 4);
    EXACT_LINALG_ROW(s00, s01, 0)
    EXACT_LINALG_ROW(s10, s11, 1)
    EXACT_LINALG_ROW(s20, s21, 2)
    EXACT_LINALG_ROW(s30, s31, 3)
    EXACT_LINALG_ROW(s40, s41, 4)
    EXACT_LINALG_ROW(s50, s51, 5)
  }
  EXACT_LINALG_REDUCE(s00)
  EXACT_LINALG_REDUCE(s01)
  EXACT_LINALG_REDUCE(s10)
  EXACT_LINALG_REDUCE(s11)
  EXACT_LINALG_REDUCE(s20)
  EXACT_LINALG_REDUCE(s21)
  EXACT_LINALG_REDUCE(s30)
  EXACT_LINALG_REDUCE(s31)
  EXACT_LINALG_REDUCE(s40)
  EXACT_LINALG_REDUCE(s41)
  EXACT_LINALG_REDUCE(s50)
  EXACT_LINALG_REDUCE(s51)
#undef EXACT_LINALG_ROW
#undef EXACT_LINALG_REDUCE
  store_lanes(to, s00);
  store_lanes(to + 4, s01);
  store_lanes(to + stride, s10);
  store_lanes(to + stride + 4, s11);
  store_lanes(to + 2 * stride, s20);
  store_lanes(to + 2 * stride + 4, s21);
  store_lanes(to + 3 * stride, s30);
  store_lanes(to + 3 * stride + 4, s31);
  store_lanes(to + 4 * stride, s40);
  store_lanes(to + 4 * stride + 4, s41);
  store_lanes(to + 5 * stride, s50);
  store_lanes(to + 5 * stride + 4, s51);
  if (!whole) {
    for (int i = 0; i < rows; ++i) std::copy(here[i], here[i] + cols, c + i * ldc);
  }
}

#undef EXACT_LINALG_AVX2
#endif

inline elimination_steps steps_for(vector_path path) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (path == vector_path::avx2 || (path == vector_path::automatic && has_avx2_and_fma())) {
    return {avx2_tile_rows, tile_avx2, add_multiple_avx2, reduce_avx2};
  }
#else
  (void)path;
#endif
  return {portable_tile_rows, tile_portable, add_multiple_portable, reduce_portable};
}

// The pivots of one panel at most (measured: 0.88 of the time with 128 at
// 1000 x 1000, 0.93 at 2000 x 2000).
constexpr long long double_panel = 64;
static_assert(double_panel <= exact_sum_length, "a panel's sums are reduced once");
// From this many rows and columns on, the blocked elimination is the
// faster (measured on square residues of entries below 10: 1.32 times the
// row-by-row time at 16 x 16, 0.97 at 32 x 32, 0.8 at 48 x 48 to 100 x 100,
// 0.44 at 300 x 300 and 0.26 at 1000 x 1000).
constexpr long long blocked_rank_size = 32;

// Columns of the pivot rows packed at a time: 64 x 256 doubles, 128 KiB.
constexpr long long packed_cols = 256;

// The rank of the rows x cols residues in m (each a whole |x| < p), which it
// consumes, modulo the prime of d. Panel by panel: within the panel's
// columns, each pivot row, scaled to -1 at its pivot, is added f times to
// each row below with f that row's entry in the pivot's column (its factor,
// recorded); then past the panel, pivot row t becomes T_t = -(row_t + sum_{s
// < t} f_ts T_s) / pivot_t, and each row below takes sum_t f_it T_t, a
// product, which is what row-by-row elimination would have made of it. A
// strip of rows without factors, and columns past every T_t's last nonzero,
// are left alone, so banded and sparse matrices cost less.
EXACT_LINALG_LINE_ALIGNED inline long long rank_modulo_blocked(buffer<double>& m, long long rows,
                                                               long long cols,
                                                               const small_modulus& q,
                                                               vector_path path) {
  const std::uint32_t prime = q.modulus();
  const double_modulus d(prime);
  const elimination_steps steps = steps_for(path);
  const auto row = [&](long long i) { return m.data() + i * cols; };
  const auto residue = [&](double x) {  // 0 <= result < p
    const double r = d.reduce_fully(x);
    return static_cast<std::uint32_t>(r < 0 ? r + d.p : r);
  };
  const long long panel = std::min(double_panel, cols);
  // factors[i * panel + t]: row i's factor for the panel's pivot t, kept
  // only where columns lie past the first panel.
  buffer<double> factors;
  if (panel < cols) factors.assign(static_cast<std::size_t>(rows * panel), 0.0);
  buffer<double> packed_factors;
  buffer<char> strip_used;
  buffer<double> packed_rows;
  double negated_inverse[double_panel];
  long long lo_of[double_panel];
  long long hi_of[double_panel];
  long long r = 0;
  for (long long c0 = 0; c0 < cols && r < rows; c0 += panel) {
    const long long c1 = std::min(c0 + panel, cols);
    const long long r0 = r;
    const bool past = c1 < cols;  // columns past the panel, which need the factors
    if (r0 > 0 && past) {
      std::fill(factors.data() + r0 * panel, factors.data() + rows * panel, 0.0);
    }
    // Each entry of the panel takes one product per pivot found before its
    // column: fewer than exact_sum_length.
    for (long long c = c0; c < c1 && r < rows; ++c) {
      long long k = r;
      for (; k < rows; ++k) {
        row(k)[c] = d.reduce_fully(row(k)[c]);
        if (row(k)[c] != 0) break;
      }
      if (k == rows) continue;
      if (k != r) {
        std::swap_ranges(row(k) + c, row(k) + cols, row(r) + c);
        if (past) {
          std::swap_ranges(factors.data() + k * panel, factors.data() + (k + 1) * panel,
                           factors.data() + r * panel);
        }
      }
      const long long t = r - r0;
      const std::uint32_t scale = prime - q.inverse(residue(row(r)[c]));
      negated_inverse[t] = static_cast<double>(scale);
      double* const top = row(r);
      long long end = c + 1;
      for (long long j = c + 1; j < c1; ++j) {
        top[j] = d.reduce(d.reduce(top[j]) * negated_inverse[t]);
        if (top[j] != 0) end = j + 1;
      }
      for (long long i = r + 1; i < rows; ++i) {
        const double f = d.reduce(row(i)[c]);
        if (f == 0) continue;
        if (past) factors[static_cast<std::size_t>(i * panel + t)] = f;
        steps.add_multiple(row(i) + c + 1, top + c + 1, f, end - c - 1);
      }
      ++r;
    }
    const long long found = r - r0;
    if (found == 0 || c1 == cols || r == rows) continue;
    // The pivot rows past the panel, in order: each needs the ones before.
    for (long long t = 0; t < found; ++t) {
      double* const u = row(r0 + t);
      const double* const f = factors.data() + (r0 + t) * panel;
      long long lo = cols;
      long long hi = c1;
      for (long long j = c1; j < cols; ++j) {
        if (u[j] == 0) continue;
        lo = std::min(lo, j);
        hi = j + 1;
      }
      for (long long s = 0; s < t; ++s) {
        if (f[s] == 0 || lo_of[s] >= hi_of[s]) continue;
        lo = std::min(lo, lo_of[s]);
        hi = std::max(hi, hi_of[s]);
      }
      for (long long s = 0; s < t; ++s) {  // fewer than exact_sum_length
        if (f[s] == 0 || lo_of[s] >= hi_of[s]) continue;
        steps.add_multiple(u + lo_of[s], row(r0 + s) + lo_of[s], f[s], hi_of[s] - lo_of[s]);
      }
      if (lo < hi) steps.reduce(u + lo, hi - lo, d);
      for (long long j = lo; j < hi; ++j) u[j] = d.reduce(u[j] * negated_inverse[t]);
      while (lo < hi && u[lo] == 0) ++lo;
      while (hi > lo && u[hi - 1] == 0) --hi;
      lo_of[t] = lo;
      hi_of[t] = hi;
    }
    long long lo = cols;
    long long hi = c1;
    for (long long t = 0; t < found; ++t) {
      if (lo_of[t] >= hi_of[t]) continue;
      lo = std::min(lo, lo_of[t]);
      hi = std::max(hi, hi_of[t]);
    }
    if (lo >= hi) continue;
    // The rows below, a strip of tile_rows at a time, their factors packed
    // t by t; a strip without any is left out.
    const long long mr = steps.tile_rows;
    const long long below = rows - r;
    const long long strips = (below + mr - 1) / mr;
    packed_factors.assign(static_cast<std::size_t>(strips * mr * found), 0.0);
    strip_used.assign(static_cast<std::size_t>(strips), 0);
    for (long long i = 0; i < below; ++i) {
      const double* const f = factors.data() + (r + i) * panel;
      double* const to = packed_factors.data() + (i / mr) * mr * found + i % mr;
      for (long long t = 0; t < found; ++t) {
        to[t * mr] = f[t];
        if (f[t] != 0) strip_used[static_cast<std::size_t>(i / mr)] = 1;
      }
    }
    packed_rows.resize(static_cast<std::size_t>(
        found * tile_cols * ((std::min(hi - lo, packed_cols) + tile_cols - 1) / tile_cols)));
    for (long long j0 = lo; j0 < hi; j0 += packed_cols) {
      const long long j1 = std::min(hi, j0 + packed_cols);
      const long long tiles = (j1 - j0 + tile_cols - 1) / tile_cols;
      for (long long x = 0; x < tiles; ++x) {
        double* const to = packed_rows.data() + x * found * tile_cols;
        const long long from = j0 + x * tile_cols;
        const long long width = std::min<long long>(tile_cols, j1 - from);
        for (long long t = 0; t < found; ++t) {
          const double* const u = row(r0 + t) + from;
          for (long long j = 0; j < tile_cols; ++j) to[t * tile_cols + j] = j < width ? u[j] : 0;
        }
      }
      for (long long s = 0; s < strips; ++s) {
        if (strip_used[static_cast<std::size_t>(s)] == 0) continue;
        const auto strip_rows = static_cast<int>(std::min(mr, below - s * mr));
        const double* const a = packed_factors.data() + s * mr * found;
        for (long long x = 0; x < tiles; ++x) {
          const long long from = j0 + x * tile_cols;
          const auto width = static_cast<int>(std::min<long long>(tile_cols, j1 - from));
          steps.tile(row(r + s * mr) + from, cols, a, packed_rows.data() + x * found * tile_cols,
                     found, strip_rows, width, d);
        }
      }
    }
  }
  return r;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_BLOCKED_ELIMINATION_HPP
