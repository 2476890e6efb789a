// dot, and the sums of products under it, agree with GMP where products
// and partial sums leave 64 bits and where partial sums leave every fixed
// width; and the modular machinery those sums rest on.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../fractions/gmp_oracle.hpp"
#include "../fractions/modular.hpp"
#include "products.hpp"
#include "vector.hpp"

namespace {

using exact_linalg::detail::uint128;
using oracle::expected_fields;
using oracle::value;

void expect_part(const fraction& got, const mpq_class& exact) {
  const oracle::fields f = expected_fields(exact);
  const fraction::fields held = got.get_fields();
  EXPECT_EQ(held.n, f.n) << "exact " << exact;
  EXPECT_EQ(held.d, f.d) << "exact " << exact;
}

vector make_vector(const std::vector<cnumber>& entries) {
  vector v(static_cast<long long>(entries.size()));
  for (std::size_t k = 0; k < entries.size(); ++k) v[static_cast<long long>(k)] = entries[k];
  return v;
}

// dot(v, w) against the sum of conj(v_k)·w_k worked out by GMP.
void expect_dot(const vector& v, const vector& w) {
  mpq_class re, im;
  for (long long k = 0; k < v.size(); ++k) {
    const mpq_class p = value(v[k].get_r()), q = value(v[k].get_i());
    const mpq_class r = value(w[k].get_r()), s = value(w[k].get_i());
    re += p * r + q * s;
    im += p * s - q * r;
  }
  const cnumber got = dot(v, w);
  expect_part(got.get_r(), re);
  expect_part(got.get_i(), im);
}

// sum_of_products(a, b) with no conjugate against GMP.
void expect_sum_of_products(const std::vector<cnumber>& a, const std::vector<cnumber>& b) {
  mpq_class re, im;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const mpq_class p = value(a[k].get_r()), q = value(a[k].get_i());
    const mpq_class r = value(b[k].get_r()), s = value(b[k].get_i());
    re += p * r - q * s;
    im += p * s + q * r;
  }
  const cnumber got = exact_linalg::detail::sum_of_products(
      static_cast<long long>(a.size()), [&](long long k) { return a[static_cast<std::size_t>(k)]; },
      [&](long long k) { return b[static_cast<std::size_t>(k)]; });
  expect_part(got.get_r(), re);
  expect_part(got.get_i(), im);
}

long long as_long(const mpz_class& z) { return static_cast<long long>(mpz_get_si(z.get_mpz_t())); }

// Distinct primes of 62 bits, from GMP.
std::vector<long long> primes_62(int count) {
  std::vector<long long> primes;
  mpz_class p = (mpz_class(1) << 61) + 1000;
  for (int k = 0; k < count; ++k) {
    mpz_nextprime(p.get_mpz_t(), p.get_mpz_t());
    primes.push_back(as_long(p));
  }
  return primes;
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

// conj(-2^63·i) is 2^63·i, which has no pair, so the conjugate must not be
// formed before the sum: every part below has a pair unless marked.
TEST(VectorDot, ConjugatesAPartOfMinusTwoToThe63) {
  const fraction min_over_3(LLONG_MIN, 3);  // -2^63/3
  struct row {
    const char* name;
    std::vector<cnumber> v, w;
  };
  const row rows[] = {
      {"-2^63 i by i", {cnumber(0, LLONG_MIN)}, {cnumber(0, 1)}},
      {"-2^63 i by 0", {cnumber(0, LLONG_MIN)}, {cnumber(0, 0)}},
      {"-2^63 i by -1: imaginary -2^63", {cnumber(0, LLONG_MIN)}, {cnumber(-1, 0)}},
      {"-2^63 i by 1: imaginary 2^63, none", {cnumber(0, LLONG_MIN)}, {cnumber(1, 0)}},
      {"-2^63 - 2^63 i by i", {cnumber(LLONG_MIN, LLONG_MIN)}, {cnumber(0, 1)}},
      {"-2^63/3 i by 3i", {cnumber(fraction(0), min_over_3)}, {cnumber(0, 3)}},
      {"-2^63/3 i by 1/3: imaginary 2^63/9, none",
       {cnumber(fraction(0), min_over_3)},
       {cnumber(fraction(1, 3), fraction(0))}},
      {"after a term that fits",
       {cnumber(fraction(1, 5), fraction(2, 7)), cnumber(fraction(0), min_over_3)},
       {cnumber(fraction(3, 11), fraction(-1, 2)), cnumber(0, 3)}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    expect_dot(make_vector(r.v), make_vector(r.w));
  }
}

// Eighteen terms 1/(p·q) over distinct 62-bit primes, added and then
// subtracted: the partial sums' denominators reach 2200 bits, and the
// terms after them decide whether the total has a pair.
TEST(VectorDot, ExactWhereThePartialSumsOutgrowEveryWidth) {
  const std::vector<long long> p = primes_62(36);
  // Where the 36 cancelling terms stand: in the real parts, the imaginary
  // ones (conj(i/p)·(i/q) = 1/(p·q)), or across (conj(1/p)·(i/q) is i/(p·q)).
  enum class place { real, imaginary, across };
  const auto cancelling = [&](place at, std::vector<cnumber>& v, std::vector<cnumber>& w) {
    for (int sign : {1, -1}) {
      for (int k = 0; k < 18; ++k) {
        const fraction x(sign, p[static_cast<std::size_t>(k)]);
        const fraction y(1, p[static_cast<std::size_t>(18 + k)]);
        v.push_back(at == place::imaginary ? cnumber(fraction(0), x) : cnumber(x, fraction(0)));
        w.push_back(at == place::real ? cnumber(y, fraction(0)) : cnumber(fraction(0), y));
      }
    }
  };
  const fraction min(LLONG_MIN);
  const fraction tiny(1, LLONG_MIN);  // -1/2^63
  struct row {
    const char* name;
    std::vector<cnumber> v, w;  // after the cancelling terms
  };
  const row rows[] = {
      {"nothing more: 0", {}, {}},
      {"1/15", {cnumber(fraction(1, 3), fraction(0))}, {cnumber(fraction(1, 5), fraction(0))}},
      {"-2^63 in both parts", {cnumber(min, fraction(0))}, {cnumber(1, 1)}},
      {"2^63 in both parts, none", {cnumber(min, fraction(0))}, {cnumber(-1, -1)}},
      {"-1/2^63 in both parts", {cnumber(tiny, fraction(0))}, {cnumber(1, 1)}},
      {"1/2^63 in both parts, none", {cnumber(tiny, fraction(0))}, {cnumber(-1, -1)}},
      {"conj(-2^63 i)·i is -2^63", {cnumber(fraction(0), min)}, {cnumber(0, 1)}},
      {"a term 1/(p·q) left over, none",
       {cnumber(fraction(1, p[0]), fraction(0))},
       {cnumber(fraction(1, p[1]), fraction(0))}},
      {"(2^63 - 1)/(2^63 - 2) and 2^63 - 1",
       {cnumber(fraction(LLONG_MAX, LLONG_MAX - 1), fraction(0)), cnumber(LLONG_MAX, 0)},
       {cnumber(1, 0), cnumber(0, 1)}},
  };
  for (place at : {place::real, place::imaginary, place::across}) {
    for (const row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.name << ", placed " << static_cast<int>(at));
      std::vector<cnumber> v, w;
      cancelling(at, v, w);
      v.insert(v.end(), r.v.begin(), r.v.end());
      w.insert(w.end(), r.w.begin(), r.w.end());
      expect_dot(make_vector(v), make_vector(w));
    }
  }
}

// Random terms with 62-bit denominators in every part, each met later by
// its negation, so that the partial sums leave 1024 bits, then a few
// terms that fit or do not: the total is their sum.
TEST(VectorDot, AgreesWithGmpWhereThePartialSumsLeave1024Bits) {
  std::mt19937_64 rng(11);
  const auto magnitude = [&](int bits) { return static_cast<long long>(rng() >> (64 - bits)); };
  const auto signed_part = [&](int bits, long long den) {
    const long long n = magnitude(bits);
    return fraction(rng() % 2 ? n : -n, den);
  };
  // A part of a cancelling term: whole or rational, LLONG_MIN now and then.
  const auto big_part = [&] {
    switch (rng() % 6) {
      case 0:
        return fraction(magnitude(63));
      case 1:
        return fraction(LLONG_MIN, magnitude(62) | 1);
      case 2:
        return fraction(1 + magnitude(40), LLONG_MIN);
      default:
        return signed_part(63, 1 + magnitude(62));
    }
  };
  // The leftover terms: small, boundary, or large.
  const std::vector<cnumber> boundary = {
      cnumber(LLONG_MIN, 0),
      cnumber(0, LLONG_MIN),
      cnumber(LLONG_MAX, LLONG_MIN),
      cnumber(fraction(1, LLONG_MIN), fraction(0)),
      cnumber(fraction(0), fraction(LLONG_MIN, LLONG_MAX)),
  };
  int fitting = 0;
  int none = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<cnumber> x, y, v, w;
    const int pairs = 5 + static_cast<int>(rng() % 8);
    for (int k = 0; k < pairs; ++k) {
      x.push_back(cnumber(big_part(), big_part()));
      y.push_back(cnumber(signed_part(62, 1 + magnitude(62)), signed_part(62, 1 + magnitude(62))));
    }
    // conj(x)·y and conj(x)·(-y), with all the first ones first.
    for (int sign : {1, -1}) {
      std::vector<int> order(static_cast<std::size_t>(pairs));
      for (int k = 0; k < pairs; ++k) order[static_cast<std::size_t>(k)] = k;
      std::shuffle(order.begin(), order.end(), rng);
      for (int k : order) {
        v.push_back(x[static_cast<std::size_t>(k)]);
        w.push_back(sign * y[static_cast<std::size_t>(k)]);
      }
    }
    const int leftover = static_cast<int>(rng() % 4);
    for (int k = 0; k < leftover; ++k) {
      switch (rng() % 3) {
        case 0:
          v.push_back(cnumber(signed_part(7, 1 + magnitude(7)), signed_part(7, 1 + magnitude(7))));
          w.push_back(cnumber(signed_part(7, 1 + magnitude(7)), signed_part(7, 1 + magnitude(7))));
          break;
        case 1:
          v.push_back(boundary[rng() % boundary.size()]);
          w.push_back(boundary[rng() % boundary.size()]);
          break;
        default:
          v.push_back(cnumber(big_part(), big_part()));
          w.push_back(cnumber(signed_part(62, 3), fraction(1, 1 + magnitude(62))));
      }
    }
    const vector vv = make_vector(v);
    const vector ww = make_vector(w);
    expect_dot(vv, ww);
    const cnumber got = dot(vv, ww);
    for (const fraction& part : {got.get_r(), got.get_i()}) {
      ++(part.has_value() ? fitting : none);
    }
  }
  EXPECT_GT(fitting, 150);
  EXPECT_GT(none, 150);
}

// The shapes under a matrix product and a trace, which go through the
// same sum: a 1 × 18 row by an 18 × 1 column whose second half negates
// the first, and the diagonal of a 34 × 34 matrix, seventeen 1/p and then
// their negations (17 · 61 bits outgrow 1024).
TEST(SumOfProducts, ExactForRowByColumnAndTraceShapes) {
  const std::vector<long long> p = primes_62(36);
  const auto one_over = [&](std::size_t k) { return fraction(1, p[k]); };
  std::vector<cnumber> row, column;
  for (int sign : {1, -1}) {
    for (std::size_t k = 0; k < 9; ++k) {
      row.push_back(sign * cnumber(one_over(k), one_over(9 + k)));
      column.push_back(cnumber(one_over(18 + k), one_over(27 + k)));
    }
  }
  std::vector<cnumber> diagonal;
  for (int sign : {1, -1}) {
    for (std::size_t k = 0; k < 17; ++k)
      diagonal.push_back(sign * cnumber(one_over(k), one_over(17 + k)));
  }
  // What follows the cancelling terms: one more term of the product, and
  // more diagonal entries.
  struct extra {
    const char* name;
    cnumber a, b;
    std::vector<cnumber> diagonal;
  };
  const fraction min(LLONG_MIN);
  const extra extras[] = {
      {"nothing more: 0", cnumber(0, 0), cnumber(0, 0), {}},
      {"(1/3 + i/5)(2 - i), and their sum",
       cnumber(fraction(1, 3), fraction(1, 5)),
       cnumber(2, -1),
       {cnumber(fraction(1, 3), fraction(1, 5)), cnumber(2, -1)}},
      {"-2^63 in both parts", cnumber(min, min), cnumber(1, 0), {cnumber(min, min)}},
      {"2^63 in both parts, none",
       cnumber(min, min),
       cnumber(-1, 0),
       {cnumber(LLONG_MAX, LLONG_MAX), cnumber(1, 1)}},
      {"1/p + 1/q left over, none",
       cnumber(one_over(0), fraction(0)),
       cnumber(one_over(1), fraction(0)),
       {cnumber(one_over(0), fraction(0)), cnumber(one_over(1), fraction(0))}},
  };
  for (const extra& e : extras) {
    SCOPED_TRACE(e.name);
    std::vector<cnumber> a = row, b = column;
    a.push_back(e.a);
    b.push_back(e.b);
    expect_sum_of_products(a, b);
    std::vector<cnumber> d = diagonal;
    d.insert(d.end(), e.diagonal.begin(), e.diagonal.end());
    expect_sum_of_products(d, std::vector<cnumber>(d.size(), cnumber(1, 0)));
  }
}

// falling_primes walks down the primes below 2^64 with none skipped, and
// is_prime settles the composites that fool Miller and Rabin's test to
// fewer bases.
TEST(Modular, PrimesAgreeWithGmp) {
  using exact_linalg::detail::is_prime;
  const std::uint64_t numbers[] = {0,
                                   1,
                                   2,
                                   3,
                                   4,
                                   37,
                                   41,
                                   1681,
                                   1763,
                                   561,                     // Carmichael
                                   3215031751ULL,           // strong pseudoprime to 2, 3, 5, 7
                                   3825123056546413051ULL,  // to the primes to 23
                                   4294967291ULL * 4294967291ULL,
                                   4294967279ULL * 4294967291ULL,
                                   (std::uint64_t{1} << 63) - 25,
                                   std::uint64_t{1} << 63,
                                   ~std::uint64_t{0} - 58,
                                   ~std::uint64_t{0}};
  for (const std::uint64_t n : numbers) {
    SCOPED_TRACE(n);
    const mpz_class z(std::to_string(n));
    EXPECT_EQ(is_prime(n), mpz_probab_prime_p(z.get_mpz_t(), 40) != 0);
  }
  exact_linalg::detail::falling_primes primes;
  mpz_class before;
  for (int k = 0; k < 100; ++k) {
    SCOPED_TRACE(k);
    const mpz_class p(std::to_string(primes.next()));
    EXPECT_NE(mpz_probab_prime_p(p.get_mpz_t(), 40), 0);
    // No prime between p and the one before it (or 2^64).
    mpz_class after;
    mpz_nextprime(after.get_mpz_t(), p.get_mpz_t());
    if (k == 0) {
      EXPECT_GT(after, mpz_class(1) << 64);
    } else {
      EXPECT_EQ(after, before);
    }
    before = p;
  }
}

// Inverses by Euclid's algorithm, for word primes small and large, at the
// residues whose steps are fewest (1, 2, m - 1) and most (Fibonacci-like).
TEST(Modular, InversesAgreeWithGmp) {
  using exact_linalg::detail::word_modulus;
  const std::uint64_t primes[] = {3,
                                  5,
                                  65537,
                                  (std::uint64_t{1} << 61) - 1,
                                  (std::uint64_t{1} << 63) - 25,
                                  ~std::uint64_t{0} - 58};
  std::mt19937_64 rng(5);
  for (const std::uint64_t m : primes) {
    const word_modulus p(m);
    std::vector<std::uint64_t> xs = {1, 2, m - 1, m - 2, m / 2, 12200160415121876738ULL % m};
    for (int k = 0; k < 200; ++k) xs.push_back(rng() % (m - 1) + 1);
    for (const std::uint64_t x : xs) {
      if (x == 0) continue;
      SCOPED_TRACE(std::to_string(x) + " mod " + std::to_string(m));
      mpz_class expected;
      mpz_invert(expected.get_mpz_t(), mpz_class(std::to_string(x)).get_mpz_t(),
                 mpz_class(std::to_string(m)).get_mpz_t());
      EXPECT_EQ(std::to_string(p.leave(p.inverse(p.enter(x)))), expected.get_str());
    }
  }
}

// Fractions with |n|, d <= 2^63 come back from their residue modulo the
// product of two primes above 2^63.5, at the bounds and at random.
TEST(Modular, ReconstructsEveryFractionWithinTheBounds) {
  using namespace exact_linalg::detail;
  falling_primes primes;
  const word_modulus p1(primes.next());
  const word_modulus p2(primes.next());
  const uint128 m = static_cast<uint128>(p1.modulus()) * p2.modulus();
  const mpz_class big_m =
      mpz_class(std::to_string(p1.modulus())) * mpz_class(std::to_string(p2.modulus()));
  const mpz_class limit = mpz_class(1) << 63;
  const auto residue = [&](const mpz_class& n, const mpz_class& d) {
    mpz_class inverse, u;
    mpz_invert(inverse.get_mpz_t(), d.get_mpz_t(), big_m.get_mpz_t());
    u = n * inverse % big_m;
    if (u < 0) u += big_m;
    const mpz_class high = u >> 64;
    const mpz_class low = u - (high << 64);
    return static_cast<uint128>(mpz_get_ui(high.get_mpz_t())) << 64 | mpz_get_ui(low.get_mpz_t());
  };
  std::vector<std::pair<mpz_class, mpz_class>> cases = {{0, 1},
                                                        {1, 1},
                                                        {-1, 1},
                                                        {limit, 1},
                                                        {-limit, 1},
                                                        {1, limit},
                                                        {-1, limit},
                                                        {limit, limit - 1},
                                                        {-(limit - 1), limit},
                                                        {limit - 1, limit - 2}};
  std::mt19937_64 rng(3);
  for (int k = 0; k < 2000; ++k) {
    const int bits = 1 + static_cast<int>(rng() % 63);
    mpz_class n(std::to_string(rng() >> (64 - bits)));
    mpz_class d(std::to_string((rng() >> (64 - bits)) | 1));
    cases.push_back({rng() % 2 ? n : mpz_class(-n), d});
  }
  for (const auto& [n, d] : cases) {
    SCOPED_TRACE(testing::Message() << n << "/" << d);
    mpq_class exact(n, d);
    exact.canonicalize();
    const bounded_fraction f = reconstruct_fraction(residue(n, d), m, uint128{1} << 63);
    ASSERT_TRUE(f.found);
    const auto as_mpz = [](uint128 v) -> mpz_class {
      return (mpz_class(std::to_string(static_cast<std::uint64_t>(v >> 64))) << 64) +
             mpz_class(std::to_string(static_cast<std::uint64_t>(v)));
    };
    mpq_class got(as_mpz(f.num), as_mpz(f.den));
    if (f.negative) got = -got;
    EXPECT_EQ(got, exact);
    EXPECT_EQ(as_mpz(f.den), exact.get_den());
  }
}

}  // namespace
