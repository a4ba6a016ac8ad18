/*
 * Checks how a solver model is turned into variable bounds, integer flags and constraint rows, and
 * how stored names and cell references are read and written as text. model_with builds a model
 * over the variables B2:B4, and derive_bounds returns vectors in the order of those variables, so
 * index 0 belongs to B2. No workbook is needed, because the constraints already carry their parsed
 * cells and right sides.
 */
#include "cmd/solver/solver_model.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tabulon::engine::solver {
namespace {

constexpr double kModelInf = std::numeric_limits<double>::infinity();
using Rel = ConstraintRelation;

// Both ends are included and rows count from zero, so column_b(1, 3) gives B2, B3 and B4.
std::vector<core::CellRef> column_b(std::uint32_t first, std::uint32_t last) {
  std::vector<core::CellRef> out;
  for (std::uint32_t r = first; r <= last; ++r) out.push_back({r, 1});
  return out;
}

// Variables B2:B4 (rows 1..3 of column B).
SolverModel model_with(std::vector<SolverConstraint> constraints, bool non_negative = false) {
  SolverModel m;
  m.variables = column_b(1, 3);
  m.constraints = std::move(constraints);
  m.non_negative = non_negative;
  return m;
}

TEST(DeriveBounds, ConstantsOnVariablesAreBoundsEverythingElseRows) {
  // "B2:B4 >= 0": bounds, no rows.
  SolverBounds b = derive_bounds(model_with({{column_b(1, 3), "B2:B4", "0", 0.0, Rel::Ge}}));
  EXPECT_EQ(b.lower, (std::vector<double>{0, 0, 0}));
  EXPECT_TRUE(b.rows.empty());

  // "B2:B4 <= C1": three rows against C1; "B2:B4 <= C2:C4": element by element.
  const core::CellRef c1{0, 2};
  // Rows come out in the order of the constraints and, inside one, of its cells: 0 to 2 belong to
  // the first and 3 to 5 to the second. A single cell on the right is repeated for every row.
  b = derive_bounds(model_with({{column_b(1, 3), "B2:B4", "C1", std::vector<core::CellRef>{c1}, Rel::Le},
                                {column_b(1, 3), "B2:B4", "C2:C4",
                                 std::vector<core::CellRef>{{1, 2}, {2, 2}, {3, 2}}, Rel::Ge}}));
  ASSERT_EQ(b.rows.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(b.rows[i].rhs_is_cell);
    EXPECT_EQ(b.rows[i].rhs_cell.row, 0u);
    // The right sides advance with the left ones, so rows 3, 4 and 5 compare with C2, C3 and C4.
    EXPECT_EQ(b.rows[3 + i].rhs_cell.row, static_cast<std::uint32_t>(1 + i));
    EXPECT_EQ(b.rows[3 + i].relation, RowRelation::Ge);
  }

  // "B5 <= 10" on a formula cell: one constant row; "B2 = 5": fixed; bounds only tighten.
  b = derive_bounds(model_with({{{{4, 1}}, "B5", "10", 10.0, Rel::Le},
                                {{{1, 1}}, "B2", "5", 5.0, Rel::Eq},
                                {{{2, 1}}, "B3", "10", 10.0, Rel::Le},
                                {{{2, 1}}, "B3", "4", 4.0, Rel::Le},
                                {{{2, 1}}, "B3", "9", 9.0, Rel::Le}}));
  ASSERT_EQ(b.rows.size(), 1u);
  EXPECT_EQ(b.rows[0].rhs_constant, 10);
  EXPECT_FALSE(b.rows[0].rhs_is_cell);
  EXPECT_EQ(b.lower[0], 5);
  EXPECT_EQ(b.upper[0], 5);
  // B3 was given 10, then 4, then 9. The smallest upper bound wins, and the later 9 must not
  // loosen it. Its lower bound stays open because the model is not non-negative.
  EXPECT_EQ(b.upper[1], 4);
  EXPECT_EQ(b.lower[1], -kModelInf);
}

TEST(DeriveBounds, NonNegativeIntegersAndBinaries) {
  SolverBounds b = derive_bounds(model_with({{{{1, 1}}, "B2", "-1", -1.0, Rel::Le},
                                             {{{2, 1}}, "B3", "", RhsAbsent{}, Rel::Bin},
                                             {{{3, 1}}, "B4", "", RhsAbsent{}, Rel::Int},
                                             {{{2, 1}}, "B3", "0.5", 0.5, Rel::Le}},
                                            true));
  EXPECT_EQ(b.lower, (std::vector<double>{0, 0, 0}));
  // Crossed bounds are passed on as they are and not repaired. The binary B3 first gets the upper
  // bound 1, which the constant 0.5 then tightens, while Int sets only the flag and leaves B4
  // without an upper bound.
  EXPECT_EQ(b.upper, (std::vector<double>{-1, 0.5, kModelInf}));  // B2 crosses: 0..-1
  EXPECT_EQ(b.integer, (std::vector<std::uint8_t>{0, 1, 1}));
  EXPECT_TRUE(b.rows.empty());

  // A lower bound given by the user is kept under non-negative.
  b = derive_bounds(model_with({{{{1, 1}}, "B2", "-3", -3.0, Rel::Ge}}, true));
  EXPECT_EQ(b.lower[0], -3);
}

TEST(SolverModelHelpers, NamedTextAndAbsoluteRefs) {
  // The second value is the sheet a name belongs to, and nullopt means the whole workbook. For
  // sheet 0 the first entry does not apply, and the second is found before the sheet's own third
  // one. Upper and lower case are treated alike, and the outer spaces and leading equals signs are
  // removed from the text.
  std::vector<model::DefinedName> names{{"solver_opt", 1, "Sheet2!$A$1", "", true},
                                        {"SOLVER_OPT", std::nullopt, "  ==Sheet1!$B$10 ", "", true},
                                        {"solver_opt", 0, "Sheet1!$C$3", "", true}};
  EXPECT_EQ(named_text(names, 0, "solver_opt"), "Sheet1!$B$10");  // the workbook-level one comes first
  EXPECT_EQ(named_text(names, 1, "Solver_Opt"), "Sheet2!$A$1");
  EXPECT_EQ(named_text(names, 0, "solver_typ"), std::nullopt);

  // Rows and columns are given from zero and written from one, so (4, 1) becomes row 5 of column
  // B. Column 16383 is the last one of an Excel sheet and checks names of three letters.
  EXPECT_EQ(absolute_a1_ref(4, 1), "$B$5");
  EXPECT_EQ(absolute_a1_ref(0, 16383), "$XFD$1");
}

}  // namespace
}  // namespace tabulon::engine::solver
