#ifndef EXACT_LINALG_MATRICES_MATRIX_HPP
#define EXACT_LINALG_MATRICES_MATRIX_HPP

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iosfwd>
#include <new>
#include <utility>
#include <vector>

#include "../vectors/layout.hpp"
#include "../vectors/vector.hpp"
#include "boxed_reader.hpp"

namespace exact_linalg::detail {
struct matrix_rows;
}

// A rectangular array of exact complex entries, held as a heap block of row
// vectors that the matrix owns.
//
// Every row holds num_cols entries; whoever assigns a row through operator[]
// keeps that length. operator[] is unchecked; the read-only operator[] hands
// back a copy of the row whose reads are checked, so an in-range read gives
// the entry, or 0 + 0i when the heap refused the copy. A negative count gives
// 0 rows or 0 columns. A matrix is whole or empty: where the heap cannot
// supply every block it asks for, it gives back what it got and is 0 x 0,
// so an r x c matrix with r, c > 0 always holds all its entries. A matrix is
// not copyable: its rows belong to it alone. Nothing throws.
class matrix {
 public:
  matrix(long long rows_wanted, long long cols_wanted) {
    const long long cols = cols_wanted < 0 ? 0 : cols_wanted;
    if (rows_wanted <= 0) {
      num_cols = cols;
      return;
    }
    if (static_cast<unsigned long long>(rows_wanted) > PTRDIFF_MAX / sizeof(vector)) return;
    // Each row is constructed in place below, so the block needs no zeros.
    void* block = std::malloc(static_cast<std::size_t>(rows_wanted) * sizeof(vector));
    if (block == nullptr) return;
    rows = static_cast<vector*>(block);
    num_cols = cols;
    for (long long index = 0; index < rows_wanted; ++index) {
      new (&rows[index]) vector(cols);
      num_rows = index + 1;
      if (rows[index].get_dimention() != cols) {
        release();  // a row the heap refused: none at all rather than a part
        return;
      }
    }
  }
  // The rows as written, {{1, 2}, {fraction(1, 2), cnumber(0, 1)}}: whole
  // numbers, fractions and cnumbers as entries, each row a list of the
  // same length. Rows of different lengths give 0 x 0, and so does {};
  // {{}} is 1 x 0. matrix(2, 3) keeps meaning 2 x 3 zeros.
  matrix(std::initializer_list<std::initializer_list<cnumber>> written)
      : matrix(static_cast<long long>(written.size()),
               written.size() == 0 ? 0 : static_cast<long long>(written.begin()->size())) {
    if (num_rows != static_cast<long long>(written.size())) return;  // the heap refused
    for (const std::initializer_list<cnumber>& row : written) {
      if (static_cast<long long>(row.size()) != num_cols) {
        release();
        return;
      }
    }
    long long index = 0;
    for (const std::initializer_list<cnumber>& row : written) {
      long long col = 0;
      for (const cnumber& z : row) rows[index][col++] = z;
      ++index;
    }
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

  // Checked: 0 + 0i outside the shape or beyond a short row's end.
  cnumber get_entry(long long row, long long col) const {
    if (row < 0 || row >= num_rows || col < 0 || col >= num_cols) return cnumber(0, 0);
    return rows[row].get_entry(col);
  }
  // Does nothing outside the shape or beyond a short row's end.
  // cppcheck-suppress passedByValue ; a small trivially copied value
  void set_entry(long long row, long long col, cnumber z) {
    if (row < 0 || row >= num_rows || col < 0 || col >= num_cols) return;
    rows[row].set_entry(col, z);
  }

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
  template <class Traits>
  friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& os,
                                                      const matrix& m) {
    os.width(0);  // the layout has no width; none is left for what follows
    for (long long row = 0; row < m.num_rows && os; ++row) {
      // Later rows take their opening bar from the write after the line end.
      if (row == 0 && m.num_cols > 0) os << '|';
      const vector& cells = m.rows[row];
      exact_linalg::detail::write_cells(os, m.num_cols,
                                        [&cells](long long k) { return cells.get_entry(k); });
      if (row != m.num_rows - 1) os.put('\n').flush() << '|';  // as std::endl does
    }
    return os;
  }

  // Reads the text << writes: lines that begin with "|", each cell " text |"
  // with a cell of two blanks read as 0, the shape taken from the text (rows
  // are lines, columns the cells of the first line; every line must have as
  // many). Leading white space is skipped as the stream's skipws says; a
  // line may also begin and end with blanks or tabs and end with "\r\n".
  // The last row needs no line end; the matrix ends at the end of the input
  // or at a line that does not begin with "|". Lines of a lone "|" are the
  // layout of r x 0 (the first of its r rows writes nothing), so k of them
  // read as (k + 1) x 0. Matrices of 0 rows and 1 x 0 write nothing, and
  // nothing is not read as a matrix. A text that is not such a layout, rows
  // of different lengths, or a cell that is not a complex number's text
  // form set failbit and leave m unchanged. A stream buffer that throws sets
  // badbit, and the exception goes on only where exceptions() has badbit.
  template <class Traits>
  friend std::basic_istream<char, Traits>& operator>>(std::basic_istream<char, Traits>& is,
                                                      matrix& m) {
    return exact_linalg::detail::read_boxed<cnumber>(
        is, [&m](long long rows_read, long long cols, const std::vector<cnumber>& cells) {
          matrix read(rows_read, cols);
          if (read.num_rows != rows_read || read.num_cols != cols) return false;
          for (long long r = 0; r < rows_read; ++r) {
            for (long long c = 0; c < cols; ++c) {
              read.rows[r][c] = cells[static_cast<std::size_t>(r * cols + c)];
            }
          }
          m = std::move(read);
          return true;
        });
  }

 private:
  friend struct exact_linalg::detail::matrix_rows;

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

namespace exact_linalg::detail {

// The row block of a matrix, read in place by the kernels of the layers
// above. A row may be shorter than num_cols (its block refused): what it
// lacks reads as 0.
struct matrix_rows {
  static const vector* of(const matrix& m) { return m.rows; }
};

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_MATRICES_MATRIX_HPP
