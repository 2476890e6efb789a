// Fuzzes matrix shapes, row assignment and the boxed layout: one line per
// row, each "|" and then, per cell, a blank, the entry's text, a blank, "|".
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/fuzz_check.hpp"
#include "matrix.hpp"

namespace {

std::string text(const cnumber& z) {
  std::ostringstream out;
  out << z;
  return out.str();
}

fraction take_fraction(fuzz_input& in) {
  const auto kind = in.take<std::uint8_t>();
  if (kind % 4 == 0) return fraction(in.take<long long>(), in.take<long long>());
  return fraction(static_cast<int>(in.take<std::int8_t>()), kind % 4 == 1 ? 1 : kind % 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_input in(data, size);
  const long long rows = in.take<std::uint8_t>() % 17;
  const long long cols = in.take<std::uint8_t>() % 17;
  matrix m(rows, cols);
  std::vector<std::vector<cnumber>> expected(
      static_cast<std::size_t>(rows),
      std::vector<cnumber>(static_cast<std::size_t>(cols), cnumber(0, 0)));
  while (in.left() > 0 && rows > 0) {
    const auto row = static_cast<long long>(in.take<std::uint8_t>() % rows);
    vector v(cols);
    for (long long col = 0; col < cols; ++col) {
      const fraction real = take_fraction(in);
      v[col] = cnumber(real, take_fraction(in));
      expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = v[col];
    }
    m[row] = v;
    // The row is a copy: changing the vector afterwards changes nothing.
    if (cols > 0) v[0] = cnumber(7, 7);
  }

  std::ostringstream out;
  out << m;
  const std::string written = out.str();
  if (cols == 0) {
    std::string empty_rows;
    for (long long row = 1; row < rows; ++row) empty_rows += "\n|";
    FUZZ_CHECK(written == empty_rows);
    return 0;
  }
  std::string rebuilt;
  for (long long row = 0; row < rows; ++row) {
    if (row != 0) rebuilt += '\n';
    rebuilt += '|';
    for (long long col = 0; col < cols; ++col) {
      const cnumber& z = expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
      FUZZ_CHECK(m[row].get_entry(col) == z);
      rebuilt += ' ' + text(z) + " |";
    }
  }
  FUZZ_CHECK(written == rebuilt);
  // One line per row, each opening with a bar and holding cols + 1 bars.
  std::istringstream lines(written);
  long long count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    FUZZ_CHECK(!line.empty() && line[0] == '|');
    long long bars = 0;
    for (const char c : line) bars += c == '|';
    FUZZ_CHECK(bars == cols + 1);
  }
  FUZZ_CHECK(count == rows);
  return 0;
}
