#include <gtest/gtest.h>

#include "edit_support.hpp"
#include "tabulon/model/table.hpp"

namespace tabulon::engine {
namespace {

using namespace edit_testing;

// Cell entry through the commands is tested by scripts/edit/; these need fixtures no
// command builds yet.

TEST(CellSet, ProtectedLockedCellIsRefused) {
  Engine engine = engine_with_book();
  model::Workbook& book = workbook_make_mut(doc(engine).workbook);
  model::sheet_make_mut(book.sheets[0]).protection = model::SheetProtection{};
  auto result = run(engine, "cell.set", R"({"cell":"A1","input":"1"})");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), kProtectedSheetMessage);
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

// Too many rows to write as a script; the other refusals are in scripts/edit/.
TEST(RangeSetValues, TooManyRowsAreRefused) {
  std::string many = R"({"values":[)";
  for (int i = 0; i <= 1'048'576; ++i) many += i == 0 ? "0" : ",0";
  many += "]}";
  Engine engine = engine_with_book();
  const WorkbookPtr before = doc(engine).workbook;
  auto result = engine.run("range.setValues", JsonValue::parse(many));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "invalid parameters for `range.setValues`: too many rows");
  EXPECT_TRUE(same_snapshot(doc(engine).workbook, before));
}

}  // namespace
}  // namespace tabulon::engine
