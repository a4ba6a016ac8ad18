#include "tabulon/core/heap_arenas.hpp"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <algorithm>
#include <thread>
#include <vector>

#include "tabulon/core/pieces.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tabulon::core {
namespace {

// One arena per processor, at least two; under a limit on the address space, no more than an
// eighth of it in their 64 MB reserves.
TEST(HeapArenas, TheBoundFollowsTheProcessorsAndTheAddressSpace) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  const struct {
    unsigned processors;
    std::optional<std::uint64_t> limit;
    unsigned bound;
  } cases[] = {
      {15, std::nullopt, 15}, {1, std::nullopt, 2},   {4, 4 * kGiB, 4},         {15, 4 * kGiB, 8},
      {64, 4 * kGiB, 8},      {64, 64 * kGiB, 64},    {15, kGiB + kGiB / 2, 3}, {15, kGiB / 4, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(heap_arena_bound(c.processors, c.limit), c.bound) << c.processors << " processors, limit "
                                                                << c.limit.value_or(0);
}

#ifdef __GLIBC__
// The arenas the allocator has made: its report lists one heap element per arena.
std::size_t arena_count() {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* report = open_memstream(&text, &size);
  if (report == nullptr) return 0;
  malloc_info(0, report);
  std::fclose(report);
  const std::string xml(text, size);
  std::free(text);
  std::size_t count = 0;
  for (std::size_t at = xml.find("<heap nr="); at != std::string::npos; at = xml.find("<heap nr=", at + 1)) ++count;
  return count;
}

// Many more threads than processors, all allocating at once, take no more arenas than the bound.
TEST(HeapArenas, ThreadsBeyondTheProcessorsShareArenas) {
  bound_heap_arenas();
  // Arenas earlier tests' threads made stay; the bound only stops new ones.
  const std::size_t bound = std::max<std::size_t>(heap_arena_bound(usable_processors(), std::nullopt), arena_count());
  const std::size_t threads = 4 * bound + 4;
  std::barrier all_allocated(static_cast<std::ptrdiff_t>(threads));
  std::vector<void*> blocks(threads);  // kept where the compiler cannot drop the allocations
  {
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        blocks[t] = std::malloc(1000);
        all_allocated.arrive_and_wait();  // every thread holds its block at once
      });
  }
  for (void* block : blocks) std::free(block);
  EXPECT_LE(arena_count(), bound);
}

// Widening a thread's heap keeps no block: the room is given back to the arena whole.
TEST(HeapArenas, WideningAThreadsHeapHoldsNoMemory) {
  std::jthread([] {
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 100; ++i) widen_thread_heap(std::size_t{4} << 20);
    EXPECT_LT(mallinfo2().uordblks, before + (std::size_t{64} << 10));
  }).join();
}
#endif

}  // namespace
}  // namespace tabulon::core
