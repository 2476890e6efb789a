// exact-linalg's work on a 200 x 200 matrix of plain rows: reading the text,
// and reading it and answering det or rref. The peer for the reading is
// GMP's mpq_class, setting each entry from the same tokens.
#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <exact_linalg/algebra/algebra.hpp>
#include <random>
#include <string>
#include <vector>

#include "input.hpp"

namespace {

// 200 rows of 200 whole entries in [-9, 9] and fractions p/q, fixed seed.
const std::string& plain_text() {
  static const std::string text = [] {
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<int> entry(-9, 9);
    std::string out;
    for (int r = 0; r < 200; ++r) {
      for (int c = 0; c < 200; ++c) {
        out += std::to_string(entry(gen));
        if ((r + c) % 7 == 0) out += "/" + std::to_string(2 + (r * c) % 5);
        out += c == 199 ? '\n' : ' ';
      }
    }
    return out;
  }();
  return text;
}

void read(benchmark::State& state) {
  for (auto _ : state) {
    exact_linalg_cli::input_result r = exact_linalg_cli::read_matrices(plain_text());
    benchmark::DoNotOptimize(r.matrices);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(plain_text().size()));
}
BENCHMARK(read)->Name("read/ours")->Unit(benchmark::kMillisecond);

void read_gmp(benchmark::State& state) {
  const std::string& text = plain_text();
  for (auto _ : state) {
    std::vector<mpq_class> entries;
    entries.reserve(200 * 200);
    std::string token;
    for (const char c : text) {
      if (c == ' ' || c == '\n') {
        entries.emplace_back(token);
        entries.back().canonicalize();
        token.clear();
      } else {
        token += c;
      }
    }
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(read_gmp)->Name("read/gmp")->Unit(benchmark::kMillisecond);

void read_det(benchmark::State& state) {
  for (auto _ : state) {
    const exact_linalg_cli::input_result r = exact_linalg_cli::read_matrices(plain_text());
    benchmark::DoNotOptimize(determinant(r.matrices[0].value));
  }
}
BENCHMARK(read_det)->Name("read-det/ours")->Unit(benchmark::kMillisecond);

void read_rref(benchmark::State& state) {
  for (auto _ : state) {
    const exact_linalg_cli::input_result r = exact_linalg_cli::read_matrices(plain_text());
    benchmark::DoNotOptimize(rref(r.matrices[0].value).status);
  }
}
BENCHMARK(read_rref)->Name("read-rref/ours")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
