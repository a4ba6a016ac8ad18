// Replaces the global allocation functions with counting ones: each block carries its size
// in a header so that deletion can subtract it (an aligned one is counted by its usable size).
#include "alloc_counter.hpp"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> g_allocated{0};
std::atomic<std::uint64_t> g_blocks{0};
std::atomic<std::int64_t> g_live_blocks{0};
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Each thread sums its own changes and adds them to the shared counters once they pass a
// threshold: shared counters touched at every allocation serialise the threads of a parallel
// recalculation and would measure the counter, not the program. Readings include the
// reading thread's own sums, so a single-threaded count stays exact; other threads' may lag
// by less than the threshold each, and so may the peak.
constexpr std::int64_t kFlushBytes = 64 * 1024;

struct Pending {
  std::uint64_t allocated = 0;
  std::uint64_t blocks = 0;
  std::int64_t live = 0;
  std::int64_t live_blocks = 0;
  bool direct = false;  // set once the thread's guard is gone: count straight into the totals
};
thread_local Pending t_pending;  // trivially destructible: usable until the thread ends

void raise_peak(std::int64_t live) {
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

void flush(Pending& p) {
  g_allocated.fetch_add(p.allocated, std::memory_order_relaxed);
  g_blocks.fetch_add(p.blocks, std::memory_order_relaxed);
  g_live_blocks.fetch_add(p.live_blocks, std::memory_order_relaxed);
  raise_peak(g_live.fetch_add(p.live, std::memory_order_relaxed) + p.live);
  p.allocated = 0;
  p.blocks = 0;
  p.live = 0;
  p.live_blocks = 0;
}

struct FlushAtExit {
  ~FlushAtExit() {
    flush(t_pending);
    t_pending.direct = true;
  }
};
thread_local FlushAtExit t_flush_at_exit;

// `bytes` is negative for a block returned.
void count(std::int64_t bytes, bool allocated) {
  Pending& p = t_pending;
  if (allocated) {
    p.allocated += static_cast<std::uint64_t>(bytes);
    ++p.blocks;
  }
  p.live_blocks += allocated ? 1 : -1;
  p.live += bytes;
  if (p.direct || p.live >= kFlushBytes || p.live <= -kFlushBytes || p.allocated >= kFlushBytes) {
    (void)&t_flush_at_exit;  // constructs the guard on the thread's first flush
    flush(p);
  }
}

void* counted_alloc(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  count(static_cast<std::int64_t>(size), true);
  return static_cast<char*>(block) + kHeader;
}

void counted_free(void* ptr) noexcept {
  if (ptr == nullptr) return;
  void* block = static_cast<char*>(ptr) - kHeader;
  count(-static_cast<std::int64_t>(*static_cast<std::size_t*>(block)), false);
  std::free(block);
}

// A block asked for at an alignment of its own (huge-page buffers, over-aligned types) has no
// room for a header before it: it is counted by the size the allocator gives it, when it is
// made and when it is freed alike. Made as the library's own aligned allocation makes it (the
// size rounded up to the alignment), so the allocator behaves as it does without the counter.
void* counted_aligned_alloc(std::size_t size, std::align_val_t align) {
  const auto alignment = std::max(static_cast<std::size_t>(align), sizeof(void*));
  const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) & ~(alignment - 1);
  void* block = std::aligned_alloc(alignment, rounded);
  if (block == nullptr) throw std::bad_alloc();
  count(static_cast<std::int64_t>(::malloc_usable_size(block)), true);
  return block;
}

void counted_aligned_free(void* ptr) noexcept {
  if (ptr == nullptr) return;
  count(-static_cast<std::int64_t>(::malloc_usable_size(ptr)), false);
  std::free(ptr);
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new(std::size_t size, std::align_val_t align) { return counted_aligned_alloc(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return counted_aligned_alloc(size, align); }
void operator delete(void* ptr, std::align_val_t) noexcept { counted_aligned_free(ptr); }
void operator delete[](void* ptr, std::align_val_t) noexcept { counted_aligned_free(ptr); }
void operator delete(void* ptr, std::size_t, std::align_val_t) noexcept { counted_aligned_free(ptr); }
void operator delete[](void* ptr, std::size_t, std::align_val_t) noexcept { counted_aligned_free(ptr); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* ptr) noexcept { counted_free(ptr); }
void operator delete[](void* ptr) noexcept { counted_free(ptr); }
void operator delete(void* ptr, std::size_t) noexcept { counted_free(ptr); }
void operator delete[](void* ptr, std::size_t) noexcept { counted_free(ptr); }

namespace tabulon::bench {

std::uint64_t allocated_bytes() noexcept {
  return g_allocated.load(std::memory_order_relaxed) + t_pending.allocated;
}
std::uint64_t allocation_count() noexcept { return g_blocks.load(std::memory_order_relaxed) + t_pending.blocks; }
std::int64_t live_allocations() noexcept {
  return g_live_blocks.load(std::memory_order_relaxed) + t_pending.live_blocks;
}
std::int64_t live_bytes() noexcept { return g_live.load(std::memory_order_relaxed) + t_pending.live; }
std::int64_t peak_live_bytes() noexcept { return std::max(g_peak.load(std::memory_order_relaxed), live_bytes()); }

std::int64_t restart_peak() noexcept {
  const std::int64_t live = live_bytes();
  g_peak.store(live, std::memory_order_relaxed);
  return live;
}

}  // namespace tabulon::bench
