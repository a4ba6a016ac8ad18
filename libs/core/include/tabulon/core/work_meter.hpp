// The work meter of one formula evaluation: arrays made on a thread while a meter is
// installed there count their cells as work, and as live cells until they are released on
// that thread during the same installation. The evaluator adds its own steps to the work.
//
//   WorkMeter meter;
//   WorkMeterScope scope(meter);                  // this thread's arrays now count
//   Value big = Value::from_array(...);           // meter.work and meter.live_cells grow
#pragma once

#include <cstdint>

namespace tabulon::core {

/// Work done and array cells alive in one evaluation. Plain counters: one thread uses it.
struct WorkMeter {
  /// Unique among all installations in the process; 0 while not installed.
  std::uint64_t id = 0;
  /// Steps taken plus cells of the arrays made.
  std::uint64_t work = 0;
  /// Cells of the arrays made and not yet released.
  std::uint64_t live_cells = 0;
};

/// Installs a meter on this thread for its lifetime, giving it a fresh id, and puts the
/// previous one back afterwards. The meter outlives the scope.
class WorkMeterScope {
 public:
  explicit WorkMeterScope(WorkMeter& meter) noexcept;
  ~WorkMeterScope();
  WorkMeterScope(const WorkMeterScope&) = delete;
  WorkMeterScope& operator=(const WorkMeterScope&) = delete;

 private:
  WorkMeter* previous_;
};

}  // namespace tabulon::core
