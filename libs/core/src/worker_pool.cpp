#include "tabulon/core/worker_pool.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tabulon::core {
namespace {

struct KeptPool {
  std::atomic<bool> taken{false};
  std::unique_ptr<WorkerPool> pool;
  unsigned asked = 0;  // the workers it was made for; the system may have given fewer
};

// Never destroyed: its threads wait on their condition at exit, and a recalculation still
// running on another thread then cannot find it gone.
KeptPool& kept_pool() {
  static KeptPool* const kept = new KeptPool;
  return *kept;
}

}  // namespace

PoolLease::PoolLease(unsigned workers) : workers_(std::max(workers, 1u)) {
  KeptPool& kept = kept_pool();
  bool expected = false;
  if (kept.taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
    shared_ = true;
    if (!kept.pool) {
      kept.pool = std::make_unique<WorkerPool>(workers_);
      kept.asked = workers_;
    } else if (kept.asked < workers_) {
      kept.pool->grow(workers_);  // its threads kept, more beside them
      kept.asked = workers_;
    }
    pool_ = kept.pool.get();
    return;
  }
  own_ = std::make_unique<WorkerPool>(workers_);
  pool_ = own_.get();
}

PoolLease::~PoolLease() {
  if (shared_) kept_pool().taken.store(false, std::memory_order_release);
}

void PoolLease::run_each(std::size_t count, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::exception_ptr failure;  // the first, under `mutex`
  run_shares([&](unsigned) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      if (failed.load(std::memory_order_relaxed)) continue;
      // An exception must not leave a worker, which would end the program.
      try {
        job(i);
      } catch (...) {
        const std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        failed.store(true, std::memory_order_relaxed);
      }
    }
  });
  if (failure) std::rethrow_exception(failure);
}

void advise_huge_pages(void* data, std::size_t bytes) noexcept {
#ifdef __linux__
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (at + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (at + bytes) & ~(kHuge - 1);
  // Refused (no such pages, an older system): the small pages serve as before.
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void touch_pages(void* data, std::size_t bytes, unsigned threads) {
  constexpr std::size_t kPage = 4096;
  // Below a few megabytes the workers' wake-up costs about what they save.
  constexpr std::size_t kBytesPerThread = std::size_t{2} << 20;
  const auto active = static_cast<unsigned>(std::min<std::size_t>(threads, bytes / kBytesPerThread));
  if (active <= 1) return;
  advise_huge_pages(data, bytes);
  auto* const first = static_cast<volatile char*>(data);
  const std::size_t pages = bytes / kPage;
  const std::size_t count = std::size_t{active} * 4;
  run_pieces(threads, active, count, [&](std::size_t i) {
    const std::size_t end = pages * (i + 1) / count;
    for (std::size_t page = pages * i / count; page < end; ++page) first[page * kPage] = 0;
  });
}

}  // namespace tabulon::core
