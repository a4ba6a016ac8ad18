// What the chart commands share: the chart-type words, series read off a block of cells,
// the scatter rule, the recommended kinds, and the lookup of the chart a command works on.
// A chart keeps reference texts only; chart layout evaluates them when it draws.
//
//   ChartKind kind = parse_chart_type("column", "stacked");             // ColumnStacked
//   std::vector<Series> s = series_from_range(sheet, "Sheet1", range, false);
//   TB_TRY(const ChartPlace place, lookup_chart(engine, p.chart, kNoSuchChart));
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/chart_type_words.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/chart_from_range.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::engine::charts {

inline constexpr std::uint64_t kMaxChartCells = 1'000'000;
inline constexpr std::string_view kTooLarge = "range too large for a chart";
inline constexpr std::string_view kSelectData = "Select data for the chart first.";
inline constexpr std::string_view kNoSuchChart = "no such chart";
inline constexpr std::string_view kNoChartOnSheet = "no chart on this sheet";

using engine::parse_chart_type;

/// Series run along rows when the block is much wider than tall.
[[nodiscard]] inline bool rows_are_series(core::RangeRef range) {
  return std::uint64_t{range.col_count()} > std::uint64_t{range.row_count()} + 1;
}

/// "Sheet1!$B$2:$B$7" (one cell: "Sheet1!$B$1"), the sheet quoted when it must be.
[[nodiscard]] std::string chart_range_ref_text(std::string_view sheet_name, core::RangeRef range);
/// "Sheet1!A1:D7": the sheet and the block in relative A1 form, as a chart's `source`.
[[nodiscard]] std::string chart_source_text(std::string_view sheet_name, core::RangeRef range);
/// "$A$2".
[[nodiscard]] std::string absolute_a1_text(std::uint32_t row, std::uint32_t col);

/// The series of a block of cells, with a header row and a header column found from which
/// cells hold text or nothing; never empty.
[[nodiscard]] std::vector<model::Series> series_from_range(const model::Sheet& sheet, std::string_view sheet_name,
                                                           core::RangeRef range, bool by_rows);
/// For scatter kinds, a first series without categories becomes the X values of the rest.
void use_first_series_as_x(model::ChartKind kind, std::vector<model::Series>& series);

/// One chart type that suits the data: the two words and a label for people.
struct ChartRecommendation {
  std::string_view type;
  std::string_view subtype;
  std::string_view label;
};

/// The chart kinds that suit the shape of the data, best first; fails when the data holds
/// no number.
[[nodiscard]] EngineResult<std::vector<ChartRecommendation>> chart_recommendations(const Engine& engine,
                                                                                   const ChartFromRangeParams& p);

/// A chart by place: the sheet and the position in its chart list.
struct ChartPlace {
  std::size_t sheet;
  std::size_t index;
};
/// The chart with the id on the active sheet, else the sheet's last chart; `missing` is the
/// message when there is none.
[[nodiscard]] EngineResult<ChartPlace> lookup_chart(const Engine& engine, const std::optional<std::uint64_t>& id,
                                                    std::string_view missing);

/// The chart at the place in a working copy, made writable; "no such sheet" when the sheet
/// has gone and "no such chart" when the chart has.
[[nodiscard]] EngineResult<model::Chart*> chart_make_mut(model::Workbook& workbook, ChartPlace place);

/// A block of cells with an optional sheet prefix ("=Sheet2!A1:C5"): the sheet found by name
/// (ASCII case ignored), else the active sheet.
struct SheetBlock {
  std::size_t sheet;
  core::RangeRef range;
};
enum class BlockError : std::uint8_t { NoSuchSheet, NotARange };
[[nodiscard]] std::expected<SheetBlock, BlockError> parse_sheet_block(const model::Workbook& workbook,
                                                                      std::string_view text);

/// The ids the parameter names are capped at.
[[nodiscard]] inline std::uint32_t capped_u32(std::uint64_t value) {
  return value > 0xFFFF'FFFFULL ? 0xFFFF'FFFFU : static_cast<std::uint32_t>(value);
}

}  // namespace tabulon::engine::charts
