// One pass over every formula of a workbook for a moved block or a changed grid.
#include "helpers/reference_rewrite.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tabulon/core/ascii.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/formula/reference.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

// A moved block carries its array formulas whole; the other changes reshape their ranges.
bool moves_arrays(std::span<const formula::RefEdit> edits) {
  return std::ranges::none_of(edits, [](const formula::RefEdit& edit) {
    return std::holds_alternative<formula::RefEdit::MoveBlock>(edit.edit) ||
           std::holds_alternative<formula::RefEdit::MoveBlockToSheet>(edit.edit);
  });
}

std::optional<core::RangeRef> shift_range_through(core::RangeRef range, std::span<const formula::RefEdit> edits) {
  std::optional<core::RangeRef> out = range;
  for (const formula::RefEdit& edit : edits) {
    out = shift_range(*out, edit);
    if (!out) break;
  }
  return out;
}

struct SheetOrder {
  std::vector<std::string> names;
  explicit SheetOrder(const model::Workbook& workbook) {
    names.reserve(workbook.sheets.size());
    for (const auto& sheet : workbook.sheets) names.push_back(sheet->name);
  }
};

struct FormulaCell {
  std::uint32_t row;
  std::uint32_t col;
  model::FormulaPtr formula;
};

void rewrite_sheet_cells(model::CowPtr<model::Sheet>& handle, std::size_t index, std::string_view changed_sheet,
                         std::span<const formula::RefEdit> edits, bool arrays_follow, std::span<const std::string> order,
                         ReferenceRewrite& report) {
  std::vector<FormulaCell> cells;
  for (const model::CellEntry& entry : handle->cells.iter()) {
    if (entry.cell.formula) cells.push_back({entry.row, entry.col, entry.cell.formula});
  }
  if (cells.empty()) return;
  const std::string home = handle->name;
  model::Sheet* sheet = nullptr;
  for (FormulaCell& fc : cells) {
    std::optional<formula::Expr> tree = fc.formula->expr();
    if (!tree) continue;
    formula::Expr adjusted = std::move(*tree).adjust_for_edits(home, changed_sheet, edits, order);
    std::optional<core::RangeRef> array = fc.formula->array;
    if (arrays_follow && array) array = shift_range_through(*array, edits);
    std::string text = adjusted.to_text();
    if (text == fc.formula->text && array == fc.formula->array) continue;
    model::Formula rebuilt = model::Formula::from_expr(std::move(adjusted));
    rebuilt.array = array;
    if (sheet == nullptr) sheet = &model::sheet_make_mut(handle);
    std::optional<model::Cell> cell = sheet->cells.get(fc.row, fc.col);
    if (!cell) continue;
    cell->formula = std::make_shared<const model::Formula>(std::move(rebuilt));
    sheet->cells.set(fc.row, fc.col, std::move(*cell));
    report.cells.push_back({index, fc.row, fc.col});
  }
}

// Rewrites one record text in place; reports whether it changed.
bool rewrite_text(std::string& text, std::string_view home, std::string_view changed_sheet,
                  std::span<const formula::RefEdit> edits, std::span<const std::string> order) {
  std::optional<std::string> moved = adjust_formula_text(text, home, changed_sheet, edits, order);
  if (!moved) return false;
  text = std::move(*moved);
  return true;
}

// Validations, conditional formats and chart series keep formula texts of their own; they
// follow the same adjustment so a moved block leaves no stale reference behind.
void rewrite_sheet_records(model::CowPtr<model::Sheet>& handle, std::string_view changed_sheet,
                           std::span<const formula::RefEdit> edits, std::span<const std::string> order) {
  model::Sheet probe = *handle;  // cheap for the records; cells are shared bands
  const std::string home = probe.name;
  bool changed = false;
  for (model::Validation& v : probe.validations) {
    changed |= rewrite_text(v.f1, home, changed_sheet, edits, order);
    if (v.f2) changed |= rewrite_text(*v.f2, home, changed_sheet, edits, order);
  }
  for (model::CondFormat& cf : probe.cond_formats) {
    if (auto* cell_is = std::get_if<model::CfRule::CellIs>(&cf.rule.kind)) {
      changed |= rewrite_text(cell_is->a, home, changed_sheet, edits, order);
      if (cell_is->b) changed |= rewrite_text(*cell_is->b, home, changed_sheet, edits, order);
    } else if (auto* expression = std::get_if<model::CfRule::Expression>(&cf.rule.kind)) {
      changed |= rewrite_text(expression->formula, home, changed_sheet, edits, order);
    }
  }
  for (model::Chart& chart : probe.charts) {
    for (model::Series& series : chart.series) {
      if (series.name) changed |= rewrite_text(*series.name, home, changed_sheet, edits, order);
      if (series.categories) changed |= rewrite_text(*series.categories, home, changed_sheet, edits, order);
      changed |= rewrite_text(series.values, home, changed_sheet, edits, order);
    }
    if (chart.source) changed |= rewrite_text(*chart.source, home, changed_sheet, edits, order);
  }
  for (model::Sparkline& sparkline : probe.sparklines) {
    changed |= rewrite_text(sparkline.source, home, changed_sheet, edits, order);
  }
  if (!changed) return;
  model::Sheet& out = model::sheet_make_mut(handle);
  out.validations = std::move(probe.validations);
  out.cond_formats = std::move(probe.cond_formats);
  out.charts = std::move(probe.charts);
  out.sparklines = std::move(probe.sparklines);
}

bool has_formula_records(const model::Sheet& sheet) {
  return !sheet.validations.empty() || !sheet.cond_formats.empty() || !sheet.charts.empty() ||
         !sheet.sparklines.empty();
}

}  // namespace

std::optional<core::RangeRef> shift_range(core::RangeRef range, const ShiftOp& op) {
  const formula::Reference ref{formula::NoSheet{},
                               formula::RangeArea{{range.start.row, range.start.col, true, true},
                                                  {range.end.row, range.end.col, true, true}}};
  std::optional<formula::Reference> moved = ref.adjust_for_edit(op);
  if (!moved) return std::nullopt;
  const formula::RefBounds b = moved->bounds();
  return core::RangeRef{{b.first_row, b.first_col}, {b.last_row, b.last_col}};
}

std::optional<std::string> adjust_formula_text(std::string_view text, std::string_view home_sheet,
                                               std::string_view changed_sheet, std::span<const formula::RefEdit> edits,
                                               std::span<const std::string> sheet_order) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  if (!tree) return std::nullopt;
  formula::Expr before = tree->clone();
  formula::Expr after = std::move(*tree).adjust_for_edits(home_sheet, changed_sheet, edits, sheet_order);
  if (after == before) return std::nullopt;
  return after.to_text();
}

ReferenceRewrite rewrite_workbook_references(model::Workbook& workbook, std::string_view changed_sheet,
                                             const formula::RefEdit& edit) {
  return rewrite_workbook_references(workbook, changed_sheet, std::span<const formula::RefEdit>(&edit, 1));
}

ReferenceRewrite rewrite_workbook_references(model::Workbook& workbook, std::string_view changed_sheet,
                                             std::span<const formula::RefEdit> edits) {
  ReferenceRewrite report;
  const bool line_change = moves_arrays(edits);
  const SheetOrder order(workbook);
  for (std::size_t index = 0; index < workbook.sheets.size(); ++index) {
    model::CowPtr<model::Sheet>& handle = workbook.sheets[index];
    const bool arrays_follow = line_change && core::eq_ignore_ascii_case(handle->name, changed_sheet);
    rewrite_sheet_cells(handle, index, changed_sheet, edits, arrays_follow, order.names, report);
    if (has_formula_records(*handle)) rewrite_sheet_records(handle, changed_sheet, edits, order.names);
  }
  // A name belongs to no sheet: only references naming a sheet can follow (the empty home
  // sheet matches none).
  for (model::DefinedName& name : workbook.names) {
    auto tree = formula::formula_parse(name.formula, formula::ParseOptions::English);
    if (!tree) continue;
    std::string text = std::move(*tree).adjust_for_edits("", changed_sheet, edits, order.names).to_text();
    if (text != formula::strip_leading_equals(name.formula)) report.names_changed = true;
    name.formula = std::move(text);
  }
  return report;
}

}  // namespace tabulon::engine
