// The big tier's way into the modular engine: a big matrix's rows cleared
// of their denominators, their residues modulo word primes, Hadamard's
// bound in big integers, and Chinese remaindering back to big integers.
#ifndef EXACT_LINALG_BIG_BIG_IMAGES_HPP
#define EXACT_LINALG_BIG_BIG_IMAGES_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../algebra/buffer.hpp"
#include "../algebra/modular_elimination.hpp"
#include "../fractions/modular.hpp"
#include "big_integer.hpp"
#include "big_matrix.hpp"

namespace exact_linalg::detail {

// v mod p, below p, for any sign of v: by GMP's own division by a word
// (mpz_fdiv_ui, the floor remainder), or the backend's remainder.
inline std::uint64_t residue_of_big(const big_integer& v, std::uint64_t p) {
#ifdef EXACT_LINALG_BIG_CPP_INT
  big_integer r = v % p;
  if (r < 0) r += p;
  return r.convert_to<std::uint64_t>();
#else
  static_assert(sizeof(unsigned long) >= sizeof(std::uint64_t),
                "mpz_fdiv_ui takes the prime as an unsigned long");
  return mpz_fdiv_ui(v.backend().data(), static_cast<unsigned long>(p));
#endif
}

// acc += x y (acc -= x y with subtract), in place: GMP's mpz_addmul, where
// acc = acc + x * y would make two fresh integers for every term.
inline void add_product(big_integer& acc, const big_integer& x, const big_integer& y,
                        bool subtract = false) {
#ifdef EXACT_LINALG_BIG_CPP_INT
  if (subtract) {
    acc -= x * y;
  } else {
    acc += x * y;
  }
#else
  if (subtract) {
    mpz_submul(acc.backend().data(), x.backend().data(), y.backend().data());
  } else {
    mpz_addmul(acc.backend().data(), x.backend().data(), y.backend().data());
  }
#endif
}

// The rows of a matrix, each times the least common multiple of its parts'
// denominators, real and imaginary alike: whole numbers, row after row.
// scale is the product of the multiples, so that the cleared matrix's
// determinant is scale times a's; gaussian says whether an imaginary part
// is not 0 (im is empty otherwise).
struct cleared_big_rows {
  long long rows = 0;
  long long cols = 0;
  bool gaussian = false;
  std::vector<big_integer> re;
  std::vector<big_integer> im;
  std::vector<big_integer> multiples;  // one for each row
  big_integer scale = 1;
};

// a's rows cleared of their denominators; false where a part is 1/0.
// Throws only bad_alloc.
inline bool cleared_rows(const big_matrix& a, cleared_big_rows& out) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  out.rows = rows;
  out.cols = cols;
  out.gaussian = false;
  const auto count = static_cast<std::size_t>(rows * cols);
  for (long long i = 0; i < rows; ++i) {
    for (long long j = 0; j < cols; ++j) {
      const big_cnumber& z = a[i][j];
      if (!z.get_r().has_value() || !z.get_i().has_value()) return false;
      if (z.get_i() != 0) out.gaussian = true;
    }
  }
  out.re.assign(count, big_integer(0));
  out.im.assign(out.gaussian ? count : 0, big_integer(0));
  out.multiples.assign(static_cast<std::size_t>(rows), big_integer(1));
  out.scale = 1;
  for (long long i = 0; i < rows; ++i) {
    big_integer& l = out.multiples[static_cast<std::size_t>(i)];
    for (long long j = 0; j < cols; ++j) {
      l = lcm(l, a[i][j].get_r().get_d());
      if (out.gaussian) l = lcm(l, a[i][j].get_i().get_d());
    }
    for (long long j = 0; j < cols; ++j) {
      const auto k = static_cast<std::size_t>(i * cols + j);
      const big_fraction& r = a[i][j].get_r();
      // The divisions are exact: l is a multiple of every denominator.
      out.re[k] = r.get_n() * (l / r.get_d());
      if (out.gaussian) {
        const big_fraction& m = a[i][j].get_i();
        out.im[k] = m.get_n() * (l / m.get_d());
      }
    }
    out.scale *= l;
  }
  return true;
}

// The squared Euclidean length of each row of w (|re|^2 + |im|^2 summed).
inline std::vector<big_integer> squared_row_norms(const cleared_big_rows& w) {
  std::vector<big_integer> norms(static_cast<std::size_t>(w.rows), big_integer(0));
  for (long long i = 0; i < w.rows; ++i) {
    big_integer& s = norms[static_cast<std::size_t>(i)];
    for (long long j = 0; j < w.cols; ++j) {
      const auto k = static_cast<std::size_t>(i * w.cols + j);
      add_product(s, w.re[k], w.re[k]);
      if (w.gaussian) add_product(s, w.im[k], w.im[k]);
    }
  }
  return norms;
}

// The forms modulo p of w's real parts and (for Gaussian entries) its
// imaginary parts, row-major: taken once per prime, so that both Gaussian
// images share them.
inline void whole_forms(const cleared_big_rows& w, const word_modulus& p,
                        buffer<std::uint64_t>& re_forms, buffer<std::uint64_t>& im_forms) {
  const std::size_t count = w.re.size();
  re_forms.resize(count);
  im_forms.resize(w.gaussian ? count : 0);
  for (std::size_t k = 0; k < count; ++k) {
    re_forms[k] = p.enter(residue_of_big(w.re[k], p.modulus()));
    if (w.gaussian) im_forms[k] = p.enter(residue_of_big(w.im[k], p.modulus()));
  }
}
// The image of the entries re + im i with i sent to root (the form of a
// square root of -1, or its negative), row-major in m.
inline void image_with_root(const buffer<std::uint64_t>& re_forms,
                            const buffer<std::uint64_t>& im_forms, const word_modulus& p,
                            std::uint64_t root, buffer<std::uint64_t>& m) {
  m.resize(re_forms.size());
  for (std::size_t k = 0; k < re_forms.size(); ++k) {
    m[k] = im_forms.empty() ? re_forms[k] : p.add(re_forms[k], p.multiply(im_forms[k], root));
  }
}

// A whole number known modulo a growing product of distinct primes, one
// prime at a time (Garner's incremental Chinese remaindering: with x known
// mod M, x + M h for h = (r - x) / M mod p is the one below M p that is r
// mod p).
class big_chinese_remainder {
 public:
  // Takes x = r mod p, for a prime p that divides no prime taken before.
  void add(std::uint64_t r, std::uint64_t prime) {
    const word_modulus p(prime);
    const std::uint64_t x = p.enter(residue_of_big(value_, prime));
    const std::uint64_t m = p.enter(residue_of_big(modulus_, prime));
    const std::uint64_t h = p.leave(p.multiply(p.subtract(p.enter(r), x), p.inverse(m)));
    value_ += modulus_ * h;
    modulus_ *= prime;
  }
  // The product of the primes taken.
  const big_integer& modulus() const { return modulus_; }
  // The one value in (-M/2, M/2] with the residues taken (M is odd).
  big_integer symmetric() const { return 2 * value_ > modulus_ ? value_ - modulus_ : value_; }

 private:
  big_integer value_ = 0;  // in [0, modulus_)
  big_integer modulus_ = 1;
};

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_BIG_BIG_IMAGES_HPP
