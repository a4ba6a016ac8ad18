// The running aggregate of one value field in one cell of a PivotTable, and its value under
// each of the eleven summary functions.
//
//   PivotAccumulator acc;  acc.add(Value::number(2));  acc.add(Value::number(4));
//   finish_accumulator(acc, PivotFunc::Average);     // 3
//   finish_accumulator(acc, PivotFunc::StdDev);      // 1.414...
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "tabulon/core/cell_error.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/pivot.hpp"

namespace tabulon::engine::pivot {

/// The running aggregate of one value field in one cell. `mean` and `m2` are Welford's
/// running mean and sum of squared deviations.
struct PivotAccumulator {
  std::uint32_t count = 0;         ///< non-empty values (a source holds at most 10,000,000)
  std::uint32_t number_count = 0;  ///< numbers
  double sum = 0, product = 0, min = 0, max = 0, mean = 0, m2 = 0;
  std::optional<core::CellError> first_error;

  /// Adds a value; `spread` keeps `mean` and `m2` (only the deviation functions read them).
  /// A number without the deviations, most of what a report adds, is added inline.
  void add(const core::Value& value, bool spread = true) noexcept {
    if (!value.is_number() || spread || number_count == 0) return add_other(value, spread);
    const double x = value.as_number();
    ++count;
    ++number_count;
    sum += x;
    product *= x;
    min = std::min(min, x);
    max = std::max(max, x);
  }

 private:
  void add_other(const core::Value& value, bool spread) noexcept;
};
// The hot loop touches many of them: one cache line's size each.
static_assert(sizeof(PivotAccumulator) <= 64);

/// The aggregate's value under a summary function.
[[nodiscard]] core::Value finish_accumulator(const PivotAccumulator& acc, model::PivotFunc func) noexcept;

/// A computed number as a cell shows it: not finite #NUM!, -0 as 0.
[[nodiscard]] core::Value finite_result(double x) noexcept;

}  // namespace tabulon::engine::pivot
