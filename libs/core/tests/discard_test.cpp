#include "tabulon/core/discard.hpp"

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
}  // namespace tabulon::core
