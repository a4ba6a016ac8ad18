// Sheet references on rename, delete and copy where the records cannot be made by commands.
#include <gtest/gtest.h>

#include "edit_support.hpp"

namespace tabulon::engine {
namespace {

using edit_testing::doc;
using edit_testing::run;

model::Workbook& book_of(Engine& engine) { return workbook_make_mut(doc(engine).workbook); }

TEST(SheetRefs, CopyTakesItsScopedNamesAndGivesObjectsNewIds) {
  Engine engine = edit_testing::engine_with_book(2);
  ASSERT_TRUE(run(engine, "sheet.rename", R"({"sheet":0,"name":"Sales"})"));
  model::Workbook& book = book_of(engine);
  book.names.push_back({"Total", 0, "Sales!B2:B9", "note", false});
  book.names.push_back({"Other", 1, "Sheet2!A1", "", false});
  book.names.push_back({"Global", std::nullopt, "Sales!A1", "", false});
  model::Sheet& sales = model::sheet_make_mut(book.sheets[0]);
  model::Chart chart;
  chart.id = 7;
  sales.charts.push_back(chart);
  model::Table table;
  table.id = 8;
  table.name = "T";
  table.range = *core::RangeRef::parse_a1("A1:B3");
  table.columns = {{"a"}, {"b"}};
  sales.tables.push_back(table);

  ASSERT_TRUE(run(engine, "sheet.move", R"({"sheet":"Sales","to":1,"copy":true})"));
  const model::Workbook& after = *doc(engine).workbook;
  ASSERT_EQ(after.sheets.size(), 3u);
  const model::Sheet& copy = *after.sheet(1);
  EXPECT_EQ(copy.name, "Sales (2)");
  ASSERT_EQ(copy.tables.size(), 1u);
  EXPECT_EQ(copy.tables[0].name, "T2");
  EXPECT_EQ(after.sheet(0)->tables.size(), 1u);
  ASSERT_EQ(copy.charts.size(), 1u);
  EXPECT_NE(copy.charts[0].id, 7u);
  EXPECT_NE(copy.charts[0].id, 8u);
  EXPECT_NE(copy.tables[0].id, 8u);
  EXPECT_NE(copy.tables[0].id, copy.charts[0].id);
  EXPECT_EQ(after.active_sheet, 1u);
  ASSERT_EQ(after.names.size(), 4u);
  EXPECT_EQ(after.names[1].scope, 2u);  // Sheet2 moved to index 2
  EXPECT_EQ(after.names[3].name, "Total");
  EXPECT_EQ(after.names[3].scope, 1u);
  EXPECT_EQ(after.names[3].formula, "'Sales (2)'!B2:B9");
  EXPECT_EQ(after.names[3].comment, "note");
}

TEST(SheetRefs, RenameFollowsInValidationsAndCharts) {
  Engine engine = edit_testing::engine_with_book(2);
  model::Workbook& book = book_of(engine);
  model::Sheet& first = model::sheet_make_mut(book.sheets[0]);
  model::Validation list;
  list.ranges = {*core::RangeRef::parse_a1("A1")};
  list.f1 = "Sheet2!$A$1:$A$5";
  first.validations.push_back(list);
  list.kind = model::ValidationKind::List;  // "=" marks a list's source as a reference
  list.f1 = "=Sheet2!$A$1:$A$5";
  first.validations.push_back(list);
  first.hyperlinks[{0, 3}] = model::Hyperlink{"#Sheet2!B3", std::nullopt, false};
  model::Chart chart;
  chart.series.push_back(model::Series{std::string("Sheet2!A1"), std::string("Bad("), "Sheet2!B2:B9"});
  chart.pivot = "Sheet2!Pivot1";
  first.charts.push_back(chart);
  ASSERT_TRUE(run(engine, "sheet.rename", R"({"sheet":"Sheet2","name":"My Data"})"));
  const model::Sheet& s = *doc(engine).workbook->sheet(0);
  EXPECT_EQ(s.validations[0].f1, "'My Data'!$A$1:$A$5");
  EXPECT_EQ(s.validations[1].f1, "='My Data'!$A$1:$A$5");
  EXPECT_EQ(s.hyperlinks.at({0, 3}).target, "#'My Data'!B3");
  EXPECT_EQ(s.charts[0].series[0].values, "'My Data'!B2:B9");
  EXPECT_EQ(*s.charts[0].series[0].name, "'My Data'!A1");
  EXPECT_EQ(*s.charts[0].series[0].categories, "Bad(");  // does not parse: kept
  EXPECT_EQ(*s.charts[0].pivot, "'My Data'!Pivot1");
}

// A colour scale's threshold formula is a formula like the rule's own: it follows a renamed
// sheet and inserted rows.
TEST(SheetRefs, ColourScaleThresholdFollowsRenameAndInsertedRows) {
  Engine engine = edit_testing::engine_with_book(2);
  ASSERT_TRUE(run(engine, "sheet.rename", R"({"sheet":1,"name":"Data"})"));
  model::Sheet& first = model::sheet_make_mut(book_of(engine).sheets[0]);
  model::CondFormat scale;
  scale.ranges = {*core::RangeRef::parse_a1("B1:B9")};
  scale.rule.kind = model::CfRule::ColorScale{{{model::CfValue{model::CfValue::Formula{"Data!$A$1"}}, {}},
                                               {model::CfValue{model::CfValue::Max{}}, {}}}};
  first.cond_formats.push_back(scale);
  model::CondFormat rule;
  rule.ranges = scale.ranges;
  rule.rule.kind = model::CfRule::Expression{"B1>Data!$A$1", {}};
  first.cond_formats.push_back(rule);
  const auto threshold = [&] {
    const auto& stops = std::get<model::CfRule::ColorScale>(doc(engine).workbook->sheet(0)->cond_formats[0].rule.kind).stops;
    return std::get<model::CfValue::Formula>(stops[0].first.kind).text;
  };
  const auto expression = [&] {
    return std::get<model::CfRule::Expression>(doc(engine).workbook->sheet(0)->cond_formats[1].rule.kind).formula;
  };

  ASSERT_TRUE(run(engine, "sheet.rename", R"({"sheet":"Data","name":"My Data"})"));
  EXPECT_EQ(expression(), "B1>'My Data'!$A$1");
  EXPECT_EQ(threshold(), "'My Data'!$A$1");

  ASSERT_TRUE(run(engine, "home.insertRows", R"({"sheet":"My Data","rows":"1:1"})"));
  EXPECT_EQ(expression(), "B1>'My Data'!$A$2");
  EXPECT_EQ(threshold(), "'My Data'!$A$2");
}

TEST(SheetRefs, DeleteWritesOnlyFormulasThatChange) {
  Engine engine = edit_testing::engine_with_book(3);
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"Sheet1!A1","value":"=1+2"})"));
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"Sheet1!A2","value":"=Sheet2!A1"})"));
  ASSERT_TRUE(run(engine, "range.fill", R"({"range":"Sheet1!B1:B50","input":"=Sheet2!A1*2+Sheet3!A1"})"));
  const model::FormulaPtr before = doc(engine).workbook->sheet(0)->cell(0, 0)->formula;
  ASSERT_TRUE(run(engine, "home.deleteSheet", R"({"sheet":"Sheet2"})"));
  const model::Sheet& s = *doc(engine).workbook->sheet(0);
  EXPECT_EQ(s.cell(0, 0)->formula.get(), before.get());  // untouched
  EXPECT_EQ(s.cell(1, 0)->formula->text, "#REF!");
  // A group is rewritten once and stays one group.
  const model::FormulaPtr group = s.cells.formula_at(0, 1).formula;
  ASSERT_TRUE(group && group->is_group());
  for (std::uint32_t row = 1; row < 50; ++row) EXPECT_EQ(s.cells.formula_at(row, 1).formula, group);
  EXPECT_EQ(s.cell(9, 1)->formula->text, "#REF!*2+Sheet3!A10");
}

// A rename rewrites a formula group once, and it stays one group; a formula read from a file
// keeps the marks of how the file held it; formulas not naming the sheet are not written,
// and the rewritten cells keep their values and styles.
TEST(SheetRefs, RenameKeepsGroupsFileMarksAndOtherFormulas) {
  Engine engine = edit_testing::engine_with_book(2);
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"Sheet2!A3","input":"4"})"));
  ASSERT_TRUE(run(engine, "range.fill", R"({"range":"Sheet1!B1:B200","input":"=Sheet2!A1+1"})"));
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"Sheet1!C1","input":"=1+2"})"));
  ASSERT_TRUE(run(engine, "home.bold", R"({"range":"Sheet1!B3","on":true})"));
  {
    model::Sheet& sheet = model::sheet_make_mut(book_of(engine).sheets[0]);
    model::Formula marked = model::Formula::parse("=SUM(Sheet2!A1:A5)");
    marked.legacy = true;
    marked.dynamic_form = true;
    sheet.set_cell(0, 3, model::Cell::from_formula(std::move(marked)));
  }
  const model::Sheet& before = *doc(engine).workbook->sheet(0);
  const model::FormulaPtr group = before.cells.formula_at(0, 1).formula;
  ASSERT_TRUE(group && group->is_group());
  const model::FormulaPtr other = before.cell(0, 2)->formula;
  const std::uint32_t bold = before.cell(2, 1)->style;

  ASSERT_TRUE(run(engine, "sheet.rename", R"({"sheet":1,"name":"My Data"})"));
  const model::Sheet& after = *doc(engine).workbook->sheet(0);
  const model::FormulaPtr renamed = after.cells.formula_at(0, 1).formula;
  ASSERT_TRUE(renamed && renamed->is_group());
  EXPECT_EQ(renamed->text, "'My Data'!A1+1");
  for (std::uint32_t row = 1; row < 200; ++row) EXPECT_EQ(after.cells.formula_at(row, 1).formula, renamed);
  EXPECT_EQ(after.cell(2, 1)->formula->text, "'My Data'!A3+1");
  EXPECT_EQ(after.cell(2, 1)->style, bold);
  EXPECT_EQ(after.value_at(2, 1).as_number(), 5);
  EXPECT_EQ(after.cell(0, 2)->formula.get(), other.get());  // untouched
  const model::FormulaPtr marked = after.cell(0, 3)->formula;
  EXPECT_EQ(marked->text, "SUM('My Data'!A1:A5)");
  EXPECT_TRUE(marked->legacy);
  EXPECT_TRUE(marked->dynamic_form);
}

// A sheet's own name read with its sheet ('My Data'!Total) follows a rename of that sheet,
// quoted or not, in cells and in other names; once the sheet is deleted it is #REF!, as a
// reference to a cell there is.
TEST(SheetRefs, SheetQualifiedNamesFollowRenameAndDelete) {
  Engine engine = edit_testing::engine_with_book(2);
  ASSERT_TRUE(run(engine, "sheet.rename", R"({"sheet":1,"name":"My Data"})"));
  ASSERT_TRUE(run(engine, "range.setValues", R"({"range":"'My Data'!A1:A3","values":[[1],[2],[4]]})"));
  book_of(engine).names.push_back({"Total", 1, "'My Data'!$A$1:$A$3", "", false});
  book_of(engine).names.push_back({"Twice", std::nullopt, "SUM('My Data'!Total)*2", "", false});
  ASSERT_TRUE(run(engine, "cell.set", R"j({"cell":"Sheet1!A1","input":"=SUM('My Data'!Total)"})j"));
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"Sheet1!A2","input":"=Twice+'My Data'!A1"})"));
  const model::Sheet* first = doc(engine).workbook->sheet(0);
  EXPECT_EQ(first->value_at(0, 0).as_number(), 7);

  struct Step {
    std::string_view name;
    std::string_view a1;
    std::string_view twice;
  };
  const Step steps[] = {
      {"Info", "SUM(Info!Total)", "SUM(Info!Total)*2"},
      {"It's", "SUM('It''s'!Total)", "SUM('It''s'!Total)*2"},
      {"Q!1", "SUM('Q!1'!Total)", "SUM('Q!1'!Total)*2"},
      {"My Data", "SUM('My Data'!Total)", "SUM('My Data'!Total)*2"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(engine.run("sheet.rename", JsonValue{{"sheet", 1}, {"name", std::string(step.name)}}));
    const model::Workbook& book = *doc(engine).workbook;
    EXPECT_EQ(book.sheet(0)->cell(0, 0)->formula->text, step.a1);
    EXPECT_EQ(book.names[1].formula, step.twice);
    EXPECT_EQ(book.sheet(0)->value_at(0, 0).as_number(), 7);
    EXPECT_EQ(book.sheet(0)->value_at(1, 0).as_number(), 15);
  }

  ASSERT_TRUE(run(engine, "home.deleteSheet", R"({"sheet":1})"));
  const model::Workbook& book = *doc(engine).workbook;
  EXPECT_EQ(book.sheet(0)->cell(0, 0)->formula->text, "SUM(#REF!)");
  EXPECT_EQ(book.sheet(0)->value_at(0, 0), core::Value::error(core::CellError::Ref));
  EXPECT_EQ(book.sheet(0)->value_at(1, 0), core::Value::error(core::CellError::Ref));
  // A sheet of the old name made afterwards does not bring the formulas back to it.
  ASSERT_TRUE(run(engine, "home.insertSheet", R"({"name":"My Data"})"));
  EXPECT_EQ(doc(engine).workbook->sheet(0)->value_at(0, 0), core::Value::error(core::CellError::Ref));
}

TEST(InsertCopiedCells, LogsOnlyItself) {
  Engine engine = edit_testing::engine_with_book();
  ASSERT_TRUE(run(engine, "range.setValues", R"({"range":"A1","values":[[1],[2],[3]]})"));
  ASSERT_TRUE(run(engine, "edit.cut", R"({"range":"3:3"})"));
  ASSERT_TRUE(run(engine, "home.insertCopiedCells", R"({"at":"A1"})"));
  std::vector<std::string> ids;
  for (const RecordedAction& action : engine.action_log) ids.push_back(action.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"range.setValues", "edit.cut", "home.insertCopiedCells"}));
  EXPECT_EQ(doc(engine).undo.size(), 2u);
  EXPECT_FALSE(engine.clipboard.has_value());
}

}  // namespace
}  // namespace tabulon::engine
