// Benchmark-only: kernels that each make one pass over a thousand prepared
// inputs. Every kernel runs under Google Benchmark, and, for instruction
// counts under callgrind, a fixed number of passes through run_passes.
#ifndef EXACT_LINALG_BENCH_KERNELS_HPP
#define EXACT_LINALG_BENCH_KERNELS_HPP

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

struct kernel {
  std::string name;
  void (*pass)();
  long long items;  // items one pass handles
};

inline std::vector<kernel>& kernels() {
  static std::vector<kernel> all;
  return all;
}

inline void add(const std::string& name, void (*pass)(), long long items = 1000) {
  kernels().push_back({name, pass, items});
}

// callgrind collects only inside this function.
__attribute__((noinline)) inline void run_passes(const kernel& k, int passes) {
  for (int p = 0; p < passes; ++p) k.pass();
}

// With --passes=N --kernel=NAME, runs that kernel N times and nothing else;
// otherwise runs the benchmarks.
inline int main(int argc, char** argv) {
  const char* only = nullptr;
  int passes = 0;
  for (int k = 1; k < argc; ++k) {
    if (std::strncmp(argv[k], "--kernel=", 9) == 0) only = argv[k] + 9;
    if (std::strncmp(argv[k], "--passes=", 9) == 0) passes = std::atoi(argv[k] + 9);
  }
  if (only != nullptr) {
    for (const kernel& k : kernels()) {
      if (k.name == only) {
        k.pass();  // first use builds any lazily made inputs, outside the count
        run_passes(k, passes);
        std::printf("%s %lld items\n", only, k.items * passes);
        return 0;
      }
    }
    std::fprintf(stderr, "no kernel %s\n", only);
    return 1;
  }
  for (const kernel& k : kernels()) {
    k.pass();  // makes any lazily made inputs before anything is timed
    benchmark::RegisterBenchmark(k.name.c_str(), [&k](benchmark::State& state) {
      for (auto _ : state) k.pass();
      state.SetItemsProcessed(state.iterations() * k.items);
    });
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench

#endif  // EXACT_LINALG_BENCH_KERNELS_HPP
