// Exact sums of products of complex numbers, for inner products, matrix
// products and traces: every part exact whenever it has a 64-bit pair,
// whatever the partial sums.
#ifndef EXACT_LINALG_VECTORS_PRODUCTS_HPP
#define EXACT_LINALG_VECTORS_PRODUCTS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../complex-numbers/cnumber.hpp"
#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/modular.hpp"
#include "../fractions/wide_integer.hpp"

namespace exact_linalg::detail {

// The entries of one side of a sum, k to cnumber, held by reference
// without their callable's type: the wide and modular sums below take
// these, so that each translation unit compiles them once, whatever calls
// them (a call through a pointer per entry, on those rare paths alone).
class entries_of {
 public:
  template <class F>
  explicit entries_of(const F& f)
      : object(&f),
        call([](const void* o, long long k) { return (*static_cast<const F*>(o))(k); }) {}
  cnumber operator()(long long k) const { return call(object, k); }

 private:
  const void* object;
  cnumber (*call)(const void*, long long);
};

// The two products that term k of the sum of x(k)·b(k) puts into one part,
// each given to take as (first factor, second factor, minus), where x(k) is
// a(k) or, when conjugate, its conjugate: for the real part xr yr - xi yi,
// for the imaginary one xr yi + xi yr. The conjugate only flips the minus
// of xi's product; it is never formed, for -xi has no pair where xi is
// -2^63 (or -2^63/d).
template <class A, class B, class Take>
void part_products(const A& a, const B& b, long long k, bool imaginary, bool conjugate,
                   Take&& take) {
  const cnumber x = a(k);
  const cnumber y = b(k);
  if (imaginary) {
    take(x.get_r(), y.get_i(), false);
    take(x.get_i(), y.get_r(), conjugate);
  } else {
    take(x.get_r(), y.get_r(), false);
    take(x.get_i(), y.get_i(), !conjugate);
  }
}

// A block of count T's from the heap, or none (data null) where the heap
// refuses it; freed with the holder.
template <class T>
struct scratch_block {
  explicit scratch_block(std::size_t count)
      : data(count <= PTRDIFF_MAX / sizeof(T) ? static_cast<T*>(std::malloc(count * sizeof(T)))
                                              : nullptr) {}
  scratch_block(const scratch_block&) = delete;
  scratch_block& operator=(const scratch_block&) = delete;
  ~scratch_block() { std::free(data); }
  T* data;
};

// One nonzero product of a part's sum as held: the factors' magnitudes, and
// whether it enters the sum negated.
struct held_product {
  std::uint64_t num[2];
  std::uint64_t den[2];
  bool negative;
};

// The sum of the products modulo a prime p above 2^63 as a ratio num/den
// of residues, den != 0: the factors' magnitudes, at most 2^63, are
// residues already, and no denominator is a multiple of p. (Each multiply
// leaves a factor 1/R on both terms of the ratio, which cancels; one
// inversion at the end, where needed, instead of one per product.)
struct sum_residue {
  std::uint64_t num;
  std::uint64_t den;
};
inline sum_residue residue_of_sum(const held_product* terms, std::size_t count,
                                  const word_modulus& p) {
  sum_residue sum{0, p.one()};
  for (std::size_t k = 0; k < count; ++k) {
    const held_product& t = terms[k];
    const std::uint64_t n = p.multiply(t.num[0], t.num[1]);
    const std::uint64_t d = p.multiply(t.den[0], t.den[1]);
    const std::uint64_t left = p.multiply(sum.num, d);
    const std::uint64_t right = p.multiply(n, sum.den);
    sum.num = t.negative ? p.subtract(left, right) : p.add(left, right);
    sum.den = p.multiply(sum.den, d);
  }
  return sum;
}

// log2 of a bound on the distinct values among the factor denominators on
// one side (an upper bound on their least common multiple); sorts values.
inline std::uint64_t distinct_bits(std::uint64_t* values, std::size_t count) {
  std::sort(values, values + count);
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (values[k] > 1 && (k == 0 || values[k] != values[k - 1])) {
      bits += static_cast<std::uint64_t>(64 - __builtin_clzll(values[k]));
    }
  }
  return bits;
}

// One part of the sum, where its partial sums outgrow every fixed width, by
// a certified modular method. Modulo primes p1 > p2 > ... just below 2^64
// the sum S is cheap to form. Two primes give S modulo M = p1·p2 > 2^127,
// and so, by rational reconstruction, the one fraction n/d with |n|, d <=
// 2^63 that could be S. If there is none, or it has no 64-bit pair, S has
// no pair. Else n/d is checked against S modulo further primes. S = A/B
// with B dividing L, the least common multiple of the first factors'
// denominators times that of the second factors' (at most the product of
// each side's distinct values), and |S| <= (products)·2^126, so
// |A·d - n·B| < L·(products)·2^190: primes whose product passes that bound
// and where n/d agrees with S make A·d - n·B = 0, and one prime where it
// disagrees proves S has no pair (had it one, n/d would be S). 1/0 also
// where the heap refuses the scratch blocks, 48 bytes a product.
inline fraction modular_part_of_products(long long count, const entries_of& a, const entries_of& b,
                                         bool imaginary, bool conjugate) {
  using parts = fraction_parts;
  const fraction none(1, 0);
  if (static_cast<std::size_t>(count) > PTRDIFF_MAX / 2 / sizeof(held_product)) return none;
  const auto products = static_cast<std::size_t>(count) * 2;
  const scratch_block<held_product> terms(products);
  const scratch_block<std::uint64_t> dens(products);
  if (terms.data == nullptr || dens.data == nullptr) return none;
  std::size_t used = 0;
  for (long long k = 0; k < count; ++k) {
    part_products(a, b, k, imaginary, conjugate,
                  [&](const fraction& p, const fraction& q, bool minus) {
                    if (parts::num(p) == 0 || parts::num(q) == 0) return;
                    terms.data[used++] = {{parts::num(p), parts::num(q)},
                                          {parts::den(p), parts::den(q)},
                                          (parts::negative(p) != parts::negative(q)) != minus};
                  });
  }

  // The primes any sum needs are all far above 2^63.
  falling_primes primes;
  const word_modulus p1(primes.next());
  const word_modulus p2(primes.next());
  const sum_residue s1 = residue_of_sum(terms.data, used, p1);
  const sum_residue s2 = residue_of_sum(terms.data, used, p2);
  const auto value = [](const word_modulus& p, const sum_residue& r) {
    return p.leave(p.multiply(r.num, p.inverse(r.den)));
  };
  const uint128 m = static_cast<uint128>(p1.modulus()) * p2.modulus();
  const bounded_fraction s =
      reconstruct_fraction(chinese_remainder(value(p1, s1), p1.modulus(), value(p2, s2), p2), m,
                           static_cast<uint128>(sign_bit));
  if (!s.found || !has_pair(s.negative, s.num, s.den)) return none;
  const auto num = static_cast<std::uint64_t>(s.num);
  const auto den = static_cast<std::uint64_t>(s.den);
  // n/d ≡ S (mod p): n·(S's den) ≡ d·(S's num), compared without dividing.
  const auto agrees = [&](const word_modulus& p, const sum_residue& r) {
    const std::uint64_t n = s.negative ? p.subtract(0, num) : num;
    return p.multiply(n, r.den) == p.multiply(den, r.num);
  };
  const auto agrees_at_next_prime = [&] {
    const word_modulus p(primes.next());
    return agrees(p, residue_of_sum(terms.data, used, p));
  };
  // The two primes that gave n/d are checked too, so that the proof does
  // not lean on the reconstruction being right.
  if (!agrees(p1, s1) || !agrees(p2, s2) || !agrees_at_next_prime()) return none;

  std::uint64_t bound_bits = 190 + static_cast<std::uint64_t>(64 - __builtin_clzll(used | 1));
  for (int side = 0; side < 2; ++side) {
    for (std::size_t k = 0; k < used; ++k) dens.data[k] = terms.data[k].den[side];
    bound_bits += distinct_bits(dens.data, used);
  }
  // Each prime is above 2^63.
  for (auto proven_bits = static_cast<std::uint64_t>(3 * 63); proven_bits < bound_bits;
       proven_bits += 63) {
    if (!agrees_at_next_prime()) return none;
  }
  return parts::make(s.negative, s.num, s.den);
}

// One part of the sum of x(k)·b(k) (x(k) as in part_products), carried wide
// and reduced once. Whole parts go into two 192-bit sums, the positive and
// the negative products apart (they hold 2^64 products of 2^126 each);
// other parts into an exact rational of 1024 bits, and where a partial sum
// outgrows that, to the modular method above.
inline fraction wide_part_of_products(long long count, const entries_of& a, const entries_of& b,
                                      bool imaginary, bool conjugate) {
  using parts = fraction_parts;
  bool whole = true;
  for (long long k = 0; k < count && whole; ++k) {
    const cnumber x = a(k);
    const cnumber y = b(k);
    whole = parts::den(x.get_r()) == 1 && parts::den(x.get_i()) == 1 &&
            parts::den(y.get_r()) == 1 && parts::den(y.get_i()) == 1;
  }
  const auto terms = [&](long long k, auto&& take) {
    part_products(a, b, k, imaginary, conjugate, take);
  };
  if (whole) {
    using sum_type = wide_uint<3>;
    sum_type positive;
    sum_type negative;
    for (long long k = 0; k < count; ++k) {
      terms(k, [&](const fraction& p, const fraction& q, bool minus) {
        const auto product = sum_type::from(static_cast<uint128>(parts::num(p)) * parts::num(q));
        add_to((parts::negative(p) != parts::negative(q)) != minus ? negative : positive, product);
      });
    }
    const bool below = positive < negative;
    const sum_type total = below ? negative - positive : positive - negative;
    if (!total.fits_64()) return fraction(1, 0);
    return parts::make(below, total.limb[0], 1);
  }
  using wide_value = wide_rational<16>;
  const auto wide = [](const fraction& q) {
    return wide_value::of(parts::negative(q), parts::num(q), parts::den(q));
  };
  wide_value sum;
  for (long long k = 0; k < count && sum.ok; ++k) {
    terms(k, [&](const fraction& p, const fraction& q, bool minus) {
      const wide_value product = wide(p) * wide(q);
      sum = minus ? sum - product : sum + product;
    });
  }
  if (!sum.ok) return modular_part_of_products(count, a, b, imaginary, conjugate);
  if (!sum.num.fits_64() || !sum.den.fits_64()) return fraction(1, 0);
  return parts::make(sum.negative, sum.num.limb[0], sum.den.limb[0]);
}

// The sum of x(k)·b(k) over 0 <= k < count, where x(k) is a(k), or its
// conjugate when conjugate is true. Summed in plain arithmetic first, where
// every step is exact or 1/0; a part that came out 1/0 from operands that
// all have values is summed again, wide.
template <class A, class B>
cnumber sum_of_products(long long count, const A& a, const B& b, bool conjugate = false) {
  fraction real;
  fraction imag;
  bool finite = true;
  for (long long k = 0; k < count; ++k) {
    const cnumber x = a(k);
    const cnumber y = b(k);
    const fraction rr = x.get_r() * y.get_r();
    const fraction ii = x.get_i() * y.get_i();
    const fraction ri = x.get_r() * y.get_i();
    const fraction ir = x.get_i() * y.get_r();
    real = real + (conjugate ? rr + ii : rr - ii);
    imag = imag + (conjugate ? ri - ir : ri + ir);
    finite = finite && x.has_value() && y.has_value();
  }
  if ((real.has_value() && imag.has_value()) || !finite) return cnumber(real, imag);
  const entries_of left(a);
  const entries_of right(b);
  if (!real.has_value()) real = wide_part_of_products(count, left, right, false, conjugate);
  if (!imag.has_value()) imag = wide_part_of_products(count, left, right, true, conjugate);
  return cnumber(real, imag);
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_VECTORS_PRODUCTS_HPP
