// The allocator's arenas, bounded once at program start.
#pragma once

#include <cstddef>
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

/// Gives the calling thread's arena room for about `bytes` of small blocks at once, ahead of
/// a job that makes many (a piece of a read building its cells). An arena other than the
/// main one grows a page at a time, each step a call that every thread of the process takes
/// in turn: on 15 threads reading a sheet's pieces most of their time went to waiting there.
/// The room, once given, stays given to the arena, though the pages are handed back until used.
void widen_thread_heap(std::size_t bytes) noexcept;

/// The arenas `bound_heap_arenas` allows for this many processors under this address-space
/// limit in bytes (none: unlimited).
[[nodiscard]] unsigned heap_arena_bound(unsigned processors, std::optional<std::uint64_t> address_space) noexcept;

}  // namespace tabulon::core
