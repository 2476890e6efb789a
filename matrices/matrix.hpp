#ifndef EXACT_LINALG_MATRICES_MATRIX_HPP
#define EXACT_LINALG_MATRICES_MATRIX_HPP

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

#include "../vectors/vector.hpp"

// A rectangular array of exact complex entries, held as a heap block of row
// vectors that the matrix owns.
//
// Every row holds num_cols entries; whoever assigns a row through operator[]
// keeps that length. operator[] is unchecked. A negative count gives 0 rows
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

  // The boxed text layout: each row on its own line as "|", then for every
  // cell a blank, the entry's text form, a blank and "|"; a line end between
  // rows and none after the last. A zero entry is a cell of two blanks. The
  // cells are plain text, untouched by the stream's formatting state (flags,
  // width, locale); a row shorter than num_cols shows its missing entries as
  // zeros.
  friend std::ostream& operator<<(std::ostream& os, const matrix& m) {
    os.width(0);  // the layout has no width; none is left for what follows
    std::string line;
    line.reserve(static_cast<std::size_t>(m.num_cols) * (cnumber::max_text_size / 4 + 3) + 2);
    char text[cnumber::max_text_size];
    // The last character written, carried across cells and rows: a bar is
    // never written directly after a bar.
    char last = '\0';
    for (long long row = 0; row < m.num_rows; ++row) {
      line.clear();
      for (long long col = 0; col < m.num_cols; ++col) {
        if (last != '|') line += '|';
        line += ' ';
        line.append(text, m.rows[row].get_entry(col).write_to(text));
        line += " |";
        last = '|';
      }
      if (!line.empty()) os.write(line.data(), static_cast<std::streamsize>(line.size()));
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
