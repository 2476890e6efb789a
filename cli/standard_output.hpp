// Standard output for exact-linalg: a stream buffer of fixed size over the C
// library's stdout, so that the answer goes out as it is made (nothing is
// held in memory but the buffer) and the first failed write is kept with
// its errno, for the message that says why the output was not written.
#ifndef EXACT_LINALG_CLI_STANDARD_OUTPUT_HPP
#define EXACT_LINALG_CLI_STANDARD_OUTPUT_HPP

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <streambuf>

namespace exact_linalg_cli {

// Writes through std::fwrite to stdout, which it makes unbuffered: this
// buffer is the only one. Once a write fails, every later write fails too
// and error() is the errno of the first failure (EIO where the C library
// set none); 0 while every write has gone out.
class stdout_buffer : public std::streambuf {
 public:
  stdout_buffer() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setp(buffer_, buffer_ + size);
  }
  stdout_buffer(const stdout_buffer&) = delete;
  stdout_buffer& operator=(const stdout_buffer&) = delete;

  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return drain() && std::fflush(stdout) == 0 ? 0 : fail(); }

 private:
  static constexpr std::size_t size = 1 << 16;

  // Writes what the buffer holds; false once a write has failed.
  bool drain() {
    if (error_ != 0) return false;
    const auto held = static_cast<std::size_t>(pptr() - pbase());
    errno = 0;
    const std::size_t written = std::fwrite(pbase(), 1, held, stdout);
    setp(buffer_, buffer_ + size);
    if (written == held) return true;
    fail();
    return false;
  }
  int fail() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    return -1;
  }

  char buffer_[size];
  int error_ = 0;
};

}  // namespace exact_linalg_cli

#endif  // EXACT_LINALG_CLI_STANDARD_OUTPUT_HPP
