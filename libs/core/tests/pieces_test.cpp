// Work cut into pieces takes no more threads than the processors the process may run on, or
// than it is told to work on.
#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

#include "tabulon/core/threads.hpp"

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

}  // namespace
}  // namespace tabulon::core
