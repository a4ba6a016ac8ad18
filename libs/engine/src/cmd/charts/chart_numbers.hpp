// What the numbers of a chart's data ranges say about the data: whether there is any, and
// whether every one is zero or more. A cell counts with what it shows (spilled values too);
// only numbers take part. The cost follows the stored cells, not the ranges' area.
//
//   const NumberSummary s = summarize_numbers(sheet, ranges);
//   if (!s.any) return "Select data for the chart first.";
#pragma once

#include <span>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::engine::charts {

struct NumberSummary {
  bool any = false;
  bool non_negative = true;  ///< true when there is none
};

[[nodiscard]] NumberSummary summarize_numbers(const model::Sheet& sheet, std::span<const core::RangeRef> ranges);

}  // namespace tabulon::engine::charts
