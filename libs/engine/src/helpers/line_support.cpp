/*
 * Inserts and deletes whole rows or columns of a sheet and keeps the rest of the workbook in step.
 * The functions that change a sheet share one order: cells move first, then the sheet's records,
 * and last the references across the workbook are rewritten by sheet name. insert_lines_at wraps
 * an insertion in an edit and makes its checks beforehand. shift_lines, insert_line_set and
 * delete_line_spans check neither protection nor cells lost off the end, so their callers must.
 * Line numbers are zero-based, and first plus count is summed in 64 bits because it can pass the
 * 32-bit range.
 */
#include "helpers/line_support.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "helpers/sheet_shift.hpp"
#include "helpers/reference_rewrite.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::sheet {
namespace {

// A line is locked by its own style, else by the workbook's first style.
bool style_locked(const model::Workbook& workbook, std::optional<std::uint32_t> style) {
  return workbook.styles.get(style.value_or(0)).protection.locked;
}

}  // namespace

// Takes zero-based lines and writes one-based ones: 2 to 4 gives "3:5" for rows and "C:E" for
// columns.
std::string lines_a1(bool columns, std::uint32_t first, std::uint32_t last) {
  if (columns) return core::column_letters(first) + ":" + core::column_letters(last);
  return std::to_string(std::uint64_t{first} + 1) + ":" + std::to_string(std::uint64_t{last} + 1);
}

// Only the asked axis of a range is used: "B2:D9" gives first 1 and count 3 as columns, first 1
// and count 8 as rows. The span is not clipped to the sheet, since a given count may be far
// larger; the deletion code clamps its last line itself.
EngineResult<LineSpan> read_line_span(const Engine& engine, const std::optional<std::string>& text,
                                      std::optional<std::uint64_t> count, bool columns) {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  if (text) {
    const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(split_sheet_prefix(*text).rest);
    if (!range) {
      return std::unexpected(EngineError::invalid_params_msg(axis_key(columns), "not a range: " + *text));
    }
    first = columns ? range->start.col : range->start.row;
    last = columns ? range->end.col : range->end.row;
  } else {
    TB_TRY(const Document* doc, engine.active_document());
    const core::RangeRef area =
        doc->selection.ranges.empty() ? core::RangeRef::single(doc->selection.active) : doc->selection.ranges.back();
    first = columns ? area.start.col : area.start.row;
    last = columns ? area.end.col : area.end.row;
  }
  LineSpan span{first, last - first + 1};
  // Capped before narrowing: a plain cast would turn 4294967296 into 0, which the next line would
  // make 1.
  if (count) span.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(*count, UINT32_MAX));
  if (span.count == 0) span.count = 1;
  return span;
}

EngineError cells_pushed_off_error() {
  return failed_error_from_str(
      "To prevent possible loss of data, Merrow Tessel cannot shift nonblank cells off of the worksheet.");
}

// A sheet index past the end is allowed here just like an unprotected sheet, so the caller has to
// catch it, as insert_lines_at does. The count must be at least 1, because the last line is
// computed as first + count - 1.
EngineStatus check_line_edit_allowed(const model::Workbook& workbook, std::size_t sheet_index, bool columns,
                                     std::uint32_t first, std::uint32_t count, bool insert) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || !sheet->protection) return {};
  const model::SheetProtection& p = *sheet->protection;
  const auto refuse = [] { return EngineStatus(std::unexpected(protected_sheet_error())); };
  // An insertion removes no content, so locked lines and cells don't matter and first and count
  // are not looked at.
  if (insert) {
    if (!(columns ? p.insert_columns : p.insert_rows)) return refuse();
    return {};
  }
  if (!(columns ? p.delete_columns : p.delete_rows)) return refuse();
  const std::uint32_t last_line = line_count(columns) - 1;
  const std::uint32_t last = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{first} + count - 1, last_line));
  const model::LineMap& lines = columns ? sheet->cols : sheet->rows;
  std::uint64_t with_entry = 0;
  for (auto it = lines.lower_bound(first); it != lines.end() && it->first <= last; ++it) {
    if (style_locked(workbook, it->second.style)) return refuse();
    ++with_entry;
  }
  // Lines without an entry are judged by the first style.
  if (with_entry < std::uint64_t{last} - first + 1 && style_locked(workbook, std::nullopt)) return refuse();
  const core::RangeRef band = columns ? core::RangeRef::whole_columns(first, last) : core::RangeRef::whole_rows(first, last);
  // A stored cell carries its own style, so it can be locked in a line that is not.
  for (const model::CellEntry& entry : sheet->cells.iter_range_stored(band)) {
    if (workbook.styles.get(entry.cell.style).protection.locked) return refuse();
  }
  return {};
}

void shift_lines(model::Workbook& workbook, std::size_t sheet_index, bool columns, std::uint32_t first,
                 std::uint32_t count, bool insert, bool bare) {
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[sheet_index]);
  const std::int64_t delta = insert ? std::int64_t{count} : -std::int64_t{count};
  if (!insert) {
    const std::uint32_t last = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{first} + count - 1, line_count(columns) - 1));
    (void)sheet.remove_range(columns ? core::RangeRef::whole_columns(first, last)
                                     : core::RangeRef::whole_rows(first, last));
  }
  const std::uint64_t from = insert ? first : std::uint64_t{first} + count;
  // A deletion that reaches the last line leaves nothing to shift, and from may then lie beyond
  // the sheet or even beyond 32 bits, so this test has to come before the casts.
  if (from < line_count(columns)) {
    if (columns) {
      sheet.cells.shift_cols_from(static_cast<std::uint32_t>(from), delta);
    } else {
      sheet.cells.shift_rows_from(static_cast<std::uint32_t>(from), delta);
    }
  }
  shift_sheet_records_for_lines(sheet, columns, first, count, insert);
  if (insert && first > 0 && !bare) {
    // New lines take the size, style and custom flag of the line before them.
    model::LineMap& lines = columns ? sheet.cols : sheet.rows;
    // The records have already been shifted, so the inserted lines can be filled without
    // overwriting settings that still have to move. Line first - 1 lies before the insertion and
    // kept its number. Fields of LineInfo other than these three stay at their defaults.
    if (auto before = lines.find(first - 1); before != lines.end()) {
      model::LineInfo copy;
      copy.size = before->second.size;
      copy.style = before->second.style;
      copy.custom = before->second.custom;
      const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{first} + count, line_count(columns));
      for (std::uint64_t line = first; line < end; ++line) lines[static_cast<std::uint32_t>(line)] = copy;
    }
  }
  // A copy, so that the name does not depend on the sheet object while the rewrite changes the
  // workbook.
  const std::string name = sheet.name;
  const ShiftOp op = insert ? ShiftOp{ShiftOp::InsertLines{first, count, columns}}
                            : ShiftOp{ShiftOp::DeleteLines{first, count, columns}};
  (void)rewrite_workbook_references(workbook, name, op);
}

namespace {

formula::RefEdit::InsertLineSet line_set_of(std::span<const LineSpan> places, bool columns) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;
  for (const LineSpan& place : places) lines.emplace_back(place.first, place.count);
  return formula::RefEdit::InsertLineSet::of(lines, columns);
}

}  // namespace

void insert_line_set(model::Workbook& workbook, std::size_t sheet_index, bool columns, std::span<const LineSpan> places) {
  const formula::RefEdit::InsertLineSet set = line_set_of(places, columns);
  if (set.places.empty()) return;
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[sheet_index]);
  const std::uint64_t lines = line_count(columns);
  // Nothing before the first place moves, so only the cells from there on are lifted out. All of
  // them leave the sheet before the first is put back, so a moved cell can't overwrite one still
  // waiting.
  const std::uint32_t from = set.places.front().at;
  std::vector<model::PlacedCell> moved = sheet.cells.take_range(
      columns ? core::RangeRef::whole_columns(from, core::kLastCol) : core::RangeRef::whole_rows(from, core::kLastRow));
  for (model::PlacedCell& placed : moved) {
    std::uint32_t& x = columns ? placed.col : placed.row;
    const std::uint64_t to = x + set.before(x);
    // A cell that would land past the last line is dropped. insert_lines_at refuses such an edit
    // beforehand.
    if (to >= lines) continue;
    x = static_cast<std::uint32_t>(to);
    sheet.cells.set(placed.row, placed.col, std::move(placed.cell));
  }
  shift_sheet_records_for_line_set(sheet, set);
  // New lines take the size, style and custom flag of the line before them, which moved by
  // the lines inserted above that place. After the anchors, as a single insert copies them:
  // an object over a new line grows by the line's size before the copy.
  model::LineMap& infos = columns ? sheet.cols : sheet.rows;
  std::uint64_t above = 0;
  for (const formula::RefEdit::InsertLineSet::Place& place : set.places) {
    const std::uint64_t start = place.at + above;
    above = place.through;
    if (place.at == 0) continue;
    const auto before = infos.find(static_cast<std::uint32_t>(start - 1));
    if (before == infos.end()) continue;
    model::LineInfo copy;
    copy.size = before->second.size;
    copy.style = before->second.style;
    copy.custom = before->second.custom;
    const std::uint64_t end = std::min<std::uint64_t>(start + place.count, lines);
    for (std::uint64_t line = start; line < end; ++line) infos[static_cast<std::uint32_t>(line)] = copy;
  }
  const std::string name = sheet.name;
  (void)rewrite_workbook_references(workbook, name, ShiftOp{set});
}

// The refusals come before the edit starts, so a refused insertion changes neither the document
// nor the clipboard. An empty set of places succeeds without making an edit.
EngineStatus insert_lines_at(Engine& engine, std::size_t index, bool columns, std::span<const LineSpan> places) {
  const formula::RefEdit::InsertLineSet set = line_set_of(places, columns);
  if (set.places.empty()) return {};
  const std::uint32_t lines = line_count(columns);
  if (std::ranges::any_of(set.places, [&](const auto& p) { return std::uint64_t{p.at} + p.count > lines; })) {
    return std::unexpected(
        EngineError::invalid_params_here("the inserted lines would extend past the end of the worksheet"));
  }
  TB_TRY(Document * doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (index >= workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  TB_TRY_STATUS(check_line_edit_allowed(workbook, index, columns, set.places.front().at, set.places.back().through, true));
  if (const auto used = workbook.sheets[index]->used_range()) {
    // The last used line is enough to test, since no earlier line has more insertions before it.
    // If it is row 1048575 and one row goes in above, the sum is 1048576, equal to the row count,
    // and the insertion is refused.
    const std::uint32_t last = columns ? used->end.col : used->end.row;
    if (last + set.before(last) >= lines) return std::unexpected(cells_pushed_off_error());
  }
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    // Tested again because the transaction brings its own workbook, and that is the one changed
    // here.
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    insert_line_set(txn.workbook, index, columns, places);
    txn.structural = true;
    txn.grid_change = lines_moved_from(index, columns, set.places.front().at);
    // Protection was already checked above by the rule for inserting lines.
    txn.skip_protection_check = true;
    return JsonValue();
  }));
  (void)result;
  // Reached only after a successful commit; a failed one returns earlier and leaves the clipboard
  // as it was.
  drop_clipboard_of_active_document(engine);
  return {};
}

// The spans must run from the last to the first and must not overlap: the back one marks where
// cells start to move, and the totals below would count shared lines twice.
void delete_line_spans(model::Workbook& workbook, std::size_t sheet_index, bool columns, std::span<const LineSpan> spans) {
  if (spans.empty()) return;
  if (spans.size() == 1) {
    shift_lines(workbook, sheet_index, columns, spans[0].first, spans[0].count, false);
    return;
  }
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[sheet_index]);
  const std::uint32_t lines = line_count(columns);
  auto last_of = [&](const LineSpan& span) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{span.first} + span.count - 1, lines - 1));
  };
  for (const LineSpan& span : spans) {
    (void)sheet.remove_range(columns ? core::RangeRef::whole_columns(span.first, last_of(span))
                                     : core::RangeRef::whole_rows(span.first, last_of(span)));
  }
  // The cells after the first gap move back once, by the lines deleted before them.
  const std::uint32_t from = spans.back().first;
  std::vector<model::PlacedCell> moved = sheet.cells.take_range(
      columns ? core::RangeRef::whole_columns(from, core::kLastCol) : core::RangeRef::whole_rows(from, core::kLastRow));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps;  // first line, lines deleted up to its end
  std::uint32_t total = 0;
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    total += last_of(*it) - it->first + 1;
    gaps.emplace_back(it->first, total);
  }
  for (model::PlacedCell& placed : moved) {
    std::uint32_t& x = columns ? placed.col : placed.row;
    // Picks the last gap that starts at or before the cell's line. No cell lies inside a gap any
    // more, as those were removed above.
    const auto after = std::ranges::upper_bound(gaps, x, {}, &std::pair<std::uint32_t, std::uint32_t>::first);
    x -= after == gaps.begin() ? 0 : std::prev(after)->second;
    sheet.cells.set(placed.row, placed.col, std::move(placed.cell));
  }
  std::vector<ShiftOp> ops;
  // Records and references go span by span in the given order, so a deletion never renumbers the
  // lines of the spans still to come.
  for (const LineSpan& span : spans) {
    shift_sheet_records_for_lines(sheet, columns, span.first, span.count, false);
    ops.emplace_back(ShiftOp::DeleteLines{span.first, span.count, columns});
  }
  const std::string name = sheet.name;
  (void)rewrite_workbook_references(workbook, name, ops);
}

GridChange lines_moved_from(std::size_t sheet, bool columns, std::uint32_t first) {
  const core::RangeRef lines =
      columns ? core::RangeRef::whole_columns(first, core::kLastCol) : core::RangeRef::whole_rows(first, core::kLastRow);
  GridChange change;
  change.moved.push_back({sheet, lines});
  return change;
}

// A copy taken from another document stays, and so does any copy when there is no active document.
void drop_clipboard_of_active_document(Engine& engine) {
  if (!engine.clipboard) return;
  auto doc = engine.active_document();
  if (doc && engine.clipboard->document == (*doc)->id) engine.clipboard.reset();
}

}  // namespace tabulon::engine::sheet
