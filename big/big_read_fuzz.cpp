// Fuzzes >> for big_fraction, big_cnumber and big_matrix: a value read
// writes a text that reads back to the same value; a failed read leaves its
// target unchanged; where the 64-bit >> reads a value (or a matrix), the big
// one reads the same value and stops at the same character.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>

#include "../tests/fuzz_check.hpp"
#include "big_matrix.hpp"

namespace {

// What is left of in after a read, its state cleared.
std::string rest(std::istringstream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads value from text, and left what the read left of it; where it reads,
// checks that its text form reads back to it. Returns whether it read.
template <class T>
bool check_read(const std::string& text, T& value, std::string& left) {
  std::istringstream in(text);
  in >> value;
  const bool ok = !in.fail();
  left = rest(in);
  if (!ok) return false;
  std::stringstream again;
  again << value;
  if (again.str().empty()) again.str("0");  // a zero cnumber's written form is empty
  T back;
  again >> back;
  FUZZ_CHECK(!again.fail() && back == value);
  return true;
}

template <class Small, class Big>
void check_agreement(const std::string& text, const Small& small_before, const Big& big_before) {
  Big big = big_before;
  std::string big_left;
  const bool big_ok = check_read(text, big, big_left);
  if (!big_ok) FUZZ_CHECK(big == big_before);
  std::istringstream in(text);
  Small small = small_before;
  in >> small;
  if (in.fail() || !small.has_value()) return;
  FUZZ_CHECK(big_ok && big == Big(small) && big_left == rest(in));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_agreement(text, fraction(9, 7), big_fraction(5, 3));
  check_agreement(text, cnumber(9, 9), big_cnumber(5, 3));
  // The matrix: a read round trips; a failed one leaves the target as it
  // was; where the 64-bit >> reads a matrix, the big one reads its value.
  std::istringstream in(text);
  big_matrix m(1, 1);
  m.set_entry(0, 0, big_cnumber(7));
  in >> m;
  const bool read = !in.fail();
  const std::string left = rest(in);
  if (!read) {
    FUZZ_CHECK(m.get_num_rows() == 1 && m.get_num_cols() == 1 && m.get_entry(0, 0) == 7);
  } else {
    std::ostringstream out;
    out << m;
    std::istringstream again(out.str());
    big_matrix back(0, 0);
    again >> back;
    FUZZ_CHECK(!again.fail() && back == m);
  }
  std::istringstream small_in(text);
  matrix small(0, 0);
  small_in >> small;
  if (!small_in.fail()) FUZZ_CHECK(read && m == big_matrix(small) && left == rest(small_in));
  return 0;
}
