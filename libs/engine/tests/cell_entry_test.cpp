#include <gtest/gtest.h>

#include <atomic>

#include "edit_support.hpp"
#include "tabulon/model/table.hpp"

namespace tabulon::engine {
namespace {

using namespace edit_testing;

// Cell entry through the commands is tested by scripts/edit/; these need fixtures no
// command builds yet.

TEST(CellSet, RecalculationKeepsTheEngineBudget) {
  Engine engine = engine_with_book();
  engine.recalc_budget.max_work = 1'000'000;
  auto endless = run(engine, "cell.set", R"j({"cell":"A1","input":"=LET(f,LAMBDA(f,n,IF(n=0,1,f(f,n-1)+f(f,n-1))),f(f,40))"})j");
  ASSERT_TRUE(endless.has_value()) << endless.error();
  EXPECT_EQ((*endless)["value"], "#CALC!");
  // With the cancel flag up the formula is cut short, and the edit is rolled back.
  std::atomic<bool> cancel{true};
  engine.recalc_budget.cancel = &cancel;
  auto cancelled = run(engine, "cell.set", R"({"cell":"A2","input":"=1+1"})");
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error(), "`cell.set` was cancelled; the workbook was kept as it was.");
  engine.recalc_budget.cancel = nullptr;
  EXPECT_EQ((*run(engine, "cell.get", R"({"cell":"A2"})"))["value"], nullptr);
}

// Parameters from outside may nest without end or carry huge texts: both are refused
// before anything walks or stores them.
TEST(CellSet, HostileInputIsRefused) {
  const auto nested = [](std::size_t levels) {
    return R"({"cell":"B2","input":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  struct Case {
    std::string params;
    std::string_view error;
  };
  const Case kCases[] = {
      {nested(30'000), "invalid parameters for `cell.set`: parameters nested deeper than 128 levels"},
      {nested(kMaxParamNesting), "invalid parameters for `cell.set`: parameters nested deeper than 128 levels"},
      {R"({"cell":"B2","input":")" + std::string(32'768, 'x') + R"("})",
       "A cell can hold at most 32,767 characters of text."},
      {R"({"cell":"B2","input":"=)" + std::string(32'768, '1') + R"("})",
       "A cell can hold at most 32,767 characters of text."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params.substr(0, 40));
    Engine engine = engine_with_book();
    const WorkbookPtr before = doc(engine).workbook;
    auto result = run(engine, "cell.set", c.params);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_TRUE(same_snapshot(doc(engine).workbook, before));
    EXPECT_TRUE(engine.action_log.empty());
  }
  // Just inside both limits: the outer object and 127 arrays; 32,767 characters, counted
  // as characters rather than bytes.
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "cell.set", nested(kMaxParamNesting - 1)).has_value());
  EXPECT_EQ(sheet_of(engine).value_at(1, 1).as_text().size(), 2 * (kMaxParamNesting - 1));
  std::string accents;
  for (int i = 0; i < 32'767; ++i) accents += "\u00e9";
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"B3","input":")" + accents + R"("})").has_value());
}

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
