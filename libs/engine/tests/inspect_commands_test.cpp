/*
 * Checks the commands that read a workbook and give back JSON: ranges, single cells, the command
 * list and the document summary. A fixture holds an engine with a new workbook; the tests put
 * cells, styles and records straight into its sheet, then run a command and compare the result.
 * Because that content bypasses the commands, it leaves nothing in the undo history, and the last
 * test relies on this. One test uses an engine with no workbook, since the command list must work
 * there too.
 */
#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

using core::Value;

struct Fixture {
  Engine engine;
  Fixture() { engine.new_workbook(); }
  Document& doc() { return engine.documents[engine.active]; }
  // Asks for a mutable workbook at every call, so a test reaches the current sheet even after a
  // command has run.
  model::Sheet& sheet() { return *workbook_make_mut(doc().workbook).sheet_mut(0); }
  JsonValue run(std::string_view id, const char* params = "{}") {
    auto result = engine.execute(id, JsonValue::parse(params));
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().text());
    // A failure is recorded but does not stop the test; the caller gets a null value to go on
    // with.
    return result ? *result : JsonValue();
  }
  std::string error(std::string_view id, const char* params) {
    auto result = engine.execute(id, JsonValue::parse(params));
    // An unexpected success gives a fixed text, so the comparison in the test fails and shows it.
    return result ? "no error" : result.error().text();
  }
};

// The inspection commands' results are in scripts/inspect/; these need fixtures no command
// builds yet, or results too large for a script.
TEST(SheetRead, ReadsUpToTheCap) {
  Fixture f;
  f.sheet().put_value(1, 1, Value::number(1));
  // Ten columns by 100,000 rows is one million cells. The values are grouped by row, so their
  // count is 100,000.
  EXPECT_EQ(f.run("sheet.read", R"({"range":"A1:J100000"})")["values"].size(), 100'000u);

  // Few cells of long text are too much as well; a part of them reads.
  const Value long_text = Value::text_from_str(std::string(32'767, 'x'));
  // 2,100 texts of 32,767 bytes make 68,810,700 bytes, just above the 67,108,864 of 64 MB. The
  // 1,000 rows read below come to about half of that.
  for (std::uint32_t row = 0; row < 2'100; ++row) f.sheet().put_value(row, 5, long_text);
  const std::string too_long = f.error("sheet.read", R"({"range":"F1:F2100"})");
  EXPECT_EQ(too_long, "invalid parameters for `sheet.read`: result larger than 64 MB of text; read it in parts");
  EXPECT_EQ(f.run("sheet.read", R"({"range":"F1:F1000","formatted":true})")["values"].size(), 1'000u);
}

TEST(CellGet, EmptyCellTakesItsRowStyle) {
  Fixture f;
  model::Style bold;
  bold.font.bold = true;
  const std::uint32_t id = workbook_make_mut(f.doc().workbook).styles.intern(bold);
  // Index 2 is row 3. No cell is stored at C3, so its bold can come only from the row.
  f.sheet().rows[2].style = id;
  JsonValue empty = f.run("cell.get", R"({"cell":"C3"})");
  EXPECT_EQ(empty["type"], "empty");
  EXPECT_EQ(empty["style"]["font"]["bold"], true);
}

// The records of a cell come back in the form of the workbook file, members by key, 32-bit
// floats as the exact 64-bit value.
TEST(CellGet, RecordsInTheirResultForm) {
  Fixture f;
  model::Style style;
  // 10.1 has no exact 32-bit form; the nearest float, widened to 64 bits, prints as
  // 10.100000381469727.
  style.font.size = 10.1f;
  const std::uint32_t id = workbook_make_mut(f.doc().workbook).styles.intern(style);
  f.sheet().set_cell(0, 0, model::Cell{Value::number(3), nullptr, id});
  f.sheet().comments[{0, 0}] = model::Comment{"ann", "look", {{"bob", "ok"}}, true, false, false, {}};
  model::Hyperlink link;
  link.target = "https://example.com";
  link.tooltip = "go";
  f.sheet().hyperlinks[{0, 0}] = link;
  const JsonValue got = f.run("cell.get", R"({"cell":"A1"})");
  EXPECT_EQ(jsonbook::json_text(got["comment"]),
            R"({"author":"ann","replies":[["bob","ok"]],"resolved":false,"text":"look","threaded":true,"visible":false})");
  EXPECT_EQ(jsonbook::json_text(got["hyperlink"]), R"({"external":false,"target":"https://example.com","tooltip":"go"})");
  EXPECT_EQ(jsonbook::json_text(got["style"]["font"]["size"]), "10.100000381469727");
  // A whole number keeps its decimal part in this form, so 3 is written as 3.0.
  EXPECT_EQ(jsonbook::json_text(got["value"]), "3.0");
}

TEST(CellGet, PictureSummaryWithoutItsBytes) {
  Fixture f;
  f.sheet().place_picture_in_cell(0, 0, std::make_shared<model::CellPicture>(model::CellPicture{{}, "image/png", ""}));
  f.sheet().place_picture_in_cell(1, 0, std::make_shared<model::CellPicture>(model::CellPicture{{1, 2, 3}, "image/gif", "logo"}));
  // The bytes member is a count, not the content: 0 for the empty picture and 3 for the next one.
  EXPECT_EQ(jsonbook::json_text(f.run("cell.get", R"({"cell":"A1"})")["picture"]), R"({"alt":"","bytes":0,"mime":"image/png"})");
  EXPECT_EQ(jsonbook::json_text(f.run("cell.get", R"({"cell":"A2"})")["picture"]), R"({"alt":"logo","bytes":3,"mime":"image/gif"})");
  EXPECT_TRUE(f.run("cell.get", R"({"cell":"A3"})")["picture"].is_null());
}

TEST(AppCommands, SearchWithoutAWorkbook) {
  Engine engine;
  auto listed = engine.execute("app.commands", JsonValue::parse(R"({"search":"SHEET"})"));
  ASSERT_TRUE(listed.has_value());
  bool found = false;
  for (const JsonValue& info : *listed) {
    // The search text is in capitals, yet it must find the lower-case id.
    found = found || info["id"] == "sheet.read";
    // The search matches ids and labels ("Sheet Right-to-Left"), case folded.
    const std::string text = info["id"].get<std::string>() + " " + info["label"].get<std::string>();
    EXPECT_TRUE(text.find("sheet") != std::string::npos || text.find("Sheet") != std::string::npos) << text;
  }
  EXPECT_TRUE(found);
}

TEST(DocumentInspect, KeysAndSheetSummary) {
  Fixture f;
  f.sheet().put_value(1, 1, Value::number(1));
  f.sheet().merges.push_back(*core::RangeRef::parse_a1("C1:D1"));
  f.sheet().tab_color = model::Color::rgb(0x12AB34);
  f.sheet().show_gridlines = false;
  JsonValue out = f.run("document.inspect");
  std::vector<std::string> keys;
  // The object hands out its keys in alphabetical order, so the expected list is sorted and does
  // not show the order in which they were filled in.
  for (auto& [key, value] : out.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"activeCell", "activeSheet", "calcMode", "dirty", "mode", "names", "path",
                                            "properties", "redo", "selection", "sheets", "theme", "title", "undo"}));
  EXPECT_EQ(out["title"], "Book1");
  EXPECT_EQ(out["calcMode"], "Automatic");
  EXPECT_EQ(out["properties"]["title"], "");
  const JsonValue& sheet = out["sheets"][0];
  // A single used cell is written as B2, not as a range, and the merge in C1:D1 does not widen it
  // or add to the cell count.
  EXPECT_EQ(sheet["usedRange"], "B2");
  EXPECT_EQ(sheet["cells"], 1);
  EXPECT_EQ(sheet["merges"].dump(), R"(["C1:D1"])");
  EXPECT_EQ(sheet["tabColor"], "#12AB34");
  EXPECT_EQ(sheet["visibility"], "Visible");
  EXPECT_EQ(sheet["gridlines"], false);
  EXPECT_EQ(sheet["headings"], true);
  EXPECT_EQ(f.run("history.list").dump(), R"({"redo":[],"undo":[]})");
}

}  // namespace
}  // namespace tabulon::engine
