// The cells of the boxed text layout, shared by a vector's and a matrix's
// text forms: each cell is a blank, the entry's text form, a blank and "|".
#ifndef EXACT_LINALG_VECTORS_LAYOUT_HPP
#define EXACT_LINALG_VECTORS_LAYOUT_HPP

#include <cstddef>
#include <iosfwd>

#include "../complex-numbers/cnumber.hpp"

namespace exact_linalg::detail {

// Writes " text |" for each of count cells, entry(k) giving cell k, through
// a buffer of fixed size: the work grows with the cells written, never with
// a count asked for. Stops early once the stream fails.
template <class Traits, class Entry>
void write_cells(std::basic_ostream<char, Traits>& os, long long count, const Entry& entry) {
  constexpr std::size_t room = 4096;
  char buffer[room];
  std::size_t used = 0;
  const auto flush = [&] {
    // cppcheck-suppress legacyUninitvar ; only the `used` bytes written are read
    os.write(buffer, static_cast<std::streamsize>(used));
    used = 0;
  };
  for (long long k = 0; k < count; ++k) {
    if (room - used < cnumber::max_text_size + 3) {
      flush();
      if (!os) return;
    }
    buffer[used++] = ' ';
    char* const end = entry(k).write_to(buffer + used);
    used = static_cast<std::size_t>(end - buffer);
    buffer[used++] = ' ';
    buffer[used++] = '|';
  }
  if (used != 0) flush();
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_VECTORS_LAYOUT_HPP
