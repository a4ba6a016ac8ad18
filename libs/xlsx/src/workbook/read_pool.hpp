// The order one import's work runs in on the process's pool: the shared strings, the rows of
// several sheets and the pieces of large sheets share its workers, lent for the import, so
// no more run than `ReadOptions::threads`.
//
//   ReadPool pool(8, 4);                       // the caller and 7 workers; 4 tasks at once
//   pool.add_task([&] { read_rows(sheet); });  // a task may wait for its jobs, helping with them
//   pool.work_until([&] { return sheets_done == sheets; });
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tabulon::core {
class LentWorkers;
}

namespace tabulon::xlsx {

/// Tasks (the shared strings, a sheet's rows) run in the order given, at most a few at once;
/// jobs (a piece of a sheet) never wait on the pool and run before any task waiting to start.
/// A task waiting for its jobs runs queued jobs meanwhile, so waits always end. Neither may
/// throw: each keeps its own failure.
///
/// No wait may depend on a worker being free, since every worker may be waiting at once: a
/// task waits for jobs only while running queued jobs itself (never another task, which may
/// wait in turn); a cell of a sheet or a piece waiting for a shared string scans the strings'
/// pieces nobody has taken, and the strings' reader scans those left itself rather than wait
/// for a worker to take them (shared_strings_scan.cpp).
class ReadPool {
 public:
  /// `threads` counts the caller, which works in `work_until`; with 1, the caller runs everything.
  /// The pool may be lent fewer: `threads()` says how many it was.
  ReadPool(unsigned threads, unsigned most_tasks);
  ReadPool(const ReadPool&) = delete;
  ReadPool& operator=(const ReadPool&) = delete;
  /// Runs what is still queued, then ends the workers.
  ~ReadPool();

  unsigned threads() const { return threads_; }

  /// Which pages a worker's heap asks for when it grows (see `grow_heaps`).
  enum class HeapPages : std::uint8_t { Small, Large };
  /// From now on each worker grows its heap's room once, in large steps, before its next
  /// work: for a reading of tens of megabytes, whose cells would grow it a page at a time.
  /// With `Large`, its own arena asks for 2 MiB pages first: for hundreds of megabytes.
  void grow_heaps(HeapPages pages = HeapPages::Small);

  void add_task(std::function<void()> task);
  /// With `wake_if_none_runs`, a job queued while a worker runs one and none waits wakes no
  /// worker: that one takes it when it ends (for jobs given one at a time by a thread every
  /// worker waits for, whose wake-ups cost it more than the job's short wait).
  void add_job(std::function<void()> job, bool wake_if_none_runs = false);

  /// Runs queued jobs on this thread until `done()`, which is checked under the pool's lock
  /// and after every job or task ends: what it reads must change only inside them.
  void help_until(const std::function<bool()>& done);
  /// The same, but while at least `running` workers (one or more) run jobs this thread only
  /// waits: for a thread whose own work the jobs wait for, which a job taken would hold up
  /// for its whole length, once enough workers are at the jobs to keep up with it.
  void wait_or_help_until(const std::function<bool()>& done, unsigned running);
  /// `help_until` running tasks as well: the caller's share of the work.
  void work_until(const std::function<bool()>& done);

  /// Keeps the workers off the processor the calling thread is on, asked again as it moves
  /// (each call looks), until `let_go_processor`: for the thread of a sheet's inflating, which
  /// every reader waits for and whose wake-ups would otherwise often put a reader on its
  /// processor on a busy machine.
  void keep_off_processor() noexcept;
  void let_go_processor() noexcept;

 private:
  bool run_one(std::unique_lock<std::mutex>& lock, bool tasks_too, bool worker = false);
  void wake_for_new(std::unique_lock<std::mutex>& lock);
  void work();

  unsigned threads_;
  const unsigned most_tasks_;
  std::mutex mutex_;
  std::condition_variable idle_;      // workers with nothing to run
  std::condition_variable progress_;  // threads waiting in help_until or work_until
  std::deque<std::function<void()>> jobs_, tasks_;
  unsigned running_tasks_ = 0, idle_workers_ = 0;
  unsigned running_jobs_ = 0;  // jobs run by workers, each of which takes another before it sleeps
  bool closed_ = false, grow_heaps_ = false, large_pages_ = false;
  std::unique_ptr<core::LentWorkers> workers_;  // last: they end before the queues go
};

}  // namespace tabulon::xlsx
