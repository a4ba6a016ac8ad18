#include "tabulon/core/kept_pages.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "tabulon/core/discard.hpp"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tabulon::core {

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// A stretch of kept pages, one mapping's or what moving some of them away left.
struct Stretch {
  std::uintptr_t begin;
  std::uintptr_t end;
};

void unmap(const Stretch& stretch) noexcept {
  (void)::munmap(reinterpret_cast<void*>(stretch.begin), stretch.end - stretch.begin);
}

// What is unmapped on the discarding thread.
struct Unmapped {
  Unmapped(std::vector<Stretch> from) noexcept : stretches(std::move(from)) {}
  Unmapped(Unmapped&&) noexcept = default;
  Unmapped& operator=(Unmapped&&) = delete;
  ~Unmapped() {
    for (const Stretch& stretch : stretches) unmap(stretch);
  }
  std::vector<Stretch> stretches;
};

struct Kept {
  std::mutex mutex;
  std::vector<Stretch> stretches;  // in the order kept
};

// Never destroyed: pages kept while the program ends go with the process.
Kept& kept() {
  static Kept* const state = new Kept;
  return *state;
}

}  // namespace

void keep_pages(void* at, std::size_t bytes) noexcept {
  const auto begin = reinterpret_cast<std::uintptr_t>(at);
  if (bytes == 0) return;
  const Stretch stretch{begin, begin + bytes};
#ifdef __linux__
  if (begin % kPage == 0 && bytes % kPage == 0) {
    Kept& state = kept();
    std::lock_guard lock(state.mutex);
    try {
      state.stretches.push_back(stretch);
      return;
    } catch (...) {
    }
  }
#endif
  unmap(stretch);
}

std::size_t take_kept_pages(void* data, std::size_t bytes) noexcept {
#ifdef __linux__
  // Below one large page a move saves too little beside the split of a kept large page.
  if (bytes < kHugePage) return 0;
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (at + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t last = (at + bytes) & ~(kPage - 1);
  std::uintptr_t to = first;
  Kept& state = kept();
  std::lock_guard lock(state.mutex);
  // First from where they lie as the storage does within a large page, so that whole large
  // pages move as they are; then, for what is still missing, from any stretch left (its large
  // pages split into small ones, still mapped).
  bool failed = false;
  for (int pass = 0; pass < 2 && !failed && to < last; ++pass) {
    for (std::size_t i = 0; i < state.stretches.size() && to < last;) {
      const Stretch stretch = state.stretches[i];
      const std::uintptr_t from = pass == 0 ? stretch.begin + ((to - stretch.begin) % kHugePage) : stretch.begin;
      if (from >= stretch.end) {
        ++i;
        continue;
      }
      const std::uintptr_t length = std::min(stretch.end - from, last - to);
      void* const moved = ::mremap(reinterpret_cast<void*>(from), length, length, MREMAP_MAYMOVE | MREMAP_FIXED,
                                   reinterpret_cast<void*>(to));
      if (moved == MAP_FAILED) {
        failed = true;  // the rest is mapped by its first writes, as without kept pages
        break;
      }
      to += length;
      // What lies before and after the pages moved stays kept.
      const Stretch before{stretch.begin, from};
      const Stretch after{from + length, stretch.end};
      if (before.end > before.begin) {
        state.stretches[i++] = before;
        if (after.end > after.begin) {
          try {
            state.stretches.insert(state.stretches.begin() + static_cast<std::ptrdiff_t>(i), after);
          } catch (...) {
            unmap(after);
          }
        }
      } else if (after.end > after.begin) {
        state.stretches[i] = after;
      } else {
        state.stretches.erase(state.stretches.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  return to > first ? to - at : 0;
#else
  (void)data;
  (void)bytes;
  return 0;
#endif
}

std::size_t kept_page_bytes() noexcept {
  Kept& state = kept();
  std::lock_guard lock(state.mutex);
  std::size_t bytes = 0;
  for (const Stretch& stretch : state.stretches) bytes += stretch.end - stretch.begin;
  return bytes;
}

void discard_kept_pages() noexcept {
  std::vector<Stretch> stretches;
  {
    Kept& state = kept();
    std::lock_guard lock(state.mutex);
    stretches.swap(state.stretches);
  }
  if (!stretches.empty()) discard_aside(Unmapped(std::move(stretches)));
}

}  // namespace tabulon::core
