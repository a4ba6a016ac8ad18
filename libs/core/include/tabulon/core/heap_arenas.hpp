// The allocator's arenas, bounded once at program start.
#pragma once

namespace tabulon::core {

// Holds the allocator to one arena per processor this process may use (at least two). Each
// arena reserves 64 MB of address space, and by default a thread that finds every arena taken
// makes another, up to eight per processor: a save or read that starts its helpers beside the
// window's own threads then needs a gigabyte of address space for no gain, as no more threads
// than processors run at once. Call before any thread starts.
void bound_heap_arenas() noexcept;

}  // namespace tabulon::core
