#include "tabulon/core/heap_arenas.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "tabulon/core/pieces.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tabulon::core {

unsigned heap_arena_bound(unsigned processors, std::optional<std::uint64_t> address_space) noexcept {
  unsigned bound = std::max(2u, processors);
  if (address_space) {
    constexpr std::uint64_t kArenaReserve = std::uint64_t{64} << 20;
    const std::uint64_t fit = *address_space / 8 / kArenaReserve;
    bound = static_cast<unsigned>(std::clamp<std::uint64_t>(fit, 2, bound));
  }
  return bound;
}

void bound_heap_arenas() noexcept {
#ifdef __GLIBC__
  std::optional<std::uint64_t> address_space;
  if (rlimit limit{}; getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    address_space = static_cast<std::uint64_t>(limit.rlim_cur);
  // A thread past the bound takes an arena another holds but is not using at that moment.
  mallopt(M_ARENA_MAX, static_cast<int>(heap_arena_bound(usable_processors(), address_space)));
#endif
}

void widen_thread_heap(std::size_t bytes) noexcept {
  // Blocks below the size the allocator maps on their own, so they come from the arena; the
  // first freed leave their room between the others, the last gives it all back to the top
  // at once (one trim, which keeps the room).
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  std::array<void*, 64> blocks{};
  const std::size_t count = std::min(blocks.size(), bytes / kBlock);
  for (std::size_t i = 0; i < count; ++i) blocks[i] = std::malloc(kBlock);
  for (std::size_t i = 0; i < count; ++i) std::free(blocks[i]);
}

}  // namespace tabulon::core
