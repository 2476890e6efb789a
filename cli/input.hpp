// The matrices of exact-linalg's input, in any of the forms it recognizes:
// the boxed layout that matrix's << writes, plain rows (entries separated by
// blanks or commas, one row per line, "#" starting a comment, a blank line
// ending a matrix, a lone "|" marking where b's columns begin), and the
// bracketed forms of Python and SymPy ("[[1, 2], [3, 4]]", "Matrix([...])")
// and of MATLAB and Octave ("[1 2; 3 4]"). The form is found from each
// matrix's first character, so one input may hold several matrices. Each
// entry is read by cnumber's >> and must be read whole. The work is linear
// in the size of the text; an error names its line and column.
#ifndef EXACT_LINALG_CLI_INPUT_HPP
#define EXACT_LINALG_CLI_INPUT_HPP

#include <cstddef>
#include <exact_linalg/algebra/algebra.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exact_linalg_cli {

// A place in a text, both counted from 1; the column counts bytes.
struct position {
  long long line = 1;
  long long column = 1;
};

// Why an input could not be read: text that is not a matrix, or a matrix
// the heap has no room for.
enum class input_fault { unreadable, no_memory };

// What is wrong with an input, and where.
struct input_error {
  position where;
  std::string message;
  input_fault fault = input_fault::unreadable;
};

// One matrix of the input: its entries, where it began, and for plain rows
// with a "|" the number of columns before it (-1 where there is none).
struct input_matrix {
  matrix value{0, 0};
  long long bar = -1;
  position where;
};

// The matrices of one text in order, or the first error (and the matrices
// before it); end is the position just past the text.
struct input_result {
  std::vector<input_matrix> matrices;
  std::optional<input_error> error;
  position end;
};

namespace detail {

// Reads one text from its start; each read_* leaves the cursor after the
// matrix it read, or returns an error.
class text_reader {
 public:
  explicit text_reader(std::string_view text) : text_(text) {}

  input_result read_all() {
    input_result out;
    for (;;) {
      skip_space_and_comments();
      if (at_ >= text_.size()) break;
      input_matrix m;
      m.where = here();
      std::optional<input_error> error;
      const char c = text_[at_];
      if (c == '|') {
        error = read_boxed(m);
      } else if (c == '[' || text_.substr(at_, 7) == "Matrix(") {
        error = read_bracketed(m);
      } else {
        error = read_plain(m);
      }
      if (error) {
        out.error = std::move(error);
        return out;
      }
      out.matrices.push_back(std::move(m));
    }
    out.end = here();
    return out;
  }

 private:
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

  position here() const { return at(at_); }
  position at(std::size_t offset) const {
    // The line count catches up from the last place asked about, so that
    // counting forward stays linear; only an error looks back.
    if (offset < counted_) {
      counted_ = 0;
      line_ = 1;
      line_start_ = 0;
    }
    while (counted_ < offset) {
      if (text_[counted_] == '\n') {
        ++line_;
        line_start_ = counted_ + 1;
      }
      ++counted_;
    }
    return position{line_, static_cast<long long>(offset - line_start_) + 1};
  }
  input_error error_at(std::size_t offset, std::string message) const {
    return input_error{at(offset), std::move(message)};
  }

  void skip_space_and_comments() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (blank(c) || c == '\n') {
        ++at_;
      } else if (c == '#') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else {
        break;
      }
    }
  }
  std::size_t line_end(std::size_t from) const {
    const std::size_t end = text_.find('\n', from);
    return end == std::string_view::npos ? text_.size() : end;
  }

  // The entry a token spells, read whole by cnumber's >>.
  bool read_entry(std::string_view token, cnumber& z) {
    entry_.clear();
    entry_.str(std::string(token));
    cnumber read;
    entry_ >> read;
    if (entry_.fail() || entry_.peek() != std::char_traits<char>::eof()) return false;
    z = read;
    return true;
  }
  std::optional<input_error> entry_error(std::size_t offset, std::string_view token) const {
    return error_at(offset, "cannot read '" + std::string(token) +
                                "' as a number (3, -2, 3/4, 0.25, 2+3i, ... with 64-bit parts)");
  }

  // Moves the entries read, rows x cols of them, into m.
  std::optional<input_error> finish(input_matrix& m, long long rows, long long cols,
                                    std::size_t offset) {
    m.value = matrix(rows, cols);
    if (m.value.get_num_rows() != rows || m.value.get_num_cols() != cols) {
      input_error e = error_at(offset, "no memory for a matrix of this size");
      e.fault = input_fault::no_memory;
      return e;
    }
    std::size_t k = 0;
    for (long long r = 0; r < rows; ++r) {
      vector& row = m.value[r];
      for (long long c = 0; c < cols; ++c) row[c] = cells_[k++];
    }
    cells_.clear();
    return std::nullopt;
  }

  // Checks a row's length against the first row's; ends is where the row's
  // entries end, first_extra the offset of its first entry past the first
  // row's count.
  std::optional<input_error> check_length(long long count, long long cols, long long rows,
                                          std::size_t ends, std::size_t first_extra) const {
    if (rows == 0 || count == cols) return std::nullopt;
    const std::string message =
        "this row has " + std::to_string(count) + " entries, the first " + std::to_string(cols);
    return error_at(count > cols ? first_extra : ends, message);
  }

  // Plain rows up to a blank line or the end of the text.
  std::optional<input_error> read_plain(input_matrix& m) {
    long long rows = 0;
    long long cols = 0;
    long long bar_line = 0;
    while (at_ < text_.size()) {
      const std::size_t end = line_end(at_);
      long long count = 0;
      long long bar = -1;
      std::size_t bar_at = 0;
      std::size_t extra = end;
      std::size_t last_end = at_;
      std::size_t k = at_;
      for (;;) {
        while (k < end && (blank(text_[k]) || text_[k] == ',')) ++k;
        if (k == end || text_[k] == '#') break;
        if (text_[k] == '|') {
          if (bar >= 0) return error_at(k, "a second '|' in one row");
          bar = count;
          bar_at = k;
          ++k;
          continue;
        }
        const std::size_t start = k;
        while (k < end && !blank(text_[k]) && text_[k] != ',' && text_[k] != '|' &&
               text_[k] != '#') {
          ++k;
        }
        const std::string_view token = text_.substr(start, k - start);
        cnumber z;
        if (!read_entry(token, z)) return entry_error(start, token);
        if (rows > 0 && count == cols) extra = start;
        cells_.push_back(z);
        ++count;
        last_end = k;
      }
      const bool comment_only = count == 0 && bar < 0 && k < end;
      if (count == 0 && bar < 0 && !comment_only) break;  // a blank line ends the matrix
      if (!comment_only) {
        if (auto error = check_length(count, cols, rows, last_end, extra)) return error;
        if (bar == 0 || bar == count) {
          return error_at(bar_at, "'|' needs entries on both sides");
        }
        if (rows > 0 && bar != m.bar) {
          const std::string first = std::to_string(bar_line);
          return error_at(at_, m.bar < 0 ? "a '|' in this row but none in line " + first
                               : bar < 0 ? "no '|' in this row but one in line " + first
                                         : "the '|' is not after entry " + std::to_string(m.bar) +
                                               " as in line " + first);
        }
        if (rows == 0) {
          cols = count;
          m.bar = bar;
          bar_line = here().line;
        }
        ++rows;
      }
      at_ = end < text_.size() ? end + 1 : end;
    }
    return finish(m, rows, cols, at_);
  }

  // The lines from here that begin with "|", read by matrix's >>; where
  // that fails, the lines are walked again to say where.
  std::optional<input_error> read_boxed(input_matrix& m) {
    std::size_t start = at_;
    while (start > 0 && text_[start - 1] != '\n') --start;
    std::size_t end = start;
    while (end < text_.size()) {
      std::size_t k = end;
      while (k < text_.size() && (text_[k] == ' ' || text_[k] == '\t')) ++k;
      if (k == text_.size() || text_[k] != '|') break;
      end = line_end(k);
      if (end < text_.size()) ++end;
    }
    std::istringstream block{std::string(text_.substr(start, end - start))};
    matrix read(0, 0);
    block >> read;
    if (!block.fail()) {
      block >> std::ws;
      if (block.eof()) {
        m.value = std::move(read);
        at_ = end;
        return std::nullopt;
      }
    }
    return boxed_error(start, end);
  }
  std::optional<input_error> boxed_error(std::size_t start, std::size_t end) {
    long long cols = -1;
    for (std::size_t line = start; line < end;) {
      const std::size_t stop = line_end(line);
      std::size_t k = text_.find('|', line) + 1;
      long long count = 0;
      while (k < stop) {
        const std::size_t close = text_.find('|', k);
        std::size_t last = close == std::string_view::npos || close > stop ? stop : close;
        const std::string_view cell = text_.substr(k, last - k);
        if (close == std::string_view::npos || close > stop) {
          if (cell.find_first_not_of(" \t\r") == std::string_view::npos) break;
          return error_at(last, "a cell of the boxed layout must end with '|'");
        }
        if (cell != "  ") {
          if (cell.size() < 3 || cell.front() != ' ' || cell.back() != ' ' || cell[1] == ' ' ||
              cell[cell.size() - 2] == ' ') {
            return error_at(k, "a cell of the boxed layout is ' entry |', or two blanks for 0");
          }
          cnumber z;
          const std::string_view token = cell.substr(1, cell.size() - 2);
          if (!read_entry(token, z)) return entry_error(k + 1, token);
        }
        ++count;
        k = last + 1;
      }
      if (cols < 0) cols = count;
      if (count != cols) {
        return error_at(k > stop ? stop : k, "this row has " + std::to_string(count) +
                                                 " cells, the first " + std::to_string(cols));
      }
      line = stop < text_.size() ? stop + 1 : stop;
    }
    return error_at(start, "not the boxed layout of a matrix");
  }

  // "[[1, 2], [3, 4]]" (and SymPy's Matrix(...) around it) or "[1 2; 3 4]".
  std::optional<input_error> read_bracketed(input_matrix& m) {
    const bool sympy = text_[at_] == 'M';
    if (sympy) at_ += 7;
    const std::size_t open = at_;
    skip_space();
    if (at_ >= text_.size() || text_[at_] != '[') return error_at(at_, "expected '['");
    ++at_;
    skip_space();
    long long rows = 0;
    long long cols = 0;
    if (at_ < text_.size() && text_[at_] == '[') {
      // Nested lists: each row in brackets, the rows separated by commas.
      for (;;) {
        skip_space();
        if (at_ < text_.size() && text_[at_] == ']') break;  // after a trailing comma
        if (at_ >= text_.size()) return error_at(at_, "missing ']' for the '[' of this matrix");
        if (text_[at_] != '[') return error_at(at_, "expected '[' or ']'");
        ++at_;
        long long count = 0;
        std::size_t extra = 0;
        for (;;) {
          skip_space();
          if (at_ >= text_.size()) return error_at(at_, "missing ']' for the '[' of this row");
          if (text_[at_] == ']') break;
          const std::size_t start = at_;
          std::string_view token = token_here();
          if (token.empty())
            return error_at(at_, "unexpected '" + std::string(1, text_[at_]) + "'");
          cnumber z;
          if (!read_entry(token, z)) return entry_error(start, token);
          if (rows > 0 && count == cols) extra = start;
          cells_.push_back(z);
          ++count;
          skip_space();
          if (at_ < text_.size() && text_[at_] == ',') ++at_;
        }
        if (auto error = check_length(count, cols, rows, at_, extra)) return error;
        if (rows == 0) cols = count;
        ++rows;
        ++at_;
        skip_space();
        if (at_ < text_.size() && text_[at_] == ',') ++at_;
      }
    } else {
      // MATLAB's rows: entries separated by blanks or commas, rows by ";"
      // or a line end.
      long long count = 0;
      std::size_t extra = 0;
      std::size_t row_end = at_;
      const auto end_row = [&]() -> std::optional<input_error> {
        if (count == 0) return std::nullopt;
        if (auto error = check_length(count, cols, rows, row_end, extra)) return error;
        if (rows == 0) cols = count;
        ++rows;
        count = 0;
        return std::nullopt;
      };
      for (;;) {
        while (at_ < text_.size() && (blank(text_[at_]) || text_[at_] == ',')) ++at_;
        if (at_ >= text_.size()) return error_at(at_, "missing ']' for the '[' of this matrix");
        const char c = text_[at_];
        if (c == ']') break;
        if (c == ';' || c == '\n') {
          ++at_;
          if (auto error = end_row()) return error;
          continue;
        }
        const std::size_t start = at_;
        const std::string_view token = token_here();
        if (token.empty()) return error_at(at_, "unexpected '" + std::string(1, c) + "'");
        cnumber z;
        if (!read_entry(token, z)) return entry_error(start, token);
        if (rows > 0 && count == cols) extra = start;
        cells_.push_back(z);
        ++count;
        row_end = at_;
      }
      if (auto error = end_row()) return error;
    }
    ++at_;  // the closing ']'
    if (sympy) {
      skip_space();
      if (at_ >= text_.size() || text_[at_] != ')') return error_at(at_, "missing ')' of Matrix(");
      ++at_;
    }
    if (rows == 0) return error_at(open, "a matrix with no entries");
    return finish(m, rows, cols, at_);
  }
  void skip_space() {
    while (at_ < text_.size() && (blank(text_[at_]) || text_[at_] == '\n')) ++at_;
  }
  // The entry's text at the cursor, up to a blank or punctuation; the
  // cursor moves past it.
  std::string_view token_here() {
    const std::size_t start = at_;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (blank(c) || c == '\n' || c == ',' || c == ';' || c == '[' || c == ']') break;
      ++at_;
    }
    return text_.substr(start, at_ - start);
  }

  std::string_view text_;
  std::size_t at_ = 0;
  mutable std::size_t counted_ = 0;
  mutable long long line_ = 1;
  mutable std::size_t line_start_ = 0;
  std::istringstream entry_;
  std::vector<cnumber> cells_;
};

}  // namespace detail

// The matrices of text, in order, or the first thing wrong with it.
inline input_result read_matrices(std::string_view text) {
  return detail::text_reader(text).read_all();
}

}  // namespace exact_linalg_cli

#endif  // EXACT_LINALG_CLI_INPUT_HPP
