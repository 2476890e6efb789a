#ifndef EXACT_LINALG_VECTORS_VECTOR_HPP
#define EXACT_LINALG_VECTORS_VECTOR_HPP

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iosfwd>
#include <new>

#include "../complex-numbers/cnumber.hpp"
#include "layout.hpp"
#include "products.hpp"

// A fixed-length sequence of exact complex entries in a heap block of its own.
//
// No two vectors share a block: copying and assignment copy the entries into
// a fresh block. get_entry and set_entry are checked (out of range, a read
// gives 0 + 0i and a write does nothing), and so is the read-only
// operator[] of a const vector; the writable operator[] is unchecked. A
// negative length, or a block the heap cannot supply, gives an empty vector
// (length 0, no block), which is an empty range. A record of all-zero bytes
// is a valid empty vector. Nothing throws.
class vector {
 public:
  explicit vector(long long length) { allocate(length); }
  vector(const vector& v) { copy_from(v); }
  vector(vector&& v) noexcept : dimention(v.dimention), entries(v.entries) {
    v.dimention = 0;
    v.entries = nullptr;
  }
  ~vector() { release(); }

  long long get_dimention() const { return dimention; }
  long long size() const { return dimention; }
  cnumber* get_entries() const { return entries; }

  // The entries as a range, for range-for and the standard algorithms.
  cnumber* begin() { return entries; }
  cnumber* end() { return entries + dimention; }
  const cnumber* begin() const { return entries; }
  const cnumber* end() const { return entries + dimention; }

  cnumber get_entry(long long index) const {
    if (index < 0 || index >= dimention) return cnumber(0, 0);
    return entries[index];
  }
  // cppcheck-suppress passedByValue ; a small trivially copied value
  void set_entry(long long index, cnumber z) {
    if (index < 0 || index >= dimention) return;
    entries[index] = z;
  }

  // Unchecked, as documented: the caller keeps 0 <= index < dimention.
  cnumber& operator[](long long index) {
    // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.UndefReturn): unchecked
    return entries[index];
  }
  // Checked: 0 + 0i out of range, so that a copy the heap refused (an empty
  // vector) still answers every read.
  const cnumber operator[](long long index) const { return get_entry(index); }

  // Entrywise; the result has the longer length, the shorter vector's
  // missing entries read as 0.
  const vector operator+(const vector& v) const { return combine(v, false); }
  const vector operator-(const vector& v) const { return combine(v, true); }
  // Every entry times z.
  // cppcheck-suppress passedByValue ; a small trivially copied value
  const vector operator*(cnumber z) const {
    vector result(dimention);
    for (long long index = 0; index < result.dimention; ++index) {
      result.entries[index] = entries[index] * z;
    }
    return result;
  }

  // Takes the source's length and a copy of its entries.
  void operator=(const vector& v) {
    if (&v == this) return;
    release();
    copy_from(v);
  }
  // Takes the source's block and leaves the source empty.
  void operator=(vector&& v) noexcept {
    if (&v == this) return;
    release();
    dimention = v.dimention;
    entries = v.entries;
    v.dimention = 0;
    v.entries = nullptr;
  }

  void operator+=(const vector& v) { *this = combine(v, false); }
  void operator-=(const vector& v) { *this = combine(v, true); }
  // cppcheck-suppress passedByValue ; a small trivially copied value
  void operator*=(cnumber z) {
    for (cnumber& e : *this) e = e * z;
  }

  // Same length and every entry equal.
  bool operator==(const vector& v) const {
    if (dimention != v.dimention) return false;
    for (long long index = 0; index < dimention; ++index) {
      if (entries[index] != v.entries[index]) return false;
    }
    return true;
  }
  bool operator!=(const vector& v) const { return !(*this == v); }

  // The Hermitian inner product: the sum of conj(v_k) * w_k, exact whenever
  // a part has a 64-bit pair (the sum is carried wide and reduced once),
  // else 1/0 in that part; vectors of different lengths give 1/0 in both.
  friend cnumber dot(const vector& v, const vector& w) {
    const fraction none(1, 0);
    if (v.dimention != w.dimention) return cnumber(none, none);
    return exact_linalg::detail::sum_of_products(
        v.dimention, [&v](long long k) { return v.entries[k]; },
        [&w](long long k) { return w.entries[k]; }, true);
  }

  // The vector as one row of the boxed layout: "| 1 |  | -i |"; an empty
  // vector writes nothing.
  template <class Traits>
  friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& os,
                                                      const vector& v) {
    os.width(0);
    if (v.dimention == 0) return os;
    os << '|';
    exact_linalg::detail::write_cells(os, v.dimention, [&v](long long k) { return v.entries[k]; });
    return os;
  }

 private:
  // Leaves the vector with `count` entries of 0 + 0i, or empty when count is
  // negative or the heap has no block for it.
  void allocate(long long count) {
    dimention = 0;
    entries = nullptr;
    // No heap block can be larger than PTRDIFF_MAX bytes.
    if (count <= 0 || static_cast<unsigned long long>(count) > PTRDIFF_MAX / sizeof(cnumber))
      return;
    // malloc, not calloc: 0 + 0i is not all-zero bytes (its denominators are
    // 1), and glibc's calloc bypasses the per-thread cache that malloc and
    // free of small blocks go through.
    void* block = std::malloc(static_cast<std::size_t>(count) * sizeof(cnumber));
    if (block == nullptr) return;
    entries = static_cast<cnumber*>(block);
    dimention = count;
    for (long long index = 0; index < dimention; ++index) new (entries + index) cnumber(0, 0);
  }

  void copy_from(const vector& v) {
    allocate(v.dimention);
    for (long long index = 0; index < dimention; ++index) entries[index] = v.entries[index];
  }

  vector combine(const vector& v, bool subtract) const {
    vector result(dimention > v.dimention ? dimention : v.dimention);
    for (long long index = 0; index < result.dimention; ++index) {
      const cnumber a = get_entry(index);
      const cnumber b = v.get_entry(index);
      result.entries[index] = subtract ? a - b : a + b;
    }
    return result;
  }

  void release() {
    dimention = 0;
    std::free(entries);
    entries = nullptr;
  }

  long long dimention = 0;
  cnumber* entries = nullptr;
};

// Also for qualified names.
cnumber dot(const vector& v, const vector& w);

#endif  // EXACT_LINALG_VECTORS_VECTOR_HPP
