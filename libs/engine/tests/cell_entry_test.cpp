#include <gtest/gtest.h>

#include "edit_support.hpp"
#include "tabulon/model/table.hpp"

namespace tabulon::engine {
namespace {

using namespace edit_testing;

TEST(CellSet, EntersInputAndReportsTheShownValue) {
  Engine engine = engine_with_book();
  auto number = run(engine, "cell.set", R"({"cell":"B2","value":5})");
  ASSERT_TRUE(number.has_value()) << number.error();
  EXPECT_EQ(number->dump(), R"({"cell":"B2","value":"5"})");

  auto typed = run(engine, "cell.set", R"({"cell":"C3","input":"1,234.50"})");
  ASSERT_TRUE(typed.has_value()) << typed.error();
  EXPECT_EQ((*typed)["value"], "1234.5");
  EXPECT_EQ(format_at(engine, "C3"), "#,##0.00");

  // Without "cell" the active cell is the target; "input" wins over "value".
  select(engine, "D4", "D4");
  auto active = run(engine, "cell.set", R"({"input":"TRUE","value":1})");
  EXPECT_EQ(active->dump(), R"({"cell":"D4","value":"TRUE"})");

  auto formula = run(engine, "cell.set", R"({"cell":"A1","input":"=SUM(1,2"})");
  ASSERT_TRUE(formula.has_value()) << formula.error();
  EXPECT_EQ(formula_at(engine, "A1"), "SUM(1,2)");
  EXPECT_EQ(doc(engine).undo.size(), 4u);
  EXPECT_EQ(doc(engine).undo.back().label, "Enter Cell");
}

TEST(CellSet, FormulasAreRecalculated) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","input":"20"})").has_value());
  auto result = run(engine, "cell.set", R"({"cell":"B2","input":"=A1*2+1"})");
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ((*result)["value"], "41");
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","input":"1"})").has_value());
  EXPECT_EQ(sheet_of(engine).value_at(1, 1), core::Value::number(3));
}

TEST(CellSet, EmptyInputRemovesOrKeepsTheFormat) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","input":"x"})").has_value());
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"B1","input":"12%"})").has_value());
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","input":""})").has_value());
  EXPECT_FALSE(cell_at(engine, "A1").has_value());
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"B1","input":null})").has_value());
  ASSERT_TRUE(cell_at(engine, "B1").has_value());
  EXPECT_TRUE(cell_at(engine, "B1")->value.is_empty());
  EXPECT_EQ(format_at(engine, "B1"), "0%");
}

TEST(CellSet, RefusalsChangeNothing) {
  struct Case {
    const char* params;
    std::string_view error;
  };
  constexpr Case kCases[] = {
      {R"({"cell":"B2"})", "invalid parameters for `cell.set`: missing `input` (or `value`)"},
      {R"({"cell":"B2","input":"="})", "There's a problem with this formula: "},
      {R"j({"cell":"B2","input":"=SUM()"})j", "SUM has too few arguments. Use SUM("},
      {R"({"cell":"B2!","input":"1"})", "invalid parameters for `range`: no sheet named `B2`"},
      {R"({"cell":"nowhere","input":"1"})", "invalid parameters for `cell`: invalid cell reference `nowhere`"},
      {R"({"sheet":"Other","input":"1"})", "invalid parameters for `sheet`: no sheet named `Other`"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params);
    Engine engine = engine_with_book();
    select(engine, "C3:D4", "D4");
    const WorkbookPtr before = doc(engine).workbook;
    const Selection selection = doc(engine).selection;
    auto result = run(engine, "cell.set", c.params);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
    EXPECT_TRUE(same_snapshot(doc(engine).workbook, before));
    EXPECT_EQ(doc(engine).selection, selection);
    EXPECT_TRUE(doc(engine).undo.empty());
  }
  Engine empty;
  auto no_book = run(empty, "cell.set", R"({"input":"1"})");
  EXPECT_EQ(no_book.error(), "command `cell.set` is not available right now: no workbook open");
}

TEST(CellSet, ProtectedLockedCellIsRefused) {
  Engine engine = engine_with_book();
  model::Workbook& book = workbook_make_mut(doc(engine).workbook);
  model::sheet_make_mut(book.sheets[0]).protection = model::SheetProtection{};
  auto result = run(engine, "cell.set", R"({"cell":"A1","input":"1"})");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), kProtectedSheetMessage);
}

TEST(CellSet, ArrayEntryCoversTheSelectedBlock) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "range.setValues", R"({"range":"C2","values":[[7],[8]]})").has_value());
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"C3","input":"5%"})").has_value());  // a styled constant
  select(engine, "B2:C3", "B2");
  auto result = run(engine, "cell.set", R"({"cell":"B2","input":"=A1:B2*2","array":true})");
  ASSERT_TRUE(result.has_value()) << result.error();
  const std::optional<model::Cell> corner = cell_at(engine, "B2");
  ASSERT_TRUE(corner && corner->formula);
  EXPECT_EQ(corner->formula->array, core::RangeRef::parse_a1("B2:C3"));
  EXPECT_FALSE(cell_at(engine, "C2") && cell_at(engine, "C2")->has_content());
  ASSERT_TRUE(cell_at(engine, "C3").has_value());  // emptied, format kept
  EXPECT_FALSE(cell_at(engine, "C3")->has_content());
  EXPECT_EQ(format_at(engine, "C3"), "0%");

  // A target outside the selection, or "array" other than true.
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"E5","input":"=1","array":true})").has_value());
  EXPECT_EQ(cell_at(engine, "E5")->formula->array, core::RangeRef::parse_a1("E5"));
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"E6","input":"=1","array":"yes"})").has_value());
  EXPECT_FALSE(cell_at(engine, "E6")->formula->array.has_value());
}

TEST(CellSet, ArrayOnAnotherSheetCoversTheTargetAlone) {
  Engine engine = engine_with_book(2);
  select(engine, "A1:B2", "A1");
  ASSERT_TRUE(run(engine, "cell.set", R"({"sheet":1,"cell":"A1","input":"=1","array":true})").has_value());
  const std::optional<model::Cell> cell = sheet_of(engine, 1).cell(0, 0);
  ASSERT_TRUE(cell && cell->formula);
  EXPECT_EQ(cell->formula->array, core::RangeRef::parse_a1("A1"));
}

TEST(CellSet, MultiCellArrayRefusedOverATable) {
  Engine engine = engine_with_book();
  model::Table table;
  table.name = "Sales";
  table.range = *core::RangeRef::parse_a1("C3:D6");
  model::sheet_make_mut(workbook_make_mut(doc(engine).workbook).sheets[0]).tables.push_back(table);
  select(engine, "B2:C3", "B2");
  auto refused = run(engine, "cell.set", R"({"cell":"B2","input":"=1","array":true})");
  EXPECT_EQ(refused.error(), "Multi-cell array formulas aren't allowed in tables.");
  select(engine, "D4", "D4");
  EXPECT_TRUE(run(engine, "cell.set", R"({"cell":"D4","input":"=1","array":true})").has_value());
}

TEST(RangeSetValues, WritesFromTheCorner) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"C3","input":"old"})").has_value());
  auto result = run(engine, "range.setValues", R"({"range":"B2:Z99","values":[[1,"x"],[true,null]]})");
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->dump(), R"({"cells":4})");
  EXPECT_EQ(sheet_of(engine).value_at(1, 1), core::Value::number(1));
  EXPECT_EQ(sheet_of(engine).value_at(1, 2), core::Value::text_from_str("x"));
  EXPECT_EQ(sheet_of(engine).value_at(2, 1), core::Value::boolean(true));
  EXPECT_FALSE(cell_at(engine, "C3").has_value());
  EXPECT_EQ(doc(engine).undo.back().label, "Set Values");
}

TEST(RangeSetValues, ItemsAndShapes) {
  Engine engine = engine_with_book();
  auto column = run(engine, "range.setValues", R"({"range":"A1","values":[1,2,3]})");
  EXPECT_EQ(column->dump(), R"({"cells":3})");
  EXPECT_EQ(sheet_of(engine).value_at(2, 0), core::Value::number(3));

  ASSERT_TRUE(run(engine, "range.setValues", R"({"range":"B1","values":[["=A1*2","12%",0.12,-0.0]]})").has_value());
  EXPECT_EQ(formula_at(engine, "B1"), "A1*2");
  EXPECT_EQ(sheet_of(engine).value_at(0, 2), core::Value::number(0.12));
  EXPECT_EQ(format_at(engine, "C1"), "0%");
  EXPECT_EQ(format_at(engine, "D1"), "General");  // a JSON number implies no format
  EXPECT_FALSE(std::signbit(sheet_of(engine).value_at(0, 4).as_number()));

  // Past the last column only the items that fit are written and counted.
  auto edge = run(engine, "range.setValues", R"({"range":"XFC5","values":[[1,2,3,4]]})");
  EXPECT_EQ(edge->dump(), R"({"cells":2})");
  auto bottom = run(engine, "range.setValues", R"({"range":"A1048576","values":[[1],[2]]})");
  EXPECT_EQ(bottom->dump(), R"({"cells":1})");
}

TEST(RangeSetValues, Refusals) {
  struct Case {
    std::string params;
    std::string_view error;
  };
  std::string many = R"({"values":[)";
  for (int i = 0; i <= 1'048'576; ++i) many += i == 0 ? "0" : ",0";
  many += "]}";
  const Case kCases[] = {
      {R"({"range":"A1"})", "invalid parameters for `range.setValues`: missing `values` (array of rows)"},
      {R"({"values":{"a":1}})", "invalid parameters for `range.setValues`: missing `values` (array of rows)"},
      {many, "invalid parameters for `range.setValues`: too many rows"},
      {R"j({"values":[[1,"=SUM()"]]})j", "SUM has too few arguments."},
      {R"({"range":"A1:?","values":[[1]]})", "invalid parameters for `range`: not a range: `A1:?`"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error);
    Engine engine = engine_with_book();
    const WorkbookPtr before = doc(engine).workbook;
    auto result = engine.run("range.setValues", JsonValue::parse(c.params));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
    EXPECT_TRUE(same_snapshot(doc(engine).workbook, before));
  }
}

TEST(RangeFill, MovesRelativeReferencesFromTheActiveCell) {
  Engine engine = engine_with_book();
  select(engine, "B2:C3", "B2");
  auto result = run(engine, "range.fill", R"({"range":"B2:C3","input":"=A1"})");
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(result->is_null());
  EXPECT_EQ(formula_at(engine, "B2"), "A1");
  EXPECT_EQ(formula_at(engine, "C2"), "B1");
  EXPECT_EQ(formula_at(engine, "B3"), "A2");
  EXPECT_EQ(formula_at(engine, "C3"), "B2");
  EXPECT_EQ(doc(engine).undo.back().label, "Fill Range With Input");

  select(engine, "B2:C3", "C3");
  ASSERT_TRUE(run(engine, "range.fill", R"({"input":"=A1"})").has_value());
  EXPECT_EQ(formula_at(engine, "B2"), "#REF!");
  EXPECT_EQ(formula_at(engine, "C3"), "A1");

  ASSERT_TRUE(run(engine, "range.fill", R"({"range":"E1:E3,G1","input":"=$A$1+1"})").has_value());
  EXPECT_EQ(formula_at(engine, "E3"), "$A$1+1");
  EXPECT_EQ(formula_at(engine, "G1"), "$A$1+1");
}

TEST(RangeFill, ConstantsKeepExistingStyles) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A2","input":"5%"})").has_value());
  select(engine, "A1", "A1");
  ASSERT_TRUE(run(engine, "range.fill", R"({"range":"A1:A3","input":"1,000"})").has_value());
  EXPECT_EQ(sheet_of(engine).value_at(2, 0), core::Value::number(1000));
  EXPECT_EQ(format_at(engine, "A1"), "#,##0");
  EXPECT_EQ(format_at(engine, "A2"), "0%");  // the stored cell's style stays
  ASSERT_TRUE(run(engine, "range.fill", R"({"range":"A1:A3"})").has_value());
  EXPECT_EQ(cell_at(engine, "A3") ? cell_at(engine, "A3")->has_content() : false, false);
  EXPECT_EQ(format_at(engine, "A2"), "0%");
}

TEST(RangeFill, Refusals) {
  struct Case {
    const char* params;
    std::string_view error;
  };
  constexpr Case kCases[] = {
      {R"({"range":"A1:B2","input":5})", "invalid parameters for `range.fill`: `input` must be text"},
      {R"({"range":"A1:B2","input":["x"]})", "invalid parameters for `range.fill`: `input` must be text"},
      {R"({"range":"A1:B1000001","input":"x"})", "invalid parameters for `range.fill`: range too large"},
      {R"({"range":"A1:A1048576,B1:B1000000","input":"x"})", "invalid parameters for `range.fill`: range too large"},
      {R"j({"range":"A1:B2","input":"=SUM()"})j", "SUM has too few arguments."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params);
    Engine engine = engine_with_book();
    ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","input":"kept"})").has_value());
    select(engine, "A1:B2", "B2");
    const WorkbookPtr before = doc(engine).workbook;
    const Selection selection = doc(engine).selection;
    auto result = run(engine, "range.fill", c.params);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
    EXPECT_TRUE(same_snapshot(doc(engine).workbook, before));
    EXPECT_EQ(doc(engine).selection, selection);
    EXPECT_EQ(doc(engine).undo.size(), 1u);
  }
}

TEST(RangeFill, ExactlyTheCapIsAccepted) {
  Engine engine = engine_with_book();
  select(engine, "A1", "A1");
  ASSERT_TRUE(run(engine, "range.fill", R"j({"range":"A1:B1000000","input":"=ROW()"})j").has_value());
  EXPECT_EQ(formula_at(engine, "B1000000"), "ROW()");
}

}  // namespace
}  // namespace tabulon::engine
