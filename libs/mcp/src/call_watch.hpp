// The watch over the one call that runs while the read loop goes on reading: the input side
// cancels it, a timer thread of its own sends its progress and stops it at its deadline.
//
//   CallWatch watch(write_line);                 // the timer thread starts
//   backend.use_cancel_flag(&watch.flag());
//   if (watch.begin(id, token, "tools/call", deadline)) { run(); auto done = watch.end(); }
//   watch.cancel(id, line);                      // from the reading thread
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

class CallWatch {
 public:
  using Clock = std::chrono::steady_clock;
  /// Writes one notification line whole; called on the timer thread.
  using LineWriter = std::function<void(const std::string&)>;

  /// Calls carrying a progress token hear from the watch this often, the first time after
  /// as long.
  static constexpr std::chrono::milliseconds kProgressEvery{1000};
  /// Cancellations of requests not yet begun that are kept; older ones are forgotten.
  static constexpr std::size_t kMaxPendingCancels = 256;

  explicit CallWatch(LineWriter write_line);
  ~CallWatch();
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  /// The flag that stops the running call; the backend's engine reads it.
  [[nodiscard]] const std::atomic<bool>& flag() const noexcept { return flag_; }

  // The reading thread.
  /// The cancellation of request `id`, read as input line `line`: it stops the running call
  /// of that id, or the request when it begins, if it came on an earlier line.
  void cancel(const JsonValue& id, std::uint64_t line);

  // The handling thread.
  /// The input line whose requests are handled next.
  void set_line(std::uint64_t line);
  /// Watches the request from now on; false when it was cancelled before it began.
  [[nodiscard]] bool begin(const JsonValue& id, JsonValue progress_token, std::string_view what,
                           std::optional<Clock::time_point> deadline);
  struct Outcome {
    bool cancelled = false;    ///< the client cancelled it: no answer is due
    bool out_of_time = false;  ///< stopped at its deadline
  };
  /// Ends the watch over the running request; no progress is sent for it after this.
  [[nodiscard]] Outcome end();

 private:
  struct PendingCancel {
    JsonValue id;
    std::uint64_t line = 0;
  };
  void run_timer();

  LineWriter write_line_;
  std::atomic<bool> flag_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::uint64_t line_ = 0;
  std::vector<PendingCancel> pending_;
  // The running request.
  bool running_ = false;
  JsonValue id_;
  JsonValue token_;
  std::string what_;
  std::optional<Clock::time_point> deadline_;
  Clock::time_point started_;
  Clock::time_point next_progress_;
  std::uint64_t progress_ = 0;
  Outcome outcome_;
  std::thread timer_;  // last: it starts once every member above is ready
};

}  // namespace tabulon::mcp
