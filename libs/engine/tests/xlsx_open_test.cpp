// A workbook read from a package, seen through the inspection commands: what the user sees
// after opening is the workbook as it was saved, its formulas computed again.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "tabulon/engine/engine.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace tabulon::engine {
namespace {

std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(TABULON_TEST_DATA_DIR) + "/../xlsx/tests/data/" + name, std::ios::binary);
  in.seekg(0, std::ios::end);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string part_of(const std::string& package_bytes, std::string_view name) {
  auto package = xlsx::open_package(package_bytes);
  if (!package) return "<no package>";
  auto bytes = xlsx::read_part_bytes(*package, name, 1u << 24);
  return bytes && *bytes ? std::string(**bytes) : "<missing part>";
}

JsonValue run(Engine& engine, std::string_view id, const char* params = "{}") {
  auto result = engine.execute(id, JsonValue::parse(params));
  EXPECT_TRUE(result.has_value()) << id << ": " << (result ? std::string() : result.error().first + " " + result.error().second);
  return result ? *result : JsonValue();
}

TEST(OpenedPackage, InspectionShowsTheWorkbookAsSaved) {
  auto imported = xlsx::read_xlsx(read_fixture("reader_formulas.xlsx"));
  ASSERT_TRUE(imported.has_value()) << imported.error().display();
  Engine engine;
  engine.add_document(Document(std::move(imported->workbook), std::nullopt, "reader_formulas.xlsx"));

  const JsonValue doc = run(engine, "document.inspect");
  EXPECT_EQ(doc["names"].dump(),
            R"j([{"name":"Total","refersTo":"=Calc!$D$1","scope":null},{"name":"Twice","refersTo":"=LAMBDA(v,v*2)","scope":null}])j");
  EXPECT_EQ(doc["sheets"][0]["usedRange"], "A1:H8");
  EXPECT_EQ(doc["sheets"][1]["visibility"], "Hidden");
  EXPECT_EQ(doc["dirty"], false);

  // A legacy formula shows where it intersects, and computes the value it was saved with.
  const JsonValue legacy = run(engine, "cell.get", R"({"cell":"G3"})");
  EXPECT_EQ(legacy["formula"], "=@$A$1:$A$5");
  EXPECT_EQ(legacy["value"], 3.0);
  EXPECT_EQ(run(engine, "cell.get", R"({"cell":"F2"})")["formula"], "=FILTER(A1:A5,A1:A5>3)");

  EXPECT_EQ(run(engine, "sheet.read", R"({"range":"A1:H3"})")["values"].dump(),
            R"([[1.0,"alpha",2.0,15.0,10.0,6.0,1.0,2.0],[2.0,"bold ",4.0,null,20.0,4.0,null,5.0],)"
            R"([3.0,true,6.0,null,null,5.0,3.0,9.0]])");
}

TEST(OpenedPackage, StylesAndViewsOfAThirdPartyBook) {
  auto imported = xlsx::read_xlsx(read_fixture("reader_styles.xlsx"));
  ASSERT_TRUE(imported.has_value()) << imported.error().display();
  Engine engine;
  engine.add_document(Document(std::move(imported->workbook), std::nullopt, "reader_styles.xlsx"));
  const JsonValue doc = run(engine, "document.inspect");
  EXPECT_EQ(doc["sheets"][0]["freeze"].dump(), "[1,1]");
  const JsonValue a1 = run(engine, "cell.get", R"({"cell":"A1"})");
  EXPECT_EQ(a1["style"]["font"]["name"], "Arial");
  EXPECT_EQ(a1["style"]["font"]["bold"], true);
  EXPECT_EQ(run(engine, "cell.get", R"({"cell":"A2"})")["text"], "25.00%");
}

// A table's filter and slicer made by the commands come back from a save as they were: the
// rows stay hidden, the slicer keeps its selection, and both can be cleared.
TEST(OpenedPackage, TableFiltersAndSlicersSurviveASave) {
  Engine engine;
  engine.new_workbook();
  run(engine, "range.setValues",
      R"({"range":"A1","values":[["Region","Rep","Amount"],["East","a",1],["West","b",2],["East","c",3],["North","d",4]]})");
  run(engine, "insert.table", R"({"range":"A1:C5"})");
  run(engine, "insert.slicer", R"({"table":"Table1","column":"Region"})");
  run(engine, "slicer.toggle", R"({"value":"East"})");
  run(engine, "data.filterBy", R"({"column":"C","custom":{"op":">","value":"1"}})");
  auto saved = xlsx::write_xlsx(*engine.active_document().value()->workbook, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(saved.has_value()) << saved.error().display();
  EXPECT_TRUE(saved->warnings.empty());
  auto imported = xlsx::read_xlsx(saved->bytes);
  ASSERT_TRUE(imported.has_value()) << imported.error().display();

  Engine reopened;
  reopened.add_document(Document(std::move(imported->workbook), std::nullopt, "saved.xlsx"));
  const JsonValue sheet = run(reopened, "document.inspect")["sheets"][0];
  EXPECT_EQ(sheet["autofilter"], "A1:C5");
  EXPECT_EQ(sheet["slicers"].dump(),
            R"([{"at":"E1","caption":"Region","column":"Region","id":2,"selected":["East"],"table":"Table1"}])");
  const auto hidden = [&](int row) {
    const model::Sheet& s = *reopened.active_document().value()->workbook->sheets[0];
    return s.row_hidden(static_cast<std::uint32_t>(row));
  };
  EXPECT_TRUE(hidden(1));   // East, but 1 is not over 1
  EXPECT_TRUE(hidden(2));   // West
  EXPECT_FALSE(hidden(3));  // East, 3
  run(reopened, "slicer.selectAll");
  EXPECT_FALSE(hidden(2));
  EXPECT_TRUE(hidden(1));
  run(reopened, "data.clearFilter");
  EXPECT_FALSE(hidden(1));
}

// The values a report read from a file holds come back when it is refreshed over an unchanged
// source: its page field hides one date, which the file's cache names by its serial number
// while the report labels it by the source's date format.
TEST(OpenedPackage, RefreshOfAnUnchangedSourceGivesTheReportTheFileHolds) {
  auto imported = xlsx::read_xlsx(read_fixture("pivot_page_items.xlsx"));
  ASSERT_TRUE(imported.has_value()) << imported.error().display();
  Engine engine;
  engine.add_document(Document(std::move(imported->workbook), std::nullopt, "pivot_page_items.xlsx"));
  run(engine, "sheet.activate", R"({"sheet":"Report"})");
  const auto rows = [&] {
    std::map<std::string, double> out;
    const JsonValue values = run(engine, "sheet.read", R"({"range":"A4:B8"})")["values"];
    for (const JsonValue& row : values)
      if (row[0].is_string() && row[1].is_number()) out[row[0].get<std::string>()] = row[1].get<double>();
    return out;
  };
  const std::map<std::string, double> held{{"Grand Total", 44}, {"x", 11}, {"z", 33}};
  ASSERT_EQ(rows(), held);
  run(engine, "pivot.refresh");
  EXPECT_EQ(rows(), held);
  EXPECT_EQ(run(engine, "cell.get", R"({"cell":"B1"})")["text"], "1/1/2024");  // the date shown
  // The row items keep the order the file laid them out in, not the source's or a sorted one.
  EXPECT_EQ(run(engine, "sheet.read", R"({"range":"A4:A6"})")["values"].dump(), R"([["z"],["x"],["Grand Total"]])");
}

// The grand-total flags of a file name the axis a total follows: rowGrandTotals is the row after
// the row items, colGrandTotals the column after the column items. A refresh, a save read back
// and a report whose totals were set by command all lay them out as the file says.
TEST(OpenedPackage, GrandTotalsAreLaidOutAsTheFileFlagsThem) {
  const std::string original = read_fixture("pivot_grand_totals.xlsx");
  auto imported = xlsx::read_xlsx(original);
  ASSERT_TRUE(imported.has_value()) << imported.error().display();
  Engine engine;
  engine.add_document(Document(std::move(imported->workbook), std::nullopt, "pivot_grand_totals.xlsx"));
  const auto report = [&] { return run(engine, "sheet.read", R"({"range":"E1:N5"})")["values"].dump(); };
  const std::string held = report();
  ASSERT_NE(held.find("Grand Total"), std::string::npos);
  run(engine, "pivot.refresh", R"({"pivot":"Total row"})");
  run(engine, "pivot.refresh", R"({"pivot":"Total column"})");
  EXPECT_EQ(report(), held);
  EXPECT_EQ(run(engine, "cell.get", R"({"cell":"E5"})")["value"], "Grand Total");
  EXPECT_EQ(run(engine, "cell.get", R"({"cell":"N2"})")["value"], "Grand Total");
  EXPECT_TRUE(run(engine, "cell.get", R"({"cell":"H2"})")["value"].is_null());
  EXPECT_TRUE(run(engine, "cell.get", R"({"cell":"K5"})")["value"].is_null());

  // Saved, each table says what it showed, and the report comes back the same.
  auto saved = xlsx::write_xlsx(*engine.active_document().value()->workbook, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  struct Case {
    std::string_view name, shown, hidden;
  };
  for (const Case& c : {Case{"Total row", "rowGrandTotals", "colGrandTotals=\"0\""},
                        Case{"Total column", "colGrandTotals", "rowGrandTotals=\"0\""}}) {
    SCOPED_TRACE(c.name);
    std::string definition;
    for (const char* part : {"xl/pivotTables/pivotTable1.xml", "xl/pivotTables/pivotTable2.xml"})
      if (const std::string text = part_of(saved->bytes, part); text.find(std::string(c.name)) != std::string::npos)
        definition = text;
    EXPECT_NE(definition.find(c.hidden), std::string::npos) << definition;
    EXPECT_EQ(definition.find(std::string(c.shown) + "=\"0\""), std::string::npos) << definition;
  }
  auto reread = xlsx::read_xlsx(saved->bytes);
  ASSERT_TRUE(reread.has_value());
  Engine again;
  again.add_document(Document(std::move(reread->workbook), std::nullopt, "again.xlsx"));
  run(again, "pivot.refresh", R"({"pivot":"Total row"})");
  run(again, "pivot.refresh", R"({"pivot":"Total column"})");
  EXPECT_EQ(run(again, "sheet.read", R"({"range":"E1:N5"})")["values"].dump(), held);

  // Totals for rows only, by command: the total column stays, the total row goes, and the
  // file says so.
  run(engine, "pivot.grandTotals", R"({"pivot":"Total row","mode":"rows"})");
  EXPECT_TRUE(run(engine, "cell.get", R"({"cell":"E5"})")["value"].is_null());
  EXPECT_EQ(run(engine, "cell.get", R"({"cell":"H2"})")["value"], "Grand Total");
  auto resaved = xlsx::write_xlsx(*engine.active_document().value()->workbook, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(resaved);
  bool found = false;
  for (const char* part : {"xl/pivotTables/pivotTable1.xml", "xl/pivotTables/pivotTable2.xml"})
    if (const std::string text = part_of(resaved->bytes, part); text.find("Total row") != std::string::npos) {
      found = true;
      EXPECT_NE(text.find("rowGrandTotals=\"0\""), std::string::npos) << text;
      EXPECT_EQ(text.find("colGrandTotals=\"0\""), std::string::npos) << text;
    }
  EXPECT_TRUE(found);
}

// Reports whose fields a file groups (ages in bands of ten, dates by month, regions by hand
// with a value field counting the group field) come back from a refresh of an unchanged source
// as the file holds them; a grouping no refresh computes (by the hour) is said, and its report kept.
TEST(OpenedPackage, RefreshKeepsTheGroupsTheFileShows) {
  auto imported = xlsx::read_xlsx(read_fixture("pivot_groups.xlsx"));
  ASSERT_TRUE(imported.has_value()) << imported.error().display();
  Engine engine;
  engine.add_document(Document(std::move(imported->workbook), std::nullopt, "pivot_groups.xlsx"));
  const auto cells = [&](const char* range) {
    return run(engine, "sheet.read", JsonValue{{"range", range}}.dump().c_str())["values"].dump();
  };
  struct Case {
    const char *pivot, *range;
  };
  const Case kCases[] = {{"By age", "G1:H7"}, {"By month", "J1:K6"}, {"By group", "M1:N5"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pivot);
    const std::string held = cells(c.range);
    run(engine, "pivot.refresh", JsonValue{{"pivot", c.pivot}}.dump().c_str());
    EXPECT_EQ(cells(c.range), held);
  }
  const std::string held = cells("P1:Q4");
  auto refused = engine.execute("pivot.refresh", JsonValue{{"pivot", "By hour"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().first,
            "PivotTable \"By hour\" was kept as the file holds it: the grouping of \"Date\" by hours cannot be computed "
            "again.");
  EXPECT_EQ(cells("P1:Q4"), held);
}

// A slicer on a second table of a sheet whose AutoFilter lies on the first filters its own
// table: its criterion is saved in that table's filter, counted from that table's first
// column, and hides that table's rows, before and after a save.
TEST(OpenedPackage, EachTablesSlicerFilterGoesIntoItsOwnTable) {
  Engine engine;
  engine.new_workbook();
  run(engine, "range.setValues", R"({"range":"A1","values":[["K","V","W"],["a",1,2],["b",3,4]]})");
  run(engine, "range.setValues", R"({"range":"C8","values":[["P","Q","R"],["x",1,"e"],["y",3,"f"],["z",5,"g"]]})");
  run(engine, "insert.table", R"({"range":"A1:C3","name":"Alpha"})");
  run(engine, "insert.table", R"({"range":"C8:E11","name":"Beta"})");
  const std::uint32_t on_alpha = run(engine, "insert.slicer", R"({"table":"Alpha","column":"V"})")["slicer"];
  const std::uint32_t on_beta = run(engine, "insert.slicer", R"({"table":"Beta","column":"R"})")["slicer"];
  run(engine, "slicer.toggle", JsonValue{{"slicer", on_alpha}, {"value", "1"}}.dump().c_str());
  run(engine, "slicer.toggle", JsonValue{{"slicer", on_beta}, {"value", "f"}}.dump().c_str());
  const auto hidden_rows = [](const Engine& e) {
    std::vector<std::uint32_t> out;
    for (const auto& [row, info] : e.active_document().value()->workbook->sheets[0]->rows)
      if (info.hidden) out.push_back(row);
    return out;
  };
  const std::vector<std::uint32_t> expected{2, 8, 10};  // b; x and z
  EXPECT_EQ(hidden_rows(engine), expected);

  auto saved = xlsx::write_xlsx(*engine.active_document().value()->workbook, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(saved.has_value()) << saved.error().display();
  const std::string alpha = part_of(saved->bytes, "xl/tables/table1.xml");
  const std::string beta = part_of(saved->bytes, "xl/tables/table2.xml");
  EXPECT_NE(alpha.find(R"(<autoFilter ref="A1:C3"><filterColumn colId="1"><filters><filter val="1"/></filters></filterColumn></autoFilter>)"),
            std::string::npos) << alpha;
  EXPECT_NE(beta.find(R"(<autoFilter ref="C8:E11"><filterColumn colId="2"><filters><filter val="f"/></filters></filterColumn></autoFilter>)"),
            std::string::npos) << beta;

  auto imported = xlsx::read_xlsx(saved->bytes);
  ASSERT_TRUE(imported.has_value()) << imported.error().display();
  Engine reopened;
  reopened.add_document(Document(std::move(imported->workbook), std::nullopt, "saved.xlsx"));
  EXPECT_EQ(hidden_rows(reopened), expected);
  const JsonValue slicers = run(reopened, "document.inspect")["sheets"][0]["slicers"];
  ASSERT_EQ(slicers.size(), 2u);
  EXPECT_EQ(slicers[0]["selected"].dump(), R"(["1"])");
  EXPECT_EQ(slicers[1]["selected"].dump(), R"(["f"])");
  // Clearing the second slicer shows its table's rows and leaves the first table's filter.
  run(reopened, "slicer.selectAll", JsonValue{{"slicer", slicers[1]["id"]}}.dump().c_str());
  EXPECT_EQ(hidden_rows(reopened), std::vector<std::uint32_t>{2});
  run(reopened, "slicer.delete", JsonValue{{"slicer", slicers[0]["id"]}}.dump().c_str());
  EXPECT_TRUE(hidden_rows(reopened).empty());
}

}  // namespace
}  // namespace tabulon::engine
