// An unbounded channel from worker threads to the interface thread. The receiver owns it
// (a shared_ptr); senders hold a weak_ptr, so a send fails once the receiver is gone.
//
//   auto rx = std::make_shared<Channel<int>>();
//   std::thread([tx = std::weak_ptr(rx)] { Channel<int>::send(tx, 1); }).detach();
//   while (auto value = rx->try_receive()) use(*value);   // never blocks
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace tabulon::ui {

template <class T>
class Channel {
 public:
  /// Queues the value; false when the receiving end is gone.
  static bool send(const std::weak_ptr<Channel>& sender, T value) {
    const std::shared_ptr<Channel> channel = sender.lock();
    if (!channel) return false;
    std::lock_guard lock(channel->mutex_);
    channel->queue_.push_back(std::move(value));
    return true;
  }

  /// Whether a value is waiting and the oldest satisfies `pred`; never blocks.
  template <class Pred>
  [[nodiscard]] bool front_is(Pred pred) {
    std::lock_guard lock(mutex_);
    return !queue_.empty() && pred(queue_.front());
  }

  /// The oldest waiting value, or none; never blocks.
  [[nodiscard]] std::optional<T> try_receive() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    T value = std::move(queue_.front());
    queue_.pop_front();
    return value;
  }

 private:
  std::mutex mutex_;
  std::deque<T> queue_;
};

}  // namespace tabulon::ui
