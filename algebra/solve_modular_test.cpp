// Inverses and square systems modulo word primes: the primes a matrix is
// singular modulo, answers just past 64 bits that a rebuilt candidate must
// not pass for, Gaussian entries through both images of a prime, and the
// sizes the fraction-free elimination gave up at.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

#include "algebra.hpp"

namespace {

using exact_linalg::detail::filled;
using exact_linalg::detail::fraction_free_solve_limit;

const long long n = fraction_free_solve_limit + 1;

// The identity with its top-left 2 x 2 block [[2^32, c], [1, 2^32]]:
// determinant 2^64 - c.
matrix with_determinant_block(long long c) {
  matrix a = identity(n);
  a.set_entry(0, 0, cnumber(1LL << 32, 0));
  a.set_entry(0, 1, cnumber(c, 0));
  a.set_entry(1, 0, cnumber(1, 0));
  a.set_entry(1, 1, cnumber(1LL << 32, 0));
  return a;
}

TEST(ModularSolve, APrimeDividingTheDeterminantIsPassedOver) {
  // The engine's first prime is the determinant itself.
  const std::uint64_t first_prime = exact_linalg::detail::prime_walk(false).next().mod.modulus();
  const matrix a = with_determinant_block(static_cast<long long>(0 - first_prime));
  matrix x0(n, 1);
  for (long long i = 0; i < n; ++i) x0.set_entry(i, 0, cnumber(fraction(i - 3, i + 1), 0));
  const matrix_result x = solve(a, a * x0);
  EXPECT_EQ(x.status, outcome::exact);
  EXPECT_EQ(x.value, x0);
  // The inverse holds 2^32 / p with p > 2^63: no pair.
  EXPECT_EQ(inverse(a).status, outcome::too_large);
  EXPECT_EQ(rank(a), n);

  // The same for Gaussian entries, whose primes are the ones that are 1
  // mod 4: the first of them divides the determinant (times i, from the
  // last diagonal entry), so a is singular in both its images there.
  const std::uint64_t gaussian_prime = exact_linalg::detail::prime_walk(true).next().mod.modulus();
  matrix g = with_determinant_block(static_cast<long long>(0 - gaussian_prime));
  g.set_entry(n - 1, n - 1, cnumber(0, 1));
  for (long long i = 0; i < n; ++i) x0.set_entry(i, 0, cnumber(fraction(i - 3, i + 1), i % 3));
  const matrix_result y = solve(g, g * x0);
  EXPECT_EQ(y.status, outcome::exact);
  EXPECT_EQ(y.value, x0);
  EXPECT_EQ(inverse(g).status, outcome::too_large);
}

// Blocks [[2^32, c], [1, 2^32]] down the diagonal, block k's determinant
// the engine's k-th prime: singular modulo each of the first `blocks` primes.
matrix primes_down_the_diagonal(long long blocks) {
  exact_linalg::detail::prime_walk primes(false);
  matrix a(2 * blocks, 2 * blocks);
  for (long long k = 0; k < blocks; ++k) {
    const std::uint64_t p = primes.next().mod.modulus();
    a.set_entry(2 * k, 2 * k, cnumber(1LL << 32, 0));
    a.set_entry(2 * k, 2 * k + 1, cnumber(static_cast<long long>(0 - p), 0));
    a.set_entry(2 * k + 1, 2 * k, cnumber(1, 0));
    a.set_entry(2 * k + 1, 2 * k + 1, cnumber(1LL << 32, 0));
  }
  return a;
}

// Primes that all divide the determinant, or one minor, as many as the
// engine tries before it gives up on a run of them: they must not make an
// invertible matrix singular, nor an answer that fits too_large.
TEST(ModularSolve, PrimesThatAllDivideOneMinor) {
  const long long blocks = 70;
  const matrix a = primes_down_the_diagonal(blocks);
  const long long size = 2 * blocks;
  EXPECT_EQ(rank(a), size);
  // An inverse with 64-bit pairs would invert a modulo every such prime.
  EXPECT_EQ(inverse(a).status, outcome::too_large);
  matrix x0(size, 1);
  for (long long i = 0; i < size; ++i) x0.set_entry(i, 0, cnumber(i % 7 - 3, 0));
  const matrix_result x = solve(a, a * x0);
  EXPECT_EQ(x.status, outcome::exact);
  EXPECT_EQ(x.value, x0);

  // [a | a 1]: modulo each of those primes a pivot moves to the last
  // column, and no two of them agree.
  const matrix ones = filled(size, 1, [](long long, long long) { return cnumber(1, 0); });
  const matrix wide = exact_linalg::detail::beside(a, a * ones);
  const matrix_result form = rref(wide);
  ASSERT_EQ(form.status, outcome::exact);
  EXPECT_EQ(form.value, exact_linalg::detail::beside(identity(size), ones));
  const matrix_result basis = nullspace(wide);
  ASSERT_EQ(basis.status, outcome::exact);
  EXPECT_EQ(basis.value, filled(size + 1, 1, [&](long long i, long long) {
              return cnumber(i < size ? -1 : 1, 0);
            }));
}

// Two primes that agree on pivots that are not the form's: the leading
// 3 x 3 block [[t, e, c], [-1, u, 0], [0, -1, d]] of a has determinant
// d (t u + e) + c, here the product of the engine's first two primes, so
// modulo both, the third column of [a | I] falls to the first of I. The
// form holds a's inverse and has no pair; its pivots are still a's columns.
TEST(ModularSolve, PrimesThatAgreeOnPivotsThatAreNotTheForms) {
  using exact_linalg::detail::uint128;
  exact_linalg::detail::prime_walk primes(false);
  const uint128 p1 = primes.next().mod.modulus();
  const uint128 product = p1 * primes.next().mod.modulus();
  const uint128 d = (uint128{1} << 42) + 15;
  const uint128 t = uint128{1} << 43;
  const uint128 q = product / d;
  const auto entry = [](uint128 v) { return cnumber(static_cast<long long>(v), 0); };
  const long long size = fraction_free_solve_limit + 4;
  matrix a = identity(size);
  a.set_entry(0, 0, entry(t));
  a.set_entry(0, 1, entry(q % t));
  a.set_entry(0, 2, entry(product % d));
  a.set_entry(1, 0, cnumber(-1, 0));
  a.set_entry(1, 1, entry(q / t));
  a.set_entry(2, 1, cnumber(-1, 0));
  a.set_entry(2, 2, entry(d));
  const matrix wide = exact_linalg::detail::beside(a, identity(size));
  EXPECT_EQ(rref(wide).status, outcome::too_large);
  const matrix_result basis = column_space(wide);
  ASSERT_EQ(basis.status, outcome::exact);
  EXPECT_EQ(basis.value, a);
}

// A system of two equations in many unknowns whose reduced form has no
// pair in a free column (the leading block's determinant is about 2^124)
// while the solution with the free variables 0 fits.
TEST(ModularSolve, SolutionThatFitsBesideAFormThatDoesNot) {
  const long long top = (1LL << 62) - 1;
  const long long unknowns = fraction_free_solve_limit + 4;
  matrix a(2, unknowns);
  a.set_entry(0, 0, cnumber(top, 0));
  a.set_entry(0, 1, cnumber(1, 0));
  a.set_entry(1, 0, cnumber(1, 0));
  a.set_entry(1, 1, cnumber(top - 2, 0));
  a.set_entry(0, 2, cnumber(1, 0));  // column 2 of the form: (top - 2, -1) / det
  EXPECT_EQ(rref(a).status, outcome::too_large);
  matrix b(2, 1);
  b.set_entry(0, 0, cnumber(top + 1, 0));
  b.set_entry(1, 0, cnumber(top - 1, 0));
  const matrix_result x = solve(a, b);
  ASSERT_EQ(x.status, outcome::not_unique);
  matrix expected(unknowns, 1);
  expected.set_entry(0, 0, cnumber(1, 0));
  expected.set_entry(1, 0, cnumber(1, 0));
  EXPECT_EQ(x.value, expected);
  // b off by one: the solution has the determinant as denominator.
  b.set_entry(1, 0, cnumber(top, 0));
  EXPECT_EQ(solve(a, b).status, outcome::too_large);
}

// 2 x 2 and 3 x 3 inverses by cofactors, with entries at the largest
// magnitude that path takes, and past it where 64-bit cofactors would
// overflow (the general path's).
TEST(SmallInverse, CofactorsAtTheirBoundsAndPast) {
  for (const long long m : {(1LL << 31) - 1, 1LL << 31}) {
    SCOPED_TRACE(m);
    matrix a(2, 2);
    a.set_entry(0, 0, cnumber(m, 0));
    a.set_entry(0, 1, cnumber(-m, 0));
    a.set_entry(1, 0, cnumber(m, 0));
    a.set_entry(1, 1, cnumber(m, 0));
    // det = 2 m^2.
    matrix expected(2, 2);
    expected.set_entry(0, 0, cnumber(fraction(1, 2 * m), 0));
    expected.set_entry(0, 1, cnumber(fraction(1, 2 * m), 0));
    expected.set_entry(1, 0, cnumber(fraction(-1, 2 * m), 0));
    expected.set_entry(1, 1, cnumber(fraction(1, 2 * m), 0));
    const matrix_result x = inverse(a);
    EXPECT_EQ(x.status, outcome::exact);
    EXPECT_EQ(x.value, expected);
  }
  // m times the +-1 matrix of the largest determinant, 4 m^3: 2^65 at
  // m = 2^21, past what 64-bit cofactors hold.
  for (const long long m : {(1LL << 20) - 1, 1LL << 21}) {
    SCOPED_TRACE(m);
    const long long signs[3][3] = {{1, 1, 1}, {1, -1, 1}, {1, 1, -1}};
    matrix a(3, 3);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) a.set_entry(i, j, cnumber(signs[i][j] * m, 0));
    }
    const matrix_result x = inverse(a);
    ASSERT_EQ(x.status, outcome::exact);
    EXPECT_EQ(a * x.value, identity(3));
    EXPECT_EQ(x.value * a, identity(3));
  }
  // Singular: a row twice.
  matrix s(3, 3);
  for (int j = 0; j < 3; ++j) {
    s.set_entry(0, j, cnumber(j + 1, 0));
    s.set_entry(2, j, cnumber(j + 1, 0));
    s.set_entry(1, j, cnumber(5 - j, 0));
  }
  EXPECT_EQ(inverse(s).status, outcome::singular);
}

// An inverse entry c = (p + 1) / 2, p the first prime, is 1/2 modulo p: from
// that prime alone the inverse looks small. Its matrix's entries are past
// 2^62, so one prime does not prove it, and the second must give c.
TEST(ModularSolve, OnePrimeAloneOnlyWhereItProvesTheAnswer) {
  for (const bool gaussian : {false, true}) {
    SCOPED_TRACE(gaussian ? "Gaussian" : "real");
    const std::uint64_t p = exact_linalg::detail::prime_walk(gaussian).next().mod.modulus();
    const auto c = static_cast<long long>((p + 1) / 2);
    matrix a = identity(n);
    matrix expected = identity(n);
    a.set_entry(n - 2, n - 1, cnumber(-c, 0));
    expected.set_entry(n - 2, n - 1, cnumber(c, 0));
    if (gaussian) {
      a.set_entry(0, 0, cnumber(0, 1));
      expected.set_entry(0, 0, cnumber(0, -1));
    }
    const matrix_result x = inverse(a);
    EXPECT_EQ(x.status, outcome::exact);
    EXPECT_EQ(x.value, expected);
  }
}

// Lifting from one prime answers on its own where it applies: solutions
// whose terms need both p-adic digits (about 80 bits of residue), rows with
// denominators to clear, and a part one past a pair; it must stand aside for
// a prime dividing the determinant, Gaussian entries and rows whose
// multiples leave 64 bits.
TEST(ModularSolve, LiftingFromOnePrime) {
  using exact_linalg::detail::modular_solve;
  using exact_linalg::detail::solve_by_lifting;
  std::mt19937_64 rng(5);
  const auto random_matrix = [&](long long size, bool rational) {
    matrix a(size, size);
    for (long long i = 0; i < size; ++i) {
      for (long long j = 0; j < size; ++j) {
        const long long v = static_cast<long long>(rng() % 19) - 9;
        a.set_entry(i, j, cnumber(rational ? fraction(v, 1 + (i + j) % 5) : fraction(v), 0));
      }
    }
    return a;
  };
  // Numerators and a common denominator of about 40 bits each.
  const auto wide_solution = [&](long long size) {
    matrix x(size, 2);
    const auto den = static_cast<long long>(rng() >> 24) + 1;
    for (long long i = 0; i < size; ++i) {
      for (long long j = 0; j < 2; ++j) {
        const auto num = static_cast<long long>(rng() >> 24) - (1LL << 39);
        x.set_entry(i, j, cnumber(fraction(num, den), 0));
      }
    }
    return x;
  };
  // An upper triangular matrix with its rows turned down by one: each
  // column's pivot is in the last row, so the factorization swaps rows at
  // every step, each swap moving the row the last one brought down.
  const auto turned_triangle = [&](long long size) {
    matrix a(size, size);
    for (long long i = 0; i < size; ++i) {
      for (long long j = i; j < size; ++j) {
        a.set_entry((i + size - 1) % size, j, cnumber(static_cast<long long>(rng() % 9) + 1, 0));
      }
    }
    return a;
  };
  for (const int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    const matrix a = kind == 2 ? turned_triangle(n + 3) : random_matrix(n + 3, kind == 1);
    const matrix x0 = wide_solution(n + 3);
    matrix x(n + 3, 2);
    ASSERT_EQ(solve_by_lifting(a, a * x0, x), modular_solve::solved);
    EXPECT_EQ(x, x0);
  }
  {
    // [[1, -2^62], [0, 3]] x = [2^62, 1]: x0 = 2^64 / 3, past a pair.
    matrix a = identity(n);
    a.set_entry(0, 1, cnumber(-(1LL << 62), 0));
    a.set_entry(1, 1, cnumber(3, 0));
    matrix b(n, 1);
    b.set_entry(0, 0, cnumber(1LL << 62, 0));
    b.set_entry(1, 0, cnumber(1, 0));
    matrix x(n, 1);
    EXPECT_EQ(solve_by_lifting(a, b, x), modular_solve::no_pair);
  }
  const std::uint64_t first_prime = exact_linalg::detail::prime_walk(false).next().mod.modulus();
  const matrix unlucky = with_determinant_block(static_cast<long long>(0 - first_prime));
  matrix gaussian = identity(n);
  gaussian.set_entry(0, 1, cnumber(0, 1));
  matrix wide_row = identity(n);
  wide_row.set_entry(0, 1, cnumber(fraction(1, 4294967291), 0));  // two primes near 2^32
  wide_row.set_entry(0, 2, cnumber(fraction(1, 4294967279), 0));
  wide_row.set_entry(0, 0, cnumber(3, 0));
  const struct {
    const char* name;
    const matrix& a;
    modular_solve result;
  } aside[] = {{"the prime divides det a", unlucky, modular_solve::undecided},
               {"a Gaussian entry", gaussian, modular_solve::inapplicable},
               {"a row past 64 bits once cleared", wide_row, modular_solve::inapplicable}};
  for (const auto& c : aside) {
    SCOPED_TRACE(c.name);
    const matrix b = c.a * exact_linalg::detail::filled(
                               n, 1, [](long long i, long long) { return cnumber(i % 2, 0); });
    matrix x(n, 1);
    EXPECT_EQ(solve_by_lifting(c.a, b, x), c.result);
    // solve goes on by other means to the one answer.
    const matrix_result solved = solve(c.a, b);
    ASSERT_EQ(solved.status, outcome::exact);
    EXPECT_EQ(c.a * solved.value, b);
  }
}

// A small system whose fraction-free elimination outgrows its widths (each
// row's denominators multiply to about 2^480) while its solution, e_1, fits:
// giving up there proves nothing, and the primes must answer.
TEST(ModularSolve, FractionFreeGivingUpIsNotTooLarge) {
  const long long size = 12;
  std::mt19937_64 rng(17);
  matrix a(size, size);
  for (long long i = 0; i < size; ++i) {
    for (long long j = 0; j < size; ++j) {
      const auto num = static_cast<long long>(rng() >> 30) + 1;
      const auto den = static_cast<long long>((rng() >> 24) | 1);
      a.set_entry(i, j, cnumber(fraction(num, den), 0));
    }
  }
  matrix b(size, 1);
  matrix e1(size, 1);
  for (long long i = 0; i < size; ++i) b.set_entry(i, 0, a.get_entry(i, 1));
  e1.set_entry(1, 0, cnumber(1, 0));
  ASSERT_EQ(exact_linalg::detail::solve_fraction_free(a, &b).status, outcome::too_large);
  const matrix_result x = solve(a, b);
  ASSERT_EQ(x.status, outcome::exact);
  EXPECT_EQ(x.value, e1);
}

// Solutions with a part one step past what a pair holds, beside ones at the
// edge: the rebuilt candidate either is none or fails its check. The top
// block [[a00, a01], [0, a11]] and b's top two entries vary; the rest is
// the identity and zeros.
TEST(ModularSolve, RegressionPartsJustPastSixtyFourBitsAreTooLarge) {
  const long long p = (1LL << 62) + 1;
  const long long q = (1LL << 62) + 3;
  const struct {
    const char* name;
    fraction a00, a01, a11, b0, b1;
    outcome status;
  } cases[] = {
      {"x0 = -1/2^63 has a pair", fraction(LLONG_MIN), 0, 1, 1, 0, outcome::exact},
      {"x0 = -2^63 has a pair", fraction(1, LLONG_MIN), 0, 1, 1, 0, outcome::exact},
      {"x0 = 1/(2^63 - 1)", fraction(LLONG_MAX), 0, 1, 1, 0, outcome::exact},
      {"x0 = (2^63 - 1)/2", fraction(2, LLONG_MAX), 0, 1, 1, 0, outcome::exact},
      {"x0 = 2^63 has none", fraction(1, 1LL << 62), 0, 1, 2, 0, outcome::too_large},
      {"x0 = 1/(p q) has none", p, -1, q, 0, 1, outcome::too_large},
      {"x0 = p q / 2^62 has none", fraction(1, p), fraction(1, 1LL << 62), fraction(1, q), 0, 1,
       outcome::too_large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    matrix a = identity(n);
    a.set_entry(0, 0, c.a00);
    a.set_entry(0, 1, c.a01);
    a.set_entry(1, 1, c.a11);
    matrix b(n, 1);
    b.set_entry(0, 0, c.b0);
    b.set_entry(1, 0, c.b1);
    const matrix_result x = solve(a, b);
    EXPECT_EQ(x.status, c.status);
    if (c.status == outcome::exact) {
      EXPECT_EQ(a * x.value, b);
    } else {
      EXPECT_EQ(x.value.get_num_rows(), 0);
    }
  }
}

TEST(ModularSolve, GaussianSystemsAndSingularMatrices) {
  std::mt19937_64 rng(11);
  matrix a(n, n);
  matrix x0(n, 2);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      a.set_entry(
          i, j,
          cnumber(static_cast<long long>(rng() % 7) - 3, static_cast<long long>(rng() % 7) - 3));
    }
    x0.set_entry(i, 0, cnumber(fraction(1, i + 2), fraction(i, 5)));
    x0.set_entry(i, 1, cnumber(0, i));
  }
  const matrix_result x = solve(a, a * x0);
  EXPECT_EQ(x.status, outcome::exact);
  EXPECT_EQ(x.value, x0);
  // Two equal rows: singular, whatever the primes. With the last variable,
  // the free one, 0 in x0, the solution given is x0.
  for (long long j = 0; j < n; ++j) a.set_entry(n - 1, j, a.get_entry(0, j));
  for (long long j = 0; j < 2; ++j) x0.set_entry(n - 1, j, cnumber(0, 0));
  EXPECT_EQ(inverse(a).status, outcome::singular);
  const matrix b = a * x0;
  const matrix_result many = solve(a, b);
  EXPECT_EQ(many.status, outcome::not_unique);
  EXPECT_EQ(many.value, x0);
}

// Unit upper triangular matrices with entries 1/q, whose inverses hold
// terms of 41 bits at 12 x 12, 62 at 17 x 17 and 73 at 20 x 20; with only
// the two bands above the diagonal, 62 bits at 40 x 40.
TEST(ModularSolve, RegressionUnitTriangularInversesAtEverySize) {
  const struct {
    long long size;
    bool banded;
    outcome status;
  } cases[] = {{12, false, outcome::exact},
               {17, false, outcome::exact},
               {20, false, outcome::too_large},
               {40, true, outcome::exact}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    matrix a = identity(c.size);
    for (long long i = 0; i < c.size; ++i) {
      for (long long j = i + 1; j < c.size; ++j) {
        if (c.banded && j > i + 2) continue;
        a.set_entry(i, j, cnumber(fraction(1, c.banded ? 3 : 2 + (i + j) % 7), 0));
      }
    }
    const matrix_result inv = inverse(a);
    ASSERT_EQ(inv.status, c.status);
    if (c.status == outcome::exact) {
      EXPECT_EQ(a * inv.value, identity(c.size));
    }
  }
}

// Rank-deficient systems past the fraction-free sizes, by the ranks and the
// reduced form modulo primes: a unimodular matrix with its last row the sum
// of two others.
TEST(ModularSolve, DeficientSystemsPastTheFractionFreeSizes) {
  std::mt19937_64 rng(31);
  const long long size = 60;
  matrix u = identity(size);
  for (long long step = 0; step < 6 * size; ++step) {
    const auto i = static_cast<long long>(rng() % static_cast<std::uint64_t>(size));
    const auto j = static_cast<long long>(rng() % static_cast<std::uint64_t>(size));
    if (i == j) continue;
    for (long long k = 0; k < size; ++k) u.set_entry(i, k, u.get_entry(i, k) + u.get_entry(j, k));
  }
  for (long long k = 0; k < size; ++k) {
    u.set_entry(size - 1, k, u.get_entry(0, k) + u.get_entry(1, k));
  }
  EXPECT_EQ(rank(u), size - 1);
  const matrix_result basis = nullspace(u);
  ASSERT_EQ(basis.status, outcome::exact);
  ASSERT_EQ(basis.value.get_num_cols(), 1);
  EXPECT_EQ(u * basis.value, matrix(size, 1));
  const matrix_result form = rref(u);
  ASSERT_EQ(form.status, outcome::exact);
  EXPECT_EQ(form.value * basis.value, matrix(size, 1));
  for (long long i = 0; i + 1 < size; ++i) EXPECT_EQ(form.value.get_entry(i, i), cnumber(1, 0));
  // b in the column space: solutions, the one with the free variable 0;
  // b outside it: none, proven by the ranks.
  matrix x0(size, 1);
  for (long long i = 0; i + 1 < size; ++i) x0.set_entry(i, 0, cnumber(i % 5 - 2, 0));
  const matrix b = u * x0;
  const matrix_result many = solve(u, b);
  EXPECT_EQ(many.status, outcome::not_unique);
  EXPECT_EQ(u * many.value, b);
  matrix off = copy_of(b);
  off.set_entry(size - 1, 0, off.get_entry(size - 1, 0) + 1);
  EXPECT_EQ(solve(u, off).status, outcome::inconsistent);
  // The same system with a column of zeros beside it: not square.
  matrix wide(size, size + 1);
  for (long long i = 0; i < size; ++i) {
    for (long long j = 0; j < size; ++j) wide.set_entry(i, j, u.get_entry(i, j));
  }
  EXPECT_EQ(solve(wide, off).status, outcome::inconsistent);
  EXPECT_EQ(solve(wide, b).status, outcome::not_unique);
}

}  // namespace
