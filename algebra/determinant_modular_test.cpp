// Determinants modulo word primes past the fraction-free sizes: the edges
// of the 64-bit range, a prime the determinant equals, Gaussian parts, and
// small determinants of large matrices that Hadamard's bound must prove;
// and the 64-bit elimination of small whole matrices held against them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "algebra.hpp"

namespace {

using exact_linalg::detail::fraction_free_determinant_limit;

const long long n = fraction_free_determinant_limit + 1;

// The identity with its top-left 2 x 2 block [[a, b], [c, d]] (determinant
// a d - b c) and the entry (n - 1, n - 1) set to e.
matrix with_block(const cnumber& a, const cnumber& b, const cnumber& c, const cnumber& d,
                  const cnumber& e = cnumber(1, 0)) {
  matrix m = identity(n);
  m.set_entry(0, 0, a);
  m.set_entry(0, 1, b);
  m.set_entry(1, 0, c);
  m.set_entry(1, 1, d);
  m.set_entry(n - 1, n - 1, e);
  return m;
}

TEST(ModularDeterminant, RegressionEdgesOfTheRange) {
  const std::uint64_t first_prime = exact_linalg::detail::prime_walk(false).next().mod.modulus();
  const auto c = static_cast<long long>(0 - first_prime);
  const struct {
    const char* name;
    matrix m;
    cnumber det;
  } cases[] = {
      {"-2^63", with_block(LLONG_MIN, 0, 0, 1), cnumber(LLONG_MIN, 0)},
      {"2^63 has no pair", with_block(1LL << 62, 0, 0, 2), cnumber(fraction(1, 0), fraction())},
      {"the first prime, 2^64 - c: no pair", with_block(1LL << 32, c, 1, 1LL << 32),
       cnumber(fraction(1, 0), fraction())},
      {"2^64 - c over 4: no pair", with_block(1LL << 32, c, 1, 1LL << 32, fraction(1, 4)),
       cnumber(fraction(1, 0), fraction())},
      {"-1/2^63", with_block(fraction(1, LLONG_MIN), 0, 0, 1), cnumber(fraction(1, LLONG_MIN), 0)},
      {"(2^63 - 1)/2^62: products past 64 bits cancel",
       with_block(fraction(LLONG_MAX, 1LL << 31), 0, 0, fraction(1, 1LL << 31)),
       cnumber(fraction(LLONG_MAX, 1LL << 62), 0)},
      {"Gaussian: (1 + i)(1 - i) 2^62 = 2^63 real, no pair; 0 imaginary",
       with_block(cnumber(1, 1), 0, 0, cnumber(1, -1), cnumber(1LL << 62, 0)),
       cnumber(fraction(1, 0), fraction())},
      {"Gaussian: i 2^62 (1 + i)", with_block(cnumber(0, 1LL << 62), 0, 0, cnumber(1, 1)),
       cnumber(-(1LL << 62), 1LL << 62)},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const cnumber d = determinant(t.m);
    EXPECT_EQ(d.get_r().get_fields().n, t.det.get_r().get_fields().n);
    EXPECT_EQ(d.get_r().get_fields().d, t.det.get_r().get_fields().d);
    EXPECT_EQ(d.get_i().get_fields().n, t.det.get_i().get_fields().n);
    EXPECT_EQ(d.get_i().get_fields().d, t.det.get_i().get_fields().d);
  }
}

// Row operations by +-1 on the identity: determinant 1 however large the
// entries grow, which takes Hadamard's bound over many primes to prove;
// then one row doubled.
TEST(ModularDeterminant, UnimodularMatricesOfManySizes) {
  std::mt19937_64 rng(21);
  for (const long long size : {17LL, 40LL, 80LL}) {
    SCOPED_TRACE(size);
    matrix u = identity(size);
    for (long long step = 0; step < 4 * size; ++step) {
      const auto i = static_cast<long long>(rng() % static_cast<std::uint64_t>(size));
      const auto j = static_cast<long long>(rng() % static_cast<std::uint64_t>(size));
      if (i == j) continue;
      const long long f = rng() % 2 ? 1 : -1;
      for (long long k = 0; k < size; ++k)
        u.set_entry(i, k, u.get_entry(i, k) + f * u.get_entry(j, k));
    }
    EXPECT_EQ(determinant(u), cnumber(1, 0));
    for (long long k = 0; k < size; ++k) u.set_entry(0, k, 2 * u.get_entry(0, k));
    EXPECT_EQ(determinant(u), cnumber(2, 0));
    for (long long k = 0; k < size; ++k) u.set_entry(1, k, u.get_entry(0, k));
    EXPECT_EQ(determinant(u), cnumber(0, 0));
  }
}

// Singular matrices whose determinant the rank's certificate proves 0: a
// product of 20 x 10 and 10 x 20 rectangles of 60-bit entries (Hadamard's
// bound on det past 1200 bits), real and times 1 + i. The determinant
// equal to the first prime, 0 modulo it (RegressionEdgesOfTheRange), is
// the candidate 0 turned down.
TEST(ModularDeterminant, SingularMatricesByTheRanksCertificate) {
  std::mt19937_64 rng(8);
  const long long size = 20;
  const long long inner = 10;
  std::vector<std::vector<long long>> left(size, std::vector<long long>(inner));
  std::vector<std::vector<long long>> right(inner, std::vector<long long>(size));
  for (auto& row : left) {
    for (auto& e : row) e = static_cast<long long>(rng() >> 4) - (1LL << 59);
  }
  for (auto& row : right) {
    for (auto& e : row) e = static_cast<long long>(rng() % 3) - 1;
  }
  for (const cnumber& unit : {cnumber(1, 0), cnumber(1, 1)}) {
    matrix product(size, size);
    for (long long i = 0; i < size; ++i) {
      for (long long j = 0; j < size; ++j) {
        long long sum = 0;
        for (long long k = 0; k < inner; ++k) {
          sum += left[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *
                 right[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
        }
        product.set_entry(i, j, cnumber(sum, 0) * unit);
      }
    }
    EXPECT_EQ(determinant(product), cnumber(0, 0));
  }
}

// The 64-bit elimination of small real matrices against the modular
// determinant. Hadamard matrices reach Hadamard's bound, so scaled ones sit
// on either side of the width where no step is checked: 80 H_8 has
// determinant 80^8 2^12, below 2^63, with its bound just under; 85 H_8 has
// 85^8 2^12, past 2^63, with its bound just over.
TEST(WholeDeterminant, AgreesWithThePrimesOnBothSidesOfTheBound) {
  const auto hadamard = [](long long scale, bool shuffled) {
    matrix h(8, 8);
    for (long long i = 0; i < 8; ++i) {
      for (long long j = 0; j < 8; ++j) {
        // Rows 5, 6, 7 in the order 6, 7, 5 where shuffled: the
        // elimination meets a zero pivot and swaps once.
        constexpr long long order[] = {0, 1, 2, 3, 4, 6, 7, 5};
        const long long row = shuffled ? order[i] : i;
        h.set_entry(
            i, j,
            __builtin_popcountll(static_cast<std::uint64_t>(row & j)) % 2 != 0 ? -scale : scale);
      }
    }
    return h;
  };
  std::vector<std::pair<std::string, matrix>> cases;
  for (const long long scale : {1LL, 80LL, 85LL, 1LL << 20}) {
    for (const bool shuffled : {false, true}) {
      cases.emplace_back("H_8 times " + std::to_string(scale) + (shuffled ? ", rows turned" : ""),
                         hadamard(scale, shuffled));
    }
  }
  // Random ones from 5 x 5 to 16 x 16, entries of up to 72 / size bits
  // (determinants about 64 bits, some above), signs and even pivots mixed,
  // some with a repeated row.
  std::mt19937_64 rng(5);
  for (int t = 0; t < 300; ++t) {
    const long long size = 5 + static_cast<long long>(rng() % 12);
    const int bits = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(72 / size));
    matrix m(size, size);
    for (long long i = 0; i < size; ++i) {
      for (long long j = 0; j < size; ++j) {
        const auto v = static_cast<long long>(rng() % (std::uint64_t{1} << bits));
        m.set_entry(i, j, rng() % 2 != 0 ? -v : v);
      }
    }
    if (t % 7 == 0) {
      for (long long j = 0; j < size; ++j) m.set_entry(size - 1, j, m.get_entry(0, j));
    }
    cases.emplace_back("random " + std::to_string(size) + " x " + std::to_string(size) + ", " +
                           std::to_string(bits) + "-bit entries",
                       std::move(m));
  }
  // Up to 4 x 4, rows with denominators: each row is cleared by its
  // multiple, and the last pivot divided by them one at a time.
  for (int t = 0; t < 100; ++t) {
    const long long size = 1 + static_cast<long long>(rng() % 4);
    matrix m(size, size);
    for (long long i = 0; i < size; ++i) {
      for (long long j = 0; j < size; ++j) {
        const auto p = static_cast<long long>(rng() % 19) - 9;
        m.set_entry(i, j, fraction(p, static_cast<long long>(1 + rng() % 9)));
      }
    }
    cases.emplace_back("rational " + std::to_string(size) + " x " + std::to_string(size),
                       std::move(m));
  }
  const auto diagonal = [](std::vector<fraction> d) {
    matrix m(static_cast<long long>(d.size()), static_cast<long long>(d.size()));
    for (std::size_t k = 0; k < d.size(); ++k) {
      m.set_entry(static_cast<long long>(k), static_cast<long long>(k), d[k]);
    }
    return m;
  };
  const fraction tiny(1, 1LL << 40);
  cases.emplace_back("2^-40 2^20 2^20 = 1", diagonal({tiny, 1LL << 20, 1LL << 20, 1}));
  cases.emplace_back("2^-80 has no pair", diagonal({tiny, tiny, 1, 1}));
  cases.emplace_back("-2^-62", diagonal({fraction(-1, 1LL << 31), fraction(1, 1LL << 31), 1, 1}));
  int answered = 0;
  for (const auto& [name, m] : cases) {
    SCOPED_TRACE(name);
    const cnumber want = exact_linalg::detail::determinant_modular(m);
    fraction got;
    if (exact_linalg::detail::small_real_determinant(m, got)) {
      ++answered;
      EXPECT_EQ(cnumber(got, 0), want);
    }
    EXPECT_EQ(determinant(m), want);
  }
  EXPECT_GT(answered, 250);
}

}  // namespace
