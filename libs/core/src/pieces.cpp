#include "tabulon/core/pieces.hpp"

#include <algorithm>

#include "tabulon/core/worker_pool.hpp"

namespace tabulon::core {

void run_in_pieces(unsigned pieces, std::uint64_t count,
                   const std::function<void(unsigned, std::uint64_t, std::uint64_t)>& work) {
  const auto bound = [&](unsigned piece) { return count * piece / pieces; };
  if (pieces <= 1) {
    work(0, 0, count);
    return;
  }
  PoolLease pool(pieces);
  pool.run_each(pieces, [&](std::size_t piece) {
    const auto at = static_cast<unsigned>(piece);
    work(at, bound(at), bound(at + 1));
  });
}

void map_pages(void* data, std::size_t bytes, unsigned max_pieces) {
  constexpr std::size_t kPage = 4096;
  // Below this a piece's thread costs about what it saves.
  constexpr std::uint64_t kBytesPerPiece = std::uint64_t{4} << 20;
  const unsigned pieces = std::min(max_pieces, pieces_for(bytes, kBytesPerPiece));
  if (pieces <= 1) return;
  auto* const first = static_cast<volatile char*>(data);
  const std::size_t pages = bytes / kPage;
  run_in_pieces(pieces, pages, [&](unsigned, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t page = from; page < to; ++page) first[page * kPage] = 0;
  });
}

}  // namespace tabulon::core
