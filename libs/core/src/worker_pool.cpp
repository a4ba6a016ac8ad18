#include "tabulon/core/worker_pool.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "tabulon/core/kept_pages.hpp"

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tabulon::core {
namespace {

struct KeptPool {
  std::atomic<bool> taken{false};
  std::unique_ptr<WorkerPool> pool;
  unsigned asked = 0;  // the workers it was made for; the system may have given fewer
};

// Never destroyed: its threads wait on their bells at exit, and a recalculation still
// running on another thread then cannot find it gone.
KeptPool& kept_pool() {
  static KeptPool* const kept = new KeptPool;
  return *kept;
}

#ifdef __linux__
// The kernel's `struct sched_attr` as far as its first published size (its header clashes
// with the C library's `sched_param`).
struct SchedAttr {
  std::uint32_t size;
  std::uint32_t sched_policy;
  std::uint64_t sched_flags;
  std::int32_t sched_nice;
  std::uint32_t sched_priority;
  std::uint64_t sched_runtime;
  std::uint64_t sched_deadline;
  std::uint64_t sched_period;
};
#endif

// The slice the pool's threads ask of the scheduler, the shortest it grants. With a
// low-priority program running on every processor none looks idle, so a woken worker is put
// where it last ran or where its waker runs, often behind another worker of the same job, and
// waited there for the rest of that thread's slice (about 3 ms here) before it ran: a
// recalculation on eight threads took as long as on one. With a short slice of its own it
// runs as soon as it is woken and the threads piled on one processor take turns in short
// steps until they are spread out. The share of the processor is the priority's as before:
// only how soon a woken thread runs changes.
constexpr std::uint64_t kWorkSliceNs = 100'000;

// Sets the calling thread's slice to `ns` and returns the one it had, 0 when it is not of
// the ordinary policy or the system has no such setting.
std::uint64_t set_slice(std::uint64_t ns) noexcept {
#ifdef __linux__
  SchedAttr attr{};
  if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0 || attr.sched_policy != SCHED_OTHER ||
      attr.sched_runtime == 0)
    return 0;
  const std::uint64_t before = attr.sched_runtime;
  if (before == ns) return before;
  attr.size = sizeof attr;
  attr.sched_flags = 0;  // its priority is kept: `sched_nice` holds it as read
  attr.sched_runtime = ns;
  return ::syscall(SYS_sched_setattr, 0, &attr, 0) == 0 ? before : 0;
#else
  (void)ns;
  return 0;
#endif
}

// The caller's own slice, shortened while a job of its lease has workers and given back when
// its outermost lease ends: the thread may be anyone's.
thread_local unsigned leases_held = 0;
thread_local std::uint64_t caller_slice = 0;  // the slice to give back, 0 when none was taken

void shorten_caller_slice() noexcept {
  if (leases_held > 0 && caller_slice == 0) caller_slice = set_slice(kWorkSliceNs);
}

// Sleeps while `word` holds `value`, returning at once when it does not; may return early.
void sleep_while(std::atomic<std::uint32_t>& word, std::uint32_t value) noexcept {
#ifdef __linux__
  (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
#else
  word.wait(value, std::memory_order_acquire);
#endif
}

// Wakes one thread sleeping on `word`.
void wake_one(std::atomic<std::uint32_t>& word) noexcept {
#ifdef __linux__
  (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
  word.notify_one();
#endif
}

}  // namespace

void WorkerPool::grow(unsigned workers) {
  for (unsigned i = size(); i < workers; ++i) {
    bells_.push_back(std::make_unique<Bell>());
    Bell* const bell = bells_.back().get();  // the thread's own: `bells_` may move as it grows
    try {
      threads_.emplace_back([this, i, bell] { loop(i, *bell); });
    } catch (const std::system_error&) {
      bells_.pop_back();
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  for (const std::unique_ptr<Bell>& bell : bells_) {
    bell->job.store(kStop, std::memory_order_release);
    wake_one(bell->job);
  }
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::loop(unsigned worker, Bell& bell) {
  (void)set_slice(kWorkSliceNs);
  std::uint32_t seen = 0;
  for (;;) {
    std::uint32_t rung = 0;
    while ((rung = bell.job.load(std::memory_order_acquire)) == seen) sleep_while(bell.job, seen);
    if (rung == kStop) return;
    seen = rung;
    // A job rung for long ago may be over, the caller on its next (a shares job's caller does
    // not wait for a worker that has not begun): the worker takes only the one it was rung for,
    // and a shares job only while its supply is open.
    const std::uint64_t round = round_.load(std::memory_order_acquire);
    if ((round >> 32) != rung || ((round & kShares) != 0 && !take_share(rung))) continue;
    (*job_)(worker);
    // The caller is woken once, by the last: each wake-up on a busy machine waits its turn.
    if (finished_.fetch_add(1) + 1 == awaited_.load()) wake_one(finished_);
  }
}

bool WorkerPool::take_share(std::uint32_t job_number) noexcept {
  std::uint64_t round = round_.load(std::memory_order_acquire);
  do {
    if ((round >> 32) != job_number || (round & kClosed) != 0) return false;
  } while (!round_.compare_exchange_weak(round, round + 1, std::memory_order_acq_rel, std::memory_order_acquire));
  return true;
}

void WorkerPool::start(const std::function<void(unsigned)>& job, unsigned active, bool shares) {
  job_ = &job;
  active_ = active == 0 ? size() : std::min(active, size());
  finished_.store(0, std::memory_order_relaxed);
  if (++number_ == kStop) number_ = 1;
  round_.store((std::uint64_t{number_} << 32) | (shares ? kShares : 0), std::memory_order_release);
  if (active_ <= 1) return;  // a job for the caller alone wakes nobody
  shorten_caller_slice();    // it is woken from the join as the workers are from their wait
  keep_off_caller_processor();
  // Only the job's own workers, each alone: none waits for another to have run.
  for (unsigned worker = 1; worker < active_; ++worker) {
    Bell& bell = *bells_[worker - 1];
    bell.job.store(number_, std::memory_order_release);
    wake_one(bell.job);
  }
}

// The workers may run anywhere the caller may but on the processor it runs on now. With a
// low-priority program on every processor none looks idle, so a woken worker goes where it
// last ran, often the caller's processor, and takes it from the caller, which then holds its
// share of the job until a scheduler tick gives it back (4 ms here). Asked again only when
// the caller has moved or its processors changed.
void WorkerPool::keep_off_caller_processor() noexcept {
#ifdef __linux__
  const int cpu = ::sched_getcpu();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (cpu < 0 || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  static_assert(sizeof(kept_mask_) >= sizeof(cpu_set_t));
  const std::lock_guard lock(places_);
  if (cpu == kept_off_ && std::memcmp(kept_mask_.data(), &allowed, sizeof allowed) == 0) return;
  std::memcpy(kept_mask_.data(), &allowed, sizeof allowed);
  caller_processor_ = cpu;
  place_workers();
#endif
}

namespace {
// The processor this thread last kept the workers of a pool off, so that asking again where
// it has not moved costs no lock.
thread_local int kept_processor = -1;
}  // namespace

void WorkerPool::keep_off_processor() noexcept {
#ifdef __linux__
  const int cpu = ::sched_getcpu();
  if (cpu < 0 || cpu == kept_processor) return;
  const std::lock_guard lock(places_);
  const std::thread::id me = std::this_thread::get_id();
  Keeper* slot = nullptr;
  for (Keeper& keeper : keepers_) {
    if (keeper.thread == me) {
      slot = &keeper;
      break;
    }
    if (slot == nullptr && keeper.processor < 0) slot = &keeper;
  }
  if (slot == nullptr) return;  // more keepers than kept: the workers go where the system puts them
  slot->thread = me;
  slot->processor = cpu;
  kept_processor = cpu;
  place_workers();
#endif
}

void WorkerPool::let_go_processor() noexcept {
#ifdef __linux__
  const std::lock_guard lock(places_);
  kept_processor = -1;
  const std::thread::id me = std::this_thread::get_id();
  for (Keeper& keeper : keepers_) {
    if (keeper.thread != me) continue;
    keeper = Keeper{};
    place_workers();
  }
#endif
}

// Each worker may run wherever the caller may but on the caller's processor and those of the
// keepers other than itself; under `places_`. A set that would leave a worker nowhere is not
// narrowed: on one processor all share it.
void WorkerPool::place_workers() noexcept {
#ifdef __linux__
  cpu_set_t allowed;
  std::memcpy(&allowed, kept_mask_.data(), sizeof allowed);
  if (CPU_COUNT(&allowed) == 0 && ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  bool all = true;
  for (std::thread& thread : threads_) {
    const std::thread::id id = thread.get_id();
    cpu_set_t workers = allowed;
    const auto keep_off = [&](int cpu) {
      if (cpu < 0 || !CPU_ISSET(cpu, &workers)) return;
      CPU_CLR(cpu, &workers);
      if (CPU_COUNT(&workers) == 0) CPU_SET(cpu, &workers);
    };
    keep_off(caller_processor_);
    for (const Keeper& keeper : keepers_)
      if (keeper.thread != id) keep_off(keeper.processor);
    if (::pthread_setaffinity_np(thread.native_handle(), sizeof workers, &workers) != 0) all = false;
  }
  kept_off_ = all ? caller_processor_ : -1;  // refused (a thread gone, a mask the system changed): asked again
#endif
}

void WorkerPool::wait_finished(std::uint32_t count) {
  if (finished_.load(std::memory_order_acquire) != count) {
    awaited_.store(count);
    for (std::uint32_t finished; (finished = finished_.load()) != count;) sleep_while(finished_, finished);
    awaited_.store(0, std::memory_order_relaxed);
  }
  job_ = nullptr;
}

void WorkerPool::join_beside() { wait_finished(active_ - 1); }

void WorkerPool::join_shares() {
  // No worker takes the job from now on: those that have are all it waits for.
  const std::uint64_t round = round_.fetch_or(kClosed, std::memory_order_acq_rel);
  wait_finished(static_cast<std::uint32_t>(round & kCountMask));
}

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
    ++leases_held;
    return;
  }
  own_ = std::make_unique<WorkerPool>(workers_);
  pool_ = own_.get();
  ++leases_held;  // counted once made: a lease whose making threw has no end to give it back
}

PoolLease::~PoolLease() {
  if (shared_) kept_pool().taken.store(false, std::memory_order_release);
  if (--leases_held == 0 && caller_slice != 0) {
    (void)set_slice(caller_slice);
    caller_slice = 0;
  }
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

void populate_pages(void* data, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t kPage = 4096;
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (at + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (at + bytes) & ~(kPage - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

void touch_pages(void* data, std::size_t bytes, unsigned threads) {
  constexpr std::size_t kPage = 4096;
  // Below a few megabytes the workers' wake-up costs about what they save.
  constexpr std::size_t kBytesPerThread = std::size_t{2} << 20;
  // Pages kept for reuse are mapped already; only the rest is touched.
  const std::size_t mapped = take_kept_pages(data, bytes);
  data = static_cast<char*>(data) + mapped;
  bytes -= mapped;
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
