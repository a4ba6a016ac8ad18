// Work cut into pieces takes no more threads than the processors the process may run on, or
// than it is told to work on.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tabulon/core/pieces.hpp"
#include "tabulon/core/threads.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::core {
namespace {

TEST(UsableProcessors, FollowTheAffinity) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
  const unsigned all = usable_processors();
  EXPECT_GE(all, 1u);
  EXPECT_LE(all, std::max(1u, std::thread::hardware_concurrency()));

  // Held to one processor (the first it may use), as `taskset` or a container holds it.
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  const unsigned held = usable_processors();
  const unsigned pieces = pieces_for(1'000'000, 1'000);
  ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(pieces, 1u);
  EXPECT_EQ(pieces_for(1'000'000, 1'000), std::min(all, kMostPassPieces));
  EXPECT_EQ(pieces_for(1'000'000, 1'000, kMostWorkThreads), std::min(all, kMostWorkThreads));
  EXPECT_EQ(pieces_for(1'999, 1'000), 1u);
}

// A count the process is told holds whatever the processors, and gives the choice back.
TEST(WorkThreads, TheCountToldHolds) {
  set_work_threads(3);
  EXPECT_EQ(work_threads(), 3u);
  EXPECT_EQ(pieces_for(1'000'000, 1'000), 3u);
  set_work_threads(64);
  EXPECT_EQ(pieces_for(1'000'000, 1'000), kMostPassPieces);
  EXPECT_EQ(pieces_for(1'000'000, 1'000, kMostWorkThreads), kMostWorkThreads);
  // A job told its count keeps it, up to its bound; one not told takes the process's.
  EXPECT_EQ(threads_for(5, kMostPassPieces), 5u);
  EXPECT_EQ(threads_for(0, kMostPassPieces), kMostPassPieces);
  EXPECT_EQ(threads_for(0, kMostAskedThreads), 64u);
  set_work_threads(0);
  EXPECT_EQ(work_threads(), usable_processors());
}

// Workers lent beside the caller drain its queue until it closes it; a pass the caller cuts
// into pieces meanwhile runs on a pool of its own rather than wait for the lent one.
TEST(LentWorkers, DrainTheCallersQueueWhileItWorksOnOtherPieces) {
  std::mutex mutex;
  std::condition_variable woken;
  int queued = 0, drained = 0;
  bool closed = false;
  {
    const LentWorkers beside(3, [&](unsigned) {
      std::unique_lock lock(mutex);
      for (;;) {
        woken.wait(lock, [&] { return closed || queued > 0; });
        if (queued == 0) return;
        --queued;
        ++drained;
      }
    });
    EXPECT_GE(beside.size(), 2u);
    std::atomic<std::uint64_t> sum{0};
    run_in_pieces(4, 1000, [&](unsigned, std::uint64_t from, std::uint64_t to) {
      for (std::uint64_t i = from; i < to; ++i) sum += i;
    });
    EXPECT_EQ(sum.load(), 499'500u);
    for (int i = 0; i < 100; ++i) {
      {
        const std::lock_guard lock(mutex);
        ++queued;
      }
      woken.notify_one();
    }
    {
      const std::lock_guard lock(mutex);
      closed = true;  // the workers end once the queue is empty
    }
    woken.notify_all();
  }
  EXPECT_EQ(drained, 100);
}

}  // namespace
}  // namespace tabulon::core
