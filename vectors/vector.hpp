#ifndef EXACT_LINALG_VECTORS_VECTOR_HPP
#define EXACT_LINALG_VECTORS_VECTOR_HPP

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "../complex-numbers/cnumber.hpp"
#include "../fractions/wide_integer.hpp"
#include "layout.hpp"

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
    cnumber sum(0, 0);
    bool finite = true;
    for (long long k = 0; k < v.dimention; ++k) {
      sum += v.entries[k].conjugate() * w.entries[k];
      finite = finite && v.entries[k].has_value() && w.entries[k].has_value();
    }
    if (sum.has_value() || !finite) return sum;
    // Some partial sum or product left 64 bits: the whole sum again, wide.
    fraction real = sum.get_r();
    fraction imag = sum.get_i();
    if (!real.has_value()) real = wide_dot(v, w, false);
    if (!imag.has_value()) imag = wide_dot(v, w, true);
    return cnumber(real, imag);
  }

  // The vector as one row of the boxed layout: "| 1 |  | -i |"; an empty
  // vector writes nothing.
  friend std::ostream& operator<<(std::ostream& os, const vector& v) {
    os.width(0);
    if (v.dimention == 0) return os;
    os << '|';
    exact_linalg::detail::write_cells(os, v.dimention, [&v](long long k) { return v.entries[k]; });
    return os;
  }

 private:
  // Wide enough for the running sums of many products of 64-bit parts; a sum
  // beyond it is 1/0.
  using wide_value = exact_linalg::detail::wide_rational<16>;

  using parts = exact_linalg::detail::fraction_parts;

  static wide_value wide(const fraction& q) {
    return wide_value::of(parts::negative(q), parts::num(q), parts::den(q));
  }

  // The real part (or the imaginary one) of dot(v, w), summed wide: the sum
  // of p r + q s (or of p s - q r) for v_k = p + qi, w_k = r + si.
  static fraction wide_dot(const vector& v, const vector& w, bool imaginary) {
    bool whole = true;
    for (long long k = 0; k < v.dimention && whole; ++k) {
      whole = parts::den(v.entries[k].get_r()) == 1 && parts::den(v.entries[k].get_i()) == 1 &&
              parts::den(w.entries[k].get_r()) == 1 && parts::den(w.entries[k].get_i()) == 1;
    }
    if (whole) return whole_dot(v, w, imaginary);
    wide_value sum;
    for (long long k = 0; k < v.dimention && sum.ok; ++k) {
      const wide_value p = wide(v.entries[k].get_r());
      const wide_value q = wide(v.entries[k].get_i());
      const wide_value r = wide(w.entries[k].get_r());
      const wide_value s = wide(w.entries[k].get_i());
      sum = imaginary ? sum + (p * s - q * r) : sum + (p * r + q * s);
    }
    if (!sum.ok || !sum.num.fits_64() || !sum.den.fits_64()) return fraction(1, 0);
    return parts::make(sum.negative, sum.num.limb[0], sum.den.limb[0]);
  }

  // wide_dot for whole entries: the positive and the negative products
  // summed apart in 192 bits, which hold 2^64 products of 2^126 each.
  static fraction whole_dot(const vector& v, const vector& w, bool imaginary) {
    using sum_type = exact_linalg::detail::wide_uint<3>;
    sum_type positive;
    sum_type negative;
    const auto add = [&](const fraction& a, const fraction& b, bool subtract) {
      const auto product =
          sum_type::from(static_cast<exact_linalg::detail::uint128>(parts::num(a)) * parts::num(b));
      sum_type& into = (parts::negative(a) != parts::negative(b)) != subtract ? negative : positive;
      ::exact_linalg::detail::add_to(into, product);
    };
    for (long long k = 0; k < v.dimention; ++k) {
      const fraction& p = v.entries[k].get_r();
      const fraction& q = v.entries[k].get_i();
      const fraction& r = w.entries[k].get_r();
      const fraction& s = w.entries[k].get_i();
      add(p, imaginary ? s : r, false);
      add(q, imaginary ? r : s, imaginary);
    }
    const bool below = positive < negative;
    const sum_type total = below ? negative - positive : positive - negative;
    if (!total.fits_64()) return fraction(1, 0);
    return parts::make(below, total.limb[0], 1);
  }

  // Leaves the vector with `count` entries of 0 + 0i, or empty when count is
  // negative or the heap has no block for it.
  void allocate(long long count) {
    dimention = 0;
    entries = nullptr;
    // No heap block can be larger than PTRDIFF_MAX bytes.
    if (count <= 0 || static_cast<unsigned long long>(count) > PTRDIFF_MAX / sizeof(cnumber))
      return;
    void* block = std::calloc(static_cast<std::size_t>(count), sizeof(cnumber));
    if (block == nullptr) return;
    entries = static_cast<cnumber*>(block);
    dimention = count;
    for (long long index = 0; index < dimention; ++index) set_entry(index, cnumber(0, 0));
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

#endif  // EXACT_LINALG_VECTORS_VECTOR_HPP
