// Formulas typed or pasted one at a time beside formulas of the same relative form join
// them as one group, as a fill makes them; the cells still show and compute their own.
#include <gtest/gtest.h>

#include <string>

#include "core/recalc_bridge.hpp"
#include "edit_support.hpp"

namespace tabulon::engine {
namespace {

using namespace edit_testing;

std::string a1_of(std::uint32_t row, std::uint32_t col) { return core::CellRef{row, col}.to_a1(); }

const model::Formula* stored_formula(Engine& engine, std::uint32_t row, std::uint32_t col) {
  return sheet_of(engine).cells.formula_at(row, col).formula.get();
}

void set(Engine& engine, const std::string& cell, const std::string& input) {
  JsonValue params = JsonValue::object();
  params["cell"] = cell;
  params["input"] = input;
  ASSERT_TRUE(engine.run("cell.set", params).has_value()) << cell;
}

double number(Engine& engine, std::uint32_t row, std::uint32_t col) {
  return sheet_of(engine).value_at(row, col).as_number();
}

// More cells than a group keeps rectangles: each typed cell grows the one rectangle.
TEST(TypedGroups, ColumnTypedCellByCellIsOneGroup) {
  constexpr std::uint32_t kRows = 400;
  Engine engine = engine_with_book();
  JsonValue numbers = JsonValue::array();
  for (std::uint32_t row = 0; row < kRows; ++row) numbers.push_back(JsonValue::array({static_cast<double>(row + 1)}));
  JsonValue values = JsonValue::object();
  values["range"] = "A1";
  values["values"] = std::move(numbers);
  ASSERT_TRUE(engine.run("range.setValues", values).has_value());
  for (std::uint32_t row = 0; row < kRows; ++row) set(engine, a1_of(row, 1), "=A" + std::to_string(row + 1) + "*2+1");

  EXPECT_FALSE(stored_formula(engine, 0, 1)->is_group());  // the first stays as typed
  const model::Formula* group = stored_formula(engine, 1, 1);
  ASSERT_TRUE(group->is_group());
  for (std::uint32_t row = 1; row < kRows; ++row) ASSERT_EQ(stored_formula(engine, row, 1), group) << row;
  const calc::CalcGraph& graph = doc(engine).calc->graph;
  EXPECT_EQ(graph.deps.group_count(), 1u);
  EXPECT_EQ(graph.deps.cell_edge_count(), 1u);  // B1's read; the members' are the group's
  EXPECT_EQ(cell_at(engine, "B300")->edit_text(), "=A300*2+1");
  EXPECT_EQ(number(engine, 299, 1), 601);

  // An input changed reaches its member; undo takes the last typed cell out of the group.
  set(engine, "A250", "1000");
  EXPECT_EQ(number(engine, 249, 1), 2001);
  EXPECT_EQ(number(engine, 250, 1), 503);
  ASSERT_TRUE(engine.run("edit.undo", JsonValue::object()).has_value());
  EXPECT_EQ(number(engine, 249, 1), 501);
  ASSERT_TRUE(engine.run("edit.undo", JsonValue::object()).has_value());
  EXPECT_FALSE(sheet_of(engine).cells.contains(kRows - 1, 1));
  set(engine, "A399", "7");
  EXPECT_EQ(number(engine, kRows - 2, 1), 15);
}

// Which typed formulas join the formula beside them, and which stay alone.
TEST(TypedGroups, OnlyTheSameRelativeFormJoins) {
  struct Case {
    const char* beside;  // typed first, at B2
    const char* cell;    // then typed here
    const char* input;
    bool joins;
  };
  const Case cases[] = {
      {"=A2+1", "B3", "=A3+1", true},         // below
      {"=A2+1", "B1", "=A1+1", true},         // above
      {"=A2+1", "C2", "=B2+1", true},         // to the right
      {"=A2+1", "B3", "=A2+1", false},        // the same text is another form
      {"=A2+1", "B3", "=A3+2", false},        // another constant
      {"=$A$2+1", "B3", "=$A$2+1", false},    // nothing relative to move
      {"=A2+1", "B4", "=A4+1", false},        // not beside
      {"=SUM(A2:A5)", "B3", "=SUM(A3:A6)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.beside) + " then " + c.cell + " " + c.input);
    Engine engine = engine_with_book();
    set(engine, "B2", c.beside);
    set(engine, c.cell, c.input);
    const core::CellRef at = *core::CellRef::parse_a1(c.cell);
    EXPECT_EQ(stored_formula(engine, at.row, at.col)->is_group(), c.joins);
    EXPECT_EQ(cell_at(engine, c.cell)->edit_text(), c.input);
    // A third cell continuing the run joins the group the second one started.
    if (c.joins && std::string(c.cell) == "B3") {
      const std::string next = std::string(c.input) == "=A3+1" ? "=A4+1" : "=SUM(A4:A7)";
      set(engine, "B4", next);
      EXPECT_EQ(stored_formula(engine, 3, 1), stored_formula(engine, 2, 1));
    }
  }
}

// A block of formulas pasted through range.setValues arrives a cell at a time and is kept as
// one group; a reference that would leave the sheet keeps its formula alone.
TEST(TypedGroups, PastedBlockIsOneGroup) {
  Engine engine = engine_with_book();
  JsonValue rows = JsonValue::array();
  for (int row = 1; row <= 20; ++row) {
    const std::string r = std::to_string(row);
    rows.push_back(JsonValue::array({"=ROW()*10+COLUMN()+A" + r, "=ROW()*10+COLUMN()+B" + r}));
  }
  JsonValue values = JsonValue::object();
  values["range"] = "B1";
  values["values"] = std::move(rows);
  ASSERT_TRUE(engine.run("range.setValues", values).has_value());
  // Row by row: each column's cells below the first row join the one above them, and C1
  // the B1 beside it.
  EXPECT_EQ(doc(engine).calc->graph.deps.group_count(), 2u);
  EXPECT_FALSE(stored_formula(engine, 0, 1)->is_group());
  for (std::uint32_t row = 1; row < 20; ++row) {
    ASSERT_EQ(stored_formula(engine, row, 1), stored_formula(engine, 1, 1)) << row;
    ASSERT_EQ(stored_formula(engine, row, 2), stored_formula(engine, 0, 2)) << row;
  }
  EXPECT_EQ(cell_at(engine, "C20")->edit_text(), "=ROW()*10+COLUMN()+B20");
  EXPECT_EQ(number(engine, 19, 2), 203 + number(engine, 19, 1));

  // Moved to A30, the group's reference to its left would leave the sheet.
  set(engine, "B30", "=A30+1");
  set(engine, "B31", "=A31+1");
  ASSERT_TRUE(stored_formula(engine, 30, 1)->is_group());
  set(engine, "A31", "=#REF!+1");
  EXPECT_FALSE(stored_formula(engine, 30, 0)->is_group());
  EXPECT_EQ(cell_at(engine, "A31")->edit_text(), "=#REF!+1");
}

}  // namespace
}  // namespace tabulon::engine
