#include "tabulon/core/heap_arenas.hpp"

#include <algorithm>

#include "tabulon/core/pieces.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tabulon::core {

void bound_heap_arenas() noexcept {
#ifdef __GLIBC__
  // A thread past the bound takes an arena another holds but is not using at that moment.
  mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, usable_processors())));
#endif
}

}  // namespace tabulon::core
