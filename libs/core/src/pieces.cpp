/*
 * Splits an index range into contiguous pieces, runs a callback on them through run_pieces, and
 * rethrows a caught failure once that call has returned. map_pages uses the same split to write a
 * zero into the first byte of each whole page of a buffer, so the buffer must not yet hold data
 * worth keeping.
 */
#include "tabulon/core/pieces.hpp"

#include <algorithm>
#include <exception>
#include <vector>

#include "tabulon/core/worker_pool.hpp"

namespace tabulon::core {

void run_in_pieces(unsigned pieces, std::uint64_t count,
                   const std::function<void(unsigned, std::uint64_t, std::uint64_t)>& work) {
  // Neighbours share a bound, so the ranges leave no gap or overlap: 10 items in 3 pieces give
  // 0-3, 3-6 and 6-10. The product has to fit in 64 bits.
  const auto bound = [&](unsigned piece) { return count * piece / pieces; };
  if (pieces <= 1) {
    work(0, 0, count);
    return;
  }
  // One slot per piece lets the pieces record failures without a lock. If several fail, the
  // lowest-numbered one is rethrown.
  std::vector<std::exception_ptr> failures(pieces);
  const auto guarded = [&](unsigned piece) {
    try {
      work(piece, bound(piece), bound(piece + 1));
    } catch (...) {
      failures[piece] = std::current_exception();
    }
  };
  run_pieces(pieces, pieces, pieces, [&](std::size_t piece) { guarded(static_cast<unsigned>(piece)); });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void map_pages(void* data, std::size_t bytes, unsigned max_pieces) {
  constexpr std::size_t kPage = 4096;
  // Below this a piece's thread costs about what it saves.
  constexpr std::uint64_t kBytesPerPiece = std::uint64_t{4} << 20;
  const unsigned pieces = pieces_for(bytes, kBytesPerPiece, max_pieces);
  // A single piece returns with the buffer untouched.
  if (pieces <= 1) return;
  auto* const first = static_cast<volatile char*>(data);
  const std::size_t pages = bytes / kPage;
  run_in_pieces(pieces, pages, [&](unsigned, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t page = from; page < to; ++page) first[page * kPage] = 0;
  });
}

}  // namespace tabulon::core
