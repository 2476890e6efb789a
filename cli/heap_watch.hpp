// Whether the heap has refused exact-linalg a request. The library answers
// too_large both where an entry has no 64-bit pair and where the heap had no
// room for the work; the program tells the two apart by watching the heap:
// malloc, calloc and realloc (under operator new too, which calls malloc)
// are replaced by ones that pass each request on to glibc's own and note a
// refusal. Where that cannot be done (not glibc, or a sanitizer that replaces
// the heap itself) nothing is noted, and heap_refused() stays false.
//
// The replacements are definitions: include this header in one translation
// unit of the program only.
#ifndef EXACT_LINALG_CLI_HEAP_WATCH_HPP
#define EXACT_LINALG_CLI_HEAP_WATCH_HPP

#include <cstddef>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define EXACT_LINALG_CLI_WATCH_HEAP 0
#endif
#endif
#if !defined(EXACT_LINALG_CLI_WATCH_HEAP) && \
    (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
#define EXACT_LINALG_CLI_WATCH_HEAP 0
#endif
#if !defined(EXACT_LINALG_CLI_WATCH_HEAP) && defined(__GLIBC__)
#define EXACT_LINALG_CLI_WATCH_HEAP 1
#endif
#if !defined(EXACT_LINALG_CLI_WATCH_HEAP)
#define EXACT_LINALG_CLI_WATCH_HEAP 0
#endif

namespace exact_linalg_cli::detail {
// Set by the first refused request; never cleared.
inline bool heap_refused_a_request = false;
}  // namespace exact_linalg_cli::detail

#if EXACT_LINALG_CLI_WATCH_HEAP
extern "C" void* __libc_malloc(std::size_t size);                     // NOLINT
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);  // NOLINT
extern "C" void* __libc_realloc(void* p, std::size_t size);           // NOLINT

extern "C" void* malloc(std::size_t size) noexcept {  // NOLINT
  void* const p = __libc_malloc(size);
  if (p == nullptr) exact_linalg_cli::detail::heap_refused_a_request = true;
  return p;
}
extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {  // NOLINT
  void* const p = __libc_calloc(count, size);
  if (p == nullptr) exact_linalg_cli::detail::heap_refused_a_request = true;
  return p;
}
extern "C" void* realloc(void* old, std::size_t size) noexcept {  // NOLINT
  void* const p = __libc_realloc(old, size);
  // realloc(old, 0) frees old and may give nullptr without a refusal.
  if (p == nullptr && size != 0) exact_linalg_cli::detail::heap_refused_a_request = true;
  return p;
}
#endif

namespace exact_linalg_cli {

// Whether the heap has refused a request since the program started.
inline bool heap_refused() { return detail::heap_refused_a_request; }

}  // namespace exact_linalg_cli

#endif  // EXACT_LINALG_CLI_HEAP_WATCH_HPP
