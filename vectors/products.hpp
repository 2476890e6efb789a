// Exact sums of products of complex numbers, for inner products, matrix
// products and traces: every part exact whenever it has a 64-bit pair, even
// where a partial sum has none.
#ifndef EXACT_LINALG_VECTORS_PRODUCTS_HPP
#define EXACT_LINALG_VECTORS_PRODUCTS_HPP

#include "../complex-numbers/cnumber.hpp"
#include "../fractions/fractions.hpp"
#include "../fractions/wide_integer.hpp"

namespace exact_linalg::detail {

// One part of the sum of a(k) * b(k), carried wide and reduced once: the
// real part, the sum of ar br - ai bi, or the imaginary one, ar bi + ai br.
// Whole parts go into two 192-bit sums, the positive and the negative
// products apart (they hold 2^64 products of 2^126 each); other parts into
// an exact rational of 1024 bits, and a sum beyond that is 1/0.
template <class A, class B>
fraction wide_part_of_products(long long count, const A& a, const B& b, bool imaginary) {
  using parts = fraction_parts;
  bool whole = true;
  for (long long k = 0; k < count && whole; ++k) {
    const cnumber x = a(k);
    const cnumber y = b(k);
    whole = parts::den(x.get_r()) == 1 && parts::den(x.get_i()) == 1 &&
            parts::den(y.get_r()) == 1 && parts::den(y.get_i()) == 1;
  }
  // The k-th pair of products, each as (first factor, second factor, minus).
  const auto terms = [&](long long k, auto&& take) {
    const cnumber x = a(k);
    const cnumber y = b(k);
    if (imaginary) {
      take(x.get_r(), y.get_i(), false);
      take(x.get_i(), y.get_r(), false);
    } else {
      take(x.get_r(), y.get_r(), false);
      take(x.get_i(), y.get_i(), true);
    }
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
  if (!sum.ok || !sum.num.fits_64() || !sum.den.fits_64()) return fraction(1, 0);
  return parts::make(sum.negative, sum.num.limb[0], sum.den.limb[0]);
}

// The sum of a(k) * b(k) over 0 <= k < count. Summed in plain arithmetic
// first, where every step is exact or 1/0; a part that came out 1/0 from
// operands that all have values is summed again, wide.
template <class A, class B>
cnumber sum_of_products(long long count, const A& a, const B& b) {
  cnumber sum(0, 0);
  bool finite = true;
  for (long long k = 0; k < count; ++k) {
    const cnumber x = a(k);
    const cnumber y = b(k);
    sum += x * y;
    finite = finite && x.has_value() && y.has_value();
  }
  if (sum.has_value() || !finite) return sum;
  fraction real = sum.get_r();
  fraction imag = sum.get_i();
  if (!real.has_value()) real = wide_part_of_products(count, a, b, false);
  if (!imag.has_value()) imag = wide_part_of_products(count, a, b, true);
  return cnumber(real, imag);
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_VECTORS_PRODUCTS_HPP
