// Fuzzes exact-linalg's input reader over the bytes of a file: it ends,
// each matrix and each entry it reads standing on bytes of its own; every
// place it names (a matrix's start, an error, the end) lies in the text; an
// error's message shows no control byte and stays short; and every matrix
// read, written by the calculator's text and plain writers, reads back as
// the same matrix with the same "|".
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/fuzz_check.hpp"
#include "input.hpp"
#include "output.hpp"

namespace cli = exact_linalg_cli;

namespace {

// The lengths of the text's lines, their line ends left out: a line ends at
// "\n" or at a "\r" that no "\n" follows.
std::vector<long long> line_lengths(std::string_view text) {
  std::vector<long long> lengths;
  long long length = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const bool ends =
        text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'));
    if (ends) {
      lengths.push_back(length);
      length = 0;
    } else {
      ++length;
    }
  }
  lengths.push_back(length);
  return lengths;
}

// A byte of the text, a line's end or the place just past the text.
bool in_text(const std::vector<long long>& lines, const cli::position& p) {
  if (p.line < 1 || p.line > static_cast<long long>(lines.size())) return false;
  return p.column >= 1 && p.column <= lines[static_cast<std::size_t>(p.line - 1)] + 1;
}

bool same(const cli::input_matrix& a, const cli::input_matrix& b) {
  const long long rows = a.value.get_num_rows();
  const long long cols = a.value.get_num_cols();
  if (b.value.get_num_rows() != rows || b.value.get_num_cols() != cols || a.bar != b.bar) {
    return false;
  }
  for (long long r = 0; r < rows; ++r) {
    for (long long c = 0; c < cols; ++c) {
      if (!(a.value.get_entry(r, c) == b.value.get_entry(r, c))) return false;
    }
  }
  return true;
}

// m as the calculator writes it in form f, read back.
void check_round_trip(const cli::input_matrix& m, cli::format f) {
  std::ostringstream out;
  cli::writer w(out, f);
  w.matrix_value(m.value, m.bar);
  FUZZ_CHECK(!out.fail());
  const cli::input_result back = cli::read_matrices(out.str());
  FUZZ_CHECK(!back.error);
  FUZZ_CHECK(back.matrices.size() == 1);
  FUZZ_CHECK(same(back.matrices[0], m));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const cli::input_result r = cli::read_matrices(text);
  const std::vector<long long> lines = line_lengths(text);

  // Each matrix begins on a byte of its own and holds entries; each entry
  // takes a byte at least, so the reader cannot go on without reading.
  FUZZ_CHECK(r.matrices.size() <= size);
  std::size_t entries = 0;
  for (const cli::input_matrix& m : r.matrices) {
    FUZZ_CHECK(m.value.get_num_rows() > 0 && m.value.get_num_cols() > 0);
    FUZZ_CHECK(m.bar == -1 || (m.bar > 0 && m.bar < m.value.get_num_cols()));
    FUZZ_CHECK(in_text(lines, m.where));
    entries += static_cast<std::size_t>(m.value.get_num_rows() * m.value.get_num_cols());
    for (long long row = 0; row < m.value.get_num_rows(); ++row) {
      for (long long col = 0; col < m.value.get_num_cols(); ++col) {
        FUZZ_CHECK(m.value.get_entry(row, col).has_value());
      }
    }
    check_round_trip(m, cli::format::text);
    check_round_trip(m, cli::format::plain);
  }
  FUZZ_CHECK(entries <= size);

  if (r.error) {
    FUZZ_CHECK(in_text(lines, r.error->where));
    const std::string& message = r.error->message;
    FUZZ_CHECK(!message.empty() && message.size() <= 300);
    for (std::size_t k = 0; k < message.size(); ++k) {
      const auto b = static_cast<unsigned char>(message[k]);
      FUZZ_CHECK(b >= 0x20 && b != 0x7f);
      // Nor a C1 control, U+0080 to U+009F.
      FUZZ_CHECK(!(b == 0xc2 && k + 1 < message.size() &&
                   static_cast<unsigned char>(message[k + 1]) < 0xa0));
    }
  } else {
    // The end is the place just past the text.
    FUZZ_CHECK(r.end.line == static_cast<long long>(lines.size()));
    FUZZ_CHECK(r.end.column == lines.back() + 1);
  }
  return 0;
}
