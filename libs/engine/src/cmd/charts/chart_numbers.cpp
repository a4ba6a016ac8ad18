/*
 * Reduces the numbers in a set of ranges to two flags by passing each one through a single lambda,
 * first for stored cells, then for spilled values.
 */
#include "cmd/charts/chart_numbers.hpp"

#include <algorithm>

namespace tabulon::engine::charts {

NumberSummary summarize_numbers(const model::Sheet& sheet, std::span<const core::RangeRef> ranges) {
  NumberSummary summary;
  const auto take = [&](double x) {
    summary.any = true;
    // One negative number clears the flag for good.
    summary.non_negative = summary.non_negative && x >= 0;
  };
  for (const core::RangeRef& range : ranges) {
    (void)sheet.cells.read_runs(
        range,
        [&](const model::NumberRun& run) {
          for (const double x : run.numbers) take(x);
          return true;
        },
        [&](const model::OtherCell& cell) {
          if (cell.value.is_number()) take(cell.value.as_number());
          return true;
        });
    // Spilled values show where nothing else does; value_at knows which.
    for (auto it = sheet.spilled_values.lower_bound(range.start); it != sheet.spilled_values.end(); ++it) {
      const core::CellRef at = it->first;
      // The break relies on the map being ordered by row first; a column outside the range is only
      // skipped, since a later row may come back inside.
      if (at.row > range.end.row) break;
      if (at.col < range.start.col || at.col > range.end.col) continue;
      const core::Value shown = sheet.value_at(at.row, at.col);
      if (shown.is_number()) take(shown.as_number());
    }
  }
  return summary;
}

}  // namespace tabulon::engine::charts
