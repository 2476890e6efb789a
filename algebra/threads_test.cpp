// Distinct objects used from distinct threads at once: each thread's
// answers are the ones it gets alone. Run under ThreadSanitizer, this also
// shows that no bound on the way writes global state (the C library's
// lgamma writes signgam, which two threads' charpolys raced on).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

#include "../matrices/matrix_text.hpp"
#include "algebra.hpp"

namespace {

matrix parse(const std::string& layout) {
  bool read = false;
  matrix m = testing_support::matrix_of(layout, read);
  EXPECT_TRUE(read) << layout;
  return m;
}

std::string text_of(const vector& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string text_of(const eigenvalues_result& e) {
  std::ostringstream out;
  out << e.status << '\n';
  for (const eigenvalue& v : e.values) out << v.value << " x" << v.multiplicity << '\n';
  out << e.remainder;
  return out.str();
}

// Rational and Gaussian entries, so that the polynomials come from word
// primes and the bounds that certify them (binomial coefficients among
// them), not from the 64-bit recurrence for whole matrices.
TEST(Threads, RegressionTwoThreadsComputeCharpolysWithoutARace) {
  const matrix a = parse("| (1/2) | 2 | -3 |\n| 4 | (5/3) | 1 |\n| 7 | 8 | (9/7) |");
  const matrix b = parse("| i | (1/3) |\n| 2 | (1/2)-i |");
  const matrix c = parse("| 2 | 1 | (1/2) |\n| 1 | 2 | (1/2) |\n|  |  | 3 |");
  const std::string charpoly_a = text_of(charpoly(a));
  const std::string charpoly_b = text_of(charpoly(b));
  const std::string eigen_c = text_of(eigenvalues(c));
  const std::string minpoly_c = text_of(minpoly(c));
  constexpr int rounds = 200;
  int differ_a = 0;
  int differ_b = 0;
  std::thread first([&] {
    for (int k = 0; k < rounds; ++k) {
      differ_a += text_of(charpoly(a)) != charpoly_a;
      differ_a += text_of(eigenvalues(c)) != eigen_c;
    }
  });
  std::thread second([&] {
    for (int k = 0; k < rounds; ++k) {
      differ_b += text_of(charpoly(b)) != charpoly_b;
      differ_b += text_of(minpoly(c)) != minpoly_c;
    }
  });
  first.join();
  second.join();
  EXPECT_EQ(differ_a, 0);
  EXPECT_EQ(differ_b, 0);
}

}  // namespace
