// The reader of the boxed text layout, shared by matrix's >> and the big
// tier's: lines that begin with "|", each cell " text |", a cell of two
// blanks read as 0.
#ifndef EXACT_LINALG_MATRICES_BOXED_READER_HPP
#define EXACT_LINALG_MATRICES_BOXED_READER_HPP

#include <cstddef>
#include <iosfwd>
#include <new>
#include <utility>
#include <vector>

#include "../fractions/reader.hpp"

namespace exact_linalg::detail {

// One cell's value, read by its own >> with no white space skipped.
template <class Traits, class Cell>
bool read_boxed_cell(std::basic_istream<char, Traits>& is, Cell& z) {
  const auto flags = is.flags();
  is.unsetf(std::basic_istream<char, Traits>::skipws);
  is >> z;
  is.flags(flags);
  return !is.fail();
}

// Reads a layout as matrix's >> describes it, its cells of type Cell (Cell()
// is 0), then calls store(rows, cols, cells), cells row after row, which
// returns whether it stored the matrix. Sets failbit where the text is not a
// layout or store fails, eofbit at the end of the input; a stream buffer
// that throws sets badbit, and the exception goes on only where
// exceptions() has badbit.
template <class Cell, class Traits, class Store>
std::basic_istream<char, Traits>& read_boxed(std::basic_istream<char, Traits>& is,
                                             const Store& store) {
  using stream = std::basic_istream<char, Traits>;
  const typename stream::sentry ready(is);
  if (!ready) return is;
  std::basic_streambuf<char, Traits>& in = *is.rdbuf();
  const int end = Traits::eof();
  const auto blank = [](int c) { return c == ' ' || c == '\t'; };
  std::vector<Cell> cells;
  long long cols = -1;
  long long rows_read = 0;
  bool ok = true;
  bool at_end = false;
  try {
    // Past blanks: a row's opening bar, or the end of the matrix.
    while (!at_end) {
      int c = in.sgetc();
      while (blank(c)) c = in.snextc();
      if (c != '|') {
        at_end = c == end;
        ok = rows_read > 0;
        break;
      }
      in.sbumpc();
      long long in_row = 0;
      for (;;) {
        long long spaces = 0;
        bool tab = false;
        c = in.sgetc();
        for (; blank(c); c = in.snextc()) {
          tab = tab || c == '\t';
          ++spaces;
        }
        if (c == end || c == '\n' || c == '\r') break;  // the row's end
        if (c == '|' && spaces == 2 && !tab) {
          in.sbumpc();
          cells.push_back(Cell());
        } else if (spaces == 1 && !tab && c != '|') {
          Cell z{};
          ok = read_boxed_cell(is, z) && in.sgetc() == ' ' && in.snextc() == '|';
          if (!ok) break;
          in.sbumpc();
          cells.push_back(std::move(z));
        } else {
          ok = false;
          break;
        }
        ++in_row;
      }
      if (!ok) break;
      if (cols < 0) cols = in_row;
      ok = in_row == cols;
      if (!ok) break;
      ++rows_read;
      c = in.sgetc();
      if (c == '\r') {
        ok = in.snextc() == '\n';  // a line end is "\n" or "\r\n", never "\r" alone
        if (!ok) break;
        c = '\n';
      }
      at_end = c == end;
      if (c == '\n') in.sbumpc();
    }
  } catch (const std::bad_alloc&) {
    ok = false;  // no memory for the cells
  } catch (const typename stream::failure&) {
    throw;  // a cell's failure the stream was asked to throw; its state is set
  } catch (...) {
    if (fail_on_buffer_exception(is)) throw;
    return is;
  }
  if (ok && cols == 0) ++rows_read;  // the first row of r x 0 writes nothing
  if (ok) ok = store(rows_read, cols, cells);
  typename stream::iostate state = ok ? stream::goodbit : stream::failbit;
  if (at_end) state |= stream::eofbit;
  is.setstate(state);
  return is;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_MATRICES_BOXED_READER_HPP
