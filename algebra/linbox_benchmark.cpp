// LinBox beside elimination_benchmark's rows: rank of the same whole
// matrices of full rank (LinBox::rank on a dense matrix over the integers,
// which eliminates modulo a random prime with fflas-ffpack), and
// FFPACK::Rank modulo the small prime on doubles, the peer of the kernel
// alone. Run it with one BLAS thread (OPENBLAS_NUM_THREADS=1). Sizes 300
// and 1000; with --large also 2000.
#include <benchmark/benchmark.h>
#include <fflas-ffpack/ffpack/ffpack.h>
#include <givaro/modular.h>
#include <givaro/zring.h>
#include <linbox/matrix/dense-matrix.h>
#include <linbox/solutions/rank.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t small_prime = (std::uint32_t{1} << 23) - 15;  // the library's

// The entries of elimination_benchmark's matrices.
std::vector<long long> entries(long long n) {
  std::mt19937_64 gen(static_cast<std::uint64_t>(n));
  std::vector<long long> e(static_cast<std::size_t>(n * n));
  for (long long& x : e) x = static_cast<long long>(gen() % (1U << 21)) - (1LL << 20);
  return e;
}

void linbox_rank(benchmark::State& state) {
  using index = LinBox::size_t;  // signed there
  const auto n = static_cast<index>(state.range(0));
  const std::vector<long long> e = entries(state.range(0));
  using ring = Givaro::ZRing<Givaro::Integer>;
  const ring z;
  LinBox::DenseMatrix<ring> a(z, n, n);
  for (index i = 0; i < n; ++i) {
    for (index j = 0; j < n; ++j) {
      a.setEntry(i, j, Givaro::Integer(static_cast<long>(e[static_cast<std::size_t>(i * n + j)])));
    }
  }
  index r = 0;
  LinBox::rank(r, a);
  if (r != n) state.SkipWithError("not of full rank");
  for (auto _ : state) {
    LinBox::rank(r, a);
    benchmark::DoNotOptimize(r);
  }
}

void ffpack_rank(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<long long> e = entries(state.range(0));
  using field = Givaro::Modular<double>;
  const field f(small_prime);
  std::vector<double> a0(n * n);
  const auto q = static_cast<long long>(small_prime);
  for (std::size_t k = 0; k < n * n; ++k) {
    const long long x = e[k] % q;
    a0[k] = static_cast<double>(x < 0 ? x + q : x);
  }
  for (auto _ : state) {
    std::vector<double> a = a0;  // Rank eliminates in place
    benchmark::DoNotOptimize(FFPACK::Rank(f, n, n, a.data(), n));
  }
}

void sizes(benchmark::internal::Benchmark* b, bool large) {
  b->Arg(300)->Arg(1000);
  if (large) b->Arg(2000);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  bool large = false;
  for (int k = 1; k < argc; ++k) large = large || std::strcmp(argv[k], "--large") == 0;
  sizes(benchmark::RegisterBenchmark("rank/linbox", linbox_rank), large);
  sizes(benchmark::RegisterBenchmark("small-prime-kernel/ffpack-Rank", ffpack_rank), large);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
