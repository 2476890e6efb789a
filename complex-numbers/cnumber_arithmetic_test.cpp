// Every part of + - * / is exact whenever it has a 64-bit pair: checked
// against GMP on operands of every magnitude, and on the families where
// textbook intermediates leave 64 bits although the answer fits.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "../fractions/gmp_oracle.hpp"
#include "cnumber.hpp"

namespace {

using oracle::expected_fields;
using oracle::fields;
using oracle::value;

struct exact_complex {
  mpq_class re, im;
};

exact_complex value_of(const cnumber& z) { return {value(z.get_r()), value(z.get_i())}; }

exact_complex times(const exact_complex& a, const exact_complex& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

exact_complex over(const exact_complex& a, const exact_complex& b) {
  const mpq_class norm = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / norm, (a.im * b.re - a.re * b.im) / norm};
}

std::string text(const cnumber& z) {
  std::ostringstream out;
  out << z;
  return out.str();
}

// Counts the parts that differ from the exact answer's fields; a part with
// no 64-bit pair must be 1/0, and one with a pair exactly it.
class ExactParts : public ::testing::Test {
 protected:
  void check(const fraction& got, const mpq_class& exact) {
    const fields f = expected_fields(exact);
    const fraction::fields held = got.get_fields();
    ++parts;
    if (f.d != 0) ++fitting;
    if (held.n != f.n || held.d != f.d) {
      ++wrong;
      ADD_FAILURE() << "got " << got << ", exact " << exact;
    }
  }
  void check(const cnumber& got, const exact_complex& exact) {
    check(got.get_r(), exact.re);
    check(got.get_i(), exact.im);
  }
  void TearDown() override {
    std::printf("%lld parts, %lld with a 64-bit pair, %lld not exact\n", parts, fitting, wrong);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(fitting, parts / 4) << "the operands should mostly give parts that fit";
  }

  // An integer of uniform bit length 0..bits, either sign.
  long long whole(int bits) {
    const int length = static_cast<int>(rng() % static_cast<unsigned>(bits + 1));
    const std::uint64_t raw = length == 0 ? 0 : rng() >> (64 - length);
    return static_cast<long long>(rng() % 2 ? raw : ~raw + 1);
  }
  fraction part(int bits, bool with_denominator) {
    if (!with_denominator) return fraction(whole(bits));
    long long d = whole(bits);
    if (d == 0) d = 1;
    return fraction(whole(bits), d);
  }
  cnumber number(int bits, bool with_denominator) {
    return cnumber(part(bits, with_denominator), part(bits, with_denominator));
  }
  // An unsigned 64-bit number in [2^63, 2^64): 2^63 plus a little (so that
  // a sum with a real part below -1024 has a pair), at random, or a multiple
  // of the parts' denominators or of z's norm (so that a product or a
  // quotient can cancel down to pairs).
  std::uint64_t next_unsigned(const cnumber& z) {
    const std::uint64_t top = std::uint64_t{1} << 63;
    std::uint64_t term = 0;
    const std::uint64_t kind = rng() % 4;
    if (kind == 0) return top + rng() % 1024;
    if (kind == 2) {
      const mpz_class both = lcm(value(z.get_r()).get_den(), value(z.get_i()).get_den());
      if (both < top) term = both.get_ui();
    } else if (kind == 3) {
      const mpq_class n = value(z.get_r()) * value(z.get_r()) + value(z.get_i()) * value(z.get_i());
      if (n.get_num() < top) term = n.get_num().get_ui();
    }
    if (term < 2) return top | rng();
    const std::uint64_t least = (top - 1) / term + 1;  // the multiples are term * [least, most]
    const std::uint64_t most = UINT64_MAX / term;
    return term * (least + rng() % (most - least + 1));
  }

  std::mt19937_64 rng{20261231};
  long long parts = 0, fitting = 0, wrong = 0;
};

TEST_F(ExactParts, ArithmeticOnWholePartsOfEveryLength) {
  for (int k = 0; k < 20000; ++k) {
    const cnumber a = number(62, false);
    const cnumber b = number(62, false);
    SCOPED_TRACE(text(a) + " and " + text(b));
    const exact_complex x = value_of(a), y = value_of(b);
    check(a + b, {x.re + y.re, x.im + y.im});
    check(a - b, {x.re - y.re, x.im - y.im});
    check(a * b, times(x, y));
    if (b != 0) check(a / b, over(x, y));
  }
}

TEST_F(ExactParts, ArithmeticOnFractionParts) {
  for (int k = 0; k < 20000; ++k) {
    const int bits = 1 + static_cast<int>(rng() % 40);
    const cnumber a = number(bits, true);
    const cnumber b = number(bits, true);
    SCOPED_TRACE(text(a) + " and " + text(b));
    const exact_complex x = value_of(a), y = value_of(b);
    check(a * b, times(x, y));
    check(a * b.get_r(), {x.re * y.re, x.im * y.re});
    if (b != 0) check(a / b, over(x, y));
  }
}

TEST_F(ExactParts, RegressionQuotientOfAProductGivesTheFactorBack) {
  // (w v) / w with parts below 2^31 used to give 1/0 in every part.
  for (int k = 0; k < 5000; ++k) {
    const cnumber v = number(31, false);
    const cnumber w = number(31, false);
    if (w == 0) continue;
    SCOPED_TRACE(text(v) + " and " + text(w));
    const cnumber back = (w * v) / w;
    check(back, value_of(v));
    EXPECT_EQ(back, v);
  }
}

TEST_F(ExactParts, RegressionCancellingCrossTermsKeepTheRealPart) {
  // (x + yi)(y + (x+1)i) has the real part -y; its products leave 64 bits.
  for (int k = 0; k < 5000; ++k) {
    const long long x = whole(40);
    const long long y = whole(40);
    const cnumber product = cnumber(x, y) * cnumber(y, x + 1);
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    check(product, times(value_of(cnumber(x, y)), value_of(cnumber(y, x + 1))));
    EXPECT_EQ(product.get_r(), fraction(-y));
  }
}

mpq_class exact(std::uint64_t u) {
  mpz_class z;
  mpz_import(z.get_mpz_t(), 1, 1, sizeof u, 0, 0, &u);
  return mpq_class(z);
}

TEST_F(ExactParts, RegressionUnsignedOperandsFromTwoTo63AreExact) {
  // Such an operand used to turn into 1/0 before the operation.
  for (int k = 0; k < 10000; ++k) {
    const cnumber a = number(1 + static_cast<int>(rng() % 62), rng() % 2 == 0);
    const std::uint64_t u = next_unsigned(a);
    SCOPED_TRACE(text(a) + " and " + std::to_string(u));
    const exact_complex x = value_of(a);
    const mpq_class v = exact(u);
    check(a + u, {x.re + v, x.im});
    check(u + a, {x.re + v, x.im});
    check(a - u, {x.re - v, x.im});
    check(u - a, {v - x.re, -x.im});
    check(a * u, {x.re * v, x.im * v});
    check(u * a, {x.re * v, x.im * v});
    check(a / u, {x.re / v, x.im / v});
    if (a != 0) check(u / a, over({v, 0}, x));
    cnumber b = a;
    b *= u;
    check(b, {x.re * v, x.im * v});
    b = a;
    b -= u;
    check(b, {x.re - v, x.im});
  }
}

TEST(CnumberArithmetic, RegressionLongLongPartsAreTakenExactly) {
  const cnumber z(5000000000LL, -7LL);
  EXPECT_EQ(z.get_r(), fraction(5000000000LL));
  EXPECT_EQ(z.get_i(), fraction(-7));
  EXPECT_EQ(cnumber(UINT64_MAX, 0u).get_r(), fraction(1, 0));
}

}  // namespace
