// Every command of the catalogue, each of its parameters given values of every JSON kind: a
// parameter that answers as if it were left out for most kinds is read as absent when its
// type is wrong.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/module_list.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/selection.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

// The cast is needed because std::isalnum is defined only for values an unsigned char can hold,
// and the hints contain multi-byte characters such as "→" and "…", whose bytes are negative where
// char is signed. The underscore counts as part of a word. Both the key reader and the whole-word
// search in is_toolpak_param split words with this test, so a change here moves both.
bool is_key_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The keys a parameter description names: in each of its objects, the names at the
// object's top level that stand before "?", ":", "," or "}" (the words after a ":" are the
// member's value, up to the next ","). What follows "→" describes the result.
std::set<std::string> described_keys(std::string_view text) {
  // A hint without an arrow gives npos, and substr then keeps the whole text.
  text = text.substr(0, text.find("→"));
  std::set<std::string> keys;
  // Used as a stack. It equals "{" only directly inside an outermost object, so `{a: {b: 1}, c}`
  // gives a and c: inside the inner object the stack is "{{" and b is passed over. Objects
  // standing side by side are each read, while one inside a list or round brackets is not.
  std::string open;  // the brackets open at this point
  // True while the next word may be a key: after the "{" that opens an outermost object and after
  // each "," at that level. Other characters, such as spaces, leave it as it is, so `{ a , b }`
  // still gives both names.
  bool at_key = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool in_object = open == "{";
    // Quoted text is skipped whole, so brackets, commas and colons inside it change neither the
    // stack nor the key position. A backslash steps over the character after it, which keeps \"
    // from ending the string.
    if (c == '"') {
      std::size_t close = i + 1;
      while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
      // A quote that is never closed ends the reading, and the keys found so far are kept. The
      // test is >= because a backslash at the very end moves `close` past the size.
      if (close >= text.size()) break;
      i = close;
      at_key = false;
    } else if (c == '{' || c == '[' || c == '(') {
      open.push_back(c);
      // Computed after the push, so "{" at the outermost level gives true, while "{" within
      // another bracket, or "[" and "(", give false.
      at_key = open == "{";
    } else if (c == '}' || c == ']' || c == ')') {
      // Whichever kind of bracket closes, the innermost open one is dropped, without checking that
      // the two match. A closer with nothing open is ignored, as pop_back on an empty string is
      // undefined.
      if (!open.empty()) open.pop_back();
      at_key = false;
    } else if (in_object && c == ',') {
      // A comma always starts a new key position, even when it belongs to a value: in `2–8,760`
      // the 760 after the comma is read as a key, which is why the table of differences lists it.
      at_key = true;
    } else if (in_object && c == ':') {
      at_key = false;
    } else if (in_object && at_key && is_key_char(c)) {
      // Takes the whole word from i to end, then looks past spaces at what follows. For `{range?:
      // A1, by}` the word range stands before "?" and is kept, A1 comes after ":" and is never
      // tried, and by stands before "}" and is kept.
      std::size_t end = i;
      while (end < text.size() && is_key_char(text[end])) ++end;
      std::size_t next = end;
      while (next < text.size() && text[next] == ' ') ++next;
      // A word before anything else is no key. In `{path | text}` the word path stands before "|"
      // and is dropped, and since the key position is then used up, text is dropped too. A word
      // that ends the text is not a key either.
      if (next < text.size() && std::string_view("?:,}").find(text[next]) != std::string_view::npos) {
        keys.emplace(text.substr(i, end - i));
      }
      // The loop's ++i then lands on the character right after the word, so a "," or bracket there
      // is still handled by the branches above. Setting i to end would skip it and lose the next
      // key or the closing of the object.
      i = end - 1;
      at_key = false;
    }
  }
  return keys;
}

// Parameters that let a command run that fails without them, so that the others are read.
struct Runnable {
  std::string_view id;
  // JSON text of an object, parsed anew at each lookup. Its values must suit the book that
  // answer() builds, for instance B2:B5 as a fill target or sheet 2 as the one to unhide.
  std::string_view params;
};
// A command without a row here runs with no parameters. When adding a command that needs some, add
// a row: otherwise it fails on the missing one whatever the other parameters hold, and the sweep
// may then take those for ignored. The sweep removes the key under test from the row, so a
// required parameter is compared with the answer given when it is missing.
constexpr Runnable kRunnable[] = {
    {"file.exportCsv", R"({"path": "out.csv"})"},
    {"file.exportHtml", R"({"path": "out.html"})"},
    {"window.activate", R"({"index": 0})"},
    {"cell.set", R"({"cell": "C1", "value": "x"})"},  // `value` is the other name of `input`
    {"range.setValues", R"({"range": "C1", "values": [[1]]})"},
    {"edit.goTo", R"({"reference": "B2"})"},
    {"edit.goToSpecial", R"({"kind": "constants"})"},
    {"edit.autoFill", R"({"source": "B2", "target": "B2:B5"})"},
    {"edit.find", R"({"what": "a"})"},
    {"edit.replace", R"({"what": "a", "with": "c"})"},
    {"home.fontName", R"({"name": "Arial"})"},
    {"home.fontSize", R"({"size": 12})"},
    {"home.fontColor", R"({"color": "#FF0000"})"},
    {"home.fillColor", R"({"color": "#FF0000"})"},
    {"home.numberFormat", R"({"code": "0.00"})"},
    {"home.rowHeight", R"({"height": 20})"},
    {"home.columnWidth", R"({"width": 80})"},
    {"home.defaultWidth", R"({"width": 80})"},
    {"sheet.moveColumns", R"({"before": 3})"},
    {"sheet.rename", R"({"name": "Renamed"})"},
    {"sheet.move", R"({"to": 1})"},
    {"sheet.unhide", R"({"sheet": 2})"},
    {"formulas.deleteName", R"({"name": "Total"})"},
    {"formulas.evaluateFormula", R"({"cell": "B3"})"},
    {"formulas.evaluate", R"({"formula": "=1+1"})"},
    {"view.zoom", R"({"percent": 120})"},
    {"review.addToDictionary", R"({"word": "zzq"})"},
    {"review.changeSpelling", R"({"word": "name", "to": "nome"})"},
    {"data.filterBy", R"({"column": "A"})"},
    {"data.solverReport", R"({"reports": ["answer"], "objective": "B3", "variables": "B2"})"},
    {"data.goalSeek", R"({"set": "B3", "to": 5, "changing": "B2"})"},
    {"home.newCellStyle", R"({"name": "Mine"})"},
    {"insert.sparkline", R"({"range": "B2:M2", "location": "N2"})"},
    {"shape.setText", R"({"id": 1, "text": "x"})"},
    {"object.move", R"({"kind": "shape", "id": 1})"},
    {"object.setAnchorMode", R"({"kind": "shape", "id": 1, "mode": "absolute"})"},
    {"object.delete", R"({"kind": "shape", "id": 1})"},
    {"arrange.bringForward", R"({"id": 1})"},
    {"arrange.sendBackward", R"({"id": 1})"},
    {"draw.stroke", R"({"points": [[1, 2], [30, 40]]})"},
    {"insert.link", R"({"target": "https://example.com"})"},
    {"link.open", R"({"url": "Sheet1!B2"})"},
    {"pivot.addField", R"({"field": "name", "area": "rows"})"},
    {"pivot.removeField", R"({"field": "name"})"},
    {"pivot.moveField", R"({"field": "name", "from": "rows", "to": "columns"})"},
    {"pivot.filter", R"({"field": "name"})"},
    {"pivot.sort", R"({"field": "name"})"},
    {"pivot.group", R"({"field": "name"})"},
    {"pivot.collapse", R"({"field": "name"})"},
    {"pivot.changeSource", R"({"source": "A1:B3"})"},
};

// Finds the row by a linear search, the first match winning, and returns a new value each time, so
// a caller may add or erase keys freely. A command without a row gets an empty object, not null,
// so that keys can be set on it.
JsonValue runnable_params(std::string_view id) {
  for (const Runnable& r : kRunnable) {
    if (r.id == id) return JsonValue::parse(r.params);
  }
  return JsonValue::object();
}

// What a run answers: its result or error text, the workbook it leaves, the selection and
// the interface requests it queues. Each run starts from the same book: three sheets, the
// third hidden, a small table on the first, a name, a chart, and A1:B3 copied.
std::string answer(std::string_view id, const JsonValue& params) {
  // A new engine for each call keeps one command's effects out of the next answer. The sweep
  // relies on this, since it compares whole answers as text and any difference must come from the
  // parameters alone.
  Engine engine = testing::engine_with_workbook(3);
  // Fills A1:B3 with a header row (name, n), a text column and a number column whose last cell is
  // a formula on B2. The rows of kRunnable count on these cells: goal seek changes B2 to bring B3
  // to 5, and the pivot commands use the header name as a field.
  for (const char* step : {R"({"cell":"A1","value":"name"})", R"({"cell":"A2","value":"b"})",
                           R"({"cell":"A3","value":"a"})", R"({"cell":"B1","value":"n"})",
                           R"({"cell":"B2","value":2})", R"({"cell":"B3","value":"=B2+1"})"}) {
    // EXPECT rather than ASSERT, because ASSERT returns from the function without a value and so
    // works only in one that returns void. A failed step is reported and the run goes on.
    EXPECT_TRUE(engine.execute("cell.set", JsonValue::parse(step)));
  }
  // The name gives formulas.deleteName something to delete: its row in kRunnable asks for Total.
  EXPECT_TRUE(engine.execute("formulas.defineName", JsonValue::parse(R"({"name":"Total","refersTo":"=Sheet1!$B$2"})")));
  // Sheets are numbered from 0, so 2 is the third one. sheet.unhide is run on this same number.
  EXPECT_TRUE(engine.execute("sheet.hide", JsonValue::parse(R"({"sheet":2})")));
  EXPECT_TRUE(engine.execute("insert.chart", JsonValue::parse(R"({"range":"A1:B3"})")));
  EXPECT_TRUE(engine.execute("chart.quickLayout", JsonValue::parse(R"({"layout":5})")));  // axis titles to remove
  EXPECT_TRUE(engine.execute("edit.copy", JsonValue::parse(R"({"range":"A1:B3"})")));
  // Drops what the preparation queued, so that the count at the end is that of the command under
  // test alone.
  engine.ui_requests.clear();
  auto result = engine.execute(id, params);
  // Both tests that call this look at the start of the text: "error command `" marks a command
  // that cannot run in this book, and "error unknown parameter `" a refused key. Changing the
  // "error " prefix would stop those skips and checks from matching.
  std::string out = result ? "ok " + result->dump() : "error " + result.error().text();
  // The command just run may have left no document active, and then there is no workbook or
  // selection to add.
  if (engine.has_active_document()) {
    const Document& doc = testing::active_doc(engine);
    // The full workbook is part of the answer because many commands can reply with the same short
    // result while changing different cells. Without it, a value that was read and acted on could
    // look like one that was ignored.
    out += "\n" + jsonbook::serialize_workbook_json(*doc.workbook);
    out += "\n" + ranges_to_a1_list(doc.selection.ranges) + " " + doc.selection.active.to_a1();
  }
  // Requests are counted, not written out, so two runs differ here only when they queue a
  // different number of them.
  out += "\n" + std::to_string(engine.ui_requests.size()) + " requests";
  return out;
}

TEST(CommandParams, NoCommandReadsAWrongTypeAsAbsent) {
  // Parameters whose other types count as absent on purpose: a "sample" that is not text
  // makes the blank workbook; a preview `page` that is no whole number lists every page; a
  // pivot `position` or `index` that is no whole number from 0 means the end or none (and
  // the book has no PivotTable, so every value answers alike); a recommended PivotTable is
  // created only for an `apply` that is a whole number from 0, else the list is the answer.
  const std::set<std::string> kAbsentWhenNotText = {"file.new sample", "file.printPreview page",
                                                    "pivot.addField position", "pivot.moveField position",
                                                    "pivot.valueSettings index",
                                                    "insert.recommendedPivotTables apply"};
  // Commands may write files named by their parameters: keep them in a folder of their own.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tabulon-params-sweep-" + std::to_string(::getpid()));
  // The process number in the folder's name keeps test processes that run at the same time out of
  // each other's files.
  std::filesystem::create_directories(dir);
  // Must be read before the switch on the next line, since it is the folder returned to at the
  // end.
  const std::filesystem::path before = std::filesystem::current_path();
  // Relative paths such as out.csv, and the text "zz" when it is taken as a path, now resolve
  // inside the folder that is removed afterwards.
  std::filesystem::current_path(dir);
  // Six values: a flag, a text, a whole number, a fraction, an empty list and an empty object.
  // Numbers appear twice because a parameter may take whole numbers and refuse fractions.
  const std::vector<JsonValue> kKinds = {JsonValue(true), JsonValue("zz"), JsonValue(7), JsonValue(1.5),
                                         JsonValue::array(), JsonValue::object()};
  // Findings are gathered and reported after the loop, so one run lists every offending parameter
  // and the working folder is restored first.
  std::vector<std::string> flagged;
  for (const CommandSpec& spec : all_commands()) {
    // Its numbers and flags take texts ("95%", "true") and numbers alike, and each tool reads
    // only its own keys; a kind it does not take is still refused.
    if (spec.id == "data.analysisToolPak") continue;
    // The keys tried are those of the hint and those of the struct together, so a key that only
    // one of the two names is swept as well. The set drops the doubles.
    std::set<std::string> keys = described_keys(spec.params);
    if (spec.params_spec != nullptr) {
      const jsonbook::RecordSpec& record = spec.params_spec();
      for (std::string_view key : record.keys->keys) keys.emplace(key);
    }
    const JsonValue runnable = runnable_params(spec.id);
    for (const std::string& key : keys) {
      // Starts again from the command's row for each key, so the values tried for one key do not
      // reach the next.
      JsonValue params = runnable;
      params.erase(key);
      // The yardstick for this key: the answer with the key left out and the rest of the row in
      // place. It may well be an error, as for edit.find without `what`; a wrong type must then
      // give a different error from the one for a missing key.
      const std::string absent = answer(spec.id, params);
      if (absent.starts_with("error command `")) continue;  // not available in this book
      std::string same;
      int count = 0;
      for (const JsonValue& value : kKinds) {
        // Overwrites the value tried before, so exactly one value of the key is in place at each
        // run.
        params[key] = value;
        // Any difference, be it a result, an error text, a changed cell or a moved selection,
        // shows that the value was noticed. A text parameter that ignores other types would match
        // on true, 7, 1.5, [] and {}, a count of 5, and be flagged. A flag whose default is true
        // matches only on true, a count of 1, and passes.
        if (answer(spec.id, params) != absent) continue;
        same += " " + value.dump();
        ++count;
      }
      // A parameter of one type takes at most two of the kinds (an integer and a fraction).
      if (count >= 3 && !kAbsentWhenNotText.contains(std::string(spec.id) + " " + key)) {
        // Only the first line of the answer goes into the message, as the whole workbook follows
        // it.
        flagged.push_back(std::string(spec.id) + " `" + key + "`:" + same + " answer as if left out: " +
                          absent.substr(0, absent.find('\n')));
      }
    }
  }
  // Leaves the folder before it is removed, so that the process and later tests do not stand in a
  // directory that no longer exists.
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
  for (const std::string& f : flagged) ADD_FAILURE() << f;
}

// An unknown key is refused by every command before anything runs, with the keys the
// command takes.
TEST(CommandParams, EveryCommandRefusesAnUnknownKey) {
  for (const CommandSpec& spec : all_commands()) {
    SCOPED_TRACE(spec.id);
    // The usual parameters stay in place, so the refusal has to come from the added key and not
    // from a missing one.
    JsonValue params = runnable_params(spec.id);
    params["zzUnknown"] = 1;
    const std::string out = answer(spec.id, params);
    if (out.starts_with("error command `")) continue;  // not available in this book
    // The text is compared up to "it takes ", so the key, the command and the wording are fixed,
    // while the list of accepted keys that follows is left open.
    EXPECT_TRUE(out.starts_with("error unknown parameter `zzUnknown` for `" + std::string(spec.id) + "`; it takes "))
        << out.substr(0, out.find('\n'));
  }
}

// The hint comparison further down calls params_spec() on each row without a null check, so it
// depends on the rule held here. The sweep above does check, and falls back on the hint alone.
TEST(CommandRows, EveryRowNamesItsParameterStruct) {
  for (const CommandSpec& spec : all_commands()) EXPECT_NE(spec.params_spec, nullptr) << spec.id;
}

// Keys a row's hint text and its struct may disagree on. Beside these, a command that takes
// `range` also takes `cell` (the same place, for callers that name one cell) and `sheet`
// without its hint saying so.
struct HintDifference {
  std::string_view id;
  std::string_view key;
  // For the reader of the table: the comparisons use only the command and the key. Give the cause
  // of the difference here when adding a row.
  std::string_view why;
};
// Rows cover both directions: 760 is a key the reader finds in the hint but the struct lacks,
// while `path` of data.fromTextCsv is in the struct but not found in the hint. A row is matched on
// the exact command and key, so commands that share a handler each need their own. A row whose two
// sides come to agree fails the last test and must then be removed.
constexpr HintDifference kHintDifferences[] = {
    {"data.forecastSheet", "760", "the season lengths are written `2–8,760`, read as a key"},
    {"data.forecastSheet", "periods", "the hint writes `end?: … | periods?: n` for the one or the other"},
    {"data.forecastSheet", "range", "the hint names `range` inside the defaults of `timeline` and `values`"},
    {"data.fromTextCsv", "path", "the hint writes `path | text` for the one or the other"},
    {"data.fromTextCsv", "text", "the hint writes `path | text` for the one or the other"},
    {"data.getData", "path", "the hint writes `path | text` for the one or the other"},
    {"data.getData", "text", "the hint writes `path | text` for the one or the other"},
    {"data.getData", "delimiter", "it shares data.fromTextCsv's handler and parameters"},
    {"data.getData", "sheet", "it shares data.fromTextCsv's handler and parameters"},
    {"view.normal", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"view.pageLayout", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"view.pageBreakPreview", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"home.alignLeft", "on", "the alignment toggles; `on` forces it"},
    {"home.alignCenter", "on", "the alignment toggles; `on` forces it"},
    {"home.alignRight", "on", "the alignment toggles; `on` forces it"},
    {"home.justify", "on", "the alignment toggles; `on` forces it"},
    {"home.doubleUnderline", "on", "the underline toggles; `on` forces it"},
    {"home.numberFormat", "code", "the hint gives `code` as the other form of `format`"},
    {"home.columnWidth", "chars", "the hint gives `chars` as the other form of `width`"},
    {"cell.get", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"review.protectSheet", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"review.unprotectSheet", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"edit.autoFill", "range", "without a `source` range the drag starts from `range`, else the selection"},
    {"formulas.autoSum", "enter", "the interface's switch to begin editing the proposed formula instead of writing it"},
    {"cell.set", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"cell.set", "value", "the other name of `input`"},
    {"edit.paste", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"edit.goTo", "range", "the other name of `reference`"},
    {"edit.pasteSpecial", "at", "where the paste lands, given by callers such as Insert Copied Cells; else the selection"},
    {"edit.pasteSpecial", "sheet", "the sheet pasted into, given with `at`; else the active sheet"},
    {"file.exportHtml", "sheet", "the page shows the active sheet; `sheet` picks another, as in CSV export"},
    {"home.insertRows", "range", "without `rows` the rows of `range` are inserted, else the selection's"},
    {"home.insertColumns", "range", "without `cols` the columns of `range` are inserted, else the selection's"},
    {"home.insertColumns", "count", "`count` replaces the number of lines, as for the rows"},
    {"home.deleteRows", "range", "without `rows` the rows of `range` go, else the selection's"},
    {"home.deleteRows", "count", "`count` replaces the number of lines, as for inserted rows"},
    {"home.deleteColumns", "range", "without `cols` the columns of `range` go, else the selection's"},
    {"home.deleteColumns", "count", "`count` replaces the number of lines, as for inserted rows"},
    {"sheet.moveColumns", "range", "without `cols` the columns of `range` move, else the selection's"},
    {"sheet.moveColumns", "count", "`count` replaces the number of columns moved"},
    {"home.insertCopiedCells", "sheet", "`sheet` names the sheet of `at`, as beside a `range`"},
    {"home.deleteSheet", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"sheet.rename", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"sheet.move", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"sheet.tabColor", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"sheet.hide", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"sheet.unhide", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"sheet.activate", "range", "a reference's sheet prefix names the sheet, as `sheet` does"},
    {"data.group", "cols", "the hint gives `rows`, `cols` and `by` as alternatives, set apart by |"},
    {"data.group", "by", "the hint gives `rows`, `cols` and `by` as alternatives, set apart by |"},
    {"data.ungroup", "cols", "the hint gives `rows`, `cols` and `by` as alternatives, set apart by |"},
    {"data.ungroup", "by", "the hint gives `rows`, `cols` and `by` as alternatives, set apart by |"},
    {"data.hideDetail", "cols", "the hint gives `rows`, `cols` and `by` as alternatives, set apart by |"},
    {"data.hideDetail", "by", "the hint gives `rows`, `cols` and `by` as alternatives, set apart by |"},
    {"data.showDetail", "cols", "the hint gives `rows`, `cols` and `by` as alternatives, set apart by |"},
    {"data.showDetail", "by", "the hint gives `rows`, `cols` and `by` as alternatives, set apart by |"},
    {"insert.slicer", "sheet", "the sheet whose tables are searched and which gets the slicer; else the active sheet"},
    {"home.formatAsTable", "name", "shares insert.table's parameters; its hint shows the style gallery's choice"},
    {"table.insertSlicer", "sheet", "the sheet whose tables are searched and which gets the slicer; else the active sheet"},
    {"insert.chart", "mode", "the anchor mode of objects, as every new object takes it"},
    {"insert.chart", "anchorMode", "the other name of `mode`"},
    {"insert.recommendedCharts", "title", "shares insert.chart's parameters; its hint shows the dialog's choice"},
    {"insert.recommendedCharts", "at", "shares insert.chart's parameters; its hint shows the dialog's choice"},
    {"insert.recommendedCharts", "width", "shares insert.chart's parameters; its hint shows the dialog's choice"},
    {"insert.recommendedCharts", "height", "shares insert.chart's parameters; its hint shows the dialog's choice"},
    {"insert.recommendedCharts", "mode", "shares insert.chart's parameters; its hint shows the dialog's choice"},
    {"insert.recommendedCharts", "anchorMode", "shares insert.chart's parameters; its hint shows the dialog's choice"},
    {"chart.set", "subtype", "the subtype word read with `type`, as insert.chart reads it"},
    {"chart.addElement", "series", "the hint names the trend line's members after a \";\", which the key reader stops at"},
    {"chart.changeColors", "colors", "the hint gives `palette` and `colors` as alternatives, set apart by |"},
    {"chart.shapeFill", "kind", "the hint gives `chart` and `kind` as alternatives, set apart by |"},
    {"insert.picture", "base64", "the hint gives `path` and `base64` as alternatives, set apart by |"},
    {"insert.picture", "anchorMode", "the other name of `mode`"},
    {"pageLayout.background", "clear", "the hint gives `path` and `clear` as alternatives, set apart by |"},
    {"pageLayout.background", "base64", "passed to insert.picture, as `path` is"},
    {"pageLayout.background", "placement", "passed to insert.picture, as `path` is"},
    {"pageLayout.background", "at", "taken and ignored: a background sits at A1"},
    {"pageLayout.background", "alt", "taken and ignored: a background's text is fixed"},
    {"insert.shape", "mode", "the anchor mode, honoured by every insert of an object"},
    {"insert.shape", "anchorMode", "the other name of `mode`"},
    {"insert.icons", "mode", "the anchor mode, honoured by every insert of an object"},
    {"insert.icons", "anchorMode", "the other name of `mode`"},
    {"insert.textBox", "kind", "shares insert.shape's parameters; the kind is always a text box"},
    {"insert.textBox", "fill", "shares insert.shape's parameters"},
    {"insert.textBox", "line", "shares insert.shape's parameters"},
    {"insert.textBox", "mode", "the anchor mode, honoured by every insert of an object"},
    {"insert.textBox", "anchorMode", "the other name of `mode`"},
    {"object.setAnchorMode", "anchorMode", "the other name of `mode`"},
    {"insert.link", "sheet", "the sheet of `cell`; else the active sheet"},
    {"link.open", "target", "the other name of `url`"},
    {"link.open", "sheet", "the sheet of `cell`; else the active sheet"},
    {"arrange.bringForward", "toBack", "both commands read both flags: either moves the object to its end"},
    {"arrange.sendBackward", "toFront", "both commands read both flags: either moves the object to its end"},
    {"arrange.group", "align", "taken and replaced: grouping aligns left edges"},
    {"insert.pivotTable", "range", "the other name of `source`"},
    {"insert.pivotTable", "location", "the other name of `destination`"},
    {"table.summarizePivot", "location", "passed to insert.pivotTable with the table as the source"},
    {"table.summarizePivot", "name", "passed to insert.pivotTable with the table as the source"},
    {"table.summarizePivot", "rows", "passed to insert.pivotTable with the table as the source"},
    {"table.summarizePivot", "columns", "passed to insert.pivotTable with the table as the source"},
    {"table.summarizePivot", "values", "passed to insert.pivotTable with the table as the source"},
    {"table.summarizePivot", "filters", "passed to insert.pivotTable with the table as the source"},
    {"table.summarizePivot", "replace", "passed to insert.pivotTable with the table as the source"},
    {"pivot.calculatedField", "replace", "lets the report cover other cells, as in every pivot edit"},
    {"pivot.removeField", "field", "the hint explains `field` in brackets, which the key reader stops at"},
    {"pivot.moveField", "field", "the hint explains `field` in brackets, which the key reader stops at"},
    {"pivot.valueSettings", "index", "the hint gives `field` and `index` as alternatives, set apart by |"},
    {"pivot.reportLayout", "subtotals", "shares pivot.layout's handler and parameters"},
    {"pivot.reportLayout", "style", "shares pivot.layout's handler and parameters"},
    {"pivot.reportLayout", "grandTotalsRows", "shares pivot.layout's handler and parameters"},
    {"pivot.reportLayout", "grandTotalsCols", "shares pivot.layout's handler and parameters"},
    {"pivot.reportLayout", "showHeaders", "shares pivot.layout's handler and parameters"},
    {"pivot.reportLayout", "replace", "shares pivot.layout's handler and parameters"},
    {"pivot.style", "layout", "shares pivot.layout's handler and parameters"},
    {"pivot.style", "subtotals", "shares pivot.layout's handler and parameters"},
    {"pivot.style", "grandTotalsRows", "shares pivot.layout's handler and parameters"},
    {"pivot.style", "grandTotalsCols", "shares pivot.layout's handler and parameters"},
    {"pivot.style", "showHeaders", "shares pivot.layout's handler and parameters"},
    {"pivot.style", "replace", "shares pivot.layout's handler and parameters"},
    {"pivot.grandTotals", "replace", "lets the report cover other cells, as in every pivot edit"},
    {"pivot.subtotals", "replace", "lets the report cover other cells, as in every pivot edit"},
    {"insert.pivotChart", "mode", "the anchor mode of objects, as every new object takes it"},
    {"insert.pivotChart", "anchorMode", "the other name of `mode`"},
    {"pivot.changeSource", "range", "the other name of `source`"},
    {"insert.recommendedPivotTables", "range", "the other name of `source`"},
    {"insert.recommendedPivotTables", "replace", "passed to insert.pivotTable with `apply`, as `destination` is"},
    {"data.analysisToolPak", "input", "the other name of `range`"},
    {"data.analysisToolPak", "outputRange", "the other name of `output`"},
    {"data.analysisToolPak", "y", "the other name of `inputY`"},
    {"data.analysisToolPak", "x", "the other name of `inputX`"},
    {"data.analysisToolPak", "binRange", "the other name of `bins`"},
    {"data.analysisToolPak", "difference", "the other name of `hypothesizedDifference`"},
};

// data.analysisToolPak names each tool's parameters after its closing brace, tool by tool.
bool is_toolpak_param(std::string_view key) {
  // Searches the raw hint, not the keys described_keys finds, because that reader takes names only
  // from inside braces.
  for (const CommandSpec& spec : all_commands()) {
    if (spec.id != "data.analysisToolPak") continue;
    const std::string_view hint = spec.params;
    // Goes on from one character past each hit, because the first hit may lie inside a longer word
    // while a later one stands alone.
    for (std::size_t at = hint.find(key); at != std::string_view::npos; at = hint.find(key, at + 1)) {
      const std::size_t end = at + key.size();
      // Both ends must be word borders: `input` is not found within `inputY`, because the Y after
      // it is a key character. The checks for position 0 and for the end of the hint come first,
      // so no character outside the text is read.
      const bool starts = at == 0 || !is_key_char(hint[at - 1]);
      if (starts && (end == hint.size() || !is_key_char(hint[end]))) return true;
    }
  }
  return false;
}

// data.solverReport takes data.solver's parameters beside its own; its hint names them as
// "data.solver params".
bool is_solver_param(std::string_view key) {
  // Asks the struct of data.solver and not its hint, so a parameter added to that struct is
  // accepted for data.solverReport without a new row in the table.
  for (const CommandSpec& spec : all_commands()) {
    if (spec.id == "data.solver") return std::ranges::count(spec.params_spec().keys->keys, key) > 0;
  }
  // Reached only when the catalogue has no data.solver; no key is then excused.
  return false;
}

// Tries the two rules that cover a whole command first, then the table. It is asked only about
// keys already known to differ, and does not say in which direction they do.
bool is_hint_difference(std::string_view id, std::string_view key) {
  if (id == "data.solverReport" && is_solver_param(key)) return true;
  if (id == "data.analysisToolPak" && is_toolpak_param(key)) return true;
  for (const HintDifference& d : kHintDifferences) {
    if (d.id == id && d.key == key) return true;
  }
  return false;
}

// The hint text is written for people; the keys it names are the struct's keys.
TEST(CommandRows, HintTextNamesTheStructsKeys) {
  // Every command and key pair that differs, whichever rule excuses it and even when none does.
  // The loop at the end holds the table against this set.
  std::set<std::pair<std::string, std::string>> used;
  for (const CommandSpec& spec : all_commands()) {
    SCOPED_TRACE(spec.id);
    const std::set<std::string> hinted = described_keys(spec.params);
    std::set<std::string> taken;
    // Copied into strings so that both sets have the same element type and can be searched with
    // each other's keys.
    for (std::string_view key : spec.params_spec().keys->keys) taken.emplace(key);
    for (const std::string& key : hinted) {
      // First direction: keys the hint names. Those the struct has too are in agreement and are
      // not recorded.
      if (taken.contains(key)) continue;
      EXPECT_TRUE(is_hint_difference(spec.id, key)) << "the hint names `" << key << "`, which the struct lacks";
      used.emplace(spec.id, key);
    }
    // Second direction: keys the struct takes that the hint does not name.
    for (const std::string& key : taken) {
      if (hinted.contains(key)) continue;
      // This general allowance is applied before the pair is recorded, so a table row for `cell`
      // or `sheet` of a command that also takes `range` would be reported below as no longer
      // needed. A command that takes `sheet` without `range`, such as insert.link, does need its
      // row.
      if ((key == "cell" || key == "sheet") && taken.contains("range")) continue;
      EXPECT_TRUE(is_hint_difference(spec.id, key)) << "the hint leaves out `" << key << "`";
      used.emplace(spec.id, key);
    }
  }
  // Keeps the table from outliving its causes: a row fails here once the hint and the struct agree
  // on its key, and also when its command or key is misspelt or gone from the catalogue, as no
  // such pair is then recorded.
  for (const HintDifference& d : kHintDifferences) {
    EXPECT_TRUE(used.contains({std::string(d.id), std::string(d.key)})) << d.id << " `" << d.key << "` agrees now";
  }
}

}  // namespace
}  // namespace tabulon::engine
