// In-cell checkboxes: a cell is one when its style's number format is exactly "checkbox".
// Making cells checkboxes keeps their values (an empty one becomes FALSE) and the rest of
// their formatting; toggling flips the logical value of a checkbox and leaves any other
// cell, formula or value alone.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cmd/format/format_commands.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::format {
namespace {

/// The format code that makes a cell a checkbox, compared byte for byte.
constexpr std::string_view kCheckboxCode = "checkbox";
/// More cells than this in one range are refused; so is a toggle's walk past it per range.
constexpr std::uint64_t kMaxCheckboxCells = 100'000;

struct CheckboxParams : CellTarget {
  static const jsonbook::RecordSpec& record_spec() {
    using P = CheckboxParams;
    return describe_params<P>("CheckboxParams", target_params<P>());
  }
};

struct ToggleCheckboxParams {
  std::optional<SheetParam> sheet;
  AnyParam cell;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ToggleCheckboxParams;
    static const jsonbook::RecordTable table("ToggleCheckboxParams",
                                             {param<&P::sheet>("sheet"), param<&P::cell>("cell")});
    return table.spec();
  }
};

bool is_checkbox_cell(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  return workbook.styles.get(sheet.style_index_at(row, col)).number_format() == kCheckboxCode;
}

EngineResult<model::Sheet*> sheet_for_writing(Txn& txn, std::size_t sheet) {
  if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  return &model::sheet_make_mut(txn.workbook.sheets[sheet]);
}

EngineResult<JsonValue> run_insert_checkbox(Engine& engine, const JsonValue& params) {
  TB_TRY(const CheckboxParams p, read_params<CheckboxParams>(params));
  const std::optional<std::string>& reference = reference_text(p.range, p.cell);
  TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, reference));
  TB_TRY(const std::size_t sheet_index, resolve_sheet(engine, p.sheet, reference));
  for (const core::RangeRef& range : ranges) {
    if (range.cell_count() > kMaxCheckboxCells) {
      return std::unexpected(EngineError::invalid_params_here("range too large"));
    }
  }
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * sheet, sheet_for_writing(txn, sheet_index));
    std::unordered_map<std::uint32_t, std::uint32_t> restyled;  // effective style -> checkbox style
    for (const core::RangeRef& range : ranges) {
      for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
        for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) {
          const std::uint32_t shown = sheet->style_index_at(row, col);
          auto [it, fresh] = restyled.try_emplace(shown, 0);
          if (fresh) it->second = restyle_checkbox_cells(txn.workbook.styles, shown);
          model::Cell cell = sheet->cell(row, col).value_or(model::Cell{});
          if (!cell.formula && cell.value.is_empty()) cell.value = core::Value::boolean(false);
          cell.style = it->second;
          sheet->set_cell(row, col, std::move(cell));
          txn.changed.push_back({sheet_index, row, col});
        }
      }
    }
    return JsonValue(nullptr);
  });
}

// The cells a toggle walks: the given one, else the selection's, row by row.
std::vector<core::CellRef> toggle_targets(const Selection& selection, const std::optional<core::CellRef>& given) {
  if (given) return {*given};
  std::vector<core::CellRef> cells;
  for (const core::RangeRef& range : selection.ranges) {
    std::uint64_t taken = 0;
    for (std::uint32_t row = range.start.row; row <= range.end.row && taken < kMaxCheckboxCells; ++row) {
      for (std::uint32_t col = range.start.col; col <= range.end.col && taken < kMaxCheckboxCells; ++col, ++taken) {
        cells.push_back({row, col});
      }
    }
  }
  return cells;
}

EngineResult<JsonValue> run_toggle_checkbox(Engine& engine, const JsonValue& params) {
  TB_TRY(const ToggleCheckboxParams p, read_params<ToggleCheckboxParams>(params));
  TB_TRY(const std::size_t sheet_index, resolve_sheet(engine, p.sheet, reference_text(std::nullopt, p.cell)));
  TB_TRY(const std::optional<core::CellRef> given, resolve_cell(engine, p.cell, "cell", sheet_index));
  TB_TRY(const Document* doc, engine.active_document());
  const std::vector<core::CellRef> targets = toggle_targets(doc->selection, given);
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    for (const core::CellRef& at : targets) {
      if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
      const model::Sheet& shared = *txn.workbook.sheets[sheet_index];
      std::optional<model::Cell> cell = shared.cell(at.row, at.col);
      if (!cell || cell->formula || !is_checkbox_cell(txn.workbook, shared, at.row, at.col)) continue;
      if (cell->value.is_empty()) {
        cell->value = core::Value::boolean(true);
      } else if (cell->value.is_bool()) {
        cell->value = core::Value::boolean(!cell->value.as_bool());
      } else {
        continue;
      }
      model::sheet_make_mut(txn.workbook.sheets[sheet_index]).set_cell(at.row, at.col, *std::move(cell));
      txn.changed.push_back({sheet_index, at.row, at.col});
    }
    return JsonValue(nullptr);
  });
}

}  // namespace

std::vector<CommandSpec> checkbox_rows() {
  return {
      {.id = "insert.checkbox", .label = "Checkbox", .menu = {"Insert", "Cell Controls"},
       .params = "{range?} (TRUE/FALSE and empty cells draw as checkboxes, empty ones become FALSE, other values "
                 "show as they are; click or Space toggles; Delete unchecks, then removes; Clear Formats removes and "
                 "keeps the values)",
       .enabled = enabled_when_workbook_open, .run = run_insert_checkbox, .params_spec = &CheckboxParams::record_spec},
      {.id = "cell.toggleCheckbox", .label = "Toggle Checkbox", .params = "{cell?, sheet?}",
       .enabled = enabled_when_workbook_open, .run = run_toggle_checkbox,
       .params_spec = &ToggleCheckboxParams::record_spec},
  };
}

}  // namespace tabulon::engine::format
