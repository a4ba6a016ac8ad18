// The reader's order on the pool: a wait never needs a free worker, so an import whose every
// thread is a task waiting for its pieces still ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "workbook/read_pool.hpp"

namespace tabulon::xlsx {
namespace {

// Every thread of the pool (the caller and its one lent worker) runs a task that waits for
// jobs of its own, queued behind both tasks: with no worker left, the waiting tasks run them.
TEST(ReadPool, TasksWaitingForTheirJobsOnEveryThreadStillEnd) {
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> outcome = ended->get_future();
  // On a thread of its own, so that a hang fails the test instead of the whole run.
  std::thread([ended] {
    ReadPool pool(2, 2);
    ASSERT_EQ(pool.threads(), 2u);
    std::latch both_running(2);
    std::atomic<int> tasks_done{0};
    for (int task = 0; task < 2; ++task) {
      pool.add_task([&] {
        both_running.arrive_and_wait();  // each thread now holds a task
        std::atomic<int> jobs_left{3};
        for (int job = 0; job < 3; ++job) pool.add_job([&] { jobs_left.fetch_sub(1); });
        pool.help_until([&] { return jobs_left.load() == 0; });
        ++tasks_done;
      });
    }
    pool.work_until([&] { return tasks_done.load() == 2; });
    ended->set_value();
  }).detach();
  EXPECT_EQ(outcome.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the tasks waited for ever";
}

// A job queued without waking a worker, while the one worker runs a job, is run by that worker
// when its job ends: the thread that queued it never helps.
TEST(ReadPool, AJobQueuedQuietlyIsRunByTheWorkerRunningOne) {
  ReadPool pool(2, 1);
  ASSERT_EQ(pool.threads(), 2u);
  std::promise<void> first_running, release_first;
  std::shared_future<void> released = release_first.get_future().share();
  auto second_ran = std::make_shared<std::promise<void>>();
  std::future<void> second = second_ran->get_future();
  pool.add_job([&first_running, released] {
    first_running.set_value();
    released.wait();
  });
  first_running.get_future().wait();
  pool.add_job([second_ran] { second_ran->set_value(); }, true);
  release_first.set_value();
  EXPECT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the queued job was left";
  pool.help_until([] { return true; });
}

// A thread waiting for its jobs while enough workers run one leaves the queued job to them,
// since taking it would hold up its own work for the job's whole length; with fewer running
// than it asks for, or none, it runs the jobs itself, so the wait always ends.
TEST(ReadPool, AWaitLeavesQueuedJobsToEnoughRunningWorkersAndRunsThemOtherwise) {
  // Whether the queued job ran on the waiting thread, while the one worker ran a job.
  const auto waiter_ran_it = [](unsigned running) {
    ReadPool pool(2, 1);
    EXPECT_EQ(pool.threads(), 2u);
    std::promise<void> first_running, release_first;
    std::shared_future<void> released = release_first.get_future().share();
    pool.add_job([&first_running, released] {
      first_running.set_value();
      released.wait();
    });
    first_running.get_future().wait();
    std::atomic<bool> second_done{false};
    std::thread::id second_thread;
    pool.add_job([&] {
      second_thread = std::this_thread::get_id();
      second_done = true;
    });
    // Let go from elsewhere: after a while when the waiter is to leave the job (a waiter that
    // took it has run it on its own thread by then; on a slow machine one that has not begun
    // waiting passes), and once the job is done when the waiter is to run it (a worker let go
    // early would take it first).
    const auto patience = running > 1 ? std::chrono::seconds(30) : std::chrono::milliseconds(100);
    std::thread releaser([&] {
      const auto until = std::chrono::steady_clock::now() + patience;
      while (!second_done.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      release_first.set_value();
    });
    pool.wait_or_help_until([&] { return second_done.load(); }, running);
    releaser.join();
    return second_thread == std::this_thread::get_id();
  };
  EXPECT_FALSE(waiter_ran_it(1)) << "the waiting thread took the job from the running worker";
  EXPECT_TRUE(waiter_ran_it(2)) << "with fewer workers running than asked for, the waiter left the job";

  ReadPool alone(1, 1);
  bool ran = false;
  alone.add_job([&] { ran = true; });
  alone.wait_or_help_until([&] { return ran; }, 1);
  EXPECT_TRUE(ran);
}

// Heaps grown ahead of a large reading: every task and job still runs, each once, and what the
// workers then allocate holds what they wrote.
TEST(ReadPool, GrownHeapsRunEveryTaskAndJobOnce) {
  ReadPool pool(4, 2);
  pool.grow_heaps();
  constexpr int kTasks = 6, kJobsEach = 50;
  std::atomic<int> runs[kTasks * kJobsEach] = {};
  std::atomic<int> tasks_done{0}, sums_right{0};
  for (int task = 0; task < kTasks; ++task) {
    pool.add_task([&, task] {
      std::atomic<int> left{kJobsEach};
      for (int job = 0; job < kJobsEach; ++job)
        pool.add_job([&, at = task * kJobsEach + job] {
          std::vector<int> held(10'000 + at, at);
          if (std::accumulate(held.begin(), held.end(), 0LL) == static_cast<long long>(held.size()) * at) ++sums_right;
          runs[at].fetch_add(1);
          left.fetch_sub(1);
        });
      pool.help_until([&] { return left.load() == 0; });
      ++tasks_done;
    });
  }
  pool.work_until([&] { return tasks_done.load() == kTasks; });
  EXPECT_EQ(sums_right.load(), kTasks * kJobsEach);
  for (const auto& count : runs) EXPECT_EQ(count.load(), 1);
}

// The flags of the mapping holding `at`, as /proc/self/smaps gives them ("rd wr mr ..."), or
// nothing when it is not found.
std::optional<std::string> mapping_flags(const void* at) {
  std::ifstream smaps("/proc/self/smaps");
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t begin = 0, end = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &begin, &end) == 2 && line.find(':') > line.find(' ')) {
      inside = address >= begin && address < end;
    } else if (inside && line.starts_with("VmFlags:")) {
      return line.substr(8);
    }
  }
  return std::nullopt;
}

// A worker's heap grown ahead of a reading of hundreds of megabytes asks for 2 MiB pages, so
// that the cells it then holds are not each a 4 KiB first touch.
TEST(ReadPool, GrownHeapsAskForLargePages) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the heaps are not the system allocator's";
#endif
  std::ifstream modes("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string mode;
  if (!std::getline(modes, mode) || mode.find("[never]") != std::string::npos)
    GTEST_SKIP() << "no 2 MiB pages on this system";
  ReadPool pool(2, 1);
  ASSERT_EQ(pool.threads(), 2u);
  pool.grow_heaps(ReadPool::HeapPages::Large);
  std::promise<std::optional<std::string>> flags;
  // Waited for without helping, so the worker runs it (the caller never grows its heap).
  pool.add_job([&flags] {
    std::unique_ptr<char[]> cells(new char[4096]);
    flags.set_value(mapping_flags(cells.get()));
  });
  const std::optional<std::string> found = flags.get_future().get();
  ASSERT_TRUE(found.has_value()) << "the block's mapping was not found";
  EXPECT_NE(found->find(" hg"), std::string::npos) << "flags:" << *found;
}

}  // namespace
}  // namespace tabulon::xlsx
