// The processors a machine's load leaves idle, from a line of /proc/loadavg.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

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

TEST(IdleThreads, MachineCountIsAtLeastOne) {
  const unsigned idle = idle_threads();
  EXPECT_GE(idle, 1u);
  EXPECT_LE(idle, std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace tabulon::core
