// A matrix's image modulo a word prime, and Gauss-Jordan elimination there:
// the step under every modular method of the algebra. Each entry p/q goes to
// p·q^(-1) mod the prime (primes dividing a denominator are skipped), and a
// Gaussian entry a + b·i to a + b·s, with s² ≡ -1 (primes ≡ 1 mod 4): both
// are ring maps, so a minor that vanishes over the rationals vanishes in the
// image, and the rank of the image is at most the true rank.
#ifndef EXACT_LINALG_ALGEBRA_MODULAR_ELIMINATION_HPP
#define EXACT_LINALG_ALGEBRA_MODULAR_ELIMINATION_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "../fractions/fractions.hpp"
#include "../fractions/modular.hpp"
#include "../matrices/matrix.hpp"
#include "../vectors/products.hpp"
#include "blocked_elimination.hpp"
#include "buffer.hpp"
#include "elimination_kernel.hpp"
#include "line_aligned.hpp"

namespace exact_linalg::detail {

// A prime modulus and, for Gaussian entries, the form of a square root of
// -1 (0 where the prime is not 1 mod 4).
struct residue_field {
  word_modulus mod;
  std::uint64_t root_of_minus_one;
};

// The primes below 2^64 in falling order, each handed out once per walk;
// with gaussian only those that are 1 mod 4, with their root of -1. Every
// one is above 2^63, so two of them have a product above 2^127: enough to
// rebuild any fraction whose terms fit 64 bits.
class prime_walk {
 public:
  explicit prime_walk(bool gaussian) : gaussian_(gaussian) {}

  residue_field next() {
    for (;;) {
      const std::uint64_t p = primes_.next();
      if (!gaussian_) return {word_modulus(p), 0};
      if (p % 4 != 1) continue;
      const word_modulus m(p);
      const std::uint64_t minus_one = m.subtract(0, m.one());
      // For a non-residue g, g^((p-1)/4) squares to g^((p-1)/2) = -1; half
      // of all g are non-residues.
      for (std::uint64_t g = 2;; ++g) {
        const std::uint64_t root = m.power(m.enter(g), (p - 1) / 4);
        if (m.multiply(root, root) == minus_one) return {m, root};
      }
    }
  }

 private:
  bool gaussian_;
  falling_primes primes_;
};

// A count of primes above 2^63 that passes 2^bits, and 3 more: past it, no
// product of the primes passed over (each a factor of a nonzero whole
// number below 2^bits) leaves fewer than two others. Throws bad_alloc for a
// count past a million, or a bound that is not a number.
inline int primes_past(double bits) {
  if (!(bits / 63 < 1e6)) throw std::bad_alloc();
  return static_cast<int>(bits / 63) + 3;
}

// The form of a 64-bit whole number modulo p.
inline std::uint64_t form_of(long long v, const word_modulus& p) {
  const std::uint64_t form =
      p.enter(v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
  return v < 0 ? p.subtract(0, form) : form;
}

// Whether every entry of a has a value (no 1/0 part), and whether some
// entry has an imaginary part, read straight from the rows.
struct entry_kinds {
  bool finite = true;
  bool gaussian = false;
};
inline entry_kinds kinds_of(const matrix& a) {
  entry_kinds kinds;
  const vector* held = matrix_rows::of(a);
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    const long long length =
        held[i].get_dimention() < a.get_num_cols() ? held[i].get_dimention() : a.get_num_cols();
    const cnumber* entries = held[i].begin();
    for (long long j = 0; j < length; ++j) {
      kinds.finite = kinds.finite && entries[j].has_value();
      kinds.gaussian = kinds.gaussian || !(entries[j].get_i() == 0);
    }
  }
  return kinds;
}
inline bool all_finite(const matrix& a) { return kinds_of(a).finite; }

// From this many rows on a square matrix is scanned for a zero line before
// any elimination (below it, fraction-free elimination costs little more
// than the scan: 8 x 8 determinants took 1.25 times as long with it).
constexpr long long zero_line_scan_size = 9;

// Whether a row or a column of a is 0: then a square a is singular. The
// columns seen are bits, on the stack up to 256 columns.
inline bool has_zero_line(const matrix& a) {
  const long long cols = a.get_num_cols();
  const auto words = static_cast<std::size_t>((cols + 63) / 64);
  std::uint64_t few[4] = {0, 0, 0, 0};
  buffer<std::uint64_t> many(words > 4 ? words : 0, 0);
  std::uint64_t* const seen = words > 4 ? many.data() : few;
  const vector* held = matrix_rows::of(a);
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    const long long length = held[i].get_dimention() < cols ? held[i].get_dimention() : cols;
    const cnumber* entries = held[i].begin();
    bool nonzero = false;
    for (long long j = 0; j < length; ++j) {
      if (entries[j] == 0) continue;
      nonzero = true;
      seen[j / 64] |= std::uint64_t{1} << (j % 64);
    }
    if (!nonzero) return true;
  }
  for (long long j = 0; j < cols; ++j) {
    if ((seen[j / 64] >> (j % 64) & 1) == 0) return true;
  }
  return false;
}

// The forms of many fractions modulo one prime, with one inversion for all
// their denominators (Montgomery's trick: invert the running product once,
// then peel each inverse off it with two multiplications).
class residue_batch {
 public:
  explicit residue_batch(const word_modulus& m) : m_(m) {}

  // Adds q, whose form goes to *out at finish(); false where the prime
  // divides q's denominator.
  bool add(const fraction& q, std::uint64_t* out) {
    std::uint64_t form = m_.enter(fraction_parts::num(q));
    if (fraction_parts::negative(q)) form = m_.subtract(0, form);
    const std::uint64_t den = fraction_parts::den(q);
    if (den == 1) {
      *out = form;
      return true;
    }
    const std::uint64_t d = m_.enter(den);
    if (d == 0) return false;
    pending_.push_back({out, form, d});
    return true;
  }

  // Writes every pending form: numerator over denominator.
  void finish() {
    if (pending_.empty()) return;
    // prefix[k] = d_0 ... d_(k-1), then one inverse of the whole product.
    buffer<std::uint64_t> prefix(pending_.size());
    std::uint64_t running = m_.one();
    for (std::size_t k = 0; k < pending_.size(); ++k) {
      prefix[k] = running;
      running = m_.multiply(running, pending_[k].den);
    }
    std::uint64_t inverse = m_.inverse(running);
    for (std::size_t k = pending_.size(); k-- > 0;) {
      const std::uint64_t one_over_d = m_.multiply(inverse, prefix[k]);
      inverse = m_.multiply(inverse, pending_[k].den);
      *pending_[k].out = m_.multiply(pending_[k].num, one_over_d);
    }
    pending_.clear();
  }

 private:
  struct entry {
    std::uint64_t* out;
    std::uint64_t num;
    std::uint64_t den;
  };
  const word_modulus& m_;
  buffer<entry> pending_;
};

// The forms of count entries, entry(k) giving the k-th, into out; false
// where the prime divides a denominator.
template <class Entry>
bool residues_of_entries(std::size_t count, const Entry& entry, const residue_field& field,
                         buffer<std::uint64_t>& out) {
  const word_modulus& m = field.mod;
  out.assign(count, 0);
  std::size_t complex_count = 0;
  for (std::size_t k = 0; k < count; ++k) complex_count += entry(k).get_i() == 0 ? 0 : 1;
  // Filled to its size before any slot's address is taken.
  buffer<std::uint64_t> imaginary(complex_count);
  buffer<std::size_t> cells(complex_count);
  residue_batch batch(m);
  std::size_t next = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const cnumber z = entry(k);
    if (!batch.add(z.get_r(), &out[k])) return false;
    if (z.get_i() == 0) continue;
    cells[next] = k;
    if (!batch.add(z.get_i(), &imaginary[next++])) return false;
  }
  batch.finish();
  for (std::size_t t = 0; t < complex_count; ++t) {
    out[cells[t]] = m.add(out[cells[t]], m.multiply(imaginary[t], field.root_of_minus_one));
  }
  return true;
}

// The rows x cols image of a (of its transpose, with transposed), row-major;
// false where the prime divides a denominator. Short rows read as zeros.
inline bool residues_of(const matrix& a, const residue_field& field, bool transposed,
                        buffer<std::uint64_t>& out) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  const vector* held = matrix_rows::of(a);
  // Real whole entries, the common case, straight from the rows; any
  // other matrix entry by entry, with one inversion for its denominators.
  bool whole = true;
  for (long long i = 0; i < rows && whole; ++i) {
    for (const cnumber& z : held[i]) {
      if (fraction_parts::den(z.get_r()) != 1 || !(z.get_i() == 0)) {
        whole = false;
        break;
      }
    }
  }
  if (!whole) {
    const auto entry = [&](std::size_t k) {
      const auto cell = static_cast<long long>(k);
      return transposed ? a.get_entry(cell % rows, cell / rows)
                        : a.get_entry(cell / cols, cell % cols);
    };
    return residues_of_entries(static_cast<std::size_t>(rows * cols), entry, field, out);
  }
  const word_modulus& m = field.mod;
  out.assign(static_cast<std::size_t>(rows * cols), 0);
  for (long long i = 0; i < rows; ++i) {
    const long long length = held[i].get_dimention() < cols ? held[i].get_dimention() : cols;
    const cnumber* entries = held[i].begin();
    for (long long j = 0; j < length; ++j) {
      const fraction q = entries[j].get_r();
      const std::uint64_t num = fraction_parts::num(q);
      if (num == 0) continue;
      const std::uint64_t form = m.enter(num);
      out[static_cast<std::size_t>(transposed ? j * rows + i : i * cols + j)] =
          fraction_parts::negative(q) ? m.subtract(0, form) : form;
    }
  }
  return true;
}

// Whether a has full rank, min(rows, cols), as its image modulo
// small_prime shows: a prime can only lower the rank, so full rank there is
// full rank, at about half the cost of a word prime's elimination. lower
// says nothing for sure (the prime may divide a minor); not_whole, that the
// entries are not all real whole numbers and the image was not taken.
enum class small_prime_rank { full, lower, not_whole };
EXACT_LINALG_LINE_ALIGNED inline small_prime_rank rank_modulo_small_prime(const matrix& a) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  const small_modulus q(small_prime);
  const vector* held = matrix_rows::of(a);
  // Each entry's residue v (below q) and sign to store(k, v, negative), k
  // its place; false for an entry that is not a real whole number.
  const auto residues = [&](const auto& store) {
    for (long long i = 0; i < rows; ++i) {
      const long long length = held[i].get_dimention() < cols ? held[i].get_dimention() : cols;
      const cnumber* entries = held[i].begin();
      for (long long j = 0; j < length; ++j) {
        const fraction re = entries[j].get_r();
        if (fraction_parts::den(re) != 1 || !(entries[j].get_i() == 0)) return false;
        store(static_cast<std::size_t>(i * cols + j), q.reduce(fraction_parts::num(re)),
              fraction_parts::negative(re));
      }
    }
    return true;
  };
  long long r = 0;
  if (!doubles_are_exact || rows < blocked_rank_size || cols < blocked_rank_size) {
    buffer<std::uint64_t> m(static_cast<std::size_t>(rows * cols), 0);
    const auto store = [&](std::size_t k, std::uint32_t v, bool negative) {
      m[k] = negative && v != 0 ? q.modulus() - v : v;
    };
    if (!residues(store)) return small_prime_rank::not_whole;
    r = rank_modulo_small_rows(m, rows, cols, q);
  } else {
    buffer<double> m(static_cast<std::size_t>(rows * cols), 0.0);
    const auto store = [&](std::size_t k, std::uint32_t v, bool negative) {
      m[k] = negative ? -static_cast<double>(v) : static_cast<double>(v);
    };
    if (!residues(store)) return small_prime_rank::not_whole;
    r = rank_modulo_blocked(m, rows, cols, q, vector_path::automatic);
  }
  return r == (rows < cols ? rows : cols) ? small_prime_rank::full : small_prime_rank::lower;
}

// The residues (below the prime) of the real and imaginary parts of values
// whose forms are first, with i sent to field's root s, and, for Gaussian
// values, second, with i sent to -s: the real part is (first + second) / 2,
// the imaginary (first - second) / (2 s). Without second the imaginary
// parts are 0.
inline void parts_of_images(const residue_field& field, const buffer<std::uint64_t>& first,
                            const buffer<std::uint64_t>* second, buffer<std::uint64_t>& re,
                            buffer<std::uint64_t>& im) {
  const word_modulus& p = field.mod;
  const std::size_t count = first.size();
  re.resize(count);
  im.assign(count, 0);
  if (second == nullptr) {
    for (std::size_t k = 0; k < count; ++k) re[k] = p.leave(first[k]);
    return;
  }
  const std::uint64_t half = p.inverse(p.add(p.one(), p.one()));
  const std::uint64_t half_over_root = p.multiply(half, p.inverse(field.root_of_minus_one));
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint64_t x = first[k];
    const std::uint64_t y = (*second)[k];
    re[k] = p.leave(p.multiply(p.add(x, y), half));
    im[k] = p.leave(p.multiply(p.subtract(x, y), half_over_root));
  }
}

// Fractions rebuilt from their residues modulo two primes p1, p2 above
// 2^63: the one with terms of at most 2^63 that each pair of residues can
// be. The parts of a solution mostly share one denominator (the
// determinant's), so each part is first tried over the common denominator
// D of the parts before it: if r·D is congruent to a number of at most
// 2^63, that number over D is the fraction (there is only one), at the cost
// of a few multiplications; only the others take Wang's reconstruction.
class part_rebuilder {
 public:
  part_rebuilder(std::uint64_t p1, std::uint64_t p2)
      : m1_(p1), m2_(p2), p1_inverse_(m2_.inverse(m2_.enter(p1))) {}

  // Forgets the common denominator: for a run of parts that share another.
  void start_run() { den_ = 1; }

  // The fraction for r1 mod p1 and r2 mod p2 into out; false where there is
  // none with terms of at most 2^63, or it has no 64-bit pair.
  bool rebuild(std::uint64_t r1, std::uint64_t r2, fraction& out) {
    // A whole number v with |v| <= 2^63 below both primes has the same
    // residue modulo each (p - |v| for v < 0), and v / 1 is then the one
    // fraction within the bounds.
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    if (r1 == r2 && r1 <= half) {
      out = fraction_parts::make(false, r1, 1);
      return out.has_value();
    }
    if (m1_.modulus() - r1 == m2_.modulus() - r2 && m1_.modulus() - r1 <= half) {
      out = fraction_parts::make(true, m1_.modulus() - r1, 1);
      return out.has_value();
    }
    if (den_ != 1) {
      // c = r·D mod p1 p2, as the residues of r·D.
      const std::uint64_t c1 = m1_.leave(m1_.multiply(m1_.enter(r1), m1_.enter(den_)));
      const std::uint64_t c2 = m2_.leave(m2_.multiply(m2_.enter(r2), m2_.enter(den_)));
      const uint128 c = combine(c1, c2);
      const uint128 modulus = static_cast<uint128>(m1_.modulus()) * m2_.modulus();
      const bool negative = c > modulus / 2;
      const uint128 magnitude = negative ? modulus - c : c;
      if (magnitude <= uint128{1} << 63) {
        const uint128 g = gcd_128(magnitude, den_);
        out = fraction_parts::make(negative, magnitude / g, den_ / g);
        return out.has_value();
      }
    }
    const bounded_fraction q = reconstruct_fraction(
        combine(r1, r2), static_cast<uint128>(m1_.modulus()) * m2_.modulus(), uint128{1} << 63);
    if (!q.found) return false;
    out = fraction_parts::make(q.negative, q.num, q.den);
    if (!out.has_value()) return false;
    // The common denominator grows to the lcm while that stays within 2^63.
    const auto d = static_cast<std::uint64_t>(q.den);
    const uint128 lcm = static_cast<uint128>(den_) / gcd_128(den_, d) * d;
    if (lcm <= uint128{1} << 63) den_ = static_cast<std::uint64_t>(lcm);
    return true;
  }

 private:
  // The x below p1 p2 with x = r1 mod p1 and x = r2 mod p2: x = r1 + p1 h,
  // h = (r2 - r1) / p1 mod p2.
  uint128 combine(std::uint64_t r1, std::uint64_t r2) const {
    const std::uint64_t h =
        m2_.leave(m2_.multiply(m2_.subtract(m2_.enter(r2), m2_.enter(r1)), p1_inverse_));
    return r1 + static_cast<uint128>(m1_.modulus()) * h;
  }

  word_modulus m1_;
  word_modulus m2_;
  std::uint64_t p1_inverse_;  // the form of 1/p1 mod p2
  std::uint64_t den_ = 1;
};

// Residues from the next primes of a walk, at_prime(field, next) giving
// each prime's (false where the prime is unusable), until two agree: the
// one closer to the truth (better(x, y): x is) into best, and one that is
// the same (same(x, y)) into agreeing. False where `tries` primes give none.
// With seeded, best holds one prime's residues already.
template <class Residues, class AtPrime, class Better, class Same>
bool two_agreeing_primes(prime_walk& primes, int tries, const AtPrime& at_prime,
                         const Better& better, const Same& same, Residues& best, Residues& agreeing,
                         bool seeded = false) {
  bool have_best = seeded;
  for (int tried = 0; tried < tries; ++tried) {
    Residues next;
    if (!at_prime(primes.next(), next)) continue;
    if (!have_best || better(next, best)) {
      best = std::move(next);
      have_best = true;
    } else if (same(next, best)) {
      agreeing = std::move(next);
      return true;
    }
  }
  return false;
}

// The parts of count entries rebuilt from their residues re and im modulo
// two primes (x's and y's, entry k at index(k)) into out; false where one
// has no fraction with 64-bit terms.
template <class Residues, class Index>
bool rebuild_entries(part_rebuilder& rebuilder, const Residues& x, const Residues& y,
                     std::size_t count, const Index& index, buffer<cnumber>& out) {
  out.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t e = index(k);
    fraction re;
    fraction im;
    if (!rebuilder.rebuild(x.re[e], y.re[e], re) || !rebuilder.rebuild(x.im[e], y.im[e], im)) {
      return false;
    }
    out[k] = cnumber(re, im);
  }
  return true;
}
inline std::size_t same_index(std::size_t k) { return k; }

// log2 of the least common multiple of some denominators, from above: the
// lcm itself while it fits 128 bits, else the sum of their log2.
class lcm_bits {
 public:
  void add(std::uint64_t den) {
    if (den == 1) return;
    sum_ += fp::log2(static_cast<double>(den));
    if (!fits_) return;
    const uint128 step = den / gcd_128(lcm_, den);
    fits_ = lcm_ <= ~uint128{0} / step;
    if (fits_) lcm_ *= step;
  }
  double bits() const { return fits_ ? fp::log2(static_cast<double>(lcm_)) : sum_; }

 private:
  uint128 lcm_ = 1;
  bool fits_ = true;
  double sum_ = 0;
};

// Row bounds sorted the largest first, by insertion: its n^2 / 2 steps at
// most are nothing beside an elimination's n^3, and std::sort would add 2 %
// to the compilation of every file that calls rank.
inline void sort_largest_first(buffer<double>& bits) {
  for (std::size_t k = 1; k < bits.size(); ++k) {
    const double x = bits[k];
    std::size_t at = k;
    for (; at > 0 && bits[at - 1] < x; --at) bits[at] = bits[at - 1];
    bits[at] = x;
  }
}

// |re| + |im| as a double; log2 of the largest of them, from above, is
// log2_above(largest) (-1e300 for 0).
inline double magnitude_of(const cnumber& z) {
  return fp::fabs(z.get_r().to_double()) + fp::fabs(z.get_i().to_double());
}
inline double log2_above(double m) { return m == 0 ? -1e300 : fp::log2(m) + 1e-9; }

// The entries of a run (a row, a column) as a bound: cleared of their
// least common denominator, they are whole (Gaussian) numbers of |re| +
// |im| below 2^bits(), from above; -1e300 for a run of zeros where the
// largest starts at 0. Whole entries are taken inline, fractions by a
// call: each inline copy of their conversions to double costs every file
// that compiles it, and a call for every entry cost a solve by lifting 5 %.
class entry_bound {
 public:
  explicit entry_bound(double largest) : largest_(largest) {}
  void take(const cnumber& z) {
    if (fraction_parts::den(z.get_r()) == 1 && fraction_parts::den(z.get_i()) == 1) {
      largest_ = std::max(largest_, static_cast<double>(fraction_parts::num(z.get_r())) +
                                        static_cast<double>(fraction_parts::num(z.get_i())));
      return;
    }
    take_fractions(z);
  }
  double bits() const { return scale_.bits() + log2_above(largest_); }

 private:
  __attribute__((noinline)) void take_fractions(const cnumber& z) {
    scale_.add(fraction_parts::den(z.get_r()));
    scale_.add(fraction_parts::den(z.get_i()));
    largest_ = std::max(largest_, magnitude_of(z));
  }

  lcm_bits scale_;
  double largest_;
};

// A candidate's part u / v of entry k (lowest terms) is the answer's where
// the whole number left_k v - right_k u is 0, for whole numbers left_k,
// right_k below 2^left(k) and 2^right(k): log2 of the largest of those
// bounds over the parts that have a value, from above.
template <class Left, class Right>
double part_bound_bits(const buffer<cnumber>& x, const Left& left, const Right& right) {
  double bits = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    for (const fraction& q : {x[k].get_r(), x[k].get_i()}) {
      if (!q.has_value()) continue;
      const double den = fp::log2(static_cast<double>(fraction_parts::den(q)));
      const double num = den + log2_above(fp::fabs(q.to_double()));
      bits = std::max(bits, std::max(left(k) + den, right(k) + num) + 1);
    }
  }
  return bits;
}

// How a modular solve ended: solved (x holds the answer), no_pair (the
// answer has a part with no 64-bit pair), undecided (a looked singular
// modulo every prime tried), or inapplicable (the method does not take
// such entries).
enum class modular_solve { solved, no_pair, undecided, inapplicable };

// The n x k entries of a candidate solution x, read row-major: x(e) is
// entry e. Held in a matrix or in a buffer; one type, so that the checks
// below are compiled once for every solver.
class solution_entries {
 public:
  explicit solution_entries(const matrix& x) : matrix_(&x), k_(x.get_num_cols()) {}
  solution_entries(const buffer<cnumber>& x, long long k) : buffer_(&x), k_(k) {}
  long long columns() const { return k_; }
  cnumber operator()(std::size_t e) const {
    if (buffer_ != nullptr) return (*buffer_)[e];
    const auto k = static_cast<std::size_t>(k_);
    return matrix_->get_entry(static_cast<long long>(e / k), static_cast<long long>(e % k));
  }

 private:
  const matrix* matrix_ = nullptr;
  const buffer<cnumber>* buffer_ = nullptr;
  long long k_;
};

// How many primes above 2^63 prove a x = b where a x - b is 0 modulo each
// of them, for a of rows x n, x of n x k entries, and b of rows x k (the
// identity where null); 0 where a and b are 0, and so is a x - b. Each
// entry of L_i C_j (a x - b)_ij, L_i clearing row i of a and b and C_j
// column j of x, is a whole (Gaussian) number below
// (n + 1) 2^(row bits + column bits), and a multiple of their product.
inline long long solution_check_primes(const matrix& a, const matrix* b,
                                       const solution_entries& x_entry) {
  const long long k = x_entry.columns();
  const long long rows = a.get_num_rows();
  const long long n = a.get_num_cols();
  const auto b_entry = [&](long long i, long long j) {
    return b != nullptr ? b->get_entry(i, j) : cnumber(i == j ? 1 : 0, 0);
  };
  double row_bits = -1e300;
  for (long long i = 0; i < rows; ++i) {
    entry_bound row(0);
    for (long long t = 0; t < n; ++t) row.take(a.get_entry(i, t));
    for (long long j = 0; j < k; ++j) row.take(b_entry(i, j));
    row_bits = std::max(row_bits, row.bits());
  }
  double column_bits = -1e300;
  for (long long j = 0; j < k; ++j) {
    entry_bound column(1);  // at least 1, for the b term
    for (long long t = 0; t < n; ++t) column.take(x_entry(static_cast<std::size_t>(t * k + j)));
    column_bits = std::max(column_bits, column.bits());
  }
  if (row_bits < -1e299) return 0;
  const double bits = fp::log2(static_cast<double>(n + 1)) + row_bits + column_bits + 2;
  return static_cast<long long>(bits / 63) + 1;
}

// Whether a x = b exactly, for a, x and b as above: modulo the primes
// solution_check_primes asks for, each a product of residues, rows n k
// multiplications; where that would take more primes than an exact check
// costs, the check is exact.
//
// The primes in `known` (for Gaussian entries, both their images) are ones
// modulo which a x = b is already known to hold, as it does for the primes
// x was rebuilt from: x is congruent to their residues, its terms being
// below 2^63 < p. They count towards the bound without a check.
inline bool verify_solution(const matrix& a, const matrix* b, const solution_entries& x_entry,
                            bool gaussian, const buffer<std::uint64_t>& known = {}) {
  const long long k = x_entry.columns();
  const long long rows = a.get_num_rows();
  const long long n = a.get_num_cols();
  const auto b_entry = [&](long long i, long long j) {
    return b != nullptr ? b->get_entry(i, j) : cnumber(i == j ? 1 : 0, 0);
  };
  const long long primes_needed = solution_check_primes(a, b, x_entry);
  if (primes_needed == 0) return true;
  if (primes_needed > 24) {
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < k; ++j) {
        const cnumber sum = sum_of_products(
            n, [&](long long t) { return a.get_entry(i, t); },
            [&](long long t) { return x_entry(static_cast<std::size_t>(t * k + j)); });
        if (!(sum == b_entry(i, j))) return false;
      }
    }
    return true;
  }
  auto used = static_cast<long long>(known.size());
  if (used >= primes_needed) return true;
  prime_walk primes(gaussian);
  buffer<std::uint64_t> ra, rb, rx, row(static_cast<std::size_t>(k));
  const auto b_at = [&](std::size_t e) {
    return b_entry(static_cast<long long>(e) / k, static_cast<long long>(e) % k);
  };
  while (used < primes_needed) {
    const residue_field field = primes.next();
    if (std::find(known.begin(), known.end(), field.mod.modulus()) != known.end()) continue;
    const word_modulus& m = field.mod;
    bool agrees = true;
    bool usable = true;
    // For Gaussian entries both images of the prime, i sent to s and to -s.
    for (int image = 0; image < (gaussian ? 2 : 1) && usable && agrees; ++image) {
      const residue_field f{
          m, image == 0 ? field.root_of_minus_one : m.subtract(0, field.root_of_minus_one)};
      usable = residues_of(a, f, false, ra) &&
               residues_of_entries(static_cast<std::size_t>(rows * k), b_at, f, rb) &&
               residues_of_entries(static_cast<std::size_t>(n * k), x_entry, f, rx);
      for (long long i = 0; i < rows && usable && agrees; ++i) {
        std::fill(row.begin(), row.end(), 0);
        for (long long t = 0; t < n; ++t) {
          const std::uint64_t factor = ra[static_cast<std::size_t>(i * n + t)];
          if (factor == 0) continue;
          const std::uint64_t* xt = rx.data() + t * k;
          for (long long j = 0; j < k; ++j) {
            row[static_cast<std::size_t>(j)] =
                m.add(row[static_cast<std::size_t>(j)], m.multiply(factor, xt[j]));
          }
        }
        for (long long j = 0; j < k; ++j) {
          agrees =
              agrees && row[static_cast<std::size_t>(j)] == rb[static_cast<std::size_t>(i * k + j)];
        }
      }
    }
    if (!usable) continue;  // the prime divides a denominator
    if (!agrees) return false;
    ++used;
  }
  return true;
}

// The same for x held in a buffer, n x k, row-major.
inline bool verify_solution(const matrix& a, const matrix* b, const buffer<cnumber>& x, long long k,
                            bool gaussian, const buffer<std::uint64_t>& known = {}) {
  return verify_solution(a, b, solution_entries(x, k), gaussian, known);
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_MODULAR_ELIMINATION_HPP
