// Fixed-width wide whole numbers and exact rationals built on them, for
// intermediates that leave 64 bits: a complex product's cross terms, an
// inner product's running sum, a long decimal text. Nothing is allocated;
// a result that would not fit the width is reported, never wrapped.
#ifndef EXACT_LINALG_FRACTIONS_WIDE_INTEGER_HPP
#define EXACT_LINALG_FRACTIONS_WIDE_INTEGER_HPP

#include <cstdint>

#include "integer.hpp"

namespace exact_linalg::detail {

// An unsigned whole number of L 64-bit limbs, least significant first.
template <int L>
struct wide_uint {
  std::uint64_t limb[L] = {};

  constexpr wide_uint() = default;
  constexpr wide_uint(std::uint64_t v) : limb() { limb[0] = v; }  // NOLINT: widening

  static constexpr wide_uint from(uint128 v) {
    wide_uint w;
    w.limb[0] = static_cast<std::uint64_t>(v);
    if constexpr (L > 1) w.limb[1] = static_cast<std::uint64_t>(v >> 64);
    return w;
  }

  // The number of limbs in use: 0 for zero.
  constexpr int size() const {
    int n = L;
    while (n > 0 && limb[n - 1] == 0) --n;
    return n;
  }
  constexpr bool is_zero() const { return size() == 0; }
  constexpr bool fits_64() const { return size() <= 1; }
  constexpr bool fits_128() const { return size() <= 2; }
  constexpr uint128 low_128() const {
    if constexpr (L > 1) {
      return static_cast<uint128>(limb[1]) << 64 | limb[0];
    } else {
      return limb[0];
    }
  }
  constexpr int bit_length() const {
    const int n = size();
    return n == 0 ? 0 : 64 * n - __builtin_clzll(limb[n - 1]);
  }
  constexpr int trailing_zeros() const {
    for (int k = 0; k < L; ++k) {
      if (limb[k] != 0) return 64 * k + __builtin_ctzll(limb[k]);
    }
    return 64 * L;
  }

  friend constexpr int compare(const wide_uint& a, const wide_uint& b) {
    for (int k = L - 1; k >= 0; --k) {
      if (a.limb[k] != b.limb[k]) return a.limb[k] < b.limb[k] ? -1 : 1;
    }
    return 0;
  }
  friend constexpr bool operator==(const wide_uint& a, const wide_uint& b) {
    return compare(a, b) == 0;
  }
  friend constexpr bool operator<(const wide_uint& a, const wide_uint& b) {
    return compare(a, b) < 0;
  }

  // a + b; false when the sum does not fit.
  friend constexpr bool add(const wide_uint& a, const wide_uint& b, wide_uint& out) {
    std::uint64_t carry = 0;
    for (int k = 0; k < L; ++k) {
      const uint128 s = static_cast<uint128>(a.limb[k]) + b.limb[k] + carry;
      out.limb[k] = static_cast<std::uint64_t>(s);
      carry = static_cast<std::uint64_t>(s >> 64);
    }
    return carry == 0;
  }
  // a - b, for a >= b.
  friend constexpr wide_uint operator-(const wide_uint& a, const wide_uint& b) {
    wide_uint out;
    std::uint64_t borrow = 0;
    for (int k = 0; k < L; ++k) {
      const std::uint64_t x = a.limb[k];
      const std::uint64_t y = b.limb[k];
      out.limb[k] = x - y - borrow;
      borrow = (x < y || (x == y && borrow != 0)) ? 1 : 0;
    }
    return out;
  }
  // a * b; false when the product does not fit.
  friend constexpr bool multiply(const wide_uint& a, const wide_uint& b, wide_uint& out) {
    const int na = a.size();
    const int nb = b.size();
    wide_uint r;
    if (na == 0 || nb == 0) {
      out = r;
      return true;
    }
    if (na + nb - 1 > L) return false;
    for (int i = 0; i < na; ++i) {
      std::uint64_t carry = 0;
      for (int j = 0; j < nb; ++j) {
        if (i + j >= L) {
          if (a.limb[i] != 0 && b.limb[j] != 0) return false;
          continue;
        }
        const uint128 t = static_cast<uint128>(a.limb[i]) * b.limb[j] + r.limb[i + j] + carry;
        r.limb[i + j] = static_cast<std::uint64_t>(t);
        carry = static_cast<std::uint64_t>(t >> 64);
      }
      if (carry != 0) {
        if (i + nb >= L) return false;
        r.limb[i + nb] = carry;
      }
    }
    out = r;
    return true;
  }

  constexpr void shift_right(int bits) {
    const int limbs = bits / 64;
    const int rest = bits % 64;
    for (int k = 0; k < L; ++k) {
      const int from = k + limbs;
      std::uint64_t v = from < L ? limb[from] >> rest : 0;
      if (rest != 0 && from + 1 < L) v |= limb[from + 1] << (64 - rest);
      limb[k] = v;
    }
  }
  constexpr void shift_left_one() {
    for (int k = L - 1; k > 0; --k) limb[k] = limb[k] << 1 | limb[k - 1] >> 63;
    limb[0] <<= 1;
  }

  // Divides by a nonzero 64-bit divisor in place; returns the remainder.
  constexpr std::uint64_t divide(std::uint64_t divisor) {
    std::uint64_t rest = 0;
    for (int k = size() - 1; k >= 0; --k) {
      const uint128 cur = static_cast<uint128>(rest) << 64 | limb[k];
      limb[k] = static_cast<std::uint64_t>(cur / divisor);
      rest = static_cast<std::uint64_t>(cur % divisor);
    }
    return rest;
  }
};

// a + b into out; false when the sum does not fit. (For callers whose own
// names hide the friend.)
template <int L>
constexpr bool add_wide(const wide_uint<L>& a, const wide_uint<L>& b, wide_uint<L>& out) {
  return add(a, b, out);
}

// into += v, for sums that the caller knows to fit.
template <int L>
constexpr void add_to(wide_uint<L>& into, const wide_uint<L>& v) {
  add(into, v, into);
}

// a = q b + rest for a nonzero b.
template <int L>
constexpr void divide(const wide_uint<L>& a, const wide_uint<L>& b, wide_uint<L>& q,
                      wide_uint<L>& rest) {
  if (b.fits_64()) {
    q = a;
    rest = wide_uint<L>(q.divide(b.limb[0]));
    return;
  }
  q = wide_uint<L>();
  rest = wide_uint<L>();
  if (a < b) {
    rest = a;
    return;
  }
  for (int bit = a.bit_length() - 1; bit >= 0; --bit) {
    rest.shift_left_one();
    rest.limb[0] |= a.limb[bit / 64] >> (bit % 64) & 1;
    if (!(rest < b)) {
      rest = rest - b;
      q.limb[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
}

// The quotient of a by a nonzero b, the remainder dropped.
template <int L>
constexpr wide_uint<L> quotient(const wide_uint<L>& a, const wide_uint<L>& b) {
  if (a.fits_128() && b.fits_128()) return wide_uint<L>::from(a.low_128() / b.low_128());
  wide_uint<L> q;
  wide_uint<L> rest;
  divide(a, b, q, rest);
  return q;
}

// gcd of two 128-bit magnitudes (binary); gcd(0, b) is b.
constexpr uint128 gcd_128(uint128 a, uint128 b) {
  if (a >> 64 == 0 && b >> 64 == 0) {
    return gcd(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
  }
  if (a == 0) return b;
  if (b == 0) return a;
  const auto ctz = [](uint128 v) {
    const auto low = static_cast<std::uint64_t>(v);
    return low != 0 ? trailing_zeros(low)
                    : 64 + trailing_zeros(static_cast<std::uint64_t>(v >> 64));
  };
  const int shift = ctz(a | b);
  a >>= ctz(a);
  b >>= ctz(b);
  while (a != b) {
    if (a > b) {
      a -= b;
      a >>= ctz(a);
    } else {
      b -= a;
      b >>= ctz(b);
    }
    // Back to one word as soon as both fit.
    if (a >> 64 == 0 && b >> 64 == 0) {
      return static_cast<uint128>(gcd(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b)))
             << shift;
    }
  }
  return a << shift;
}

// gcd of two wide magnitudes; gcd(0, b) is b.
template <int L>
constexpr wide_uint<L> gcd(wide_uint<L> a, wide_uint<L> b) {
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  if (a.fits_128() && b.fits_128()) return wide_uint<L>::from(gcd_128(a.low_128(), b.low_128()));
  // One term far larger: a division step first.
  if (b.fits_64()) return wide_uint<L>(gcd(a.divide(b.limb[0]), b.limb[0]));
  if (a.fits_64()) return wide_uint<L>(gcd(b.divide(a.limb[0]), a.limb[0]));
  const int za = a.trailing_zeros();
  const int zb = b.trailing_zeros();
  const int shift = za < zb ? za : zb;
  a.shift_right(za);
  b.shift_right(zb);
  for (;;) {
    const int c = compare(a, b);
    if (c == 0) break;
    if (c > 0) {
      a = a - b;
      a.shift_right(a.trailing_zeros());
    } else {
      b = b - a;
      b.shift_right(b.trailing_zeros());
    }
    if (a.fits_128() && b.fits_128()) {
      a = wide_uint<L>::from(gcd_128(a.low_128(), b.low_128()));
      break;
    }
  }
  // Shift back: the common power of two is at most the smaller input's.
  for (int k = 0; k < shift; ++k) a.shift_left_one();
  return a;
}

// An exact rational (-1)^negative * num/den over wide magnitudes, reduced,
// den > 0. ok turns false, and stays so, once a result would not fit.
template <int L>
struct wide_rational {
  bool negative = false;
  wide_uint<L> num;
  wide_uint<L> den{1};
  bool ok = true;

  static constexpr wide_rational failed() {
    wide_rational r;
    r.ok = false;
    return r;
  }

  // From coprime magnitudes, den != 0.
  static constexpr wide_rational of(bool negative, std::uint64_t num, std::uint64_t den) {
    wide_rational r;
    r.negative = negative && num != 0;
    r.num = wide_uint<L>(num);
    r.den = wide_uint<L>(num == 0 ? 1 : den);
    return r;
  }

  friend constexpr wide_rational operator*(const wide_rational& a, const wide_rational& b) {
    if (!a.ok || !b.ok) return failed();
    wide_rational r;
    if (a.num.is_zero() || b.num.is_zero()) return r;
    // Cross factors cancelled first: the products are then reduced.
    const wide_uint<L> g1 = gcd(a.num, b.den);
    const wide_uint<L> g2 = gcd(b.num, a.den);
    if (!multiply(quotient(a.num, g1), quotient(b.num, g2), r.num) ||
        !multiply(quotient(a.den, g2), quotient(b.den, g1), r.den)) {
      return failed();
    }
    r.negative = a.negative != b.negative;
    return r;
  }

  friend constexpr wide_rational reciprocal(const wide_rational& a) {
    if (!a.ok || a.num.is_zero()) return failed();
    wide_rational r = a;
    r.num = a.den;
    r.den = a.num;
    return r;
  }

  friend constexpr wide_rational operator/(const wide_rational& a, const wide_rational& b) {
    return a * reciprocal(b);
  }

  friend constexpr wide_rational operator-(const wide_rational& a) {
    wide_rational r = a;
    r.negative = !a.negative && !a.num.is_zero();
    return r;
  }

  // The sum over the least common denominator; a factor common to the new
  // numerator and denominator divides gcd(a.den, b.den), so one small gcd
  // reduces it.
  friend constexpr wide_rational operator+(const wide_rational& a, const wide_rational& b) {
    if (!a.ok || !b.ok) return failed();
    if (a.num.is_zero()) return b;
    if (b.num.is_zero()) return a;
    const wide_uint<L> g = gcd(a.den, b.den);
    const wide_uint<L> ad = quotient(a.den, g);
    const wide_uint<L> bd = quotient(b.den, g);
    wide_uint<L> left;
    wide_uint<L> right;
    if (!multiply(a.num, bd, left) || !multiply(b.num, ad, right)) return failed();
    wide_rational r;
    if (a.negative == b.negative) {
      if (!add(left, right, r.num)) return failed();
      r.negative = a.negative;
    } else if (right < left) {
      r.num = left - right;
      r.negative = a.negative;
    } else {
      r.num = right - left;
      r.negative = b.negative;
    }
    if (r.num.is_zero()) return wide_rational();
    const wide_uint<L> g2 = gcd(r.num, g);
    r.num = quotient(r.num, g2);
    if (!multiply(ad, quotient(b.den, g2), r.den)) return failed();
    return r;
  }

  friend constexpr wide_rational operator-(const wide_rational& a, const wide_rational& b) {
    return a + -b;
  }
};

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_FRACTIONS_WIDE_INTEGER_HPP
