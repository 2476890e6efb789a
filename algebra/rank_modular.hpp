// The rank by elimination modulo primes, certified, at any size and width
// of entries.
//
// Every prime gives a lower bound: a minor that is nonzero modulo p is
// nonzero, so full rank modulo any prime (the one below 2^23 first, for
// real whole entries) is the rank. A sparse matrix first sheds the pivots
// of its zero pattern. Otherwise the upper bound comes from one of three
// certificates, over primes below 2^64:
// - the count of nonzero rows or columns;
// - a kernel: the basis that the reduced form modulo p gives, rebuilt as
//   fractions by rational reconstruction, which a (or its transpose) must
//   annihilate exactly: cols - r independent vectors with a x = 0 prove
//   rank <= r (the usual case: one prime and one check; where a later
//   prime finds a larger rank, the earlier ones were unlucky, and that
//   prime's kernel is tried in turn);
// - Hadamard's bound: if the rank were above r, some (r + 1) x (r + 1)
//   minor M of the integer matrix (each row times the least common multiple
//   of its denominators) would be nonzero, and every prime that gives rank
//   r would divide M (its norm |M|^2 for Gaussian entries, whose images
//   send i to a root of -1). Primes whose product exceeds the bound on |M|
//   (on |M|^2) then prove rank r.
#ifndef EXACT_LINALG_ALGEBRA_RANK_MODULAR_HPP
#define EXACT_LINALG_ALGEBRA_RANK_MODULAR_HPP

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "../fractions/fractions.hpp"
#include "../fractions/integer.hpp"
#include "../fractions/modular.hpp"
#include "../matrices/matrix.hpp"
#include "../vectors/products.hpp"
#include "buffer.hpp"
#include "fraction_free.hpp"
#include "integer_image.hpp"
#include "modular_elimination.hpp"

namespace exact_linalg::detail {

// Up to this many rows and columns, fraction-free elimination in 64 bits is
// the faster way to a rank (measured beside FLINT's fmpz_mat_rank, entries
// in [-9, 9], g++ -O3: 0.86 of its time at 4 x 4 and 0.79 at 8 x 8; one
// prime's elimination takes 0.79 at 12 x 12 and 0.61 at 16 x 16, where
// fraction-free took 0.83 and 0.86, and 0.95 on unimodular 16 x 16 with
// entries to 2^20, where fraction-free went on to 128 bits at 1.5). Where
// 64 bits do not hold the work the primes take over, in less time than 128
// bits took (0.85 of it at 3 x 3 and 4 x 4 with 40-bit entries, 0.9 at
// 8 x 8 with 20-bit ones, rank n - 1) and without the compile time of a
// second elimination.
constexpr long long fraction_free_rank_limit = 8;

// For each row of a, an upper bound on log2 of the Euclidean norm of that
// row times the least common multiple of its denominators; a zero row is
// left out. In doubles: each entry, square and sum is rounded to nearest,
// so that the sum of the squares is within (2 cols + 4) 2^-53 of its value
// and each logarithm within 2^-40; (cols + 4) 2^-30 more covers them, and
// the rounding of sums of these bounds.
inline buffer<double> scaled_row_bits(const matrix& a) {
  buffer<double> bits;
  const long long cols = a.get_num_cols();
  for (long long i = 0; i < a.get_num_rows(); ++i) {
    double squares = 0;
    lcm_bits scale;
    for (long long j = 0; j < cols; ++j) {
      const cnumber z = a.get_entry(i, j);
      for (const fraction& q : {z.get_r(), z.get_i()}) {
        if (fraction_parts::num(q) == 0) continue;
        const double v = q.to_double();
        squares += v * v;
        scale.add(fraction_parts::den(q));
      }
    }
    if (squares == 0) continue;
    bits.push_back(scale.bits() + 0.5 * fp::log2(squares) +
                   fp::ldexp(static_cast<double>(cols) + 4, -30));
  }
  sort_largest_first(bits);
  return bits;
}

// One more than log2 of Hadamard's bound on an r x r minor of a's rows
// cleared of their denominators, from a's scaled_row_bits (the largest
// first); twice that for Gaussian entries, as a prime that divides a
// Gaussian minor modulo one of its images divides the minor's norm.
inline double minor_bound_bits(const buffer<double>& row_bits, long long r, bool gaussian) {
  double bits = 1;
  for (long long k = 0; k < r && k < static_cast<long long>(row_bits.size()); ++k) {
    bits += row_bits[static_cast<std::size_t>(k)];
  }
  return gaussian ? 2 * bits : bits;
}

// The entries of a buffer, one type for every run that cleared_run clears
// here, so that it is compiled once.
struct held_entries {
  const buffer<cnumber>& held;
  cnumber operator()(long long k) const { return held[static_cast<std::size_t>(k)]; }
};

// The rows of a (of its transpose, with transposed) as whole numbers, each
// row times the least common multiple of the denominators of its real and
// imaginary parts: checks x cols, row-major, the real parts into re and,
// for Gaussian entries, the imaginary ones into im (else left empty); the
// largest magnitude among them into largest. A row times a nonzero whole
// number is 0 against a vector where the row is, so the kernel is the
// same. False where a multiple or a part leaves 64 bits.
inline bool whole_rows(const matrix& a, bool transposed, bool gaussian, buffer<long long>& re,
                       buffer<long long>& im, std::uint64_t& largest) {
  const long long checks = transposed ? a.get_num_cols() : a.get_num_rows();
  const long long cols = transposed ? a.get_num_rows() : a.get_num_cols();
  const long long parts = gaussian ? 2 : 1;
  re.assign(static_cast<std::size_t>(checks * cols), 0);
  im.assign(gaussian ? static_cast<std::size_t>(checks * cols) : 0, 0);
  buffer<long long> run(static_cast<std::size_t>(parts * cols));
  buffer<cnumber> entries(static_cast<std::size_t>(parts * cols));
  largest = 0;
  for (long long i = 0; i < checks; ++i) {
    // The row's parts as one run: its real parts, then its imaginary ones.
    for (long long j = 0; j < cols; ++j) {
      const cnumber z = transposed ? a.get_entry(j, i) : a.get_entry(i, j);
      entries[static_cast<std::size_t>(j)] = cnumber(z.get_r(), fraction());
      if (gaussian) entries[static_cast<std::size_t>(cols + j)] = cnumber(z.get_i(), fraction());
    }
    std::uint64_t scale = 1;
    if (!cleared_run(held_entries{entries}, parts * cols, run.data(), scale,
                     static_cast<std::uint64_t>(LLONG_MAX))) {
      return false;
    }
    for (long long k = 0; k < parts * cols; ++k) {
      const long long v = run[static_cast<std::size_t>(k)];
      largest = std::max(largest, magnitude(v));
      (k < cols ? re[static_cast<std::size_t>(i * cols + k)]
                : im[static_cast<std::size_t>(i * cols + k - cols)]) = v;
    }
  }
  return true;
}

// Whether whole (checks x cols, row-major) times the kernel basis below is
// 0 exactly, from an exact product. The basis has a column for each free
// column f (free[c], c < count): scale[c] at f, 0 at the other free columns
// and basis[t * count + c] at the pivot column pivots[t] (r x count,
// row-major). Each entry of the product is a sum of r + 1 terms, each a
// product of an entry of whole (below 2^bits_whole in magnitude) and one of
// the basis (below 2^bits_basis), so every partial sum is below
// (r + 1) 2^(bits_whole + bits_basis) = 2^bound in magnitude. Where bound is
// at most 53 every product and partial sum is a whole number that a double
// holds exactly, so that sums in doubles are exact (and twice as many go at
// once); where it is at most 127, in an __int128; no step needs a check
// either way. False where bound passes 127, or an entry of the product is
// not 0.
inline bool annihilates(const buffer<long long>& whole, long long checks, long long cols,
                        const buffer<long long>& pivots, const buffer<long long>& free,
                        const buffer<long long>& basis, const buffer<long long>& scale,
                        int bits_whole, int bits_basis) {
  const auto r = static_cast<long long>(pivots.size());
  const auto count = static_cast<long long>(free.size());
  int bits_terms = 0;
  while ((1LL << bits_terms) < r + 1) ++bits_terms;
  const int bound = bits_whole + bits_basis + bits_terms;
  if (bound > 127) return false;
  const auto by_rows = [&](auto zero, const auto* terms_of) {
    using sum_type = decltype(zero);
    buffer<sum_type> sums(static_cast<std::size_t>(count));
    for (long long i = 0; i < checks; ++i) {
      const long long* row = whole.data() + i * cols;
      for (long long c = 0; c < count; ++c) {
        sums[static_cast<std::size_t>(c)] =
            static_cast<sum_type>(row[free[static_cast<std::size_t>(c)]]) *
            static_cast<sum_type>(scale[static_cast<std::size_t>(c)]);
      }
      for (long long t = 0; t < r; ++t) {
        const long long factor = row[pivots[static_cast<std::size_t>(t)]];
        if (factor == 0) continue;
        const auto f = static_cast<sum_type>(factor);
        const auto* terms = terms_of + t * count;
        sum_type* out = sums.data();
        for (long long c = 0; c < count; ++c) out[c] += f * static_cast<sum_type>(terms[c]);
      }
      for (const sum_type s : sums) {
        if (s != 0) return false;
      }
    }
    return true;
  };
  if (bound <= 53) {
    buffer<double> in_doubles(basis.size());
    for (std::size_t k = 0; k < basis.size(); ++k) {
      in_doubles[k] = static_cast<double>(basis[k]);
    }
    return by_rows(0.0, in_doubles.data());
  }
  return by_rows(int128{0}, basis.data());
}

// The count of bits of a magnitude: 2^bits is above it.
inline int bit_width(std::uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }

// Whether the kernel basis of an echelon form modulo p (pivots 1) rebuilds
// into fractions (terms below sqrt(p / 2)) that the matrix is shown to
// annihilate exactly. The form is of a, or of its transpose with
// transposed; it has rows x cols entries, rank r and the given pivot
// columns. The vector of a free column f is 1 there, 0 at the other free
// columns and, from the last pivot row up, minus the rest of the row times
// the entries found: r^2 steps each. Each vector is cleared of its
// denominators and the rows of the matrix of theirs (whole_rows), and the
// whole numbers' product is taken exactly (annihilates): false where
// something does not fit 64 bits or the bound there, for the caller's next
// certificate.
inline bool kernel_certifies(const matrix& a, bool transposed, const buffer<std::uint64_t>& m,
                             long long cols, long long r, const buffer<long long>& pivots,
                             const word_modulus& p, bool gaussian) {
  const auto bound = static_cast<uint128>(fp::sqrt(static_cast<double>(p.modulus() / 2))) - 1;
  buffer<char> is_pivot(static_cast<std::size_t>(cols), 0);
  for (const long long c : pivots) is_pivot[static_cast<std::size_t>(c)] = 1;
  buffer<long long> free;
  for (long long f = 0; f < cols; ++f) {
    if (is_pivot[static_cast<std::size_t>(f)] == 0) free.push_back(f);
  }
  const auto count = static_cast<long long>(free.size());
  // The basis a block of free columns at a time, so that a basis that does
  // not rebuild is found at the cost of one block: the forms at the pivots,
  // r x width, from the last pivot row up (row i of the form says x_i + the
  // rest of the row times x = 0), each row a run over the block's columns.
  constexpr long long block = 32;
  buffer<std::uint64_t> forms(static_cast<std::size_t>(r * block));
  buffer<uint128> sums(static_cast<std::size_t>(block));
  buffer<std::uint64_t> carries(static_cast<std::size_t>(block));
  buffer<cnumber> x(static_cast<std::size_t>(r + 1));
  buffer<long long> cleared(static_cast<std::size_t>(r + 1));
  buffer<long long> basis(static_cast<std::size_t>(r * count));
  buffer<long long> scale(static_cast<std::size_t>(count));
  std::uint64_t largest_basis = 0;
  for (long long first = 0; first < count; first += block) {
    const long long width = std::min(block, count - first);
    for (long long i = r - 1; i >= 0; --i) {
      const std::uint64_t* row = m.data() + i * cols;
      // The products of forms summed whole, past 128 bits into carries,
      // and reduced once: the sum of the forms' products over R (REDC's
      // 2^64) is the form of the sum of the values' products.
      for (long long c = 0; c < width; ++c) {
        sums[static_cast<std::size_t>(c)] = 0;
        carries[static_cast<std::size_t>(c)] = 0;
      }
      for (long long k = i + 1; k < r; ++k) {
        const std::uint64_t v = row[pivots[static_cast<std::size_t>(k)]];
        if (v == 0) continue;
        const std::uint64_t* below = forms.data() + k * width;
        for (long long c = 0; c < width; ++c) {
          const uint128 before = sums[static_cast<std::size_t>(c)];
          sums[static_cast<std::size_t>(c)] += static_cast<uint128>(v) * below[c];
          carries[static_cast<std::size_t>(c)] += sums[static_cast<std::size_t>(c)] < before;
        }
      }
      std::uint64_t* out = forms.data() + i * width;
      const uint128 modulus = p.modulus();
      for (long long c = 0; c < width; ++c) {
        const uint128 sum = sums[static_cast<std::size_t>(c)];
        const uint128 high =
            (static_cast<uint128>(carries[static_cast<std::size_t>(c)]) << 64 | sum >> 64) %
            modulus;
        const auto reduced =
            static_cast<std::uint64_t>((high << 64 | static_cast<std::uint64_t>(sum)) % modulus);
        out[c] =
            p.subtract(0, p.add(row[free[static_cast<std::size_t>(first + c)]], p.leave(reduced)));
      }
    }
    for (long long c = 0; c < width; ++c) {
      // x at the pivots, then the free column's 1.
      for (long long i = 0; i < r; ++i) {
        const std::uint64_t form = forms[static_cast<std::size_t>(i * width + c)];
        x[static_cast<std::size_t>(i)] = cnumber(0, 0);
        if (form == 0) continue;
        const bounded_fraction q = reconstruct_fraction(p.leave(form), p.modulus(), bound);
        if (!q.found) return false;
        x[static_cast<std::size_t>(i)] = cnumber(fraction_parts::make(q.negative, q.num, q.den), 0);
      }
      x[static_cast<std::size_t>(r)] = cnumber(1, 0);
      // L x on 64 bits, L the denominators' least common multiple.
      std::uint64_t multiple = 1;
      if (!cleared_run(held_entries{x}, r + 1, cleared.data(), multiple,
                       static_cast<std::uint64_t>(LLONG_MAX))) {
        return false;
      }
      for (long long i = 0; i < r; ++i) {
        const long long v = cleared[static_cast<std::size_t>(i)];
        basis[static_cast<std::size_t>(i * count + first + c)] = v;
        largest_basis = std::max(largest_basis, magnitude(v));
      }
      scale[static_cast<std::size_t>(first + c)] = static_cast<long long>(multiple);
      largest_basis = std::max(largest_basis, multiple);
    }
  }
  buffer<long long> re;
  buffer<long long> im;
  std::uint64_t largest_whole = 0;
  if (!whole_rows(a, transposed, gaussian, re, im, largest_whole)) return false;
  const long long checks = transposed ? a.get_num_cols() : a.get_num_rows();
  // A real basis annihilates a Gaussian row where it annihilates both its
  // parts.
  const int bits_whole = bit_width(largest_whole);
  const int bits_basis = bit_width(largest_basis);
  return annihilates(re, checks, cols, pivots, free, basis, scale, bits_whole, bits_basis) &&
         (!gaussian ||
          annihilates(im, checks, cols, pivots, free, basis, scale, bits_whole, bits_basis));
}

// The nonzero entries of each row and column of a, and the kinds of its
// entries, from one pass over them.
struct nonzero_counts {
  buffer<long long> in_rows;
  buffer<long long> in_cols;
  long long total = 0;
  entry_kinds kinds;

  explicit nonzero_counts(const matrix& a)
      : in_rows(static_cast<std::size_t>(a.get_num_rows()), 0),
        in_cols(static_cast<std::size_t>(a.get_num_cols()), 0) {
    const long long cols = a.get_num_cols();
    const vector* held = matrix_rows::of(a);
    for (long long i = 0; i < a.get_num_rows(); ++i) {
      const long long length = held[i].get_dimention() < cols ? held[i].get_dimention() : cols;
      const cnumber* entries = held[i].begin();
      long long count = 0;
      for (long long j = 0; j < length; ++j) {
        if (entries[j] == 0) continue;
        ++count;
        ++in_cols[static_cast<std::size_t>(j)];
        kinds.finite = kinds.finite && entries[j].has_value();
        kinds.gaussian = kinds.gaussian || !(entries[j].get_i() == 0);
      }
      in_rows[static_cast<std::size_t>(i)] = count;
      total += count;
    }
  }
  // The rows and the columns that are not 0: the rank is at most the
  // fewer of them.
  long long lines_bound() const {
    const auto nonzero = [](const buffer<long long>& counts) {
      return static_cast<long long>(counts.size()) -
             static_cast<long long>(std::count(counts.begin(), counts.end(), 0));
    };
    return std::min(nonzero(in_rows), nonzero(in_cols));
  }
  // Whether the zero pattern settles part of the rank (see peel_singletons):
  // a sparse matrix with a line of at most one nonzero entry.
  bool worth_peeling() const {
    const auto has_single = [](const buffer<long long>& counts) {
      return std::any_of(counts.begin(), counts.end(), [](long long c) { return c <= 1; });
    };
    const double cells = static_cast<double>(in_rows.size()) * static_cast<double>(in_cols.size());
    return static_cast<double>(total) * 4 <= cells && (has_single(in_rows) || has_single(in_cols));
  }
};

// The zero pattern's share of the rank. A column whose one nonzero entry
// is in row i makes a = [[x, w], [0, B]] after permutations, x != 0, whose
// rank is 1 + rank(B); so does a row with one nonzero entry, by the
// transpose. Peeling such pivots off, and the zero rows and columns they
// leave, gives the rank of a as the count peeled plus the rank of the core
// left (rows x cols of a, kept in order). Linear in the nonzeros.
struct peeled_pattern {
  long long rank = 0;
  buffer<long long> rows;
  buffer<long long> cols;
};
inline peeled_pattern peel_singletons(const matrix& a, const nonzero_counts& counts) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  // Rows and columns alike are lines, row i the line i and column j the
  // line rows + j; each line lists the lines that cross it at a nonzero
  // entry, from start[line] on.
  const auto lines = static_cast<std::size_t>(rows + cols);
  buffer<long long> count(lines);
  std::copy(counts.in_rows.begin(), counts.in_rows.end(), count.begin());
  std::copy(counts.in_cols.begin(), counts.in_cols.end(), count.begin() + rows);
  buffer<long long> start(lines + 1, 0);
  for (std::size_t k = 0; k < lines; ++k) start[k + 1] = start[k] + count[k];
  buffer<long long> across(static_cast<std::size_t>(start[lines]));
  {
    buffer<long long> next(start.begin(), start.end() - 1);
    const vector* held = matrix_rows::of(a);
    for (long long i = 0; i < rows; ++i) {
      const long long length = held[i].get_dimention() < cols ? held[i].get_dimention() : cols;
      const cnumber* entries = held[i].begin();
      for (long long j = 0; j < length; ++j) {
        if (entries[j] == 0) continue;
        across[static_cast<std::size_t>(next[static_cast<std::size_t>(i)]++)] = rows + j;
        across[static_cast<std::size_t>(next[static_cast<std::size_t>(rows + j)]++)] = i;
      }
    }
  }
  // A line is gone once peeled or emptied; count holds its live entries.
  buffer<char> gone(lines, 0);
  buffer<long long> singles;  // lines to peel
  for (std::size_t k = 0; k < lines; ++k) {
    if (count[k] == 1) singles.push_back(static_cast<long long>(k));
  }
  const auto drop = [&](long long line) {
    gone[static_cast<std::size_t>(line)] = 1;
    for (long long e = start[static_cast<std::size_t>(line)];
         e < start[static_cast<std::size_t>(line + 1)]; ++e) {
      const auto other = static_cast<std::size_t>(across[static_cast<std::size_t>(e)]);
      if (gone[other] == 0 && --count[other] == 1) singles.push_back(static_cast<long long>(other));
    }
  };
  peeled_pattern out;
  while (!singles.empty()) {
    const long long line = singles.back();
    singles.pop_back();
    if (gone[static_cast<std::size_t>(line)] != 0 || count[static_cast<std::size_t>(line)] != 1) {
      continue;
    }
    // The line across it through its one live entry.
    long long other = -1;
    for (long long e = start[static_cast<std::size_t>(line)]; other < 0; ++e) {
      const long long c = across[static_cast<std::size_t>(e)];
      if (gone[static_cast<std::size_t>(c)] == 0) other = c;
    }
    ++out.rank;
    drop(line);
    drop(other);
  }
  for (long long k = 0; k < rows + cols; ++k) {
    if (gone[static_cast<std::size_t>(k)] != 0 || count[static_cast<std::size_t>(k)] == 0) continue;
    if (k < rows) {
      out.rows.push_back(k);
    } else {
      out.cols.push_back(k - rows);
    }
  }
  return out;
}

// The rank of a matrix of finite entries by word primes (its nonzero
// counts may be known; with eliminations, the count of eliminations it
// took is added there); throws only bad_alloc.
inline long long rank_by_word_primes(const matrix& a, const nonzero_counts* known = nullptr,
                                     long long* eliminations = nullptr) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  if (rows == 0 || cols == 0) return 0;
  const bool gaussian = known != nullptr ? known->kinds.gaussian : kinds_of(a).gaussian;
  const long long full = rows < cols ? rows : cols;
  prime_walk primes(gaussian);
  buffer<std::uint64_t> m;
  buffer<long long> pivots;
  const auto eliminate = [&](const residue_field& field, bool transposed,
                             buffer<long long>& found) {
    if (eliminations != nullptr) ++*eliminations;
    return transposed ? eliminate_modulo(m, cols, rows, field.mod, false, found)
                      : eliminate_modulo(m, rows, cols, field.mod, false, found);
  };
  residue_field field = primes.next();
  while (!residues_of(a, field, false, m)) field = primes.next();
  long long best = eliminate(field, false, pivots);
  if (best == full) return best;  // full rank: the usual case
  const long long lines = known != nullptr ? known->lines_bound() : nonzero_counts(a).lines_bound();
  if (best >= lines) return best;

  // Whether a kernel from the echelon form in m (rank best modulo field)
  // proves the rank: of a, and then of its transpose. Out of line, so that
  // its two calls share one copy (inline at both, a file that calls rank
  // took 8 % longer to compile than with one call; out of line, 3 %).
  buffer<long long> transposed_pivots;
  const auto kernel_proves = [&](const residue_field& at) __attribute__((noinline)) {
    if (kernel_certifies(a, false, m, cols, best, pivots, at.mod, gaussian)) return true;
    return residues_of(a, at, true, m) && eliminate(at, true, transposed_pivots) == best &&
           kernel_certifies(a, true, m, rows, best, transposed_pivots, at.mod, gaussian);
  };
  if (kernel_proves(field)) return best;

  // Hadamard's bound, over as many primes as it takes; each is above 2^63.
  const buffer<double> row_bits = scaled_row_bits(a);
  double proven_bits = 63;
  for (;;) {
    if (proven_bits > minor_bound_bits(row_bits, best + 1, gaussian)) return best;
    field = primes.next();
    if (!residues_of(a, field, false, m)) continue;
    const long long r = eliminate(field, false, pivots);
    if (r < best) continue;  // the prime divides a minor of the true rank
    if (r > best) {
      // The earlier primes were the unlucky ones, their kernels larger than
      // a's: this prime's may prove the rank, as the first one's usually does.
      best = r;
      proven_bits = 0;
      if (best >= lines || kernel_proves(field)) return best;
    }
    proven_bits += 63;
  }
}

// Full rank modulo the small prime, for real whole entries: half a word
// prime's cost where it answers (0.5-0.6 of the word prime's time from 4 x 4
// to 100 x 100), and about half of one more where it does not.
inline bool full_rank_by_small_prime(const matrix& a, bool gaussian) {
  return !gaussian && rank_modulo_small_prime(a) == small_prime_rank::full;
}

// The rank of a matrix of finite entries; throws only bad_alloc.
inline long long rank_modular(const matrix& a) {
  if (full_rank_by_small_prime(a, kinds_of(a).gaussian)) {
    return std::min(a.get_num_rows(), a.get_num_cols());
  }
  return rank_by_word_primes(a);
}

// The rank as rank() gives it.
inline long long rank_any(const matrix& a) {
  const long long full = std::min(a.get_num_rows(), a.get_num_cols());
  try {
    if (a.get_num_rows() <= fraction_free_rank_limit &&
        a.get_num_cols() <= fraction_free_rank_limit) {
      const entry_kinds kinds = kinds_of(a);
      if (!kinds.finite) return -1;
      if (full_rank_by_small_prime(a, kinds.gaussian)) return full;
      const long long r = rank_fraction_free(a);
      if (r >= 0) return r;
    }
    if (full == 0) return 0;
    const nonzero_counts counts(a);
    if (!counts.kinds.finite) return -1;
    // A sparse matrix first sheds the pivots its zero pattern shows.
    if (counts.worth_peeling()) {
      const peeled_pattern peeled = peel_singletons(a, counts);
      const auto core_rows = static_cast<long long>(peeled.rows.size());
      const auto core_cols = static_cast<long long>(peeled.cols.size());
      if (core_rows == 0 || core_cols == 0) return peeled.rank;
      matrix core(core_rows, core_cols);
      if (!has_shape(core, core_rows, core_cols)) return -1;
      for (long long i = 0; i < core_rows; ++i) {
        for (long long j = 0; j < core_cols; ++j) {
          const cnumber z = a.get_entry(peeled.rows[static_cast<std::size_t>(i)],
                                        peeled.cols[static_cast<std::size_t>(j)]);
          if (!(z == 0)) core.set_entry(i, j, z);
        }
      }
      return peeled.rank + rank_modular(core);
    }
    if (full_rank_by_small_prime(a, counts.kinds.gaussian)) return full;
    return rank_by_word_primes(a, &counts);
  } catch (...) {
    return -1;  // no memory for the work
  }
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_RANK_MODULAR_HPP
