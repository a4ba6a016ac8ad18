// The read pool's waits: a task that hands out jobs and waits for room among them (as a
// sheet's inflater does) ends however many tasks do so at once on however few threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "workbook/read_pool.hpp"

namespace tabulon::xlsx {
namespace {

// Every thread of the pool may be running such a task, each waiting for its own jobs: the
// waits run the jobs when no other thread can, so every task ends with all its jobs done.
TEST(ReadPool, TasksWaitingForTheirJobsAllEnd) {
  constexpr int kJobs = 200;
  for (const unsigned threads : {2u, 3u, 8u}) {
    for (const unsigned tasks : {1u, threads, 2 * threads}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(tasks) + " tasks");
      std::atomic<int> jobs_done = 0, tasks_done = 0;
      {
        ReadPool pool(threads, tasks);
        for (unsigned t = 0; t < tasks; ++t) {
          pool.add_task([&pool, &jobs_done, &tasks_done] {
            auto done = std::make_shared<std::atomic<int>>(0);
            for (int given = 0; given < kJobs; ++given) {
              pool.wait_until([&] { return given - *done < 2; });
              pool.add_job([done, &jobs_done] {
                ++*done;
                ++jobs_done;
              });
            }
            pool.help_until([&] { return *done == kJobs; });
            ++tasks_done;
          });
        }
        pool.work_until([&] { return tasks_done == static_cast<int>(tasks); });
      }
      EXPECT_EQ(jobs_done, static_cast<int>(tasks) * kJobs);
    }
  }
}

}  // namespace
}  // namespace tabulon::xlsx
