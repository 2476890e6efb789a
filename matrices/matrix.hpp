#ifndef EXACT_LINALG_MATRICES_MATRIX_HPP
#define EXACT_LINALG_MATRICES_MATRIX_HPP

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <new>
#include <ostream>
#include <utility>
#include <vector>

#include "../fractions/reader.hpp"
#include "../vectors/layout.hpp"
#include "../vectors/vector.hpp"

namespace exact_linalg::detail {
struct matrix_rows;
}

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

  // Reads the text << writes: lines that begin with "|", each cell " text |"
  // with a cell of two blanks read as 0, the shape taken from the text (rows
  // are lines, columns the cells of the first line; every line must have as
  // many). Leading white space is skipped as the stream's skipws says. The
  // last row needs no line end; reading stops after the last line that
  // begins with "|". A text that is not such a layout, rows of different
  // lengths, or a cell that is not a complex number's text form set failbit
  // and leave m unchanged.
  friend std::istream& operator>>(std::istream& is, matrix& m) {
    namespace detail = exact_linalg::detail;
    const std::istream::sentry ready(is);
    if (!ready) return is;
    std::vector<cnumber> cells;
    long long cols = -1;
    long long rows_read = 0;
    bool ok = detail::peek_char(is) == '|';
    try {
      while (ok) {
        detail::skip_char(is);  // the opening bar
        long long in_row = 0;
        while (ok && detail::peek_char(is) == ' ') {
          detail::skip_char(is);
          if (detail::peek_char(is) == ' ') {
            detail::skip_char(is);
            cells.push_back(cnumber(0, 0));
          } else {
            cnumber z(0, 0);
            ok = read_cell(is, z) && detail::peek_char(is) == ' ';
            if (ok) detail::skip_char(is);
            cells.push_back(z);
          }
          ok = ok && detail::peek_char(is) == '|';
          if (ok) detail::skip_char(is);
          ++in_row;
        }
        if (!ok) break;
        if (cols < 0) cols = in_row;
        ok = in_row == cols && in_row > 0;
        ++rows_read;
        if (!ok || detail::peek_char(is) != '\n') break;
        detail::skip_char(is);
        if (detail::peek_char(is) != '|') break;
      }
    } catch (...) {
      ok = false;  // no memory for the cells
    }
    if (ok) {
      matrix read(rows_read, cols);
      ok = read.num_rows == rows_read;
      for (long long r = 0; ok && r < rows_read; ++r) {
        ok = read.rows[r].get_dimention() == cols;
        for (long long c = 0; ok && c < cols; ++c) {
          read.rows[r][c] = cells[static_cast<std::size_t>(r * cols + c)];
        }
      }
      if (ok) m = std::move(read);
    }
    if (!ok) is.setstate(std::ios_base::failbit);
    return is;
  }

 private:
  friend struct exact_linalg::detail::matrix_rows;

  // One cell's complex number, read with no white space skipped.
  static bool read_cell(std::istream& is, cnumber& z) {
    const std::ios_base::fmtflags flags = is.flags();
    is.unsetf(std::ios_base::skipws);
    is >> z;
    is.flags(flags);
    return !is.fail();
  }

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
