// Test-only: a stream buffer that hands out a text and then throws, as a
// device that fails part way through a read would, and a read from it.
#ifndef EXACT_LINALG_FRACTIONS_THROWING_BUFFER_HPP
#define EXACT_LINALG_FRACTIONS_THROWING_BUFFER_HPP

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>

namespace testing_support {

// The buffer's own exception, told apart from the stream's ios_base::failure.
struct device_error : std::runtime_error {
  device_error() : std::runtime_error("device failed") {}
};

// Gives the characters of text one at a time, with no get area, so that
// every look (underflow) and every step (uflow) reaches the buffer; past the
// text both throw device_error.
class throwing_buffer : public std::streambuf {
 public:
  explicit throwing_buffer(std::string text) : text_(std::move(text)) {}

 protected:
  int_type underflow() override {
    if (at_ == text_.size()) throw device_error();
    return traits_type::to_int_type(text_[at_]);
  }
  int_type uflow() override {
    const int_type c = underflow();
    ++at_;
    return c;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// An exception mask, and whether a buffer's exception is to reach the
// caller under it (only where it has badbit, as the standard extractors do).
struct mask_case {
  const char* name;
  std::ios_base::iostate mask;
  bool passed_on;
};
inline const mask_case exception_masks[] = {
    {"no exceptions", std::ios_base::goodbit, false},
    {"badbit", std::ios_base::badbit, true},
    {"failbit", std::ios_base::failbit, false},
    {"eofbit", std::ios_base::eofbit, false},
    {"every bit", std::ios_base::badbit | std::ios_base::failbit | std::ios_base::eofbit, true},
};

// Reads value from a throwing_buffer over text, with the given exception
// mask; returns whether the buffer's exception reached the caller, and the
// stream's state in state.
template <class T>
bool read_until_throw(const std::string& text, std::ios_base::iostate mask, T& value,
                      std::ios_base::iostate& state) {
  throwing_buffer buffer(text);
  std::istream in(&buffer);
  in.exceptions(mask);
  bool passed_on = false;
  try {
    in >> value;
  } catch (const device_error&) {
    passed_on = true;
  }
  state = in.rdstate();
  return passed_on;
}

}  // namespace testing_support

#endif  // EXACT_LINALG_FRACTIONS_THROWING_BUFFER_HPP
