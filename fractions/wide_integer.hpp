// Wide whole numbers, for intermediates that leave 64 bits: a complex
// product's cross terms, an inner product's running sum, a long decimal
// text, the quotients that finish a fraction-free elimination. One set of
// limb routines serves two forms of them:
// - wide_uint<L>, a magnitude of L limbs, all of them always set, so that
//   it can be used in constant expressions;
// - wide_int<L>, a signed number that keeps count of its limbs in use and
//   leaves the rest unset, so that it costs only what those cost.
// Nothing is allocated; a result that would not fit the width is reported,
// never wrapped.
#ifndef EXACT_LINALG_FRACTIONS_WIDE_INTEGER_HPP
#define EXACT_LINALG_FRACTIONS_WIDE_INTEGER_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "integer.hpp"

namespace exact_linalg::detail {

// The limb routines, on whole numbers of n 64-bit limbs, least significant
// first.

// -1, 0 or 1 as a[0, n) is below, equal to or above b[0, n).
constexpr int compare_limbs(const std::uint64_t* a, const std::uint64_t* b, int n) {
  for (int k = n - 1; k >= 0; --k) {
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  }
  return 0;
}

// out[0, n) = a[0, n) + b[0, m) for m <= n; returns the carry out of the
// top limb. out may be a or b: each limb is read before it is written.
constexpr std::uint64_t add_limbs(std::uint64_t* out, const std::uint64_t* a, int n,
                                  const std::uint64_t* b, int m) {
  std::uint64_t carry = 0;
  for (int k = 0; k < n; ++k) {
    const uint128 s = static_cast<uint128>(a[k]) + (k < m ? b[k] : 0) + carry;
    out[k] = static_cast<std::uint64_t>(s);
    carry = static_cast<std::uint64_t>(s >> 64);
  }
  return carry;
}

// out[0, n) = a[0, n) - b[0, m) for m <= n and a >= b. out may be a or b.
constexpr void subtract_limbs(std::uint64_t* out, const std::uint64_t* a, int n,
                              const std::uint64_t* b, int m) {
  std::uint64_t borrow = 0;
  for (int k = 0; k < n; ++k) {
    // Below zero, the 128-bit difference wraps: its top half is all ones.
    const uint128 d = static_cast<uint128>(a[k]) - (k < m ? b[k] : 0) - borrow;
    out[k] = static_cast<std::uint64_t>(d);
    borrow = static_cast<std::uint64_t>(d >> 64) & 1;
  }
}

// out[0, min(na + nb, cap)) = a[0, na) b[0, nb), for top limbs a[na - 1]
// and b[nb - 1] that are not 0; false when the product leaves cap limbs.
// out is neither a nor b.
constexpr bool multiply_limbs(std::uint64_t* out, int cap, const std::uint64_t* a, int na,
                              const std::uint64_t* b, int nb) {
  // The product has na + nb - 1 limbs, or one more where the last carry
  // is not 0; only that carry can land past cap.
  if (na + nb - 1 > cap) return false;
  // Row i adds a[i] b at limb i and sets limb i + nb, which no row before
  // it reached: the first row sets its limbs, so nothing is zeroed first.
  for (int i = 0; i < na; ++i) {
    // Read once: the compiler cannot know that no store to out changes it.
    const std::uint64_t ai = a[i];
    std::uint64_t carry = 0;
    for (int j = 0; j < nb; ++j) {
      const uint128 t = static_cast<uint128>(ai) * b[j] + (i == 0 ? 0 : out[i + j]) + carry;
      out[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    if (i + nb < cap) {
      out[i + nb] = carry;
    } else if (carry != 0) {
      return false;
    }
  }
  return true;
}

// v[0, n) shifted right by bits in place; the limbs it leaves at the top
// are 0.
constexpr void shift_right_limbs(std::uint64_t* v, int n, int bits) {
  const int limbs = bits / 64;
  const int rest = bits % 64;
  for (int k = 0; k < n; ++k) {
    const int from = k + limbs;
    std::uint64_t x = from < n ? v[from] >> rest : 0;
    if (rest != 0 && from + 1 < n) x |= v[from + 1] << (64 - rest);
    v[k] = x;
  }
}

// Divides v[0, n) by a nonzero divisor in place; returns the remainder.
constexpr std::uint64_t divide_limbs(std::uint64_t* v, int n, std::uint64_t divisor) {
  std::uint64_t rest = 0;
  for (int k = n - 1; k >= 0; --k) {
    const uint128 cur = static_cast<uint128>(rest) << 64 | v[k];
    v[k] = static_cast<std::uint64_t>(cur / divisor);
    rest = static_cast<std::uint64_t>(cur % divisor);
  }
  return rest;
}

// The number of 0 bits below the lowest 1 of v[0, n); 64 n for 0.
constexpr int trailing_zero_limbs(const std::uint64_t* v, int n) {
  for (int k = 0; k < n; ++k) {
    if (v[k] != 0) return 64 * k + __builtin_ctzll(v[k]);
  }
  return 64 * n;
}

// The bits of v[0, n) up to its highest 1, for v[n - 1] != 0 (0 for n = 0).
constexpr int bit_length_limbs(const std::uint64_t* v, int n) {
  return n == 0 ? 0 : 64 * n - __builtin_clzll(v[n - 1]);
}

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
  constexpr int bit_length() const { return bit_length_limbs(limb, size()); }
  constexpr int trailing_zeros() const { return trailing_zero_limbs(limb, L); }

  friend constexpr int compare(const wide_uint& a, const wide_uint& b) {
    return compare_limbs(a.limb, b.limb, L);
  }
  friend constexpr bool operator==(const wide_uint& a, const wide_uint& b) {
    return compare(a, b) == 0;
  }
  friend constexpr bool operator<(const wide_uint& a, const wide_uint& b) {
    return compare(a, b) < 0;
  }

  // a + b; false when the sum does not fit.
  friend constexpr bool add(const wide_uint& a, const wide_uint& b, wide_uint& out) {
    return add_limbs(out.limb, a.limb, L, b.limb, L) == 0;
  }
  // a - b, for a >= b.
  friend constexpr wide_uint operator-(const wide_uint& a, const wide_uint& b) {
    wide_uint out;
    subtract_limbs(out.limb, a.limb, L, b.limb, L);
    return out;
  }
  // a * b; false when the product does not fit.
  friend constexpr bool multiply(const wide_uint& a, const wide_uint& b, wide_uint& out) {
    const int na = a.size();
    const int nb = b.size();
    wide_uint r;
    if (na != 0 && nb != 0 && !multiply_limbs(r.limb, L, a.limb, na, b.limb, nb)) return false;
    out = r;
    return true;
  }

  constexpr void shift_right(int bits) { shift_right_limbs(limb, L, bits); }
  constexpr void shift_left_one() {
    for (int k = L - 1; k > 0; --k) limb[k] = limb[k] << 1 | limb[k - 1] >> 63;
    limb[0] <<= 1;
  }

  // Divides by a nonzero 64-bit divisor in place; returns the remainder.
  constexpr std::uint64_t divide(std::uint64_t divisor) {
    return divide_limbs(limb, size(), divisor);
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

// A signed whole number of up to L 64-bit limbs, with the operations that
// finish an elimination's results, at the cost of the limbs in use:
// products, sums and the lowest terms of a quotient (by its continued
// fraction, which stops as soon as a term leaves 64 bits).
template <int L>
struct wide_int {
  bool negative = false;
  int size = 0;  // limbs in use; limb[size - 1] != 0
  std::uint64_t limb[L];

  // Limbs past size are never read: a vector of wide_int need not zero
  // them, and a copy takes only the limbs in use.
  // cppcheck-suppress uninitMemberVar
  wide_int() {}  // NOLINT(modernize-use-equals-default): = default would zero-fill them
  wide_int(const wide_int& other) : negative(other.negative), size(other.size) {
    std::memcpy(limb, other.limb, sizeof(std::uint64_t) * static_cast<std::size_t>(size));
  }
  wide_int& operator=(const wide_int& other) {
    if (this != &other) {
      negative = other.negative;
      size = other.size;
      std::memcpy(limb, other.limb, sizeof(std::uint64_t) * static_cast<std::size_t>(size));
    }
    return *this;
  }

  static wide_int of(bool negative, uint128 m) {
    wide_int b;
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
  int bit_length() const { return bit_length_limbs(limb, size); }
  void trim() {
    while (size > 0 && limb[size - 1] == 0) --size;
    if (size == 0) negative = false;
  }
};

// Magnitudes: -1, 0 or 1.
template <int L>
int compare_magnitudes(const wide_int<L>& a, const wide_int<L>& b) {
  if (a.size != b.size) return a.size < b.size ? -1 : 1;
  return compare_limbs(a.limb, b.limb, a.size);
}

// |a| + |b|; false when it leaves the capacity.
template <int L>
bool add_magnitudes(const wide_int<L>& a, const wide_int<L>& b, wide_int<L>& out) {
  const wide_int<L>& longer = a.size >= b.size ? a : b;
  const wide_int<L>& shorter = a.size >= b.size ? b : a;
  wide_int<L> r;
  r.size = longer.size;
  const std::uint64_t carry =
      add_limbs(r.limb, longer.limb, longer.size, shorter.limb, shorter.size);
  if (carry != 0) {
    if (r.size == L) return false;
    r.limb[r.size++] = carry;
  }
  out = r;
  return true;
}

// |a| - |b| for |a| >= |b|.
template <int L>
void subtract_magnitudes(const wide_int<L>& a, const wide_int<L>& b, wide_int<L>& out) {
  wide_int<L> r;
  subtract_limbs(r.limb, a.limb, a.size, b.limb, b.size);
  r.size = a.size;
  r.trim();
  out = r;
}

// a + b, signed; false when it leaves the capacity.
template <int L>
bool add_signed(const wide_int<L>& a, const wide_int<L>& b, wide_int<L>& out) {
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
template <int L>
bool multiply_signed(const wide_int<L>& a, const wide_int<L>& b, wide_int<L>& out) {
  wide_int<L> r;
  if (a.size != 0 && b.size != 0) {
    if (!multiply_limbs(r.limb, L, a.limb, a.size, b.limb, b.size)) return false;
    r.size = a.size + b.size < L ? a.size + b.size : L;
    r.trim();
    r.negative = a.negative != b.negative;
  }
  out = r;
  return true;
}

// |v| shifted right by bits < 64 * size.
template <int L>
void shift_right(wide_int<L>& v, int bits) {
  shift_right_limbs(v.limb, v.size, bits);
  v.trim();
}

// num / den in lowest terms, if its terms fit: the continued fraction of
// |num| / |den| is expanded while every partial quotient and convergent has
// 64-bit terms; its last convergent is the quotient in lowest terms. Stops,
// false, at the first term that has none. den != 0.
template <int L>
bool lowest_terms(const wide_int<L>& num, const wide_int<L>& den, uint128& p, uint128& q) {
  wide_int<L> a = num;
  wide_int<L> b = den;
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
      wide_int<L> top_a = a;
      wide_int<L> top_b = b;
      if (drop != 0) {
        shift_right(top_a, drop);
        shift_right(top_b, drop);
      }
      t = top_a.low_128() / top_b.low_128();
      // t is at most 2 above the true quotient (b's dropped bits).
    }
    wide_int<L> product;
    const wide_int<L> tb = wide_int<L>::of(false, t);
    if (!multiply_signed(b, tb, product)) return false;
    while (compare_magnitudes(product, a) > 0) {
      subtract_magnitudes(product, b, product);
      --t;
    }
    wide_int<L> rest;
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

#endif  // EXACT_LINALG_FRACTIONS_WIDE_INTEGER_HPP
