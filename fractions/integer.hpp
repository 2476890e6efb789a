// Whole-number machinery under fraction: magnitudes, greatest common divisors
// and the parity of the Euclidean remainder sequence. Everything here works
// on unsigned magnitudes, so no signed value ever overflows, and is usable in
// constant expressions.
#ifndef EXACT_LINALG_FRACTIONS_INTEGER_HPP
#define EXACT_LINALG_FRACTIONS_INTEGER_HPP

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "euclid_table.hpp"

namespace exact_linalg::detail {

__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;

// Whole-number types of at most 64 bits, signed or not (bool is not one).
template <class I>
constexpr bool is_whole_v =
    std::is_integral_v<I> && !std::is_same_v<I, bool> && sizeof(I) <= sizeof(long long);
template <class I>
using if_whole = std::enable_if_t<is_whole_v<I>, int>;
template <class F>
using if_floating = std::enable_if_t<std::is_floating_point_v<F>, int>;

// |v| without overflow, also for LLONG_MIN.
constexpr std::uint64_t magnitude(long long v) {
  return v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
}

// The exact value of a whole number of any type, as a sign and a magnitude.
template <class I>
constexpr bool is_negative(I v) {
  if constexpr (std::is_signed_v<I>) {
    return v < 0;
  } else {
    return false;
  }
}
template <class I>
constexpr std::uint64_t magnitude_of(I v) {
  if constexpr (std::is_signed_v<I>) {
    return magnitude(static_cast<long long>(v));
  } else {
    return static_cast<std::uint64_t>(v);
  }
}

// The signed 64-bit number with this sign and magnitude; m <= 2^63, and
// m == 2^63 only when negative (it is then LLONG_MIN).
constexpr long long with_sign(bool negative, std::uint64_t m) {
  return static_cast<long long>(negative ? ~m + 1 : m);
}

// Whether (-1)^negative * num/den, num and den coprime, has a 64-bit pair:
// both magnitudes below 2^63, or for a negative value one of them 2^63 (the
// field that carries the sign then holds LLONG_MIN).
constexpr bool has_pair(bool negative, uint128 num, uint128 den) {
  if (!negative) return num < sign_bit && den < sign_bit;
  return num <= sign_bit && den <= sign_bit;
}

#if defined(__x86_64__)
// rep bsf: tzcnt where the processor has it, bsf (the same count for v != 0)
// where it has not. Without -mbmi, clang emits plain bsf for
// __builtin_ctzll, which made the binary gcd 1.6 times slower than tzcnt on
// an AMD EPYC; g++ emits rep bsf itself.
inline int trailing_zeros_at_run_time(std::uint64_t v) {
  std::uint64_t count;
  __asm__("rep bsfq %1, %0" : "=r"(count) : "r"(v) : "cc");
  return static_cast<int>(count);
}
#endif

// The number of trailing zero bits of v != 0.
constexpr int trailing_zeros(std::uint64_t v) {
#if defined(__x86_64__)
  if (!__builtin_is_constant_evaluated()) return trailing_zeros_at_run_time(v);
#endif
  return __builtin_ctzll(v);
}

// gcd(a, b) for a, b < 128.
constexpr std::uint64_t small_gcd(std::uint64_t a, std::uint64_t b) {
  return small_euclid[a * 128 + b] & 127u;
}

#if defined(__x86_64__)
// smaller = min(a, b) and rest = a < b ? up : down, by conditional moves.
inline void select_without_branch(std::uint64_t a, std::uint64_t b, std::uint64_t up,
                                  std::uint64_t down, std::uint64_t& smaller, std::uint64_t& rest) {
  smaller = a;
  rest = up;
  __asm__("cmpq %[b], %[x]\n\tcmovaq %[b], %[x]\n\tcmovaeq %[down], %[rest]"
          : [x] "+r"(smaller), [rest] "+r"(rest)
          : [b] "r"(b), [down] "r"(down)
          : "cc");
}
#endif

#if defined(__x86_64__)
// a - b, plus m where that went below zero: the subtraction's borrow picks
// m or 0 by a conditional move.
inline std::uint64_t minus_modulo_at_run_time(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
  const std::uint64_t zero = 0;
  __asm__("subq %[b], %[a]\n\tcmovaeq %[zero], %[m]"
          : [a] "+r"(a), [m] "+r"(m)
          : [b] "r"(b), [zero] "r"(zero)
          : "cc");
  return a + m;
}
#endif

// a - b modulo m, for a, b < m, with no branch: on residues at random a
// branch mispredicts half the time, which made elimination modulo a prime
// three times slower with clang++ and g++ -O3, both of which turned the
// plain form below into one.
constexpr std::uint64_t minus_modulo(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
#if defined(__x86_64__)
  if (!__builtin_is_constant_evaluated()) return minus_modulo_at_run_time(a, b, m);
#endif
  return a - b + (a < b ? m : 0);
}

// Where a gcd needs no loop: true with the gcd in done. Otherwise false,
// with a and b made odd, different lengths evened out by one division, and
// shift the power of two the gcd holds.
constexpr bool gcd_without_steps(std::uint64_t& a, std::uint64_t& b, int& shift,
                                 std::uint64_t& done) {
  if ((a | b) < 128) {
    done = small_gcd(a, b);
    return true;
  }
  if (a == 0 || b == 0) {
    done = a | b;
    return true;
  }
  // Terms of very different lengths (a whole number's denominator 1, say):
  // one division first, where the binary steps would take a bit at a time.
  const int length_a = 64 - __builtin_clzll(a);
  const int length_b = 64 - __builtin_clzll(b);
  if (length_a > length_b + 8) {
    a %= b;
  } else if (length_b > length_a + 8) {
    b %= a;
  }
  if (a == 0 || b == 0) {
    done = a | b;
    return true;
  }
  shift = trailing_zeros(a | b);
  a >>= trailing_zeros(a);
  b >>= trailing_zeros(b);
  return false;
}

// One of Stein's steps on odd a != b, up = b - a: the smaller term stays,
// the difference loses its trailing zeros.
constexpr void stein_step(std::uint64_t& a, std::uint64_t& b, std::uint64_t up) {
  const std::uint64_t down = a - b;
  const int zeros = trailing_zeros(up);  // that of down too
  std::uint64_t smaller = a < b ? a : b;
  std::uint64_t rest = a < b ? up : down;
#if defined(__x86_64__)
  // Two conditional moves: inlined, both compilers may turn the choice
  // into a branch on a < b, which no predictor learns for data it has not
  // seen (measured twice as slow over 100,000 inputs).
  if (!__builtin_is_constant_evaluated()) select_without_branch(a, b, up, down, smaller, rest);
#endif
  a = smaller;
  b = rest >> zeros;
}

// The gcd of two odd magnitudes.
constexpr std::uint64_t odd_gcd(std::uint64_t a, std::uint64_t b) {
  for (;;) {
    const std::uint64_t up = b - a;
    if (up == 0) return a;
    stein_step(a, b, up);
  }
}

// The greatest common divisor of two magnitudes; gcd(0, b) is b.
//
// Stein's binary algorithm on the odd parts: a step is a subtraction, a
// count of trailing zeros and a shift, with no division and no branch a
// predictor must learn. Both differences are formed at once, so that the
// count and the choice of the smaller term overlap; this measured 1.5 to 1.8
// times faster than forming |b - a| from one difference, with either
// compiler, plain bsf or tzcnt alike.
constexpr std::uint64_t gcd(std::uint64_t a, std::uint64_t b) {
  int shift = 0;
  std::uint64_t done = 0;
  if (gcd_without_steps(a, b, shift, done)) return done;
  return odd_gcd(a, b) << shift;
}

// gcd(a, b) into g and gcd(c, d) into h, the two walks' steps taken in
// turn: each step waits for the one before it, so two walks side by side
// take little longer than the longer one alone.
constexpr void gcd_pair(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d,
                        std::uint64_t& g, std::uint64_t& h) {
  int shift_g = 0;
  int shift_h = 0;
  const bool g_done = gcd_without_steps(a, b, shift_g, g);
  const bool h_done = gcd_without_steps(c, d, shift_h, h);
  if (!g_done && !h_done) {
    for (;;) {
      const std::uint64_t up_g = b - a;
      const std::uint64_t up_h = d - c;
      if (up_g == 0 || up_h == 0) break;
      stein_step(a, b, up_g);
      stein_step(c, d, up_h);
    }
  }
  if (!g_done) g = odd_gcd(a, b) << shift_g;
  if (!h_done) h = odd_gcd(c, d) << shift_h;
}

// Walks the remainder sequence a, b, a mod b, ... of two magnitudes, not
// both 0, and returns whether its last nonzero term stands at an odd
// position (a at 0, b at 1): that parity decides where a canonical pair
// carries a minus sign.
constexpr bool remainder_sequence_is_odd(std::uint64_t a, std::uint64_t b) {
  if ((a | b) < 128) return small_euclid[a * 128 + b] >> 7 != 0;
  bool odd = false;
  // Steps on 64 bits while the divisor needs them; the terms only shrink.
  while (b >> 32 != 0) {
    const std::uint64_t r = a % b;
    a = b;
    b = r;
    odd = !odd;
  }
  if (b == 0) return odd;
  if (a >> 32 != 0) {
    const std::uint64_t r = a % b;
    a = b;
    b = r;
    odd = !odd;
  }
  auto x = static_cast<std::uint32_t>(a);
  auto y = static_cast<std::uint32_t>(b);
  // On 32 bits while the divisor needs more than 7 bits.
  while (y >= 128) {
    const std::uint32_t r = x % y;
    x = y;
    y = r;
    odd = !odd;
  }
  if (y != 0 && x >= 128) {
    const std::uint32_t r = x % y;
    x = y;
    y = r;
    odd = !odd;
  }
  // Both below 128: the rest of the sequence from the table.
  if (y != 0) odd = odd != (small_euclid[x * 128 + y] >> 7 != 0);
  return odd;
}

// a % b for a 128-bit a: a 64-bit division where it suffices.
constexpr std::uint64_t remainder(uint128 a, std::uint64_t b) {
  return a >> 64 == 0 ? static_cast<std::uint64_t>(a) % b : static_cast<std::uint64_t>(a % b);
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_FRACTIONS_INTEGER_HPP
