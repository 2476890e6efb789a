// Test-only: a failed property in a fuzz target aborts, so that libFuzzer
// and the replay driver both report it with the input that caused it.
#ifndef EXACT_LINALG_TESTS_FUZZ_CHECK_HPP
#define EXACT_LINALG_TESTS_FUZZ_CHECK_HPP

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

// Takes fixed-size values off the front of the fuzzer's bytes, zeros when
// they run out.
class fuzz_input {
 public:
  fuzz_input(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  template <class T>
  T take() {
    T value{};
    const std::size_t n = size_ < sizeof value ? size_ : sizeof value;
    if (n != 0) std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }
  std::size_t left() const { return size_; }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

#endif  // EXACT_LINALG_TESTS_FUZZ_CHECK_HPP
