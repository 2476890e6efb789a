// Polynomials over a word prime field, as forms, x^0 first: products and
// remainders, greatest common divisors, and the roots of a polynomial
// there (Cantor and Zassenhaus's splitting).
#ifndef EXACT_LINALG_ALGEBRA_POLYNOMIAL_MODULAR_HPP
#define EXACT_LINALG_ALGEBRA_POLYNOMIAL_MODULAR_HPP

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "../fractions/modular.hpp"
#include "buffer.hpp"

namespace exact_linalg::detail {

using polynomial_forms = buffer<std::uint64_t>;

// Drops the leading zeros (the zero polynomial is empty).
inline void trim(polynomial_forms& f) {
  while (!f.empty() && f.back() == 0) f.pop_back();
}

// The polynomial times the inverse of its leading coefficient.
inline void make_monic(polynomial_forms& f, const word_modulus& p) {
  trim(f);
  if (f.empty()) return;
  const std::uint64_t scale = p.inverse(f.back());
  for (std::uint64_t& c : f) c = p.multiply(c, scale);
}

// a b.
inline polynomial_forms multiply(const polynomial_forms& a, const polynomial_forms& b,
                                 const word_modulus& p) {
  if (a.empty() || b.empty()) return {};
  polynomial_forms out(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == 0) continue;
    for (std::size_t j = 0; j < b.size(); ++j)
      out[i + j] = p.add(out[i + j], p.multiply(a[i], b[j]));
  }
  return out;
}

// a mod f, for f monic of degree at least 1, in place.
inline void reduce_by(polynomial_forms& a, const polynomial_forms& f, const word_modulus& p) {
  const std::size_t d = f.size() - 1;
  trim(a);
  while (a.size() > d) {
    const std::uint64_t lead = a.back();
    const std::size_t shift = a.size() - 1 - d;
    for (std::size_t k = 0; k < d; ++k) {
      a[shift + k] = p.subtract(a[shift + k], p.multiply(lead, f[k]));
    }
    a.pop_back();
    trim(a);
  }
}

// a b mod f.
inline polynomial_forms multiply_mod(const polynomial_forms& a, const polynomial_forms& b,
                                     const polynomial_forms& f, const word_modulus& p) {
  polynomial_forms out = multiply(a, b, p);
  reduce_by(out, f, p);
  return out;
}

// base^e mod f, for f monic of degree at least 1; the products go
// through two buffers, so that the squarings allocate nothing.
inline polynomial_forms power_mod(polynomial_forms base, std::uint64_t e, const polynomial_forms& f,
                                  const word_modulus& p) {
  polynomial_forms result{p.one()};
  reduce_by(result, f, p);
  reduce_by(base, f, p);
  polynomial_forms scratch;
  scratch.reserve(2 * f.size());
  const auto multiply_into = [&](const polynomial_forms& x, const polynomial_forms& y,
                                 polynomial_forms& out) {
    if (x.empty() || y.empty()) {
      out.clear();
      return;
    }
    scratch.assign(x.size() + y.size() - 1, 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i] == 0) continue;
      for (std::size_t j = 0; j < y.size(); ++j) {
        scratch[i + j] = p.add(scratch[i + j], p.multiply(x[i], y[j]));
      }
    }
    reduce_by(scratch, f, p);
    out.swap(scratch);
  };
  for (; e != 0; e >>= 1) {
    if ((e & 1) != 0) multiply_into(result, base, result);
    if (e > 1) multiply_into(base, base, base);
  }
  return result;
}

// The monic greatest common divisor.
inline polynomial_forms gcd_of(polynomial_forms a, polynomial_forms b, const word_modulus& p) {
  trim(a);
  trim(b);
  while (!b.empty()) {
    make_monic(b, p);
    reduce_by(a, b, p);
    std::swap(a, b);
  }
  make_monic(a, p);
  return a;
}

// f / (x - r) for a root r of f, in place (synthetic division).
inline void divide_by_root(polynomial_forms& f, std::uint64_t r, const word_modulus& p) {
  std::uint64_t carry = 0;
  for (std::size_t k = f.size(); k-- > 0;) {
    const std::uint64_t c = f[k];
    f[k] = carry;
    carry = p.add(c, p.multiply(carry, r));
  }
  f.pop_back();  // the quotient is in f[0 .. n - 2], the remainder (0) in carry
}

// The value of f at r.
inline std::uint64_t value_at(const polynomial_forms& f, std::uint64_t r, const word_modulus& p) {
  std::uint64_t v = 0;
  for (std::size_t k = f.size(); k-- > 0;) v = p.add(p.multiply(v, r), f[k]);
  return v;
}

// f / g for a monic g that divides f.
inline polynomial_forms divide_exactly(polynomial_forms f, const polynomial_forms& g,
                                       const word_modulus& p) {
  if (f.size() < g.size()) return {};
  polynomial_forms quotient(f.size() - g.size() + 1, 0);
  for (std::size_t k = quotient.size(); k-- > 0;) {
    const std::uint64_t lead = f[k + g.size() - 1];
    quotient[k] = lead;
    for (std::size_t j = 0; j < g.size(); ++j) {
      f[k + j] = p.subtract(f[k + j], p.multiply(lead, g[j]));
    }
  }
  return quotient;
}

// The monic least common multiple of two monic polynomials.
inline polynomial_forms lcm_of(const polynomial_forms& a, const polynomial_forms& b,
                               const word_modulus& p) {
  return multiply(a, divide_exactly(b, gcd_of(a, b, p), p), p);
}

// The distinct roots in the field of the monic f (degree at least 1):
// first f over gcd(f, f'), which has the same roots once each (the prime is
// above the degree), so that the powers below work modulo a polynomial of
// the distinct roots' count, not of f's degree; then gcd(g, x^p - x) is
// the product of its distinct linear factors, split by
// gcd(g, (x + t)^((p - 1) / 2) - 1) for t = 1, 2, ... (each splits a
// product of two or more factors with probability about 1/2, so the order
// of t changes the running time only).
inline buffer<std::uint64_t> roots_modulo(const polynomial_forms& f, const word_modulus& p) {
  buffer<std::uint64_t> roots;
  polynomial_forms derivative(f.size() > 1 ? f.size() - 1 : 0);
  for (std::size_t k = 1; k < f.size(); ++k) {
    derivative[k - 1] = p.multiply(f[k], p.enter(static_cast<std::uint64_t>(k)));
  }
  const polynomial_forms repeated = gcd_of(f, derivative, p);
  const polynomial_forms distinct = repeated.size() > 1 ? divide_exactly(f, repeated, p) : f;
  const polynomial_forms x{0, p.one()};
  polynomial_forms xp = power_mod(x, p.modulus(), distinct, p);
  xp.resize(xp.size() < 2 ? 2 : xp.size(), 0);
  xp[1] = p.subtract(xp[1], p.one());
  std::vector<polynomial_forms> pending{gcd_of(distinct, xp, p)};
  std::uint64_t t = 1;
  while (!pending.empty()) {
    polynomial_forms g = std::move(pending.back());
    pending.pop_back();
    if (g.size() <= 1) continue;
    if (g.size() == 2) {
      roots.push_back(p.subtract(0, g[0]));  // x + g0
      continue;
    }
    for (;; ++t) {
      polynomial_forms h = power_mod({p.enter(t), p.one()}, (p.modulus() - 1) / 2, g, p);
      if (h.empty()) h.push_back(0);
      h[0] = p.subtract(h[0], p.one());
      polynomial_forms split = gcd_of(g, h, p);
      if (split.size() <= 1 || split.size() == g.size()) continue;
      polynomial_forms quotient = divide_exactly(g, split, p);
      pending.push_back(std::move(split));
      pending.push_back(std::move(quotient));
      ++t;
      break;
    }
  }
  return roots;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_POLYNOMIAL_MODULAR_HPP
