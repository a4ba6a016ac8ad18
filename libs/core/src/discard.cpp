#include "tabulon/core/discard.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tabulon::core::detail {
namespace {

// One thread for the whole process, started when first needed. Never destroyed: a discard
// made while the program ends still finds it, and what is queued then is reclaimed with the
// process.
class Discarder {
 public:
  void add(std::unique_ptr<Discarded> held) noexcept {
    std::unique_lock lock(mutex_);
    if (!started_ && !start()) {
      lock.unlock();
      held.reset();  // no thread to be had: freed here, as without one
      return;
    }
    try {
      queue_.push_back(std::move(held));
    } catch (const std::bad_alloc&) {
      lock.unlock();
      held.reset();
      return;
    }
    lock.unlock();
    wake_.notify_one();
  }

 private:
  bool start() noexcept {
    try {
      std::thread([this] { run(); }).detach();
      started_ = true;
    } catch (const std::system_error&) {
    }
    return started_;
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !queue_.empty(); });
      std::unique_ptr<Discarded> held = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      held.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Discarded>> queue_;
  bool started_ = false;
};

Discarder& discarder() {
  static Discarder* const kept = new Discarder;
  return *kept;
}

}  // namespace

void queue_discard(std::unique_ptr<Discarded> held) noexcept { discarder().add(std::move(held)); }

}  // namespace tabulon::core::detail
