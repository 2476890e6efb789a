// A signed whole number of up to 2304 bits for the widest elimination, with
// the operations it needs at the cost of the limbs in use: products, sums,
// exact division (by the divisor's 2-adic inverse, limb by limb from the
// low end, with no division instruction) and the lowest terms of a quotient
// (by its continued fraction, which stops as soon as a term leaves 64 bits).
#ifndef EXACT_LINALG_ALGEBRA_BIG_INTEGER_HPP
#define EXACT_LINALG_ALGEBRA_BIG_INTEGER_HPP

#include <cstdint>
#include <cstring>

#include "../fractions/integer.hpp"

namespace exact_linalg::detail {

struct big_int {
  static constexpr int capacity = 36;  // limbs
  bool negative = false;
  int size = 0;  // limbs in use; limb[size - 1] != 0
  std::uint64_t limb[capacity];

  // Limbs past size are never read: a vector of big_int need not zero them,
  // and a copy takes only the limbs in use.
  big_int() {}  // NOLINT(modernize-use-equals-default): = default would zero-fill them
  big_int(const big_int& other) : negative(other.negative), size(other.size) {
    std::memcpy(limb, other.limb, sizeof(std::uint64_t) * static_cast<std::size_t>(size));
  }
  big_int& operator=(const big_int& other) {
    negative = other.negative;
    size = other.size;
    std::memmove(limb, other.limb, sizeof(std::uint64_t) * static_cast<std::size_t>(size));
    return *this;
  }

  static big_int of(bool negative, uint128 m) {
    big_int b;
    b.limb[0] = static_cast<std::uint64_t>(m);
    b.limb[1] = static_cast<std::uint64_t>(m >> 64);
    b.size = b.limb[1] != 0 ? 2 : (b.limb[0] != 0 ? 1 : 0);
    b.negative = negative && b.size != 0;
    return b;
  }
  bool is_zero() const { return size == 0; }
  bool fits_128() const { return size <= 2; }
  uint128 low_128() const {
    if (size == 0) return 0;
    if (size == 1) return limb[0];
    return static_cast<uint128>(limb[1]) << 64 | limb[0];
  }
  int bit_length() const { return size == 0 ? 0 : 64 * size - __builtin_clzll(limb[size - 1]); }
  void trim() {
    while (size > 0 && limb[size - 1] == 0) --size;
    if (size == 0) negative = false;
  }
};

// Magnitudes: -1, 0 or 1.
inline int compare_magnitudes(const big_int& a, const big_int& b) {
  if (a.size != b.size) return a.size < b.size ? -1 : 1;
  for (int k = a.size - 1; k >= 0; --k) {
    if (a.limb[k] != b.limb[k]) return a.limb[k] < b.limb[k] ? -1 : 1;
  }
  return 0;
}

// |a| + |b|; false when it leaves the capacity.
inline bool add_magnitudes(const big_int& a, const big_int& b, big_int& out) {
  const big_int& longer = a.size >= b.size ? a : b;
  const big_int& shorter = a.size >= b.size ? b : a;
  big_int r;
  std::uint64_t carry = 0;
  for (int k = 0; k < longer.size; ++k) {
    const uint128 s =
        static_cast<uint128>(longer.limb[k]) + (k < shorter.size ? shorter.limb[k] : 0) + carry;
    r.limb[k] = static_cast<std::uint64_t>(s);
    carry = static_cast<std::uint64_t>(s >> 64);
  }
  r.size = longer.size;
  if (carry != 0) {
    if (r.size == big_int::capacity) return false;
    r.limb[r.size++] = carry;
  }
  out = r;
  return true;
}

// |a| - |b| for |a| >= |b|.
inline void subtract_magnitudes(const big_int& a, const big_int& b, big_int& out) {
  big_int r;
  std::uint64_t borrow = 0;
  for (int k = 0; k < a.size; ++k) {
    const std::uint64_t x = a.limb[k];
    const std::uint64_t y = k < b.size ? b.limb[k] : 0;
    const std::uint64_t d = x - y - borrow;
    borrow = (x < y || (x == y && borrow != 0)) ? 1 : 0;
    r.limb[k] = d;
  }
  r.size = a.size;
  r.trim();
  out = r;
}

// a + b, signed; false when it leaves the capacity.
inline bool add_signed(const big_int& a, const big_int& b, big_int& out) {
  if (a.negative == b.negative) {
    const bool negative = a.negative;
    if (!add_magnitudes(a, b, out)) return false;
    out.negative = negative && out.size != 0;
    return true;
  }
  if (compare_magnitudes(a, b) >= 0) {
    const bool negative = a.negative;
    subtract_magnitudes(a, b, out);
    out.negative = negative && out.size != 0;
  } else {
    const bool negative = b.negative;
    subtract_magnitudes(b, a, out);
    out.negative = negative && out.size != 0;
  }
  return true;
}

// a * b, signed; false when it leaves the capacity.
inline bool multiply_signed(const big_int& a, const big_int& b, big_int& out) {
  big_int r;
  if (a.size == 0 || b.size == 0) {
    out = r;
    return true;
  }
  if (a.size + b.size - 1 > big_int::capacity) return false;
  const int n = a.size + b.size;
  for (int k = 0; k < n && k < big_int::capacity; ++k) r.limb[k] = 0;
  for (int i = 0; i < a.size; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < b.size; ++j) {
      const uint128 t = static_cast<uint128>(a.limb[i]) * b.limb[j] + r.limb[i + j] + carry;
      r.limb[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    if (i + b.size < big_int::capacity) {
      r.limb[i + b.size] = carry;
    } else if (carry != 0) {
      return false;
    }
  }
  r.size = n < big_int::capacity ? n : big_int::capacity;
  r.trim();
  r.negative = a.negative != b.negative && r.size != 0;
  out = r;
  return true;
}

// |v| shifted right by bits < 64 * size.
inline void shift_right(big_int& v, int bits) {
  const int limbs = bits / 64;
  const int rest = bits % 64;
  for (int k = 0; k + limbs < v.size; ++k) {
    std::uint64_t x = v.limb[k + limbs] >> rest;
    if (rest != 0 && k + limbs + 1 < v.size) x |= v.limb[k + limbs + 1] << (64 - rest);
    v.limb[k] = x;
  }
  v.size -= limbs;
  if (v.size < 0) v.size = 0;
  v.trim();
}

inline int trailing_zero_bits(const big_int& v) {
  for (int k = 0; k < v.size; ++k) {
    if (v.limb[k] != 0) return 64 * k + __builtin_ctzll(v.limb[k]);
  }
  return 0;
}

// |v| mod m, m != 0.
inline std::uint64_t remainder_by(const big_int& v, std::uint64_t m) {
  std::uint64_t rest = 0;
  for (int k = v.size - 1; k >= 0; --k) {
    rest = static_cast<std::uint64_t>((static_cast<uint128>(rest) << 64 | v.limb[k]) % m);
  }
  return rest;
}

// a / b where b divides a; false where it does not (never for the exact
// divisions of the elimination, so a false flags a fault, not a size).
// The quotient's limbs come from the low end: with b made odd, each is the
// low limb of what is left times the inverse of b's low limb mod 2^64.
inline bool divide_exactly(const big_int& a, const big_int& b, big_int& out) {
  if (b.size == 0) return false;
  if (a.size == 0) {
    out = big_int();
    return true;
  }
  const bool negative = a.negative != b.negative;
  big_int x = a;
  big_int y = b;
  const int zeros = trailing_zero_bits(y);
  if (zeros != 0) {
    if (trailing_zero_bits(x) < zeros) return false;
    shift_right(x, zeros);
    shift_right(y, zeros);
  }
  if (y.size == 1 && x.size <= 2) {
    const uint128 v = x.low_128();
    if (v % y.limb[0] != 0) return false;
    out = big_int::of(negative, v / y.limb[0]);
    return true;
  }
  // inverse * y[0] == 1 mod 2^64, by Newton's iteration (each doubles the
  // correct low bits; y[0] itself is right to 3 bits for odd y[0]).
  std::uint64_t inverse = y.limb[0];
  for (int k = 0; k < 5; ++k) inverse *= 2 - y.limb[0] * inverse;
  const int n = x.size - y.size + 1;
  if (n <= 0) return false;
  big_int q;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t qi = x.limb[i] * inverse;
    q.limb[i] = qi;
    // x -= qi * y * 2^(64 i), from limb i on.
    std::uint64_t carry = 0;
    std::uint64_t borrow = 0;
    for (int j = 0; j < y.size || carry != 0 || borrow != 0; ++j) {
      if (i + j >= x.size) {
        if (carry != 0 || borrow != 0) return false;  // would go below zero
        break;
      }
      const uint128 t = static_cast<uint128>(qi) * (j < y.size ? y.limb[j] : 0) + carry;
      carry = static_cast<std::uint64_t>(t >> 64);
      const auto low = static_cast<std::uint64_t>(t);
      const std::uint64_t have = x.limb[i + j];
      const std::uint64_t d = have - low - borrow;
      borrow = (have < low || (have == low && borrow != 0)) ? 1 : 0;
      x.limb[i + j] = d;
    }
  }
  for (int k = 0; k < x.size; ++k) {
    if (x.limb[k] != 0) return false;  // a remainder: b did not divide a
  }
  q.size = n;
  q.trim();
  q.negative = negative && q.size != 0;
  out = q;
  return true;
}

// num / den in lowest terms, if its terms fit: the continued fraction of
// |num| / |den| is expanded while every partial quotient and convergent has
// 64-bit terms; its last convergent is the quotient in lowest terms. Stops,
// false, at the first term that has none. den != 0.
inline bool lowest_terms(const big_int& num, const big_int& den, uint128& p, uint128& q) {
  big_int a = num;
  big_int b = den;
  a.negative = false;
  b.negative = false;
  uint128 h0 = 0, h1 = 1, k0 = 1, k1 = 0;  // convergents h/k before and at
  constexpr uint128 limit = uint128{1} << 64;
  while (!b.is_zero()) {
    // The partial quotient t = floor(a / b), estimated from the top bits
    // and corrected.
    const int la = a.bit_length();
    const int lb = b.bit_length();
    if (la - lb > 64) return false;
    uint128 t = 0;
    if (la >= lb) {
      const int drop = lb > 64 ? lb - 64 : 0;
      big_int top_a = a;
      big_int top_b = b;
      if (drop != 0) {
        shift_right(top_a, drop);
        shift_right(top_b, drop);
      }
      t = top_a.low_128() / top_b.low_128();
      // t is at most 2 above the true quotient (b's dropped bits).
    }
    big_int product;
    const big_int tb = big_int::of(false, t);
    if (!multiply_signed(b, tb, product)) return false;
    while (compare_magnitudes(product, a) > 0) {
      subtract_magnitudes(product, b, product);
      --t;
    }
    big_int rest;
    subtract_magnitudes(a, product, rest);
    while (compare_magnitudes(rest, b) >= 0) {
      subtract_magnitudes(rest, b, rest);
      ++t;
    }
    if (t >= limit) return false;
    const uint128 h2 = t * h1 + h0;
    const uint128 k2 = t * k1 + k0;
    if ((h1 != 0 && t > (~uint128{0} - h0) / h1) || (k1 != 0 && t > (~uint128{0} - k0) / k1) ||
        h2 > limit || k2 > limit) {
      return false;
    }
    h0 = h1;
    h1 = h2;
    k0 = k1;
    k1 = k2;
    a = b;
    b = rest;
  }
  p = h1;
  q = k1;
  return true;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_BIG_INTEGER_HPP
