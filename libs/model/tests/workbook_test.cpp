#include "tabulon/model/workbook.hpp"

#include <gtest/gtest.h>

#include "tabulon/formula/parser.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::model {
namespace {

using core::Value;

Workbook with_sheets(std::initializer_list<const char*> names) {
  Workbook wb;
  wb.sheets.clear();
  for (const char* name : names) wb.sheets.emplace_back(Sheet(name));
  return wb;
}

std::string status_text(const core::Status& status) {
  return status ? std::string("ok") : status.error().message;
}

TEST(Workbook, NewWorkbookDefaults) {
  const Workbook wb;
  ASSERT_EQ(wb.sheet_count(), 1u);
  EXPECT_EQ(wb.sheet(0)->name, "Sheet1");
  EXPECT_EQ(wb.styles.size(), 1u);
  EXPECT_EQ(wb.styles.get(0), Style{});
  EXPECT_EQ(wb.theme, Theme{});
  EXPECT_EQ(wb.theme.name, "Quill");
  EXPECT_EQ(wb.date_system, core::DateSystem::D1900);
  EXPECT_EQ(wb.calc.mode, CalcMode::Automatic);
  EXPECT_FALSE(wb.calc.iterative);
  EXPECT_EQ(wb.calc.max_iterations, 100u);
  EXPECT_EQ(wb.calc.max_change, 0.001);
  EXPECT_EQ(wb.active_sheet, 0u);
  EXPECT_TRUE(wb.names.empty() && wb.custom_lists.empty() && wb.cell_styles.empty());
  EXPECT_FALSE(wb.protected_structure || wb.structure_password || wb.vba_project ||
               wb.csv_delimiter || wb.passthrough || wb.source_path);
}

TEST(SheetNames, ValidationRulesInOrder) {
  const Workbook wb = with_sheets({"Sheet1", "Sheet2", "Data", "Other"});
  const std::string long32(32, 'x');
  const std::string long31(31, 'x');
  std::string accented31;
  for (int i = 0; i < 31; ++i) accented31 += "\xC3\xA9";  // 31 characters, 62 bytes
  struct Case {
    std::string name;
    std::optional<std::size_t> except;
    std::string expected;
  };
  const Case kCases[] = {
      {"", std::nullopt, "A sheet name can't be blank."},
      {"   ", std::nullopt, "ok"},
      {long32, std::nullopt, "A sheet name can't be longer than 31 characters."},
      {long32.substr(0, 31) + "?", std::nullopt, "A sheet name can't be longer than 31 characters."},
      {long31, std::nullopt, "ok"},
      {accented31, std::nullopt, "ok"},
      {"a:b", std::nullopt, "A sheet name can't contain any of these characters: : \\ / ? * [ ]"},
      {"back\\slash", std::nullopt, "A sheet name can't contain any of these characters: : \\ / ? * [ ]"},
      {"[x]", std::nullopt, "A sheet name can't contain any of these characters: : \\ / ? * [ ]"},
      {"'quoted", std::nullopt, "A sheet name can't begin or end with an apostrophe."},
      {"quoted'", std::nullopt, "A sheet name can't begin or end with an apostrophe."},
      {"it's", std::nullopt, "ok"},
      {"HISTORY", std::nullopt, "\"History\" is a reserved name."},
      {"history", std::nullopt, "\"History\" is a reserved name."},
      {"History1", std::nullopt, "ok"},
      {"DATA", 2, "ok"},  // a sheet may take its own name in another case
      {"data", 3, "That name is already taken. Try a different one."},
      {"sheet1", std::nullopt, "That name is already taken. Try a different one."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(status_text(validate_sheet_name(wb, c.name, c.except)), c.expected);
  }
}

TEST(SheetNames, LookupAndUnusedName) {
  EXPECT_EQ(with_sheets({"Sheet1", "sheet2"}).unused_sheet_name(), "Sheet3");
  EXPECT_EQ(with_sheets({"Sheet2"}).unused_sheet_name(), "Sheet1");
  const Workbook wb = with_sheets({"Alpha", "Beta"});
  EXPECT_EQ(wb.sheet_index("BETA"), 1u);
  EXPECT_EQ(wb.sheet_index("Bet"), std::nullopt);
  EXPECT_EQ(wb.sheet(5), nullptr);
}

TEST(SheetManagement, InsertRenameMoveDelete) {
  Workbook wb = with_sheets({"A", "B", "C"});
  wb.names = {{"OnA", 0, "=1"}, {"OnC", 2, "=3"}, {"Global", std::nullopt, "=0"}};
  wb.active_sheet = 1;

  auto inserted = wb.insert_sheet(0, "New");
  ASSERT_TRUE(inserted.has_value());
  EXPECT_EQ(*inserted, 0u);
  EXPECT_EQ(wb.names[0].scope, 1u);
  EXPECT_EQ(wb.names[1].scope, 3u);
  EXPECT_EQ(wb.active_sheet, 2u);  // still B
  EXPECT_EQ(*wb.insert_sheet(99, "End"), 4u);
  auto duplicate = wb.insert_sheet(1, "a");
  ASSERT_FALSE(duplicate.has_value());
  EXPECT_EQ(duplicate.error().message, "That name is already taken. Try a different one.");
  EXPECT_EQ(wb.sheet_count(), 5u);

  EXPECT_EQ(status_text(wb.rename_sheet(1, "a")), "ok");  // own name, other case
  EXPECT_EQ(wb.sheet(1)->name, "a");
  EXPECT_EQ(status_text(wb.rename_sheet(1, "History")), "\"History\" is a reserved name.");
  EXPECT_EQ(status_text(wb.rename_sheet(1, "B")), "That name is already taken. Try a different one.");
  EXPECT_EQ(status_text(wb.rename_sheet(9, "Z")), "no such sheet");

  // Sheets: New a B C End; move C (3) to the front.
  ASSERT_TRUE(wb.move_sheet(3, 0).has_value());
  std::vector<std::string> order;
  for (const auto& sheet : wb.sheets) order.push_back(sheet->name);
  EXPECT_EQ(order, (std::vector<std::string>{"C", "New", "a", "B", "End"}));
  EXPECT_EQ(wb.names[0].scope, 2u);  // OnA follows a
  EXPECT_EQ(wb.names[1].scope, 0u);  // OnC follows C
  EXPECT_EQ(wb.active_sheet, 3u);    // still B
  EXPECT_EQ(status_text(wb.move_sheet(0, 5)), "no such sheet");

  // Delete a (2): its scoped name goes, B stays active at one less.
  ASSERT_TRUE(wb.remove_sheet(2).has_value());
  EXPECT_EQ(wb.sheet_count(), 4u);
  ASSERT_EQ(wb.names.size(), 2u);
  EXPECT_EQ(wb.names[0].name, "OnC");
  EXPECT_EQ(wb.active_sheet, 2u);
  EXPECT_EQ(wb.sheet(wb.active_sheet)->name, "B");
  // Deleting the active sheet activates the one that followed it.
  ASSERT_TRUE(wb.remove_sheet(2).has_value());
  EXPECT_EQ(wb.sheet(wb.active_sheet)->name, "End");
  // Deleting the active last sheet activates the new last one.
  ASSERT_TRUE(wb.remove_sheet(2).has_value());
  EXPECT_EQ(wb.sheet(wb.active_sheet)->name, "New");
}

TEST(SheetManagement, TheLastVisibleSheetStays) {
  Workbook wb = with_sheets({"A", "B"});
  sheet_make_mut(wb.sheets[1]).visibility = Visibility::Hidden;
  EXPECT_EQ(status_text(wb.remove_sheet(1)),
            "A workbook must contain at least one visible worksheet.");
  EXPECT_EQ(status_text(wb.remove_sheet(0)),
            "A workbook must contain at least one visible worksheet.");
  Workbook three = with_sheets({"A", "B", "C"});
  sheet_make_mut(three.sheets[2]).visibility = Visibility::Hidden;
  EXPECT_EQ(status_text(three.remove_sheet(2)), "ok");
}

TEST(Workbook, CopyOnWriteAtWorkbookSheetAndBand) {
  Workbook original = with_sheets({});
  for (int i = 0; i < 10; ++i) {
    Sheet sheet("S" + std::to_string(i));
    for (std::uint32_t row = 0; row < 640; row += 3) sheet.put_value(row, 0, Value::number(row));
    original.sheets.emplace_back(std::move(sheet));
  }
  const Workbook snapshot = original;  // the stored snapshot
  Workbook edit = snapshot;           // the clone an edit works on
  edit.sheet_mut(4)->put_value(129, 0, Value::number(-1));

  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(edit.sheets[i].get() == snapshot.sheets[i].get(), i != 4);
  }
  const auto& old_bands = snapshot.sheet(4)->cells.bands();
  const auto& new_bands = edit.sheet(4)->cells.bands();
  ASSERT_EQ(old_bands.size(), new_bands.size());
  for (std::size_t b = 0; b < new_bands.size(); ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(old_bands[b].band.get() == new_bands[b].band.get(), b != 2);  // row 129: band 2
  }
  EXPECT_EQ(snapshot.sheet(4)->value_at(129, 0), Value::number(129));
  EXPECT_EQ(edit.sheet(4)->value_at(129, 0), Value::number(-1));
  EXPECT_EQ(snapshot.sheet(4)->cells.changed_cells(edit.sheet(4)->cells).size(), 1u);

  // A second write to the same sheet copies neither sheet nor band again.
  const Sheet* mine = edit.sheets[4].get();
  edit.sheet_mut(4)->put_value(131, 0, Value::number(-2));
  EXPECT_EQ(edit.sheets[4].get(), mine);
  EXPECT_EQ(edit.sheet_mut(10), nullptr);
}

TEST(Workbook, PassthroughIsSharedByClones) {
  struct Kept : Passthrough {
    int parts = 3;
  };
  Workbook wb;
  wb.passthrough = std::make_shared<const Kept>();
  const Workbook clone = wb;
  EXPECT_EQ(clone.passthrough.get(), wb.passthrough.get());
}

TEST(Workbook, NextObjectId) {
  Workbook wb = with_sheets({"A", "B"});
  EXPECT_EQ(wb.next_object_id(), 1u);
  Chart chart;
  chart.id = 7;
  sheet_make_mut(wb.sheets[1]).charts.push_back(chart);
  PivotTable pivot;
  pivot.id = 12;  // pivot tables take no part
  sheet_make_mut(wb.sheets[0]).pivots.push_back(pivot);
  EXPECT_EQ(wb.next_object_id(), 8u);
  Table table;
  table.id = 9;
  sheet_make_mut(wb.sheets[0]).tables.push_back(table);
  EXPECT_EQ(wb.next_object_id(), 10u);
}

TEST(Workbook, DefinedNamesAndTables) {
  Workbook wb = with_sheets({"A", "B"});
  wb.names = {{"rate", std::nullopt, "=0.1"}, {"RATE", 1, "=0.2"}};
  ASSERT_NE(wb.defined_name("Rate", 1), nullptr);
  EXPECT_EQ(wb.defined_name("Rate", 1)->formula, "=0.2");
  EXPECT_EQ(wb.defined_name("Rate", 0)->formula, "=0.1");
  EXPECT_EQ(wb.defined_name("Rates", 0), nullptr);

  Table sales;
  sales.name = "Sales";
  sheet_make_mut(wb.sheets[1]).tables = {Table{}, sales};
  EXPECT_EQ(wb.find_table("SALES"), (std::pair<std::size_t, std::size_t>{1, 1}));
  EXPECT_EQ(wb.find_table("Sale"), std::nullopt);
}

TEST(Workbook, LambdaNames) {
  struct Case {
    std::string formula;
    bool lambda;
  };
  // Only one "=" belongs to the formula, as everywhere: "==Lambda(x,x)" is no lambda.
  const Case kCases[] = {{"=LAMBDA(a,b,a+b)", true}, {"= lambda(x, x)", true},
                         {"==Lambda(x,x)", false},   {"LAMBDA (x,x)", false},
                         {"=1+LAMBDA(x,x)(1)", false}, {"=lambda", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ((DefinedName{"N", std::nullopt, c.formula}).is_lambda(), c.lambda);
  }

  Workbook wb;
  wb.names = {{"MyAdd", std::nullopt, "=LAMBDA(a,b,a+b)"}, {"Other", std::nullopt, "=1"}};
  EXPECT_EQ(wb.lambda_names(), std::vector<std::string>{"MyAdd"});
  auto tree = formula::formula_parse("=myadd(1,2)+SUM(1)", formula::ParseOptions::English);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(wb.normalize_name_refs(std::move(*tree)).to_text(), "MyAdd(1,2)+SUM(1)");
}

TEST(Workbook, RewriteAllFormulas) {
  Workbook wb = with_sheets({"A", "B"});
  sheet_make_mut(wb.sheets[0]).set_cell(0, 0, Cell::from_formula(Formula::parse("=SUM(1,2)")));
  Formula array_call = Formula::parse("=double(3)");
  array_call.array = core::RangeRef{{0, 1}, {1, 1}};
  Cell cell = Cell::from_formula(array_call);
  cell.value = Value::number(6);
  cell.style = 2;
  sheet_make_mut(wb.sheets[1]).set_cell(200, 1, cell);
  sheet_make_mut(wb.sheets[1]).set_cell(0, 0, Cell::from_formula(Formula::parse("=1+1")));

  // Without LAMBDA names nothing changes and nothing is copied.
  const Workbook before = wb;
  wb.rewrite_all_formulas();
  EXPECT_EQ(wb.sheets[1].get(), before.sheets[1].get());

  wb.names = {{"Double", std::nullopt, "=LAMBDA(x,x*2)"}, {"Use", std::nullopt, "=DOUBLE(4)"}};
  const Workbook snapshot = wb;
  wb.rewrite_all_formulas();
  EXPECT_EQ(wb.sheets[0].get(), snapshot.sheets[0].get());  // no change there
  const Sheet& b = *wb.sheet(1);
  const std::optional<Cell> rewritten = b.cell(200, 1);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->formula->text, "Double(3)");
  ASSERT_NE(rewritten->formula->cached, nullptr);
  EXPECT_EQ(rewritten->formula->array, array_call.array);
  EXPECT_EQ(rewritten->value, Value::number(6));
  EXPECT_EQ(rewritten->style, 2u);
  EXPECT_EQ(b.cells.bands()[0].band.get(), snapshot.sheet(1)->cells.bands()[0].band.get());
  EXPECT_EQ(wb.names[1].formula, "Double(4)");
  EXPECT_EQ(wb.names[0].formula, "=LAMBDA(x,x*2)");  // unchanged text stays as written
}

TEST(CalcSettings, MaxIterationsIsKeptInRange) {
  struct Case {
    std::uint32_t given, stored;
  };
  constexpr Case kCases[] = {{0, 1}, {1, 1}, {100, 100}, {32767, 32767}, {40000, 32767}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.given);
    CalcSettings calc;
    calc.set_max_iterations(c.given);
    EXPECT_EQ(calc.max_iterations, c.stored);
  }
}

}  // namespace
}  // namespace tabulon::model
