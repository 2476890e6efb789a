// The fraction-free update of the 64- and 128-bit rings, (p x - f y) / d,
// against GMP: the exact quotient wherever it fits the ring, a refusal
// wherever it does not or d does not divide, on operands of every width up
// to the ring's, whose products leave it.

#include "elimination.hpp"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>

namespace {

using exact_linalg::detail::int128;
using exact_linalg::detail::ring_128;
using exact_linalg::detail::ring_64;
using exact_linalg::detail::uint128;

mpz_class big(int128 v) {
  const uint128 m = v < 0 ? -static_cast<uint128>(v) : static_cast<uint128>(v);
  mpz_class z(static_cast<unsigned long>(m >> 64));
  z <<= 64;
  z += static_cast<unsigned long>(static_cast<std::uint64_t>(m));
  return v < 0 ? mpz_class(-z) : z;
}

// The value of z, which fits 128 bits.
int128 narrow(const mpz_class& z) {
  const mpz_class m = abs(z);
  const mpz_class high = m >> 64;
  const mpz_class low = m - (high << 64);
  const uint128 v =
      static_cast<uint128>(mpz_get_ui(high.get_mpz_t())) << 64 | mpz_get_ui(low.get_mpz_t());
  return z < 0 ? -static_cast<int128>(v) : static_cast<int128>(v);
}

// A signed value of 1 to max_bits bits (max_bits <= 127), every eighth
// one of the largest.
int128 random_value(std::mt19937_64& rng, int max_bits) {
  const int bits = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(max_bits));
  uint128 m = (static_cast<uint128>(rng()) << 64 | rng()) >> (128 - bits);
  if (rng() % 8 == 0) m = (uint128{1} << max_bits) - 1 - rng() % 2;
  return rng() % 2 == 0 ? -static_cast<int128>(m) : static_cast<int128>(m);
}

template <class R>
void check_updates(int max_bits, unsigned seed) {
  using value = typename R::value;
  const mpz_class top = mpz_class(1) << static_cast<unsigned long>(max_bits);
  const auto fits = [&](const mpz_class& z) { return abs(z) < top; };
  std::mt19937_64 rng(seed);
  int fitted = 0;
  int refused = 0;
  for (int round = 0; round < 30000; ++round) {
    mpz_class p = big(random_value(rng, max_bits));
    mpz_class x = big(random_value(rng, max_bits));
    mpz_class f = big(random_value(rng, max_bits));
    const mpz_class y = big(random_value(rng, max_bits));
    mpz_class d = big(random_value(rng, max_bits));
    if (round % 3 == 1) {
      // d divides both products, as in elimination: p = d and f = d t, so
      // the quotient is x - t y; the products are wide, the quotient
      // often not.
      const mpz_class t = big(random_value(rng, 8));
      p = d;
      f = d * t;
      if (rng() % 2 == 0) std::swap(p, x);
    } else if (round % 3 == 2) {
      // A divisor that divides: a factor the difference shares with a
      // random number; or, doubled, one whose odd part divides and whose
      // power of two may not.
      d = gcd(p * x - f * y, d);
      if (rng() % 4 == 0) d *= 2;
    }
    if (d == 0 || !fits(d) || !fits(p) || !fits(x) || !fits(f)) continue;
    const mpz_class difference = p * x - f * y;
    SCOPED_TRACE(testing::Message()
                 << "(" << p << " * " << x << " - " << f << " * " << y << ") / " << d);
    value got = 0;
    const auto as_value = [](const mpz_class& z) { return static_cast<value>(narrow(z)); };
    const bool answered = R::update(as_value(p), as_value(x), as_value(f), as_value(y),
                                    R::make_divider(as_value(d)), got);
    if (difference % d != 0) {
      EXPECT_FALSE(answered);
      continue;
    }
    const mpz_class q = difference / d;
    if (fits(q)) {
      ASSERT_TRUE(answered);
      EXPECT_EQ(big(got), q);
      ++fitted;
    } else if (abs(q) > top) {
      EXPECT_FALSE(answered);
      ++refused;
    } else if (answered) {
      EXPECT_EQ(big(got), q);  // -2^(w - 1) may be held
    }
  }
  // Both outcomes occur often, so neither is checked vacuously.
  EXPECT_GT(fitted, 2000);
  EXPECT_GT(refused, 2000);
}

TEST(FractionFreeUpdate, ExactQuotientOrRefusalAgreesWithGmp) {
  {
    SCOPED_TRACE("64 bits");
    check_updates<ring_64>(63, 1);
  }
  {
    SCOPED_TRACE("128 bits");
    check_updates<ring_128>(127, 2);
  }
}

}  // namespace
