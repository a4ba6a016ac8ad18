// What one formula's evaluation may spend: steps (with the cells of the arrays it makes)
// and array cells held alive at once; and the flag a caller sets, from any thread, to cut
// a running recalculation short. A formula past its budget gives #CALC! (work, cancel) or
// #NUM! (array cells) and the recalculation goes on with the next one.
//
//   std::atomic<bool> cancel{false};
//   graph.budget.cancel = &cancel;                   // the window's Stop button sets it
//   graph.budget.max_work = 10'000'000;              // a stricter budget
#pragma once

#include <atomic>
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
  /// The counters arrays made during the evaluation add to.
  [[nodiscard]] core::WorkMeter& work_meter() noexcept { return work_; }

 private:
  bool check() noexcept;

  EvalBudget budget_;
  core::WorkMeter work_;
  std::uint64_t next_check_ = 0;  // 0 after a stop, so every step checks again
  std::optional<core::CellError> stop_;
};

}  // namespace tabulon::calc
