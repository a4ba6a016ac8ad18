// What every pivot command shares with the engine: the PivotTable a command works on (the
// `pivot` parameter, else the report at the active cell), the source text of a new
// PivotTable, and the edit frame every change of a PivotTable runs in (copy the record, read
// its source, edit the copy, store it back and place the report again, all in one undo step).
//
//   TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
//   return run_pivot_edit(engine, at, replace, [&](PivotEdit& edit) -> EngineResult<JsonValue> {
//     edit.pivot.values.clear();
//     return JsonValue::object();
//   });   // the result gains "range"
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_source.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::pivot {

/// A PivotTable: its sheet's index and its index in that sheet's list.
struct PivotAt {
  std::size_t sheet = 0;
  std::size_t index = 0;
};

/// What a text read as a cell of a report gives: whether it names a cell of an existing
/// sheet ("Sheet2!B5", "'It''s'!$B$5", "B5" on the active sheet), and the PivotTable whose
/// report covers that cell.
struct ReportCell {
  bool is_cell = false;
  std::optional<PivotAt> pivot;
};
[[nodiscard]] ReportCell report_at_cell(const model::Workbook& workbook, std::string_view text);

/// The target of a command: `pivot` as an id, a name or a cell of a report, searched on the
/// active sheet first; without it, the report at the active cell, else the active sheet's
/// last PivotTable.
[[nodiscard]] EngineResult<PivotAt> resolve_target(const Engine& engine, const AnyParam& pivot);

/// A `position` or `index`: a non-negative integer, held to 4,294,967,295; anything else is none.
[[nodiscard]] std::optional<std::size_t> index_param(const AnyParam& given);

/// The source text of a new PivotTable: the given text (a range without a sheet made
/// absolute on the active sheet), else the table at the active cell, else the selection or
/// the current region around the active cell.
[[nodiscard]] EngineResult<std::string> source_from_params(const Engine& engine, const std::optional<std::string>& given);

/// What a pivot edit body works on: a copy of the record and the fields of its source.
struct PivotEdit {
  model::PivotTable& pivot;
  const PivotSource& fields;  ///< names, formats and place; no records
  const NumericTest& numeric;
  const model::Workbook* workbook = nullptr;  ///< the working copy, for a body that reads records
  std::size_t sheet = 0;                      ///< the sheet that holds the PivotTable
};
using PivotBody = std::function<EngineResult<JsonValue>(PivotEdit&)>;

/// Whether a source column is numeric: every non-empty record cell a number, and one there.
[[nodiscard]] bool column_is_numeric(const model::Workbook& workbook, const PivotSource& fields, std::size_t column);

/// Runs the body on a copy of the PivotTable at `at` and places the report again with
/// `replace`; any failure leaves the workbook as it was. An object (or null) result gains
/// "range", the report's rectangle. With `new_source` the copy is pointed at that source
/// before it is read.
[[nodiscard]] EngineResult<JsonValue> run_pivot_edit(Engine& engine, PivotAt at, bool replace, const PivotBody& body,
                                                     std::optional<std::string_view> new_source = std::nullopt);

}  // namespace tabulon::engine::pivot
