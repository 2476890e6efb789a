// Fuzzes the matrix algebra on small matrices made from the bytes: where an
// inverse, a solution or a nullspace is exact, multiplying back gives the
// identity, the right side or zero; the rank and the nullspace's columns add
// up to the columns; the determinants of a matrix and its inverse are
// reciprocal; the fraction-free and the modular engines agree on the rank,
// determinant, solution and reduced form; and >> reads back what << writes.
// The newer calls are held to their defining identities: the pivots are the
// reduced form's, the column and row spaces have rank(a) columns and rows
// and add nothing to a's rank, the left nullspace annihilates a,
// particular + directions t solves a x = b for any t, p a == l u with the
// hand elimination's pivots (and the two engines agree on it), a adj ==
// adj a == det I with the cofactors in adj, and powers multiply as their
// exponents add, by squaring and modulo word primes alike.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <sstream>
#include <vector>

#include "../tests/fuzz_check.hpp"
#include "algebra.hpp"

namespace {

fraction take_part(fuzz_input& in) {
  const auto kind = in.take<std::uint8_t>();
  switch (kind % 8) {
    case 0:
      return fraction(in.take<long long>(), in.take<long long>());
    case 1:
      return fraction(in.take<long long>());
    case 2:
    case 3:
      return fraction(static_cast<int>(in.take<std::int8_t>()), 1 + kind / 8 % 5);
    default:
      return fraction(static_cast<int>(in.take<std::int8_t>() % 4));
  }
}

matrix take_matrix(fuzz_input& in, long long rows, long long cols, bool complex) {
  matrix m(rows, cols);
  for (long long i = 0; i < rows; ++i) {
    for (long long j = 0; j < cols; ++j) {
      const fraction real = take_part(in);
      m.set_entry(i, j, cnumber(real, complex ? take_part(in) : fraction()));
    }
  }
  return m;
}

bool all_zero(const matrix& m) {
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    for (long long j = 0; j < m.get_num_cols(); ++j) {
      if (!(m.get_entry(i, j) == 0)) return false;
    }
  }
  return true;
}

bool is_permutation(const matrix& p) {
  const long long n = p.get_num_rows();
  if (p.get_num_cols() != n) return false;
  std::vector<int> in_col(static_cast<std::size_t>(n), 0);
  for (long long i = 0; i < n; ++i) {
    int in_row = 0;
    for (long long j = 0; j < n; ++j) {
      const cnumber z = p.get_entry(i, j);
      if (z == 1) {
        ++in_row;
        ++in_col[static_cast<std::size_t>(j)];
      } else if (!(z == 0)) {
        return false;
      }
    }
    if (in_row != 1) return false;
  }
  for (const int c : in_col) {
    if (c != 1) return false;
  }
  return true;
}

bool is_unit_lower(const matrix& l) {
  if (l.get_num_rows() != l.get_num_cols()) return false;
  for (long long i = 0; i < l.get_num_rows(); ++i) {
    if (!(l.get_entry(i, i) == 1)) return false;
    for (long long j = i + 1; j < l.get_num_cols(); ++j) {
      if (!(l.get_entry(i, j) == 0)) return false;
    }
  }
  return true;
}

// The columns of the rows' leading entries, strictly increasing and zero
// rows last; false where u is not in row echelon form.
bool echelon_pivots(const matrix& u, std::vector<long long>& pivots) {
  pivots.clear();
  bool zero_rows = false;
  for (long long i = 0; i < u.get_num_rows(); ++i) {
    long long lead = 0;
    while (lead < u.get_num_cols() && u.get_entry(i, lead) == 0) ++lead;
    if (lead == u.get_num_cols()) {
      zero_rows = true;
      continue;
    }
    if (zero_rows || (!pivots.empty() && lead <= pivots.back())) return false;
    pivots.push_back(lead);
  }
  return true;
}

// p a == l u by hand in cnumbers, the first nonzero entry at or below the
// current row as the pivot; false where a step has no 64-bit pair.
bool lu_by_hand(const matrix& a, matrix& p, matrix& l, matrix& u) {
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  u = copy_of(a);
  l = matrix(rows, rows);
  std::vector<long long> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.end(), 0LL);
  long long r = 0;
  for (long long c = 0; c < cols && r < rows; ++c) {
    long long k = r;
    while (k < rows && u.get_entry(k, c) == 0) ++k;
    if (k == rows) continue;
    for (long long j = 0; j < cols; ++j) {
      const cnumber above = u.get_entry(r, j);
      u.set_entry(r, j, u.get_entry(k, j));
      u.set_entry(k, j, above);
    }
    for (long long j = 0; j < r; ++j) {
      const cnumber above = l.get_entry(r, j);
      l.set_entry(r, j, l.get_entry(k, j));
      l.set_entry(k, j, above);
    }
    std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(r)]);
    const cnumber pivot = u.get_entry(r, c);
    for (long long i = r + 1; i < rows; ++i) {
      if (u.get_entry(i, c) == 0) continue;
      const cnumber factor = u.get_entry(i, c) / pivot;
      if (!factor.has_value()) return false;
      l.set_entry(i, r, factor);
      u.set_entry(i, c, cnumber(0, 0));
      for (long long j = c + 1; j < cols; ++j) {
        const cnumber v = u.get_entry(i, j) - factor * u.get_entry(r, j);
        if (!v.has_value()) return false;
        u.set_entry(i, j, v);
      }
    }
    ++r;
  }
  p = matrix(rows, rows);
  for (long long q = 0; q < rows; ++q) {
    l.set_entry(q, q, cnumber(1, 0));
    p.set_entry(q, order[static_cast<std::size_t>(q)], cnumber(1, 0));
  }
  return true;
}

// a without row i and column j, from the blocks around them.
matrix minor_of(const matrix& a, long long i, long long j) {
  const long long n = a.get_num_rows();
  const auto without_col = [&](long long first_row, long long count) {
    return hstack(submatrix(a, first_row, 0, count, j),
                  submatrix(a, first_row, j + 1, count, n - j - 1));
  };
  return vstack(without_col(0, i), without_col(i + 1, n - i - 1));
}

// The pivots, the four subspaces, every solution, LU, the adjugate and
// powers of a, with b the right side, r = rank(a), x = solve(a, b),
// nullity = nullspace(a), det = determinant(a) and inv = inverse(a).
void check_newer_calls(fuzz_input& in, const matrix& a, const matrix& b, long long r,
                       const matrix_result& x, const matrix_result& nullity, const cnumber& det,
                       const matrix_result& inv) {
  namespace detail = exact_linalg::detail;
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  const bool finite = detail::all_finite(a);

  // The pivots: the reduced form's leading ones, rank(a) of them.
  const matrix_result form = rref(a);
  const rref_result with_pivots = rref_with_pivots(a);
  FUZZ_CHECK(with_pivots.status == form.status);
  if (with_pivots.status == outcome::exact) {
    FUZZ_CHECK(with_pivots.value == form.value);
    FUZZ_CHECK(static_cast<long long>(with_pivots.pivots.size()) == r);
    for (std::size_t k = 0; k < with_pivots.pivots.size(); ++k) {
      const long long c = with_pivots.pivots[k];
      FUZZ_CHECK(c >= 0 && c < cols && (k == 0 || c > with_pivots.pivots[k - 1]));
      for (long long i = 0; i < rows; ++i) {
        FUZZ_CHECK(form.value.get_entry(i, c) == (i == static_cast<long long>(k) ? 1 : 0));
      }
      for (long long j = 0; j < c; ++j) {
        FUZZ_CHECK(form.value.get_entry(static_cast<long long>(k), j) == 0);
      }
    }
  } else {
    FUZZ_CHECK(with_pivots.pivots.empty());
  }

  // The column space: a's own pivot columns, exact for every finite a.
  const matrix_result columns = column_space(a);
  FUZZ_CHECK((columns.status == outcome::exact) == finite);
  if (columns.status == outcome::exact) {
    FUZZ_CHECK(detail::has_shape(columns.value, rows, r));
    FUZZ_CHECK(rank(columns.value) == r && rank(hstack(a, columns.value)) == r);
    if (with_pivots.status == outcome::exact) {
      for (long long k = 0; k < r; ++k) {
        const long long c = with_pivots.pivots[static_cast<std::size_t>(k)];
        for (long long i = 0; i < rows; ++i) {
          FUZZ_CHECK(columns.value.get_entry(i, k) == a.get_entry(i, c));
        }
      }
    }
  }

  // The row space: the reduced form's nonzero rows.
  const matrix_result row_basis = row_space(a);
  FUZZ_CHECK(row_basis.status == form.status);
  if (row_basis.status == outcome::exact) {
    FUZZ_CHECK(detail::has_shape(row_basis.value, r, cols));
    FUZZ_CHECK(rank(row_basis.value) == r && rank(vstack(a, row_basis.value)) == r);
    FUZZ_CHECK(row_basis.value == submatrix(form.value, 0, 0, r, cols));
  }

  // The left nullspace: rows - rank independent y with transpose(y) a == 0
  // (each entry of the product exact, as 0 has a pair).
  const matrix_result left = left_nullspace(a);
  if (!finite) FUZZ_CHECK(left.status == outcome::too_large);
  if (left.status == outcome::exact) {
    FUZZ_CHECK(r >= 0 && detail::has_shape(left.value, rows, rows - r));
    FUZZ_CHECK(rank(left.value) == rows - r);
    const matrix zero = transpose(left.value) * a;
    FUZZ_CHECK(detail::has_shape(zero, rows - r, cols) && all_zero(zero));
  }

  // Every solution: solve's, and the nullspace's directions; any t solves.
  const solution_set all = general_solution(a, b);
  const bool solved = x.status == outcome::exact || x.status == outcome::not_unique;
  if (!solved) {
    FUZZ_CHECK(all.status == x.status);
  } else if (nullity.status == outcome::exact) {
    FUZZ_CHECK(all.status == x.status && all.particular == x.value &&
               all.directions == nullity.value);
  } else {
    FUZZ_CHECK(all.status == nullity.status);
  }
  if (all.status == outcome::exact || all.status == outcome::not_unique) {
    FUZZ_CHECK((all.status == outcome::exact) == (all.directions.get_num_cols() == 0));
    FUZZ_CHECK(all_zero(a * all.directions));
    matrix t(all.directions.get_num_cols(), b.get_num_cols());
    for (long long i = 0; i < t.get_num_rows(); ++i) {
      for (long long j = 0; j < t.get_num_cols(); ++j) {
        const int v = in.take<std::int8_t>();
        t.set_entry(i, j, cnumber(fraction(v % 8, 1 + (v & 3)), fraction(v / 32)));
      }
    }
    const matrix point = all.particular + all.directions * t;
    if (detail::all_finite(point)) FUZZ_CHECK(a * point == b);
  } else {
    FUZZ_CHECK(all.particular.get_num_rows() == 0 && all.directions.get_num_rows() == 0);
  }

  // LU: p a == l u, as the hand elimination finds it.
  const lu_result f = lu(a);
  if (!finite) FUZZ_CHECK(f.status == outcome::too_large);
  if (f.status == outcome::exact) {
    FUZZ_CHECK(is_permutation(f.p) && is_unit_lower(f.l) && detail::has_shape(f.l, rows, rows) &&
               detail::has_shape(f.u, rows, cols));
    std::vector<long long> pivots;
    FUZZ_CHECK(echelon_pivots(f.u, pivots));
    FUZZ_CHECK(static_cast<long long>(pivots.size()) == r);
    if (with_pivots.status == outcome::exact) FUZZ_CHECK(pivots == with_pivots.pivots);
    FUZZ_CHECK(f.p * a == f.l * f.u);
  } else {
    FUZZ_CHECK(f.p.get_num_rows() == 0 && f.l.get_num_rows() == 0 && f.u.get_num_rows() == 0);
  }
  if (finite) {
    matrix p(0, 0), l(0, 0), u(0, 0);
    if (lu_by_hand(a, p, l, u)) {
      FUZZ_CHECK(f.status == outcome::exact && f.p == p && f.l == l && f.u == u);
    }
    // The two engines: exact fractions and word primes, each checked.
    const lu_result by_fractions = detail::lu_exact(a);
    lu_result by_residues{outcome::too_large, matrix(0, 0), matrix(0, 0), matrix(0, 0)};
    // Factors with pairs are every large prime's, so the primes find them.
    if (by_fractions.status == outcome::exact && rows > 0 && cols > 0) {
      FUZZ_CHECK(detail::lu_by_residues(a, by_residues));
      FUZZ_CHECK(by_residues.p == by_fractions.p && by_residues.l == by_fractions.l &&
                 by_residues.u == by_fractions.u);
    }
  }

  const matrix_result adj = adjugate(a);
  if (rows != cols) {
    FUZZ_CHECK(adj.status == outcome::shape_mismatch);
  } else if (!finite) {
    FUZZ_CHECK(adj.status == outcome::too_large);
  } else {
    // The cofactors, each a minor's determinant: where all of them have
    // pairs the adjugate is exact and holds them.
    bool every = true;
    bool agrees = true;
    for (long long i = 0; i < rows; ++i) {
      for (long long j = 0; j < cols; ++j) {
        const cnumber m = determinant(minor_of(a, i, j));
        const cnumber cofactor = (i + j) % 2 == 0 ? m : -m;
        every = every && cofactor.has_value();
        if (adj.status == outcome::exact && cofactor.has_value()) {
          agrees = agrees && adj.value.get_entry(j, i) == cofactor;
        }
      }
    }
    FUZZ_CHECK(agrees);
    if (every) FUZZ_CHECK(adj.status == outcome::exact);
    if (r >= 0 && r + 2 <= rows) FUZZ_CHECK(adj.status == outcome::exact && all_zero(adj.value));
  }
  if (adj.status == outcome::exact) {
    FUZZ_CHECK(detail::has_shape(adj.value, rows, rows));
    if (det.has_value()) {
      const matrix scaled = det * identity(rows);
      FUZZ_CHECK(a * adj.value == scaled && adj.value * a == scaled);
    }
    if (inv.status == outcome::exact && det.has_value()) {
      const matrix by_inverse = det * inv.value;
      for (long long i = 0; i < rows; ++i) {
        for (long long j = 0; j < rows; ++j) {
          const cnumber z = by_inverse.get_entry(i, j);
          FUZZ_CHECK(!z.has_value() || z == adj.value.get_entry(i, j));
        }
      }
    }
  }

  // Powers: a^0 == I, a^1 == a, a^2 == a a and a^-1 == inverse(a) where
  // they fit; a^j a^k == a^(j + k); the squaring and the word primes agree.
  if (rows != cols) {
    FUZZ_CHECK(power(a, 2).status == outcome::shape_mismatch);
    return;
  }
  if (!finite) {
    FUZZ_CHECK(power(a, 2).status == outcome::too_large);
    return;
  }
  const matrix_result p0 = power(a, 0);
  FUZZ_CHECK(p0.status == outcome::exact && p0.value == identity(rows));
  const matrix_result p1 = power(a, 1);
  FUZZ_CHECK(p1.status == outcome::exact && p1.value == a);
  const matrix square = a * a;
  const matrix_result p2 = power(a, 2);
  if (detail::all_finite(square)) {
    FUZZ_CHECK(p2.status == outcome::exact && p2.value == square);
  } else {
    FUZZ_CHECK(p2.status == outcome::too_large);
  }
  const matrix_result minus_one = power(a, -1);
  if (rows > 0) FUZZ_CHECK(minus_one.status == inv.status);
  if (minus_one.status == outcome::exact && inv.status == outcome::exact) {
    FUZZ_CHECK(minus_one.value == inv.value);
  }
  const long long j = in.take<std::int8_t>() % 9;
  const long long k = in.take<std::int8_t>() % 9;
  const matrix_result pj = power(a, j);
  const matrix_result pk = power(a, k);
  const matrix_result pjk = power(a, j + k);
  if (pj.status == outcome::exact && pk.status == outcome::exact && pjk.status == outcome::exact) {
    FUZZ_CHECK(pj.value * pk.value == pjk.value);
  }
  if (r >= 0 && r < rows && k < 0) FUZZ_CHECK(pk.status == outcome::singular);
  if (pk.status == outcome::exact && k != 0 && rows > 0) {
    const auto e = static_cast<unsigned long long>(k < 0 ? -k : k);
    const matrix_result by_images = detail::power_by_images(a, e, k < 0);
    FUZZ_CHECK(by_images.status == outcome::exact && by_images.value == pk.value);
  }
  // The far ends of k: a^LLONG_MIN a^LLONG_MAX == a^-1 where all fit.
  if ((in.take<std::uint8_t>() & 1) != 0) {
    const matrix_result lowest = power(a, LLONG_MIN);
    const matrix_result highest = power(a, LLONG_MAX);
    if (r >= 0 && r < rows) FUZZ_CHECK(lowest.status == outcome::singular);
    if (lowest.status == outcome::exact && highest.status == outcome::exact &&
        minus_one.status == outcome::exact) {
      FUZZ_CHECK(lowest.value * highest.value == minus_one.value);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_input in(data, size);
  const auto shape = in.take<std::uint8_t>();
  const long long rows = shape % 5;
  const long long cols = shape / 5 % 5;
  const bool complex = shape >= 128;
  const long long right = 1 + in.take<std::uint8_t>() % 2;
  const matrix a = take_matrix(in, rows, cols, complex);
  const matrix b = take_matrix(in, rows, right, complex);

  const matrix_result inv = inverse(a);
  if (inv.status == outcome::exact) FUZZ_CHECK(a * inv.value == identity(rows));
  if (rows != cols) FUZZ_CHECK(inv.status == outcome::shape_mismatch);

  const matrix_result x = solve(a, b);
  if (x.status == outcome::exact || x.status == outcome::not_unique) {
    const matrix back = a * x.value;
    // A product entry with no 64-bit pair is 1/0; every other must agree.
    bool agrees = back.get_num_rows() == rows && back.get_num_cols() == right;
    for (long long i = 0; agrees && i < rows; ++i) {
      for (long long j = 0; j < right; ++j) {
        const cnumber z = back.get_entry(i, j);
        if (z.has_value()) agrees = agrees && z == b.get_entry(i, j);
      }
    }
    FUZZ_CHECK(agrees);
  }

  const long long r = rank(a);
  const matrix_result n = nullspace(a);
  if (n.status == outcome::exact) {
    FUZZ_CHECK(r >= 0 && r + n.value.get_num_cols() == cols);
    const matrix zero = a * n.value;
    for (long long i = 0; i < zero.get_num_rows(); ++i) {
      for (long long j = 0; j < zero.get_num_cols(); ++j) {
        const cnumber z = zero.get_entry(i, j);
        FUZZ_CHECK(!z.has_value() || z == 0);
      }
    }
  }
  const cnumber det = determinant(a);
  if (rows == cols && r >= 0) FUZZ_CHECK((r < rows) == (det == 0));
  // Small whole matrices take cofactors, their inverses elimination: the
  // two determinants must still be reciprocal.
  if (inv.status == outcome::exact) {
    const cnumber product = det * determinant(inv.value);
    FUZZ_CHECK(!product.has_value() || product == 1);
  }

  // The two engines on one matrix: fraction-free elimination and the
  // modular methods, each certified, must agree wherever both answer.
  namespace detail = exact_linalg::detail;
  if (detail::all_finite(a)) {
    // (The pivots come from every width and Gaussian entries; the rank's own
    // fraction-free path stops at 64 bits and real entries.)
    detail::buffer<long long> fraction_free_pivots;
    if (detail::pivot_columns_fraction_free(a, fraction_free_pivots)) {
      FUZZ_CHECK(detail::rank_modular(a) == static_cast<long long>(fraction_free_pivots.size()));
    }
    const long long fraction_free_rank = detail::rank_fraction_free(a);
    if (fraction_free_rank >= 0) FUZZ_CHECK(detail::rank_modular(a) == fraction_free_rank);
    if (rows == cols && rows > 0) {
      cnumber by_elimination;
      if (detail::determinant_fraction_free(a, by_elimination)) {
        // Both prove a part with no 64-bit pair: 1/0 in each.
        const cnumber by_residues = detail::determinant_modular(a);
        for (const bool real : {true, false}) {
          const fraction eliminated = real ? by_elimination.get_r() : by_elimination.get_i();
          const fraction rebuilt = real ? by_residues.get_r() : by_residues.get_i();
          FUZZ_CHECK(eliminated.has_value() == rebuilt.has_value());
          if (eliminated.has_value()) FUZZ_CHECK(eliminated == rebuilt);
        }
      }
      matrix x_by_residues(rows, right);
      const detail::modular_solve solved = detail::solve_by_residues(a, &b, 8, x_by_residues);
      const matrix_result x_by_elimination = detail::solve_fraction_free(a, &b);
      if (x_by_elimination.status == outcome::exact) {
        FUZZ_CHECK(solved == detail::modular_solve::solved &&
                   x_by_residues == x_by_elimination.value);
      }
      if (solved == detail::modular_solve::solved)
        FUZZ_CHECK(x_by_elimination.status != outcome::singular);
      // Lifting from one prime, where it applies, proves the same.
      matrix x_by_lifting(rows, right);
      const detail::modular_solve lifted = detail::solve_by_lifting(a, b, x_by_lifting);
      if (lifted == detail::modular_solve::solved) {
        FUZZ_CHECK(
            x_by_elimination.status == outcome::too_large ||
            (x_by_elimination.status == outcome::exact && x_by_lifting == x_by_elimination.value));
      }
      if (lifted == detail::modular_solve::no_pair) {
        FUZZ_CHECK(x_by_elimination.status == outcome::too_large);
      }
    }
    matrix form(rows, cols);
    detail::buffer<long long> pivots;
    const matrix_result form_by_elimination = detail::rref_fraction_free(a);
    const detail::modular_form by_residues = detail::rref_by_residues(a, form, pivots);
    if (form_by_elimination.status == outcome::exact) {
      FUZZ_CHECK(by_residues != detail::modular_form::no_pair);
      if (by_residues == detail::modular_form::found) FUZZ_CHECK(form == form_by_elimination.value);
    }
  }

  check_newer_calls(in, a, b, r, x, n, det, inv);

  if (rows > 0 && cols > 0) {
    std::stringstream io;
    io << a;
    matrix back(0, 0);
    io >> back;
    FUZZ_CHECK(!io.fail() && back == a);
  }
  return 0;
}
