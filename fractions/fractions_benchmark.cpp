// fraction against boost::rational<long long> and GMP's mpq_class: reduction,
// + and *, and the text form against std::to_chars. Inputs are made before
// anything is timed, the same for every library.
#include <gmpxx.h>

#include <array>
#include <boost/rational.hpp>
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "../bench/kernels.hpp"
#include "fractions.hpp"

namespace {

constexpr std::size_t count = 1000;

struct magnitude {
  const char* name;
  long long below;
};
constexpr magnitude magnitudes[] = {{"100", 100}, {"2^31", 1LL << 31}, {"2^62", 1LL << 62}};

// Random signed pairs, |x| < below, denominators nonzero.
std::vector<std::array<long long, 2>> pairs(long long below, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<long long> value(-(below - 1), below - 1);
  std::vector<std::array<long long, 2>> out(count);
  for (auto& p : out) {
    p[0] = value(rng);
    do p[1] = value(rng);
    while (p[1] == 0);
  }
  return out;
}

template <int M>
struct inputs {
  static inline const std::vector<std::array<long long, 2>> raw = pairs(magnitudes[M].below, 1 + M);
  static inline const std::vector<std::array<long long, 2>> other =
      pairs(magnitudes[M].below, 11 + M);
  static std::vector<fraction> ours(const std::vector<std::array<long long, 2>>& from) {
    std::vector<fraction> out;
    for (const auto& p : from) out.emplace_back(p[0], p[1]);
    return out;
  }
  static std::vector<boost::rational<long long>> boosts(
      const std::vector<std::array<long long, 2>>& from) {
    std::vector<boost::rational<long long>> out;
    for (const auto& p : from) out.emplace_back(p[0], p[1]);
    return out;
  }
  static std::vector<mpq_class> gmps(const std::vector<std::array<long long, 2>>& from) {
    std::vector<mpq_class> out;
    for (const auto& p : from) {
      mpq_class q(static_cast<signed long>(p[0]), 1);
      mpz_set_si(q.get_den_mpz_t(), static_cast<signed long>(p[1]));
      q.canonicalize();
      out.push_back(q);
    }
    return out;
  }
  static inline const std::vector<fraction> ours_a = ours(raw), ours_b = ours(other);
  static inline const std::vector<boost::rational<long long>> boost_a = boosts(raw),
                                                              boost_b = boosts(other);
  static inline const std::vector<mpq_class> gmp_a = gmps(raw), gmp_b = gmps(other);
};

template <int M>
void reduce_ours() {
  for (const auto& p : inputs<M>::raw) benchmark::DoNotOptimize(fraction(p[0], p[1]));
}
template <int M>
void reduce_boost() {
  for (const auto& p : inputs<M>::raw) {
    benchmark::DoNotOptimize(boost::rational<long long>(p[0], p[1]));
  }
}
template <int M>
void reduce_gmp() {
  static mpq_class q;
  for (const auto& p : inputs<M>::raw) {
    mpz_set_si(q.get_num_mpz_t(), static_cast<signed long>(p[0]));
    mpz_set_si(q.get_den_mpz_t(), static_cast<signed long>(p[1]));
    q.canonicalize();
    benchmark::DoNotOptimize(q.get_mpq_t());
  }
}

// The same kernels at 2^31 over a hundred thousand inputs: too many for a
// branch predictor to learn, as in real use.
std::vector<std::array<long long, 2>> many(unsigned seed) {
  std::vector<std::array<long long, 2>> out;
  for (unsigned k = 0; k < 100; ++k) {
    for (const auto& p : pairs(1LL << 31, seed + k)) out.push_back(p);
  }
  return out;
}
const std::vector<std::array<long long, 2>> many_pairs = many(100), many_other = many(300);
template <class T>
std::vector<T> many_values(const std::vector<std::array<long long, 2>>& from) {
  std::vector<T> out;
  for (const auto& p : from) out.emplace_back(p[0], p[1]);
  return out;
}
const std::vector<fraction> many_ours_a = many_values<fraction>(many_pairs),
                            many_ours_b = many_values<fraction>(many_other);
const std::vector<boost::rational<long long>> many_boost_a =
                                                  many_values<boost::rational<long long>>(
                                                      many_pairs),
                                              many_boost_b =
                                                  many_values<boost::rational<long long>>(
                                                      many_other);

void reduce_many_ours() {
  for (const auto& p : many_pairs) benchmark::DoNotOptimize(fraction(p[0], p[1]));
}
void reduce_many_boost() {
  for (const auto& p : many_pairs) benchmark::DoNotOptimize(boost::rational<long long>(p[0], p[1]));
}
void add_many_ours() {
  for (std::size_t k = 0; k < many_ours_a.size(); ++k) {
    benchmark::DoNotOptimize(many_ours_a[k] + many_ours_b[k]);
  }
}
void add_many_boost() {
  for (std::size_t k = 0; k < many_boost_a.size(); ++k) {
    benchmark::DoNotOptimize(many_boost_a[k] + many_boost_b[k]);
  }
}
void mul_many_ours() {
  for (std::size_t k = 0; k < many_ours_a.size(); ++k) {
    benchmark::DoNotOptimize(many_ours_a[k] * many_ours_b[k]);
  }
}
void mul_many_boost() {
  for (std::size_t k = 0; k < many_boost_a.size(); ++k) {
    benchmark::DoNotOptimize(many_boost_a[k] * many_boost_b[k]);
  }
}

template <int M, class T, class Op>
void each(const std::vector<T>& a, const std::vector<T>& b, Op op) {
  for (std::size_t k = 0; k < count; ++k) benchmark::DoNotOptimize(op(a[k], b[k]));
}

template <int M>
void add_ours() {
  each<M>(inputs<M>::ours_a, inputs<M>::ours_b,
          [](const fraction& x, const fraction& y) { return x + y; });
}
template <int M>
void add_boost() {
  using r = boost::rational<long long>;
  each<M>(inputs<M>::boost_a, inputs<M>::boost_b, [](const r& x, const r& y) { return x + y; });
}
template <int M>
void add_gmp() {
  static mpq_class out;
  for (std::size_t k = 0; k < count; ++k) {
    mpq_add(out.get_mpq_t(), inputs<M>::gmp_a[k].get_mpq_t(), inputs<M>::gmp_b[k].get_mpq_t());
    benchmark::DoNotOptimize(out.get_mpq_t());
  }
}
template <int M>
void mul_ours() {
  each<M>(inputs<M>::ours_a, inputs<M>::ours_b,
          [](const fraction& x, const fraction& y) { return x * y; });
}
template <int M>
void mul_boost() {
  using r = boost::rational<long long>;
  each<M>(inputs<M>::boost_a, inputs<M>::boost_b, [](const r& x, const r& y) { return x * y; });
}
template <int M>
void mul_gmp() {
  static mpq_class out;
  for (std::size_t k = 0; k < count; ++k) {
    mpq_mul(out.get_mpq_t(), inputs<M>::gmp_a[k].get_mpq_t(), inputs<M>::gmp_b[k].get_mpq_t());
    benchmark::DoNotOptimize(out.get_mpq_t());
  }
}

// Fractions of every magnitude, for the text form.
const std::vector<fraction> texts = [] {
  std::vector<fraction> out;
  for (unsigned m = 0; m < 3; ++m) {
    for (const auto& p : pairs(magnitudes[m].below, 21 + m)) {
      if (out.size() < count) out.emplace_back(p[0], p[1]);
    }
  }
  return out;
}();

void text_ours() {
  static std::string s;
  for (const fraction& q : texts) {
    s.clear();
    char buffer[fraction::max_text_size];
    s.append(buffer, q.write_to(buffer));
    benchmark::DoNotOptimize(s.data());
  }
}

// The floor: the two integers' digits and nothing else.
void text_to_chars() {
  static std::string s;
  for (const fraction& q : texts) {
    s.clear();
    char buffer[fraction::max_text_size];
    char* end = std::to_chars(buffer, buffer + 20, q.get_n()).ptr;
    end = std::to_chars(end, end + 20, q.get_d()).ptr;
    s.append(buffer, end);
    benchmark::DoNotOptimize(s.data());
  }
}

template <int M>
void add_magnitude(bool with_boost_arithmetic) {
  const std::string m = magnitudes[M].name;
  bench::add("reduce/ours/" + m, reduce_ours<M>);
  bench::add("reduce/boost/" + m, reduce_boost<M>);
  bench::add("reduce/gmp/" + m, reduce_gmp<M>);
  bench::add("add/ours/" + m, add_ours<M>);
  if (with_boost_arithmetic) bench::add("add/boost/" + m, add_boost<M>);
  bench::add("add/gmp/" + m, add_gmp<M>);
  bench::add("mul/ours/" + m, mul_ours<M>);
  if (with_boost_arithmetic) bench::add("mul/boost/" + m, mul_boost<M>);
  bench::add("mul/gmp/" + m, mul_gmp<M>);
}

}  // namespace

int main(int argc, char** argv) {
  add_magnitude<0>(true);
  add_magnitude<1>(true);
  add_magnitude<2>(false);  // boost::rational<long long> overflows there
  bench::add("reduce-100k-inputs/ours/2^31", reduce_many_ours, 100000);
  bench::add("reduce-100k-inputs/boost/2^31", reduce_many_boost, 100000);
  bench::add("add-100k-inputs/ours/2^31", add_many_ours, 100000);
  bench::add("add-100k-inputs/boost/2^31", add_many_boost, 100000);
  bench::add("mul-100k-inputs/ours/2^31", mul_many_ours, 100000);
  bench::add("mul-100k-inputs/boost/2^31", mul_many_boost, 100000);
  bench::add("text/ours", text_ours);
  bench::add("text/to_chars", text_to_chars);
  return bench::main(argc, argv);
}
