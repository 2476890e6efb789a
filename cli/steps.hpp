// Gauss-Jordan elimination as a student does it by hand, step by step, for
// exact-linalg's --steps: the first nonzero entry of a column (at or below
// the current row) is the pivot, a swap brings it up, a scaling makes it 1,
// and one row operation per other row clears the column. Every entry is a
// cnumber, exact; a step whose result has a part with no 64-bit pair ends
// the elimination there, marked. Each step is handed on as it is made, so
// the work holds one matrix, however many steps it shows. Where the heap
// has no room for that matrix, std::bad_alloc. The library's own routines (rref,
// determinant, inverse, solve, rank) are fraction-free and give the same
// answers; this is the textbook path to them.
#ifndef EXACT_LINALG_CLI_STEPS_HPP
#define EXACT_LINALG_CLI_STEPS_HPP

#include <exact_linalg/algebra/algebra.hpp>
#include <new>
#include <vector>

#include "output.hpp"

namespace exact_linalg_cli {

// m, where it has the shape rows x cols; std::bad_alloc where it came back
// from the library empty, the heap having had no room for it.
inline const matrix& held(const matrix& m, long long rows, long long cols) {
  if (m.get_num_rows() != rows || m.get_num_cols() != cols) throw std::bad_alloc();
  return m;
}

// A traced elimination: the pivot column of each pivot row in order, and
// the matrix it ended with. fits is false where the last step has an entry
// (or the determinant's factor a part) with no 64-bit pair; the
// elimination stopped there. det_factor is the running factor of the
// determinant: det(start) = det_factor * det(result).
struct elimination_trace {
  std::vector<long long> pivots;
  matrix result{0, 0};
  cnumber det_factor = 1;
  bool fits = true;
};

// Gauss-Jordan elimination of a, the pivots taken from its first pivot_cols
// columns only (the columns after them, such as b in [a | b] or I in
// [a | I], are carried along). Each step is handed to
// step(operation, the matrix after it, the running factor of the
// determinant) as it is made.
template <class Step>
elimination_trace gauss_jordan(const matrix& a, long long pivot_cols, Step&& step) {
  elimination_trace t;
  const long long rows = a.get_num_rows();
  const long long cols = a.get_num_cols();
  t.result = copy_of(a);
  matrix& m = t.result;
  held(m, rows, cols);
  t.pivots.reserve(static_cast<std::size_t>(rows < pivot_cols ? rows : pivot_cols));
  cnumber d = 1;
  // Hands on the operation just done on row target; false where a part of
  // that row or of d has no 64-bit pair.
  const auto record = [&](const row_operation& op, long long target) {
    bool fits = d.has_value();
    for (long long c = 0; c < cols; ++c) fits = fits && m.get_entry(target, c).has_value();
    t.fits = fits;
    step(op, static_cast<const matrix&>(m), d);
    return fits;
  };
  long long row = 0;
  for (long long col = 0; col < pivot_cols && row < rows; ++col) {
    long long p = row;
    while (p < rows && m.get_entry(p, col) == 0) ++p;
    if (p == rows) continue;  // no pivot in this column: a free variable
    if (p != row) {
      std::swap(m[p], m[row]);
      d = -d;
      if (!record(row_operation{row_operation::kind::swap, row, p, cnumber(1)}, row)) break;
    }
    const cnumber pivot = m.get_entry(row, col);
    if (pivot != 1) {
      const cnumber f = 1 / pivot;
      for (cnumber& z : m[row]) z = z * f;
      m[row][col] = 1;  // exactly, even where 1 / pivot has no pair
      d = d * pivot;    // det(before) = pivot * det(after)
      if (!record(row_operation{row_operation::kind::scale, row, row, f}, row)) break;
    }
    bool stopped = false;
    for (long long r = 0; r < rows && !stopped; ++r) {
      const cnumber e = m.get_entry(r, col);
      if (r == row || e == 0) continue;
      const vector& source = m[row];
      vector& target = m[r];
      for (long long c = 0; c < cols; ++c) target[c] = target[c] - e * source[c];
      stopped = !record(row_operation{row_operation::kind::add, r, row, -e}, r);
    }
    if (stopped) break;
    t.pivots.push_back(col);
    ++row;
  }
  t.det_factor = d;
  return t;
}

// The elimination with its steps left unshown.
inline elimination_trace gauss_jordan(const matrix& a, long long pivot_cols) {
  return gauss_jordan(a, pivot_cols, [](const row_operation&, const matrix&, const cnumber&) {});
}

// The determinant a traced elimination of a square matrix gives: the
// running factor once every column has a pivot, else 0.
inline cnumber traced_determinant(const elimination_trace& t) {
  const long long n = t.result.get_num_rows();
  return static_cast<long long>(t.pivots.size()) == n ? t.det_factor : cnumber(0);
}

// What the reduced form of [a | b] says about a x = b, a with n columns:
// inconsistent (row is the first row that reads 0 = nonzero, from 0), or
// every solution: particular (every free variable 0, one column per column
// of b) plus any combination of the columns of directions, one per free
// variable (that variable 1, the other free ones 0). status is exact,
// not_unique, inconsistent, or too_large where an entry has no 64-bit pair.
struct read_off_result {
  outcome status = outcome::exact;
  long long row = -1;
  matrix particular{0, 0};
  matrix directions{0, 0};
};

// The first row of the reduced [a | b] (a with n columns) that reads
// 0 = nonzero, from 0; -1 where the system is consistent.
inline long long inconsistent_row(const elimination_trace& t, long long n) {
  const matrix& r = t.result;
  const long long rhs = r.get_num_cols() - n;
  for (long long i = static_cast<long long>(t.pivots.size()); i < r.get_num_rows(); ++i) {
    for (long long j = 0; j < rhs; ++j) {
      if (r.get_entry(i, n + j) != 0) return i;
    }
  }
  return -1;
}

inline read_off_result read_off(const elimination_trace& t, long long n) {
  read_off_result out;
  const matrix& r = t.result;
  const long long rhs = r.get_num_cols() - n;
  const long long rank = static_cast<long long>(t.pivots.size());
  if (const long long row = inconsistent_row(t, n); row >= 0) {
    out.status = outcome::inconsistent;
    out.row = row;
    return out;
  }
  std::vector<long long> free;
  for (long long c = 0, k = 0; c < n; ++c) {
    if (k < rank && t.pivots[static_cast<std::size_t>(k)] == c) {
      ++k;
    } else {
      free.push_back(c);
    }
  }
  out.particular = matrix(n, rhs);
  out.directions = matrix(n, static_cast<long long>(free.size()));
  held(out.particular, n, rhs);
  held(out.directions, n, static_cast<long long>(free.size()));
  bool fits = true;
  for (long long k = 0; k < rank; ++k) {
    const long long pivot = t.pivots[static_cast<std::size_t>(k)];
    for (long long j = 0; j < rhs; ++j) out.particular.set_entry(pivot, j, r.get_entry(k, n + j));
    for (std::size_t f = 0; f < free.size(); ++f) {
      const cnumber z = -r.get_entry(k, free[f]);
      fits = fits && z.has_value();
      out.directions.set_entry(pivot, static_cast<long long>(f), z);
    }
  }
  for (std::size_t f = 0; f < free.size(); ++f) {
    out.directions.set_entry(free[f], static_cast<long long>(f), 1);
  }
  out.status = !fits ? outcome::too_large : free.empty() ? outcome::exact : outcome::not_unique;
  return out;
}

}  // namespace exact_linalg_cli

#endif  // EXACT_LINALG_CLI_STEPS_HPP
