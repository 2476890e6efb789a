// The determinant of a big matrix modulo word primes, certified by
// Hadamard's bound.
//
// Each row is cleared of its denominators (times L_i, the lcm of its parts'
// denominators), so the cleared matrix W is whole and det W = L det, L the
// product of the L_i. Modulo each prime of the engine's walk, W's image
// gives det W mod p (Gaussian entries: both images of the prime, i sent to
// s and to -s, whose half sum and half difference over s are the parts'
// residues); any prime serves, one that divides an L_i too, since W is
// whole. Garner's Chinese remaindering combines them. Both parts of det W
// are at most H = prod_i |row_i of W| in size (Hadamard), so once the
// primes' product M passes 2 H the symmetric residues are the parts
// exactly. The test M > 2 H is M^2 > 4 S in big integers, S the product
// of the rows' squared lengths (H^2 = S exactly): no rounding anywhere.
#ifndef EXACT_LINALG_BIG_BIG_DETERMINANT_MODULAR_HPP
#define EXACT_LINALG_BIG_BIG_DETERMINANT_MODULAR_HPP

#include <cstdint>

#include "../algebra/buffer.hpp"
#include "../algebra/elimination_kernel.hpp"
#include "../algebra/modular_elimination.hpp"
#include "../fractions/modular.hpp"
#include "big_images.hpp"
#include "big_integer.hpp"

namespace exact_linalg::detail {

// The square of Hadamard's bound on w's determinant: the product of its
// rows' squared lengths.
inline big_integer hadamard_square(const cleared_big_rows& w) {
  big_integer s = 1;
  for (const big_integer& norm : squared_row_norms(w)) s *= norm;
  return s;
}

// Whether a modulus m proves every whole number of size at most H, for
// H^2 = hadamard_sq: m > 2 H.
inline bool passes_twice_hadamard(const big_integer& m, const big_integer& hadamard_sq) {
  return m * m > 4 * hadamard_sq;
}

// The residues of det W's parts, one prime at a time.
class whole_determinant_images {
 public:
  explicit whole_determinant_images(const cleared_big_rows& w) : w_(w), primes_(w.gaussian) {}

  // Takes det W modulo the walk's next prime.
  void next() {
    const residue_field field = primes_.next();
    const word_modulus& p = field.mod;
    whole_forms(w_, p, re_forms_, im_forms_);
    image_with_root(re_forms_, im_forms_, p, field.root_of_minus_one, m_);
    const std::uint64_t first = determinant_of_forms(m_, w_.rows, p);
    if (!w_.gaussian) {
      re_.add(p.leave(first), p.modulus());
      return;
    }
    const std::uint64_t minus_root = p.subtract(0, field.root_of_minus_one);
    image_with_root(re_forms_, im_forms_, p, minus_root, m_);
    const std::uint64_t second = determinant_of_forms(m_, w_.rows, p);
    const std::uint64_t half = p.inverse(p.add(p.one(), p.one()));
    re_.add(p.leave(p.multiply(p.add(first, second), half)), p.modulus());
    const std::uint64_t over_root = p.multiply(half, p.inverse(field.root_of_minus_one));
    im_.add(p.leave(p.multiply(p.subtract(first, second), over_root)), p.modulus());
  }
  // The product of the primes taken.
  const big_integer& modulus() const { return re_.modulus(); }
  // The parts' symmetric residues: det W's parts once modulus() passes
  // twice their size.
  big_integer re() const { return re_.symmetric(); }
  big_integer im() const { return w_.gaussian ? im_.symmetric() : big_integer(0); }

 private:
  const cleared_big_rows& w_;
  prime_walk primes_;
  big_chinese_remainder re_;
  big_chinese_remainder im_;
  buffer<std::uint64_t> re_forms_;
  buffer<std::uint64_t> im_forms_;
  buffer<std::uint64_t> m_;
};

// The determinant of a square matrix of finite parts, and in primes_used
// how many primes proved it. Throws only bad_alloc.
inline big_cnumber determinant_big_modular(const big_matrix& a, long long* primes_used = nullptr) {
  cleared_big_rows w;
  cleared_rows(a, w);
  const big_integer bound = hadamard_square(w);
  whole_determinant_images images(w);
  long long count = 0;
  do {
    images.next();
    ++count;
  } while (!passes_twice_hadamard(images.modulus(), bound));
  if (primes_used != nullptr) *primes_used = count;
  return big_cnumber(big_fraction_parts::make(big_ratio{images.re(), w.scale}),
                     big_fraction_parts::make(big_ratio{images.im(), w.scale}));
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_BIG_BIG_DETERMINANT_MODULAR_HPP
