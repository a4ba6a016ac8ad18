// AutoSum: a total formula next to a run of numbers. One cell proposes its range from the
// numbers above (else to the left); a block gets one total per column in the row below its
// data.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cmd/formulas/formulas_commands.hpp"
#include "helpers/group_join.hpp"
#include "helpers/typed_input.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::formulas {

namespace {

using core::CellRef;
using core::RangeRef;

struct AutoSumParams {
  std::optional<std::string> function;  ///< default SUM; any text is taken as the name
  std::optional<std::string> range;     ///< default the last selected area
  bool enter = true;                    ///< one cell: false begins editing instead
  static const jsonbook::RecordSpec& record_spec() {
    using P = AutoSumParams;
    static const jsonbook::RecordTable table(
        "AutoSumParams", {param<&P::function>("function"), param<&P::range>("range"), param<&P::enter>("enter")});
    return table.spec();
  }
};

bool is_number(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  return sheet.value_at(row, col).is_number();
}

bool is_empty(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  return sheet.value_at(row, col).is_empty();
}

// The run of numbers directly above the cell, crossing single empty cells; none when the
// cell above holds no number. Its top is always a number.
std::optional<RangeRef> numbers_above(const model::Sheet& sheet, CellRef cell) {
  if (cell.row == 0 || !is_number(sheet, cell.row - 1, cell.col)) return std::nullopt;
  std::uint32_t top = cell.row - 1;
  while (top > 0) {
    if (is_number(sheet, top - 1, cell.col)) {
      --top;
    } else if (top >= 2 && is_empty(sheet, top - 1, cell.col) && is_number(sheet, top - 2, cell.col)) {
      top -= 2;
    } else {
      break;
    }
  }
  return RangeRef{{top, cell.col}, {cell.row - 1, cell.col}};
}

// The run of numbers directly left of the cell; no gap is crossed.
std::optional<RangeRef> numbers_left(const model::Sheet& sheet, CellRef cell) {
  if (cell.col == 0 || !is_number(sheet, cell.row, cell.col - 1)) return std::nullopt;
  std::uint32_t left = cell.col - 1;
  while (left > 0 && is_number(sheet, cell.row, left - 1)) --left;
  return RangeRef{{cell.row, left}, {cell.row, cell.col - 1}};
}

std::string total_formula(const std::string& function, const RangeRef& range) {
  return "=" + function + "(" + range.to_a1() + ")";
}

EngineResult<JsonValue> sum_one_cell(Engine& engine, const model::Sheet& sheet, CellRef cell,
                                     const std::string& function, bool enter) {
  std::optional<RangeRef> range = numbers_above(sheet, cell);
  if (!range) range = numbers_left(sheet, cell);
  if (!range) {
    engine.ui_requests.emplace_back(BeginEditRequest{"=" + function + "()"});
    return JsonValue();
  }
  std::string formula = total_formula(function, *range);
  if (!enter) {
    engine.ui_requests.emplace_back(BeginEditRequest{formula});
    return JsonValue{{"formula", std::move(formula)}};
  }
  // The cell entry's own handler, so its checks and messages apply and the whole command
  // stays one undo step.
  const CommandSpec* cell_set = command_spec_by_id("cell.set");
  if (cell_set == nullptr) return std::unexpected(failed_error_from_str("no cell entry command"));
  EngineResult<JsonValue> written = cell_set->run(engine, JsonValue{{"cell", cell.to_a1()}, {"input", formula}});
  if (!written) return std::unexpected(std::move(written).error());
  return JsonValue{{"formula", std::move(formula)}};
}

struct Total {
  CellRef cell;
  std::string formula;
};

// The totals of a block, one per column up to the last stored column: in the row below
// the block when its last row holds anything, else in that last row over the rows above.
EngineResult<std::vector<Total>> block_totals(const model::Sheet& sheet, const RangeRef& block,
                                              const std::string& function) {
  std::vector<Total> totals;
  const std::optional<RangeRef> used = sheet.cells.used_range();
  if (!used) return totals;
  const std::uint32_t last_col = std::min(block.end.col, used->end.col);
  if (block.start.col > last_col) return totals;
  bool last_row_filled = false;
  for (std::uint32_t col = block.start.col; col <= last_col && !last_row_filled; ++col) {
    last_row_filled = !is_empty(sheet, block.end.row, col);
  }
  if (last_row_filled && block.end.row == core::kLastRow) {
    return std::unexpected(failed_error_from_str("There's no room below the selection for the totals."));
  }
  const std::uint32_t total_row = last_row_filled ? block.end.row + 1 : block.end.row;
  for (std::uint32_t col = block.start.col; col <= last_col; ++col) {
    const CellRef cell{total_row, col};
    std::optional<RangeRef> data;
    if (total_row > block.start.row) {
      data = RangeRef{{block.start.row, col}, {total_row - 1, col}};
    } else {
      // A block of one empty row has no data rows of its own: it totals the numbers above
      // it as a single cell would, and never its own cell.
      data = numbers_above(sheet, cell);
    }
    if (data) totals.push_back({cell, total_formula(function, *data)});
  }
  return totals;
}

EngineResult<JsonValue> auto_sum(Engine& engine, const JsonValue& params) {
  TB_TRY(const AutoSumParams p, read_params<AutoSumParams>(params));
  const std::string function = p.function ? core::ascii_upper(*p.function) : std::string("SUM");
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet_index = doc->workbook->active_sheet;
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  RangeRef target;
  if (p.range) {
    TB_TRY(const std::vector<RangeRef> ranges, resolve_ranges(engine, p.range));
    target = ranges.front();
  } else {
    const Selection& selection = doc->selection;
    target = selection.ranges.empty() ? RangeRef::single(selection.active) : selection.ranges.back();
  }
  if (target.start == target.end) return sum_one_cell(engine, *sheet, target.start, function, p.enter);

  TB_TRY(std::vector<Total> totals, block_totals(*sheet, target, function));
  // Nothing to total writes nothing: no edit, no undo step.
  if (totals.empty()) return JsonValue();
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    for (const Total& total : totals) {
      const CellRef cell = total.cell;
      TB_TRY(std::optional<model::Cell> content,
             cell_input_to_content(total.formula, sheet_index, cell.row, cell.col, txn.workbook));
      model::Sheet& out = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
      if (content && content->formula) content->formula = joined_formula(out, cell.row, cell.col, content->formula);
      if (content) out.set_cell(cell.row, cell.col, *std::move(content));
      txn.changed.push_back({sheet_index, cell.row, cell.col});
    }
    return JsonValue();
  });
}

}  // namespace

std::vector<CommandSpec> autosum_rows() {
  return {
      {.id = "formulas.autoSum", .label = "AutoSum",
       .menu = {"Formulas", "Function Library"}, .params = "{function?: SUM|AVERAGE|COUNT|MAX|MIN, range?}",
       .enabled = enabled_when_workbook_open, .run = auto_sum, .params_spec = &AutoSumParams::record_spec},
  };
}

}  // namespace tabulon::engine::formulas
