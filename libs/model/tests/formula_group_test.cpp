/*
 * Checks cells that share one group formula, which is parsed once for an anchor cell and stored by
 * pointer across an area. Reads through get, iter_range, take_range and remove must yield a
 * standalone formula rewritten for the cell's position, while formula_at exposes the shared object
 * with its row and column offset. Later tests cover what happens when members move, how two stores
 * are compared, and how far a group may extend before a relative reference leaves the sheet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tabulon/model/cell_store.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::model {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;

// The parse result is dereferenced unchecked, so arguments must be valid A1 text. The resulting
// rows and columns are zero-based.
RangeRef range_a1(std::string_view a1) { return *RangeRef::parse_a1(a1); }
CellRef at(std::string_view a1) { return *CellRef::parse_a1(a1); }

// A group written for `anchor`, stored at every cell of `area`.
FormulaPtr put_group(CellStore& store, std::string_view text, std::string_view anchor, std::string_view area) {
  // The text has to parse, since the group is built from the cached tree rather than from the
  // text.
  const FormulaPtr group = make_group(Formula::parse(text).cached, at(anchor));
  const RangeRef r = range_a1(area);
  for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
    // Both range ends are inclusive. The cells get the same pointer, which lets tests detect group
    // membership by comparing pointers.
    for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) store.set(row, col, Cell{Value(), group, 0});
  }
  return group;
}

// Reads through get and checks that the result is no longer a group and that its tree prints the
// same text it carries. A missing cell and a cell without a formula both give "(none)".
std::string text_at(const CellStore& store, std::string_view a1) {
  const auto cell = store.get(at(a1).row, at(a1).col);
  if (!cell || !cell->formula) return "(none)";
  EXPECT_FALSE(cell->formula->is_group()) << a1;
  EXPECT_EQ(cell->formula->parsed()->to_text(), cell->formula->text) << a1;
  return cell->formula->text;
}

TEST(FormulaGroup, EveryReaderSeesTheCellsOwnFormula) {
  CellStore store;
  const FormulaPtr group = put_group(store, "=A1+$B$1*SUM(A1:C1)", "D1", "D1:E200");
  struct Case {
    std::string_view cell;
    std::string_view text;
  };
  // E200 lies 199 rows and one column from anchor D1, so A1 becomes B200 and A1:C1 becomes
  // B200:D200, while $B$1 stays put.
  constexpr Case kCases[] = {{"D1", "A1+$B$1*SUM(A1:C1)"},
                             {"D2", "A2+$B$1*SUM(A2:C2)"},
                             {"E1", "B1+$B$1*SUM(B1:D1)"},
                             {"E200", "B200+$B$1*SUM(B200:D200)"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(text_at(store, c.cell), c.text);
    const StoredFormula raw = store.formula_at(at(c.cell).row, at(c.cell).col);
    EXPECT_EQ(raw.formula, group);
    // The anchor is in row 0, so the row offset equals the row itself; column D has index 3, hence
    // the subtraction below.
    EXPECT_EQ(raw.dr, static_cast<std::int32_t>(at(c.cell).row));
    EXPECT_EQ(raw.dc, static_cast<std::int32_t>(at(c.cell).col) - 3);
  }
  // The walk and the bulk removal hand out the same texts as `get`.
  for (const CellEntry entry : store.iter_range(range_a1("D1:E200"))) {
    const std::string a1 = CellRef{entry.row, entry.col}.to_a1();
    ASSERT_FALSE(entry.cell.formula->is_group()) << a1;
    EXPECT_EQ(entry.cell.formula->text, text_at(store, a1));
  }
  // Removal runs on a copy so that the untouched store can still supply the expected texts.
  CellStore copy = store;
  for (const PlacedCell& placed : copy.take_range(range_a1("E150:E151"))) {
    EXPECT_EQ(placed.cell.formula->text, text_at(store, CellRef{placed.row, placed.col}.to_a1()));
  }
  EXPECT_EQ(copy.remove(at("D7").row, at("D7").col)->formula->text, "A7+$B$1*SUM(A7:C7)");
}

TEST(FormulaGroup, MovedMembersKeepTheirTextAndLeaveTheGroup) {
  CellStore store;
  const FormulaPtr group = put_group(store, "=A1*2", "B1", "B1:B100");
  store.shift_rows_from(50, 3);   // B51:B100 move down; what they show does not change
  // Row index 10 is row 11, so B11 moves to C11 and still has to read A11*2.
  store.shift_cols_in_rows(10, 10, 0, 1);
  EXPECT_EQ(text_at(store, "B50"), "A50*2");
  EXPECT_EQ(text_at(store, "B54"), "A51*2");
  EXPECT_EQ(text_at(store, "C11"), "A11*2");
  // B54 is 53 rows below the anchor, so as a group member it would read A54*2; keeping A51*2
  // requires a formula of its own.
  EXPECT_EQ(store.formula_at(at("B54").row, 1).formula->is_group(), false);
  EXPECT_EQ(store.formula_at(at("B50").row, 1).formula, group);
  // The shift by three leaves B51:B53 empty.
  EXPECT_EQ(text_at(store, "B51"), "(none)");
}

TEST(FormulaGroup, ChangesCompareWhatCellsShow) {
  CellStore grouped;
  put_group(grouped, "=A1+1", "B1", "B1:B10");
  CellStore plain;
  for (std::uint32_t row = 0; row < 10; ++row) {
    plain.set(row, 1, Cell::from_formula(Formula::parse("=A" + std::to_string(row + 1) + "+1")));
  }
  // The stores hold different formula objects, yet no cell differs because the shown texts agree.
  EXPECT_TRUE(grouped.changed_cells(plain).empty());
  CellStore edited = grouped;
  edited.set(4, 1, Cell::from_formula(Formula::parse("=A5+1")));  // same text, now standalone
  // Index 6 is B7, where the group shows A7+1, so this edit changes the visible text.
  edited.set(6, 1, Cell::from_formula(Formula::parse("=A1+1")));
  EXPECT_EQ(grouped.changed_cells(edited), (std::vector<CellRef>{at("B7")}));
  // Formulas are compared by stored object: a member replaced by its own text counts.
  auto formulas = grouped.changed_formulas(edited);
  // Sorting keeps the check independent of the order in which changes are reported.
  std::sort(formulas.begin(), formulas.end());
  EXPECT_EQ(formulas, (std::vector<CellRef>{at("B5"), at("B7")}));
  // A result written into a member is no formula change.
  CellStore computed = grouped;
  // B4 gets a value but keeps its group pointer, so it differs as a cell and not as a formula.
  ASSERT_TRUE(computed.set_value(3, 1, Value::number(4)));
  EXPECT_TRUE(grouped.changed_formulas(computed).empty());
  EXPECT_EQ(grouped.changed_cells(computed), (std::vector<CellRef>{at("B4")}));
}

TEST(FormulaGroup, ReachKeepsEveryRelativeReferenceOnTheSheet) {
  struct Case {
    std::string_view text;
    std::int64_t dr, dc;
    bool allowed;
  };
  // Only relative parts limit the offset. B3 may move by -2, -1 to reach A1, but -3 rows falls off
  // the top. C:C ignores row offsets and 3:3 ignores column offsets. A1048576 and XFD1 sit on the
  // last row and last column, so one step further is refused.
  const Case kCases[] = {
      {"=A2+1", -1, 0, true},        {"=A2+1", -2, 0, false},     {"=$A$2+B3", -2, -1, true},
      {"=$A$2+B3", -3, 0, false},    {"=SUM(C:C)", 5000, -2, true}, {"=SUM(C:C)", 0, -3, false},
      {"=SUM(3:3)", -2, 9, true},    {"=SUM(3:3)", -3, 0, false}, {"=A1048576", 1, 0, false},
      {"=$A1048576+XFD$1", 0, 0, true}, {"=XFD1", 0, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const Formula f = Formula::parse(c.text);
    EXPECT_EQ(group_reach(*f.cached).allows(c.dr, c.dc), c.allowed) << c.dr << "," << c.dc;
  }
}

}  // namespace
}  // namespace tabulon::model
