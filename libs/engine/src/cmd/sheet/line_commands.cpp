// Inserting and deleting whole rows and columns.
#include <algorithm>
#include <string>
#include <vector>

#include "helpers/line_support.hpp"
#include "cmd/sheet/sheet_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::sheet {
namespace {

// The lines of one axis: `rows` (or `cols`), else the lines of `range`, else the selection's.
template <bool Columns>
struct LineParams {
  // When both this and `range` are given, this one wins, as text() shows.
  std::optional<std::string> lines;  ///< "3:5" or "B:C", or several for a deletion: "2:3,6:6"
  std::optional<std::string> range;  ///< its lines when `rows`/`cols` is left out; a sheet prefix names the sheet
  // When a deletion gets a count, one span is read from the text and the comma list form is not
  // split.
  std::optional<std::uint64_t> count;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = LineParams;
    // Built once for each axis, on the first call. The key comes from axis_key, so the row form
    // and the column form of the same struct accept different names for `lines`.
    static const jsonbook::RecordTable table(Columns ? "ColumnLineParams" : "RowLineParams",
                                             {param<&P::lines>(axis_key(Columns)), param<&P::range>("range"),
                                              param<&P::count>("count"), param<&P::sheet>("sheet")});
    return table.spec();
  }
  // Returns a reference to a member, so the result must not outlive the params object.
  [[nodiscard]] const std::optional<std::string>& text() const { return lines ? lines : range; }
};

// Strips spaces and tabs only. The result is a view into the caller's text, and blank text gives
// an empty view.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Validates everything against the current document first, then shifts the lines inside one
// transaction. An error before commit_edit leaves the workbook as it was.
template <bool Columns>
EngineResult<JsonValue> insert_lines(Engine& engine, const JsonValue& params) {
  TB_TRY(const LineParams<Columns> p, read_params<LineParams<Columns>>(params));
  TB_TRY(const std::size_t index, resolve_sheet(engine, p.sheet, p.range));
  TB_TRY(const LineSpan span, read_line_span(engine, p.text(), p.count, Columns));
  const std::uint32_t lines = line_count(Columns);
  // Widened to 64 bits so that a large start plus a large count cannot wrap round and pass. A span
  // that ends exactly on the last line is accepted.
  if (std::uint64_t{span.first} + span.count > lines) {
    return std::unexpected(
        EngineError::invalid_params_here("the inserted lines would extend past the end of the worksheet"));
  }
  TB_TRY(Document * doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  TB_TRY_STATUS(check_line_edit_allowed(workbook, index, Columns, span.first, span.count, true));
  // A sheet with no used range has nothing to push off, so the test is skipped. Otherwise the last
  // used line, if it lies at or after the insertion point, moves to `last + count`, which must
  // stay below the line count. With 100 lines and the last used index 97, two new lines are
  // accepted (99) and three are refused (100).
  if (const auto used = workbook.sheets[index]->used_range()) {
    const std::uint32_t last = Columns ? used->end.col : used->end.row;
    if (last >= span.first && std::uint64_t{last} + span.count >= lines) return std::unexpected(cells_pushed_off_error());
  }
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    // The final `true` means insertion; delete_lines works from the end of the same axis through
    // delete_line_spans instead.
    shift_lines(txn.workbook, index, Columns, span.first, span.count, true);
    txn.structural = true;
    txn.grid_change = lines_moved_from(index, Columns, span.first);
    // check_line_edit_allowed has already judged this edit for the span, so the commit does not
    // run its own protection check.
    txn.skip_protection_check = true;
    return JsonValue();
  }));
  // Reached only when the commit succeeded: a refused insertion keeps the clipboard.
  drop_clipboard_of_active_document(engine);
  return result;
}

// The spans to delete, merged and ordered from the last to the first.
EngineResult<std::vector<LineSpan>> deleted_spans(const Engine& engine, const std::optional<std::string>& given,
                                                  std::optional<std::uint64_t> count, bool columns) {
  const std::uint32_t lines = line_count(columns);
  // With a count there is one span. The count is held between 1 and the lines left from the start,
  // so with 100 lines, a start index of 98 and a count of 5, two lines are deleted.
  if (count) {
    TB_TRY(const LineSpan span, read_line_span(engine, given, count, columns));
    const std::uint64_t left = std::uint64_t{lines} - span.first;
    return std::vector<LineSpan>{{span.first, static_cast<std::uint32_t>(std::clamp<std::uint64_t>(span.count, 1, left))}};
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;  // first, last
  if (given) {
    std::string_view rest = *given;
    // Takes one piece per pass. On the last piece `comma` is npos, so substr takes all that
    // remains and the loop ends after adding it. One piece that does not parse fails the whole
    // command.
    for (;;) {
      const std::size_t comma = rest.find(',');
      const std::string_view piece = trim(rest.substr(0, comma));
      // A sheet prefix on a piece is dropped here; the caller settles the sheet through
      // resolve_sheet.
      const auto range = core::RangeRef::parse_a1(split_sheet_prefix(piece).rest);
      if (!range) {
        return std::unexpected(EngineError::invalid_params_msg(axis_key(columns), "not a range: " + std::string(piece)));
      }
      pieces.emplace_back(columns ? range->start.col : range->start.row, columns ? range->end.col : range->end.row);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  } else {
    TB_TRY(const Document* doc, engine.active_document());
    for (const core::RangeRef& r : doc->selection.ranges) {
      pieces.emplace_back(columns ? r.start.col : r.start.row, columns ? r.end.col : r.end.row);
    }
    // With no selected ranges the line of the active cell is used, so `pieces` has at least one
    // entry from here on.
    if (pieces.empty()) {
      const std::uint32_t at = columns ? doc->selection.active.col : doc->selection.active.row;
      pieces.emplace_back(at, at);
    }
  }
  // Sorting and merging below rely on first <= last in each pair.
  for (auto& [a, b] : pieces) {
    if (a > b) std::swap(a, b);
  }
  // Pairs sort by first line, then by last, so a piece can only overlap or touch the latest merged
  // one.
  std::ranges::sort(pieces);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
  for (const auto& piece : pieces) {
    // The + 1 also joins pieces that merely touch. Rows "2:3,3:5,7:7" are the zero-based pairs
    // 1-2, 2-4 and 6-6; they merge to 1-4 and 6-6, and the result is {6, 1} followed by {1, 4}.
    // Overlapping lines are thus not deleted twice.
    if (!merged.empty() && std::uint64_t{piece.first} <= std::uint64_t{merged.back().second} + 1) {
      merged.back().second = std::max(merged.back().second, piece.second);
    } else {
      merged.push_back(piece);
    }
  }
  std::vector<LineSpan> spans;
  // Last span first: deleting it does not renumber the lines of the spans still to come.
  for (auto it = merged.rbegin(); it != merged.rend(); ++it) spans.push_back({it->first, it->second - it->first + 1});
  return spans;
}

template <bool Columns>
EngineResult<JsonValue> delete_lines(Engine& engine, const JsonValue& params) {
  TB_TRY(const LineParams<Columns> p, read_params<LineParams<Columns>>(params));
  TB_TRY(const std::size_t index, resolve_sheet(engine, p.sheet, p.range));
  TB_TRY(const std::vector<LineSpan> spans, deleted_spans(engine, p.text(), p.count, Columns));
  TB_TRY(Document * doc, engine.active_document());
  // All spans are checked before any is deleted, so a refusal of one leaves the others in place
  // too.
  for (const LineSpan& span : spans) {
    TB_TRY_STATUS(check_line_edit_allowed(*doc->workbook, index, Columns, span.first, span.count, false));
  }
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    delete_line_spans(txn.workbook, index, Columns, spans);
    txn.structural = true;
    // The spans run from last to first, so back() holds the lowest deleted line, from which
    // everything after it moves. deleted_spans returns at least one span on success, which back()
    // requires.
    txn.grid_change = lines_moved_from(index, Columns, spans.back().first);
    txn.skip_protection_check = true;
    return JsonValue();
  }));
  drop_clipboard_of_active_document(engine);
  return result;
}

}  // namespace

// The bool of the handler and the bool of its params_spec must agree in each row: it decides both
// the axis edited and whether the key is `rows` or `cols`.
std::vector<CommandSpec> line_rows() {
  const std::vector<std::string_view> insert = {"Home", "Cells", "Insert"};
  const std::vector<std::string_view> remove = {"Home", "Cells", "Delete"};
  return {
      {.id = "home.insertRows", .label = "Insert Sheet Rows", .menu = insert,
       .params = "{rows?: \"3:5\", count?}", .enabled = enabled_when_workbook_open, .run = insert_lines<false>,
       .params_spec = &LineParams<false>::record_spec},
      {.id = "home.insertColumns", .label = "Insert Sheet Columns", .menu = insert, .params = "{cols?: \"B:C\"}",
       .enabled = enabled_when_workbook_open, .run = insert_lines<true>, .params_spec = &LineParams<true>::record_spec},
      {.id = "home.deleteRows", .label = "Delete Sheet Rows", .menu = remove, .params = "{rows?}",
       .enabled = enabled_when_workbook_open, .run = delete_lines<false>,
       .params_spec = &LineParams<false>::record_spec},
      {.id = "home.deleteColumns", .label = "Delete Sheet Columns", .menu = remove, .params = "{cols?}",
       .enabled = enabled_when_workbook_open, .run = delete_lines<true>, .params_spec = &LineParams<true>::record_spec},
  };
}

}  // namespace tabulon::engine::sheet
