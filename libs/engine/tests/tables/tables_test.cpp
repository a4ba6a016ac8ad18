// The header synchronisation hook on hand-built workbooks (what scripts cannot see: the
// structural flag, formulas that do not parse, array ranges) and tables saved to a package.
#include <gtest/gtest.h>

#include "cmd/tables/tables_commands.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/file_kind.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using core::Value;

// Sheet1 holds the table "Sales" over A1:B3 with columns "Amount" and "Units".
model::Workbook table_book() {
  model::Workbook workbook;
  workbook.sheets.push_back(model::CowPtr<model::Sheet>(model::Sheet("Sheet1")));
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[0]);
  sheet.put_value(0, 0, Value::text_from_str("Amount"));
  sheet.put_value(0, 1, Value::text_from_str("Units"));
  model::Table table;
  table.name = "Sales";
  table.range = *core::RangeRef::parse_a1("A1:B3");
  // Columns match the header cells by position: entry 0 belongs to A1 and entry 1 to B1. The names
  // must equal the texts put there, since the tests start from a table in step with its headers.
  table.columns = {{.name = "Amount"}, {.name = "Units"}};
  sheet.tables.push_back(table);
  return workbook;
}

// Takes a ready formula instead of text, so a test can store one that does not parse or one with
// an array range.
void put_formula(model::Workbook& workbook, std::string_view at, model::Formula formula) {
  const core::CellRef cell = *core::CellRef::parse_a1(at);
  model::sheet_make_mut(workbook.sheets[0]).cells.set(cell.row, cell.col, model::Cell::from_formula(std::move(formula)));
}

// Gives the text without the leading "=", and an empty string for a cell that is missing or holds
// no formula.
std::string formula_at(const model::Workbook& workbook, std::string_view at) {
  const core::CellRef cell = *core::CellRef::parse_a1(at);
  const auto stored = workbook.sheets[0]->cell(cell.row, cell.col);
  return stored && stored->formula ? stored->formula->text : "";
}

// Types `text` into A1 inside a transaction and runs the hook.
Txn retype_header(const model::Workbook& before, std::string_view text) {
  // The transaction works on its own copy of the workbook. `before` must keep the old header,
  // because the hook is handed both states.
  Txn txn{before, {}, {}, {}, false, false};
  model::sheet_make_mut(txn.workbook.sheets[0]).put_value(0, 0, Value::text_from_str(text));
  // The cell is listed as sheet, row and column, as an edit would list it, before the hook runs.
  txn.changed.push_back({0, 0, 0});
  tables::sync_table_headers_after_edit(txn, before);
  return txn;
}

TEST(TableHeaderSync, LetterCaseAloneRenamesWithoutRewritingOrFullRecalculation) {
  model::Workbook book = table_book();
  put_formula(book, "D1", model::Formula::parse("=SUM(Sales[Amount])"));
  // "AMOUNT" and "Amount" name the same column when case is ignored, so the formula still
  // resolves. The column takes the new spelling, the formula text stays, and no structural change
  // is flagged.
  const Txn txn = retype_header(book, "AMOUNT");
  EXPECT_FALSE(txn.structural);
  EXPECT_EQ(txn.workbook.sheets[0]->tables[0].columns[0].name, "AMOUNT");
  EXPECT_EQ(formula_at(txn.workbook, "D1"), "SUM(Sales[Amount])");
}

TEST(TableHeaderSync, RenameReachesTablelessReferencesOnlyInsideTheTable) {
  model::Workbook book = table_book();
  // B2 lies inside A1:B3, so a reference without a table name means Sales there. D1 lies outside,
  // so the same kind of reference is not tied to Sales and must stay.
  put_formula(book, "B2", model::Formula::parse("=[@Amount]*2"));
  put_formula(book, "D1", model::Formula::parse("=SUM([Amount])"));
  // The table is found although it is written "sales", and that spelling is kept. In the column
  // range only the renamed end changes: [Amount]:[Units] becomes [Revenue]:[Units].
  put_formula(book, "D2", model::Formula::parse("=SUM(sales[amount],Sales[[#Headers],[Amount]:[Units]])"));
  const Txn txn = retype_header(book, "Revenue");
  EXPECT_TRUE(txn.structural);
  EXPECT_EQ(formula_at(txn.workbook, "B2"), "[@Revenue]*2");
  EXPECT_EQ(formula_at(txn.workbook, "D1"), "SUM([Amount])");
  EXPECT_EQ(formula_at(txn.workbook, "D2"), "SUM(sales[Revenue],Sales[[#Headers],[Revenue]:[Units]])");
}

TEST(TableHeaderSync, UnparsableFormulasStayAndArrayFormulasKeepTheirRange) {
  model::Workbook book = table_book();
  // The closing parenthesis is missing on purpose. from_body stores the text as given, and the
  // rename must leave it alone while still going through for the column and the other formula.
  put_formula(book, "D1", model::Formula::from_body("SUM(Sales[Amount]"));
  model::Formula array = model::Formula::parse("=Sales[Amount]*2");
  // The range is set by hand after parsing. Rewriting the text must carry it over, or the array
  // formula would shrink to a plain one.
  array.array = core::RangeRef::parse_a1("E1:E2");
  put_formula(book, "E1", std::move(array));
  const Txn txn = retype_header(book, "Revenue");
  EXPECT_EQ(txn.workbook.sheets[0]->tables[0].columns[0].name, "Revenue");
  EXPECT_EQ(formula_at(txn.workbook, "D1"), "SUM(Sales[Amount]");
  const auto e1 = txn.workbook.sheets[0]->cell(0, 4);
  ASSERT_TRUE(e1 && e1->formula);
  EXPECT_EQ(e1->formula->text, "Sales[Revenue]*2");
  EXPECT_EQ(e1->formula->array, core::RangeRef::parse_a1("E1:E2"));
}

TEST(TableHeaderSync, WorkbookWithoutTablesIsLeftAsItIs) {
  model::Workbook book = table_book();
  model::sheet_make_mut(book.sheets[0]).tables.clear();
  // With no table to keep in step, an empty text in A1 is an ordinary edit and stays empty.
  const Txn txn = retype_header(book, "");
  EXPECT_FALSE(txn.structural);
  EXPECT_EQ(txn.workbook.sheets[0]->cell(0, 0)->value.as_text(), "");
}

TEST(TableCommands, HeaderRowOffEmptiesTheFilter) {
  Engine engine = testing::engine_with_workbook();
  model::Workbook book = table_book();
  // Gives the table a filter on its first column and visible filter buttons, so that the command
  // has something to clear.
  model::sheet_make_mut(book.sheets[0]).tables[0].filter.push_back({0, model::FilterCriterion{}});
  model::sheet_make_mut(book.sheets[0]).tables[0].filter_button = true;
  // Replaces the document's workbook directly, without a command, so the table is exactly the
  // hand-built one.
  testing::active_doc(engine).workbook = WorkbookPtr(std::move(book));
  // The command finds the table "Sales" under the name "sales", so the lookup ignores case.
  ASSERT_TRUE(engine.execute("table.headerRow", JsonValue{{"table", "sales"}, {"on", false}}));
  // The table is fetched after the command, since an edit may put a new workbook in the document.
  const model::Table& table = testing::active_doc(engine).workbook->sheets[0]->tables[0];
  EXPECT_FALSE(table.filter_button);
  EXPECT_TRUE(table.filter.empty());
  EXPECT_TRUE(table.header_row);
}

TEST(TableCommands, TablesMadeByCommandSurviveAPackageRoundTrip) {
  Engine engine = testing::engine_with_workbook();
  ASSERT_TRUE(engine.execute("range.setValues",
                             JsonValue::parse(R"({"range":"A1","values":[["Region","Sales"],["a",1],["b",2]]})")));
  ASSERT_TRUE(engine.execute("insert.table", JsonValue::parse(R"({"range":"A1:B3","style":"TableStyleLight9"})")));
  // The table was given no name, so it is addressed as Table1. Leaving out "on" is accepted here,
  // while the next command passes it.
  ASSERT_TRUE(engine.execute("table.totalRow", JsonValue{{"table", "Table1"}}));
  ASSERT_TRUE(engine.execute("table.firstColumn", JsonValue{{"table", "Table1"}, {"on", true}}));
  // This reference into the document's workbook is good only while no further command replaces it,
  // so the remaining steps just read.
  const model::Workbook& made = *testing::active_doc(engine).workbook;
  const auto saved = xlsx::write_xlsx(made, xlsx::XlsxVariant{});
  ASSERT_TRUE(saved);
  const auto read = xlsx::read_xlsx(saved->bytes);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->workbook.sheets[0]->tables.size(), 1u);
  model::Table back = read->workbook.sheets[0]->tables[0];
  model::Table original = made.sheets[0]->tables[0];
  // Files keep their own column ids; everything the commands set must come back.
  for (auto* t : {&back, &original}) {
    for (model::TableColumn& c : t->columns) c.unique_name.reset();
  }
  EXPECT_EQ(back, original);
}

}  // namespace
}  // namespace tabulon::engine
