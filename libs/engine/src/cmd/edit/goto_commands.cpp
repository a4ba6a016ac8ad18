// edit.goTo and edit.goToSpecial: they move the selection and change no cell. Go To Special gathers the cells it takes as runs per column
// from the stored cells, spilled values, line records and rule ranges, so its cost follows
// what the sheet holds, not the size of the searched area.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/edit/edit_commands.hpp"
#include "cmd/edit/selection_ops.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/engine/selection.hpp"

namespace tabulon::engine {
namespace {

using core::CellRef;
using core::RangeRef;

// Limits the area searched, not the cells found, and is checked before the per-column lists are
// allocated.
constexpr std::uint64_t kMaxSpecialCells = 4'000'000;
// Limits the ranges put into the selection. The reported count is taken from all runs and is not
// cut by it.
constexpr std::size_t kMaxSpecialRanges = 2'000;

// Two names for the same input: `reference` wins when both are given, and `range` is read only
// without it.
struct GoToParams {
  std::optional<std::string> reference;
  std::optional<std::string> range;
  static const jsonbook::RecordSpec& record_spec() {
    using P = GoToParams;
    static const jsonbook::RecordTable table("GoToParams", {param<&P::reference>("reference"), param<&P::range>("range")});
    return table.spec();
  }
};

// A call without a kind looks for blanks.
struct GoToSpecialParams {
  std::string kind = "blanks";
  static const jsonbook::RecordSpec& record_spec() {
    using P = GoToSpecialParams;
    static const jsonbook::RecordTable table("GoToSpecialParams", {param<&P::kind>("kind")});
    return table.spec();
  }
};

// A sheet name as a reference prefix: quoted, quotes inside doubled.
std::string quoted_sheet(std::string_view name) {
  std::string out = "'";
  for (const char c : name) {
    // An inner quote is doubled so that it does not end the name: a sheet called Q1's becomes
    // 'Q1''s'! as a prefix.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'!";
}

// The text to select for a Go To reference: the reference itself when it is one range,
// else a defined name's formula, else a table's data body; none when it is neither.
std::optional<std::string> goto_target(const model::Workbook& workbook, const std::string& reference) {
  // The order decides clashes: text that parses as a range is taken as one before names and tables
  // are looked up. The reference is returned whole, with its sheet prefix.
  if (core::RangeRef::parse_a1(split_sheet_prefix(reference).rest)) return reference;
  // The active sheet goes into the lookup along with the name. What comes back is the name's
  // formula without its equals sign; whether it can be selected is left to `set_selection`.
  if (const model::DefinedName* name = workbook.defined_name(reference, workbook.active_sheet)) {
    std::string_view formula = name->formula;
    if (formula.starts_with('=')) formula.remove_prefix(1);
    return std::string(formula);
  }
  if (const auto found = workbook.find_table(reference)) {
    const model::Sheet& sheet = *workbook.sheets[found->first];
    const model::Table& table = sheet.tables[found->second];
    RangeRef body = table.range;
    // Signed 64-bit rows keep the subtraction from wrapping at row 0. A table in A1:C10 with
    // header and totals covers rows 0 to 9, so the body is rows 1 to 8, or A2:C9.
    std::int64_t first = body.start.row + (table.header_row ? 1 : 0);
    std::int64_t last = std::int64_t{body.end.row} - (table.totals_row ? 1 : 0);
    // A table with no rows between header and totals keeps its full range, as the body would end
    // before it starts.
    if (first <= last) {
      body.start.row = static_cast<std::uint32_t>(first);
      body.end.row = static_cast<std::uint32_t>(last);
    }
    return quoted_sheet(sheet.name) + body.to_a1();
  }
  return std::nullopt;
}

// ---- Go To Special -------------------------------------------------------------------

// The cells taken, per column of the searched area: ascending, disjoint row runs.
class TakenCells {
 public:
  // Makes one empty run list for each column of the area, so the memory needed grows with the
  // area's width and not with its height.
  explicit TakenCells(RangeRef area) : area_(area), runs_(area.col_count()) {}

  const RangeRef& area() const noexcept { return area_; }
  // A column's taken rows, ascending (repeats allowed).
  void add_rows(std::uint32_t col, const std::vector<std::uint32_t>& rows) {
    // Lists are indexed from the area's first column, so `col` must lie inside the area; the
    // callers clip to it first.
    auto& runs = runs_[col - area_.start.col];
    for (const std::uint32_t row : rows) {
      // A repeated or directly following row extends the last run: rows 3, 4, 4, 7 become 3-4 and
      // 7-7. The 64-bit one keeps the sum from wrapping at the largest row number.
      if (!runs.empty() && row <= runs.back().second + std::uint64_t{1}) {
        runs.back().second = std::max(runs.back().second, row);
      } else {
        runs.push_back({row, row});
      }
    }
  }
  // A run of rows, added in any order; runs are merged at `finish`.
  void add_run(std::uint32_t col, std::uint32_t first, std::uint32_t last) {
    runs_[col - area_.start.col].push_back({first, last});
  }
  // Every row of the column except the given ones (ascending, unique).
  void add_all_but(std::uint32_t col, const std::vector<std::uint32_t>& rows) {
    // `next` is the first row not yet dealt with. For area rows 0 to 9 and given rows 3, 4 and 8,
    // the runs are 0-2, 5-7 and 9-9. With no given rows the whole column is one run.
    std::uint64_t next = area_.start.row;
    for (const std::uint32_t row : rows) {
      if (row > next) add_run(col, static_cast<std::uint32_t>(next), row - 1);
      next = std::uint64_t{row} + 1;
    }
    if (next <= area_.end.row) add_run(col, static_cast<std::uint32_t>(next), area_.end.row);
  }
  // Sorts and joins the runs of each column. It must come before `count`, `first_cell` and
  // `ranges`: runs from overlapping rules would otherwise be counted twice, and the first run in a
  // list need not be the topmost.
  void finish() {
    for (auto& runs : runs_) {
      std::sort(runs.begin(), runs.end());
      std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
      for (const auto& run : runs) {
        if (!merged.empty() && run.first <= merged.back().second + std::uint64_t{1}) {
          // The larger end is kept because a run can lie inside the one before it: 0-9 followed by
          // 2-4 stays 0-9.
          merged.back().second = std::max(merged.back().second, run.second);
        } else {
          merged.push_back(run);
        }
      }
      runs = std::move(merged);
    }
  }

  // Adds up run lengths without visiting rows, so a full column costs as little as one cell. The
  // total is right only while the runs are disjoint.
  std::uint64_t count() const noexcept {
    std::uint64_t total = 0;
    for (const auto& runs : runs_) {
      for (const auto& [first, last] : runs) total += std::uint64_t{last} - first + 1;
    }
    return total;
  }
  // The first taken cell row by row.
  std::optional<CellRef> first_cell() const noexcept {
    std::optional<CellRef> best;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      if (runs_[i].empty()) continue;
      // After `finish` the front run holds the column's topmost row, so one candidate per column
      // is enough. With A5 and C2 taken, C2 wins because its row is higher up.
      const CellRef at{runs_[i].front().first, static_cast<std::uint32_t>(area_.start.col + i)};
      if (!best || at < *best) best = at;
    }
    return best;
  }
  // One range per run, column by column, at most `limit`.
  std::vector<RangeRef> ranges(std::size_t limit) const {
    std::vector<RangeRef> out;
    for (std::size_t i = 0; i < runs_.size() && out.size() < limit; ++i) {
      const auto col = static_cast<std::uint32_t>(area_.start.col + i);
      for (const auto& [first, last] : runs_[i]) {
        // The outer loop tests the limit between columns only; this stops within a column that has
        // many runs.
        if (out.size() == limit) break;
        out.push_back({{first, col}, {last, col}});
      }
    }
    return out;
  }

 private:
  RangeRef area_;
  // The outer index is the column minus the area's first column. Each pair holds the first and
  // last row of a run, both included.
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> runs_;
};

// Picks the value type that `take_values` looks for, so three kinds share one walk.
enum class ValueTest { Errors, Numbers, Text };

bool value_passes(const core::Value& value, ValueTest test) {
  switch (test) {
    case ValueTest::Errors: return value.is_error();
    case ValueTest::Numbers: return value.is_number();
    case ValueTest::Text: return value.is_text();
  }
  return false;
}

// Rows per column, filled by walks that meet cells row by row.
using RowsByColumn = std::vector<std::vector<std::uint32_t>>;

// Brings each column's rows into the ascending order that `add_rows` relies on. Stored cells and
// spilled values are gathered by separate walks, so their rows can arrive interleaved. Columns
// without rows are skipped and take nothing.
void add_by_column(TakenCells& taken, RowsByColumn& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].empty()) continue;
    std::sort(rows[i].begin(), rows[i].end());
    rows[i].erase(std::unique(rows[i].begin(), rows[i].end()), rows[i].end());
    taken.add_rows(static_cast<std::uint32_t>(taken.area().start.col + i), rows[i]);
  }
}

// The spilled values inside the area at positions without stored content.
template <class Visit>
void for_each_spilled(const model::Sheet& sheet, const RangeRef& area, Visit&& visit) {
  if (sheet.spilled_values.empty()) return;
  auto it = sheet.spilled_values.lower_bound(area.start);
  const auto end = sheet.spilled_values.upper_bound(area.end);
  for (; it != end; ++it) {
    const CellRef at = it->first;
    // The map is ordered row by row, so the stretch from the area's start to its end also holds
    // cells to its sides. For B2:C4 it includes D2 and A3, which are dropped here.
    if (at.col < area.start.col || at.col > area.end.col) continue;
    // Stored content takes precedence, and the callers have already looked at that cell in their
    // own walk.
    if (sheet.cells.contains(at.row, at.col)) continue;
    visit(at, it->second);
  }
}

// Stored cells of the area that pass `keep(cell)`.
template <class Keep>
void take_stored(const model::Sheet& sheet, TakenCells& taken, Keep&& keep) {
  // Walks only stored cells, so a sparse sheet is quick even under a large area. Positions that
  // hold only a spilled value are not offered to `keep`, which suits the kinds that ask for
  // constants or formulas.
  const RangeRef& area = taken.area();
  RowsByColumn rows(area.col_count());
  for (const model::CellEntry& entry : sheet.cells.iter_range_stored(area)) {
    if (keep(entry.cell)) rows[entry.col - area.start.col].push_back(entry.row);
  }
  add_by_column(taken, rows);
}

// Tests values whatever their origin: constants, formula results and spilled values all count.
void take_values(const model::Sheet& sheet, TakenCells& taken, ValueTest test) {
  const RangeRef& area = taken.area();
  RowsByColumn rows(area.col_count());
  for (const model::CellEntry& entry : sheet.cells.iter_range_stored(area)) {
    if (entry.cell.has_content() && value_passes(entry.cell.value, test)) rows[entry.col - area.start.col].push_back(entry.row);
  }
  for_each_spilled(sheet, area, [&](CellRef at, const core::Value& value) {
    if (value_passes(value, test)) rows[at.col - area.start.col].push_back(at.row);
  });
  add_by_column(taken, rows);
}

// Finds blanks by exclusion. It collects the rows that hold a value and takes the rest, so
// positions with no stored cell are included, and so are stored cells whose value is empty, such
// as ones with only a format.
void take_blanks(const model::Sheet& sheet, TakenCells& taken) {
  const RangeRef& area = taken.area();
  RowsByColumn filled(area.col_count());
  for (const model::CellEntry& entry : sheet.cells.iter_range_stored(area)) {
    if (!entry.cell.value.is_empty()) filled[entry.col - area.start.col].push_back(entry.row);
  }
  for_each_spilled(sheet, area, [&](CellRef at, const core::Value& value) {
    if (!value.is_empty()) filled[at.col - area.start.col].push_back(at.row);
  });
  // Every column is visited, also those with no filled row, since such a column is blank from top
  // to bottom. `add_by_column` would skip it.
  for (std::size_t i = 0; i < filled.size(); ++i) {
    std::sort(filled[i].begin(), filled[i].end());
    filled[i].erase(std::unique(filled[i].begin(), filled[i].end()), filled[i].end());
    taken.add_all_but(static_cast<std::uint32_t>(area.start.col + i), filled[i]);
  }
}

// The hidden lines among first..last, ascending.
std::vector<std::uint32_t> hidden_lines(const model::LineMap& lines, std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> out;
  // Walks the recorded lines only; a line without a record is not hidden.
  for (auto it = lines.lower_bound(first); it != lines.end() && it->first <= last; ++it) {
    if (it->second.hidden) out.push_back(it->first);
  }
  return out;
}

void take_visible(const model::Sheet& sheet, TakenCells& taken) {
  const RangeRef& area = taken.area();
  const std::vector<std::uint32_t> hidden_rows = hidden_lines(sheet.rows, area.start.row, area.end.row);
  const std::vector<std::uint32_t> hidden_cols = hidden_lines(sheet.cols, area.start.col, area.end.col);
  // The hidden columns are ascending, so one iterator moving along with `col` finds them in a
  // single pass.
  auto hidden_col = hidden_cols.begin();
  for (std::uint64_t col = area.start.col; col <= area.end.col; ++col) {
    if (hidden_col != hidden_cols.end() && *hidden_col == col) {
      ++hidden_col;
      continue;
    }
    // Each visible column takes the same rows: all of the area's except the hidden ones.
    taken.add_all_but(static_cast<std::uint32_t>(col), hidden_rows);
  }
}

void take_rule_ranges(const std::vector<RangeRef>& ranges, TakenCells& taken) {
  for (const RangeRef& range : ranges) {
    // Rule ranges may reach outside the searched area, so they are clipped first; the run lists
    // have no entry for a column beyond it.
    const std::optional<RangeRef> inside = RangeRef::intersect(range.normalized(), taken.area());
    if (!inside) continue;
    for (std::uint64_t col = inside->start.col; col <= inside->end.col; ++col) {
      // Several rules can cover the same cells, so runs may overlap here. `finish` joins them.
      taken.add_run(static_cast<std::uint32_t>(col), inside->start.row, inside->end.row);
    }
  }
}

// The area Go To Special searches: the used range for a single selected cell, else the
// bounding box of the selected ranges.
RangeRef special_area(const Selection& selection, const model::Sheet& sheet) {
  if (selection.ranges.empty()) return RangeRef::single(selection.active);
  // One selected cell means a search of the whole used range. On a sheet with nothing used, the
  // cell itself is the area.
  if (selection.ranges.size() == 1 && selection.ranges[0].cell_count() == 1) {
    return sheet.used_range().value_or(RangeRef::single(selection.active));
  }
  RangeRef box = selection.ranges.front();
  for (const RangeRef& range : selection.ranges) {
    // The box also takes in cells between the ranges: B2:B4 with D1 gives B1:D4, so column C is
    // searched too.
    box.start.row = std::min(box.start.row, range.start.row);
    box.start.col = std::min(box.start.col, range.start.col);
    box.end.row = std::max(box.end.row, range.end.row);
    box.end.col = std::max(box.end.col, range.end.col);
  }
  return box;
}

// Fills `taken` for a kind; false when the kind is unknown.
bool take_kind(std::string_view kind, const model::Sheet& sheet, TakenCells& taken) {
  if (kind == "blanks") {
    take_blanks(sheet, taken);
  } else if (kind == "constants") {
    take_stored(sheet, taken, [](const model::Cell& cell) { return !cell.formula && !cell.value.is_empty(); });
  } else if (kind == "formulas") {
    // The formula alone decides, so a formula counts whether it gives a number, a text or an
    // error.
    take_stored(sheet, taken, [](const model::Cell& cell) { return static_cast<bool>(cell.formula); });
  } else if (kind == "comments" || kind == "notes") {
    // Both words mean the same search. Comments live in their own map, so a comment on an empty
    // cell is found as well.
    const RangeRef& area = taken.area();
    RowsByColumn rows(area.col_count());
    for (auto it = sheet.comments.lower_bound(area.start); it != sheet.comments.end() && it->first <= area.end; ++it) {
      if (area.contains(it->first)) rows[it->first.col - area.start.col].push_back(it->first.row);
    }
    add_by_column(taken, rows);
  } else if (kind == "errors") {
    take_values(sheet, taken, ValueTest::Errors);
  } else if (kind == "numbers") {
    take_values(sheet, taken, ValueTest::Numbers);
  } else if (kind == "text") {
    take_values(sheet, taken, ValueTest::Text);
  } else if (kind == "visible") {
    take_visible(sheet, taken);
  } else if (kind == "conditionalFormats") {
    for (const model::CondFormat& format : sheet.cond_formats) take_rule_ranges(format.ranges, taken);
  } else if (kind == "dataValidation") {
    for (const model::Validation& validation : sheet.validations) take_rule_ranges(validation.ranges, taken);
  } else {
    // An unknown kind is reported before `finish`, with nothing taken; the caller turns it into an
    // error.
    return false;
  }
  taken.finish();
  return true;
}

// Turns the reference into plain range text and passes it to `set_selection`, which does the
// actual move.
EngineResult<JsonValue> run_go_to(Engine& engine, const JsonValue& params) {
  TB_TRY(const GoToParams p, read_params<GoToParams>(params));
  const std::optional<std::string>& reference = p.reference ? p.reference : p.range;
  if (!reference) return std::unexpected(EngineError::invalid_params_here("missing `reference`"));
  TB_TRY(const edit::ActiveSheet current, edit::active_sheet(engine));
  std::optional<std::string> target = goto_target(*current.doc->workbook, *reference);
  if (!target) return std::unexpected(failed_error_from_str("Reference isn't valid."));
  // Formulas of defined names often carry absolute marks. Sheet1!$A$1:$C$3 becomes Sheet1!A1:C3.
  std::erase(*target, '$');
  edit::SelectionRequest request;
  request.reference = std::move(target);
  return edit::set_selection(engine, request);
}

EngineResult<JsonValue> run_go_to_special(Engine& engine, const JsonValue& params) {
  TB_TRY(const GoToSpecialParams p, read_params<GoToSpecialParams>(params));
  TB_TRY(const edit::ActiveSheet current, edit::active_sheet(engine));
  const model::Sheet& sheet = *current.sheet;
  // This kind and `lastCell` lead to a single place rather than a set of cells, so they are
  // handled before the area is built and its size limit does not apply to them.
  if (p.kind == "currentRegion") return edit::select_current_region(engine);
  if (p.kind == "lastCell") {
    // The last cell is the bottom-right corner of the used range, which may itself be empty. An
    // empty sheet leads to A1.
    const CellRef last = sheet.used_range() ? sheet.used_range()->end : CellRef{};
    edit::SelectionRequest request;
    request.reference = last.to_a1();
    return edit::set_selection(engine, request);
  }
  const RangeRef area = special_area(current.doc->selection, sheet);
  // Checked before `TakenCells` is built. As the walks follow stored content, this bounds the runs
  // that kinds such as blanks can produce.
  if (area.cell_count() > kMaxSpecialCells) return std::unexpected(EngineError::invalid_params_here("range too large"));
  TakenCells taken(area);
  if (!take_kind(p.kind, sheet, taken)) {
    return std::unexpected(EngineError::invalid_params_here("unknown kind `" + p.kind + "`"));
  }
  const std::optional<CellRef> first = taken.first_cell();
  // Nothing found is an error, raised before the selection is written, so the old selection stays.
  if (!first) return std::unexpected(failed_error_from_str("No cells were found."));
  Selection& selection = current.doc->selection;
  // The ranges are listed column by column, while the active cell is the first one row by row, so
  // it need not lie in the first range.
  selection.ranges = taken.ranges(kMaxSpecialRanges);
  selection.active = *first;
  selection.anchor = *first;
  JsonValue out = JsonValue::object();
  out["selection"] = ranges_to_a1_list(selection.ranges);
  // Counts all cells taken, so the number can be larger than what the selection holds when the
  // list of ranges was cut at its limit.
  out["count"] = taken.count();
  return out;
}

}  // namespace

namespace edit {

// Both commands are marked not undoable, as they write only the selection.
std::vector<CommandSpec> go_to_rows() {
  const std::vector<std::string_view> find_select = {"Home", "Editing", "Find & Select"};
  return {
      {.id = "edit.goTo", .label = "Go To…", .menu = find_select,
       .params = R"({reference: "B5" | "Sheet2!A1:C3" | name})", .enabled = enabled_when_workbook_open,
       .run = run_go_to, .undoable = false, .params_spec = &GoToParams::record_spec},
      {.id = "edit.goToSpecial", .label = "Go To Special…", .menu = find_select,
       .params = "{kind: blanks|constants|formulas|comments|lastCell|currentRegion|visible|conditionalFormats|"
                 "dataValidation|errors|numbers|text}",
       .enabled = enabled_when_workbook_open, .run = run_go_to_special, .undoable = false,
       .params_spec = &GoToSpecialParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
