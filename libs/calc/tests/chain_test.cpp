// Long chains of formula cells evaluate to their right values in either direction and
// never exhaust the native stack; only true cycles give #CIRC!.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::calc {
namespace {

using core::Value;

constexpr std::uint32_t kLong = 1'000'000;
// What is checked is the values and the stack, not the speed: a loaded or instrumented machine
// must not reach the recalculation's time limit and leave #CALC!.
constexpr std::chrono::milliseconds kNoTimeLimit = std::chrono::milliseconds::zero();

// A column chain of `n` cells: each reads the next one down (against key order) or the one
// above (with key order); the cell at the end holds 1.
model::Workbook chain(std::uint32_t n, bool against_key_order) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < n; ++row) {
    const bool end = against_key_order ? row == n - 1 : row == 0;
    if (end) {
      sheet.put_value(row, 0, Value::number(1));
      continue;
    }
    const std::string text = against_key_order ? "=A" + std::to_string(row + 2) + "+1" : "=A" + std::to_string(row) + "+1";
    sheet.set_cell(row, 0, model::Cell::from_formula(model::Formula::parse(text)));
  }
  return wb;
}

double value_at(const model::Workbook& wb, std::uint32_t row, std::uint32_t col = 0) {
  const Value v = wb.sheet(0)->value_at(row, col);
  EXPECT_TRUE(v.is_number()) << "row " << row << ": kind " << static_cast<int>(v.kind());
  return v.as_number();
}

TEST(Chains, MillionCellsAgainstKeyOrder) {
  model::Workbook wb = chain(kLong, true);
  CalcGraph graph(1);
  graph.budget.max_recalc_time = kNoTimeLimit;
  recalc_all(graph, wb);
  EXPECT_EQ(value_at(wb, 0), kLong);
  EXPECT_EQ(value_at(wb, kLong / 2), kLong / 2);
  EXPECT_TRUE(graph.circular_cells.empty());
  EXPECT_EQ(graph.last_formula_count, kLong - 1);

  // An edit at the far end reaches the whole chain again.
  wb.sheet_mut(0)->put_value(kLong - 1, 0, Value::number(11));
  const CellKey changed[] = {{0, kLong - 1, 0}};
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(value_at(wb, 0), kLong + 10);
  EXPECT_EQ(graph.last_formula_count, kLong - 1);
}

TEST(Chains, MillionCellsWithKeyOrder) {
  model::Workbook wb = chain(kLong, false);
  CalcGraph graph(1);
  graph.budget.max_recalc_time = kNoTimeLimit;
  recalc_all(graph, wb);
  EXPECT_EQ(value_at(wb, kLong - 1), kLong);
  EXPECT_TRUE(graph.circular_cells.empty());
}

TEST(Chains, LongCycleIsStillCircular) {
  // A2..A5000 read downwards and the last reads A2 back: one cycle of 4,999 cells.
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  constexpr std::uint32_t kRows = 5000;
  for (std::uint32_t row = 1; row < kRows; ++row) {
    const std::string next = row + 1 < kRows ? "A" + std::to_string(row + 2) : "A2";
    sheet.set_cell(row, 0, model::Cell::from_formula(model::Formula::parse("=" + next + "+1")));
  }
  sheet.set_cell(0, 0, model::Cell::from_formula(model::Formula::parse("=A2")));
  CalcGraph graph(1);
  graph.budget.max_recalc_time = kNoTimeLimit;
  recalc_all(graph, wb);
  for (std::uint32_t row : {0u, 1u, 2500u, kRows - 1}) {
    const Value v = wb.sheet(0)->value_at(row, 0);
    ASSERT_TRUE(v.is_error()) << row;
    EXPECT_EQ(v.as_error(), core::CellError::Circ) << row;
  }
  EXPECT_EQ(graph.circular_cells.size(), 1u);
}

TEST(Chains, ChainThroughNamesFallsBackToTheWorkStack) {
  // A relative name hides each link from the static scan, so nothing orders the chain in
  // advance: evaluation must hand deep work to the driver instead of recursing.
  constexpr std::uint32_t kRows = 20'000;
  model::Workbook wb;
  wb.names.push_back({"Below", std::nullopt, "A2", "", false});
  model::Sheet& sheet = *wb.sheet_mut(0);
  const model::FormulaPtr step = model::share(model::Formula::parse("=Below+1"));
  for (std::uint32_t row = 0; row + 1 < kRows; ++row) sheet.set_cell(row, 0, model::Cell{Value(), step, 0});
  sheet.put_value(kRows - 1, 0, Value::number(1));
  CalcGraph graph(1);
  graph.budget.max_recalc_time = kNoTimeLimit;
  recalc_all(graph, wb);
  EXPECT_EQ(value_at(wb, 0), kRows);
  EXPECT_EQ(value_at(wb, kRows / 3), kRows - kRows / 3);
  EXPECT_TRUE(graph.circular_cells.empty());
}

}  // namespace
}  // namespace tabulon::calc
