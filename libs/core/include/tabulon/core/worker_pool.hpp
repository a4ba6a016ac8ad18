// The process's pool of worker threads, and the shares of a job handed out on it: the
// recalculation's steps, the dependency graph's build, the passes cut into pieces, a file's
// reading and the deflating and text of a save all run here. How many threads there are is `work_threads()`'s to say (threads.hpp).
//
//   PoolLease lease(threads);  // the process's kept pool when free, else one of its own
//   lease.run_shares([&](unsigned worker) { /* take pieces of the work until none are left */ });
//   lease.run_each(count, [&](std::size_t i) { /* job i */ });
//   run_pieces(threads, active, count, [&](std::size_t i) { /* piece i */ });
//   LentWorkers beside(threads, [&](unsigned) { /* drain a queue until it is closed */ });
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tabulon/core/threads.hpp"

namespace tabulon::core {

/// The workers a step uses when asked for `asked` threads: `work_threads()` when not told
/// (0), at most `kMostAskedThreads`.
inline unsigned resolved_threads(unsigned asked) { return threads_for(asked, kMostAskedThreads); }

// Workers that run one job at a time, the calling thread taking part as worker 0. Each
// worker sleeps on a word of its own and is woken alone, only when a job is its: a wake-up
// shared by all (a condition broadcast) made the next job's start wait until every worker the
// last one woke had run, and on a busy machine one of them could wait a whole scheduler tick.
class WorkerPool {
 public:
  // Fewer workers when the system refuses more threads.
  explicit WorkerPool(unsigned workers) { grow(workers); }

  /// Adds workers until there are `workers` in all (fewer when the system refuses threads);
  /// only between jobs. The workers there already go on waiting.
  void grow(unsigned workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  [[nodiscard]] unsigned size() const noexcept { return static_cast<unsigned>(threads_.size()) + 1; }

  /// Runs job(worker) on the first `active` workers (all when 0) and returns when they have
  /// finished; the others are not woken, so that a small job does not wait on threads a busy
  /// machine is slow to wake.
  void run(const std::function<void(unsigned)>& job, unsigned active = 0) {
    start(job, active, false);
    job(0);
    join_beside();
  }

  /// As `run`, for a job whose workers take shares of one supply until none is left, so that
  /// the caller's job(0) returns only when all of it has been taken: the workers that have
  /// not begun by then never do, and are not waited for. On a busy machine a worker may wake
  /// long after the caller alone has done the work; waiting for it would make the job slower
  /// than one thread.
  void run_shares(const std::function<void(unsigned)>& job, unsigned active = 0) {
    start(job, active, true);
    job(0);
    join_shares();
  }

  /// Starts job(worker) on workers 1 to `active` - 1 and returns at once, the caller going
  /// on with work of its own; `join_beside` waits for them. Nothing else runs on the pool
  /// until then.
  void start_beside(const std::function<void(unsigned)>& job, unsigned active = 0) { start(job, active, false); }
  void join_beside();

  /// Keeps the pool's other workers off the processor the calling thread (the caller or one of
  /// the workers, in a job) runs on now, until it calls `let_go_processor`; called again, asks
  /// again only when the thread has moved. For a thread every worker waits for, that hands them
  /// work as it goes (a sheet's inflater): a worker it wakes would otherwise often be put on its
  /// processor and take it from it. Nothing is kept when the processors allowed leave no other.
  void keep_off_processor() noexcept;
  void let_go_processor() noexcept;

 private:
  // A worker's wake-up word: the number of the last job handed to it, or kStop. On a cache
  // line of its own, so that ringing one worker does not touch another's.
  struct alignas(64) Bell {
    std::atomic<std::uint32_t> job{0};
  };
  static constexpr std::uint32_t kStop = 0xFFFFFFFFu;
  // `round_`: the job's number in its high half; in its low half kShares for a shares job,
  // kClosed once its caller lets no more workers take it, and the count of those that have.
  static constexpr std::uint64_t kClosed = std::uint64_t{1} << 31;
  static constexpr std::uint64_t kShares = std::uint64_t{1} << 30;
  static constexpr std::uint64_t kCountMask = kShares - 1;

  void loop(unsigned worker, Bell& bell);
  void start(const std::function<void(unsigned)>& job, unsigned active, bool shares);
  void join_shares();
  void wait_finished(std::uint32_t count);
  [[nodiscard]] bool take_share(std::uint32_t job_number) noexcept;
  void keep_off_caller_processor() noexcept;
  void place_workers() noexcept;

  std::vector<std::thread> threads_;
  std::vector<std::unique_ptr<Bell>> bells_;  // bells_[i] is worker i + 1's
  const std::function<void(unsigned)>* job_ = nullptr;
  unsigned active_ = 0;
  std::uint32_t number_ = 0;                  // the current job's, from 1 up
  std::atomic<std::uint64_t> round_{0};
  std::atomic<std::uint32_t> finished_{0};    // workers done with the current job
  std::atomic<std::uint32_t> awaited_{0};     // the `finished_` the caller sleeps until, 0 while it is not waiting
  int kept_off_ = -1;                         // the caller's processor the workers were last kept off, -1 for none
  std::array<unsigned long, 16> kept_mask_{};  // the caller's processors then, as the system gives them
  // The threads that keep the others off their processors (`keep_off_processor`), under
  // `places_`, and the caller's processor, which all are kept off.
  struct Keeper {
    std::thread::id thread;
    int processor = -1;
  };
  std::mutex places_;
  std::array<Keeper, 4> keepers_{};
  int caller_processor_ = -1;
};

// The process keeps one pool, so that the work handed out (a recalculation's steps, a pass
// cut into pieces, a reader's pieces) does not each time start and join threads of its own:
// on a busy machine that cost more than a small level's formulas. It grows to the most
// workers asked of it and never shrinks, so that askers of different counts take turns on
// the same threads. A lease that finds it taken (another thread's, or one nested in this
// thread's) gets a pool of its own, as before.
class PoolLease {
 public:
  explicit PoolLease(unsigned workers);
  ~PoolLease();
  PoolLease(const PoolLease&) = delete;
  PoolLease& operator=(const PoolLease&) = delete;

  /// The workers this lease runs on, the caller counted: those asked, or fewer when the
  /// system refused threads.
  [[nodiscard]] unsigned size() const noexcept { return std::min(workers_, pool_->size()); }

  /// `WorkerPool::run` and `WorkerPool::run_shares` on the first `active` of the lease's
  /// workers (all of them when 0).
  void run(const std::function<void(unsigned)>& job, unsigned active = 0) { pool_->run(job, clamp(active)); }
  void run_shares(const std::function<void(unsigned)>& job, unsigned active = 0) {
    pool_->run_shares(job, clamp(active));
  }
  /// `WorkerPool::start_beside` and `join_beside` on all of the lease's workers.
  void start_beside(const std::function<void(unsigned)>& job) { pool_->start_beside(job, size()); }
  void join_beside() { pool_->join_beside(); }
  /// `WorkerPool::keep_off_processor` and `let_go_processor`.
  void keep_off_processor() noexcept { pool_->keep_off_processor(); }
  void let_go_processor() noexcept { pool_->let_go_processor(); }

  /// Runs `job(i)` for each i below `count` on the lease's workers and the caller, each
  /// taking the next one left; returns once every one begun has ended. The first exception
  /// a job throws (out of memory) is thrown here then; the jobs not begun by then are
  /// passed over.
  void run_each(std::size_t count, const std::function<void(std::size_t)>& job);

 private:
  unsigned clamp(unsigned active) const noexcept { return active == 0 ? size() : std::min(active, size()); }

  std::unique_ptr<WorkerPool> own_;
  WorkerPool* pool_ = nullptr;
  unsigned workers_ = 1;
  bool shared_ = false;
};

/// Workers of the pool lent to run `job(worker)` (worker 1 up) beside the caller, which goes
/// on with its own work meanwhile: a queue the caller fills and they drain, a pipeline whose
/// end the caller is. The job must return once the caller has told it to (closed its queue,
/// set its stop), which the caller does before the lent workers go: their end waits for it.
/// None may throw. Fewer workers, or none, when the system refuses threads; a lent worker
/// waits only on the caller's queue, never on the pool, so a lease nested in the caller's
/// work (which then gets a pool of its own) cannot wait on it.
class LentWorkers {
 public:
  /// `workers` counts the caller, which the job is not run on: 1 lends none.
  LentWorkers(unsigned workers, std::function<void(unsigned)> job) : lease_(workers), job_(std::move(job)) {
    lease_.start_beside(job_);
  }
  ~LentWorkers() { lease_.join_beside(); }
  LentWorkers(const LentWorkers&) = delete;
  LentWorkers& operator=(const LentWorkers&) = delete;

  /// The threads working, the caller counted: 1 when none could be lent.
  [[nodiscard]] unsigned size() const noexcept { return lease_.size(); }
  /// `WorkerPool::keep_off_processor` and `let_go_processor`, from the caller or a lent worker.
  void keep_off_processor() noexcept { lease_.keep_off_processor(); }
  void let_go_processor() noexcept { lease_.let_go_processor(); }

 private:
  PoolLease lease_;
  std::function<void(unsigned)> job_;
};

/// Runs `piece(i)` for each i below `count` on `active` workers of a pool asked for `threads`
/// (so the kept pool stays kept for the steps after), each worker taking the next piece left.
template <class Piece>
void run_pieces(unsigned threads, unsigned active, std::size_t count, Piece&& piece) {
  std::atomic<std::size_t> next{0};
  PoolLease pool(threads);
  pool.run_shares(
      [&](unsigned) {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) piece(i);
      },
      active);
}

/// Pieces read as they are cut, on up to `threads` workers of the pool: `cut(hand_on)` runs
/// on the calling thread and gives each piece to `hand_on` as soon as it is cut, while the
/// workers `read` them; once all are cut the caller reads what is left beside them. The
/// first exception of any is thrown here once all have ended, the pieces not yet read then
/// dropped (`hand_on` drops those cut after it).
template <class Piece, class Cut, class Read>
void cut_and_read(unsigned threads, Cut&& cut, Read&& read) {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Piece> queue;
  bool closed = false;
  std::exception_ptr failure;
  const auto take = [&]() -> std::optional<Piece> {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return !queue.empty() || closed; });
    if (queue.empty()) return std::nullopt;
    std::optional<Piece> piece(std::move(queue.front()));
    queue.pop_front();
    return piece;
  };
  const auto close = [&](std::exception_ptr error) {
    {
      std::lock_guard lock(mutex);
      if (error) {
        if (!failure) failure = std::move(error);
        queue.clear();
      }
      closed = true;
    }
    ready.notify_all();
  };
  PoolLease pool(threads);
  pool.run_shares([&](unsigned worker) {
    try {
      if (worker == 0) {
        // Every reader waits for the cutting: none it wakes may take its processor, wherever
        // it moves.
        struct Kept {
          PoolLease& pool;
          ~Kept() { pool.let_go_processor(); }
        } const kept{pool};
        cut([&](Piece piece) {
          kept.pool.keep_off_processor();
          {
            std::lock_guard lock(mutex);
            if (closed) return;
            queue.push_back(std::move(piece));
          }
          ready.notify_one();
        });
        close(nullptr);
      }
      while (std::optional<Piece> piece = take()) read(*piece);
    } catch (...) {
      close(std::current_exception());
    }
  });
  if (failure) std::rethrow_exception(failure);
}

/// Writes a byte of each memory page of the storage [data, data + bytes) on up to `threads`
/// workers (a count as `resolved_threads` gives), so that a large array about to be filled
/// on one thread finds its pages mapped already: mapping fresh pages is most of what the
/// first fill of an array of millions costs, and it is shared out this way; pages kept for
/// reuse (`kept_pages.hpp`) are moved under it first, and only the rest is touched. The
/// storage must hold no object yet; a small one is left alone.
void touch_pages(void* data, std::size_t bytes, unsigned threads);

/// Asks for the whole 2 MiB pages inside [data, data + bytes), storage about to be filled
/// whole: each such page is mapped at one fault instead of 512, and given back as one. On the
/// machines measured a small page's fault cost about 3 us, most of the first fill of an array
/// of millions. `touch_pages` asks for them itself.
void advise_huge_pages(void* data, std::size_t bytes) noexcept;

/// Maps the whole pages inside [data, data + bytes) without writing them, so that the thread
/// filling them later (an inflater every reader waits for) takes no first-touch faults. Where
/// the kernel cannot, it does nothing: the writes map the pages as before.
void populate_pages(void* data, std::size_t bytes) noexcept;

}  // namespace tabulon::core
