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
  model::Sheet& sheet() { return *workbook_make_mut(doc().workbook).sheet_mut(0); }
  JsonValue run(std::string_view id, const char* params = "{}") {
    auto result = engine.execute(id, JsonValue::parse(params));
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().text());
    return result ? *result : JsonValue();
  }
  std::string error(std::string_view id, const char* params) {
    auto result = engine.execute(id, JsonValue::parse(params));
    return result ? "no error" : result.error().text();
  }
};

TEST(SheetRead, ValuesFormulasAndFormattedText) {
  Fixture f;
  model::Cell div = model::Cell::from_formula(model::Formula::parse("=1/0"));
  div.value = Value::error(core::CellError::Div0);
  f.sheet().set_cell(0, 0, std::move(div));
  f.sheet().put_value(0, 1, Value::number(2.5));
  f.sheet().put_value(1, 1, Value::text_from_str("x"));
  EXPECT_EQ(f.run("sheet.read").dump(),
            R"({"range":"A1:B2","sheet":"Sheet1","values":[[{"error":"#DIV/0!"},2.5],[null,"x"]]})");
  EXPECT_EQ(f.run("sheet.read", R"({"range":"A1:B1","formulas":true})")["values"].dump(), R"([["=1/0",2.5]])");
  EXPECT_EQ(f.run("sheet.read", R"({"range":"A1:B1","formatted":true})")["values"].dump(),
            R"([["#DIV/0!","2.5"]])");
  EXPECT_EQ(f.run("sheet.read", R"({"range":"A1:B1","formatted":true,"formulas":true})")["values"].dump(),
            R"([["=1/0","2.5"]])");
}

TEST(SheetRead, WholeLinesAndLimits) {
  Fixture f;
  EXPECT_EQ(f.run("sheet.read").dump(), R"({"range":null,"values":[]})");
  f.sheet().put_value(1, 1, Value::number(1));
  f.sheet().put_value(4, 3, Value::number(2));
  EXPECT_EQ(f.run("sheet.read", R"({"range":"A:A"})")["range"], "A1");
  EXPECT_EQ(f.run("sheet.read", R"({"range":"A:C"})")["range"], "B2:C5");
  const std::string too_big = f.error("sheet.read", R"({"range":"A1:Z40000"})");
  EXPECT_NE(too_big.find("range larger than 1,000,000 cells; read it in parts"), std::string::npos) << too_big;
  EXPECT_EQ(f.run("sheet.read", R"({"range":"A1:J100000"})")["values"].size(), 100'000u);

  // Few cells of long text are too much as well; a part of them reads.
  const Value long_text = Value::text_from_str(std::string(32'767, 'x'));
  for (std::uint32_t row = 0; row < 2'100; ++row) f.sheet().put_value(row, 5, long_text);
  const std::string too_long = f.error("sheet.read", R"({"range":"F1:F2100"})");
  EXPECT_EQ(too_long, "invalid parameters for `sheet.read`: result larger than 64 MB of text; read it in parts");
  EXPECT_EQ(f.run("sheet.read", R"({"range":"F1:F1000","formatted":true})")["values"].size(), 1'000u);
}

TEST(CellGet, EmptyCellSpillsAndStyle) {
  Fixture f;
  model::Style bold;
  bold.font.bold = true;
  const std::uint32_t id = workbook_make_mut(f.doc().workbook).styles.intern(bold);
  f.sheet().rows[2].style = id;
  JsonValue empty = f.run("cell.get", R"({"cell":"C3"})");
  EXPECT_EQ(empty["type"], "empty");
  EXPECT_TRUE(empty["value"].is_null());
  EXPECT_TRUE(empty["formula"].is_null());
  EXPECT_EQ(empty["input"], "");
  EXPECT_EQ(empty["style"]["font"]["bold"], true);

  model::Cell anchor = model::Cell::from_formula(model::Formula::parse("=SEQUENCE(2)"));
  anchor.value = Value::number(1);
  f.sheet().set_cell(0, 0, std::move(anchor));
  f.sheet().spill_areas[{0, 0}] = *core::RangeRef::parse_a1("A1:A2");
  f.sheet().spilled_values[{1, 0}] = Value::number(2);
  JsonValue inside = f.run("cell.get", R"({"cell":"A2"})");
  EXPECT_EQ(inside["spilledFrom"], "A1");
  EXPECT_TRUE(inside["spill"].is_null());
  EXPECT_EQ(inside["value"], 2.0);
  JsonValue top = f.run("cell.get", R"({"cell":"A1"})");
  EXPECT_EQ(top["spill"], "A1:A2");
  EXPECT_TRUE(top["spilledFrom"].is_null());
  EXPECT_EQ(top["formula"], "=SEQUENCE(2)");
  EXPECT_EQ(top["type"], "number");
}

TEST(SelectionStatsCommand, SelectedRangeOnTheActiveSheet) {
  Fixture f;
  f.sheet().put_value(0, 0, Value::number(1));
  f.sheet().put_value(1, 0, Value::text_from_str("x"));
  f.sheet().put_value(2, 0, Value::number(3));
  f.doc().selection.ranges = {*core::RangeRef::parse_a1("A1:A3")};
  EXPECT_EQ(f.run("selection.stats").dump(),
            R"({"average":2.0,"count":3,"max":3.0,"min":1.0,"numeric":2,"sum":4.0})");
}

TEST(InspectCommands, NeedAWorkbookExceptTheCommandList) {
  Engine engine;
  for (const char* id : {"document.inspect", "sheet.read", "cell.get", "selection.stats", "history.list"}) {
    SCOPED_TRACE(id);
    auto result = engine.execute(id, JsonValue::object());
    ASSERT_FALSE(result.has_value());
  }
  auto listed = engine.execute("app.commands", JsonValue::parse(R"({"search":"SHEET"})"));
  ASSERT_TRUE(listed.has_value());
  bool found = false;
  for (const JsonValue& info : *listed) {
    found = found || info["id"] == "sheet.read";
    EXPECT_NE(info["id"].get<std::string>().find("sheet"), std::string::npos);
  }
  EXPECT_TRUE(found);
}

TEST(DocumentInspect, KeysAndSheetSummary) {
  Fixture f;
  f.sheet().put_value(1, 1, Value::number(1));
  f.sheet().merges.push_back(*core::RangeRef::parse_a1("C1:D1"));
  f.sheet().tab_color = model::Color::rgb(0x12AB34);
  JsonValue out = f.run("document.inspect");
  std::vector<std::string> keys;
  for (auto& [key, value] : out.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"activeCell", "activeSheet", "calcMode", "dirty", "mode", "names", "path",
                                            "redo", "selection", "sheets", "theme", "title", "undo"}));
  EXPECT_EQ(out["title"], "Book1");
  EXPECT_EQ(out["calcMode"], "Automatic");
  const JsonValue& sheet = out["sheets"][0];
  EXPECT_EQ(sheet["usedRange"], "B2");
  EXPECT_EQ(sheet["cells"], 1);
  EXPECT_EQ(sheet["merges"].dump(), R"(["C1:D1"])");
  EXPECT_EQ(sheet["tabColor"], "#12AB34");
  EXPECT_EQ(sheet["visibility"], "Visible");
  EXPECT_EQ(f.run("history.list").dump(), R"({"redo":[],"undo":[]})");
}

TEST(HistoryList, MostRecentFirst) {
  Fixture f;
  for (const char* params : {R"({"cell":"A1","value":1})", R"({"cell":"A2","value":2})", R"({"cell":"A3","value":3})"}) {
    f.run("cell.set", params);
  }
  f.run("edit.undo");
  JsonValue history = f.run("history.list");
  EXPECT_EQ(history["redo"].size(), 1u);
  EXPECT_EQ(history["undo"].size(), 2u);
  EXPECT_EQ(f.run("document.inspect")["undo"], history["undo"]);
  EXPECT_EQ(f.run("document.inspect")["dirty"], true);
}

}  // namespace
}  // namespace tabulon::engine
