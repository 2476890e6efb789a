#ifndef EXACT_LINALG_BIG_BIG_MATRIX_HPP
#define EXACT_LINALG_BIG_BIG_MATRIX_HPP

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "../matrices/boxed_reader.hpp"
#include "../matrices/matrix.hpp"
#include "big_cnumber.hpp"

// A rectangular array of big_cnumber entries, rows after rows in one block
// the matrix owns: matrix's values without its 64-bit limit.
//
// get_entry and set_entry are checked (outside the shape a read gives
// 0 + 0i and a write does nothing); operator[] gives row index's entries,
// unchecked, as matrix's does. A negative count gives 0 rows or 0 columns.
// A matrix is whole or empty: where the heap cannot supply its block it is
// 0 x 0. Like matrix it is not copyable (copy() makes a copy on purpose),
// only movable. The entries' memory follows big_fraction's policy.
class big_matrix {
 public:
  big_matrix(long long rows_wanted, long long cols_wanted) {
    const long long rows = rows_wanted < 0 ? 0 : rows_wanted;
    const long long cols = cols_wanted < 0 ? 0 : cols_wanted;
    if (rows != 0 &&
        static_cast<unsigned long long>(cols) >
            PTRDIFF_MAX / sizeof(big_cnumber) / static_cast<unsigned long long>(rows)) {
      return;
    }
    try {
      entries.resize(static_cast<std::size_t>(rows * cols));
    } catch (const std::bad_alloc&) {
      return;  // the heap refused: 0 x 0
    }
    num_rows = rows;
    num_cols = cols;
  }
  // The exact entries of a 64-bit matrix (1/0 parts stay 1/0); 0 x 0 where
  // the heap refused.
  explicit big_matrix(const matrix& m) : big_matrix(m.get_num_rows(), m.get_num_cols()) {
    for (long long r = 0; r < num_rows; ++r) {
      for (long long c = 0; c < num_cols; ++c) at(r, c) = big_cnumber(m.get_entry(r, c));
    }
  }
  big_matrix(const big_matrix&) = delete;
  big_matrix& operator=(const big_matrix&) = delete;
  // A move hands the entries over and leaves the source 0 x 0.
  big_matrix(big_matrix&& m) noexcept
      : num_rows(m.num_rows), num_cols(m.num_cols), entries(std::move(m.entries)) {
    m.num_rows = 0;
    m.num_cols = 0;
    m.entries.clear();
  }
  // Like every assignment here, returns nothing.
  void operator=(big_matrix&& m) noexcept {
    if (&m == this) return;
    num_rows = m.num_rows;
    num_cols = m.num_cols;
    entries = std::move(m.entries);
    m.num_rows = 0;
    m.num_cols = 0;
    m.entries.clear();
  }
  ~big_matrix() = default;

  // A copy of every entry; 0 x 0 where the heap refused.
  big_matrix copy() const {
    big_matrix m(num_rows, num_cols);
    if (m.num_rows == num_rows && m.num_cols == num_cols) m.entries = entries;
    return m;
  }

  long long get_num_rows() const { return num_rows; }
  long long get_num_cols() const { return num_cols; }

  // Checked: 0 + 0i outside the shape.
  big_cnumber get_entry(long long row, long long col) const {
    if (row < 0 || row >= num_rows || col < 0 || col >= num_cols) return big_cnumber();
    return at(row, col);
  }
  // Does nothing outside the shape.
  void set_entry(long long row, long long col, big_cnumber z) {
    if (row < 0 || row >= num_rows || col < 0 || col >= num_cols) return;
    at(row, col) = std::move(z);
  }

  // Row index's num_cols entries; unchecked: the caller keeps
  // 0 <= index < num_rows.
  big_cnumber* operator[](long long index) {
    return entries.data() + static_cast<std::size_t>(index * num_cols);
  }
  const big_cnumber* operator[](long long index) const {
    return entries.data() + static_cast<std::size_t>(index * num_cols);
  }

  // Equal shapes and equal entries.
  friend bool operator==(const big_matrix& a, const big_matrix& b) {
    return a.num_rows == b.num_rows && a.num_cols == b.num_cols && a.entries == b.entries;
  }
  friend bool operator!=(const big_matrix& a, const big_matrix& b) { return !(a == b); }

  // The boxed text layout, byte for byte as matrix's << writes it: "|" and
  // then, for every cell, a blank, the entry's text form, a blank and "|";
  // a line end and "|" between rows and nothing after the last. A zero
  // entry is a cell of two blanks; r x 0 writes r - 1 times a line end and
  // "|". The cells are plain text, untouched by the stream's formatting
  // state; the writing stops once the stream fails.
  template <class Traits>
  friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& os,
                                                      const big_matrix& m) {
    os.width(0);  // the layout has no width; none is left for what follows
    std::string line;
    for (long long row = 0; row < m.num_rows && os; ++row) {
      // Later rows take their opening bar from the write after the line end.
      line.clear();
      if (row == 0 && m.num_cols > 0) line += '|';
      for (long long col = 0; col < m.num_cols; ++col) {
        line += ' ';
        m.at(row, col).write_to(line);
        line += " |";
      }
      os.write(line.data(), static_cast<std::streamsize>(line.size()));
      if (row != m.num_rows - 1) os.put('\n').flush() << '|';  // as std::endl does
    }
    return os;
  }

  // Reads the text << writes, as matrix's >> reads it (the same layout, the
  // same rules for blanks, line ends, r x 0 and failures), each cell as
  // big_cnumber's >> reads it. On failure sets failbit and leaves m
  // unchanged.
  template <class Traits>
  friend std::basic_istream<char, Traits>& operator>>(std::basic_istream<char, Traits>& is,
                                                      big_matrix& m) {
    return exact_linalg::detail::read_boxed<big_cnumber>(
        is, [&m](long long rows_read, long long cols, std::vector<big_cnumber>& cells) {
          big_matrix read(rows_read, cols);
          if (read.num_rows != rows_read || read.num_cols != cols) return false;
          read.entries.swap(cells);
          m = std::move(read);
          return true;
        });
  }

 private:
  big_cnumber& at(long long row, long long col) {
    return entries[static_cast<std::size_t>(row * num_cols + col)];
  }
  const big_cnumber& at(long long row, long long col) const {
    return entries[static_cast<std::size_t>(row * num_cols + col)];
  }

  long long num_rows = 0;
  long long num_cols = 0;
  std::vector<big_cnumber> entries;  // row after row
};

// The 64-bit matrix of m, entry by entry: a part with no 64-bit pair is 1/0.
// 0 x 0 where the heap refused.
inline matrix to_matrix(const big_matrix& m) {
  matrix result(m.get_num_rows(), m.get_num_cols());
  if (result.get_num_rows() != m.get_num_rows() || result.get_num_cols() != m.get_num_cols()) {
    return matrix(0, 0);
  }
  for (long long r = 0; r < m.get_num_rows(); ++r) {
    for (long long c = 0; c < m.get_num_cols(); ++c) {
      result.set_entry(r, c, to_cnumber(m[r][c]));
    }
  }
  return result;
}

#endif  // EXACT_LINALG_BIG_BIG_MATRIX_HPP
