#include "tabulon/core/threads.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace tabulon::core {
namespace {

std::atomic<unsigned> g_work_threads{0};

}  // namespace

unsigned usable_processors() {
  // The machine's count is asked once (each asking reads a system file); the affinity each
  // time, since a process may be moved while it runs.
  static const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  unsigned count = hardware;
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    count = std::min(count, static_cast<unsigned>(CPU_COUNT(&allowed)));
#endif
  return count;
}

unsigned work_threads() {
  const unsigned set = g_work_threads.load(std::memory_order_relaxed);
  return set != 0 ? set : usable_processors();
}

void set_work_threads(unsigned threads) noexcept { g_work_threads.store(threads, std::memory_order_relaxed); }

unsigned threads_for(unsigned asked, unsigned most) { return std::min(asked != 0 ? asked : work_threads(), most); }

unsigned pieces_for(std::uint64_t count, std::uint64_t per_piece, unsigned most) {
  if (per_piece == 0 || count < per_piece) return 1;
  const std::uint64_t threads = std::min(work_threads(), most);
  return static_cast<unsigned>(std::max<std::uint64_t>(1, std::min(count / per_piece, threads)));
}

}  // namespace tabulon::core
