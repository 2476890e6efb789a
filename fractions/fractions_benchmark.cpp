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

// Base length of the input lists; the second row of sizes is a hundred times this.
constexpr std::size_t count = 1000;

// below is an exclusive bound on the absolute value of both terms, and name becomes the last part
// of the benchmark's name.
struct magnitude {
  const char* name;
  long long below;
};
// The template argument M is an index into this table, so the order of the rows matters:
// add_magnitude tests M < 2 to recognise the 2^62 row. That bound stays under 2^63, so pairs can
// form -(below - 1) and below - 1 without overflow.
constexpr magnitude magnitudes[] = {{"100", 100}, {"2^31", 1LL << 31}, {"2^62", 1LL << 62}};

// Every kernel runs over a thousand inputs, which a branch predictor can learn,
// and over a hundred thousand, which it cannot, as in real use.
struct array_size {
  const char* prefix;
  std::size_t items;
};
// The template argument S is an index into this table. The prefix follows the operation's name:
// "reduce/ours/100" for the first row, "reduce-100k-inputs/ours/100" for the second.
constexpr array_size sizes[] = {{"", count}, {"-100k-inputs", 100 * count}};

// Random signed pairs, |x| < below, denominators nonzero.
std::vector<std::array<long long, 2>> pairs(long long below, std::size_t items, unsigned seed) {
  // A fixed seed repeats the list from run to run with one standard library; the distribution's
  // algorithm is left to the implementation, so another library may draw other values.
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<long long> value(-(below - 1), below - 1);
  std::vector<std::array<long long, 2>> out(items);
  for (auto& p : out) {
    p[0] = value(rng);
    // Redrawn until nonzero, as boost::rational throws on a zero denominator and GMP cannot
    // canonicalize one. For below = 100 the range is -99 to 99, so about one draw in 199 is
    // repeated. The numerator may be zero.
    do p[1] = value(rng);
    while (p[1] == 0);
  }
  return out;
}

// Each list is made on first use, so that a kernel run alone under callgrind
// makes only its own; bench::main runs every kernel once before timing any.
template <int M, int S>
struct inputs {
  using pair_list = std::vector<std::array<long long, 2>>;
  static const pair_list& raw() {
    // The seeds differ between lists: 1 to 3 and 101 to 103 here, 11 to 13 and 111 to 113 in
    // other(), so the two operands of a sum or product are drawn independently.
    static const pair_list made = pairs(magnitudes[M].below, sizes[S].items, 1 + M + 100 * S);
    return made;
  }
  static const pair_list& other() {
    static const pair_list made = pairs(magnitudes[M].below, sizes[S].items, 11 + M + 100 * S);
    return made;
  }
  // T needs a constructor from two integers; the reduction it does happens here, outside the loops
  // of the add and mul kernels.
  template <class T>
  static std::vector<T> values(const pair_list& from) {
    std::vector<T> out;
    out.reserve(from.size());
    for (const auto& p : from) out.emplace_back(p[0], p[1]);
    return out;
  }
  static std::vector<mpq_class> gmps(const pair_list& from) {
    std::vector<mpq_class> out;
    for (const auto& p : from) {
      // GMP's arithmetic expects canonical operands, so the denominator is put in raw and
      // canonicalize() then divides out the gcd and makes it positive: 6/-4 becomes -3/2. The
      // casts keep the 2^62 inputs whole where long has 64 bits.
      mpq_class q(static_cast<signed long>(p[0]), 1);
      mpz_set_si(q.get_den_mpz_t(), static_cast<signed long>(p[1]));
      q.canonicalize();
      out.push_back(q);
    }
    return out;
  }
  static const std::vector<fraction>& ours(bool second) {
    // One call builds both operand lists, whichever of them it returns.
    static const std::vector<fraction> a = values<fraction>(raw()), b = values<fraction>(other());
    return second ? b : a;
  }
  static const std::vector<boost::rational<long long>>& boosts(bool second) {
    using r = boost::rational<long long>;
    static const std::vector<r> a = values<r>(raw()), b = values<r>(other());
    return second ? b : a;
  }
  static const std::vector<mpq_class>& gmp(bool second) {
    static const std::vector<mpq_class> a = gmps(raw()), b = gmps(other());
    return second ? b : a;
  }
  // The negative values among raw(), as pairs and as fractions.
  static const pair_list& negative_pairs() {
    static const pair_list made = [] {
      pair_list out;
      for (const auto& p : raw()) {
        // Opposite signs mean a negative value: (3, -4) is kept and (-3, -4) is not. The zero test
        // is needed because (0, -5) also passes the sign test.
        if ((p[0] < 0) != (p[1] < 0) && p[0] != 0) out.push_back(p);
      }
      return out;
    }();
    return made;
  }
  static const std::vector<fraction>& negatives() {
    // Entry k is made from entry k of negative_pairs(), so the two fields kernels go over the same
    // values in the same order.
    static const std::vector<fraction> made = values<fraction>(negative_pairs());
    return made;
  }
};

template <int M, int S>
void reduce_ours() {
  // DoNotOptimize makes the compiler produce each result; without it the loop has no visible
  // effect and could be removed.
  for (const auto& p : inputs<M, S>::raw()) benchmark::DoNotOptimize(fraction(p[0], p[1]));
}
template <int M, int S>
void reduce_boost() {
  for (const auto& p : inputs<M, S>::raw()) {
    benchmark::DoNotOptimize(boost::rational<long long>(p[0], p[1]));
  }
}
template <int M, int S>
void reduce_gmp() {
  // Reused for all inputs, so that GMP's limb storage is kept and not allocated anew for each
  // pair.
  static mpq_class q;
  for (const auto& p : inputs<M, S>::raw()) {
    mpz_set_si(q.get_num_mpz_t(), static_cast<signed long>(p[0]));
    mpz_set_si(q.get_den_mpz_t(), static_cast<signed long>(p[1]));
    q.canonicalize();
    benchmark::DoNotOptimize(q.get_mpq_t());
  }
}

// The canonical pair of a negative value, against making that value.
template <int M, int S>
void fields_ours() {
  for (const fraction& q : inputs<M, S>::negatives()) benchmark::DoNotOptimize(q.get_fields());
}
template <int M, int S>
void fields_constructor() {
  for (const auto& p : inputs<M, S>::negative_pairs()) {
    benchmark::DoNotOptimize(fraction(p[0], p[1]));
  }
}

// b must be at least as long as a, since a's size alone bounds the loop; the lists passed here
// both have sizes[S].items entries. The operation is a template parameter, so the lambda can be
// inlined into the loop.
template <class T, class Op>
void each(const std::vector<T>& a, const std::vector<T>& b, Op op) {
  for (std::size_t k = 0; k < a.size(); ++k) benchmark::DoNotOptimize(op(a[k], b[k]));
}

template <int M, int S>
void add_ours() {
  each(inputs<M, S>::ours(false), inputs<M, S>::ours(true),
       [](const fraction& x, const fraction& y) { return x + y; });
}
template <int M, int S>
void add_boost() {
  using r = boost::rational<long long>;
  each(inputs<M, S>::boosts(false), inputs<M, S>::boosts(true),
       [](const r& x, const r& y) { return x + y; });
}
template <int M, int S>
void add_gmp() {
  // Calling mpq_add on one lasting result keeps the construction of a temporary mpq_class out of
  // the measured work.
  static mpq_class out;
  const auto &a = inputs<M, S>::gmp(false), &b = inputs<M, S>::gmp(true);
  for (std::size_t k = 0; k < a.size(); ++k) {
    mpq_add(out.get_mpq_t(), a[k].get_mpq_t(), b[k].get_mpq_t());
    benchmark::DoNotOptimize(out.get_mpq_t());
  }
}
template <int M, int S>
void mul_ours() {
  each(inputs<M, S>::ours(false), inputs<M, S>::ours(true),
       [](const fraction& x, const fraction& y) { return x * y; });
}
template <int M, int S>
void mul_boost() {
  using r = boost::rational<long long>;
  each(inputs<M, S>::boosts(false), inputs<M, S>::boosts(true),
       [](const r& x, const r& y) { return x * y; });
}
template <int M, int S>
void mul_gmp() {
  static mpq_class out;
  const auto &a = inputs<M, S>::gmp(false), &b = inputs<M, S>::gmp(true);
  for (std::size_t k = 0; k < a.size(); ++k) {
    mpq_mul(out.get_mpq_t(), a[k].get_mpq_t(), b[k].get_mpq_t());
    benchmark::DoNotOptimize(out.get_mpq_t());
  }
}

// Fractions of every magnitude, for the text form.
const std::vector<fraction> texts = [] {
  std::vector<fraction> out;
  for (unsigned m = 0; m < 3; ++m) {
    for (const auto& p : pairs(magnitudes[m].below, count, 21 + m)) {
      if (out.size() < count) out.emplace_back(p[0], p[1]);
    }
  }
  return out;
}();

void text_ours() {
  // Kept between calls because clear() in practice leaves the capacity, so the string soon stops
  // allocating.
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
    // Twenty characters hold any long long, the longest being "-9223372036854775808", so to_chars
    // cannot run out of room and ptr is the end of the digits. Both numbers together may need 40,
    // which max_text_size has to cover.
    char* end = std::to_chars(buffer, buffer + 20, q.get_n()).ptr;
    end = std::to_chars(end, end + 20, q.get_d()).ptr;
    s.append(buffer, end);
    benchmark::DoNotOptimize(s.data());
  }
}

// Registers the kernels for one magnitude and one list size. A name is the operation, the size's
// prefix, the contender and the magnitude, as in "add-100k-inputs/gmp/2^31"; the last argument is
// how many inputs one call goes through.
template <int M, int S>
void add_magnitude() {
  // boost::rational<long long> overflows in + and * at 2^62.
  const bool with_boost_arithmetic = M < 2;
  const std::string m = magnitudes[M].name, at = std::string(sizes[S].prefix) + "/";
  const auto items = static_cast<long long>(sizes[S].items);
  bench::add("reduce" + at + "ours/" + m, reduce_ours<M, S>, items);
  bench::add("reduce" + at + "boost/" + m, reduce_boost<M, S>, items);
  bench::add("reduce" + at + "gmp/" + m, reduce_gmp<M, S>, items);
  bench::add("add" + at + "ours/" + m, add_ours<M, S>, items);
  if (with_boost_arithmetic) bench::add("add" + at + "boost/" + m, add_boost<M, S>, items);
  bench::add("add" + at + "gmp/" + m, add_gmp<M, S>, items);
  bench::add("mul" + at + "ours/" + m, mul_ours<M, S>, items);
  if (with_boost_arithmetic) bench::add("mul" + at + "boost/" + m, mul_boost<M, S>, items);
  bench::add("mul" + at + "gmp/" + m, mul_gmp<M, S>, items);
  // Counted per negative value; about half the inputs are negative.
  const auto negatives = static_cast<long long>(inputs<M, S>::negative_pairs().size());
  bench::add("fields" + at + "ours/" + m, fields_ours<M, S>, negatives);
  bench::add("fields" + at + "constructor/" + m, fields_constructor<M, S>, negatives);
}

}  // namespace

int main(int argc, char** argv) {
  // Template arguments must be constants, so the three magnitudes and two sizes are written out,
  // and all of it has to be registered before bench::main runs.
  add_magnitude<0, 0>();
  add_magnitude<1, 0>();
  add_magnitude<2, 0>();
  add_magnitude<0, 1>();
  add_magnitude<1, 1>();
  add_magnitude<2, 1>();
  bench::add("text/ours", text_ours);
  bench::add("text/to_chars", text_to_chars);
  return bench::main(argc, argv);
}
