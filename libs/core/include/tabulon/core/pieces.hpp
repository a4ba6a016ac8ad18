// Long read-only passes cut into pieces run side by side on threads of their own.
#pragma once

#include <cstdint>
#include <functional>

namespace tabulon::core {

// How many pieces `count` items make at `per_piece` each, at most `max_pieces` and at most
// the machine's threads; 1 when the pass is too short for a thread to pay.
unsigned piece_count(std::uint64_t count, std::uint64_t per_piece, unsigned max_pieces);

// Calls `work(piece, from, to)` for each of `pieces` even slices of [0, count): piece 0 on
// the calling thread, the others on threads started for them (or here, when none can be
// had). Returns once every piece is done; the first exception a piece threw is rethrown.
void run_in_pieces(unsigned pieces, std::uint64_t count,
                   const std::function<void(unsigned, std::uint64_t, std::uint64_t)>& work);

}  // namespace tabulon::core
