#ifndef EXACT_LINALG_MATRICES_MATRIX_HPP
#define EXACT_LINALG_MATRICES_MATRIX_HPP

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <ostream>

#include "../vectors/layout.hpp"
#include "../vectors/vector.hpp"

// A rectangular array of exact complex entries, held as a heap block of row
// vectors that the matrix owns.
//
// Every row holds num_cols entries; whoever assigns a row through operator[]
// keeps that length. operator[] is unchecked; the read-only operator[] hands
// back a copy of the row whose reads are checked, so an in-range read gives
// the entry, or 0 + 0i when the heap refused the copy. A negative count gives 0 rows
// or 0 columns, and so does a row block the heap cannot supply. A matrix is
// not copyable: its rows belong to it alone. Nothing throws.
class matrix {
 public:
  matrix(long long rows_wanted, long long cols_wanted) {
    num_cols = cols_wanted < 0 ? 0 : cols_wanted;
    if (rows_wanted <= 0 ||
        static_cast<unsigned long long>(rows_wanted) > PTRDIFF_MAX / sizeof(vector)) {
      return;
    }
    void* block = std::calloc(static_cast<std::size_t>(rows_wanted), sizeof(vector));
    if (block == nullptr) return;
    rows = static_cast<vector*>(block);
    num_rows = rows_wanted;
    for (long long index = 0; index < num_rows; ++index) new (&rows[index]) vector(num_cols);
  }
  matrix(const matrix&) = delete;
  matrix& operator=(const matrix&) = delete;
  // A move hands the rows over and leaves the source with none.
  matrix(matrix&& m) noexcept : num_rows(m.num_rows), num_cols(m.num_cols), rows(m.rows) {
    m.num_rows = 0;
    m.num_cols = 0;
    m.rows = nullptr;
  }
  // Like every assignment here, returns nothing.
  void operator=(matrix&& m) noexcept {
    if (&m == this) return;
    release();
    num_rows = m.num_rows;
    num_cols = m.num_cols;
    rows = m.rows;
    m.num_rows = 0;
    m.num_cols = 0;
    m.rows = nullptr;
  }
  ~matrix() { release(); }

  long long get_num_rows() const { return num_rows; }
  long long get_num_cols() const { return num_cols; }

  // Unchecked, as documented: the caller keeps 0 <= index < num_rows.
  vector& operator[](long long index) {
    // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.UndefReturn): unchecked
    return rows[index];
  }
  const vector operator[](long long index) const { return rows[index]; }

  // The boxed text layout: "|" and then, for every cell, a blank, the
  // entry's text form, a blank and "|"; a line end and "|" between rows and
  // nothing after the last. A zero entry is a cell of two blanks; a matrix
  // of r rows and no columns writes r - 1 times a line end and "|" ("\n|\n|"
  // for 3 x 0). The cells are plain text, untouched by the stream's
  // formatting state (flags, width, locale); a row shorter than num_cols
  // shows its missing entries as zeros. The text goes out through a buffer
  // of fixed size, so nothing is allocated, and the writing stops once the
  // stream fails.
  friend std::ostream& operator<<(std::ostream& os, const matrix& m) {
    os.width(0);  // the layout has no width; none is left for what follows
    for (long long row = 0; row < m.num_rows && os; ++row) {
      // Later rows take their opening bar from the write after the line end.
      if (row == 0 && m.num_cols > 0) os << '|';
      const vector& cells = m.rows[row];
      exact_linalg::detail::write_cells(os, m.num_cols,
                                        [&cells](long long k) { return cells.get_entry(k); });
      if (row != m.num_rows - 1) os << std::endl << '|';
    }
    return os;
  }

 private:
  void release() {
    for (long long index = 0; index < num_rows; ++index) rows[index].~vector();
    std::free(rows);
    num_rows = 0;
    num_cols = 0;
    rows = nullptr;
  }

  long long num_rows = 0;
  long long num_cols = 0;
  vector* rows = nullptr;
};

#endif  // EXACT_LINALG_MATRICES_MATRIX_HPP
