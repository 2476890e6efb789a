// The determinant modulo word primes, certified.
//
// Each part (real, imaginary) is rebuilt from its residues modulo two
// primes above 2^63 by Wang's reconstruction with both terms at most 2^63:
// if the part has a 64-bit pair, that is it (the primes divide no
// denominator of an entry, so none of the determinant's). No candidate, or
// a candidate that some further prime contradicts, proves the part has no
// pair: it is 1/0. A candidate N/D is proven by primes whose product
// exceeds the bound on L D det - L N, a whole number (L the product of the
// rows' least common multiples of denominators, so that L det is the
// determinant of a whole matrix, at most Hadamard's bound H in size):
// below D H + L |N|, which for whole entries and a whole candidate is
// H + |N|. A matrix singular modulo the first prime takes the rank's
// certificate first: a rank below n is det = 0.
#ifndef EXACT_LINALG_ALGEBRA_DETERMINANT_MODULAR_HPP
#define EXACT_LINALG_ALGEBRA_DETERMINANT_MODULAR_HPP

#include <algorithm>
#include <climits>
#include <cstdint>

#include "../fractions/fractions.hpp"
#include "../fractions/modular.hpp"
#include "../matrices/matrix.hpp"
#include "buffer.hpp"
#include "fraction_free.hpp"
#include "integer_image.hpp"
#include "modular_elimination.hpp"
#include "rank_modular.hpp"

namespace exact_linalg::detail {

// Up to this size fraction-free elimination is the faster way to a
// determinant.
constexpr long long fraction_free_determinant_limit = 16;

// The form of the determinant of the image of a modulo the field's prime;
// false where the prime divides a denominator.
inline bool determinant_modulo(const matrix& a, const residue_field& field,
                               buffer<std::uint64_t>& m, std::uint64_t& det) {
  if (!residues_of(a, field, false, m)) return false;
  det = determinant_of_forms(m, a.get_num_rows(), field.mod);
  return true;
}

// The residues (below the prime) of the determinant's real and imaginary
// parts: for Gaussian entries from both images of the prime, i sent to s
// and to -s, whose half sum and half difference over s they are.
struct determinant_residues {
  std::uint64_t prime = 0;
  std::uint64_t re = 0;
  std::uint64_t im = 0;
};

// The parts' residues from the forms of the images' determinants, first
// with i sent to s and second with i sent to -s: half their sum and half
// their difference over s.
inline void gaussian_parts(const word_modulus& p, std::uint64_t s, std::uint64_t first,
                           std::uint64_t second, determinant_residues& out) {
  const std::uint64_t half = p.inverse(p.add(p.one(), p.one()));
  out.re = p.leave(p.multiply(p.add(first, second), half));
  out.im = p.leave(p.multiply(p.multiply(p.subtract(first, second), half), p.inverse(s)));
}

// The parts' residues modulo the field's prime; false where it divides a
// denominator.
inline bool determinant_parts_modulo(const matrix& a, bool gaussian, const residue_field& field,
                                     buffer<std::uint64_t>& m, determinant_residues& out) {
  const word_modulus& p = field.mod;
  std::uint64_t first = 0;
  if (!determinant_modulo(a, field, m, first)) return false;
  out.prime = p.modulus();
  if (!gaussian) {
    out.re = p.leave(first);
    out.im = 0;
    return true;
  }
  std::uint64_t second = 0;
  if (!determinant_modulo(a, {p, p.subtract(0, field.root_of_minus_one)}, m, second)) return false;
  gaussian_parts(p, field.root_of_minus_one, first, second, out);
  return true;
}

// The residue of q modulo p, for q with terms of at most 2^63 < p.
inline std::uint64_t residue_of_fraction(const fraction& q, const word_modulus& p) {
  std::uint64_t form =
      p.multiply(p.enter(fraction_parts::num(q)), p.inverse(p.enter(fraction_parts::den(q))));
  if (fraction_parts::negative(q)) form = p.subtract(0, form);
  return p.leave(form);
}

// The determinant of a square matrix of finite entries; 1/0 in a part with
// no 64-bit pair. Throws only bad_alloc.
inline cnumber determinant_modular(const matrix& a) {
  const long long n = a.get_num_rows();
  const fraction none(1, 0);
  const buffer<double> row_bits = scaled_row_bits(a);
  if (static_cast<long long>(row_bits.size()) < n) return cnumber(0, 0);  // a zero row
  double hadamard_bits = 0;
  for (const double bits : row_bits) hadamard_bits += bits;
  const bool gaussian = kinds_of(a).gaussian;
  // Rows of fractions cleared of their denominators, where each fits 64
  // bits: every prime then takes the determinant of whole (Gaussian)
  // numbers and one inverse of the multiples' product, not a residue of
  // each fraction. The imaginary parts of row i are cleared with its real
  // ones, as one run of 2n values.
  buffer<long long> cleared;
  buffer<long long> cleared_im;
  buffer<std::uint64_t> multiples(static_cast<std::size_t>(n), 1);
  // (Whole rows go as they are.)
  const auto fraction_row = [](std::uint64_t d) { return d != 1; };
  bool by_cleared_rows = false;
  if (!gaussian) {
    cleared.assign(static_cast<std::size_t>(n * n), 0);
    by_cleared_rows = cleared_matrix(a, cleared.data(), multiples.data(),
                                     static_cast<std::uint64_t>(LLONG_MAX)) &&
                      std::any_of(multiples.begin(), multiples.end(), fraction_row);
  } else {
    cleared.resize(static_cast<std::size_t>(n * n));
    cleared_im.resize(static_cast<std::size_t>(n * n));
    buffer<long long> run(static_cast<std::size_t>(2 * n));
    by_cleared_rows = true;
    for (long long i = 0; i < n && by_cleared_rows; ++i) {
      const auto part = [&a, i, n](long long k) {
        const cnumber z = a.get_entry(i, k < n ? k : k - n);
        return cnumber(k < n ? z.get_r() : z.get_i(), fraction());
      };
      by_cleared_rows = cleared_run(part, 2 * n, run.data(), multiples[static_cast<std::size_t>(i)],
                                    static_cast<std::uint64_t>(LLONG_MAX));
      std::copy(run.begin(), run.begin() + n, cleared.begin() + i * n);
      std::copy(run.begin() + n, run.end(), cleared_im.begin() + i * n);
    }
    by_cleared_rows =
        by_cleared_rows && std::any_of(multiples.begin(), multiples.end(), fraction_row);
  }
  double scale_bits = 0;
  for (long long i = 0; i < n; ++i) {
    if (by_cleared_rows) {
      scale_bits += fp::log2(static_cast<double>(multiples[static_cast<std::size_t>(i)]));
      continue;
    }
    lcm_bits scale;
    for (long long j = 0; j < n; ++j) {
      const cnumber z = a.get_entry(i, j);
      scale.add(fraction_parts::den(z.get_r()));
      scale.add(fraction_parts::den(z.get_i()));
    }
    scale_bits += scale.bits();
  }
  prime_walk primes(gaussian);
  buffer<std::uint64_t> m;
  // The determinant of the cleared rows' image, i sent to s, over the
  // multiples' product.
  const auto cleared_image = [&](const word_modulus& p, std::uint64_t s,
                                 std::uint64_t inverse_product) {
    m.resize(cleared.size());
    for (std::size_t k = 0; k < cleared.size(); ++k) {
      m[k] = form_of(cleared[k], p);
      if (gaussian) m[k] = p.add(m[k], p.multiply(form_of(cleared_im[k], p), s));
    }
    return p.multiply(determinant_of_forms(m, n, p), inverse_product);
  };
  const auto next_residues = [&](determinant_residues& out) {
    for (;;) {
      const residue_field field = primes.next();
      if (!by_cleared_rows) {
        if (determinant_parts_modulo(a, gaussian, field, m, out)) return;
        continue;
      }
      const word_modulus& p = field.mod;
      std::uint64_t product = p.one();
      for (const std::uint64_t d : multiples) product = p.multiply(product, p.enter(d));
      const std::uint64_t inverse_product = p.inverse(product);
      const std::uint64_t first = cleared_image(p, field.root_of_minus_one, inverse_product);
      out.prime = p.modulus();
      if (!gaussian) {
        out.re = p.leave(first);
        out.im = 0;
        return;
      }
      const std::uint64_t second =
          cleared_image(p, p.subtract(0, field.root_of_minus_one), inverse_product);
      gaussian_parts(p, field.root_of_minus_one, first, second, out);
      return;
    }
  };
  determinant_residues first;
  determinant_residues second;
  next_residues(first);
  // Singular modulo the first prime: a proven rank below n proves det = 0,
  // usually from one prime's kernel, where Hadamard's bound on det would
  // take every prime it passes. A rank of n leaves the walk below, whose
  // primes then turn the candidate 0 down.
  if (first.re == 0 && first.im == 0 && rank_by_word_primes(a) < n) return cnumber(0, 0);
  next_residues(second);
  part_rebuilder rebuilder(first.prime, second.prime);
  fraction re;
  fraction im;
  bool re_found = rebuilder.rebuild(first.re, second.re, re);
  // A real matrix has a real determinant: its imaginary part needs no proof.
  bool im_found = gaussian && rebuilder.rebuild(first.im, second.im, im);
  // Every prime checks the candidates, the two they came from included.
  const auto check = [&](const determinant_residues& r) {
    const word_modulus p(r.prime);
    re_found = re_found && residue_of_fraction(re, p) == r.re;
    im_found = im_found && residue_of_fraction(im, p) == r.im;
  };
  const auto open_parts = [&] { return re_found || im_found; };
  check(first);
  check(second);
  // The candidates' own bound; every prime is above 2^63.
  const double bound_bits = part_bound_bits(
      {cnumber(re_found ? re : none, im_found ? im : none)},
      [hadamard_bits](std::size_t) { return hadamard_bits; },
      [scale_bits](std::size_t) { return scale_bits; });
  for (double proven = 126; proven <= bound_bits && open_parts(); proven += 63) {
    determinant_residues next;
    next_residues(next);
    check(next);
  }
  return cnumber(re_found ? re : none, gaussian ? (im_found ? im : none) : fraction());
}

// The determinant of a square matrix past whole_determinant_2x2's reach.
// Out of line, so that the 2 x 2 case's call keeps a light frame.
__attribute__((noinline)) inline cnumber determinant_past_small(const matrix& a) {
  const long long n = a.get_num_rows();
  long long small = 0;
  if (small_whole_determinant(a, small)) return cnumber(fraction_parts::whole(small), fraction());
  const cnumber unknown(fraction(1, 0), fraction(1, 0));
  if (!all_finite(a)) return unknown;
  try {
    if (n >= zero_line_scan_size && has_zero_line(a)) return cnumber(0, 0);
  } catch (...) {
    return unknown;  // no memory for the work
  }
  fraction real;
  if (small_real_determinant(a, real)) return cnumber(real, fraction());
  // Where elimination answers, a part that has no 64-bit pair is 1/0.
  cnumber d;
  if (n <= fraction_free_determinant_limit && determinant_fraction_free(a, d)) return d;
  try {
    return determinant_modular(a);
  } catch (...) {
    return unknown;  // no memory for the work
  }
}

// The determinant as determinant() gives it.
inline cnumber determinant_any(const matrix& a) {
  const long long n = a.get_num_rows();
  if (n != a.get_num_cols()) return cnumber(fraction(1, 0), fraction(1, 0));
  if (n == 0) return cnumber(1, 0);
  long long small = 0;
  if (n == 2 && whole_determinant_2x2(a, small)) {
    return cnumber(fraction_parts::whole(small), fraction());
  }
  return determinant_past_small(a);
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_DETERMINANT_MODULAR_HPP
