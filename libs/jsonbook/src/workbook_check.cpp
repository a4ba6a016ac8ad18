// What the model relies on and the reader takes from the text as written: checked once after
// reading, so that no file that reads can break a rule the rest of the program assumes.
// Positions and ranges that break one refuse the file; a size that can't be drawn is put
// back to its default.
#include <cmath>

#include "tabulon/core/ascii.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::jsonbook {
namespace {

using namespace model;
using core::CellRef;
using core::RangeRef;

std::string cell_text(const CellRef& cell) {
  return "row " + std::to_string(cell.row) + ", column " + std::to_string(cell.col);
}

std::optional<std::string> bad_cell(const CellRef& cell) {
  if (cell.is_valid()) return std::nullopt;
  return "the cell at " + cell_text(cell) + " lies past the last row or column of a sheet";
}

std::optional<std::string> bad_range(const RangeRef& range) {
  if (auto bad = bad_cell(range.start)) return bad;
  if (auto bad = bad_cell(range.end)) return bad;
  if (range.start.row > range.end.row || range.start.col > range.end.col) {
    return "the range from " + cell_text(range.start) + " to " + cell_text(range.end) + " starts after its end";
  }
  return std::nullopt;
}

// A failed check: where it is and what is wrong.
struct Refusal {
  std::string text;
};

class SheetCheck {
 public:
  SheetCheck(Sheet& sheet, std::size_t index) : sheet_(sheet), where_("sheet " + std::to_string(index + 1)) {}

  std::optional<std::string> run() {
    if (auto bad = check_positions()) return bad;
    if (auto bad = check_objects()) return bad;
    if (auto bad = check_print()) return bad;
    if (auto bad = check_cells()) return bad;
    repair_sizes();
    return std::nullopt;
  }

 private:
  std::optional<std::string> fail(std::string_view member, const std::string& what) const {
    return where_ + " ('" + sheet_.name + "'): `" + std::string(member) + "`: " + what;
  }
  std::optional<std::string> range(std::string_view member, const RangeRef& r) const {
    if (auto bad = bad_range(r)) return fail(member, *bad);
    return std::nullopt;
  }
  std::optional<std::string> ranges(std::string_view member, const std::vector<RangeRef>& list) const {
    for (const RangeRef& r : list) {
      if (auto bad = range(member, r)) return bad;
    }
    return std::nullopt;
  }
  std::optional<std::string> cell(std::string_view member, const CellRef& c) const {
    if (auto bad = bad_cell(c)) return fail(member, *bad);
    return std::nullopt;
  }
  // A filter criterion names a column of its range by its offset.
  std::optional<std::string> criteria(std::string_view member, const RangeRef& r,
                                      const std::vector<ColumnCriterion>& list) const {
    const std::uint64_t width = std::uint64_t{r.end.col} - r.start.col + 1;
    for (const auto& [column, criterion] : list) {
      if (column >= width) {
        return fail(member, "a criterion is set on column " + std::to_string(column) + " of a range " +
                                std::to_string(width) + " columns wide");
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> check_positions() const {
    if (auto bad = ranges("merges", sheet_.merges)) return bad;
    if (sheet_.freeze && (sheet_.freeze->first > core::kMaxRows || sheet_.freeze->second > core::kMaxCols)) {
      return fail("freeze", "more rows or columns are frozen than a sheet has");
    }
    if (!sheet_.cols.empty() && sheet_.cols.rbegin()->first > core::kLastCol) {
      return fail("cols", "column " + std::to_string(sheet_.cols.rbegin()->first) + " lies past the last column");
    }
    if (!sheet_.rows.empty() && sheet_.rows.rbegin()->first > core::kLastRow) {
      return fail("rows", "row " + std::to_string(sheet_.rows.rbegin()->first) + " lies past the last row");
    }
    for (const auto& [at, picture] : sheet_.cell_pictures) {
      if (auto bad = cell("cell_pictures", at)) return bad;
    }
    for (const CondFormat& format : sheet_.cond_formats) {
      if (auto bad = ranges("cond_formats", format.ranges)) return bad;
    }
    for (const Validation& validation : sheet_.validations) {
      if (auto bad = ranges("validations", validation.ranges)) return bad;
    }
    for (const EditRange& edit : sheet_.edit_ranges) {
      if (auto bad = ranges("edit_ranges", edit.ranges)) return bad;
    }
    if (auto bad = cell("view_active", sheet_.view_active)) return bad;
    return cell("view_top_left", sheet_.view_top_left);
  }

  std::optional<std::string> check_objects() const {
    for (const Table& table : sheet_.tables) {
      if (auto bad = range("tables", table.range)) return bad;
      const std::uint64_t width = std::uint64_t{table.range.end.col} - table.range.start.col + 1;
      if (table.columns.size() != width) {
        return fail("tables", "table `" + table.name + "` has " + std::to_string(table.columns.size()) +
                                  " columns for a range " + std::to_string(width) + " columns wide");
      }
      if (auto bad = criteria("tables", table.range, table.filter)) return bad;
    }
    if (sheet_.autofilter) {
      if (auto bad = range("autofilter", sheet_.autofilter->range)) return bad;
      if (auto bad = criteria("autofilter", sheet_.autofilter->range, sheet_.autofilter->criteria)) return bad;
    }
    for (const Chart& chart : sheet_.charts) {
      if (auto bad = cell("charts", chart.anchor.cell)) return bad;
    }
    for (const Image& image : sheet_.images) {
      if (auto bad = cell("images", image.anchor.cell)) return bad;
    }
    for (const Shape& shape : sheet_.shapes) {
      if (auto bad = cell("shapes", shape.anchor.cell)) return bad;
    }
    for (const Slicer& slicer : sheet_.slicers) {
      if (auto bad = cell("slicers", slicer.anchor.cell)) return bad;
    }
    for (const Sparkline& sparkline : sheet_.sparklines) {
      if (auto bad = cell("sparklines", sparkline.cell)) return bad;
    }
    for (const PivotTable& pivot : sheet_.pivots) {
      if (auto bad = cell("pivots", pivot.anchor)) return bad;
      if (pivot.last_range) {
        if (auto bad = range("pivots", *pivot.last_range)) return bad;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> check_print() const {
    const PrintSettings& print = sheet_.print;
    if (print.print_area) {
      if (auto bad = range("print", *print.print_area)) return bad;
    }
    if (print.title_rows && (print.title_rows->first > print.title_rows->second || print.title_rows->second > core::kLastRow)) {
      return fail("print", "the title rows run from " + std::to_string(print.title_rows->first) + " to " +
                               std::to_string(print.title_rows->second));
    }
    if (print.title_cols && (print.title_cols->first > print.title_cols->second || print.title_cols->second > core::kLastCol)) {
      return fail("print", "the title columns run from " + std::to_string(print.title_cols->first) + " to " +
                               std::to_string(print.title_cols->second));
    }
    for (const std::uint32_t row : print.row_breaks) {
      if (row > core::kLastRow) return fail("print", "a page break after row " + std::to_string(row) + " lies past the last row");
    }
    for (const std::uint32_t col : print.col_breaks) {
      if (col > core::kLastCol) return fail("print", "a page break after column " + std::to_string(col) + " lies past the last column");
    }
    return std::nullopt;
  }

  // Positions of cells were checked while reading; array formulas carry a range of their own.
  std::optional<std::string> check_cells() const {
    std::optional<std::string> found;
    sheet_.cells.read_runs(
        RangeRef::whole_sheet(), [](const NumberRun&) { return true; },
        [&](const OtherCell& other) {
          if (!other.formula) return true;
          const StoredFormula stored = sheet_.cells.formula_at(other.row, other.col);
          if (!stored.formula || !stored.formula->array) return true;
          found = range("cells", *stored.formula->array);
          return !found.has_value();
        });
    return found;
  }

  // Sizes written as null (not finite) or negative can't be laid out: back to the defaults;
  // a place written as null is the cell's corner.
  void repair_sizes() {
    const auto usable = [](float size) { return std::isfinite(size) && size >= 0; };
    if (!usable(sheet_.default_col_width) || sheet_.default_col_width == 0) sheet_.default_col_width = kDefaultColWidth;
    if (!usable(sheet_.default_row_height) || sheet_.default_row_height == 0) sheet_.default_row_height = kDefaultRowHeight;
    for (LineMap* lines : {&sheet_.cols, &sheet_.rows}) {
      for (auto& [line, info] : *lines) {
        if (info.size && !usable(*info.size)) info.size.reset();
      }
    }
    // A zoom or print scale the view can't divide by or draw at: the nearest one it can.
    sheet_.zoom = std::clamp<std::uint16_t>(sheet_.zoom, 10, 400);
    sheet_.print.scale = std::clamp<std::uint16_t>(sheet_.print.scale, 10, 400);
    for (std::size_t i = 0; i < sheet_.print.margins.size(); ++i) {
      if (!usable(sheet_.print.margins[i])) sheet_.print.margins[i] = kNormalMargins[i];
    }
    const auto place = [](Anchor& anchor) {
      for (float* v : {&anchor.dx, &anchor.dy, &anchor.width, &anchor.height}) {
        if (!std::isfinite(*v)) *v = 0;
      }
    };
    for (Chart& chart : sheet_.charts) place(chart.anchor);
    for (Image& image : sheet_.images) place(image.anchor);
    for (Shape& shape : sheet_.shapes) place(shape.anchor);
    for (Slicer& slicer : sheet_.slicers) place(slicer.anchor);
  }

  Sheet& sheet_;
  std::string where_;
};

}  // namespace

std::optional<std::string> check_workbook(Workbook& workbook) {
  if (workbook.sheets.empty()) return "`sheets`: the workbook has no sheets";
  if (workbook.active_sheet >= workbook.sheets.size()) {
    return "`active_sheet`: sheet " + std::to_string(workbook.active_sheet) + " is asked for, but the workbook has " +
           std::to_string(workbook.sheets.size()) + (workbook.sheets.size() == 1 ? " sheet" : " sheets");
  }
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    const std::string& name = workbook.sheets[i]->name;
    if (auto ok = validate_sheet_name(workbook, name, i); !ok) {
      return "`sheets`: sheet " + std::to_string(i + 1) + " ('" + name + "'): " + ok.error().message;
    }
  }
  for (const DefinedName& defined : workbook.names) {
    if (defined.scope && *defined.scope >= workbook.sheets.size()) {
      return "`names`: `" + defined.name + "` belongs to sheet " + std::to_string(*defined.scope) +
             ", but the workbook has " + std::to_string(workbook.sheets.size()) +
             (workbook.sheets.size() == 1 ? " sheet" : " sheets");
    }
  }
  workbook.calc.set_max_iterations(workbook.calc.max_iterations);
  if (!std::isfinite(workbook.calc.max_change) || workbook.calc.max_change < 0) workbook.calc.max_change = 0.001;
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    // Just read, so held once: writable without a copy.
    SheetCheck check(*workbook.sheet_mut(i), i);
    if (auto bad = check.run()) return bad;
  }
  return std::nullopt;
}

}  // namespace tabulon::jsonbook
