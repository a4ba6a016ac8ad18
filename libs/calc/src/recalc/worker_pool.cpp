#include "worker_pool.hpp"

#include <atomic>

namespace tabulon::calc::detail {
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

PoolLease::PoolLease(unsigned workers) {
  KeptPool& kept = kept_pool();
  bool expected = false;
  if (kept.taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
    shared_ = true;
    if (!kept.pool || kept.asked != workers) {
      kept.pool.reset();
      kept.pool = std::make_unique<WorkerPool>(workers);
      kept.asked = workers;
    }
    pool_ = kept.pool.get();
    return;
  }
  own_ = std::make_unique<WorkerPool>(workers);
  pool_ = own_.get();
}

PoolLease::~PoolLease() {
  if (shared_) kept_pool().taken.store(false, std::memory_order_release);
}

}  // namespace tabulon::calc::detail
