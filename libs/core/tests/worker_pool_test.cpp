// The pool's contract: each worker asked runs a job once, a join returns only when every
// worker that took the job is done with it, and shares of one supply are each taken once.
// Jobs follow each other closely, as a recalculation's waves do, so that a worker between
// two of them (still awake, or asleep) neither misses the next nor runs one twice.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tabulon/core/worker_pool.hpp"

#ifdef __linux__
#include <sched.h>
#endif

namespace tabulon::core {
namespace {

// Each of the first `active` workers runs the job once; `run` returns after all of them.
TEST(WorkerPool, RunGivesTheJobOnceToEachActiveWorkerAndWaitsForAll) {
  WorkerPool pool(4);
  ASSERT_GE(pool.size(), 2u);
  for (const unsigned active : {0u, 1u, 2u, pool.size()}) {
    const unsigned expected = active == 0 ? pool.size() : active;
    for (int round = 0; round < 500; ++round) {
      std::vector<std::atomic<int>> runs(pool.size());
      std::atomic<unsigned> done{0};
      pool.run(
          [&](unsigned worker) {
            runs[worker].fetch_add(1);
            if (round % 50 == 0) std::this_thread::yield();  // a worker slower than the caller
            done.fetch_add(1);
          },
          active);
      ASSERT_EQ(done.load(), expected) << "active " << active << " round " << round;
      for (unsigned w = 0; w < pool.size(); ++w) ASSERT_EQ(runs[w].load(), w < expected ? 1 : 0);
    }
  }
}

// Shares: every piece once, and no worker still inside the job once the caller has it back.
TEST(WorkerPool, RunSharesTakesEachPieceOnceAndLeavesNoWorkerInside) {
  WorkerPool pool(6);
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
    for (int round = 0; round < 300; ++round) {
      std::vector<std::atomic<int>> taken(count);
      std::atomic<std::size_t> next{0};
      std::atomic<int> inside{0};
      pool.run_shares([&](unsigned) {
        inside.fetch_add(1);
        for (std::size_t i; (i = next.fetch_add(1)) < count;) taken[i].fetch_add(1);
        inside.fetch_sub(1);
      });
      ASSERT_EQ(inside.load(), 0) << "count " << count << " round " << round;
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(taken[i].load(), 1) << "piece " << i;
    }
  }
}

// Work started beside the caller ends before `join_beside` returns; the pool serves the
// next job after.
TEST(WorkerPool, JoinBesideWaitsForTheLentWorkers) {
  WorkerPool pool(3);
  for (int round = 0; round < 200; ++round) {
    std::atomic<bool> go{false};
    std::atomic<unsigned> ended{0};
    // The pool keeps a reference to the job until the join: it must outlive the call.
    const std::function<void(unsigned)> job = [&](unsigned) {
      while (!go.load()) std::this_thread::yield();
      ended.fetch_add(1);
    };
    pool.start_beside(job);
    go.store(true);
    pool.join_beside();
    ASSERT_EQ(ended.load(), pool.size() - 1);
  }
}

// A job's workers may run wherever the caller may but on the processor the caller is on, so
// that none woken takes it from the caller; the caller itself is left where it may run.
TEST(WorkerPool, WorkersKeepOffTheCallersProcessor) {
#ifdef __linux__
  cpu_set_t caller;
  CPU_ZERO(&caller);
  ASSERT_EQ(sched_getaffinity(0, sizeof caller, &caller), 0);
  if (CPU_COUNT(&caller) < 2) GTEST_SKIP() << "one processor: the workers share it";
  WorkerPool pool(3);
  ASSERT_GE(pool.size(), 2u);
  std::vector<cpu_set_t> seen(pool.size());
  pool.run([&](unsigned worker) { ASSERT_EQ(sched_getaffinity(0, sizeof seen[worker], &seen[worker]), 0); });
  cpu_set_t after;
  CPU_ZERO(&after);
  ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
  EXPECT_TRUE(CPU_EQUAL(&after, &caller)) << "the caller's processors are its own";
  for (unsigned worker = 1; worker < pool.size(); ++worker) {
    SCOPED_TRACE(worker);
    cpu_set_t outside;
    CPU_XOR(&outside, &caller, &seen[worker]);
    EXPECT_EQ(CPU_COUNT(&outside), 1) << "one processor, the caller's, is kept from the worker";
    CPU_AND(&outside, &outside, &caller);
    EXPECT_EQ(CPU_COUNT(&outside), 1) << "and the worker may run on no processor the caller may not";
  }
#else
  GTEST_SKIP() << "processor affinity is asked only on Linux";
#endif
}

// A worker that keeps the others off its processor (a sheet's inflater, which they all wait
// for) has them run anywhere else they may, asked again as it moves, and lets them back once
// it is done; on one processor nothing is kept from anyone.
TEST(WorkerPool, AKeeperKeepsTheOtherWorkersOffItsProcessorUntilItLetsGo) {
#ifdef __linux__
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  for (const cpu_set_t* const allowed : {&before, &one}) {
    SCOPED_TRACE(CPU_COUNT(allowed));
    ASSERT_EQ(sched_setaffinity(0, sizeof *allowed, allowed), 0);  // the workers are made under it
    {
      WorkerPool pool(3);
      ASSERT_EQ(pool.size(), 3u);
      std::barrier step(3);
      int kept = -1;
      cpu_set_t while_kept, after;
      CPU_ZERO(&while_kept);
      CPU_ZERO(&after);
      pool.run([&](unsigned worker) {
        if (worker == 1) {
          // Asked until this thread stays where it asked from.
          do {
            kept = sched_getcpu();
            pool.keep_off_processor();
          } while (sched_getcpu() != kept);
        }
        step.arrive_and_wait();
        if (worker == 2) (void)sched_getaffinity(0, sizeof while_kept, &while_kept);
        step.arrive_and_wait();
        if (worker == 1) pool.let_go_processor();
        step.arrive_and_wait();
        if (worker == 2) (void)sched_getaffinity(0, sizeof after, &after);
      });
      cpu_set_t outside;
      CPU_XOR(&outside, allowed, &after);
      if (CPU_COUNT(allowed) == 1) {
        EXPECT_TRUE(CPU_EQUAL(&while_kept, allowed)) << "one processor is shared";
        EXPECT_TRUE(CPU_EQUAL(&after, allowed));
      } else {
        // Off the caller's processor and the keeper's, and no other; with two, a worker
        // kept off both would have none, and shares the keeper's.
        if (CPU_COUNT(allowed) > 2) EXPECT_FALSE(CPU_ISSET(kept, &while_kept)) << "kept off the keeper's processor";
        EXPECT_EQ(CPU_COUNT(&while_kept), CPU_COUNT(allowed) - (CPU_COUNT(allowed) > 2 ? 2 : 1));
        EXPECT_EQ(CPU_COUNT(&outside), 1) << "let back but for the caller's processor";
      }
      CPU_AND(&outside, &while_kept, allowed);
      EXPECT_TRUE(CPU_EQUAL(&outside, &while_kept)) << "never where the process may not run";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  }
#else
  GTEST_SKIP() << "processor affinity is asked only on Linux";
#endif
}

// A lease's `run_each` runs each index once and throws the first job's exception on the
// caller's thread, never from a worker.
TEST(PoolLease, RunEachRunsEveryIndexOnceAndRethrowsOnTheCaller) {
  PoolLease lease(4);
  std::vector<std::atomic<int>> runs(1000);
  lease.run_each(runs.size(), [&](std::size_t i) { runs[i].fetch_add(1); });
  for (const std::atomic<int>& r : runs) ASSERT_EQ(r.load(), 1);
  EXPECT_THROW(lease.run_each(100,
                              [](std::size_t i) {
                                if (i == 37) throw std::runtime_error("piece");
                              }),
               std::runtime_error);
  std::atomic<int> after{0};
  lease.run_each(10, [&](std::size_t) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 10);
}

}  // namespace
}  // namespace tabulon::core
