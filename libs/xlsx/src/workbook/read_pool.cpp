#include "workbook/read_pool.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include <unistd.h>

#include "tabulon/core/worker_pool.hpp"

namespace tabulon::xlsx {

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The heap of the arena `block` came from asks for 2 MiB pages, when it is a thread's own: in
// this allocator a thread's arena is a heap mapped apart, above the program break, each a
// reservation of 64 MiB at a boundary of 64 MiB (on 64-bit systems); the main arena lies
// below the break and is left as it is. Nothing of the allocator's own is read: wrong, the
// advice costs nothing, as it only allows the larger pages. (Another allocator, such as the
// address checker's, is not asked.)
void advise_arena_huge(const void* block) {
  if (block == nullptr || block < ::sbrk(0)) return;
  constexpr std::uintptr_t kHeapBytes = std::uintptr_t{64} << 20;
  static_assert(sizeof(void*) == 8, "the heap size is that of 64-bit systems");
  const std::uintptr_t heap = reinterpret_cast<std::uintptr_t>(block) & ~(kHeapBytes - 1);
  core::advise_huge_pages(reinterpret_cast<void*>(heap), kHeapBytes);
}
#endif

// Gives a reading thread's heap its room in a few large steps, once per thread. The
// allocator grows a thread's heap only by what each allocation needs, a page at a time for
// cells and rows, and every step changes the process's mappings under a lock that every
// other thread's first touch of a page waits for: reading eight sheets made 5,700 such steps,
// the readers queued on them. Blocks just under the size the allocator maps on its own are
// taken from the heap and given back; the heap keeps its grown room (its pages are handed
// back to the system, not the room).
//
// With `large_pages`, a thread's own arena first asks for 2 MiB pages: the cells of a reading
// of hundreds of megabytes were otherwise tens of thousands of 4 KiB first touches (42,000
// faults in an open of 11 million cells, most of them the readers'), each taking the lock on
// the mappings that the inflater's and the other readers' faults wait on.
void grow_heap_room(bool large_pages) {
#ifdef __GLIBC__
  // Called through a volatile pointer, so the pairs are not taken away as unused.
  void* (*volatile allocate)(std::size_t) = std::malloc;
#if !defined(__SANITIZE_ADDRESS__)
  static thread_local bool advised = false;
  if (large_pages && !advised) {
    advised = true;
    void* const probe = allocate(64);
    advise_arena_huge(probe);
    std::free(probe);
  }
#endif
  static thread_local bool grown = false;
  if (grown) return;
  grown = true;
  constexpr std::size_t kBlockBytes = std::size_t{120} << 10;  // under the first mapping size, 128 KiB
  constexpr std::size_t kBlocks = 64;                          // 7.5 MiB
  std::array<void*, kBlocks> blocks{};
  for (void*& block : blocks) block = allocate(kBlockBytes);
  for (void* block : blocks) std::free(block);
#endif
  (void)large_pages;
}

}  // namespace

ReadPool::ReadPool(unsigned threads, unsigned most_tasks) : threads_(threads), most_tasks_(most_tasks) {
  if (threads > 1) {
    workers_ = std::make_unique<core::LentWorkers>(threads, [this](unsigned) { work(); });
    threads_ = workers_->size();  // fewer when the system refuses threads
  }
}

ReadPool::~ReadPool() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  idle_.notify_all();
  workers_.reset();
}

void ReadPool::keep_off_processor() noexcept {
  if (workers_) workers_->keep_off_processor();
}

void ReadPool::let_go_processor() noexcept {
  if (workers_) workers_->let_go_processor();
}

void ReadPool::add_task(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  tasks_.push_back(std::move(task));
  wake_for_new(lock);
}

void ReadPool::grow_heaps(HeapPages pages) {
  std::lock_guard lock(mutex_);
  grow_heaps_ = true;
  large_pages_ = pages == HeapPages::Large;
}

void ReadPool::add_job(std::function<void()> job, bool wake_if_none_runs) {
  std::unique_lock lock(mutex_);
  jobs_.push_back(std::move(job));
  // A worker that ends a job takes the next before it sleeps: the one job waiting while a
  // worker runs one waits for it instead of costing the adder a wake-up. A second one waiting
  // wakes a worker, so the workers grow as they fall behind.
  if (wake_if_none_runs && jobs_.size() == 1 && running_jobs_ != 0) return;
  wake_for_new(lock);
}

// One idle worker for new work, else the threads waiting for their own work (which run jobs
// meanwhile). Waking every thread at every change would make each change cost a wake-up of
// all of them, and move the threads reading onto other cores. Woken after the lock is let go:
// woken under it, the thread would only wait for the lock, and the one adding (the inflater
// of a sheet read in pieces, which every reader waits for) would then wake it a second time.
void ReadPool::wake_for_new(std::unique_lock<std::mutex>& lock) {
  const bool idle = idle_workers_ != 0;
  lock.unlock();
  if (idle) {
    idle_.notify_one();
  } else {
    progress_.notify_all();
  }
}

// Runs the first job, else (with `tasks_too`) the first task while fewer than the most run;
// false when there was nothing to run. The lock is held again on return.
bool ReadPool::run_one(std::unique_lock<std::mutex>& lock, bool tasks_too, bool worker) {
  std::function<void()> next;
  bool task = false;
  if (!jobs_.empty()) {
    next = std::move(jobs_.front());
    jobs_.pop_front();
  } else if (tasks_too && !tasks_.empty() && running_tasks_ < most_tasks_) {
    next = std::move(tasks_.front());
    tasks_.pop_front();
    task = true;
    ++running_tasks_;
  } else {
    return false;
  }
  const bool grow = worker && grow_heaps_;
  const bool large_pages = large_pages_;
  const bool counted = worker && !task;  // a worker takes another job before it sleeps
  if (counted) ++running_jobs_;
  lock.unlock();
  if (grow) grow_heap_room(large_pages);
  next();
  next = nullptr;  // what the work held goes before its end is seen
  lock.lock();
  if (counted) --running_jobs_;
  if (task) --running_tasks_;
  progress_.notify_all();  // what the waiters wait for may have come
  if (task && !tasks_.empty() && idle_workers_ != 0) idle_.notify_one();
  return true;
}

void ReadPool::help_until(const std::function<bool()>& done) {
  // No count of running workers is ever that many: every queued job is helped with.
  wait_or_help_until(done, std::numeric_limits<unsigned>::max());
}

void ReadPool::wait_or_help_until(const std::function<bool()>& done, unsigned running) {
  std::unique_lock lock(mutex_);
  while (!done()) {
    // A worker's job ends without this thread, and its end is told.
    if (running_jobs_ >= std::max(running, 1u) || !run_one(lock, false)) progress_.wait(lock);
  }
}

void ReadPool::work_until(const std::function<bool()>& done) {
  std::unique_lock lock(mutex_);
  while (!done())
    if (!run_one(lock, true)) progress_.wait(lock);
}

void ReadPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (run_one(lock, true, true)) continue;
    if (closed_) return;
    ++idle_workers_;
    idle_.wait(lock);
    --idle_workers_;
  }
}

}  // namespace tabulon::xlsx
