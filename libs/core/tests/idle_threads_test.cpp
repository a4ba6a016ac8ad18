// The processors a machine's load leaves idle, from a line of /proc/loadavg.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <thread>
#include <vector>

#include "tabulon/core/idle_threads.hpp"

namespace tabulon::core {
namespace {

TEST(IdleThreads, LoadLineLeavesTheRest) {
  struct Case {
    std::string_view line;
    unsigned processors, idle;
    double own = 0.0;
  };
  const Case cases[] = {
      {"0.00 0.01 0.05 1/312 4242\n", 8, 8},     // only the asking thread runs
      {"0.40 0.80 1.00 4/312 4242\n", 8, 5},     // three others run now
      {"5.90 3.00 2.00 2/312 4242\n", 8, 3},     // a lull now, a busy minute: the minute counts
      {"7.99 7.00 7.00 9/312 4242\n", 8, 1},     // all taken: the asking thread still has one
      {"30.00 20.0 10.0 40/900 1\n", 8, 1},      // more work than processors
      {"1e9 0 0 1/2 3", 16, 1},                  // an absurd load is bounded, not overflowed
      {"2.00 1.00 1.00 0/312 4242\n", 8, 8},     // no runnable count: no load known
      {"", 4, 4},
      {"garbage", 4, 4},
      {"1.0 1.0 1.0", 4, 4},
      // This process's own recent work is not the machine's: a busy minute of its own
      // leaves the processors idle, the rest of the minute still counts, and a figure of its
      // own past the minute's (the system samples it every few seconds) hides nothing else.
      {"7.50 3.00 2.00 1/312 4242\n", 8, 8, 7.5},
      {"7.50 3.00 2.00 1/312 4242\n", 8, 5, 4.5},
      {"2.00 1.00 1.00 4/312 4242\n", 8, 5, 6.0},
      {"2.00 1.00 1.00 1/312 4242\n", 8, 6, -3.0},
  };
  for (const Case& c : cases) EXPECT_EQ(idle_of(c.processors, c.line, c.own), c.idle) << c.line << " own " << c.own;
}

TEST(IdleThreads, ProcessorTimesCountOnlyTheProcessorsAllowed) {
  // Fields: user nice system idle iowait irq softirq steal. Between the readings cpu0 and
  // cpu1 ran all the time, cpu2 half of it, cpu3 nothing (idle or waiting on a device).
  const std::string_view before =
      "cpu  100 0 0 100 0 0 0 0\n"
      "cpu0 100 0 0 0 0 0 0 0\ncpu1 0 0 50 0 0 25 25 0\ncpu2 10 0 0 10 0 0 0 0\ncpu3 0 0 0 70 30 0 0 0\n";
  const std::string_view after =
      "cpu  900 0 0 900 0 0 0 0\n"
      "cpu0 200 0 0 0 0 0 0 0\ncpu1 0 0 100 0 0 50 50 0\ncpu2 60 0 0 60 0 0 0 0\ncpu3 0 0 0 140 60 0 0 0\n";
  struct Case {
    std::vector<unsigned> processors;
    double own;
    unsigned idle;
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, 0.0, 1},  // two and a half taken: half a processor's work takes one
      {{2, 3}, 0.0, 1},        // work on cpu0 and cpu1, pinned there, leaves these alone
      {{3}, 0.0, 1},           // at least the asking thread's
      {{0, 1, 2, 3}, 2.5, 4},  // this process's own work is not the machine's
      {{0, 1, 2, 3}, 9.0, 4},  // nor more than all of them
      {{0, 1, 2, 3}, 1.0, 2},  // one and a half of others'
      {{0, 1, 2, 3}, -1.0, 1},
      {{7, 3}, 0.0, 1},        // a processor missing from the readings is not counted
      {{7}, 0.0, 0},           // none known: nothing told
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idle_of_cpu_times(before, after, c.processors, c.own), c.idle)
        << c.processors.size() << " processors, own " << c.own;
  }
  const std::vector<unsigned> all{0, 1, 2, 3};
  // cpu0 and cpu1 never idled: alone, this process's work there leaves them to it; shared
  // with others' work, they tell nothing of how much more waits for them.
  const std::vector<unsigned> busy{0, 1};
  EXPECT_EQ(idle_of_cpu_times(before, after, busy, 2.0), 2u);
  EXPECT_EQ(idle_of_cpu_times(before, after, busy, 1.0), 0u);
  EXPECT_EQ(idle_of_cpu_times(before, after, busy, 0.0), 0u);
  EXPECT_EQ(idle_of_cpu_times(after, after, all), 0u);      // no time passed
  EXPECT_EQ(idle_of_cpu_times("", after, all), 0u);         // unreadable
  EXPECT_EQ(idle_of_cpu_times("garbage\n", "cpu0 x\n", all), 0u);
}

TEST(IdleThreads, MachineCountIsAtLeastOne) {
  const unsigned idle = idle_threads();
  EXPECT_GE(idle, 1u);
  EXPECT_LE(idle, std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace tabulon::core
