// Long read-only passes cut into pieces run side by side on threads of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tabulon::core {

// The processors this process may run on: the machine's, or fewer where it is held to some
// (its affinity, as a container or `taskset` sets it). Threads past them only take turns.
[[nodiscard]] unsigned usable_processors();

// How many pieces `count` items make at `per_piece` each, at most `max_pieces` and at most
// the processors this process may run on; 1 when the pass is too short for a thread to pay.
unsigned piece_count(std::uint64_t count, std::uint64_t per_piece, unsigned max_pieces);

// Calls `work(piece, from, to)` for each of `pieces` even slices of [0, count): piece 0 on
// the calling thread, the others on threads started for them (or here, when none can be
// had). Returns once every piece is done; the first exception a piece threw is rethrown.
void run_in_pieces(unsigned pieces, std::uint64_t count,
                   const std::function<void(unsigned, std::uint64_t, std::uint64_t)>& work);

// Writes a byte of each memory page of the storage [data, data + bytes) in up to `max_pieces`
// pieces side by side, so that a buffer of millions of cells about to be filled on one thread
// finds its pages mapped: mapping fresh pages is most of what its first fill costs. The
// storage must hold no object yet; a buffer of a few megabytes is left alone.
void map_pages(void* data, std::size_t bytes, unsigned max_pieces);

}  // namespace tabulon::core
