// Fuzzes >> for fraction and cnumber: no input crashes it; a value read
// writes a text that reads back to the same fields; a failed read leaves its
// target unchanged.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "../tests/fuzz_check.hpp"
#include "cnumber.hpp"

namespace {

bool same_fields(const fraction& a, const fraction& b) {
  return a.get_n() == b.get_n() && a.get_d() == b.get_d();
}
bool same_fields(const cnumber& a, const cnumber& b) { return a == b; }

template <class T>
void check_read(const std::string& text, const T& before, const T& other) {
  std::istringstream in(text);
  T value = before;
  in >> value;
  if (in.fail()) {
    FUZZ_CHECK(same_fields(value, before));
    return;
  }
  std::stringstream again;
  again << value;
  if (again.str().empty()) again.str("0");  // zero's written form is empty
  T back = other;
  again >> back;
  FUZZ_CHECK(!again.fail() && same_fields(back, value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_read(text, fraction(9, 7), fraction(5, 3));
  check_read(text, cnumber(9, 9), cnumber(5, 3));
  return 0;
}
