// Long read-only passes cut into pieces (as many as `pieces_for` gives) run side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "tabulon/core/threads.hpp"

namespace tabulon::core {

// Calls `work(piece, from, to)` for each of `pieces` even slices of [0, count) on the pool,
// the calling thread taking part (and taking every piece no worker has begun). Returns once
// every piece is done; the first exception a piece threw is rethrown.
void run_in_pieces(unsigned pieces, std::uint64_t count,
                   const std::function<void(unsigned, std::uint64_t, std::uint64_t)>& work);

// Writes a byte of each memory page of the storage [data, data + bytes) in up to `max_pieces`
// pieces side by side, so that a buffer of millions of cells about to be filled on one thread
// finds its pages mapped: mapping fresh pages is most of what its first fill costs. The
// storage must hold no object yet; a buffer of a few megabytes is left alone.
void map_pages(void* data, std::size_t bytes, unsigned max_pieces);

}  // namespace tabulon::core
