// What the model relies on and the reader takes from the text as written: checked once after
// reading, so that no file that reads can break a rule the rest of the program assumes.
// Positions and ranges that break one refuse the file; a size that can't be drawn is put
// back to its default.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <queue>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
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
    // Every file form ends a name there, so it could not be saved as it reads.
    if (name.find('\0') != std::string::npos)
      return "`sheets`: sheet " + std::to_string(i + 1) + ": a sheet name can't contain the NUL character";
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

namespace {

constexpr std::size_t kMaxCellChars = 32'767;

// Cuts the sheet's texts to what a cell holds; true when one was cut.
bool cut_long_texts(Sheet& sheet) {
  std::vector<std::pair<CellRef, core::Value>> cut;
  sheet.cells.read_runs(
      RangeRef::whole_sheet(), [](const NumberRun&) { return true; },
      [&](const OtherCell& other) {
        if (!other.value.is_text()) return true;
        const std::string_view text = other.value.as_text();
        // Fewer bytes than the limit cannot hold more characters.
        if (text.size() <= kMaxCellChars || core::utf8_length(text) <= kMaxCellChars) return true;
        std::size_t pos = 0;
        for (std::size_t n = 0; n < kMaxCellChars && pos < text.size(); ++n) (void)core::decode_utf8(text, pos);
        cut.emplace_back(CellRef{other.row, other.col}, core::Value::text_from_string(std::string(text.substr(0, pos))));
        return true;
      });
  for (auto& [at, value] : cut) (void)sheet.cells.set_value(at.row, at.col, std::move(value));
  return !cut.empty();
}

// Gives every style index past the table the default style; true when one was past it.
bool reset_unknown_styles(Sheet& sheet, std::size_t styles) {
  // Style 0 is the default style, whatever the table holds.
  const auto unknown = [&](std::uint32_t style) { return style != 0 && style >= styles; };
  const auto past = [&](std::uint32_t, std::uint32_t, std::optional<std::uint32_t> old) -> std::optional<std::uint32_t> {
    if (old && unknown(*old)) return 0;
    return std::nullopt;
  };
  bool changed = false;
  if (sheet.cells.restyle_would_change(RangeRef::whole_sheet(), false, past))
    changed = sheet.cells.restyle_rect(RangeRef::whole_sheet(), false, past);
  for (LineMap* lines : {&sheet.cols, &sheet.rows}) {
    for (auto& [line, info] : *lines) {
      if (info.style && unknown(*info.style)) {
        info.style.reset();
        changed = true;
      }
    }
  }
  return changed;
}

// Drops each merged range that overlaps one kept before it, in the order of their top rows
// (then left columns, then places in the list). A sweep down the rows: the kept ranges that
// reach the current top row are disjoint, so their column spans are too, and one look-up in
// them by column answers whether a new range meets any. True when a range was dropped.
bool drop_overlapping_merges(Sheet& sheet) {
  std::vector<RangeRef>& merges = sheet.merges;
  std::vector<std::size_t> order(merges.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const RangeRef& x = merges[a];
    const RangeRef& y = merges[b];
    return x.start.row != y.start.row ? x.start.row < y.start.row : x.start.col < y.start.col;
  });
  std::map<std::uint32_t, std::uint32_t> spans;  // first column -> last column, of the kept ranges reaching the row
  using Ending = std::pair<std::uint32_t, std::uint32_t>;  // (last row, first column)
  std::priority_queue<Ending, std::vector<Ending>, std::greater<>> endings;
  std::vector<bool> dropped(merges.size(), false);
  bool any = false;
  for (const std::size_t index : order) {
    const RangeRef& merge = merges[index];
    while (!endings.empty() && endings.top().first < merge.start.row) {
      spans.erase(endings.top().second);
      endings.pop();
    }
    auto after = spans.upper_bound(merge.end.col);
    if (after != spans.begin() && std::prev(after)->second >= merge.start.col) {
      dropped[index] = true;
      any = true;
      continue;
    }
    spans.emplace(merge.start.col, merge.end.col);
    endings.emplace(merge.end.row, merge.start.col);
  }
  if (!any) return false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < merges.size(); ++i) {
    if (!dropped[i]) merges[kept++] = merges[i];
  }
  merges.resize(kept);
  return true;
}

}  // namespace

std::vector<std::string> fit_workbook_limits(Workbook& workbook) {
  bool texts = false, styles = false, merges = false;
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    // Just read, so held once: writable without a copy.
    Sheet& sheet = *workbook.sheet_mut(i);
    texts = cut_long_texts(sheet) || texts;
    styles = reset_unknown_styles(sheet, workbook.styles.styles().size()) || styles;
    merges = drop_overlapping_merges(sheet) || merges;
  }
  std::vector<std::string> warnings;
  if (texts) warnings.emplace_back("some texts were longer than the 32,767 characters a cell holds and were cut");
  if (styles) warnings.emplace_back("some cells, rows or columns had a style past the style table and were given the default style");
  if (merges) warnings.emplace_back("some merged ranges overlapped one before them and were dropped");
  return warnings;
}

}  // namespace tabulon::jsonbook
