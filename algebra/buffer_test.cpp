// The engine's work array, held to std::vector where it copies vector's
// interface, and to its own promise of bad_alloc where no block is had.
#include "buffer.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "../complex-numbers/cnumber.hpp"

namespace {

using exact_linalg::detail::buffer;

std::vector<long long> as_vector(const buffer<long long>& b) { return {b.begin(), b.end()}; }

// Growth moves the values to a new block; a value of the buffer itself,
// pushed or filled in as the block moves, must be read before the move.
TEST(Buffer, GrowthKeepsValuesAndReadsItsOwnElementFirst) {
  buffer<long long> b;
  std::vector<long long> expected;
  for (long long k = 0; k < 100; ++k) {
    if (b.size() == b.capacity() && !b.empty()) {
      b.push_back(b[0]);  // at the moment of growth
      expected.push_back(expected[0]);
    } else {
      b.push_back(k * k - 7);
      expected.push_back(k * k - 7);
    }
  }
  EXPECT_EQ(as_vector(b), expected);
  b.resize(5000, b[3]);
  expected.resize(5000, expected[3]);
  EXPECT_EQ(as_vector(b), expected);
  b.assign(3, b[4999]);
  EXPECT_EQ(as_vector(b), (std::vector<long long>(3, expected[4999])));

  // Values need no constructor, but a default one is a value's own: a
  // fraction's 0 is 0/1, not zero bytes.
  const buffer<cnumber> zeros(4);
  for (const cnumber& z : zeros) EXPECT_EQ(z, cnumber(0, 0));
}

TEST(Buffer, CopiesAndConversionsAreDeep) {
  buffer<long long> a{1, -2, 3};
  const buffer<long long> copy = a;
  a[0] = 9;
  EXPECT_EQ(as_vector(copy), (std::vector<long long>{1, -2, 3}));
  buffer<long long> moved = std::move(a);
  EXPECT_EQ(as_vector(moved), (std::vector<long long>{9, -2, 3}));
  const buffer<exact_linalg::detail::int128> wide(moved.begin(), moved.end());
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_TRUE(wide[1] == -2);
  moved.append(copy.begin(), copy.end());
  EXPECT_EQ(as_vector(moved), (std::vector<long long>{9, -2, 3, 1, -2, 3}));
}

// The order of pivot lists decides which prime's shape is trusted: it must
// be std::vector's lexicographic order, prefixes first.
TEST(Buffer, ComparesAsStdVectorDoes) {
  const std::vector<std::vector<long long>> lists = {{},     {0},       {0, 1}, {0, 2}, {1},
                                                     {1, 0}, {1, 0, 0}, {2},    {-1, 5}};
  for (const auto& x : lists) {
    for (const auto& y : lists) {
      const buffer<long long> bx(x.data(), x.data() + x.size());
      const buffer<long long> by(y.data(), y.data() + y.size());
      SCOPED_TRACE(::testing::PrintToString(x) + " against " + ::testing::PrintToString(y));
      EXPECT_EQ(bx == by, x == y);
      EXPECT_EQ(bx != by, x != y);
      EXPECT_EQ(bx < by, x < y);
    }
  }
}

// A size whose bytes overflow, or that no heap holds, is bad_alloc (the
// algebra reports too_large from it), never a short block; the buffer is
// then as it was.
TEST(Buffer, SizesPastTheHeapThrowBadAllocAndLeaveTheBufferAlone) {
  buffer<std::uint64_t> b{7, 8};
  const std::size_t overflowing = static_cast<std::size_t>(-1) / sizeof(std::uint64_t) + 2;
  EXPECT_THROW(b.reserve(overflowing), std::bad_alloc);
  EXPECT_THROW(b.resize(static_cast<std::size_t>(-1) / 2), std::bad_alloc);
  EXPECT_THROW(buffer<std::uint64_t>(overflowing, 1), std::bad_alloc);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], 7u);
  EXPECT_EQ(b[1], 8u);
  b.push_back(9);
  EXPECT_EQ(b.back(), 9u);
}

}  // namespace
