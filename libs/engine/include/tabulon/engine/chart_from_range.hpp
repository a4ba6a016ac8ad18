// A chart made from a block of cells, as insert.chart makes it, without inserting it: for
// a preview of the chart before it is placed.
//
//   const ChartFromRangeParams p{.range = "A1:C7", .type = "line"};
//   TB_TRY(const BuiltChart built, build_chart_from_range(engine, p));
//   draw_preview(built.chart);   // the workbook is as it was
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/chart.hpp"

namespace tabulon::engine {

/// Where a new chart reads from and how it is placed: the parameters of insert.chart.
struct ChartFromRangeParams {
  std::optional<std::string> range;
  std::optional<SheetParam> sheet;
  std::optional<std::string> type;
  std::optional<std::string> subtype;
  std::optional<std::string> title;
  AnyParam at;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<std::string> mode;
  std::optional<std::string> anchor_mode;
  static const jsonbook::RecordSpec& record_spec();
};

/// A new chart and the index of the sheet it would go on.
struct BuiltChart {
  std::size_t sheet;
  model::Chart chart;
};

/// The chart insert.chart would insert for `p`, built from the active document and stored
/// nowhere; fails as insert.chart would.
[[nodiscard]] EngineResult<BuiltChart> build_chart_from_range(const Engine& engine, const ChartFromRangeParams& p);

}  // namespace tabulon::engine
