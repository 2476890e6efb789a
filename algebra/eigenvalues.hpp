// The eigenvalues of a matrix that are Gaussian rationals, with their
// algebraic multiplicities, found and certified modulo word primes; and the
// factor of the characteristic polynomial they leave.
//
// With D clearing every denominator of a, b = D a has a monic
// characteristic polynomial over the Gaussian integers, so its Gaussian
// rational roots are Gaussian integers mu, each of modulus at most the
// largest row sum (and the Frobenius norm) of b: a bound R. Modulo a prime
// p = 1 mod 4 with s^2 = -1, mu = x + y i goes to x + y s in the image
// sending i to s and to x - y s in the other, each a root there; every
// pair of roots of the two images gives back the one (x, y) with |x|,
// |y| <= R < p / 2 it could come from. So one prime's roots hold every
// eigenvalue: the search is complete. A candidate's multiplicity is the
// first k whose coefficient t_k of det((y + mu) I - b) is not 0: one prime
// where t_k is not 0 proves that, and primes whose product passes the
// Hadamard bound on the t_j below it prove them 0 (each t_j is a sum of
// C(n, j) minors of b - mu I). Multiplicity 0: not an eigenvalue.
#ifndef EXACT_LINALG_ALGEBRA_EIGENVALUES_HPP
#define EXACT_LINALG_ALGEBRA_EIGENVALUES_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/modular.hpp"
#include "../matrices/matrix.hpp"
#include "buffer.hpp"
#include "characteristic.hpp"
#include "exact_images.hpp"
#include "modular_elimination.hpp"
#include "outcome.hpp"
#include "polynomial_modular.hpp"

namespace exact_linalg::detail {

// The least common multiple of a's denominators into d, false where it
// passes 2^61.
inline bool common_denominator(const matrix& a, std::uint64_t& d) {
  uint128 lcm = 1;
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    for (long long j = 0; j < a.get_num_cols(); ++j) {
      const cnumber z = a.get_entry(i, j);
      for (const fraction& q : {z.get_r(), z.get_i()}) {
        const std::uint64_t den = fraction_parts::den(q);
        lcm = lcm / gcd_128(lcm, den) * den;
        if (lcm > uint128{1} << 61) return false;
      }
    }
  }
  d = static_cast<std::uint64_t>(lcm);
  return true;
}

// The coefficients of f(y + r), for the forms of f and r (Taylor's shift,
// n^2 / 2 steps of Horner's rule).
inline polynomial_forms shifted(polynomial_forms f, std::uint64_t r, const word_modulus& p) {
  const std::size_t n = f.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t k = n - 1; k-- > i;) f[k] = p.add(f[k], p.multiply(r, f[k + 1]));
  }
  return f;
}

// A Gaussian integer candidate mu = re + im i for an eigenvalue of b, the
// multiplicity proven so far from above, and whether it is proven.
struct eigen_candidate {
  long long re;
  long long im;
  long long multiplicity;
  bool proven = false;
};

// The index of the first coefficient of det((y + mu) I - b) that is not 0
// in either image of one prime, at most `below`.
inline long long first_nonzero(const polynomial_forms& image, const polynomial_forms& other,
                               const eigen_candidate& c, const residue_field& field,
                               long long below) {
  const word_modulus& p = field.mod;
  const std::uint64_t x = form_of(c.re, p);
  const std::uint64_t ys = p.multiply(form_of(c.im, p), field.root_of_minus_one);
  const polynomial_forms at = shifted(image, p.add(x, ys), p);
  const polynomial_forms at_other = shifted(other, p.subtract(x, ys), p);
  for (long long k = 0; k < below; ++k) {
    if (at[static_cast<std::size_t>(k)] != 0 || at_other[static_cast<std::size_t>(k)] != 0) {
      return k;
    }
  }
  return below;
}

// The eigenvalues of a square matrix of finite entries (n >= 1) that are
// Gaussian rationals into values, each with its algebraic multiplicity, in
// the order of their real parts, then their imaginary parts; false where
// the search bound R or the denominators pass 2^60 and 2^61 (the work is
// then past what one prime decides). Throws only bad_alloc.
inline bool gaussian_eigenvalues(const matrix& a, std::vector<eigenvalue>& values) {
  const long long n = a.get_num_rows();
  std::uint64_t d = 1;
  if (!common_denominator(a, d)) return false;
  const auto scale = static_cast<double>(d);
  double largest_row = 0;
  double squares = 0;
  for (long long i = 0; i < n; ++i) {
    double row = 0;
    for (long long j = 0; j < n; ++j) {
      const double m = magnitude_of(a.get_entry(i, j));
      row += m;
      squares += m * m;
    }
    largest_row = std::max(largest_row, row);
  }
  const double bound = scale * std::min(largest_row, fp::sqrt(squares)) * (1 + 1e-9) + 1;
  if (!(bound < 0x1p60)) return false;
  const auto r = static_cast<long long>(bound);
  const bool gaussian = kinds_of(a).gaussian;
  // The images of det(y I - b), i sent to s and to -s.
  buffer<std::uint64_t> m;
  const auto images = [&](const residue_field& field, polynomial_forms& image,
                          polynomial_forms& other) {
    const word_modulus& p = field.mod;
    const std::uint64_t d_form = p.enter(d);
    for (int k = 0; k < (gaussian ? 2 : 1); ++k) {
      const residue_field f{
          p, k == 0 ? field.root_of_minus_one : p.subtract(0, field.root_of_minus_one)};
      if (!residues_of(a, f, false, m)) return false;
      for (std::uint64_t& v : m) v = p.multiply(v, d_form);
      (k == 0 ? image : other) = charpoly_modulo(m, n, p);
    }
    if (!gaussian) other = image;
    return true;
  };
  prime_walk primes(true);
  residue_field field = primes.next();
  polynomial_forms image, other;
  while (!images(field, image, other)) field = primes.next();
  const word_modulus p = field.mod;  // field moves on below
  const buffer<std::uint64_t> roots = roots_modulo(image, p);
  const buffer<std::uint64_t> other_roots = gaussian ? roots_modulo(other, p) : roots;
  const std::uint64_t half = p.inverse(p.add(p.one(), p.one()));
  const std::uint64_t half_over_root = p.multiply(half, p.inverse(field.root_of_minus_one));
  const auto symmetric = [&p](std::uint64_t form) {
    const std::uint64_t v = p.leave(form);
    return v > p.modulus() / 2 ? -static_cast<long long>(p.modulus() - v)
                               : static_cast<long long>(v);
  };
  std::vector<eigen_candidate> candidates;
  for (const std::uint64_t r1 : roots) {
    for (const std::uint64_t r2 : other_roots) {
      const long long x = symmetric(p.multiply(p.add(r1, r2), half));
      const long long y = symmetric(p.multiply(p.subtract(r1, r2), half_over_root));
      if (x < -r || x > r || y < -r || y > r) continue;
      eigen_candidate c{x, y, n};
      c.multiplicity = first_nonzero(image, other, c, field, n);
      if (c.multiplicity > 0) candidates.push_back(c);
    }
  }
  // Each candidate's t_j for j below its multiplicity are 0 modulo every
  // prime so far; they are proven 0 once the primes' product passes their
  // bound.
  const cleared_matrix_bits cleared = cleared_bits_of(a);
  const auto bits_needed = [&](const eigen_candidate& c) {
    const double mu_bits =
        fp::log2(fp::fabs(static_cast<double>(c.re)) + fp::fabs(static_cast<double>(c.im)) + 1);
    double worst = 0;
    for (long long k = 0; k < c.multiplicity; ++k) {
      double minor = 0;
      for (long long t = 0; t < n - k; ++t) {
        minor += std::max(cleared.row_bits[static_cast<std::size_t>(t)], mu_bits) + 1;
      }
      worst = std::max(worst, binomial_bits(n, k) + minor);
    }
    return worst + 2;
  };
  double proven_bits = 63;
  for (;;) {
    bool open = false;
    for (eigen_candidate& c : candidates) {
      if (!c.proven) c.proven = c.multiplicity == 0 || proven_bits > bits_needed(c);
      open = open || !c.proven;
    }
    if (!open) break;
    if (proven_bits / 63 > static_cast<double>(image_prime_budget)) return false;
    field = primes.next();
    if (!images(field, image, other)) continue;
    for (eigen_candidate& c : candidates) {
      if (!c.proven) c.multiplicity = first_nonzero(image, other, c, field, c.multiplicity);
    }
    proven_bits += 63;
  }
  values.clear();
  for (const eigen_candidate& c : candidates) {
    if (c.multiplicity == 0) continue;
    const auto den = static_cast<long long>(d);
    values.push_back({cnumber(fraction(c.re, den), fraction(c.im, den)), c.multiplicity});
  }
  std::sort(values.begin(), values.end(), [](const eigenvalue& x, const eigenvalue& y) {
    if (x.value.get_r() != y.value.get_r()) return x.value.get_r() < y.value.get_r();
    return x.value.get_i() < y.value.get_i();
  });
  return true;
}

// The monic factor of det(x I - a) without Gaussian rational roots:
// det(x I - a) over the product of the (x - lambda)^m, from its images,
// each part exact or 1/0 where it has no 64-bit pair; empty where the
// proof would take more than the budget. Of degree d, it divides the
// characteristic polynomial of b = D a once scaled, so Mignotte's bound
// holds for its coefficients: C(d, k) times the norm of that polynomial.
inline buffer<cnumber> eigen_remainder(const matrix& a, const std::vector<eigenvalue>& values) {
  const long long n = a.get_num_rows();
  long long degree = n;
  for (const eigenvalue& e : values) degree -= e.multiplicity;
  if (degree == 0) return {cnumber(1, 0)};
  // The images divide by x - lambda with i sent to a square root of -1, so
  // a real matrix with a Gaussian eigenvalue needs primes that have one,
  // both images of each, as a Gaussian matrix does.
  bool gaussian = kinds_of(a).gaussian;
  buffer<cnumber> lambdas;
  for (const eigenvalue& e : values) {
    lambdas.push_back(e.value);
    gaussian = gaussian || !(e.value.get_i() == 0);
  }
  const auto image = [&](const residue_field& field, buffer<std::uint64_t>& out) {
    buffer<std::uint64_t> m, roots;
    if (!residues_of(a, field, false, m)) return false;
    if (!residues_of_entries(
            lambdas.size(), [&](std::size_t k) { return lambdas[k]; }, field, roots)) {
      return false;
    }
    out = charpoly_modulo(m, n, field.mod);
    for (std::size_t k = 0; k < values.size(); ++k) {
      for (long long t = 0; t < values[k].multiplicity; ++t) {
        divide_by_root(out, roots[k], field.mod);
      }
    }
    return true;
  };
  const cleared_matrix_bits cleared = cleared_bits_of(a);
  const buffer<double> coefficient_bits = charpoly_coefficient_bits(a);
  double norm_bits = 0;  // log2 of the norm of det(y I - b)'s coefficients
  for (const double b : coefficient_bits) norm_bits = std::max(norm_bits, b);
  norm_bits += 0.5 * fp::log2(static_cast<double>(n) + 1);
  const auto bound = [&](const buffer<cnumber>& x) {
    return part_bound_bits(
               x,
               [&](std::size_t k) {
                 return binomial_bits(degree, static_cast<long long>(k)) + norm_bits;
               },
               [&](std::size_t k) {
                 return static_cast<double>(degree - static_cast<long long>(k)) * cleared.d_bits;
               }) +
           1;
  };
  const auto no_check = [](const buffer<cnumber>&, std::uint64_t, std::uint64_t) { return 0; };
  buffer<cnumber> remainder;
  if (rebuild_from_images(gaussian, static_cast<std::size_t>(degree + 1), image, no_check, bound,
                          remainder, false) != outcome::exact) {
    remainder.clear();
  }
  return remainder;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_EIGENVALUES_HPP
