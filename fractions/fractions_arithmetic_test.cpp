// Arithmetic, ordering and conversions of fraction, checked against GMP.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>

#include "fractions.hpp"
#include "gmp_oracle.hpp"

namespace {

using oracle::big;
using oracle::expected_fields;
using oracle::fields;
using oracle::ratio;
using oracle::value;

std::string text(const fraction& q) {
  std::ostringstream out;
  out << q;
  return out.str();
}

// Compares the stored fields rather than the value, so reduction and the place of the sign are
// checked as well. Callers also pass results too large for a pair, which makes this the overflow
// check too.
void expect_value(const fraction& q, const mpq_class& v) {
  const fields f = expected_fields(v);
  const fraction::fields held = q.get_fields();
  EXPECT_EQ(held.n, f.n) << "value " << v;
  EXPECT_EQ(held.d, f.d) << "value " << v;
}

// Checks for the one canonical form of "no value", so a result such as 5/0 or -1/0 fails.
void expect_infinite(const fraction& q) {
  EXPECT_EQ(q.get_n(), 1);
  EXPECT_EQ(q.get_d(), 0);
}

// Random 64-bit values of every magnitude, boundaries included.
class RandomValues : public ::testing::Test {
 protected:
  long long next() {
    static const long long edges[] = {0,
                                      1,
                                      -1,
                                      2,
                                      LLONG_MAX,
                                      LLONG_MIN,
                                      LLONG_MAX - 1,
                                      LLONG_MIN + 1,
                                      1LL << 62,
                                      -(1LL << 62),
                                      1LL << 31};
    // One draw in eight comes from the edge list, since random bits would almost never hit a value
    // like LLONG_MIN.
    if (rng() % 8 == 0) return edges[rng() % (sizeof edges / sizeof edges[0])];
    // Drawing the bit length first, from 0 to 64, makes short and long numbers equally frequent;
    // plain 64-bit draws would nearly all be huge.
    const unsigned bits = static_cast<unsigned>(rng() % 65);
    // Length 0 is handled apart because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t raw = bits == 0 ? 0 : rng() >> (64 - bits);
    // ~raw + 1 negates modulo 2^64 without signed overflow: 5 becomes 2^64 - 5, which reads as -5.
    return static_cast<long long>(rng() % 2 ? raw : ~raw + 1);
  }
  fraction next_fraction() {
    // The two draws are separate statements, which fixes their order. As arguments of one call
    // they could be evaluated in either order, and the sequence would differ between compilers.
    const long long a = next();
    long long b = next();
    if (b == 0 && rng() % 4 != 0) b = 1;  // 1/0 now and then
    return fraction(a, b);
  }
  // An unsigned 64-bit number in [2^63, 2^64): at random, a multiple of a
  // field of q (so that a product or quotient can cancel down to a pair), or
  // 2^63 plus a little (so that a sum with a negative q can have one).
  std::uint64_t next_unsigned(const fraction& q) {
    // Every path below returns at least this value, by adding to it, by setting its bit or by
    // choosing a large enough multiple.
    const std::uint64_t top = std::uint64_t{1} << 63;
    const std::uint64_t kind = rng() % 4;
    if (kind == 0) return top + rng() % 1024;
    const long long field = rng() % 2 ? q.get_n() : q.get_d();
    // Negating in unsigned arithmetic gives the magnitude of LLONG_MIN, 2^63, which long long
    // cannot hold.
    const std::uint64_t term =
        field < 0 ? 0 - static_cast<std::uint64_t>(field) : static_cast<std::uint64_t>(field);
    // A term of 0 would divide by zero below, and for 1 every number is a multiple, so both fall
    // back to a random number with the top bit set.
    if (kind == 1 || term < 2) return top | rng();
    // This is 2^63 / term rounded up. For term 3 it gives 3074457345618258603, and three times
    // that is 2^63 + 1, the first multiple in range.
    const std::uint64_t least = (top - 1) / term + 1;  // the multiples are term * [least, most]
    const std::uint64_t most = UINT64_MAX / term;
    if (least > most) return top | rng();
    // The factor never exceeds UINT64_MAX / term, so the product cannot wrap.
    return term * (least + rng() % (most - least + 1));
  }
  // The seed is fixed and GoogleTest builds a new fixture for each test, so every test sees the
  // same values on each run, whichever tests run before it. Adding or removing a draw shifts all
  // later values in that test.
  std::mt19937_64 rng{20261230};
};

TEST_F(RandomValues, ReductionAgreesWithGmp) {
  for (int k = 0; k < 20000; ++k) {
    const long long a = next();
    const long long b = next();
    SCOPED_TRACE(std::to_string(a) + ", " + std::to_string(b));
    // Any numerator over zero must give 1/0, including 0/0.
    if (b == 0) {
      expect_infinite(fraction(a, b));
    } else {
      expect_value(fraction(a, b), ratio(a, b));
    }
  }
}

TEST_F(RandomValues, ArithmeticAgreesWithGmp) {
  for (int k = 0; k < 20000; ++k) {
    const fraction x = next_fraction();
    const fraction y = next_fraction();
    SCOPED_TRACE(text(x) + " and " + text(y));
    // 1/0 on either side absorbs the operation. These pairs must leave the loop before value()
    // because GMP rationals have no zero denominator.
    if (x.get_d() == 0 || y.get_d() == 0) {
      expect_infinite(x + y);
      expect_infinite(x - y);
      expect_infinite(x * y);
      expect_infinite(x / y);
      continue;
    }
    const mpq_class vx = value(x), vy = value(y);
    expect_value(x + y, vx + vy);
    expect_value(x - y, vx - vy);
    expect_value(x * y, vx * vy);
    expect_value(-x, -vx);
    // Division by zero is a GMP error, so vx / vy may be formed only once vy is known to be
    // nonzero.
    if (sgn(vy) == 0) {
      expect_infinite(x / y);
    } else {
      expect_value(x / y, vx / vy);
    }
    // Takes 32 random bits as an int, so negative factors and the whole int range occur.
    const int factor = static_cast<int>(static_cast<std::uint32_t>(rng()));
    expect_value(x * factor, vx * factor);
  }
}

mpq_class exact(std::uint64_t u) {
  mpz_class z;
  // Imports the word from memory in native byte order. The GMP constructors take unsigned long,
  // which has only 32 bits on some platforms.
  mpz_import(z.get_mpz_t(), 1, 1, sizeof u, 0, 0, &u);
  return mpq_class(z);
}

// Applies op to a copy of q and returns it, for the compound assignments.
template <class Op>
fraction assigned(fraction q, Op op) {
  op(q);
  return q;
}

TEST_F(RandomValues, RegressionUnsignedOperandsFromTwoTo63AreExact) {
  // Such an operand used to turn into 1/0 before the operation.
  int with_pair = 0;
  const int rounds = 20000;
  for (int k = 0; k < rounds; ++k) {
    // A sum with such a u has a pair only for a whole x.
    const fraction x = rng() % 4 == 0 ? fraction(next()) : next_fraction();
    // u depends on x: it is often a multiple of one of its fields, so that products and quotients
    // can cancel down into range.
    const std::uint64_t u = next_unsigned(x);
    SCOPED_TRACE(text(x) + " and " + std::to_string(u));
    if (x.get_d() == 0) {
      expect_infinite(x + u);
      expect_infinite(u - x);
      expect_infinite(x * u);
      expect_infinite(u / x);
      continue;
    }
    const mpq_class vx = value(x), vu = exact(u);
    // x / u can stand in the table because u is at least 2^63 and so never zero. u / x is left out
    // and checked separately, since x may be zero.
    const fraction results[] = {x + u, u + x, x - u, u - x, x * u, u * x, x / u};
    const mpq_class expected[] = {vx + vu, vu + vx, vx - vu, vu - vx, vx * vu, vu * vx, vx / vu};
    for (int r = 0; r < 7; ++r) {
      expect_value(results[r], expected[r]);
      with_pair += results[r].has_value();
    }
    if (sgn(vx) == 0) {
      expect_infinite(u / x);
    } else {
      expect_value(u / x, vu / vx);
    }
    // The lambdas work on a copy, so x keeps its value and vx stays right for all four checks.
    expect_value(assigned(x, [u](fraction& q) { q += u; }), vx + vu);
    expect_value(assigned(x, [u](fraction& q) { q -= u; }), vx - vu);
    expect_value(assigned(x, [u](fraction& q) { q *= u; }), vx * vu);
    expect_value(assigned(x, [u](fraction& q) { q /= u; }), vx / vu);
  }
  // Most results have no pair; enough must have one for the test to count.
  EXPECT_GT(with_pair, rounds / 2);
}

// v^k exactly, k >= 0.
mpq_class power(const mpq_class& v, unsigned long k) {
  // Numerator and denominator are set directly without canonicalizing. That is correct because v
  // is in lowest terms, and powers of coprime numbers stay coprime.
  mpq_class r;
  mpz_pow_ui(r.get_num_mpz_t(), v.get_num_mpz_t(), k);
  mpz_pow_ui(r.get_den_mpz_t(), v.get_den_mpz_t(), k);
  return r;
}

TEST_F(RandomValues, PowAbsAndRoundingAgreeWithGmp) {
  for (int k = 0; k < 20000; ++k) {
    const fraction x = next_fraction();
    if (x.get_d() == 0) continue;
    const mpq_class vx = value(x);
    // Exponents run from -70 to 70, past 63, so even a base of 2 leaves the range at both ends.
    const int e = static_cast<int>(rng() % 141) - 70;
    SCOPED_TRACE(text(x) + " ^ " + std::to_string(e));
    if (e < 0 && sgn(vx) == 0) {
      expect_infinite(pow(x, e));
    } else if (e < 0) {
      // The base is nonzero here, so the reciprocal exists; zero to a negative power was taken by
      // the branch above.
      expect_value(pow(x, e), 1 / power(vx, static_cast<unsigned long>(-e)));
    } else {
      expect_value(pow(x, e), power(vx, static_cast<unsigned long>(e)));
    }
    expect_value(abs(x), abs(vx));
    mpz_class whole;
    // The three GMP divisions differ only in rounding: fdiv goes down, cdiv up and tdiv toward
    // zero. GMP keeps the denominator positive, so the sign of the numerator alone decides the
    // direction.
    mpz_fdiv_q(whole.get_mpz_t(), vx.get_num_mpz_t(), vx.get_den_mpz_t());
    expect_value(floor(x), mpq_class(whole));
    mpz_cdiv_q(whole.get_mpz_t(), vx.get_num_mpz_t(), vx.get_den_mpz_t());
    expect_value(ceil(x), mpq_class(whole));
    mpz_tdiv_q(whole.get_mpz_t(), vx.get_num_mpz_t(), vx.get_den_mpz_t());
    expect_value(trunc(x), mpq_class(whole));
    // Halves away from zero: the floor of |x| + 1/2, with the sign of x.
    const mpq_class shifted = abs(vx) + mpq_class(1, 2);
    // For -5/2 the shifted value is 5/2 + 1/2 = 3, its floor is 3, and the sign brings back -3.
    mpz_fdiv_q(whole.get_mpz_t(), shifted.get_num_mpz_t(), shifted.get_den_mpz_t());
    expect_value(round(x), sgn(vx) < 0 ? mpq_class(-whole) : mpq_class(whole));
  }
}

TEST_F(RandomValues, OrderAgreesWithGmpWithOneOverZeroOnTop) {
  for (int k = 0; k < 20000; ++k) {
    const fraction x = next_fraction();
    const fraction y = next_fraction();
    SCOPED_TRACE(text(x) + " and " + text(y));
    int expected = 0;
    if (x.get_d() == 0 || y.get_d() == 0) {
      // Gives 1 when only x is 1/0, -1 when only y is, and 0 when both are, so two such fractions
      // compare equal. This order holds between fractions; against a double 1/0 is unordered.
      expected = (x.get_d() == 0) - (y.get_d() == 0);
    } else {
      expected = cmp(value(x), value(y));
    }
    EXPECT_EQ(x < y, expected < 0);
    EXPECT_EQ(x <= y, expected <= 0);
    EXPECT_EQ(x > y, expected > 0);
    EXPECT_EQ(x >= y, expected >= 0);
    EXPECT_EQ(x == y, expected == 0);
  }
}

TEST_F(RandomValues, QuotientTimesDivisorGivesTheDividendBack) {
  for (int k = 0; k < 20000; ++k) {
    const fraction a = next_fraction();
    const fraction b = next_fraction();
    const fraction q = a / b;
    // Skips quotients without a pair, which covers 1/0 operands and division by zero. For the rest
    // the product must be exactly a, even where multiplying the fields directly would overflow.
    if (q.get_d() == 0) continue;
    SCOPED_TRACE(text(a) + " / " + text(b));
    EXPECT_EQ(q * b, a);
  }
}

// The double nearest v, ties to even, found by testing both neighbours of
// GMP's truncated conversion.
double nearest_double(const mpq_class& v) {
  // GMP truncates, so v lies between this double and its neighbour away from zero, and the nearest
  // double is one of the two.
  const double toward_zero = v.get_d();
  const double away = std::nextafter(toward_zero, sgn(v) < 0 ? -INFINITY : INFINITY);
  const mpq_class below_gap = abs(v - mpq_class(toward_zero));
  const mpq_class above_gap = abs(mpq_class(away) - v);
  // The gaps are exact rationals, so a tie is detected exactly and only a true tie reaches the
  // code below.
  if (below_gap != above_gap) return below_gap < above_gap ? toward_zero : away;
  int exponent = 0;
  const double mantissa = std::frexp(toward_zero, &exponent);
  // Scales the mantissa from [0.5, 1) to a 53-bit integer whose parity is that of the last bit.
  // For v = 2^53 + 3 the lower neighbour 2^53 + 2 gives 2^52 + 1, which is odd, so the result is
  // 2^53 + 4.
  const auto bits = static_cast<long long>(std::ldexp(mantissa, 53));
  return bits % 2 == 0 ? toward_zero : away;
}

TEST_F(RandomValues, ToDoubleRoundsCorrectly) {
  for (int k = 0; k < 20000; ++k) {
    const fraction q = next_fraction();
    if (q.get_d() == 0 || q.get_n() == 0) continue;
    SCOPED_TRACE(text(q));
    EXPECT_EQ(q.to_double(), nearest_double(value(q)));
  }
}

TEST_F(RandomValues, DoublesReadBackThroughAFraction) {
  std::uniform_real_distribution<double> exponent(-60, 62);
  for (int k = 0; k < 20000; ++k) {
    // Magnitudes lie between about 2^-60 and 2^62. From 2^63 upward a positive double has no pair
    // and could not read back.
    const double x = std::exp2(exponent(rng)) * (rng() % 2 ? 1 : -1);
    SCOPED_TRACE(x);
    EXPECT_EQ(fraction(x).to_double(), x);
  }
}

// The exact value of the shortest decimal that reads back as x, from the
// digits std::to_chars writes in scientific form.
mpq_class shortest_decimal_value(double x) {
  char buffer[32];
  const char* end =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
  const std::string written(static_cast<const char*>(buffer), end);
  const std::size_t e = written.find('e');
  std::string digits = written.substr(0, e);
  long exponent = std::stol(written.substr(e + 1));
  const std::size_t point = digits.find('.');
  if (point != std::string::npos) {
    // Dropping the point multiplies the digits by ten for each decimal, so the exponent falls by
    // as many. 4.611686018427388e+18 has 15 decimals and becomes 4611686018427388 times 10^3.
    exponent -= static_cast<long>(digits.size() - point - 1);
    digits.erase(point, 1);
  }
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(exponent)));
  const mpq_class mantissa{mpz_class(digits)};
  // A negative exponent divides by the power of ten, which keeps the value an exact rational.
  return exponent >= 0 ? mpq_class(mantissa * scale) : mpq_class(mantissa / scale);
}

TEST_F(RandomValues, RegressionDoublesFromTwoTo53TakeTheShortestDecimal) {
  // Every double here is whole, and its shortest decimal has a pair.
  for (int k = 0; k < 20000; ++k) {
    // Setting bit 52 puts the 53-bit mantissa in [2^52, 2^53), where it converts to double
    // exactly. Scaled by 2^1 to 2^10, x is a whole number with magnitude from 2^53 to below 2^63.
    const std::uint64_t mantissa = (rng() >> 11) | std::uint64_t{1} << 52;
    const int scale = 1 + static_cast<int>(rng() % 10);
    const double x = std::ldexp(static_cast<double>(mantissa), scale) * (rng() % 2 ? 1 : -1);
    SCOPED_TRACE(text(fraction(mantissa)) + " * 2^" + std::to_string(scale));
    expect_value(fraction(x), shortest_decimal_value(x));
  }
}

// n is the shortest decimal written as an integer, not the binary value: 0x1p56 is
// 72057594037927936, but its row expects 72057594037927940, which reads back as the same double.
struct whole_double_case {
  double x;
  long long n;
};

TEST(FractionFromDouble, RegressionLargeDoublesTakeTheShortestDecimalInEitherForm) {
  // Where to_chars's shorter text was the fixed form, the fraction used to
  // take its digits: every digit of the binary value.
  const whole_double_case cases[] = {
      {155467310337712992.0, 155467310337713000},  // fixed form the shorter
      {-155467310337712992.0, -155467310337713000},
      {0x1p56, 72057594037927940},
      {0x1p63 - 1024, 9223372036854775000},
      {0x1p53 + 2, 9007199254740994},            // every digit needed
      {1.234567890123e18, 1234567890123000000},  // scientific form the shorter
      {-1.234567890123e18, -1234567890123000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const fraction q(c.x);
    EXPECT_EQ(q.get_n(), c.n);
    EXPECT_EQ(q.get_d(), 1);
    // Also holds the handwritten numbers against shortest_decimal_value, so a mistake in that
    // helper would show here.
    expect_value(q, shortest_decimal_value(c.x));
  }
  // Its shortest decimal, -9223372036854776000, has no pair: x itself.
  EXPECT_EQ(fraction(-0x1p63), fraction(LLONG_MIN));
}

struct double_case {
  double x;
  long long n, d;
};

TEST(FractionFromDouble, TakesTheShortestDecimalOrTheNearestFraction) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Values too large for a pair, NaN and the infinities become 1/0, but tiny ones do not: 1e-19
  // goes to 1/LLONG_MAX, the smallest positive pair, and 1e-300 to 0, which is nearer. Negative
  // zero gives plain 0/1.
  const double_case cases[] = {
      {0.1, 1, 10},
      {0.75, 3, 4},
      {-2.5, 5, -2},
      {1e-05, 1, 100000},
      {-0.0, 0, 1},
      {0.0, 0, 1},
      {3.0, 3, 1},
      {123456.789, 123456789, 1000},
      {1e18, 1000000000000000000, 1},
      {0x1p62, 4611686018427388000, 1},  // 4.611686018427388e+18
      {-0x1p63, LLONG_MIN, 1},
      {0x1p63, 1, 0},
      {1e300, 1, 0},
      {nan, 1, 0},
      {inf, 1, 0},
      {-inf, 1, 0},
      {1e-18, 1, 1000000000000000000},
      // Shortest decimals with no 64-bit pair: the nearest fraction.
      {1e-19, 1, LLONG_MAX},
      {3e-19, 1, 3333333333333333416},
      {7.7e-19, 7, 9090909090909090395},
      {1.2345678901234567e-3, 5693439477681745, 1LL << 62},
      {1e-300, 0, 1},
      {5e-324, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const fraction q(c.x);
    EXPECT_EQ(q.get_n(), c.n);
    EXPECT_EQ(q.get_d(), c.d);
    // Starts from an unrelated value, so a field that the assignment failed to overwrite would
    // show.
    fraction assigned(9, 7);
    assigned = c.x;
    EXPECT_EQ(assigned, q);
  }
  EXPECT_TRUE(fraction(3, 4) == 0.75);
  EXPECT_TRUE(fraction(1, 10) == 0.1);
  // The shortest decimal of 1.0 / 3 is 0.3333333333333333, slightly below one third, so the two
  // differ although 1/10 equals 0.1.
  EXPECT_TRUE(fraction(1, 3) != 1.0 / 3);
  EXPECT_FALSE((std::is_convertible_v<double, fraction>));
}

TEST(FractionToDouble, RoundsHalfwayCasesToEven) {
  // From 2^53 on doubles are 2 apart, so odd whole numbers just above it lie exactly halfway: 2^53
  // + 1 goes down to 2^53 and 2^53 + 3 up to 2^53 + 4, each time to the even mantissa.
  const long long two53 = 1LL << 53;
  struct {
    fraction q;
    double expected;
  } const cases[] = {
      {fraction(two53 + 1), 0x1p53},     {fraction(two53 + 3), 0x1p53 + 4},
      {fraction(-(two53 + 1)), -0x1p53}, {fraction(LLONG_MAX), 0x1p63},
      {fraction(LLONG_MIN), -0x1p63},    {fraction(1, LLONG_MIN), -0x1p-63},
      {fraction(two53 + 1, 2), 0x1p52},  {fraction(LLONG_MAX, LLONG_MAX - 1), 1.0},
      {fraction(1, 3), 1.0 / 3},         {fraction(), 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text(c.q));
    EXPECT_EQ(c.q.to_double(), c.expected);
  }
  // 1/0 converts to NaN, not infinity. It needs isnan because NaN compares unequal even to itself.
  EXPECT_TRUE(std::isnan(fraction(1, 0).to_double()));
}

TEST(FractionArithmetic, StaysExactWhereANaiveIntermediateOverflows) {
  // Cross-multiplying this value with itself gives the numerator 2^64 + 4, beyond 64 bits,
  // although the reduced sum is just 2^62 + 1.
  const fraction half_big((1LL << 62) + 1, 2);
  EXPECT_EQ(half_big + half_big, fraction((1LL << 62) + 1));
  EXPECT_EQ(fraction(LLONG_MAX, 3) * fraction(3, LLONG_MAX), fraction(1));
  EXPECT_EQ(fraction(LLONG_MIN) / fraction(LLONG_MIN), fraction(1));
  EXPECT_EQ(fraction(LLONG_MAX) - fraction(LLONG_MAX), fraction(0));
  EXPECT_EQ(fraction(LLONG_MIN) + fraction(LLONG_MAX), fraction(-1));
  EXPECT_EQ(fraction(1, LLONG_MAX) + fraction(1, LLONG_MAX - 1),
            fraction(1, 0));  // the denominator needs 126 bits
  EXPECT_EQ(-fraction(LLONG_MIN), fraction(1, 0));
  EXPECT_EQ(-fraction(1, 0), fraction(1, 0));
  EXPECT_EQ(fraction(1, 0) - fraction(1, 0), fraction(1, 0));
  // Zero does not cancel the no-value state: 0 * 1/0 stays 1/0.
  EXPECT_EQ(fraction(0) * fraction(1, 0), fraction(1, 0));
}

TEST(FractionHash, AgreesWithEquality) {
  const std::hash<fraction> h;
  // Equal fractions must hash alike or unordered containers would keep duplicates. This relies on
  // every way of writing a value, sign included, reducing to one stored pair.
  EXPECT_EQ(h(fraction(2, 4)), h(fraction(-1, -2)));
  EXPECT_EQ(h(fraction(1, -2)), h(fraction(-3, 6)));
  std::unordered_set<fraction> set{fraction(1, 2), fraction(2, 4), fraction(3), fraction(6, 2)};
  // 2/4 repeats 1/2 and 6/2 repeats 3, so two elements remain.
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
