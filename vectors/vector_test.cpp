#include "vector.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string text(const cnumber& z) {
  std::ostringstream out;
  out << z;
  return out.str();
}

// A vector of length 3 holding 1, i and 2-3i.
class VectorTest : public ::testing::Test {
 protected:
  VectorTest() {
    v[0] = cnumber(1, 0);
    v[1] = cnumber(0, 1);
    v[2] = cnumber(2, -3);
  }
  vector v{3};
};

TEST_F(VectorTest, CheckedAccessReadsZeroAndIgnoresWritesOutOfRange) {
  for (long long index : {3LL, -1LL, 1LL << 40, LLONG_MIN}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(text(v.get_entry(index)), "");
    v.set_entry(index, cnumber(7, 7));
  }
  EXPECT_EQ(v.get_dimention(), 3);
  EXPECT_EQ(text(v.get_entry(0)), "1");
  EXPECT_EQ(text(v.get_entry(1)), "i");
  EXPECT_EQ(text(v.get_entry(2)), "2-3i");
  v.set_entry(1, cnumber(5, 0));
  EXPECT_EQ(text(v[1]), "5");
  EXPECT_EQ(v.get_entries(), &v[0]);
}

TEST_F(VectorTest, AssignmentTakesTheSourcesLengthAndACopyOfItsEntries) {
  vector longer(5);
  longer[4] = cnumber(0, -1);
  vector target(3);
  target = longer;
  EXPECT_EQ(target.get_dimention(), 5);
  EXPECT_EQ(text(target[4]), "-i");
  EXPECT_NE(target.get_entries(), longer.get_entries());
  longer[4] = cnumber(9, 0);
  EXPECT_EQ(text(target[4]), "-i");

  target = v;
  EXPECT_EQ(target.get_dimention(), 3);
  EXPECT_EQ(text(target[2]), "2-3i");
}

TEST_F(VectorTest, SelfAssignmentChangesNothing) {
  const cnumber* block = v.get_entries();
  vector& same = v;
  v = same;
  EXPECT_EQ(v.get_dimention(), 3);
  EXPECT_EQ(v.get_entries(), block);
  EXPECT_EQ(text(v[2]), "2-3i");
}

TEST_F(VectorTest, CopiesOwnTheirBlocks) {
  vector copy(v);
  EXPECT_EQ(copy.get_dimention(), 3);
  EXPECT_NE(copy.get_entries(), v.get_entries());
  copy[0] = cnumber(0, 0);
  EXPECT_EQ(text(v[0]), "1");
  const vector& read_only = v;
  EXPECT_EQ(text(read_only[2]), "2-3i");
}

TEST(Vector, FreshEntriesAreZero) {
  const vector v(4);
  for (long long index = 0; index < 4; ++index) {
    EXPECT_EQ(v.get_entry(index).get_r(), fraction(0, 1));
    EXPECT_EQ(v.get_entry(index).get_i(), fraction(0, 1));
  }
}

TEST(Vector, EmptyAndNegativeLengthsHoldNothing) {
  for (long long length : {0LL, -1LL, LLONG_MIN}) {
    SCOPED_TRACE(length);
    vector v(length);
    EXPECT_EQ(v.get_dimention(), 0);
    EXPECT_EQ(v.get_entries(), nullptr);
    v.set_entry(0, cnumber(1, 1));
    EXPECT_EQ(text(v.get_entry(0)), "");
    EXPECT_EQ(v.get_dimention(), 0);
  }
}

TEST(Vector, ABlockTheHeapCannotSupplyLeavesItEmpty) {
  vector v(LLONG_MAX);
  EXPECT_EQ(v.get_dimention(), 0);
  EXPECT_EQ(v.get_entries(), nullptr);
  v.set_entry(0, cnumber(1, 0));
  EXPECT_EQ(text(v.get_entry(0)), "");
}

}  // namespace
