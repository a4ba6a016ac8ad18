// Runs every command script under tests/scripts/ as a test of its own; the language is
// described in tests/scripts/README.md. A failure names the script and the line.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

namespace fs = std::filesystem;

// Test names are taken relative to this folder, so moving a script between subfolders renames its
// test.
const fs::path kScriptDir = fs::path(TABULON_TEST_DATA_DIR) / "tests" / "scripts";

struct Script {
  fs::path path;
  std::string name;  // a test name: the path below the folder, letters and digits only
};

// Test listings name the script rather than dumping its bytes.
void PrintTo(const Script& script, std::ostream* out) { *out << script.path.string(); }

std::vector<Script> all_scripts() {
  std::vector<Script> out;
  // The directory iterator throws on a missing folder; the early return yields an empty list
  // instead.
  if (!fs::is_directory(kScriptDir)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(kScriptDir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
    // The subfolder is kept and the extension dropped, so edit/undo-redo.txt gives edit/undo-redo
    // here and edit_undo_redo after the replacement below. GoogleTest wants unique names, so
    // a-b.txt and a_b.txt cannot sit in the same folder.
    std::string name = fs::relative(entry.path(), kScriptDir).replace_extension().string();
    // The cast matters because std::isalnum is undefined for negative char values, which non-ASCII
    // file names can hold.
    std::ranges::replace_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    out.push_back({entry.path(), std::move(name)});
  }
  // Directory iteration has no specified order; sorting by name keeps the test order the same
  // everywhere.
  std::ranges::sort(out, {}, &Script::name);
  return out;
}

// The result is a view into the caller's buffer and lives only as long as it does. A trailing '\r'
// goes too, so scripts with CRLF endings read the same after std::getline.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Splits "word rest" at the first blank.
std::pair<std::string_view, std::string_view> split_word(std::string_view text) {
  // Callers pass text without leading blanks; a leading blank would give an empty word. With no
  // blank at all the second part is empty, which callers read as "not given".
  const std::size_t blank = text.find_first_of(" \t");
  if (blank == std::string_view::npos) return {text, {}};
  return {text.substr(0, blank), trim(text.substr(blank))};
}

// Every member an expected object names matches; anything else compares equal.
bool json_contains(const JsonValue& actual, const JsonValue& expected) {
  // Extra members are tolerated at every depth, so {"a":1} is satisfied by {"a":1,"b":2}, and an
  // expected {} accepts any object.
  if (expected.is_object()) {
    if (!actual.is_object()) return false;
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key) || !json_contains(actual[key], value)) return false;
    }
    return true;
  }
  // Arrays must agree in length and order, so [1] does not match [1,2]; objects inside them are
  // still matched partially.
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (!json_contains(actual[i], expected[i])) return false;
    }
    return true;
  }
  return actual == expected;
}

// A value in the scripts' notation: 5, "text", TRUE, #N/A, empty.
std::string describe(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty: return "empty";
    case core::ValueKind::Number: {
      // std::to_chars writes the shortest digits that read back to the same double, so 0.1 shows
      // as 0.1. That takes at most 24 characters, which the buffer holds.
      char buf[32];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value.as_number());
      return std::string(buf, end);
    }
    // Dumping through JSON adds quotes and escapes, which keeps the text "5" distinct from the
    // number 5 and the text "TRUE" from the boolean.
    case core::ValueKind::Text: return JsonValue(std::string(value.as_text())).dump();
    case core::ValueKind::Bool: return value.as_bool() ? "TRUE" : "FALSE";
    case core::ValueKind::Error: return std::string(value.as_error().text());
    case core::ValueKind::Array: return "array";
  }
  return "?";
}

std::optional<double> parse_number(std::string_view text) {
  double x = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
  // The whole text must be consumed: "5x" and the empty string both give nullopt, so a caller can
  // tell a number from other notation.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return x;
}

// Plays one script against one engine, line by line. A '>' line runs a command and parks its
// outcome in pending_; the '<', '<~' and '!' lines after it check that outcome, and several may
// follow one command. The next command, directive, cell check or the end of the script settles it.
class ScriptRunner {
 public:
  // file_ is initialised from path_, so path_ must stay declared before it.
  explicit ScriptRunner(fs::path path) : path_(std::move(path)), file_(path_.string()) { reset(1); }

  void run() {
    std::ifstream in(path_);
    ASSERT_TRUE(in) << "cannot read " << file_;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      // Set before the step runs, because fail() reports this number.
      line_ = number;
      step(trim(text));
    }
    // The last command has no later line to settle it, so its unchecked failure would go unnoticed
    // without this call.
    settle();
  }

 private:
  // What a failed command must leave as it was.
  struct Trace {
    WorkbookPtr workbook;
    Selection selection;
    // Only the lengths of the histories and the log are kept; they are compared as counts, not by
    // content.
    std::size_t undo = 0, redo = 0, log = 0;
    std::optional<Clipboard> clipboard;
  };
  // Two empty clipboards are equal, and an empty one never equals a filled one.
  static bool same_clipboard(const std::optional<Clipboard>& a, const std::optional<Clipboard>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return a->text == b->text && same_snapshot(a->source, b->source) && a->block == b->block && a->cut == b->cut &&
           a->document == b->document;
  }
  struct Pending {
    // The line of the command itself, since settle() runs when line_ has already moved on.
    int line = 0;
    std::string id;
    EngineResult<JsonValue> result;
    // Empty when no document was active before the command.
    std::optional<Trace> before;
    bool checked = false;
  };

  // Records a non-fatal failure and returns, so the rest of the script still runs and one run can
  // report several lines.
  void fail(std::string_view message) const { ADD_FAILURE_AT(file_.c_str(), line_) << message; }
  void fail_at(int line, std::string_view message) const { ADD_FAILURE_AT(file_.c_str(), line) << message; }

  // A new Engine drops everything earlier lines built up: documents, clipboard, log and
  // preferences. The sheet count is a preference, so it is set before the workbook is created.
  void reset(std::uint64_t sheets) {
    engine_ = Engine();
    engine_.prefs.sheets_in_new_workbook = sheets;
    engine_.new_workbook();
  }

  std::optional<Trace> trace() const {
    if (!engine_.has_active_document()) return std::nullopt;
    const Document& doc = engine_.documents[engine_.active];
    return Trace{doc.workbook, doc.selection, doc.undo.size(), doc.redo.size(), engine_.action_log.size(),
                 engine_.clipboard};
  }

  // A command whose outcome no line checked must have succeeded.
  void settle() {
    // Checked commands are skipped here because their own check lines have already reported any
    // mismatch.
    if (pending_ && !pending_->checked && !pending_->result) {
      fail_at(pending_->line, "`" + pending_->id + "` failed: " + pending_->result.error().text());
    }
    pending_.reset();
  }

  void step(std::string_view text) {
    // Blank and '#' lines return without settling, so they may stand between a command and its
    // checks.
    if (text.empty() || text.front() == '#') return;
    // Tested before the switch, where the plain '<' case would otherwise take the line and try to
    // parse the '~' as JSON.
    if (text.starts_with("<~")) return expect_result(trim(text.substr(2)), /*partial=*/true);
    switch (text.front()) {
      case '>': return run_command(trim(text.substr(1)));
      case '<': return expect_result(trim(text.substr(1)), /*partial=*/false);
      case '!': return expect_error(trim(text.substr(1)));
      // Settling also clears the pending command, so a '<' or '!' line after a directive or cell
      // check fails with "no command to check".
      case '@': settle(); return directive(text.substr(1));
      default: settle(); return check_cell(text);
    }
  }

  void run_command(std::string_view text) {
    // Must come first: pending_ is about to be overwritten, and the previous command may still
    // have an unreported failure.
    settle();
    auto [id, params_text] = split_word(text);
    JsonValue params = JsonValue::object();
    if (!params_text.empty()) {
      params = JsonValue::parse(params_text, nullptr, /*allow_exceptions=*/false);
      // The command is not run in this case and nothing becomes pending, so check lines that
      // follow fail too.
      if (params.is_discarded()) return fail("parameters are not JSON: " + std::string(params_text));
    }
    // Taken before execute(), as it is the baseline expect_error() compares with.
    std::optional<Trace> before = trace();
    EngineResult<JsonValue> result = engine_.execute(id, std::move(params));
    pending_ = Pending{line_, std::string(id), std::move(result), std::move(before), false};
  }

  Pending* checked_command() {
    if (!pending_) {
      fail("no command to check");
      return nullptr;
    }
    // Marked before the comparison is made, so a mismatch is reported once, by the check, and not
    // again by settle(). The returned pointer is valid until pending_ is next reset or replaced.
    pending_->checked = true;
    return &*pending_;
  }

  void expect_result(std::string_view text, bool partial) {
    Pending* command = checked_command();
    if (command == nullptr) return;
    const JsonValue expected = JsonValue::parse(text, nullptr, false);
    if (expected.is_discarded()) return fail("expected result is not JSON: " + std::string(text));
    if (!command->result) return fail("`" + command->id + "` failed: " + command->result.error().text());
    // '<' demands the whole result, while '<~' demands only what the script names: for a result
    // {"a":1,"b":2}, `<~ {"a":1}` passes and `< {"a":1}` fails.
    const bool matches = partial ? json_contains(*command->result, expected) : *command->result == expected;
    if (!matches) fail("`" + command->id + "` returned " + command->result->dump());
  }

  // "! text" wants exactly this error text; "! text..." wants a text starting so. Either way
  // the failed command must leave no trace.
  void expect_error(std::string_view text) {
    Pending* command = checked_command();
    if (command == nullptr) return;
    if (command->result) return fail("`" + command->id + "` succeeded with " + command->result->dump());
    const std::string actual = command->result.error().text();
    const bool prefix = text.ends_with("...");
    // Dropping the dots leaves the prefix to look for; a bare "..." leaves nothing, and so accepts
    // any error text.
    if (prefix) text.remove_suffix(3);
    if (prefix ? !actual.starts_with(text) : actual != text) fail("`" + command->id + "` failed with: " + actual);
    const std::optional<Trace> after = trace();
    // Without an active document on both sides there is no state to compare, and only the error
    // text is checked. The checks below do not return early, so one command can report several
    // changes.
    if (!command->before || !after) return;
    if (!same_snapshot(after->workbook, command->before->workbook)) fail("the failed command changed the workbook");
    if (!(after->selection == command->before->selection)) fail("the failed command changed the selection");
    if (!same_clipboard(after->clipboard, command->before->clipboard)) fail("the failed command changed the clipboard");
    if (after->undo != command->before->undo || after->redo != command->before->redo) {
      fail("the failed command changed the history");
    }
    if (after->log != command->before->log) fail("the failed command was logged");
  }

  void directive(std::string_view text) {
    auto [word, rest] = split_word(text);
    if (word == "workbook") {
      // With no argument the workbook gets one sheet. Both a missing number and one outside 1 to
      // 255 are refused below, before the cast.
      auto count = rest.empty() ? std::optional<double>(1) : parse_number(split_word(rest).first);
      if (!count || *count < 1 || *count > 255) return fail("@workbook wants a count of sheets");
      return reset(static_cast<std::uint64_t>(*count));
    }
    if (word == "close") return engine_.close_document(engine_.active);
    if (word == "select") {
      if (!engine_.has_active_document()) return fail("@select: no workbook open");
      // The range list ends at the first blank, so its commas must have no spaces around them:
      // "A1:B2,D4 D4" selects two ranges with D4 active.
      auto [ranges_text, active_text] = split_word(rest);
      Selection selection;
      std::string_view list = ranges_text;
      while (!list.empty()) {
        // For "A1:B2,D4" the first pass takes A1:B2 and leaves D4; the second finds no comma,
        // takes all that remains and empties the list, which ends the loop.
        const std::size_t comma = list.find(',');
        auto range = core::RangeRef::parse_a1(list.substr(0, comma));
        if (!range) return fail("@select: not a range: " + std::string(list.substr(0, comma)));
        selection.ranges.push_back(*range);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
      if (selection.ranges.empty()) return fail("@select wants ranges");
      // Without an explicit cell, the active cell is the start of the first range listed.
      selection.active = selection.ranges.front().start;
      if (!active_text.empty()) {
        auto active = core::CellRef::parse_a1(active_text);
        if (!active) return fail("@select: not a cell: " + std::string(active_text));
        selection.active = *active;
      }
      selection.anchor = selection.active;
      // Assigned straight to the document rather than through a command, and only once every part
      // has parsed, so a bad line leaves the old selection in place.
      engine_.documents[engine_.active].selection = std::move(selection);
      return;
    }
    if (word == "protect") {
      // Protects the active sheet; "format_cells" still lets users format cells.
      if (!engine_.has_active_document()) return fail("@protect: no workbook open");
      if (!rest.empty() && rest != "format_cells") return fail("@protect takes nothing or format_cells");
      Document& doc = engine_.documents[engine_.active];
      // Works on a copy and installs it as a new snapshot, so anything still holding the old
      // pointer keeps the workbook as it was. No undo entry is pushed here.
      model::Workbook workbook = *doc.workbook;
      model::SheetProtection protection;
      protection.format_cells = !rest.empty();
      model::sheet_make_mut(workbook.sheets[workbook.active_sheet]).protection = protection;
      doc.workbook = WorkbookPtr(std::move(workbook));
      return;
    }
    fail("unknown directive @" + std::string(word));
  }

  // "B2 -> 5", "Sheet2!B2 formula -> A1*2": what a cell holds, shows or is formatted as.
  void check_cell(std::string_view text) {
    // The first arrow splits the line, so the expected part may itself contain "->".
    const std::size_t arrow = text.find("->");
    if (arrow == std::string_view::npos) return fail("cannot read this line");
    auto [where, property] = split_word(trim(text.substr(0, arrow)));
    const std::string_view expected = trim(text.substr(arrow + 2));
    if (!engine_.has_active_document()) return fail("no workbook open");
    const model::Workbook& workbook = *engine_.documents[engine_.active].workbook;
    // These words are taken before any attempt to read a cell address, and they apply to the
    // active sheet only.
    if (where == "row" || where == "col" || where == "merges") return check_sheet(workbook, where, property, expected);
    const SheetPrefix prefix = split_sheet_prefix(where);
    std::size_t sheet_index = workbook.active_sheet;
    if (prefix.sheet) {
      auto found = workbook.sheet_index(*prefix.sheet);
      if (!found) return fail("no sheet named " + *prefix.sheet);
      sheet_index = *found;
    }
    const auto at = core::CellRef::parse_a1(prefix.rest);
    if (!at) return fail("not a cell: " + std::string(where));
    const model::Sheet& sheet = *workbook.sheet(sheet_index);
    const std::optional<model::Cell> cell = sheet.cell(at->row, at->col);

    std::string actual;
    if (property.empty()) {
      const core::Value value = sheet.value_at(at->row, at->col);
      if (value.is_number()) {
        const double x = value.as_number();
        // Numbers are compared as doubles, so 1000, 1000.0 and 1e3 all match the same cell. Since
        // -0 == 0 holds, the sign bit is compared as well. On a mismatch the code falls through to
        // the text comparison, which produces the message.
        if (auto want = parse_number(expected); want && *want == x && std::signbit(*want) == std::signbit(x)) return;
      }
      actual = describe(value);
    } else if (property == "formula") {
      // A cell without a formula gives an empty string, so "B2 formula ->" with nothing after the
      // arrow asserts that there is none.
      actual = cell.has_value() && cell->formula ? cell->formula->text : "";
    } else if (property == "array") {
      actual = cell.has_value() && cell->formula && cell->formula->array ? cell->formula->array->to_a1() : "";
    } else if (property == "format") {
      actual = display::cell_style(workbook, sheet, at->row, at->col).number_format();
    } else if (property == "text") {
      actual = display::shown_text(workbook, sheet, at->row, at->col);
    } else if (property == "style") {
      // A style is matched partially as JSON, so a script names only the attributes it cares
      // about; this branch returns before the string comparison at the end.
      const JsonValue want = JsonValue::parse(expected, nullptr, false);
      if (want.is_discarded()) return fail("expected style is not JSON: " + std::string(expected));
      const JsonValue style = jsonbook::to_json_value(display::cell_style(workbook, sheet, at->row, at->col));
      if (!json_contains(style, want)) fail(std::string(where) + " style is " + style.dump());
      return;
    } else if (property == "cell") {
      // Tells apart no cell record, a record with content, and a record that exists without
      // content.
      actual = !cell.has_value() ? "none" : cell->has_content() ? "content" : "styled";
    } else {
      return fail("unknown cell property " + std::string(property));
    }
    if (actual != expected) fail(std::string(where) + " " + std::string(property) + " is " + actual);
  }

  // "row 3 -> {...}", "col B -> none", "merges -> A1:C3 E1:F1": the active sheet's line
  // records and merged ranges.
  void check_sheet(const model::Workbook& workbook, std::string_view what, std::string_view line,
                   std::string_view expected) {
    const model::Sheet& sheet = *workbook.sheet(workbook.active_sheet);
    if (what == "merges") {
      std::string actual;
      // Merges are joined by single spaces in stored order, so the script must list them in that
      // order; nothing after the arrow asserts that there are none.
      for (const core::RangeRef& merge : sheet.merges) actual += (actual.empty() ? "" : " ") + merge.to_a1();
      if (actual != expected) fail("merges are " + actual);
      return;
    }
    const bool rows = what == "row";
    // Borrows the cell parser by completing the address: row 3 is read as A3 and column B as B1,
    // and only the matching half is used.
    const auto at = core::CellRef::parse_a1(rows ? "A" + std::string(line) : std::string(line) + "1");
    if (!at) return fail("not a " + std::string(what) + ": " + std::string(line));
    const std::uint32_t index = rows ? at->row : at->col;
    const model::LineMap& lines = rows ? sheet.rows : sheet.cols;
    const auto record = lines.find(index);
    // Asserts that no record exists, which is stricter than a record holding default values.
    if (expected == "none") {
      if (record != lines.end()) fail(std::string(what) + " " + std::string(line) + " has a record");
      return;
    }
    const JsonValue want = JsonValue::parse(expected, nullptr, false);
    if (want.is_discarded()) return fail("expected line is not JSON: " + std::string(expected));
    JsonValue actual = JsonValue::object();
    // Filled in with or without a record, so a script can check the effective height or width of
    // any line.
    actual["shown"] = rows ? sheet.row_height(index) : sheet.col_width(index);
    const model::LineInfo info = record != lines.end() ? record->second : model::LineInfo{};
    if (record != lines.end()) {
      // Size and custom appear only when there is a record, so naming either one for a line
      // without a record fails. A record that sets no size shows null.
      actual["size"] = info.size ? JsonValue(*info.size) : JsonValue(nullptr);
      actual["custom"] = info.custom;
    }
    actual["hidden"] = info.hidden;
    actual["outline"] = info.outline;
    actual["collapsed"] = info.collapsed;
    if (!json_contains(actual, want)) fail(std::string(what) + " " + std::string(line) + " is " + actual.dump());
  }

  fs::path path_;
  std::string file_;
  int line_ = 0;
  // Lives for the whole script, so each line sees the effects of the lines before it.
  Engine engine_;
  std::optional<Pending> pending_;
};

class CommandScript : public ::testing::TestWithParam<Script> {};

// Every test builds its own runner, so no engine state passes from one script to another.
TEST_P(CommandScript, Runs) { ScriptRunner(GetParam().path).run(); }

INSTANTIATE_TEST_SUITE_P(Scripts, CommandScript, ::testing::ValuesIn(all_scripts()),
                         [](const ::testing::TestParamInfo<Script>& param) { return param.param.name; });

}  // namespace
}  // namespace tabulon::engine
