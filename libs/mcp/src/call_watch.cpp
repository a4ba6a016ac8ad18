// One mutex guards the watch; the engine only reads the atomic flag. The timer thread
// writes a progress line while it holds the mutex, so once `end` has returned no progress
// of that request can follow its answer.
#include "call_watch.hpp"

#include <algorithm>

#include "tabulon/mcp/server.hpp"
#include "text.hpp"

namespace tabulon::mcp {

CallWatch::CallWatch(LineWriter write_line)
    : write_line_(std::move(write_line)), timer_([this] { run_timer(); }) {}

CallWatch::~CallWatch() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  timer_.join();
}

void CallWatch::cancel(const JsonValue& id, std::uint64_t line) {
  const std::lock_guard lock(mutex_);
  if (running_ && id_ == id && line_ < line) {
    flag_.store(true);
    outcome_.cancelled = true;
    return;
  }
  if (pending_.size() >= kMaxPendingCancels) pending_.erase(pending_.begin());
  pending_.push_back({id, line});
}

void CallWatch::set_line(std::uint64_t line) {
  const std::lock_guard lock(mutex_);
  line_ = line;
  // A cancellation read before this line names a request of an earlier line, all answered.
  std::erase_if(pending_, [&](const PendingCancel& cancel) { return cancel.line <= line; });
}

bool CallWatch::begin(const JsonValue& id, JsonValue progress_token, std::string_view what,
                      std::optional<Clock::time_point> deadline) {
  {
    const std::lock_guard lock(mutex_);
    const auto cancelled = std::ranges::find_if(
        pending_, [&](const PendingCancel& cancel) { return cancel.id == id; });
    if (cancelled != pending_.end()) {
      pending_.erase(cancelled);
      return false;
    }
    flag_.store(false);
    running_ = true;
    id_ = id;
    token_ = std::move(progress_token);
    what_ = std::string(what);
    deadline_ = deadline;
    started_ = Clock::now();
    next_progress_ = started_ + kProgressEvery;
    progress_ = 0;
    outcome_ = {};
  }
  wake_.notify_all();
  return true;
}

CallWatch::Outcome CallWatch::end() {
  const std::lock_guard lock(mutex_);
  running_ = false;
  flag_.store(false);
  id_ = nullptr;
  token_ = nullptr;
  return outcome_;
}

void CallWatch::run_timer() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const bool reports = running_ && !token_.is_null();
    const bool timed = running_ && deadline_.has_value() && !flag_.load();
    if (!reports && !timed) {
      wake_.wait(lock);
      continue;
    }
    Clock::time_point wake_at = reports ? next_progress_ : *deadline_;
    if (timed) wake_at = std::min(wake_at, *deadline_);
    // A call that begins or ends meanwhile wakes the timer to look again.
    const JsonValue watched = id_;
    if (wake_.wait_until(lock, wake_at) == std::cv_status::no_timeout) continue;
    if (!running_ || id_ != watched) continue;
    const Clock::time_point now = Clock::now();
    if (timed && now >= *deadline_) {
      flag_.store(true);
      outcome_.out_of_time = true;
    }
    if (reports && now >= next_progress_) {
      ++progress_;
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(now - started_).count();
      const JsonValue notification = {
          {"jsonrpc", "2.0"},
          {"method", "notifications/progress"},
          {"params",
           {{"message", format_text("{} running for {} s", what_, std::to_string(seconds))},
            {"progress", progress_},
            {"progressToken", token_}}}};
      write_line_(json_compact(notification));
      next_progress_ += kProgressEvery;
    }
  }
}

}  // namespace tabulon::mcp
