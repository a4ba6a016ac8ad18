// edit.paste: the engine's clipboard record when the given text is the record's own (or no
// text is given), else the system clipboard's tab-separated text entered as typed, with the
// HTML flavour supplying numbers the text alone would not read as numbers.
#include <string_view>

#include "cmd/edit/clipboard_ops.hpp"
#include "cmd/edit/edit_commands.hpp"
#include "cmd/edit/html_clipboard.hpp"
#include "helpers/typed_input.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

// The text flavour is capped as the HTML flavour is: a paste of more is refused, not cut.
constexpr std::size_t kMaxClipboardText = kMaxClipboardHtml;

// Every field may be absent. Without `text` the engine's own record is pasted; `html` matters only
// when `text` is pasted as typed.
struct PasteParams {
  std::optional<std::string> text;
  std::optional<std::string> html;
  AnyParam at;
  std::optional<std::string> range;  ///< only its sheet prefix counts here
  std::optional<std::string> cell;   ///< likewise
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PasteParams;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const jsonbook::RecordTable table(
        "PasteParams", {param<&P::text>("text"), param<&P::html>("html"), param<&P::at>("at"),
                        param<&P::range>("range"), param<&P::cell>("cell"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

// Used for comparing only: "a\tb\r\n" from the system clipboard still matches a record of "a\tb".
// The grid is parsed from the text as given.
std::string_view without_trailing_line_ends(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The system clipboard's tab-separated text as rows of cell texts.
std::vector<std::vector<std::string>> parse_clipboard_text(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  // True until the current cell gets its first character. A quote opens a quoted cell only then,
  // so `5" pipe` keeps its quote as an ordinary character.
  bool at_start = true;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        cell.push_back(c);
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        cell.push_back('"');
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    switch (c) {
      // Dropped outside quotes, so CRLF and LF both end a row once.
      case '\r':
        break;
      case '\t':
        row.push_back(std::move(cell));
        // A moved-from string has an unspecified value, so it is cleared before reuse; the same
        // holds for the row below.
        cell.clear();
        at_start = true;
        break;
      case '\n':
        row.push_back(std::move(cell));
        cell.clear();
        rows.push_back(std::move(row));
        row.clear();
        at_start = true;
        break;
      case '"':
        if (at_start) {
          quoted = true;
        } else {
          cell.push_back(c);
        }
        at_start = false;
        break;
      default:
        cell.push_back(c);
        at_start = false;
    }
  }
  // Adds a last line that has no line end. "a\n" gives one row, not two, while "a\t" gives a row
  // of "a" and an empty cell.
  if (!cell.empty() || !row.empty()) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Chooses the source first, then resolves the target, parses both flavours and writes all cells in
// one commit_edit call.
EngineResult<JsonValue> run_paste(Engine& engine, const JsonValue& params) {
  TB_TRY(const PasteParams p, read_params<PasteParams>(params));
  const bool from_record =
      engine.clipboard &&
      (!p.text || without_trailing_line_ends(*p.text) == without_trailing_line_ends(engine.clipboard->text));
  // Past this check and the branch below, `text` holds a value: without it, either there is no
  // record and this error returns, or `from_record` is true.
  if (!p.text && !engine.clipboard) return std::unexpected(failed_error_from_str("Nothing to paste."));
  if (from_record) {
    JsonValue special = JsonValue::object();
    special["what"] = "all";
    special["at"] = p.at.value.value_or(JsonValue());
    return paste_special(engine, special);
  }
  if (p.text->size() > kMaxClipboardText) {
    return std::unexpected(EngineError::invalid_params_here("`text` is longer than 16,777,216 bytes"));
  }
  // The sheet is resolved first because `at` is then read relative to it.
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, reference_text(p.range, p.cell)));
  TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", sheet));
  TB_TRY(const Document* doc, engine.active_document());
  // Without `at`, the paste starts at the top left of the last selected range, or at the active
  // cell when no range is selected.
  const core::CellRef top_left =
      at ? *at : (doc->selection.ranges.empty() ? doc->selection.active : doc->selection.ranges.back().normalized().start);
  const std::vector<std::vector<std::string>> grid = parse_clipboard_text(*p.text);
  std::vector<std::vector<HtmlCell>> html_rows;
  // Oversized HTML is ignored, not refused as oversized text is: it only refines numbers, and the
  // text alone can still be pasted.
  if (p.html && p.html->size() <= kMaxClipboardHtml) html_rows = read_clipboard_html(*p.html);
  std::size_t cols = 0;
  // Rows may differ in length. The widest sets the selection and the reported width, but cells
  // missing from a shorter row are left untouched on the sheet.
  for (const std::vector<std::string>& row : grid) cols = std::max(cols, row.size());

  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    for (std::size_t r = 0; r < grid.size(); ++r) {
      // Added in 64 bits so that the sum cannot wrap before it is compared with the last row. Rows
      // beyond the sheet are dropped without an error, and columns likewise below.
      const std::uint64_t row64 = std::uint64_t{top_left.row} + r;
      if (row64 > core::kLastRow) break;
      const auto row = static_cast<std::uint32_t>(row64);
      for (std::size_t c = 0; c < grid[r].size(); ++c) {
        const std::uint64_t col64 = std::uint64_t{top_left.col} + c;
        if (col64 > core::kLastCol) break;
        const auto col = static_cast<std::uint32_t>(col64);
        const std::string& text = grid[r][c];
        auto typed = cell_input_to_content(text, sheet, row, col, txn.workbook);
        // Input that cannot be entered as typed is kept as literal text, so one bad formula does
        // not stop the paste. A successful result without content removes the cell further down.
        std::optional<model::Cell> content =
            typed ? std::move(*typed) : std::optional<model::Cell>(model::Cell{core::Value::text_from_str(text)});
        if (content) {
          const HtmlCell* html =
              r < html_rows.size() && c < html_rows[r].size() ? &html_rows[r][c] : nullptr;
          apply_html_number(*content, text, html, txn.workbook);
        }
        if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
        model::Sheet& out = model::sheet_make_mut(txn.workbook.sheets[sheet]);
        if (content) {
          out.set_cell(row, col, std::move(*content));
        } else {
          out.remove_cell(row, col);
        }
        // Recorded for removed cells as well as written ones, since both change the sheet.
        txn.changed.push_back({sheet, row, col});
      }
    }
    if (!grid.empty() && cols > 0) {
      // The end is inclusive, hence the minus 1: 3 rows by 2 columns at B2 select B2:C4. It is
      // clamped at the sheet's edge, as the writes are.
      const core::CellRef end = top_left.offset_clamped(static_cast<std::int64_t>(grid.size()) - 1,
                                                        static_cast<std::int64_t>(cols) - 1);
      txn.selection = Selection{{core::RangeRef{top_left, end}}, top_left, top_left};
    }
    return JsonValue();
  }));
  JsonValue result = JsonValue::object();
  // Both counts describe the parsed text, including any part that fell beyond the sheet's edge.
  result["rows"] = grid.size();
  result["cols"] = cols;
  return result;
}

}  // namespace

namespace edit {

// The `params` text is written by hand apart from PasteParams::record_spec, so renaming a field it
// shows means changing both.
std::vector<CommandSpec> paste_rows() {
  return {
      {.id = "edit.paste", .label = "Paste", .menu = {"Home", "Clipboard"},
       .params =
           R"({at?: "C3", text?: "tab-separated text from the system clipboard", html?: "the clipboard's HTML flavour; cells the source recorded as numbers (x:num, sdval) stay numbers"})",
       .enabled = enabled_when_workbook_open, .run = run_paste, .params_spec = &PasteParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
