// The big tier's determinant beside FLINT's on the same matrices of
// integers in [-9, 9]: determinant(big_matrix), fmpz_mat_det (FLINT's
// multimodular method with its output-sensitive divisor) and fmpq_mat_det
// (the same entries as rationals); and the big product and power beside
// fmpz_mat_mul and fmpz_mat_pow. Inputs are made before anything is timed.
#include <benchmark/benchmark.h>

#include <random>

#include "big_algebra.hpp"

#ifdef EXACT_LINALG_HAVE_FLINT
#include <flint/fmpq_mat.h>
#include <flint/fmpz_mat.h>
#endif

namespace {

// The seeded generator gives the same matrix on each call. fill draws from the same distribution
// in the same row-by-row order, so equal n and seed give both libraries equal entries. A change to
// the order or the range here has to be made in fill too.
big_matrix digits(long long n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> digit(-9, 9);
  big_matrix a(n, n);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) a[i][j] = big_cnumber(digit(rng));
  }
  return a;
}

void determinant_ours(benchmark::State& state) {
  // Seed 2027 is shared with both FLINT determinant benchmarks, so at equal sizes all three work
  // on one matrix.
  const big_matrix a = digits(state.range(0), 2027);
  for (auto _ : state) benchmark::DoNotOptimize(determinant(a));
}
BENCHMARK(determinant_ours)->Arg(10)->Arg(50)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void product_ours(benchmark::State& state) {
  const big_matrix a = digits(state.range(0), 1);
  const big_matrix b = digits(state.range(0), 2);
  // Each pass builds and frees its own result matrix inside the timed loop, while product_flint
  // writes into one c made before the loop.
  for (auto _ : state) benchmark::DoNotOptimize(a * b);
}
BENCHMARK(product_ours)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// The 16th power of a 10 x 10 matrix of digits: entries of about 100 bits.
void power_ours(benchmark::State& state) {
  const big_matrix a = digits(10, 3);
  // The benchmark's argument is the exponent here, not the size: 16 and 100 are both run on the
  // same 10 x 10 matrix.
  for (auto _ : state) benchmark::DoNotOptimize(power(a, state.range(0)));
}
BENCHMARK(power_ours)->Arg(16)->Arg(100)->Unit(benchmark::kMicrosecond);

#ifdef EXACT_LINALG_HAVE_FLINT
// m must already be initialised with at least n rows and n columns, since the entries are set in
// place.
void fill(fmpz_mat_t m, long long n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> digit(-9, 9);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) fmpz_set_si(fmpz_mat_entry(m, i, j), digit(rng));
  }
}

void determinant_flint_fmpz(benchmark::State& state) {
  const long long n = state.range(0);
  fmpz_mat_t a;
  fmpz_mat_init(a, n, n);
  fill(a, n, 2027);
  fmpz_t det;
  // An fmpz_t has to be initialised before FLINT writes to it. Doing this once outside the loop
  // lets each pass reuse det's storage.
  fmpz_init(det);
  for (auto _ : state) {
    fmpz_mat_det(det, a);
    benchmark::DoNotOptimize(det);
  }
  fmpz_clear(det);
  fmpz_mat_clear(a);
}
BENCHMARK(determinant_flint_fmpz)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond);

void determinant_flint_fmpq(benchmark::State& state) {
  const long long n = state.range(0);
  fmpz_mat_t whole;
  fmpz_mat_init(whole, n, n);
  fill(whole, n, 2027);
  fmpq_mat_t a;
  fmpq_mat_init(a, n, n);
  // The conversion to rationals happens before the loop, so only the determinant over them is
  // timed.
  fmpq_mat_set_fmpz_mat(a, whole);
  fmpq_t det;
  fmpq_init(det);
  for (auto _ : state) {
    fmpq_mat_det(det, a);
    benchmark::DoNotOptimize(det);
  }
  fmpq_clear(det);
  fmpq_mat_clear(a);
  fmpz_mat_clear(whole);
}
BENCHMARK(determinant_flint_fmpq)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond);

void product_flint(benchmark::State& state) {
  const long long n = state.range(0);
  fmpz_mat_t a;
  fmpz_mat_t b;
  fmpz_mat_t c;
  fmpz_mat_init(a, n, n);
  fmpz_mat_init(b, n, n);
  fmpz_mat_init(c, n, n);
  fill(a, n, 1);
  fill(b, n, 2);
  for (auto _ : state) {
    fmpz_mat_mul(c, a, b);
    benchmark::DoNotOptimize(c);
  }
  fmpz_mat_clear(a);
  fmpz_mat_clear(b);
  fmpz_mat_clear(c);
}
BENCHMARK(product_flint)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void power_flint(benchmark::State& state) {
  fmpz_mat_t a;
  fmpz_mat_t c;
  fmpz_mat_init(a, 10, 10);
  fmpz_mat_init(c, 10, 10);
  fill(a, 10, 3);
  for (auto _ : state) {
    // FLINT takes an unsigned exponent. The registered arguments, 16 and 100, are positive, so the
    // cast keeps their value.
    fmpz_mat_pow(c, a, static_cast<ulong>(state.range(0)));
    benchmark::DoNotOptimize(c);
  }
  fmpz_mat_clear(a);
  fmpz_mat_clear(c);
}
BENCHMARK(power_flint)->Arg(16)->Arg(100)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
