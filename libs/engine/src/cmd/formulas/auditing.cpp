// Formula auditing: the precedents and dependents of a cell as the dependency graph records
// them, error checking over every stored cell, and the active sheet's formula display. Only
// the display switch changes the workbook.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cmd/formulas/formulas_commands.hpp"
#include "core/recalc_bridge.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::formulas {

namespace {

// Error rows error checking collects at most, so its result stays bounded.
constexpr std::size_t kMaxErrorRows = 10'000;

struct TraceParams {
  AnyParam cell;  ///< on the active sheet; default the active cell
  static const jsonbook::RecordSpec& record_spec() {
    using P = TraceParams;
    static const jsonbook::RecordTable table("TraceParams", {param<&P::cell>("cell")});
    return table.spec();
  }
};

struct ShowFormulasParams {
  std::optional<bool> on;  ///< absent: the opposite of the sheet's flag
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("ShowFormulasParams", {param<&ShowFormulasParams::on>("on")});
    return table.spec();
  }
};

// The sheet's name, or null when the index no longer names a sheet.
JsonValue sheet_name_json(const model::Workbook& workbook, std::size_t sheet) {
  const model::Sheet* found = workbook.sheet(sheet);
  return found ? JsonValue(found->name) : JsonValue();
}

struct TracedCell {
  const Document* doc = nullptr;
  calc::CellKey key;
};

EngineResult<TracedCell> traced_cell(Engine& engine, const JsonValue& params) {
  TB_TRY(const TraceParams p, read_params<TraceParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet = doc->workbook->active_sheet;
  TB_TRY(const core::CellRef at, resolve_cell_or_active(engine, p.cell, sheet));
  return TracedCell{doc, {sheet, at.row, at.col}};
}

struct ErrorCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  core::CellError error = core::CellError::NA;
  bool formula = false;
};

// The error cells of one band in row order: constant errors and formula results that are
// errors, found through the band's masks so cells holding anything else cost nothing.
void band_error_cells(const model::Band& band, std::uint32_t base_row, std::vector<ErrorCell>& out) {
  const std::size_t first = out.size();
  for (const model::BandColumn& column : band.columns()) {
    const model::ColumnInputs& in = *column.inputs;
    const model::RowMask formula_others = column.results ? column.results->others & in.formulas : 0;
    for (model::RowMask rows = in.errors | formula_others; rows != 0; rows &= rows - 1) {
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(rows));
      const core::Value value = column.value_at(offset);
      if (!value.is_error()) continue;
      const bool formula = (in.formulas >> offset) & 1;
      out.push_back({base_row + offset, column.col, value.as_error(), formula});
    }
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const ErrorCell& a, const ErrorCell& b) { return std::tie(a.row, a.col) < std::tie(b.row, b.col); });
}

EngineResult<JsonValue> trace_precedents(Engine& engine, const JsonValue& params) {
  TB_TRY(const TracedCell traced, traced_cell(engine, params));
  const model::Workbook& workbook = *traced.doc->workbook;
  JsonValue rows = JsonValue::array();
  for (const calc::Area& area : traced.doc->calc->graph.precedents_of(traced.key)) {
    rows.push_back({{"sheet", sheet_name_json(workbook, area.sheet)}, {"range", area.range().to_a1()}});
  }
  return rows;
}

EngineResult<JsonValue> trace_dependents(Engine& engine, const JsonValue& params) {
  TB_TRY(const TracedCell traced, traced_cell(engine, params));
  const model::Workbook& workbook = *traced.doc->workbook;
  std::vector<calc::CellKey> cells;
  traced.doc->calc->graph.dependents_of(traced.key.sheet, traced.key.row, traced.key.col, cells);
  // A formula reading the cell in several ways is met once per way.
  std::ranges::sort(cells);
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  JsonValue rows = JsonValue::array();
  for (const calc::CellKey& cell : cells) {
    rows.push_back({{"sheet", sheet_name_json(workbook, cell.sheet)},
                    {"cell", core::CellRef{cell.row, cell.col}.to_a1()}});
  }
  return rows;
}

EngineResult<JsonValue> error_checking(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  JsonValue errors = JsonValue::array();
  std::vector<ErrorCell> found;
  for (const model::CowPtr<model::Sheet>& sheet : workbook.sheets) {
    for (const model::BandSlot& slot : sheet->cells.bands()) {
      found.clear();
      band_error_cells(*slot.band, slot.index * model::kBandRows, found);
      for (const ErrorCell& cell : found) {
        if (errors.size() >= kMaxErrorRows) break;
        JsonValue formula;
        if (cell.formula) {
          const std::optional<model::Cell> stored = sheet->cells.get(cell.row, cell.col);
          if (stored && stored->formula) formula = "=" + stored->formula->text;
        }
        errors.push_back({{"sheet", sheet->name},
                          {"cell", core::CellRef{cell.row, cell.col}.to_a1()},
                          {"error", std::string(cell.error.text())},
                          {"formula", std::move(formula)}});
      }
      if (errors.size() >= kMaxErrorRows) break;
    }
    if (errors.size() >= kMaxErrorRows) break;
  }
  JsonValue circular = JsonValue::array();
  for (const calc::CellKey& cell : doc->calc->graph.circular_cells) {
    const model::Sheet* sheet = workbook.sheet(cell.sheet);
    circular.push_back((sheet ? sheet->name : std::string()) + "!" + core::CellRef{cell.row, cell.col}.to_a1());
  }
  return JsonValue{{"errors", std::move(errors)}, {"circular", std::move(circular)}};
}

/// Trace arrows live in the interface: the engine has nothing to remove.
EngineResult<JsonValue> remove_arrows(Engine&, const JsonValue& params) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  return JsonValue();
}

EngineResult<JsonValue> show_formulas(Engine& engine, const JsonValue& params) {
  TB_TRY(const ShowFormulasParams p, read_params<ShowFormulasParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  (void)doc;
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    const std::size_t index = txn.workbook.active_sheet;
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
    sheet.show_formulas = p.on.value_or(!sheet.show_formulas);
    return JsonValue{{"on", sheet.show_formulas}};
  });
}

}  // namespace

std::vector<CommandSpec> auditing_rows() {
  const std::vector<std::string_view> auditing = {"Formulas", "Formula Auditing"};
  return {
      {.id = "formulas.tracePrecedents", .label = "Trace Precedents", .menu = auditing, .params = "{cell?} → ranges",
       .enabled = enabled_when_workbook_open, .run = trace_precedents, .record = false, .undoable = false,
       .params_spec = &TraceParams::record_spec},
      {.id = "formulas.traceDependents", .label = "Trace Dependents", .menu = auditing, .params = "{cell?} → cells",
       .enabled = enabled_when_workbook_open, .run = trace_dependents, .record = false, .undoable = false,
       .params_spec = &TraceParams::record_spec},
      {.id = "formulas.removeArrows", .label = "Remove Arrows", .menu = auditing, .params = "{}",
       .enabled = enabled_when_workbook_open, .run = remove_arrows, .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "formulas.showFormulas", .label = "Show Formulas", .menu = auditing,
       .params = "{on?}", .enabled = enabled_when_workbook_open, .run = show_formulas,
       .params_spec = &ShowFormulasParams::record_spec},
      {.id = "formulas.errorChecking", .label = "Error Checking", .menu = auditing, .params = "{} → cells with errors",
       .enabled = enabled_when_workbook_open, .run = error_checking, .record = false, .undoable = false,
       .params_spec = &NoParams::record_spec},
  };
}

}  // namespace tabulon::engine::formulas
