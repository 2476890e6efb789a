// The small prime's elimination at sizes where it is a product's work:
// the kernel alone on both of its paths, and rank() of a whole matrix of
// full rank (its image modulo the small prime, then the kernel), beside
// FLINT's nmod_mat_rank modulo the same prime and fmpz_mat_rank. Sizes 300
// and 1000; with --large also 2000, which CI's short run leaves out.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "algebra.hpp"

#ifdef EXACT_LINALG_HAVE_FLINT
#include <flint/fmpz_mat.h>
#include <flint/nmod_mat.h>
#endif

namespace {

using exact_linalg::detail::buffer;
using exact_linalg::detail::vector_path;

// Entries below 2^20 in magnitude, from a fixed seed: of full rank (the
// rank() rows check it once).
std::vector<long long> entries(long long n) {
  std::mt19937_64 gen(static_cast<std::uint64_t>(n));
  std::vector<long long> e(static_cast<std::size_t>(n * n));
  for (long long& x : e) x = static_cast<long long>(gen() % (1U << 21)) - (1LL << 20);
  return e;
}

void kernel(benchmark::State& state, vector_path path) {
  const long long n = state.range(0);
  const exact_linalg::detail::small_modulus q(exact_linalg::detail::small_prime);
  buffer<double> m0;
  for (const long long x : entries(n)) {
    m0.push_back(static_cast<double>(x % static_cast<long long>(q.modulus())));
  }
  for (auto _ : state) {
    buffer<double> m = m0;
    benchmark::DoNotOptimize(exact_linalg::detail::rank_modulo_blocked(m, n, n, q, path));
  }
}

void rank_of_matrix(benchmark::State& state) {
  const long long n = state.range(0);
  const std::vector<long long> e = entries(n);
  matrix a(n, n);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      a.set_entry(i, j, cnumber(e[static_cast<std::size_t>(i * n + j)], 0));
    }
  }
  if (rank(a) != n) state.SkipWithError("not of full rank");
  for (auto _ : state) benchmark::DoNotOptimize(rank(a));
}

#ifdef EXACT_LINALG_HAVE_FLINT
void flint_nmod(benchmark::State& state) {
  const long long n = state.range(0);
  const std::vector<long long> e = entries(n);
  nmod_mat_t a0;
  nmod_mat_t a;
  nmod_mat_init(a0, n, n, exact_linalg::detail::small_prime);
  nmod_mat_init(a, n, n, exact_linalg::detail::small_prime);
  const auto q = static_cast<long long>(exact_linalg::detail::small_prime);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      const long long x = e[static_cast<std::size_t>(i * n + j)] % q;
      nmod_mat_entry(a0, i, j) = static_cast<mp_limb_t>(x < 0 ? x + q : x);
    }
  }
  for (auto _ : state) {
    nmod_mat_set(a, a0);  // nmod_mat_rank eliminates in place
    benchmark::DoNotOptimize(nmod_mat_rank(a));
  }
  nmod_mat_clear(a);
  nmod_mat_clear(a0);
}

void flint_fmpz(benchmark::State& state) {
  const long long n = state.range(0);
  const std::vector<long long> e = entries(n);
  fmpz_mat_t a;
  fmpz_mat_init(a, n, n);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < n; ++j) {
      fmpz_set_si(fmpz_mat_entry(a, i, j), e[static_cast<std::size_t>(i * n + j)]);
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(fmpz_mat_rank(a));
  fmpz_mat_clear(a);
}
#endif

void sizes(benchmark::internal::Benchmark* b, bool large) {
  b->Arg(300)->Arg(1000);
  if (large) b->Arg(2000);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  bool large = false;
  for (int k = 1; k < argc; ++k) large = large || std::strcmp(argv[k], "--large") == 0;
  sizes(
      benchmark::RegisterBenchmark("small-prime-kernel/automatic", kernel, vector_path::automatic),
      large);
  sizes(benchmark::RegisterBenchmark("small-prime-kernel/portable", kernel, vector_path::portable),
        large);
  sizes(benchmark::RegisterBenchmark("rank", rank_of_matrix), large);
#ifdef EXACT_LINALG_HAVE_FLINT
  sizes(benchmark::RegisterBenchmark("rank/flint-nmod_mat_rank", flint_nmod), large);
  sizes(benchmark::RegisterBenchmark("rank/flint-fmpz_mat_rank", flint_fmpz), large);
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
