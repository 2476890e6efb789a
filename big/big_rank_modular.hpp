// The rank of a big matrix modulo word primes, certified.
//
// The rank of W's image modulo a prime (W the rows cleared of their
// denominators: the same rank) is at most the rank R over the rationals, so
// the largest rank r seen is a lower bound. If R were above r, W would have
// a nonzero (r + 1) x (r + 1) minor that every prime taken divides (each
// image has rank at most r, so every such minor vanishes there): for real
// entries the primes' product M divides it, so M <= its size, at most B,
// the product of the r + 1 longest rows' lengths (Hadamard). For Gaussian
// entries each prime p gives one Gaussian prime of norm p that divides the
// minor (the kernel of i -> s), so M divides its norm, at most B^2. Hence
// M > B (real) or M > B^2 (Gaussian) proves R = r; the test is in big
// integers on B^2, the product of the r + 1 largest squared lengths.
#ifndef EXACT_LINALG_BIG_BIG_RANK_MODULAR_HPP
#define EXACT_LINALG_BIG_BIG_RANK_MODULAR_HPP

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "../algebra/buffer.hpp"
#include "../algebra/elimination_kernel.hpp"
#include "../algebra/modular_elimination.hpp"
#include "big_images.hpp"
#include "big_integer.hpp"

namespace exact_linalg::detail {

// The rank of w's image modulo field's prime, i sent to its root of -1.
inline long long rank_of_image(const cleared_big_rows& w, const residue_field& field,
                               buffer<std::uint64_t>& re_forms, buffer<std::uint64_t>& im_forms,
                               buffer<std::uint64_t>& m) {
  whole_forms(w, field.mod, re_forms, im_forms);
  image_with_root(re_forms, im_forms, field.mod, field.root_of_minus_one, m);
  buffer<long long> pivots;
  return eliminate_modulo(m, w.rows, w.cols, field.mod, false, pivots);
}

// The rank of a matrix of finite parts, and in primes_used how many primes
// proved it. Throws only bad_alloc.
inline long long rank_big_modular(const big_matrix& a, long long* primes_used = nullptr) {
  cleared_big_rows w;
  cleared_rows(a, w);
  const long long full = std::min(w.rows, w.cols);
  // The squared lengths, longest first: the bound on k x k minors takes
  // the first k.
  std::vector<big_integer> norms = squared_row_norms(w);
  std::sort(norms.begin(), norms.end(), std::greater<>());
  prime_walk primes(w.gaussian);
  buffer<std::uint64_t> re_forms;
  buffer<std::uint64_t> im_forms;
  buffer<std::uint64_t> m;
  big_integer product = 1;
  long long r = -1;
  big_integer minor_bound_sq;  // B^2 for the (r + 1) x (r + 1) minors
  long long count = 0;
  for (;;) {
    if (full == 0) break;
    const residue_field field = primes.next();
    ++count;
    const long long image_rank = rank_of_image(w, field, re_forms, im_forms, m);
    product *= field.mod.modulus();
    if (image_rank > r) {
      r = image_rank;
      if (r == full) break;
      minor_bound_sq = 1;
      for (long long k = 0; k <= r; ++k) minor_bound_sq *= norms[static_cast<std::size_t>(k)];
    }
    if (w.gaussian ? product > minor_bound_sq : product * product > minor_bound_sq) break;
  }
  if (primes_used != nullptr) *primes_used = count;
  return full == 0 ? 0 : r;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_BIG_BIG_RANK_MODULAR_HPP
