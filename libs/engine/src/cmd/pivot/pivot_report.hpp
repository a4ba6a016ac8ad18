// The report grid of a PivotTable in Compact, Outline or Tabular layout: its rows of cells
// with the role each cell plays, the kind of each row, the rows that carry leaf values, the
// names of the leaf data columns and the size limits of a report. Placement writes the grid
// onto the sheet; PivotCharts read `data_rows` and `column_names`.
//
//   auto report = compute(workbook, pivot, sheet_index);   // or an error message
//   report->rows[2][0].value;                              // the first row item
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/pivot/pivot_compute.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {

/// Rows a report may hold, and the cell count (rows x width) it must stay below.
inline constexpr std::size_t kMaxReportRows = 1'048'576;
inline constexpr std::size_t kMaxReportGridCells = 2'000'001;

enum class PivotRowKind : std::uint8_t { Item, ItemBold, Filter, Spacer, Header, Subtotal, GrandTotal, Hint };
enum class PivotCellRole : std::uint8_t {
  None, Caption, RowItem, ColumnItem, Value, Subtotal, GrandTotal, Filter, Hint,
};

struct PivotReportCell {
  std::optional<std::string> number_format;
  core::Value value;
  PivotCellRole role = PivotCellRole::None;
  std::uint8_t indent = 0;
};

struct PivotReport {
  std::vector<std::vector<PivotReportCell>> rows;  ///< `width` cells each, the anchor column first
  std::vector<PivotRowKind> row_kinds;
  std::vector<std::uint32_t> data_rows;             ///< rows holding leaf (or collapsed) values
  std::vector<std::pair<std::size_t, std::string>> column_names;  ///< leaf data columns
  std::optional<std::size_t> label_column;          ///< the last row-label column
  std::size_t header_row = 0;                       ///< filter rows and their spacer
  std::size_t width = 0;
};

/// Appends a row of empty cells; fails with "The PivotTable report is too large." when the
/// grid would reach its cell or row limit.
[[nodiscard]] core::Result<std::size_t> add_report_row(PivotReport& report, PivotRowKind kind);
/// Stores a cell; a position outside the grid is ignored.
void set_report_cell(PivotReport& report, std::size_t row, std::size_t col, core::Value value, PivotCellRole role,
                     std::uint8_t indent = 0, std::optional<std::string> number_format = std::nullopt);

/// The report grid of a computed summary.
[[nodiscard]] core::Result<PivotReport> build_report(const model::Workbook& workbook, const model::PivotTable& pivot,
                                                     const PivotSummary& summary);
/// Summarises the PivotTable and builds its report.
[[nodiscard]] core::Result<PivotReport> compute(const model::Workbook& workbook, const model::PivotTable& pivot,
                                                std::size_t sheet_index);

/// Removes the cells and in-cell pictures inside the record's `last_range` and clears it;
/// nothing happens for an index out of range or a record never placed.
void erase_report(model::Workbook& workbook, std::size_t sheet_index, std::size_t pivot_index);

}  // namespace tabulon::engine::pivot
