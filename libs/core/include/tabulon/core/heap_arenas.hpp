// The allocator's arenas, bounded once at program start.
#pragma once

#include <cstdint>
#include <optional>

namespace tabulon::core {

// Holds the allocator to one arena per processor this process may use (at least two). Each
// arena reserves 64 MB of address space, and by default a thread that finds every arena taken
// makes another, up to eight per processor: a save or read that starts its helpers beside the
// window's own threads then needs a gigabyte of address space for no gain, as no more threads
// than processors run at once. Under a limit on the address space (`ulimit -v`) the arenas
// take at most an eighth of it, since their reserves alone grow with the processors past what
// a large file's save needs. Call before any thread starts.
void bound_heap_arenas() noexcept;

/// The arenas `bound_heap_arenas` allows for this many processors under this address-space
/// limit in bytes (none: unlimited).
[[nodiscard]] unsigned heap_arena_bound(unsigned processors, std::optional<std::uint64_t> address_space) noexcept;

}  // namespace tabulon::core
