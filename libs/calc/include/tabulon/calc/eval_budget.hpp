// What one formula's evaluation may spend: steps (with the cells of the arrays it makes)
// and array cells held alive at once; the time one whole recalculation may take; and the
// flag a caller sets, from any thread, to cut a running recalculation short. A formula past
// its budget gives #CALC! (work, cancel) or #NUM! (array cells) and the recalculation goes
// on with the next one; once the recalculation's time is up, every formula not computed yet
// gives #CALC! at once.
//
//   std::atomic<bool> cancel{false};
//   graph.budget.cancel = &cancel;                   // the window's Stop button sets it
//   graph.budget.max_work = 10'000'000;              // a stricter budget
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "tabulon/core/cell_error.hpp"
#include "tabulon/core/work_meter.hpp"

namespace tabulon::calc {

/// Work one formula may do by default: evaluation steps plus cells of the arrays it makes.
/// About a quarter of a minute of evaluation; ordinary formulas take a few dozen steps.
inline constexpr std::uint64_t kDefaultMaxEvalWork = 250'000'000;
/// Array cells one formula's evaluation may hold alive at once by default (1.6 GB).
inline constexpr std::uint64_t kDefaultMaxLiveArrayCells = 100'000'000;

/// Time one recalculation may take in all by default, the first one after opening a file
/// included; a workbook of runaway formulas then opens in seconds, showing #CALC!.
inline constexpr std::chrono::milliseconds kDefaultMaxRecalcTime{10'000};

class RecalcDeadline;

/// How far a running recalculation has come, for a window that shows it while it runs:
/// written by the recalculation's calling thread, read from any thread.
struct RecalcProgress {
  std::atomic<std::uint64_t> listed{0};    ///< formulas of the waves begun so far
  std::atomic<std::uint64_t> computed{0};  ///< of those, computed (counted in steps of a few thousand)
};

/// The budget of every formula evaluation in a recalculation.
struct EvalBudget {
  std::uint64_t max_work = kDefaultMaxEvalWork;
  std::uint64_t max_live_array_cells = kDefaultMaxLiveArrayCells;
  /// While it reads true, the formula being evaluated and every later one give #CALC! at
  /// once. Borrowed: the caller owns it and keeps it alive; null for none.
  const std::atomic<bool>* cancel = nullptr;
  /// Threads a recalculation may evaluate formulas on: 0 one per hardware thread, 1 only
  /// the calling one, at most 64. The results are the same for any count.
  unsigned threads = 0;
  /// Time one recalculation may take in all; past it the formulas not computed yet give
  /// #CALC!. Zero: no limit.
  std::chrono::milliseconds max_recalc_time = kDefaultMaxRecalcTime;
  /// Where the recalculation reports its progress; borrowed, null for none.
  RecalcProgress* progress = nullptr;
  /// The running recalculation's deadline, set by the recalculation itself; borrowed, null
  /// outside one (one-off evaluations have no total limit).
  RecalcDeadline* deadline = nullptr;
};

/// The end of one recalculation's time, shared by its formulas and threads. Once passed it
/// stays passed. Formulas look at the clock every so often, not at every step.
class RecalcDeadline {
 public:
  /// Ends `limit` from now; a zero limit never ends.
  explicit RecalcDeadline(std::chrono::milliseconds limit) noexcept;
  /// Whether the time is up. `long_running`: asked from inside a formula that has done some
  /// work, which always reads the clock; a formula starting reads it now and then.
  /// Inline: every formula's start asks, and most are answered without the clock.
  [[nodiscard]] bool passed(bool long_running) noexcept {
    if (passed_.load(std::memory_order_relaxed)) return true;
    if (unlimited_) return false;
    // A formula's start reads the clock one time in 32 per thread: a wave of a million short
    // formulas then reads it some 30,000 times, and past the end at most 31 more formulas per
    // thread are computed before the rest stop.
    if (!long_running && (++starts_ & 31U) != 0) return false;
    return clock_passed();
  }
  /// Whether some look at the time found it up: no formula was cut short by it before.
  [[nodiscard]] bool found_passed() const noexcept { return passed_.load(std::memory_order_relaxed); }

 private:
  [[nodiscard]] bool clock_passed() noexcept;

  static inline thread_local std::uint32_t starts_ = 0;
  std::chrono::steady_clock::time_point end_;
  bool unlimited_;
  std::atomic<bool> passed_{false};
};

/// One formula's work against a budget. The check is one increment and one comparison;
/// the budget and the cancel flag are looked at every kCheckInterval units of work.
class EvalMeter {
 public:
  static constexpr std::uint64_t kCheckInterval = 1024;

  explicit EvalMeter(const EvalBudget& budget) noexcept : budget_(budget) {}

  /// Counts one step; false once the formula must stop.
  [[nodiscard]] bool step() noexcept { return ++work_.work < next_check_ || check(); }
  /// The error the formula gives once stopped; nothing while it may go on.
  [[nodiscard]] std::optional<core::CellError> stop() const noexcept { return stop_; }
  /// Whether the formula was stopped because its recalculation's time ran out: it was not
  /// computed, as opposed to a formula that spent its own budget.
  [[nodiscard]] bool out_of_time() const noexcept { return out_of_time_; }
  /// The counters arrays made during the evaluation add to.
  [[nodiscard]] core::WorkMeter& work_meter() noexcept { return work_; }

 private:
  bool check() noexcept;

  EvalBudget budget_;
  core::WorkMeter work_;
  std::uint64_t next_check_ = 0;  // 0 after a stop, so every step checks again
  std::optional<core::CellError> stop_;
  bool out_of_time_ = false;
};

}  // namespace tabulon::calc
