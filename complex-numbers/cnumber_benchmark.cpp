// cnumber * and / against the textbook formulas over boost::rational<long
// long> and over GMP's mpq_class, and the inner product of vectors against
// GMP. Inputs are made before anything is timed, the same for every library.
#include <gmpxx.h>

#include <boost/rational.hpp>
#include <random>
#include <string>
#include <vector>

#include "../bench/kernels.hpp"
#include "../vectors/vector.hpp"
#include "cnumber.hpp"

namespace {

// Each product and quotient kernel makes one pass over this many pairs per call. The inner
// products cut the same pairs into vectors of 16.
constexpr std::size_t count = 1000;

// Four parts of one complex number as numerator, denominator pairs.
struct parts {
  // Denominators are at least 1, since make() draws them from 1 upwards or sets them to 1. The
  // casts to unsigned long in data rely on that.
  long long rn, rd, in, id;
};

// Mixed-sign parts below `below`; whole parts when `whole`.
std::vector<parts> make(long long below, bool whole, unsigned seed) {
  // A fixed seed makes every run with the same standard library draw the same numbers. For below =
  // 2^7 the numerators lie in -127..127 and the denominators in 1..127.
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<long long> value(-(below - 1), below - 1);
  std::uniform_int_distribution<long long> den(1, below - 1);
  std::vector<parts> out(count);
  for (auto& p : out) {
    // A braced list is evaluated from left to right, so the draws fall in a fixed order; as
    // function arguments their order would be unspecified. With `whole` the generator advances
    // only twice per element.
    p = {value(rng), whole ? 1 : den(rng), value(rng), whole ? 1 : den(rng)};
    // The second operand's squared norm is the divisor in div_boost and div_gmp. With one part
    // nonzero it is positive, so neither kernel divides by zero.
    if (p.rn == 0 && p.in == 0) p.rn = 1;  // no zero divisors
  }
  return out;
}

using brat = boost::rational<long long>;
struct bcomplex {
  brat r, i;
};
struct gcomplex {
  mpq_class r, i;
};

struct data {
  std::vector<cnumber> ours_a, ours_b;
  std::vector<bcomplex> boost_a, boost_b;
  std::vector<gcomplex> gmp_a, gmp_b;
  // Side 0 fills the left operands and side 1 the right ones, from neighbouring seeds. Each drawn
  // element goes to all three libraries in the same step, so index k means the same pair in every
  // kernel.
  data(long long below, bool whole, unsigned seed) {
    for (int side = 0; side < 2; ++side) {
      for (const parts& p : make(below, whole, seed + static_cast<unsigned>(side))) {
        (side == 0 ? ours_a : ours_b)
            .push_back(cnumber(fraction(p.rn, p.rd), fraction(p.in, p.id)));
        (side == 0 ? boost_a : boost_b).push_back({brat(p.rn, p.rd), brat(p.in, p.id)});
        // Parts stay below 2^31 in every kind, so the casts lose nothing even where long has 32
        // bits.
        gcomplex g{mpq_class(static_cast<signed long>(p.rn), static_cast<unsigned long>(p.rd)),
                   mpq_class(static_cast<signed long>(p.in), static_cast<unsigned long>(p.id))};
        // The mpq arithmetic functions require operands in lowest terms, and the two-argument
        // constructor does not reduce: 2/4 has to become 1/2 here.
        g.r.canonicalize();
        g.i.canonicalize();
        (side == 0 ? gmp_a : gmp_b).push_back(g);
      }
    }
  }
};

struct kind {
  const char* name;
  long long below;
  bool whole;
};
// The position in this table is the template argument K. dot_data takes entry 1 and the names of
// its benchmarks repeat "whole-2^31", while main chooses by index where Boost runs, so a
// reordering has to change those too.
constexpr kind kinds[] = {
    {"whole-2^15", 1LL << 15, true},
    {"whole-2^31", 1LL << 31, true},
    {"ratio-2^7", 1LL << 7, false},
    {"ratio-2^15", 1LL << 15, false},
};

template <int K>
const data& inputs() {
  // One object per K, built by the first call and shared by the kernels of that kind. The seeds
  // step by 10 and each kind uses two of them, 100 and 101, then 110 and 111, so no two sides
  // share a sequence.
  static const data d(kinds[K].below, kinds[K].whole, 100 + 10 * K);
  return d;
}

template <int K>
void mul_ours() {
  const data& d = inputs<K>();
  for (std::size_t k = 0; k < count; ++k) benchmark::DoNotOptimize(d.ours_a[k] * d.ours_b[k]);
}
template <int K>
void div_ours() {
  const data& d = inputs<K>();
  for (std::size_t k = 0; k < count; ++k) benchmark::DoNotOptimize(d.ours_a[k] / d.ours_b[k]);
}
template <int K>
void mul_boost() {
  const data& d = inputs<K>();
  for (std::size_t k = 0; k < count; ++k) {
    const bcomplex& a = d.boost_a[k];
    const bcomplex& b = d.boost_b[k];
    bcomplex z{a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r};
    benchmark::DoNotOptimize(z);
  }
}
template <int K>
void div_boost() {
  const data& d = inputs<K>();
  for (std::size_t k = 0; k < count; ++k) {
    const bcomplex& a = d.boost_a[k];
    const bcomplex& b = d.boost_b[k];
    // Computed once for both parts. For (1+2i)/(3-i) it is 10, the numerators are 3-2 = 1 and 6+1
    // = 7, and the quotient is 1/10 + (7/10)i.
    const brat norm = b.r * b.r + b.i * b.i;
    bcomplex z{(a.r * b.r + a.i * b.i) / norm, (a.i * b.r - a.r * b.i) / norm};
    benchmark::DoNotOptimize(z);
  }
}
template <int K>
void mul_gmp() {
  const data& d = inputs<K>();
  // Static results keep their allocated limbs from one product to the next, so the loop does not
  // set up and free GMP numbers each time.
  static gcomplex z;
  static mpq_class t;
  for (std::size_t k = 0; k < count; ++k) {
    const gcomplex& a = d.gmp_a[k];
    const gcomplex& b = d.gmp_b[k];
    mpq_mul(z.r.get_mpq_t(), a.r.get_mpq_t(), b.r.get_mpq_t());
    mpq_mul(t.get_mpq_t(), a.i.get_mpq_t(), b.i.get_mpq_t());
    // GMP allows the result to be one of the operands, so t is the only temporary needed.
    mpq_sub(z.r.get_mpq_t(), z.r.get_mpq_t(), t.get_mpq_t());
    mpq_mul(z.i.get_mpq_t(), a.r.get_mpq_t(), b.i.get_mpq_t());
    mpq_mul(t.get_mpq_t(), a.i.get_mpq_t(), b.r.get_mpq_t());
    mpq_add(z.i.get_mpq_t(), z.i.get_mpq_t(), t.get_mpq_t());
    benchmark::DoNotOptimize(z.r.get_mpq_t());
  }
}
template <int K>
void div_gmp() {
  const data& d = inputs<K>();
  static gcomplex z;
  static mpq_class t, norm;
  for (std::size_t k = 0; k < count; ++k) {
    const gcomplex& a = d.gmp_a[k];
    const gcomplex& b = d.gmp_b[k];
    mpq_mul(norm.get_mpq_t(), b.r.get_mpq_t(), b.r.get_mpq_t());
    mpq_mul(t.get_mpq_t(), b.i.get_mpq_t(), b.i.get_mpq_t());
    // The norm has to be complete before the two mpq_div calls below; t is free again after this
    // line.
    mpq_add(norm.get_mpq_t(), norm.get_mpq_t(), t.get_mpq_t());
    mpq_mul(z.r.get_mpq_t(), a.r.get_mpq_t(), b.r.get_mpq_t());
    mpq_mul(t.get_mpq_t(), a.i.get_mpq_t(), b.i.get_mpq_t());
    mpq_add(z.r.get_mpq_t(), z.r.get_mpq_t(), t.get_mpq_t());
    mpq_div(z.r.get_mpq_t(), z.r.get_mpq_t(), norm.get_mpq_t());
    mpq_mul(z.i.get_mpq_t(), a.i.get_mpq_t(), b.r.get_mpq_t());
    mpq_mul(t.get_mpq_t(), a.r.get_mpq_t(), b.i.get_mpq_t());
    mpq_sub(z.i.get_mpq_t(), z.i.get_mpq_t(), t.get_mpq_t());
    mpq_div(z.i.get_mpq_t(), z.i.get_mpq_t(), norm.get_mpq_t());
    benchmark::DoNotOptimize(z.r.get_mpq_t());
  }
}

// Inner products of length 16, whole parts below 2^31: partial sums leave
// 64 bits now and then.
constexpr long long dot_length = 16;
// 1000 / 16 gives 62 whole vectors; the last 8 pairs are not used.
constexpr std::size_t dots = count / dot_length;

struct dot_data {
  std::vector<vector> ours_a, ours_b;
  std::vector<std::vector<gcomplex>> gmp_a, gmp_b;
  dot_data() {
    const data& d = inputs<1>();
    for (std::size_t k = 0; k < dots; ++k) {
      vector a(dot_length), b(dot_length);
      std::vector<gcomplex> ga, gb;
      for (long long j = 0; j < dot_length; ++j) {
        const std::size_t at = k * dot_length + static_cast<std::size_t>(j);
        a[j] = d.ours_a[at];
        b[j] = d.ours_b[at];
        ga.push_back(d.gmp_a[at]);
        gb.push_back(d.gmp_b[at]);
      }
      ours_a.push_back(a);
      ours_b.push_back(b);
      gmp_a.push_back(ga);
      gmp_b.push_back(gb);
    }
  }
};
const dot_data& dot_inputs() {
  static const dot_data d;
  return d;
}

void dot_ours() {
  const dot_data& d = dot_inputs();
  for (std::size_t k = 0; k < dots; ++k) benchmark::DoNotOptimize(dot(d.ours_a[k], d.ours_b[k]));
}
void dot_gmp() {
  const dot_data& d = dot_inputs();
  static mpq_class re, im, t;
  for (std::size_t k = 0; k < dots; ++k) {
    re = 0;
    im = 0;
    for (long long j = 0; j < dot_length; ++j) {
      const gcomplex& a = d.gmp_a[k][static_cast<std::size_t>(j)];
      const gcomplex& b = d.gmp_b[k][static_cast<std::size_t>(j)];
      mpq_mul(t.get_mpq_t(), a.r.get_mpq_t(), b.r.get_mpq_t());
      mpq_add(re.get_mpq_t(), re.get_mpq_t(), t.get_mpq_t());
      mpq_mul(t.get_mpq_t(), a.i.get_mpq_t(), b.i.get_mpq_t());
      mpq_add(re.get_mpq_t(), re.get_mpq_t(), t.get_mpq_t());
      mpq_mul(t.get_mpq_t(), a.r.get_mpq_t(), b.i.get_mpq_t());
      mpq_add(im.get_mpq_t(), im.get_mpq_t(), t.get_mpq_t());
      mpq_mul(t.get_mpq_t(), a.i.get_mpq_t(), b.r.get_mpq_t());
      // Subtracting here conjugates the first factor: a = 1+2i and b = 3-i add 1 to re and -1-6 =
      // -7 to im.
      mpq_sub(im.get_mpq_t(), im.get_mpq_t(), t.get_mpq_t());
    }
    benchmark::DoNotOptimize(re.get_mpq_t());
  }
}

template <int K>
void add_kind(bool with_boost) {
  const std::string name = kinds[K].name;
  bench::add("cmul/ours/" + name, mul_ours<K>);
  if (with_boost) bench::add("cmul/boost/" + name, mul_boost<K>);
  bench::add("cmul/gmp/" + name, mul_gmp<K>);
  bench::add("cdiv/ours/" + name, div_ours<K>);
  if (with_boost) bench::add("cdiv/boost/" + name, div_boost<K>);
  bench::add("cdiv/gmp/" + name, div_gmp<K>);
}

}  // namespace

int main(int argc, char** argv) {
  // Boost only where its intermediates stay within 64 bits: elsewhere
  // boost::rational<long long> wraps around and its results are wrong.
  add_kind<0>(true);
  add_kind<1>(false);
  // With parts below 2^7 a product has terms below 2^14, a sum of two products terms below 2^29,
  // and the quotient terms below 2^57.
  add_kind<2>(true);
  add_kind<3>(false);
  // One call makes 62 inner products instead of 1000 products, and that count is passed along.
  bench::add("dot16/ours/whole-2^31", dot_ours, static_cast<long long>(dots));
  bench::add("dot16/gmp/whole-2^31", dot_gmp, static_cast<long long>(dots));
  return bench::main(argc, argv);
}
