// The pivot computation: which fields of a PivotTable take part, which records pass its
// filters, how records fall into row and column items, the aggregate of every value field
// per (row prefix, column prefix) cell, the order of the items, the finished value of a cell
// with its show-values-as mode, and each value field's number format. A pure function of the
// record, the workbook snapshot and its date system; the report layout is built from it.
//
//   auto summary = summarize(workbook, pivot, sheet_index);        // or an error message
//   for (std::uint32_t row : summary->rows.nodes[0].children) ...   // outer row items in order
//   std::optional<Value> v = summary->shown_value(workbook, row, 0, 0);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/pivot/calc_fields.hpp"
#include "cmd/pivot/pivot_accumulator.hpp"
#include "cmd/pivot/pivot_index.hpp"
#include "cmd/pivot/pivot_items.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {

/// Resolved row and column fields together.
inline constexpr std::size_t kMaxAxisFields = 32;
/// Resolved value fields.
inline constexpr std::size_t kMaxValueFields = 256;
/// Cells (row prefix x column prefix) a computation may hold.
inline constexpr std::size_t kMaxReportCells = 5'000'000;
/// Report columns a sheet can hold: the column count reaching this fails.
inline constexpr std::size_t kColumnLimit = 16'385;

inline constexpr std::string_view kTooManyReportCells = "The PivotTable report is too large.";
inline constexpr std::string_view kReportTooWide = "The PivotTable report will not fit on the sheet.";

/// One node of an axis tree: node 0 is the root (the empty prefix); a node at depth d
/// stands for a prefix of d items whose last is `item` of the axis's field d - 1.
struct PivotNode {
  std::uint32_t item = 0;
  std::uint32_t parent = 0;
  std::uint32_t depth = 0;
  std::vector<std::uint32_t> children;  ///< in display order once the scan is done
};

/// The resolved row or column fields, their items and the tree of the paths met.
struct PivotAxis {
  std::vector<model::PivotField> fields;  ///< resolved fields, outermost first
  std::vector<std::size_t> columns;       ///< their source columns
  std::vector<ItemTable> items;           ///< one per field
  std::vector<PivotNode> nodes{PivotNode{}};
  PairIndex child_index;                  ///< (parent node, item) -> node, below the root
  std::vector<std::uint32_t> root_children;  ///< item of the outermost field -> node (0: none yet)
  std::size_t leaves = 0;                 ///< nodes of full paths

  /// The node of a path of item indices, or nothing when no record had it.
  [[nodiscard]] std::optional<std::uint32_t> node_of(std::span<const std::uint32_t> path) const noexcept;
  /// The item indices of a node's prefix, outermost first.
  [[nodiscard]] std::vector<std::uint32_t> path_of(std::uint32_t node) const;
  [[nodiscard]] const PivotItem& item_of(std::uint32_t node) const noexcept {
    return items[nodes[node].depth - 1].items()[nodes[node].item];
  }
};

struct ResolvedValueField {
  model::PivotValue field;
  bool calculated = false;
  std::size_t index = 0;  ///< its source column, or its position among the calculated fields
  std::optional<std::string> number_format;  ///< written on its value cells
};

struct ResolvedFilterField {
  model::PivotFilter filter;
  std::size_t column = 0;
  model::DateGroup group = model::DateGroup::None;  ///< that of the row or column field of its name
  std::shared_ptr<const model::PivotItemGroups> groups;  ///< likewise
  bool page = false;  ///< neither a row nor a column field: it filters the whole report
  /// The label of the item a one-item selection names, once met: the report shows it (a
  /// file's cache may name a date by its serial number).
  std::optional<std::string> shown;
};

/// Everything the computation knows once the records are scanned.
struct PivotSummary {
  std::vector<std::string> source_names;
  std::vector<std::string> source_formats;
  PivotAxis rows;
  PivotAxis columns;
  std::vector<ResolvedValueField> values;
  std::vector<ResolvedFilterField> filters;
  std::vector<std::size_t> page_filters;  ///< indices into `filters`, in the record's order
  bool values_on_rows = false;            ///< the values level stands among the row levels
  std::size_t values_position = 0;        ///< its index among the row levels when it does
  std::size_t row_levels = 0;             ///< resolved row fields, plus the values level
  CalcFieldContext calc;
  std::vector<std::size_t> extra_columns;  ///< source columns the calculated value fields sum
  /// The source columns aggregated, one accumulator each per cell: a column that several
  /// value fields (or calculated fields) use is added up once.
  std::vector<std::size_t> slot_columns;
  std::vector<bool> slot_spread;           ///< whether a deviation function reads the slot
  std::vector<std::size_t> value_slots;    ///< per value field its slot (unused when calculated)
  CellIndex cells;                          ///< (row node, column node) -> cell
  std::vector<PivotAccumulator> accumulators;  ///< `slots()` per cell
  std::size_t records = 0;                 ///< records that passed the filters

  [[nodiscard]] std::size_t slots() const noexcept { return slot_columns.size(); }
  /// The finished value of value field `k` in a cell; nothing when no record fell there.
  [[nodiscard]] std::optional<core::Value> cell_value(const model::Workbook& workbook, std::uint32_t row_node,
                                                      std::uint32_t col_node, std::size_t k) const;
  /// The same with the value field's show-values-as mode applied.
  [[nodiscard]] std::optional<core::Value> shown_value(const model::Workbook& workbook, std::uint32_t row_node,
                                                       std::uint32_t col_node, std::size_t k) const;
  /// What a calculated field's formula sees for a field name in a cell: the sum of that
  /// source field over the cell's records (its first error when one was met), else 0.
  [[nodiscard]] core::Value calc_field_input(std::span<const PivotAccumulator> cell, std::string_view name) const;
};

/// Computes the summary of a PivotTable over its source; `current_sheet` is the sheet an
/// unqualified source range is on.
[[nodiscard]] core::Result<PivotSummary> summarize(const model::Workbook& workbook, const model::PivotTable& pivot,
                                                   std::size_t current_sheet);

/// The number format a value field writes on its value cells.
[[nodiscard]] std::optional<std::string> value_field_format(const model::PivotValue& field, bool calculated,
                                                            std::optional<std::string_view> column_format);

}  // namespace tabulon::engine::pivot
