// The matrices of exact-linalg's input, in any of the forms it recognizes:
// the boxed layout that matrix's << writes (with "||" where b's columns
// begin, as the calculator writes [A | b]), plain rows (entries separated
// by blanks or commas, one row per line, "#" starting a comment, a blank
// line ending a matrix, a lone "|" marking where b's columns begin), and
// the bracketed forms of Python and SymPy ("[[1, 2], [3, 4]]",
// "Matrix([...])", and "Matrix([1, 2])" a column as in SymPy) and of
// MATLAB and Octave ("[1 2; 3 4]"), where a "|" marks b's columns too.
// The form is found from each matrix's first character, so one input may
// hold several matrices. A line ends at "\n", "\r\n" or a lone "\r". Each
// entry is read by cnumber's >>, whole and with a 64-bit pair in each
// part, once SymPy's and Python's spellings of i and the minus sign U+2212
// are put as >> spells them. Every matrix and every row has entries. The
// work is linear in the size of the text; an error names its line and
// column.
#ifndef EXACT_LINALG_CLI_INPUT_HPP
#define EXACT_LINALG_CLI_INPUT_HPP

#include <cstddef>
#include <exact_linalg/algebra/algebra.hpp>
#ifdef EXACT_LINALG_CLI_BIG
#include <exact_linalg/big/big.hpp>
#endif
#include <limits>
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

// One matrix of the input: its entries, where it began, and where a "|"
// marks b's columns the number of columns before it (-1 where there is
// none).
//
// Built with the big tier, an entry with no 64-bit pair in a part is read
// at its size: value holds 1/0 in both its parts and wide the entry, by its
// place (row-major) in the matrix.
struct input_matrix {
  matrix value{0, 0};
  long long bar = -1;
  position where;
#ifdef EXACT_LINALG_CLI_BIG
  std::vector<std::pair<long long, big_cnumber>> wide;
#endif
};

// The matrices of one text in order, or the first error (and the matrices
// before it); end is the position just past the text.
struct input_result {
  std::vector<input_matrix> matrices;
  std::optional<input_error> error;
  position end;
};

namespace detail {

// The length of the UTF-8 character that begins text[at], 0 where the bytes
// there are not one (a stray continuation, an overlong or surrogate form).
inline std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    if (c == 0xe0) low = 0xa0;
    if (c == 0xed) high = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    if (c == 0xf0) low = 0x90;
    if (c == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (text.size() - at < n || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (byte(at + k) < 0x80 || byte(at + k) > 0xbf) return 0;
  }
  return n;
}

// A piece of the input as an error message quotes it: in quotes, the
// control characters (C0, DEL and C1) and bytes that are not UTF-8 as
// "\x1b", cut after 32 columns (an escaped byte takes four) with its length
// in bytes said, so that nothing in the file acts on the terminal or
// floods it.
inline std::string quoted(std::string_view text) {
  constexpr std::size_t most = 32;
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "'";
  std::size_t k = 0;
  for (std::size_t shown = 0; k < text.size() && shown < most;) {
    const auto c = static_cast<unsigned char>(text[k]);
    const std::size_t n = utf8_length(text, k);
    const bool c1 = n == 2 && c == 0xc2 && static_cast<unsigned char>(text[k + 1]) < 0xa0;
    if (n > 1 && !c1) {
      out += text.substr(k, n);
      k += n;
      ++shown;
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
      ++k;
      shown += 4;
    } else {
      out += static_cast<char>(c);
      ++k;
      ++shown;
    }
  }
  out += '\'';
  if (k < text.size()) {
    out.insert(out.size() - 1, "\u2026");
    out += " (" + std::to_string(text.size()) + " bytes)";
  }
  return out;
}

// An entry's text as cnumber's >> spells it: "−" (U+2212) as "-"; SymPy's
// "I" and Python's and MATLAB's "j" as "i", "*" before the unit dropped and
// a divisor after it put before it ("3*I/4" as "3/4i", "-I/2" as "-1/2i");
// Python's parentheses around a complex number ("(1+2j)") dropped. Where
// blanks may stand inside an entry (the Python and SymPy lists) those
// beside an operator are dropped; any other blank is kept, and >> refuses
// it.
inline std::string spelled(std::string_view token, bool with_blanks) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  const auto operation = [](char c) { return c == '+' || c == '-' || c == '*' || c == '/'; };
  std::string plain;
  plain.reserve(token.size());
  for (std::size_t k = 0; k < token.size(); ++k) {
    if (token.substr(k, 3) == "\u2212") {
      plain += '-';
      k += 2;
    } else if (with_blanks && space(token[k])) {
      std::size_t next = k;
      while (next < token.size() && space(token[next])) ++next;
      const bool between_operands = !plain.empty() && next < token.size() &&
                                    !operation(plain.back()) && !operation(token[next]) &&
                                    token.substr(next, 3) != "\u2212";
      if (between_operands) plain += ' ';
      k = next - 1;
    } else {
      plain += token[k];
    }
  }
  const auto unit = [](char c) { return c == 'i' || c == 'I' || c == 'j'; };
  if (plain.size() > 2 && plain.front() == '(' && plain.back() == ')' &&
      plain.find_first_of("iIj") != std::string::npos) {
    plain = plain.substr(1, plain.size() - 2);
  }
  std::string out;
  out.reserve(plain.size() + 1);
  for (std::size_t k = 0; k < plain.size(); ++k) {
    if (!unit(plain[k])) {
      out += plain[k];
      continue;
    }
    // "2*I" and "(1/2)*I": a "*" with no number before it stays, and >>
    // refuses it.
    const std::size_t size = out.size();
    if (size >= 2 && out[size - 1] == '*' &&
        ((out[size - 2] >= '0' && out[size - 2] <= '9') || out[size - 2] == ')' ||
         out[size - 2] == '.')) {
      out.pop_back();
    }
    const bool bare = out.empty() || out.back() == '+' || out.back() == '-';
    std::size_t end = k + 1;
    if (end < plain.size() && plain[end] == '/') {
      ++end;
      while (end < plain.size() && plain[end] >= '0' && plain[end] <= '9') ++end;
    }
    if (end > k + 2) {  // a divisor after the unit
      if (bare) out += '1';
      out.append(plain, k + 1, end - k - 1);
      k = end - 1;
    }
    out += 'i';
  }
  return out;
}

// Reads one text from its start; each read_* leaves the cursor after the
// matrix it read, or returns an error.
class text_reader {
 public:
  text_reader(std::string_view text, long long most_entries)
      : text_(text), entries_left_(most_entries) {}

  input_result read_all() {
    input_result out;
    for (;;) {
      skip_space_and_comments();
      if (at_ >= text_.size()) break;
      input_matrix m;
      begin_ = at_;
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
  // A line ends at "\n", or at a "\r" that no "\n" follows; the "\r" of
  // "\r\n" is a blank before the line's end.
  bool line_break(std::size_t k) const {
    return text_[k] == '\n' ||
           (text_[k] == '\r' && (k + 1 == text_.size() || text_[k + 1] != '\n'));
  }
  bool blank(std::size_t k) const {
    return text_[k] == ' ' || text_[k] == '\t' || (text_[k] == '\r' && !line_break(k));
  }
  static bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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
      if (line_break(counted_)) {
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
  // The character at k, whole where it is UTF-8, for a message.
  std::string character(std::size_t k) const {
    const std::size_t n = utf8_length(text_, k);
    return quoted(text_.substr(k, n == 0 ? 1 : n));
  }

  void skip_space_and_comments() {
    while (at_ < text_.size()) {
      if (space(text_[at_])) {
        ++at_;
      } else if (text_[at_] == '#') {
        at_ = line_end(at_);
      } else {
        break;
      }
    }
  }
  void skip_space() {
    while (at_ < text_.size() && space(text_[at_])) ++at_;
  }
  // The offset of the line end at or after from, or the end of the text.
  std::size_t line_end(std::size_t from) const {
    for (std::size_t k = from; k < text_.size(); ++k) {
      if (line_break(k)) return k;
    }
    return text_.size();
  }
  std::size_t next_line(std::size_t end) const { return end < text_.size() ? end + 1 : end; }

  // The rows read so far of one matrix: the first row's counts set the
  // shape every later row must have.
  struct shape {
    long long rows = 0;
    long long cols = 0;
    long long bar = -1;
    long long bar_line = 0;
  };
  // One row as it is read: its entries so far, its "|", where its entries
  // end and where its first entry past the first row's count begins.
  struct row {
    long long count = 0;
    long long bar = -1;
    std::size_t bar_at = 0;
    std::size_t ends = 0;
    std::size_t extra = 0;
  };

  std::optional<input_error> mark_bar(row& r, std::size_t k) const {
    if (r.bar >= 0) return error_at(k, "a second '|' in one row");
    r.bar = r.count;
    r.bar_at = k;
    return std::nullopt;
  }

  // The entry token spells, at offset start and ending at stop, added to r.
  std::optional<input_error> add_entry(row& r, const shape& s, std::size_t start, std::size_t stop,
                                       std::string_view token, bool with_blanks) {
    entry_.clear();
    entry_.str(spelled(token, with_blanks));
    cnumber z;
    entry_ >> z;
#ifdef EXACT_LINALG_CLI_BIG
    if (entry_.fail() && read_wide(token, with_blanks)) {
      if (auto error = take_entry(start)) return error;
      if (s.rows > 0 && r.count == s.cols) r.extra = start;
      cells_.push_back(cnumber(fraction(1, 0), fraction(1, 0)));
      ++r.count;
      r.ends = stop;
      return std::nullopt;
    }
#endif
    if (entry_.fail() || entry_.peek() != std::char_traits<char>::eof()) {
      return error_at(start, "cannot read " + quoted(token) +
                                 " as a number (3, -2, 3/4, 0.25, 2+3i, ... with 64-bit parts)");
    }
    // cnumber's >> reads a zero denominator as 1/0, which no entry may be.
    if (!z.has_value()) {
      return error_at(start,
                      "cannot read " + quoted(token) +
                          " as a number: a denominator is 0, and a part needs a 64-bit pair");
    }
    if (auto error = take_entry(start)) return error;
    if (s.rows > 0 && r.count == s.cols) r.extra = start;
    cells_.push_back(z);
    ++r.count;
    r.ends = stop;
    return std::nullopt;
  }
#ifdef EXACT_LINALG_CLI_BIG
  // Whether token spells an entry at a size past the 64-bit pairs, which
  // then goes to wide_ at the next cell's place.
  bool read_wide(std::string_view token, bool with_blanks) {
    std::string text = spelled(token, with_blanks);
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    std::optional<big_cnumber> z = big_cnumber::from_text(text.substr(first, last - first + 1));
    if (!z || !z->get_r().has_value() || !z->get_i().has_value()) return false;
    wide_.emplace_back(static_cast<long long>(cells_.size()), std::move(*z));
    return true;
  }
#endif
  // Counts one more entry, at offset start, against what one text may make
  // the reader hold.
  std::optional<input_error> take_entry(std::size_t start) {
    if (entries_left_ > 0) {
      --entries_left_;
      return std::nullopt;
    }
    input_error e = error_at(start,
                             "no memory for this entry: the input has more entries "
                             "than one run reads");
    e.fault = input_fault::no_memory;
    return e;
  }

  // Checks row r, which began at offset begins, against the rows before it
  // and counts it; what names its entries in a message.
  std::optional<input_error> end_row(const row& r, shape& s, std::size_t begins,
                                     const char* what) const {
    if (s.rows > 0 && r.count != s.cols) {
      const std::string message = "this row has " + std::to_string(r.count) + " " + what +
                                  ", the first " + std::to_string(s.cols);
      return error_at(r.count > s.cols ? r.extra : r.ends, message);
    }
    if (r.bar == 0 || (r.bar >= 0 && r.bar == r.count)) {
      return error_at(r.bar_at, "'|' needs entries on both sides");
    }
    if (r.count == 0) return error_at(begins, "a row with no entries");
    if (s.rows > 0 && r.bar != s.bar) {
      const std::string first = std::to_string(s.bar_line);
      return error_at(begins, s.bar < 0   ? "a '|' in this row but none in line " + first
                              : r.bar < 0 ? "no '|' in this row but one in line " + first
                                          : "the '|' is not after entry " + std::to_string(s.bar) +
                                                " as in line " + first);
    }
    if (s.rows == 0) {
      s.cols = r.count;
      s.bar = r.bar;
      s.bar_line = at(begins).line;
    }
    ++s.rows;
    return std::nullopt;
  }

  // Moves the entries read into m, as s says; a matrix with no entries is
  // no matrix.
  std::optional<input_error> finish(input_matrix& m, const shape& s) {
    if (s.rows == 0 || s.cols == 0) return error_at(begin_, "a matrix with no entries");
    m.value = matrix(s.rows, s.cols);
    if (m.value.get_num_rows() != s.rows || m.value.get_num_cols() != s.cols) {
      input_error e = error_at(begin_, "no memory for a matrix of this size");
      e.fault = input_fault::no_memory;
      return e;
    }
    m.bar = s.bar;
    std::size_t k = 0;
    for (long long r = 0; r < s.rows; ++r) {
      vector& entries = m.value[r];
      for (long long c = 0; c < s.cols; ++c) entries[c] = cells_[k++];
    }
    cells_.clear();
#ifdef EXACT_LINALG_CLI_BIG
    m.wide = std::move(wide_);
    wide_.clear();
#endif
    return std::nullopt;
  }

  // Plain rows up to a blank line or the end of the text.
  std::optional<input_error> read_plain(input_matrix& m) {
    shape s;
    while (at_ < text_.size()) {
      const std::size_t end = line_end(at_);
      row r;
      r.ends = at_;
      std::size_t comma = end;
      std::size_t k = at_;
      for (;;) {
        for (; k < end && (blank(k) || text_[k] == ','); ++k) {
          if (text_[k] == ',' && comma == end) comma = k;
        }
        if (k == end || text_[k] == '#') break;
        if (text_[k] == '|') {
          if (auto error = mark_bar(r, k)) return error;
          ++k;
          continue;
        }
        const std::size_t start = k;
        while (k < end && !blank(k) && text_[k] != ',' && text_[k] != '|' && text_[k] != '#') ++k;
        const std::string_view token = text_.substr(start, k - start);
        if (auto error = add_entry(r, s, start, k, token, false)) return error;
      }
      if (r.count == 0 && r.bar < 0) {
        // Commas with no entry would be a row of none; a blank line ends
        // the matrix; a comment alone is passed over.
        if (comma != end) return error_at(comma, "a row with no entries, only ','");
        if (k == end) break;
      } else if (auto error = end_row(r, s, at_, "entries")) {
        return error;
      }
      at_ = next_line(end);
    }
    return finish(m, s);
  }

  // The lines from here that begin with "|": each cell " entry |", or two
  // blanks for 0, and "||" after the cell where b's columns begin.
  std::optional<input_error> read_boxed(input_matrix& m) {
    shape s;
    for (;;) {
      const std::size_t end = line_end(at_);
      row r;
      std::size_t k = at_ + 1;
      r.ends = k;
      for (;;) {
        if (k < end && text_[k] == '|') {
          if (auto error = mark_bar(r, k)) return error;
          r.ends = ++k;
          continue;
        }
        std::size_t close = k;
        while (close < end && text_[close] != '|') ++close;
        if (close == end) {
          for (; k < end; ++k) {
            if (!blank(k)) return error_at(end, "a cell of the boxed layout must end with '|'");
          }
          break;
        }
        const std::string_view cell = text_.substr(k, close - k);
        if (cell == "  ") {
          if (auto error = take_entry(k)) return error;
          if (s.rows > 0 && r.count == s.cols) r.extra = k;
          cells_.push_back(cnumber(0, 0));
          ++r.count;
        } else {
          if (cell.size() < 3 || cell.front() != ' ' || cell.back() != ' ' || cell[1] == ' ' ||
              cell[cell.size() - 2] == ' ') {
            return error_at(k, "a cell of the boxed layout is ' entry |', or two blanks for 0");
          }
          const std::string_view token = cell.substr(1, cell.size() - 2);
          if (auto error = add_entry(r, s, k + 1, close, token, false)) return error;
        }
        k = close + 1;
        r.ends = k;
      }
      if (auto error = end_row(r, s, at_, "cells")) return error;
      at_ = next_line(end);
      std::size_t next = at_;
      while (next < text_.size() && (text_[next] == ' ' || text_[next] == '\t')) ++next;
      if (next == text_.size() || text_[next] != '|') break;
      at_ = next;
    }
    return finish(m, s);
  }

  // "[[1, 2], [3, 4]]" (and SymPy's Matrix(...) around it, or its column
  // Matrix([1, 2])) or "[1 2; 3 4]".
  std::optional<input_error> read_bracketed(input_matrix& m) {
    const bool sympy = text_[at_] == 'M';
    if (sympy) at_ += 7;
    skip_space();
    if (at_ >= text_.size() || text_[at_] != '[') return error_at(at_, "expected '['");
    ++at_;
    skip_space();
    shape s;
    std::optional<input_error> error;
    if (at_ < text_.size() && text_[at_] == '[') {
      error = read_lists(s);
    } else {
      error = sympy ? read_column(s) : read_semicolon_rows(s);
    }
    if (error) return error;
    ++at_;  // the closing ']'
    if (sympy) {
      skip_space();
      if (at_ >= text_.size() || text_[at_] != ')') return error_at(at_, "missing ')' of Matrix(");
      ++at_;
    }
    return finish(m, s);
  }

  // Nested lists: each row in brackets, the rows separated by commas.
  // Leaves the cursor at the closing ']'.
  std::optional<input_error> read_lists(shape& s) {
    for (;;) {
      skip_space();
      if (at_ >= text_.size()) return error_at(at_, "missing ']' for the '[' of this matrix");
      if (text_[at_] == ']') return std::nullopt;  // also after a trailing comma
      if (text_[at_] != '[') return error_at(at_, "expected '[' or ']'");
      const std::size_t opens = at_++;
      row r;
      if (auto error = read_list(r, s)) return error;
      if (r.count == 0 && r.bar < 0 && s.rows == 0) {
        // "[[]]" is as empty as "[]".
        ++at_;
        skip_space();
        if (at_ < text_.size() && text_[at_] == ',') ++at_;
        skip_space();
        if (at_ >= text_.size() || text_[at_] == ']') {
          return error_at(begin_, "a matrix with no entries");
        }
      }
      if (auto error = end_row(r, s, opens, "entries")) return error;
      ++at_;
      skip_space();
      if (at_ < text_.size() && text_[at_] == ',') ++at_;
    }
  }

  // SymPy's Matrix([1, 2, 3]): one list, read as SymPy reads it, a column.
  // Leaves the cursor at the closing ']'.
  std::optional<input_error> read_column(shape& s) {
    row r;
    if (auto error = read_list(r, s)) return error;
    if (r.bar >= 0) return error_at(r.bar_at, "a '|' in Matrix([...]) of one list, a column");
    s.rows = r.count;
    s.cols = 1;
    return std::nullopt;
  }

  // The entries of one Python list, its '[' read, into r: an entry runs to
  // its comma or bracket (or "|") and may hold blanks. Leaves the cursor at
  // the list's ']'.
  std::optional<input_error> read_list(row& r, const shape& s) {
    r.ends = at_;
    for (;;) {
      skip_space();
      if (at_ >= text_.size()) return error_at(at_, "missing ']' for the '[' of this row");
      const char c = text_[at_];
      if (c == ']') return std::nullopt;
      if (c == '|') {
        if (auto error = mark_bar(r, at_)) return error;
        ++at_;
        continue;
      }
      const std::size_t start = at_;
      while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '[' && text_[at_] != ']' &&
             text_[at_] != '|') {
        ++at_;
      }
      std::size_t stop = at_;
      while (stop > start && space(text_[stop - 1])) --stop;
      if (stop == start) return error_at(start, "unexpected " + character(start));
      if (auto error = add_entry(r, s, start, stop, text_.substr(start, stop - start), true)) {
        return error;
      }
      if (at_ < text_.size() && text_[at_] == ',') ++at_;
    }
  }

  // MATLAB's rows: entries separated by blanks or commas, rows by ";" or a
  // line end. Leaves the cursor at the closing ']'.
  std::optional<input_error> read_semicolon_rows(shape& s) {
    row r;
    std::size_t begins = at_;
    for (;;) {
      while (at_ < text_.size() && (blank(at_) || text_[at_] == ',')) ++at_;
      if (at_ >= text_.size()) return error_at(at_, "missing ']' for the '[' of this matrix");
      const char c = text_[at_];
      if (c == ']') break;
      if (c == ';' || line_break(at_)) {
        ++at_;
        if (r.count > 0 || r.bar >= 0) {
          if (auto error = end_row(r, s, begins, "entries")) return error;
        }
        r = row{};
        continue;
      }
      if (r.count == 0 && r.bar < 0) begins = at_;
      if (c == '|') {
        if (auto error = mark_bar(r, at_)) return error;
        ++at_;
        continue;
      }
      const std::size_t start = at_;
      while (at_ < text_.size() && !space(text_[at_]) && text_[at_] != ',' && text_[at_] != ';' &&
             text_[at_] != '[' && text_[at_] != ']' && text_[at_] != '|') {
        ++at_;
      }
      if (at_ == start) return error_at(at_, "unexpected " + character(at_));
      if (auto error = add_entry(r, s, start, at_, text_.substr(start, at_ - start), false)) {
        return error;
      }
    }
    if (r.count > 0 || r.bar >= 0) return end_row(r, s, begins, "entries");
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t begin_ = 0;  // where the matrix being read begins
  mutable std::size_t counted_ = 0;
  mutable long long line_ = 1;
  mutable std::size_t line_start_ = 0;
  std::istringstream entry_;
  std::vector<cnumber> cells_;
#ifdef EXACT_LINALG_CLI_BIG
  std::vector<std::pair<long long, big_cnumber>> wide_;  // by their place in cells_
#endif
  long long entries_left_;
};

}  // namespace detail

// The matrices of text, in order, or the first thing wrong with it; past
// most_entries entries in all, an error whose fault is no_memory.
inline input_result read_matrices(std::string_view text,
                                  long long most_entries = std::numeric_limits<long long>::max()) {
  return detail::text_reader(text, most_entries).read_all();
}

}  // namespace exact_linalg_cli

#endif  // EXACT_LINALG_CLI_INPUT_HPP
