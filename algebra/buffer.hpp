// The engine's work arrays. buffer<T> is the part of std::vector's interface
// the modular methods use, for values that need no constructor to be copied
// or destroyed (words, residues, pivot columns, fractions, cnumbers), in one
// block from malloc, moved to one of twice the room at least to grow. It
// compiles in a fraction of std::vector's time: with it, a file that calls
// rank compiled in 0.8 G fewer instructions (g++ 12 -O2). Memory that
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
  // Values that need no constructor to be copied or destroyed: a block of
  // their bytes holds them.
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
  buffer(buffer&& other) noexcept
      : data_(other.data_), end_(other.end_), room_end_(other.room_end_) {
    other.data_ = other.end_ = other.room_end_ = nullptr;
  }
  // A copy reuses the block it has where that holds the values.
  buffer& operator=(const buffer& other) {
    if (this != &other) {
      end_ = data_;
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
    T* p = data_;
    data_ = other.data_;
    other.data_ = p;
    p = end_;
    end_ = other.end_;
    other.end_ = p;
    p = room_end_;
    room_end_ = other.room_end_;
    other.room_end_ = p;
  }

  T& operator[](std::size_t k) { return data_[k]; }
  const T& operator[](std::size_t k) const { return data_[k]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return end_; }
  const T* begin() const { return data_; }
  const T* end() const { return end_; }
  T& back() { return end_[-1]; }
  const T& back() const { return end_[-1]; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - data_); }
  std::size_t capacity() const { return static_cast<std::size_t>(room_end_ - data_); }
  bool empty() const { return end_ == data_; }

  void push_back(const T& v) {
    if (end_ == room_end_) {
      const T copy = v;  // v may be an element of this buffer
      grow(size() + 1);
      *end_++ = copy;
      return;
    }
    *end_++ = v;
  }
  // The values from first to last, not of this buffer, after its own.
  template <class U>
  void append(const U* first, const U* last) {
    const auto n = static_cast<std::size_t>(last - first);
    grow(size() + n);
    for (std::size_t k = 0; k < n; ++k) end_[k] = static_cast<T>(first[k]);
    end_ += n;
  }
  void pop_back() { --end_; }
  void clear() { end_ = data_; }
  void resize(std::size_t n) { resize(n, T()); }
  void resize(std::size_t n, const T& v) {
    const T copy = v;  // v may be an element of this buffer
    grow(n);
    for (T* at = end_; at < data_ + n; ++at) *at = copy;
    end_ = data_ + n;
  }
  void assign(std::size_t n, const T& v) {
    end_ = data_;  // v's value stays where it is until resize has copied it
    resize(n, v);
  }
  void reserve(std::size_t n) {
    if (n > capacity()) move_to(n);
  }

  friend bool operator==(const buffer& x, const buffer& y) {
    const std::size_t size = x.size();
    if (size != y.size()) return false;
    for (std::size_t k = 0; k < size; ++k) {
      if (!(x.data_[k] == y.data_[k])) return false;
    }
    return true;
  }
  friend bool operator!=(const buffer& x, const buffer& y) { return !(x == y); }
  // Lexicographic, as std::vector's.
  friend bool operator<(const buffer& x, const buffer& y) {
    const std::size_t common = x.size() < y.size() ? x.size() : y.size();
    for (std::size_t k = 0; k < common; ++k) {
      if (x.data_[k] < y.data_[k]) return true;
      if (y.data_[k] < x.data_[k]) return false;
    }
    return x.size() < y.size();
  }

 private:
  // Room for n values, at least twice the room there was and at least 8,
  // so that a buffer grown a value at a time is moved log n times, and a
  // short one once.
  void grow(std::size_t n) {
    const std::size_t room = capacity();
    if (n <= room) return;
    const bool doubles = n - room < room && room <= static_cast<std::size_t>(-1) / 2 / sizeof(T);
    const std::size_t wanted = doubles ? 2 * room : n;
    move_to(wanted < 8 ? 8 : wanted);
  }
  // A block of room for n values, at least size(), holding those.
  void move_to(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t size = this->size();
    data_ = static_cast<T*>(moved_block(data_, size * sizeof(T), n * sizeof(T)));
    end_ = data_ + size;
    room_end_ = data_ + n;
  }

  // Pointers, as std::vector's, rather than counts: a count is a size_t,
  // which a store through a std::uint64_t& may alias, so that every loop
  // up to size() would read it again after each store.
  T* data_ = nullptr;
  T* end_ = nullptr;
  T* room_end_ = nullptr;
};

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_ALGEBRA_BUFFER_HPP
