/*
 * Exercises a heap-backed vector of complex numbers with exact fractional parts: checked and
 * unchecked access, copying, length rules, arithmetic, iteration, printing and the dot product.
 * Many tests start from the fixture's three entries and compare printed text, while others compare
 * values directly. The two overloads of the text helper turn a number or a whole vector into a
 * string through its stream operator. Lengths matter throughout: sums stretch to the longer
 * operand, whereas the dot product demands equal ones.
 */
#include "vector.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Zero prints as an empty string, so an expected "" in these tests means a zero entry, not a
// missing one.
std::string text(const cnumber& z) {
  std::ostringstream out;
  out << z;
  return out.str();
}

// A vector of length 3 holding 1, i and 2-3i.
class VectorTest : public ::testing::Test {
 protected:
  // The member initializer gives v its three slots before this body runs, so the unchecked writes
  // stay in bounds. GoogleTest builds a new fixture for each test, so changes to v do not carry
  // over.
  VectorTest() {
    v[0] = cnumber(1, 0);
    v[1] = cnumber(0, 1);
    v[2] = cnumber(2, -3);
  }
  vector v{3};
};

TEST_F(VectorTest, CheckedAccessReadsZeroAndIgnoresWritesOutOfRange) {
  // The last two indices have all-zero low 32 bits. If an index were narrowed to 32 bits, they
  // would reach entry 0 and read "1" instead of "".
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
  // Changing the source after the assignment shows that the target holds its own entries, beyond
  // merely having a different address.
  longer[4] = cnumber(9, 0);
  EXPECT_EQ(text(target[4]), "-i");

  // The same target now shrinks from 5 to 3, so both directions of resizing are covered.
  target = v;
  EXPECT_EQ(target.get_dimention(), 3);
  EXPECT_EQ(text(target[2]), "2-3i");
}

TEST_F(VectorTest, SelfAssignmentChangesNothing) {
  // Self-assignment must keep the very same block, so pointers taken earlier stay valid; equal
  // contents in a new block would fail here.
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
  // The constructor must not let the allocation failure escape as an exception; it has to fall
  // back to length 0 and a null block, the same state a zero length gives.
  vector v(LLONG_MAX);
  EXPECT_EQ(v.get_dimention(), 0);
  EXPECT_EQ(v.get_entries(), nullptr);
  v.set_entry(0, cnumber(1, 0));
  EXPECT_EQ(text(v.get_entry(0)), "");
}

TEST_F(VectorTest, SumAndDifferenceTakeTheLongerLength) {
  vector w(5);
  w[0] = cnumber(1, 1);
  w[4] = cnumber(0, -1);
  const vector sum = v + w;
  const vector difference = v - w;
  const vector reversed = w - v;
  // ASSERT rather than EXPECT, because the loop below indexes up to 4 and must not run on a
  // shorter result.
  ASSERT_EQ(sum.get_dimention(), 5);
  ASSERT_EQ(difference.get_dimention(), 5);
  ASSERT_EQ(reversed.get_dimention(), 5);
  const char* expected_sum[] = {"2+i", "i", "2-3i", "", "-i"};
  // The shorter operand counts as zero past its end: entry 4 is 0 - (-i) = i here, but -i - 0 = -i
  // when reversed.
  const char* expected_difference[] = {"-i", "i", "2-3i", "", "i"};
  const char* expected_reversed[] = {"i", "-i", "-2+3i", "", "-i"};
  for (long long index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(text(sum[index]), expected_sum[index]);
    EXPECT_EQ(text(difference[index]), expected_difference[index]);
    EXPECT_EQ(text(reversed[index]), expected_reversed[index]);
  }
}

TEST_F(VectorTest, ScalingMultipliesEveryEntry) {
  const vector scaled = v * cnumber(0, 1);
  ASSERT_EQ(scaled.get_dimention(), 3);
  EXPECT_EQ(text(scaled[0]), "i");
  EXPECT_EQ(text(scaled[1]), "-1");
  // (2-3i) * i = 2i - 3i^2 = 3+2i.
  EXPECT_EQ(text(scaled[2]), "3+2i");
  EXPECT_EQ((vector(0) * cnumber(2, 0)).get_dimention(), 0);
}

TEST(VectorArithmetic, AddingThenSubtractingGivesTheVectorBack) {
  std::mt19937_64 rng(11);
  const auto part = [&] {
    // The numerator spans the signed 32-bit range and the denominator is 1 to 1000, never 0. Even
    // unreduced, a + b - b keeps numerators below about 6.5e15, well within 64 bits, so exact
    // equality can be expected.
    return fraction(static_cast<int>(static_cast<std::uint32_t>(rng())),
                    static_cast<int>(rng() % 1000) + 1);
  };
  for (int k = 0; k < 200; ++k) {
    const long long length = static_cast<long long>(rng() % 8);
    vector a(length), b(length);
    for (long long index = 0; index < length; ++index) {
      a[index] = cnumber(part(), part());
      b[index] = cnumber(part(), part());
    }
    const vector back = (a + b) - b;
    ASSERT_EQ(back.get_dimention(), length);
    for (long long index = 0; index < length; ++index) EXPECT_EQ(back[index], a[index]);
  }
}

std::string text(const vector& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

TEST_F(VectorTest, IsARangeOfItsEntries) {
  EXPECT_EQ(v.size(), 3);
  std::vector<std::string> seen;
  for (const cnumber& e : v) seen.push_back(text(e));
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "i", "2-3i"}));
  // Iterating by reference writes into the vector itself, giving 2, 2i and 4-6i; the count below
  // therefore finds 2i once.
  for (auto& e : v) e = e * 2;
  EXPECT_EQ(v.get_entry(2), cnumber(4, -6));
  const vector& read_only = v;
  EXPECT_EQ(std::count(read_only.begin(), read_only.end(), cnumber(0, 2)), 1);
  const vector empty(0);
  EXPECT_EQ(empty.begin(), empty.end());
  EXPECT_EQ(vector(-5).size(), 0);
}

TEST_F(VectorTest, EqualityAndCompoundAssignment) {
  vector w = v;
  EXPECT_TRUE(w == v);
  w[1] = cnumber(0, 2);
  EXPECT_TRUE(w != v);
  // Both hold nothing but zeros, so the length alone makes them unequal.
  EXPECT_FALSE(vector(2) == vector(3));
  EXPECT_TRUE(vector(0) == vector(-1));
  vector longer(4);
  longer[3] = cnumber(7, 0);
  w += longer;
  EXPECT_EQ(w.size(), 4);
  EXPECT_EQ(w.get_entry(3), cnumber(7, 0));
  w -= longer;
  w -= v;
  // The steps leave 0, i, 0, 0: length 4 remains after subtracting the shorter v. Adding vector(4)
  // stretches the two-entry operand to that length, since equality compares lengths too.
  EXPECT_EQ(
      w, vector(4) + [] {
        vector d(2);
        d[1] = cnumber(0, 1);
        return d;
      }());
  w *= cnumber(0, 1);
  EXPECT_EQ(w.get_entry(1), cnumber(-1, 0));
}

TEST_F(VectorTest, WritesOneRowOfTheBoxedLayout) {
  vector row(3);
  row[0] = cnumber(1, 0);
  row[2] = cnumber(0, -1);
  EXPECT_EQ(text(row), "| 1 |  | -i |");
  EXPECT_EQ(text(v), "| 1 | i | 2-3i |");
  EXPECT_EQ(text(vector(0)), "");
  std::ostringstream padded;
  // The width must neither pad the row nor linger in the stream, where it would pad the 'x' that
  // follows.
  padded << std::setw(30) << row << 'x';
  EXPECT_EQ(padded.str(), "| 1 |  | -i |x");
}

TEST_F(VectorTest, DotIsHermitianAndNeedsEqualLengths) {
  EXPECT_EQ(dot(v, v), cnumber(15, 0));  // |1|^2 + |i|^2 + |2-3i|^2
  vector w(3);
  w[1] = cnumber(1, 0);
  // The first argument is the conjugated one: conj(i) * 1 = -i, and swapping the arguments gives
  // the conjugate, i.
  EXPECT_EQ(dot(v, w), cnumber(0, -1));
  EXPECT_EQ(dot(w, v), cnumber(0, 1));
  // A zero denominator marks a value that does not exist. Unequal lengths yield it in both parts,
  // and it must compare equal to itself for these checks to pass.
  const fraction none(1, 0);
  EXPECT_EQ(dot(v, vector(2)), cnumber(none, none));
  EXPECT_EQ(dot(vector(0), vector(0)), cnumber(0, 0));
  // A partial sum leaves 64 bits; the whole sum does not.
  vector big(3);
  big[0] = cnumber(fraction(LLONG_MAX), fraction(0));
  big[1] = cnumber(fraction(LLONG_MAX), fraction(0));
  big[2] = cnumber(fraction(LLONG_MAX), fraction(0));
  vector signs(3);
  signs[0] = cnumber(1, 0);
  signs[1] = cnumber(1, 0);
  signs[2] = cnumber(-1, 0);
  EXPECT_EQ(dot(big, signs), cnumber(fraction(LLONG_MAX), fraction(0)));
  // Now the total is three times LLONG_MAX, which does not fit. Only the real part becomes
  // undefined; the imaginary part is still 0.
  signs[2] = cnumber(1, 0);
  EXPECT_EQ(dot(big, signs), cnumber(none, fraction(0)));
}

}  // namespace
