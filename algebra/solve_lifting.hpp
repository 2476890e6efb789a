// a x = b for a square real a by p-adic lifting (Dixon's method) from one
// word prime p > 2^63.5: one LU factorization modulo p, then
//
//   x0 = a^(-1) b mod p,  r = (b - a x0) / p (exact),  x1 = a^(-1) r mod p,
//
// so that x0 + p x1 solves a x = b modulo p^2 > 2^127, and each part is
// rebuilt as the one fraction with terms of at most 2^63 it can be there
// (Wang's reconstruction). Two triangular solves take the place of the
// second prime's elimination: n^2 steps where that took n^3.
//
// Rows of a and b are first cleared of their denominators (a and b times
// the row's least common multiple, each entry kept within 64 bits), so that
// the residual is a whole number.
//
// Certificate: the rebuilt x is checked exactly, a x = b, as by two primes
// (x agrees with x0 + p x1 modulo p^2, so that each entry of the cleared
// a x - b is a multiple of p^2). If the solution has 64-bit pairs, the
// rebuilt x is it and passes; so a rebuilt x that fails, or a part with no
// rebuilding, proves the solution has a part with no pair.
#ifndef EXACT_LINALG_ALGEBRA_SOLVE_LIFTING_HPP
#define EXACT_LINALG_ALGEBRA_SOLVE_LIFTING_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/modular.hpp"
#include "../matrices/matrix.hpp"
#include "buffer.hpp"
#include "elimination_kernel.hpp"
#include "integer_image.hpp"
#include "modular_elimination.hpp"

namespace exact_linalg::detail {

// The rows of [a | b] over their least common multiples of denominators,
// as 64-bit whole numbers: a's n x n row-major into left, b's n x k into
// right. False where an entry is not real or finite, or a multiple or an
// entry leaves 64 bits.
inline bool cleared_rows(const matrix& a, const matrix& b, buffer<long long>& left,
                         buffer<long long>& right) {
  const long long n = a.get_num_rows();
  const long long k = b.get_num_cols();
  left.resize(static_cast<std::size_t>(n * n));
  right.resize(static_cast<std::size_t>(n * k));
  buffer<long long> row(static_cast<std::size_t>(n + k));
  for (long long i = 0; i < n; ++i) {
    std::uint64_t scale = 1;
    const auto entry = [&](long long j) {
      return j < n ? a.get_entry(i, j) : b.get_entry(i, j - n);
    };
    if (!cleared_run(entry, n + k, row.data(), scale)) return false;
    std::copy(row.begin(), row.begin() + n, left.begin() + i * n);
    std::copy(row.begin() + n, row.end(), right.begin() + i * k);
  }
  return true;
}

// An LU factorization modulo p (see determinant_by_inner_products) and the
// solving of a y = c with it: the swaps on c, then L and U by inner
// products, each a panel of products per reduction.
class crout_factors {
 public:
  // False where the forms in m are singular modulo p.
  bool factor(buffer<std::uint64_t> m, long long n, const word_modulus& p) {
    lu_ = std::move(m);
    n_ = n;
    swapped_with_.clear();
    if (determinant_by_inner_products(lu_, n, p, &swapped_with_) == 0) return false;
    inverse_diagonal_.resize(static_cast<std::size_t>(n));
    for (long long i = 0; i < n; ++i)
      inverse_diagonal_[static_cast<std::size_t>(i)] = p.inverse(at(i, i));
    return true;
  }

  // c (n forms) into a^(-1) c, in place.
  void solve(std::uint64_t* c, const panel_sums& sums, const word_modulus& p) const {
    for (long long i = 0; i < n_; ++i)
      std::swap(c[i], c[swapped_with_[static_cast<std::size_t>(i)]]);
    for (long long i = 1; i < n_; ++i) c[i] = sums.difference(c[i], row(i), nullptr, c, i);
    for (long long i = n_; i-- > 0;) {
      const std::uint64_t rest =
          sums.difference(c[i], row(i) + i + 1, nullptr, c + i + 1, n_ - i - 1);
      c[i] = p.multiply(rest, inverse_diagonal_[static_cast<std::size_t>(i)]);
    }
  }

 private:
  const std::uint64_t* row(long long i) const { return lu_.data() + i * n_; }
  std::uint64_t at(long long i, long long j) const {
    return lu_[static_cast<std::size_t>(i * n_ + j)];
  }

  buffer<std::uint64_t> lu_;
  long long n_ = 0;
  buffer<long long> swapped_with_;
  buffer<std::uint64_t> inverse_diagonal_;
};

// A signed whole number of 192 bits: low words and a signed high word.
struct sum_192 {
  uint128 low = 0;
  long long high = 0;

  void add(int128 v) {
    const uint128 before = low;
    low += static_cast<uint128>(v);
    high += (v < 0 ? -1 : 0) + (low < before ? 1 : 0);
  }
  // The quotient by p, for a sum that p divides with a quotient within 127
  // bits; false where it does not.
  bool divide_exactly(std::uint64_t p, int128& quotient) const {
    const bool negative = high < 0;
    // The magnitude, as three words.
    uint128 l = low;
    auto h = static_cast<std::uint64_t>(high);
    if (negative) {
      l = ~l + 1;
      h = ~h + (l == 0 ? 1 : 0);
    }
    if (h >= p) return false;  // the quotient would pass 128 bits
    const uint128 top = (static_cast<uint128>(h) << 64) | static_cast<std::uint64_t>(l >> 64);
    const uint128 q1 = top / p;  // below 2^64
    const uint128 rest = ((top % p) << 64) | static_cast<std::uint64_t>(l);
    const uint128 q0 = rest / p;
    if (rest % p != 0 || (q1 >> 63) != 0) return false;
    const uint128 q = (q1 << 64) | q0;
    quotient = negative ? -static_cast<int128>(q) : static_cast<int128>(q);
    return true;
  }
};

// Residues modulo p^2, u = x0 + p x1, into the fraction with terms of at
// most 2^63 congruent to them: whole numbers at once, then the last
// denominator tried, then Wang's reconstruction.
class lifted_rebuilder {
 public:
  explicit lifted_rebuilder(std::uint64_t p) : p_(p), square_(static_cast<uint128>(p) * p) {}

  void start_run() { den_ = 1; }

  // False where there is no such fraction, or it has no 64-bit pair.
  bool rebuild(std::uint64_t x0, std::uint64_t x1, fraction& out) {
    constexpr uint128 half = uint128{1} << 63;
    const uint128 u = x0 + static_cast<uint128>(p_) * x1;
    if (u <= half) {
      out = fraction_parts::make(false, static_cast<std::uint64_t>(u), 1);
      return out.has_value();
    }
    if (square_ - u <= half) {
      out = fraction_parts::make(true, static_cast<std::uint64_t>(square_ - u), 1);
      return out.has_value();
    }
    if (den_ != 1) {
      // u D mod p^2 = c0 + p ((x1 D + floor(x0 D / p)) mod p), c0 = x0 D mod p.
      const uint128 low = static_cast<uint128>(x0) * den_;
      const auto c0 = static_cast<std::uint64_t>(low % p_);
      const auto carry = static_cast<std::uint64_t>(low / p_);
      const auto c1 = static_cast<std::uint64_t>((static_cast<uint128>(x1) * den_ + carry) % p_);
      const uint128 c = c0 + static_cast<uint128>(p_) * c1;
      const bool negative = c > square_ / 2;
      const uint128 magnitude = negative ? square_ - c : c;
      if (magnitude <= half) {
        const uint128 g = gcd_128(magnitude, den_);
        out = fraction_parts::make(negative, magnitude / g, den_ / g);
        return out.has_value();
      }
    }
    const bounded_fraction q = reconstruct_fraction(u, square_, half);
    if (!q.found) return false;
    out = fraction_parts::make(q.negative, q.num, q.den);
    if (!out.has_value()) return false;
    const auto d = static_cast<std::uint64_t>(q.den);
    const uint128 lcm = static_cast<uint128>(den_) / gcd_128(den_, d) * d;
    if (lcm <= half) den_ = static_cast<std::uint64_t>(lcm);
    return true;
  }

 private:
  std::uint64_t p_;
  uint128 square_;
  std::uint64_t den_ = 1;
};

// a x = b for square real a into x (n x k): solved, no_pair (proven),
// undecided where a is singular modulo the prime, or inapplicable (an entry
// not real or finite, a cleared row past 64 bits).
inline modular_solve solve_by_lifting(const matrix& a, const matrix& b, matrix& x) {
  const long long n = a.get_num_rows();
  const long long k = b.get_num_cols();
  buffer<long long> left;
  buffer<long long> right;
  if (!cleared_rows(a, b, left, right)) return modular_solve::inapplicable;
  // One prime, p^2 > 2^127 (p > 2^63.5) for Wang's bound; where a is
  // singular modulo it, its rank decides.
  const word_modulus p = prime_walk(false).next().mod;
  static_assert(std::uint64_t{0} - 59 > 0xb504f333f9de6484, "the first prime is above 2^63.5");
  buffer<std::uint64_t> forms(left.size());
  for (std::size_t e = 0; e < left.size(); ++e) forms[e] = form_of(left[e], p);
  crout_factors lu;
  if (!lu.factor(std::move(forms), n, p)) return modular_solve::undecided;
  const panel_sums sums(p);
  buffer<std::uint64_t> x0(static_cast<std::size_t>(n * k));
  buffer<std::uint64_t> column(static_cast<std::size_t>(n));
  lifted_rebuilder rebuilder(p.modulus());
  for (long long j = 0; j < k; ++j) {
    for (long long i = 0; i < n; ++i)
      column[static_cast<std::size_t>(i)] = form_of(right[static_cast<std::size_t>(i * k + j)], p);
    lu.solve(column.data(), sums, p);
    for (long long i = 0; i < n; ++i)
      x0[static_cast<std::size_t>(i * k + j)] = p.leave(column[static_cast<std::size_t>(i)]);
    // The residual over p, exactly, and its residues.
    for (long long i = 0; i < n; ++i) {
      sum_192 s;
      s.add(right[static_cast<std::size_t>(i * k + j)]);
      const long long* const row = left.data() + i * n;
      for (long long t = 0; t < n; ++t) {
        if (row[t] != 0)
          s.add(-static_cast<int128>(row[t]) * x0[static_cast<std::size_t>(t * k + j)]);
      }
      int128 r = 0;
      if (!s.divide_exactly(p.modulus(), r)) return modular_solve::inapplicable;
      const uint128 magnitude = r < 0 ? -static_cast<uint128>(r) : static_cast<uint128>(r);
      const std::uint64_t form = p.enter(static_cast<std::uint64_t>(magnitude % p.modulus()));
      column[static_cast<std::size_t>(i)] = r < 0 ? p.subtract(0, form) : form;
    }
    lu.solve(column.data(), sums, p);
    rebuilder.start_run();
    for (long long i = 0; i < n; ++i) {
      const auto e = static_cast<std::size_t>(i * k + j);
      fraction q;
      if (!rebuilder.rebuild(x0[e], p.leave(column[static_cast<std::size_t>(i)]), q)) {
        return modular_solve::no_pair;
      }
      x.set_entry(i, j, cnumber(q, fraction()));
    }
  }
  // The certificate: a x = b, exactly; x holds modulo p^2 > 2^126.
  const std::uint64_t q = p.modulus();
  return verify_solution(a, &b, solution_entries(x), false, {q, q}) ? modular_solve::solved
                                                                    : modular_solve::no_pair;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_SOLVE_LIFTING_HPP
