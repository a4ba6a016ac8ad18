#include "tabulon/core/pieces.hpp"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace tabulon::core {

unsigned usable_processors() {
  unsigned count = std::max(1u, std::thread::hardware_concurrency());
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    count = std::min(count, static_cast<unsigned>(CPU_COUNT(&allowed)));
#endif
  return count;
}

unsigned piece_count(std::uint64_t count, std::uint64_t per_piece, unsigned max_pieces) {
  if (per_piece == 0 || count < per_piece) return 1;
  const std::uint64_t usable = usable_processors();
  return static_cast<unsigned>(std::max<std::uint64_t>(1, std::min({count / per_piece, usable, std::uint64_t{max_pieces}})));
}

void run_in_pieces(unsigned pieces, std::uint64_t count,
                   const std::function<void(unsigned, std::uint64_t, std::uint64_t)>& work) {
  const auto bound = [&](unsigned piece) { return count * piece / pieces; };
  if (pieces <= 1) {
    work(0, 0, count);
    return;
  }
  std::vector<std::exception_ptr> failures(pieces);
  const auto guarded = [&](unsigned piece) {
    try {
      work(piece, bound(piece), bound(piece + 1));
    } catch (...) {
      failures[piece] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> workers;
    workers.reserve(pieces - 1);
    for (unsigned piece = 1; piece < pieces; ++piece) {
      try {
        workers.emplace_back(guarded, piece);
      } catch (const std::system_error&) {
        guarded(piece);  // no thread to be had: this piece here
      }
    }
    guarded(0);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void map_pages(void* data, std::size_t bytes, unsigned max_pieces) {
  constexpr std::size_t kPage = 4096;
  // Below this a piece's thread costs about what it saves.
  constexpr std::uint64_t kBytesPerPiece = std::uint64_t{4} << 20;
  const unsigned pieces = piece_count(bytes, kBytesPerPiece, max_pieces);
  if (pieces <= 1) return;
  auto* const first = static_cast<volatile char*>(data);
  const std::size_t pages = bytes / kPage;
  run_in_pieces(pieces, pages, [&](unsigned, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t page = from; page < to; ++page) first[page * kPage] = 0;
  });
}

}  // namespace tabulon::core
