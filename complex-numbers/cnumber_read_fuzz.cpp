// Fuzzes >> for fraction and cnumber: no input crashes it; a value read
// writes a text that reads back to the same fields; a failed read leaves its
// target unchanged.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "../tests/fuzz_check.hpp"
#include "cnumber.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream in(text);
    const fraction before(9, 7);
    fraction q = before;
    in >> q;
    if (in.fail()) {
      FUZZ_CHECK(q == before);
    } else {
      std::stringstream again;
      again << q;
      fraction back(5, 3);
      again >> back;
      FUZZ_CHECK(!again.fail() && back.get_n() == q.get_n() && back.get_d() == q.get_d());
    }
  }
  {
    std::istringstream in(text);
    const cnumber before(9, 9);
    cnumber z = before;
    in >> z;
    if (in.fail()) {
      FUZZ_CHECK(z == before);
    } else {
      std::stringstream again;
      again << z;
      if (again.str().empty()) again.str("0");
      cnumber back(5, 3);
      again >> back;
      FUZZ_CHECK(!again.fail() && back == z);
    }
  }
  return 0;
}
