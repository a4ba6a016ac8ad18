// Threads a content walk keeps for its whole length, reading pieces of a table body and
// storing their rows.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tabulon::xlsx::ods_walk {

// Threads kept for a whole walk, so that the pieces of each slice start without new ones.
class PiecePool {
 public:
  // Fewer helpers when the system refuses more threads.
  explicit PiecePool(unsigned helpers) {
    threads_.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) {
      try {
        threads_.emplace_back([this] { help(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  PiecePool(const PiecePool&) = delete;
  PiecePool& operator=(const PiecePool&) = delete;
  ~PiecePool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
  }

  // Runs `job` for each number below `count`, on the helpers and the caller; returns once
  // every one has ended. The first exception a job throws (out of memory) is thrown here,
  // once all have ended; the jobs not yet begun then are passed over.
  void run(std::size_t count, const std::function<void(std::size_t)>& job) {
    {
      std::lock_guard lock(mutex_);
      job_ = &job;
      count_ = count;
      next_ = finished_ = 0;
      failure_ = nullptr;
      ++round_;
    }
    wake_.notify_all();
    take(round_);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_ == count_; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  // Jobs of the round `seen`, claimed one at a time until none is left.
  void take(std::uint64_t seen) {
    for (;;) {
      const std::function<void(std::size_t)>* job = nullptr;
      std::size_t i = 0;
      {
        std::lock_guard lock(mutex_);
        if (round_ != seen || next_ >= count_) return;
        i = next_++;
        if (!failure_) job = job_;
      }
      // An exception must not leave a helper, which would end the program.
      std::exception_ptr failure;
      if (job) {
        try {
          (*job)(i);
        } catch (...) {
          failure = std::current_exception();
        }
      }
      std::lock_guard lock(mutex_);
      if (failure && !failure_) failure_ = std::move(failure);
      if (++finished_ == count_) done_.notify_one();
    }
  }

  void help() {
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
      }
      take(seen);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t count_ = 0, next_ = 0, finished_ = 0;
  std::exception_ptr failure_;  // the round's first
  std::uint64_t round_ = 0;
  bool stop_ = false;
  std::vector<std::jthread> threads_;  // last: they end before what they use goes
};

}  // namespace tabulon::xlsx::ods_walk
