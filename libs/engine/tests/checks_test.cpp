/*
 * Exercises the rules that decide whether a cell change may go through: content equality, sheet
 * protection and array parts. The first two tests run tables against cells_same_content and
 * protected_cell_error directly. The last two build an old workbook, copy its sheet list, edit the
 * copy through sheet_make_mut and hand both lists to the check, so each verdict comes from the
 * difference between the states and old must stay as it was. An empty optional or a truthy status
 * means the change is allowed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/checks.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

model::Cell number(double x, std::uint32_t style = 0) { return model::Cell{core::Value::number(x), nullptr, style}; }

// The cached number becomes the cell's own value next to the shared formula, so two cells can hold
// one formula text and different results. A non-empty array marks the formula as filling that
// range; without it the formula is an ordinary one.
model::Cell formula(std::string_view text, std::optional<core::RangeRef> array = std::nullopt, double cached = 0) {
  model::Formula f = model::Formula::parse(text);
  f.array = array;
  return model::Cell{core::Value::number(cached), model::share(std::move(f)), 0};
}

TEST(CellsSameContent, Table) {
  const model::Cell empty_styled{core::Value{}, nullptr, 3};
  const model::Cell text_a{core::Value::text_from_str("a"), nullptr, 0};
  const model::Cell text_upper{core::Value::text_from_str("A"), nullptr, 0};
  // Compared with itself below: NaN is unequal even to the same object, so such a cell counts as
  // changed content.
  const model::Cell nan = number(std::nan(""));
  const model::Cell zero = number(0.0), negative_zero = number(-0.0), zero_styled = number(0.0, 4);
  const model::Cell f1 = formula("=A1+1", std::nullopt, 1), f1_other_cache = formula("=A1+1", std::nullopt, 2);
  const model::Cell f2 = formula("=A1+2"), f1_array = formula("=A1+1", core::RangeRef::parse_a1("A1:B2"));
  struct Case {
    const char* name;
    // A null pointer stands for a cell the sheet doesn't hold, which is a different state from a
    // stored cell with an empty value.
    const model::Cell* a;
    const model::Cell* b;
    bool same;
  };
  const Case kCases[] = {
      {"both absent", nullptr, nullptr, true},
      {"absent vs empty styled", nullptr, &empty_styled, true},
      {"absent vs zero", nullptr, &zero, false},
      {"+0 vs -0", &zero, &negative_zero, true},
      {"style ignored", &zero, &zero_styled, true},
      {"nan never equal", &nan, &nan, false},
      {"text bytes", &text_a, &text_upper, false},
      {"formula cache ignored", &f1, &f1_other_cache, true},
      {"formula text", &f1, &f2, false},
      {"array range", &f1, &f1_array, false},
      {"formula vs value", &f1, &zero, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The function under test takes optionals, so the table's pointers are turned into copies here
    // and null becomes nullopt.
    const auto held = [](const model::Cell* cell) { return cell ? std::optional<model::Cell>(*cell) : std::nullopt; };
    EXPECT_EQ(cells_same_content(held(c.a), held(c.b)), c.same);
  }
}

const model::PasswordHash kHash{model::PasswordHash::Legacy{0x1234}};
const model::PasswordHash kOtherHash{model::PasswordHash::Legacy{0x4321}};

model::EditRange edit_range(std::string title, std::string_view range, bool password) {
  model::EditRange r;
  r.title = std::move(title);
  r.ranges.push_back(*core::RangeRef::parse_a1(range));
  // Only a range made with a password gets kHash; the others leave the field empty, and that makes
  // them open to everyone.
  if (password) r.password = kHash;
  return r;
}

TEST(ProtectedCellError, EditRanges) {
  // The refusal names the range whose password is needed, so a cell in a password range gets a
  // different text from a cell in no range at all.
  const std::string kBudget =
      "The range \"Budget\" needs its password before it can be changed (Review \xE2\x80\xBA Allow Edit Ranges).";
  const std::string kSheet(kProtectedSheetMessage);
  model::Sheet sheet("Plan");
  // The two ranges overlap at B2 alone. That cell shows that every covering range counts: Budget
  // comes first and wants a password, yet the later Open range still lets the change through.
  sheet.edit_ranges = {edit_range("Budget", "A1:B2", true), edit_range("Open", "B2:C3", false)};
  struct Case {
    std::string_view cell;
    // An entry holds sheet name, range title and password hash, and all three have to match. The
    // cases vary the sheet and the hash in turn, and each mismatch brings the password message
    // back.
    UnlockedEditRanges unlocked;
    std::optional<std::string> message;
  };
  const Case kCases[] = {
      {"D4", {}, kSheet},
      {"C3", {}, std::nullopt},                    // range without password
      {"A1", {}, kBudget},
      {"A1", {{"Plan", "Budget", kHash}}, std::nullopt},  // unlocked in this document
      {"A1", {{"Other", "Budget", kHash}}, kBudget},
      {"A1", {{"Plan", "Budget", kOtherHash}}, kBudget},  // unlocked under an earlier password
      {"B2", {}, std::nullopt},                    // password range first, open range second
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cell);
    const core::CellRef cell = *core::CellRef::parse_a1(c.cell);
    EXPECT_EQ(protected_cell_error(sheet, cell.row, cell.col, c.unlocked), c.message);
  }
}

TEST(CheckProtectedChanges, LockedByCellRowOrColumnStyle) {
  model::Workbook old;
  model::Style unlocked_style;
  unlocked_style.protection.locked = false;
  const std::uint32_t unlocked = old.styles.intern(unlocked_style);
  model::Sheet& sheet = model::sheet_make_mut(old.sheets[0]);
  // Engaging the optional is what protects the sheet; resetting it further down lifts the
  // protection.
  sheet.protection = model::SheetProtection{};
  // Rows and columns are indexed from zero here, so rows[2] covers B3 and cols[3] covers D1.
  // Neither cell is stored, so its lock state has to come from the line's style.
  sheet.rows[2].style = unlocked;  // row 3 unlocked
  sheet.cols[3].style = unlocked;  // column D unlocked
  sheet.set_cell(0, 0, number(1));
  struct Case {
    std::string_view cell;
    bool refused;
  };
  // A1 is stored with the default style, while B1 and Z9 aren't stored and lie on no styled line.
  // All three are refused, so cells are locked unless a style says otherwise.
  constexpr Case kCases[] = {{"A1", true}, {"B1", true}, {"B3", false}, {"D1", false}, {"Z9", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cell);
    const core::CellRef at = *core::CellRef::parse_a1(c.cell);
    SheetList next = old.sheets;
    // Each case starts from a new copy of the old list and writes 5, which differs from A1's
    // stored 1 and from the empty cells, so there is a content change to judge.
    model::sheet_make_mut(next[0]).put_value(at.row, at.col, core::Value::number(5));
    auto status = check_protected_changes(old, next, {});
    EXPECT_EQ(!status, c.refused);
    if (!status) {
      EXPECT_EQ(status.error().text(), kProtectedSheetMessage);
    }
  }
  // Unprotecting in the same step, formatting only, and untouched sheets pass.
  SheetList unprotected = old.sheets;
  model::Sheet& open = model::sheet_make_mut(unprotected[0]);
  open.protection.reset();
  open.put_value(0, 0, core::Value::number(9));
  EXPECT_TRUE(check_protected_changes(old, unprotected, {}));
  SheetList styled = old.sheets;
  model::sheet_make_mut(styled[0]).set_style_at(0, 0, unlocked);
  EXPECT_TRUE(check_protected_changes(old, styled, {}));
  EXPECT_TRUE(check_protected_changes(old, old.sheets, {}));
}

TEST(CheckArrayParts, ArrayFormulaAndSpills) {
  model::Workbook old;
  model::Sheet& sheet = model::sheet_make_mut(old.sheets[0]);
  sheet.set_cell(0, 0, formula("={1,2;3,4}", core::RangeRef::parse_a1("A1:B2"), 1));
  // The anchor's value lives in its cell, while the other three results sit in spilled_values;
  // spill_areas ties them to the anchor at {0, 0}.
  for (auto cell : {"B1", "A2", "B2"}) sheet.spilled_values[*core::CellRef::parse_a1(cell)] = core::Value::number(2);
  sheet.spill_areas[{0, 0}] = *core::RangeRef::parse_a1("A1:B2");
  sheet.set_cell(0, 3, formula("=SEQUENCE(2)", std::nullopt, 1));  // dynamic array at D1
  sheet.spilled_values[{1, 3}] = core::Value::number(2);
  sheet.spill_areas[{0, 3}] = *core::RangeRef::parse_a1("D1:D2");

  struct Case {
    std::string_view cell;
    std::optional<double> value;  // none clears the cell
    bool refused;
  };
  // Writing 5 into B2 changes part of the A1:B2 array and is refused, but leaving B2 without a
  // value is not. Overwriting the anchor A1 is allowed, as is writing over D2, because the formula
  // at D1 carries no array range. C3 lies outside both areas.
  const Case kCases[] = {
      {"B2", 5.0, true}, {"B2", std::nullopt, false}, {"A1", 5.0, false}, {"D2", 5.0, false}, {"C3", 5.0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cell);
    const core::CellRef at = *core::CellRef::parse_a1(c.cell);
    SheetList next = old.sheets;
    model::Sheet& written = model::sheet_make_mut(next[0]);
    if (c.value) {
      written.put_value(at.row, at.col, core::Value::number(*c.value));
    } else {
      // Storing 7 before removing it makes sure that remove_cell has a stored cell to take away,
      // since B2 otherwise exists only as a spilled value.
      written.set_cell(at.row, at.col, number(7));  // a stored value first, then cleared below
      written.remove_cell(at.row, at.col);
    }
    auto status = check_array_parts(old.sheets, next);
    EXPECT_EQ(!status, c.refused);
    if (!status) {
      EXPECT_EQ(status.error().text(), "You can't change part of an array.");
    }
  }
}

}  // namespace
}  // namespace tabulon::engine
