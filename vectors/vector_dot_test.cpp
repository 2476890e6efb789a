// dot agrees with GMP on random vectors whose products and partial sums
// leave 64 bits.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "../fractions/gmp_oracle.hpp"
#include "vector.hpp"

namespace {

using oracle::expected_fields;
using oracle::value;

void expect_part(const fraction& got, const mpq_class& exact) {
  const oracle::fields f = expected_fields(exact);
  const fraction::fields held = got.get_fields();
  EXPECT_EQ(held.n, f.n) << "exact " << exact;
  EXPECT_EQ(held.d, f.d) << "exact " << exact;
}

TEST(VectorDot, AgreesWithGmpOnEveryMagnitude) {
  std::mt19937_64 rng(7);
  const auto whole = [&](int bits) {
    const std::uint64_t raw = rng() >> (64 - bits);
    return static_cast<long long>(rng() % 2 ? raw : ~raw + 1);
  };
  int fitting = 0;
  for (int k = 0; k < 3000; ++k) {
    const long long length = static_cast<long long>(rng() % 9);
    const int bits = 1 + static_cast<int>(rng() % 62);
    const bool rational = rng() % 2 == 0;
    vector v(length);
    vector w(length);
    mpq_class re, im;
    for (long long j = 0; j < length; ++j) {
      const auto part = [&] {
        const long long den = rational ? (whole(bits / 4 + 1) | 1) : 1;
        return fraction(whole(bits), den);
      };
      v[j] = cnumber(part(), part());
      w[j] = cnumber(part(), part());
      const mpq_class p = value(v[j].get_r()), q = value(v[j].get_i());
      const mpq_class r = value(w[j].get_r()), s = value(w[j].get_i());
      re += p * r + q * s;
      im += p * s - q * r;
    }
    SCOPED_TRACE(k);
    const cnumber got = dot(v, w);
    expect_part(got.get_r(), re);
    expect_part(got.get_i(), im);
    fitting += expected_fields(re).d != 0;
  }
  EXPECT_GT(fitting, 1000);
}

}  // namespace
