// The candidates for the big tier's integer: GMP's own C++ classes
// (mpz_class, mpq_class), Boost.Multiprecision's front end over GMP
// (number<gmp_int>, mpq_rational) and its header-only cpp_int, on add, mul,
// div and gcd of 64-, 256- and 4096-bit operands, and on the rational sum.
// Inputs are made before anything is timed, the same bits for every type.
#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <boost/multiprecision/gmp.hpp>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

namespace mp = boost::multiprecision;
using boost_gmp = mp::number<mp::gmp_int, mp::et_off>;
using boost_gmp_rational = mp::number<mp::gmp_rational, mp::et_off>;
using boost_cpp = mp::number<mp::cpp_int_backend<>, mp::et_off>;
using boost_cpp_rational = mp::number<mp::cpp_rational_backend, mp::et_off>;

constexpr std::size_t count = 256;

// count odd numbers of exactly bits bits each, in hexadecimal.
std::vector<std::string> operands(int bits, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::string> out(count);
  for (std::string& text : out) {
    text = "1";
    for (int k = 1; k < bits; k += 4) text += "0123456789abcdef"[rng() % 16];
    text.back() = '1';
  }
  return out;
}

template <class T>
std::vector<T> made(const std::vector<std::string>& texts) {
  std::vector<T> out;
  for (const std::string& text : texts) out.push_back(T("0x" + text));
  return out;
}
template <>
std::vector<mpz_class> made(const std::vector<std::string>& texts) {
  std::vector<mpz_class> out;
  for (const std::string& text : texts) out.emplace_back(text, 16);
  return out;
}

template <class T>
T gcd_of(const T& a, const T& b) {
  return gcd(a, b);
}
template <>
mpz_class gcd_of(const mpz_class& a, const mpz_class& b) {
  return gcd(a, b);
}

enum class op { add, mul, div, gcd };

template <class T, op O>
void integer_op(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const std::vector<T> a = made<T>(operands(bits, 1));
  // The divisor has half the bits, as a reduction's quotients have.
  const std::vector<T> b = made<T>(operands(O == op::div ? bits / 2 : bits, 2));
  T result;
  for (auto _ : state) {
    for (std::size_t k = 0; k < count; ++k) {
      if constexpr (O == op::add) result = a[k] + b[k];
      if constexpr (O == op::mul) result = a[k] * b[k];
      if constexpr (O == op::div) result = a[k] / b[k];
      if constexpr (O == op::gcd) result = gcd_of(a[k], b[k]);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(count));
}

// a/b + c/d, reduced, for the rational types over each integer.
template <class Q, class Z>
void rational_sum(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const std::vector<Z> a = made<Z>(operands(bits, 1));
  const std::vector<Z> b = made<Z>(operands(bits, 2));
  std::vector<Q> q;
  for (std::size_t k = 0; k < count; ++k) q.push_back(Q(a[k]) / Q(b[k]));
  Q result;
  for (auto _ : state) {
    for (std::size_t k = 0; k + 1 < count; ++k) {
      result = q[k] + q[k + 1];
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(count - 1));
}

#define INTEGER_BENCHMARKS(T)                                               \
  BENCHMARK_TEMPLATE(integer_op, T, op::add)->Arg(64)->Arg(256)->Arg(4096); \
  BENCHMARK_TEMPLATE(integer_op, T, op::mul)->Arg(64)->Arg(256)->Arg(4096); \
  BENCHMARK_TEMPLATE(integer_op, T, op::div)->Arg(64)->Arg(256)->Arg(4096); \
  BENCHMARK_TEMPLATE(integer_op, T, op::gcd)->Arg(64)->Arg(256)->Arg(4096)

INTEGER_BENCHMARKS(mpz_class);
INTEGER_BENCHMARKS(boost_gmp);
INTEGER_BENCHMARKS(boost_cpp);
BENCHMARK_TEMPLATE(rational_sum, mpq_class, mpz_class)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK_TEMPLATE(rational_sum, boost_gmp_rational, boost_gmp)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK_TEMPLATE(rational_sum, boost_cpp_rational, boost_cpp)->Arg(64)->Arg(256)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
