// The one header: everything under namespace exact_linalg as well, so that
// code with `using namespace std;` can name what std also has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <type_traits>
#include <vector>

#include "../exact_linalg.hpp"

using namespace std;  // NOLINT(google-build-using-namespace): the case under test

namespace {

TEST(ExactLinalgHeader, RegressionNamesSharedWithStdCanBeQualified) {
  exact_linalg::vector v(2);
  v[0] = fraction(1, 2);
  v[1] = cnumber(0, 1);
  const std::vector<int> beside{1, 2};
  const exact_linalg::matrix m = exact_linalg::identity(3);
  EXPECT_EQ(exact_linalg::rank(m), 3);
  EXPECT_EQ(exact_linalg::dot(v, v), cnumber(fraction(5, 4), fraction()));
  EXPECT_EQ(exact_linalg::abs(fraction(-1, 2)), fraction(1, 2));
  EXPECT_EQ(exact_linalg::pow(fraction(2, 3), -2), fraction(9, 4));
  EXPECT_EQ(exact_linalg::conj(cnumber(1, 1)), cnumber(1, -1));
  EXPECT_EQ(exact_linalg::solve(m, m).status, exact_linalg::outcome::exact);
  EXPECT_EQ(beside.size(), 2u);
  static_assert(std::is_same_v<exact_linalg::fraction, fraction>);
  static_assert(exact_linalg::floor(fraction(-7, 2)) == fraction(-4));
}

// The free functions of fraction next to those of <cmath> and <cstdlib>:
// each argument picks its own, unqualified too.
TEST(ExactLinalgHeader, FreeFunctionsBesideTheStandardOnes) {
  EXPECT_EQ(abs(fraction(-3)), fraction(3));
  EXPECT_EQ(round(fraction(5, 2)), fraction(3));
  EXPECT_EQ(abs(-3), 3);
  EXPECT_EQ(floor(2.5), 2.0);
  EXPECT_EQ(pow(2.0, 3), 8.0);
}

}  // namespace
