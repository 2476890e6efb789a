// Writing a 1000 x 1000 matrix of mixed entries (whole numbers, +-i,
// quotients, zeros) to a std::ostringstream, against a floor that makes the
// same bytes with std::to_chars in one preallocated buffer.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../bench/kernels.hpp"
#include "matrix.hpp"

namespace {

constexpr long long size = 1000;

struct entry {
  long long rn, rd, in, id;  // the parts as given; every one reduced
};

// The seed is fixed, so repeated runs of one build measure the same entries.
const std::vector<entry> entries = [] {
  std::mt19937_64 rng(42);
  std::vector<entry> out(static_cast<std::size_t>(size * size));
  for (auto& e : out) {
    switch (rng() % 5) {
      case 0:
        e = {0, 1, 0, 1};
        break;
      case 1:
        e = {static_cast<long long>(rng() % 2000) - 1000, 1, 0, 1};
        break;
      case 2:
        e = {0, 1, rng() % 2 ? 1 : -1, 1};
        break;
      case 3: {
        // The + 1 keeps the denominator in 1 to 999, never 0. The fields are read back from the
        // fraction, so the floor prints them without reducing anything itself.
        const fraction q(static_cast<long long>(rng() % 2000000) - 1000000,
                         static_cast<long long>(rng() % 999) + 1);
        e = {q.get_n(), q.get_d(), 0, 1};
        break;
      }
      default: {
        const fraction r(static_cast<long long>(rng() % 200) - 100,
                         static_cast<long long>(rng() % 9) + 1);
        const fraction i(static_cast<long long>(rng() % 200) - 100,
                         static_cast<long long>(rng() % 9) + 1);
        e = {r.get_n(), r.get_d(), i.get_n(), i.get_d()};
      }
    }
  }
  return out;
}();

matrix& the_matrix() {
  // Built on the first call and then kept; main makes that call before the timings start.
  static matrix m = [] {
    matrix built(size, size);
    for (long long r = 0; r < size; ++r) {
      vector row(size);
      for (long long c = 0; c < size; ++c) {
        const entry& e = entries[static_cast<std::size_t>(r * size + c)];
        row[c] = cnumber(fraction(e.rn, e.rd), fraction(e.in, e.id));
      }
      built[r] = row;
    }
    return built;
  }();
  return m;
}

std::ostringstream& out() {
  static std::ostringstream stream;
  return stream;
}

void layout_ours() {
  std::ostringstream& os = out();
  // The stream is shared between runs: without this reset the text would grow with each one, and
  // main could not compare it with a single layout.
  os.str(std::string());
  os << the_matrix();
  benchmark::DoNotOptimize(os.tellp());
}

// One fraction's text from its fields, as the text form writes it.
char* floor_fraction(char* p, long long n, long long d) {
  // The XOR is negative just when the signs differ, so -1/2 gets its minus here. The digits come
  // from magnitudes negated as unsigned, which even the smallest long long survives.
  if ((n ^ d) < 0) *p++ = '-';
  const unsigned long long un =
      n < 0 ? 0 - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const unsigned long long ud =
      d < 0 ? 0 - static_cast<unsigned long long>(d) : static_cast<unsigned long long>(d);
  if (n == d) {
    *p++ = '1';
  } else if (d == 1) {
    p = std::to_chars(p, p + 20, un).ptr;
  } else {
    *p++ = '(';
    p = std::to_chars(p, p + 20, un).ptr;
    *p++ = '/';
    p = std::to_chars(p, p + 20, ud).ptr;
    *p++ = ')';
  }
  return p;
}

std::vector<char>& floor_buffer() {
  // The writers rely on 100 bytes per cell being enough. Two parts of at most 44 characters (sign,
  // brackets, slash, two numbers of 20 digits), the i, two blanks and a bar make 92; the rest
  // covers each row's line end and opening bar.
  static std::vector<char> buffer(static_cast<std::size_t>(size * size) * 100);
  return buffer;
}

std::size_t layout_floor_bytes() {
  char* const start = floor_buffer().data();
  char* p = start;
  for (long long r = 0; r < size; ++r) {
    if (r != 0) *p++ = '\n';
    *p++ = '|';
    for (long long c = 0; c < size; ++c) {
      const entry& e = entries[static_cast<std::size_t>(r * size + c)];
      *p++ = ' ';
      const bool real = !(e.rn == 0 && e.rd == 1);
      if (real) {
        p = floor_fraction(p, e.rn, e.rd);
        // A plus is needed only after a real part and before a positive imaginary one; a negative
        // one brings its own minus, as in (1/2)-(1/3)i. Zero passes the sign test, hence the
        // second condition.
        if ((e.in ^ e.id) >= 0 && e.in != 0) *p++ = '+';
      }
      if (!(e.in == 0 && e.id == 1)) {
        if (e.in == -1 && e.id == 1) {
          *p++ = '-';
        } else if (!(e.in == 1 && e.id == 1)) {
          p = floor_fraction(p, e.in, e.id);
        }
        *p++ = 'i';
      }
      *p++ = ' ';
      *p++ = '|';
    }
  }
  return static_cast<std::size_t>(p - start);
}

void layout_floor() { benchmark::DoNotOptimize(layout_floor_bytes()); }

}  // namespace

int main(int argc, char** argv) {
  // Both sides must make the same bytes, or the comparison means nothing.
  layout_ours();
  // This call also allocates the floor's buffer ahead of the timings.
  const std::size_t bytes = layout_floor_bytes();
  if (out().str() != std::string(floor_buffer().data(), bytes)) {
    std::fprintf(stderr, "the floor does not write the layout's bytes\n");
    return 1;
  }
  bench::add("layout/ours/1000x1000", layout_ours, size * size);
  bench::add("layout/floor/1000x1000", layout_floor, size * size);
  return bench::main(argc, argv);
}
