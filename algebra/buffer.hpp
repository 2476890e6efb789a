// The engine's work arrays. buffer<T> is the part of std::vector's interface
// the modular methods use, for values that need no constructor to be copied
// or destroyed (words, residues, pivot columns, fractions, cnumbers), in one
// block from malloc, moved to one of twice the room at least to grow. It
// compiles in a fraction of std::vector's time: with it, a file that calls
// rank compiled in 0.9 G fewer instructions (g++ 12 -O2). Memory that
// cannot be had throws std::bad_alloc, as std::vector's would; nothing else
// throws.
#ifndef EXACT_LINALG_ALGEBRA_BUFFER_HPP
#define EXACT_LINALG_ALGEBRA_BUFFER_HPP

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

namespace exact_linalg::detail {

// A new block of `bytes` holding the first `used` of `block` (null, or from
// malloc), which is freed: a new one rather than realloc's, which would
// bypass the allocator's per-thread cache of small blocks (a tenth slower on
// the sparse rank at 16 x 16). One function for every buffer's type.
inline void* moved_block(void* block, std::size_t used, std::size_t bytes) {
  void* const moved = std::malloc(bytes);
  if (moved == nullptr) throw std::bad_alloc();
  if (block != nullptr) {
    std::memcpy(moved, block, used);
    std::free(block);
  }
  return moved;
}

template <class T>
class buffer {
  static_assert(std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "a buffer moves its values with memcpy and never destroys them");

 public:
  using value_type = T;

  buffer() noexcept = default;
  explicit buffer(std::size_t n) : buffer(n, T()) {}
  buffer(std::size_t n, const T& v) { assign(n, v); }
  // The values from first to last, each converted to T.
  template <class U>
  buffer(const U* first, const U* last) {
    append(first, last);
  }
  buffer(std::initializer_list<T> values) : buffer(values.begin(), values.end()) {}
  buffer(const buffer& other) : buffer(other.begin(), other.end()) {}
  buffer(buffer&& other) noexcept : data_(other.data_), size_(other.size_), room_(other.room_) {
    other.data_ = nullptr;
    other.size_ = other.room_ = 0;
  }
  // A copy reuses the block it has where that holds the values.
  buffer& operator=(const buffer& other) {
    if (this != &other) {
      size_ = 0;
      append(other.begin(), other.end());
    }
    return *this;
  }
  buffer& operator=(buffer&& other) noexcept {
    swap(other);
    return *this;
  }
  ~buffer() { std::free(data_); }

  void swap(buffer& other) noexcept {
    T* const d = data_;
    data_ = other.data_;
    other.data_ = d;
    std::size_t s = size_;
    size_ = other.size_;
    other.size_ = s;
    s = room_;
    room_ = other.room_;
    other.room_ = s;
  }

  T& operator[](std::size_t k) { return data_[k]; }
  const T& operator[](std::size_t k) const { return data_[k]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return room_; }
  bool empty() const { return size_ == 0; }

  void push_back(const T& v) {
    if (size_ == room_) {
      const T copy = v;  // v may be an element of this buffer
      grow(size_ + 1);
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = v;
  }
  // The values from first to last, not of this buffer, after its own.
  template <class U>
  void append(const U* first, const U* last) {
    const auto n = static_cast<std::size_t>(last - first);
    grow(size_ + n);
    for (std::size_t k = 0; k < n; ++k) data_[size_ + k] = static_cast<T>(first[k]);
    size_ += n;
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  void resize(std::size_t n) { resize(n, T()); }
  void resize(std::size_t n, const T& v) {
    const T copy = v;  // v may be an element of this buffer
    grow(n);
    for (std::size_t k = size_; k < n; ++k) data_[k] = copy;
    size_ = n;
  }
  void assign(std::size_t n, const T& v) {
    const T copy = v;
    size_ = 0;
    resize(n, copy);
  }
  void reserve(std::size_t n) {
    if (n > room_) move_to(n);
  }

  friend bool operator==(const buffer& x, const buffer& y) {
    if (x.size_ != y.size_) return false;
    for (std::size_t k = 0; k < x.size_; ++k) {
      if (!(x.data_[k] == y.data_[k])) return false;
    }
    return true;
  }
  friend bool operator!=(const buffer& x, const buffer& y) { return !(x == y); }
  // Lexicographic, as std::vector's.
  friend bool operator<(const buffer& x, const buffer& y) {
    const std::size_t common = x.size_ < y.size_ ? x.size_ : y.size_;
    for (std::size_t k = 0; k < common; ++k) {
      if (x.data_[k] < y.data_[k]) return true;
      if (y.data_[k] < x.data_[k]) return false;
    }
    return x.size_ < y.size_;
  }

 private:
  // Room for n values, at least twice the room there was and at least 8,
  // so that a buffer grown a value at a time is moved log n times, and a
  // short one once.
  void grow(std::size_t n) {
    if (n <= room_) return;
    const bool doubles = n - room_ < room_ && room_ <= static_cast<std::size_t>(-1) / 2 / sizeof(T);
    const std::size_t room = doubles ? 2 * room_ : n;
    move_to(room < 8 ? 8 : room);
  }
  // A block of room for n > size_ values, holding the first size_.
  void move_to(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    data_ = static_cast<T*>(moved_block(data_, size_ * sizeof(T), n * sizeof(T)));
    room_ = n;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t room_ = 0;
};

// An array of the values of a ring: a buffer where they need no
// constructor, std::vector for the wide integers, whose copies read only
// the words in use.
template <class T>
using work_array = std::conditional_t<std::is_trivially_copy_constructible_v<T> &&
                                          std::is_trivially_destructible_v<T>,
                                      buffer<T>, std::vector<T>>;

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_BUFFER_HPP
