// Bytes dropped from every processor's caches once read, for a buffer one thread fills again
// while others read it: the lines a reader's caches still hold make each write of the filling
// thread wait for those copies to be given up, and that thread (the inflater every reader
// waits for) is slowed by it. Lines in no cache are written at memory's pace.
//
//   read_piece(bytes);
//   forget_cached(bytes);   // before the buffer is handed back to be filled again
#pragma once

#include <cstdint>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace tabulon::xlsx {

#if defined(__x86_64__) || defined(__i386__)
namespace cache_lines_detail {
inline constexpr std::uintptr_t kLine = 64;

// The unordered flush, where the processor has it: the ordered one waits for each line in turn.
__attribute__((target("clflushopt"))) inline void flush_unordered(std::uintptr_t first, std::uintptr_t end) {
  for (std::uintptr_t at = first; at < end; at += kLine) _mm_clflushopt(reinterpret_cast<void*>(at));
  _mm_sfence();
}

inline bool has_unordered_flush() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 23)) != 0;
}
}  // namespace cache_lines_detail
#endif

/// Drops the lines of `bytes` from every processor's caches (nothing where the processor has
/// no such instruction).
inline void forget_cached(std::string_view bytes) {
#if defined(__x86_64__) || defined(__i386__)
  using namespace cache_lines_detail;
  static const bool unordered = has_unordered_flush();
  const auto first = reinterpret_cast<std::uintptr_t>(bytes.data()) & ~std::uintptr_t{kLine - 1};
  const auto end = reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size();
  if (unordered) {
    flush_unordered(first, end);
    return;
  }
  for (std::uintptr_t at = first; at < end; at += kLine) _mm_clflush(reinterpret_cast<const void*>(at));
#else
  (void)bytes;
#endif
}

}  // namespace tabulon::xlsx
