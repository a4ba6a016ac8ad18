// edit.find and edit.replace: search the stored cells of the active sheet or of every
// sheet; find moves the selection to the next match (or lists them all), replace rewrites
// the matching cells' texts and enters them as typed input, as one undo step.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cmd/edit/edit_commands.hpp"
#include "cmd/edit/selection_ops.hpp"
#include "helpers/typed_input.hpp"
#include "helpers/cell_walks.hpp"
#include "helpers/listing_rows.hpp"
#include "helpers/text_match.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/selection.hpp"

namespace tabulon::engine {
namespace {

using core::CellRef;

// The limit counts characters, not bytes, and is tested on the finished text of each rewrite
// before any cell is written.
constexpr std::size_t kMaxCellChars = 32'767;
constexpr std::string_view kReplacedTextTooLong = "A cell can hold at most 32,767 characters of text.";

// `what` is optional so that a missing and an empty text can be refused with one message. `all` is
// off by default here, so a plain call moves to one match; in the replace record it is on.
struct FindParams {
  std::optional<std::string> what;
  bool match_case = false;
  bool whole_cell = false;
  std::optional<std::string> look_in;
  bool by_columns = false;
  bool all = false;
  std::optional<std::string> within;
  static const jsonbook::RecordSpec& record_spec() {
    using P = FindParams;
    // The table is a function-local static, built at the first call and reused by later ones.
    static const jsonbook::RecordTable table(
        "FindParams", {param<&P::what>("what"), param<&P::match_case>("matchCase"), param<&P::whole_cell>("wholeCell"),
                       param<&P::look_in>("lookIn"), param<&P::by_columns>("byColumns"), param<&P::all>("all"),
                       param<&P::within>("within")});
    return table.spec();
  }
};

// There is no `lookIn` here: replace works on the texts a cell shows for editing. `with` defaults
// to an empty text, so leaving it out deletes the matched part.
struct ReplaceParams {
  std::optional<std::string> what;
  std::string with;
  bool match_case = false;
  bool whole_cell = false;
  bool all = true;
  std::optional<std::string> within;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ReplaceParams;
    static const jsonbook::RecordTable table(
        "ReplaceParams", {param<&P::what>("what"), param<&P::with>("with"), param<&P::match_case>("matchCase"),
                          param<&P::whole_cell>("wholeCell"), param<&P::all>("all"), param<&P::within>("within")});
    return table.spec();
  }
};

// A hit with its sheet index, so matches from several sheets can share one list ordered by sheet
// and then by cell.
struct Match {
  std::size_t sheet = 0;
  CellRef cell;
  std::string text;
};

// The sheets a search covers, in index order.
std::vector<std::size_t> searched_sheets(const model::Workbook& workbook, const std::optional<std::string>& within) {
  std::vector<std::size_t> out;
  // Only the exact word `workbook` widens the search; no value, or another one, means the active
  // sheet.
  if (within && *within == "workbook") {
    for (std::size_t i = 0; i < workbook.sheet_count(); ++i) out.push_back(i);
  } else {
    out.push_back(workbook.active_sheet);
  }
  return out;
}

// Whether `a` comes after `b` in the search order within one sheet.
bool after(CellRef a, CellRef b, bool by_columns) {
  // The pairs compare column first and row second. By columns B1 comes after A2; by rows A2 comes
  // after B1. The sort in `run_find` must use the same order, or the step to the next match would
  // skip hits.
  return by_columns ? std::pair(a.col, a.row) > std::pair(b.col, b.row) : a > b;
}

// One planned rewrite of `edit.replace`, read before anything is written.
struct Rewrite {
  std::size_t sheet = 0;
  CellRef cell;
  std::string text;
  bool keep_as_text = false;  ///< the cell held text: the new text stays text
  std::uint32_t style = 0;    ///< the cell's own style
};

// Collects every match first and then either lists them all or picks the next one after the active
// cell. An empty search text or no match is an error, and the selection then stays as it was.
EngineResult<JsonValue> run_find(Engine& engine, const JsonValue& params) {
  TB_TRY(FindParams p, read_params<FindParams>(params));
  if (!p.what || p.what->empty()) return std::unexpected(EngineError::invalid_params_here("missing `what`"));
  TB_TRY(const edit::ActiveSheet current, edit::active_sheet(engine));
  const model::Workbook& workbook = *current.doc->workbook;
  // Only `values` switches the search to values; a missing or different `lookIn` leaves that
  // option off.
  const FindOptions options{*p.what, p.match_case, p.whole_cell, p.look_in && *p.look_in == "values"};

  std::vector<Match> matches;
  for (const std::size_t index : searched_sheets(workbook, p.within)) {
    std::vector<CellTextEntry> found = collect_find_matches(workbook, *workbook.sheets[index], options);
    if (p.by_columns) {
      // The sort is done within each sheet, so sheets stay in index order and the column order
      // applies inside them.
      std::stable_sort(found.begin(), found.end(), [](const CellTextEntry& a, const CellTextEntry& b) {
        return std::pair(a.cell.col, a.cell.row) < std::pair(b.cell.col, b.cell.row);
      });
    }
    for (CellTextEntry& entry : found) matches.push_back({index, entry.cell, std::move(entry.text)});
  }
  if (matches.empty()) {
    return std::unexpected(failed_error_from_str("We couldn't find what you were looking for: " + *p.what));
  }

  JsonValue out = JsonValue::object();
  out["count"] = matches.size();
  // Listing returns before the selection is touched, so asking for all matches moves nothing.
  if (p.all) {
    JsonValue rows = JsonValue::array();
    for (const Match& match : matches) rows.push_back(search_match_row(workbook, match.sheet, match.cell, match.text));
    out["results"] = std::move(rows);
    return out;
  }
  const CellRef active = current.doc->selection.active;
  // The match must lie strictly after the active cell, so repeated calls step forward instead of
  // finding the same cell again. On a later sheet any match qualifies, wherever the active cell
  // is.
  const auto next = std::find_if(matches.begin(), matches.end(), [&](const Match& match) {
    return match.sheet > current.index || (match.sheet == current.index && after(match.cell, active, p.by_columns));
  });
  // Past the last match the search wraps to the first. With matches D1, B2 and B5 by rows, an
  // active B2 leads to B5, and the call after that to D1. `chosen` refers into the local list, so
  // it stays valid while the document changes below.
  const Match& chosen = next != matches.end() ? *next : matches.front();
  current.doc->set_active_sheet(chosen.sheet);
  current.doc->selection = Selection::single(chosen.cell);
  out["cell"] = chosen.cell.to_a1();
  out["sheet"] = chosen.sheet;
  out["value"] = chosen.text;
  return out;
}

// Works in three passes: plan the rewrites, check their lengths, then write them in one
// transaction. A text that is too long therefore stops the whole command with no cell changed.
EngineResult<JsonValue> run_replace(Engine& engine, const JsonValue& params) {
  TB_TRY(const ReplaceParams p, read_params<ReplaceParams>(params));
  if (!p.what || p.what->empty()) return std::unexpected(EngineError::invalid_params_here("missing `what`"));
  TB_TRY(const edit::ActiveSheet current, edit::active_sheet(engine));
  const model::Workbook& workbook = *current.doc->workbook;
  const CellRef active = current.doc->selection.active;

  // Every rewrite is planned from the snapshot before any cell is written, so a
  // replacement never meets its own output.
  std::vector<Rewrite> rewrites;
  const auto plan = [&](std::size_t sheet_index, const model::Sheet& sheet, const CellTextEntry& entry) {
    if (!find_text_match(entry.text, *p.what, p.match_case, p.whole_cell)) return;
    // A whole-cell match takes the replacement as the complete new text. Otherwise each helper
    // rewrites the matched parts, with or without regard to case.
    std::string text = p.whole_cell   ? p.with
                       : p.match_case ? replace_exact(entry.text, *p.what, p.with)
                                      : replace_case_insensitive(entry.text, *p.what, p.with);
    if (text == entry.text) return;  // a match that changes nothing is no rewrite
    const std::optional<model::Cell> cell = sheet.cell(entry.cell.row, entry.cell.col);
    // Only a plain text constant counts as text here. A formula that gives text, or a cell with a
    // picture, goes through typed input instead.
    const bool was_text = cell && !cell->formula && cell->value.is_text() && !sheet.cell_pictures.contains(entry.cell);
    rewrites.push_back({sheet_index, entry.cell, std::move(text), was_text, cell ? cell->style : 0});
  };
  for (const std::size_t index : searched_sheets(workbook, p.within)) {
    const model::Sheet& sheet = *workbook.sheets[index];
    if (p.all) {
      for (const CellTextEntry& entry : collect_cell_edit_texts(sheet)) plan(index, sheet, entry);
    } else if (index == current.index && sheet.cells.holds(active.row, active.col)) {
      // A picture cell is matched as empty text, not by its stored value.
      const std::string text = sheet.cell_pictures.contains(active) ? std::string()
                                                                    : sheet.cell(active.row, active.col)->edit_text();
      plan(index, sheet, CellTextEntry{active, text});
    }
  }
  for (const Rewrite& rewrite : rewrites) {
    // The byte count is a cheap first test, as UTF-8 text never has more characters than bytes. A
    // text of 20,000 two-byte characters has 40,000 bytes, so it is counted properly and then
    // passes.
    if (rewrite.text.size() > kMaxCellChars && core::utf8_length(rewrite.text) > kMaxCellChars) {
      return std::unexpected(failed_error_from_str(kReplacedTextTooLong));
    }
  }
  JsonValue out = JsonValue::object();
  out["replaced"] = rewrites.size();
  // With nothing to write, no transaction is opened, and the caller gets a count of 0 rather than
  // an error.
  if (rewrites.empty()) return out;

  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    std::size_t sheet_index = rewrites.front().sheet;
    model::Sheet* sheet = &model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    for (const Rewrite& rewrite : rewrites) {
      // Rewrites are grouped by sheet from the planning loop, so the writable sheet is fetched
      // once per group. The pointer must be renewed here, or cells would land on the previous
      // sheet.
      if (rewrite.sheet != sheet_index) {
        sheet_index = rewrite.sheet;
        sheet = &model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
      }
      const CellRef at = rewrite.cell;
      txn.changed.push_back({sheet_index, at.row, at.col});
      // A text emptied by the replacement does not stay as an empty text cell; it goes on to the
      // typed-input path below.
      if (rewrite.keep_as_text && !rewrite.text.empty()) {
        // Text stays text: "ID-007" must not become the number 7.
        sheet->set_cell(at.row, at.col, model::Cell{core::Value::text_from_str(rewrite.text), nullptr, rewrite.style});
        continue;
      }
      // There are three outcomes: an error keeps the text as typed, a cell is stored as it is, and
      // an empty result removes the cell.
      auto content = cell_input_to_content(rewrite.text, sheet_index, at.row, at.col, txn.workbook);
      if (!content) {
        // A formula that does not compile is kept as the text typed, in the cell's style.
        sheet->set_cell(at.row, at.col, model::Cell{core::Value::text_from_str(rewrite.text), nullptr, rewrite.style});
      } else if (*content) {
        sheet->set_cell(at.row, at.col, **std::move(content));
      } else {
        sheet->remove_cell(at.row, at.col);
      }
    }
    return JsonValue();
  }));
  return out;
}

}  // namespace

namespace edit {

// Find is marked not undoable because it only moves the selection. Replace leaves that field at
// its default, since it commits an edit.
std::vector<CommandSpec> find_replace_rows() {
  const std::vector<std::string_view> find_select = {"Home", "Editing", "Find & Select"};
  return {
      {.id = "edit.find", .label = "Find…", .menu = find_select,
       .params = "{what, matchCase?, wholeCell?, lookIn?: formulas|values, byColumns?, all?: bool, within?: "
                 "sheet|workbook}",
       .enabled = enabled_when_workbook_open, .run = run_find, .undoable = false,
       .params_spec = &FindParams::record_spec},
      {.id = "edit.replace", .label = "Replace…", .menu = find_select,
       .params = "{what, with, matchCase?, wholeCell?, all?: true, within?: sheet|workbook}",
       .enabled = enabled_when_workbook_open, .run = run_replace, .params_spec = &ReplaceParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
