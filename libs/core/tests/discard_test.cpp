#include "tabulon/core/discard.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tabulon::core {
namespace {

// Says where and in what order it was destroyed; a moved-from one says nothing.
struct Noted {
  struct Log {
    std::mutex mutex;
    std::vector<std::pair<int, std::thread::id>> ends;
    std::promise<void> both;
  };
  Log* log;
  int name;
  std::vector<char> storage;
  Noted(Log* l, int n) : log(l), name(n), storage(std::size_t{4} << 20, 'x') {}
  Noted(Noted&& other) noexcept : log(std::exchange(other.log, nullptr)), name(other.name),
                                  storage(std::move(other.storage)) {}
  ~Noted() {
    if (log == nullptr) return;
    std::lock_guard lock(log->mutex);
    log->ends.emplace_back(name, std::this_thread::get_id());
    if (log->ends.size() == 2) log->both.set_value();
  }
};

TEST(DiscardAside, DestroysOnAnotherThreadInTheOrderGiven) {
  Noted::Log log;
  std::future<void> both = log.both.get_future();
  {
    Noted first(&log, 1);
    Noted second(&log, 2);
    discard_aside(std::move(first));
    discard_aside(std::move(second));
    EXPECT_TRUE(first.storage.empty());  // taken over, not copied
  }
  ASSERT_EQ(both.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  std::lock_guard lock(log.mutex);
  ASSERT_EQ(log.ends.size(), 2u);
  EXPECT_EQ(log.ends[0].first, 1);
  EXPECT_EQ(log.ends[1].first, 2);
  for (const auto& [name, thread] : log.ends) EXPECT_NE(thread, std::this_thread::get_id()) << name;
}

// A process ending through exit_aside, small or holding enough memory for the helper: its
// status is the one given, what it left in the standard output's buffer arrives, and the
// output's end is seen once it has ended.
TEST(ExitAside, KeepsTheStatusAndTheOutput) {
  struct Case {
    std::size_t held_bytes;
    int status;
  };
  constexpr Case kCases[] = {{0, 3}, {std::size_t{96} << 20, 0}, {std::size_t{96} << 20, 7}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.held_bytes);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      auto* held = static_cast<char*>(std::malloc(c.held_bytes + 1));
      if (held == nullptr) std::_Exit(99);
      std::memset(held, 1, c.held_bytes + 1);
      std::fputs("the last line\n", stdout);  // buffered: a pipe is not a terminal
      exit_aside(c.status);
    }
    ::close(out[1]);
    std::string got;
    char chunk[256];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(got, "the last line\n");
  }
}

}  // namespace
}  // namespace tabulon::core
