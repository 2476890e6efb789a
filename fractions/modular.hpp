// Arithmetic modulo word-size primes and the two ways back from residues to
// a value: Chinese remaindering, and rational reconstruction of a fraction
// whose terms are bounded. The pieces of a modular method, whose answer is
// then proven by an exact check or a bound, never trusted as probable.
// Nothing is allocated and nothing throws.
#ifndef EXACT_LINALG_FRACTIONS_MODULAR_HPP
#define EXACT_LINALG_FRACTIONS_MODULAR_HPP

#include <cstdint>

#include "integer.hpp"
#include "wide_integer.hpp"

namespace exact_linalg::detail {

// The extended Euclidean algorithm on (m, x), x < m, run while the
// remainder is above bound: the last two rows' remainders (r0 > r1 <= bound)
// and the magnitudes of their cofactors of x (t0, t1; their signs
// alternate with the steps, t1's negative when negative). The cofactors
// stay below m (|t_k+1| r_k <= m), so nothing wraps.
struct euclid_rows {
  std::uint64_t r0;
  std::uint64_t r1;
  std::uint64_t t0;
  std::uint64_t t1;
  bool negative;
};
constexpr euclid_rows euclid_while_above(std::uint64_t m, std::uint64_t x, std::uint64_t bound) {
  euclid_rows e{m, x, 0, 1, false};
  while (e.r1 > bound) {
    const std::uint64_t q = e.r0 / e.r1;
    const std::uint64_t r = e.r0 - q * e.r1;
    const std::uint64_t t = e.t0 + q * e.t1;
    e.r0 = e.r1;
    e.r1 = r;
    e.t0 = e.t1;
    e.t1 = t;
    e.negative = !e.negative;
  }
  return e;
}

// Montgomery arithmetic modulo an odd m > 1 below 2^64, with R = 2^64: a
// residue x is held in the form x·R mod m, and multiply() of two forms is
// the form of their product, for a few multiplications and no division.
// Every result is fully reduced, below m, so equal residues are equal words.
class word_modulus {
 public:
  constexpr explicit word_modulus(std::uint64_t m)
      : mod(m), mod_inverse(inverse_modulo_r(m)), r_mod((~m + 1) % m) {
    r2_mod = static_cast<std::uint64_t>(static_cast<uint128>(r_mod) * r_mod % m);
  }

  constexpr std::uint64_t modulus() const { return mod; }

  // a·b/R mod m, for a·b < m·R: for a and b below m, or any a with b below
  // m. (Montgomery's REDC: q·m has the low word of a·b, so a·b - q·m is a
  // multiple of R, its quotient the difference of the high words, above -m.)
  constexpr std::uint64_t multiply(std::uint64_t a, std::uint64_t b) const {
    const uint128 t = static_cast<uint128>(a) * b;
    const std::uint64_t q = static_cast<std::uint64_t>(t) * mod_inverse;
    const auto high = static_cast<std::uint64_t>(t >> 64);
    const auto cleared = static_cast<std::uint64_t>(static_cast<uint128>(q) * mod >> 64);
    return minus_modulo(high, cleared, mod);
  }
  // For residues below m.
  constexpr std::uint64_t add(std::uint64_t a, std::uint64_t b) const {
    return minus_modulo(a, mod - b, mod);
  }
  constexpr std::uint64_t subtract(std::uint64_t a, std::uint64_t b) const {
    return minus_modulo(a, b, mod);
  }

  // The form of x mod m, for any x.
  constexpr std::uint64_t enter(std::uint64_t x) const { return multiply(x, r2_mod); }
  // The residue (below m) that a form stands for.
  constexpr std::uint64_t leave(std::uint64_t form) const { return multiply(form, 1); }
  // The form of 1.
  constexpr std::uint64_t one() const { return r_mod; }

  // The form of x^e, for the form of x.
  constexpr std::uint64_t power(std::uint64_t form, std::uint64_t e) const {
    std::uint64_t result = r_mod;
    for (; e != 0; e >>= 1) {
      if ((e & 1) != 0) result = multiply(result, form);
      form = multiply(form, form);
    }
    return result;
  }
  // The form of 1/x for the form of x != 0, m prime: Euclid's algorithm on
  // m and x's residue to the remainder 0, whose row before holds the
  // cofactor of x for the remainder 1.
  constexpr std::uint64_t inverse(std::uint64_t form) const {
    const euclid_rows e = euclid_while_above(mod, leave(form), 0);
    return enter(e.negative ? e.t0 : mod - e.t0);
  }

 private:
  // 1/m mod 2^64 by Newton's iteration: m is its own inverse to 3 bits,
  // and each step doubles the bits.
  static constexpr std::uint64_t inverse_modulo_r(std::uint64_t m) {
    std::uint64_t x = m;
    for (int k = 0; k < 5; ++k) x *= 2 - m * x;
    return x;
  }

  std::uint64_t mod;
  std::uint64_t mod_inverse;
  std::uint64_t r_mod;       // R mod m
  std::uint64_t r2_mod = 0;  // R^2 mod m
};

// Whether n is prime: trial division by the primes to 37, then Miller and
// Rabin's test to those twelve bases, which together decide every n below
// 3.18·10^23 (Sorenson and Webster), and so every 64-bit n.
constexpr bool is_prime(std::uint64_t n) {
  constexpr std::uint64_t bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  for (const std::uint64_t q : bases) {
    if (n % q == 0) return n == q;
  }
  if (n < std::uint64_t{41} * 41) return n > 1;
  const word_modulus m(n);
  const std::uint64_t minus_one = m.subtract(0, m.one());
  const int s = trailing_zeros(n - 1);
  const std::uint64_t odd = (n - 1) >> s;
  for (const std::uint64_t base : bases) {
    std::uint64_t x = m.power(m.enter(base), odd);
    if (x == m.one() || x == minus_one) continue;
    for (int k = 1; k < s && x != minus_one; ++k) x = m.multiply(x, x);
    if (x != minus_one) return false;
  }
  return true;
}

// The largest prime at most n, for n >= 2.
constexpr std::uint64_t prime_at_most(std::uint64_t n) {
  if (n <= 3) return n;
  if (n % 2 == 0) --n;
  while (!is_prime(n)) n -= 2;
  return n;
}

// The primes below 2^64 in falling order: the first sixteen from a table,
// the rest by search. A modular method's cheap early answers need no more
// than the table holds.
class falling_primes {
 public:
  constexpr std::uint64_t next() {
    last = index < 16 ? std::uint64_t{0} - below_2_64[index++] : prime_at_most(last - 2);
    return last;
  }

 private:
  // 2^64 minus these.
  static constexpr std::uint16_t below_2_64[16] = {59,  83,  95,  179, 189, 257, 279, 323,
                                                   353, 363, 425, 453, 503, 743, 825, 843};
  int index = 0;
  std::uint64_t last = 0;
};

// The x below m1·m2 with x ≡ r1 (mod m1) and x ≡ r2 (mod m2), for r1 < m1,
// r2 < m2 and distinct odd primes m1, m2 (m2 given as its word_modulus).
constexpr uint128 chinese_remainder(std::uint64_t r1, std::uint64_t m1, std::uint64_t r2,
                                    const word_modulus& m2) {
  // x = r1 + m1·h, with h = (r2 - r1)/m1 mod m2, below m2.
  const std::uint64_t h =
      m2.leave(m2.multiply(m2.subtract(m2.enter(r2), m2.enter(r1)), m2.inverse(m2.enter(m1))));
  return r1 + static_cast<uint128>(m1) * h;
}

// A fraction (-1)^negative · num/den, reduced, den > 0; found is false
// where there is none.
struct bounded_fraction {
  bool found = false;
  bool negative = false;
  uint128 num = 0;
  uint128 den = 1;
};

// reconstruct_fraction below for a modulus of one word, where every step's
// division is a word's: the rows' values stay below m.
constexpr bounded_fraction reconstruct_word_fraction(uint128 u128, uint128 m128, uint128 bound128) {
  const auto m = static_cast<std::uint64_t>(m128);
  const auto bound = bound128 < m128 ? static_cast<std::uint64_t>(bound128) : m;
  const euclid_rows e = euclid_while_above(m, static_cast<std::uint64_t>(u128), bound);
  const std::uint64_t r1 = e.r1;
  const std::uint64_t t1 = e.t1;
  const bool t1_negative = e.negative;
  bounded_fraction f;
  if (t1 > bound) return f;
  const std::uint64_t g = gcd(r1, t1);
  f.found = true;
  f.num = r1 / g;
  f.den = t1 / g;
  f.negative = t1_negative && f.num != 0;
  return f;
}

// Wang's rational reconstruction. For u < m and 2·bound² < m there is at
// most one fraction n/d with |n| <= bound, 0 < d <= bound and gcd(d, m) = 1
// congruent to u modulo m (two such, n/d and n'/d', would make n·d' - n'·d
// a multiple of m smaller than m). If there is one, this returns it; if found
// is false, there is none. A found fraction is only a candidate: where no
// such fraction exists it may still be returned, and the caller checks it.
//
// The fraction is a row of the extended Euclidean algorithm on (m, u):
// |u/m - k/d| <= bound/(d·m) < 1/(2·d²), so k/d is a convergent of u/m
// (Legendre), and the rows' remainders and cofactors are the numerators
// and denominators those convergents give. The remainders fall and the
// cofactors grow, so the first row whose remainder is at most bound has
// the smallest cofactor of the rows that could hold it.
constexpr bounded_fraction reconstruct_fraction(uint128 u, uint128 m, uint128 bound) {
  if ((m >> 64) == 0) return reconstruct_word_fraction(u, m, bound);
  uint128 r0 = m;
  uint128 r1 = u;
  // Cofactor magnitudes; their signs alternate, the one of u's row +1.
  uint128 t0 = 0;
  uint128 t1 = 1;
  bool t1_negative = false;
  while (r1 > bound) {
    const uint128 q = r0 / r1;
    const uint128 r = r0 - q * r1;
    // |t| stays below m / bound (|t_k+1|·r_k <= m), so nothing wraps.
    const uint128 t = t0 + q * t1;
    r0 = r1;
    r1 = r;
    t0 = t1;
    t1 = t;
    t1_negative = !t1_negative;
  }
  bounded_fraction f;
  if (t1 > bound) return f;
  const uint128 g = gcd_128(r1, t1);
  f.found = true;
  f.num = r1 / g;
  f.den = t1 / g;
  f.negative = t1_negative && f.num != 0;
  return f;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_FRACTIONS_MODULAR_HPP
