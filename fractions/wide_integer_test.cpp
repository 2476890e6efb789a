// The wide whole numbers, both forms, checked against GMP on operands of
// every length up to the width, with limbs chosen to make carries, borrows
// and results one limb past the width.

#include "wide_integer.hpp"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using exact_linalg::detail::uint128;
using exact_linalg::detail::wide_int;
using exact_linalg::detail::wide_uint;

mpz_class from_limbs(const std::uint64_t* limb, int n) {
  mpz_class z;
  if (n > 0)
    mpz_import(z.get_mpz_t(), static_cast<std::size_t>(n), -1, sizeof(std::uint64_t), 0, 0, limb);
  return z;
}

mpz_class from_128(uint128 v) {
  const std::uint64_t limb[2] = {static_cast<std::uint64_t>(v),
                                 static_cast<std::uint64_t>(v >> 64)};
  return from_limbs(limb, 2);
}

template <int L>
mpz_class value(const wide_int<L>& v) {
  const mpz_class z = from_limbs(v.limb, v.size);
  return v.negative ? mpz_class(-z) : z;
}

template <int L>
mpz_class value(const wide_uint<L>& v) {
  return from_limbs(v.limb, L);
}

// Whether the representation is canonical: no zero top limb, no -0.
template <int L>
bool canonical(const wide_int<L>& v) {
  return v.size >= 0 && v.size <= L && (v.size == 0 ? !v.negative : v.limb[v.size - 1] != 0);
}

// Limbs that make carries and borrows: all ones, a lone top bit, 1, or
// random.
std::uint64_t limb_of(std::mt19937_64& rng) {
  switch (rng() % 5) {
    case 0:
      return ~std::uint64_t{0};
    case 1:
      return std::uint64_t{1} << 63;
    case 2:
      return 1;
    default:
      return rng();
  }
}

// A number of 0 to max_limbs limbs, the top one nonzero.
template <int L>
wide_int<L> random_int(std::mt19937_64& rng, int max_limbs) {
  wide_int<L> v;
  v.size = static_cast<int>(rng() % static_cast<std::uint64_t>(max_limbs + 1));
  for (int k = 0; k < v.size; ++k) v.limb[k] = limb_of(rng);
  if (v.size > 0 && v.limb[v.size - 1] == 0) v.limb[v.size - 1] = 1;
  v.negative = v.size > 0 && rng() % 2 == 0;
  return v;
}

template <int L>
wide_uint<L> random_uint(std::mt19937_64& rng, int max_limbs) {
  wide_uint<L> v;
  const int n = static_cast<int>(rng() % static_cast<std::uint64_t>(max_limbs + 1));
  for (int k = 0; k < n; ++k) v.limb[k] = limb_of(rng);
  return v;
}

template <int L>
bool fits(const mpz_class& z) {
  return mpz_sizeinbase(z.get_mpz_t(), 2) <= static_cast<std::size_t>(64 * L) || z == 0;
}

// Sums and products of the signed form, at a small width where results
// overflow often and at the width that finishes eliminations.
template <int L>
void check_signed(unsigned seed) {
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 4000; ++round) {
    const wide_int<L> a = random_int<L>(rng, L);
    const wide_int<L> b = random_int<L>(rng, round % 2 == 0 ? L : 2);
    const mpz_class x = value(a);
    const mpz_class y = value(b);
    SCOPED_TRACE(testing::Message() << "a = " << x << ", b = " << y);

    wide_int<L> sum;
    const mpz_class exact_sum = x + y;
    ASSERT_EQ(add_signed(a, b, sum), fits<L>(exact_sum));
    if (fits<L>(exact_sum)) {
      EXPECT_EQ(value(sum), exact_sum);
      EXPECT_TRUE(canonical(sum));
    }

    wide_int<L> product;
    const mpz_class exact_product = x * y;
    ASSERT_EQ(multiply_signed(a, b, product), fits<L>(exact_product));
    if (!fits<L>(exact_product)) continue;
    EXPECT_EQ(value(product), exact_product);
    EXPECT_TRUE(canonical(product));
  }
}

TEST(WideInt, SumsAndProductsAgreeWithGmp) {
  check_signed<3>(1);
  check_signed<36>(2);
}

// num / den in lowest terms where both terms fit 64 bits; where the
// expansion stops, a reduced term is 2^64 or more.
TEST(WideInt, LowestTermsAreTheReducedQuotientOrRefused) {
  using big = wide_int<36>;
  std::mt19937_64 rng(3);
  for (int round = 0; round < 3000; ++round) {
    // A reduced p / q times a common factor g of up to 12 limbs.
    const int bits = 1 + static_cast<int>(rng() % 66);
    const auto term = [&] {
      uint128 v = (static_cast<uint128>(rng()) << 64 | rng()) >> (128 - bits);
      return v == 0 ? uint128{1} : v;
    };
    const big p = big::of(rng() % 2 == 0, term());
    const big q = big::of(false, term());
    const big g = random_int<36>(rng, 12);
    if (g.size == 0) continue;
    big num;
    big den;
    ASSERT_TRUE(multiply_signed(p, g, num));
    ASSERT_TRUE(multiply_signed(q, g, den));
    const mpq_class exact(value(num), value(den));
    mpq_class reduced = exact;
    reduced.canonicalize();
    SCOPED_TRACE(testing::Message() << "quotient " << reduced);
    uint128 rp = 0;
    uint128 rq = 0;
    const mpz_class limit = mpz_class(1) << 64;
    const bool small = abs(reduced.get_num()) < limit && reduced.get_den() < limit;
    const bool found = lowest_terms(num, den, rp, rq);
    if (small) {
      ASSERT_TRUE(found);
    }
    if (found) {
      EXPECT_EQ(from_128(rp), abs(reduced.get_num()));
      EXPECT_EQ(from_128(rq), reduced.get_den());
    }
  }
}

// The fixed form: sums and products that report overflow, differences,
// division with remainder and the gcd.
TEST(WideUint, ArithmeticAgreesWithGmp) {
  constexpr int L = 4;
  std::mt19937_64 rng(4);
  for (int round = 0; round < 4000; ++round) {
    const wide_uint<L> a = random_uint<L>(rng, L);
    const wide_uint<L> b = random_uint<L>(rng, round % 3 == 0 ? 1 : L);
    const mpz_class x = value(a);
    const mpz_class y = value(b);
    SCOPED_TRACE(testing::Message() << "a = " << x << ", b = " << y);

    wide_uint<L> sum;
    ASSERT_EQ(add(a, b, sum), fits<L>(x + y));
    if (fits<L>(x + y)) {
      EXPECT_EQ(value(sum), x + y);
    }
    wide_uint<L> product;
    ASSERT_EQ(multiply(a, b, product), fits<L>(x * y));
    if (fits<L>(x * y)) {
      EXPECT_EQ(value(product), x * y);
    }
    EXPECT_EQ(compare(a, b), cmp(x, y) < 0 ? -1 : (cmp(x, y) > 0 ? 1 : 0));
    if (x >= y) {
      EXPECT_EQ(value(a - b), x - y);
    }
    EXPECT_EQ(value(gcd(a, b)), gcd(x, y));
    if (y != 0) {
      wide_uint<L> q;
      wide_uint<L> rest;
      divide(a, b, q, rest);
      EXPECT_EQ(value(q), x / y);
      EXPECT_EQ(value(rest), x % y);
      EXPECT_EQ(value(quotient(a, b)), x / y);
    }
  }
}

}  // namespace
