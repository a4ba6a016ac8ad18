// Selection, go-to and find commands on sheets that no command can build yet: merged
// cells, hidden lines, defined names, tables, notes, rule ranges, pictures, protection.
#include <gtest/gtest.h>

#include "helpers/cell_walks.hpp"
#include "helpers/listing_rows.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;

// The parse result is dereferenced unchecked, so pass only well-formed A1 literals.
RangeRef range(std::string_view a1) { return *RangeRef::parse_a1(a1); }

// An engine whose only document is the workbook.
Engine engine_with(model::Workbook workbook) {
  Engine engine;
  // The workbook is moved into the document, so sheets that commands cannot build must be complete
  // before this call. Later checks read them back through the active document.
  engine.add_document(Document(std::move(workbook), std::nullopt, "Book"));
  return engine;
}

// Sheets sit behind copy-on-write pointers. Going through sheet_make_mut gives this workbook its
// own sheet before a write, so a workbook copied earlier keeps its contents.
model::Sheet& first_sheet(model::Workbook& workbook) { return model::sheet_make_mut(workbook.sheets[0]); }

// A failed command is reported with its id and error text but does not end the test. The caller
// then gets a default JsonValue in place of a result.
JsonValue run(Engine& engine, std::string_view id, JsonValue params) {
  auto result = engine.execute(id, std::move(params));
  EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().text());
  return result ? *result : JsonValue();
}

// The engine keeps the selection between calls, so each move starts where the previous one ended
// and the order of the checks matters.
std::string moved(Engine& engine, JsonValue params) {
  return run(engine, "selection.move", std::move(params))["selection"].get<std::string>();
}

TEST(SelectionMove, MergedCellsAreLeftFromTheirFarSideAndSnapToTheirCorner) {
  model::Workbook workbook;
  first_sheet(workbook).merges = {range("B2:C4")};
  Engine engine = engine_with(std::move(workbook));
  run(engine, "selection.set", {{"cell", "B2"}});
  // The move leaves from the merge's bottom row: row 4 plus one gives B5, not B3. Going back up
  // enters the merge at B4, which selects all of B2:C4 and puts the active cell on its corner, B2.
  // The move right then starts from column C and lands on D2.
  EXPECT_EQ(moved(engine, {{"dr", 1}}), "B5");
  EXPECT_EQ(moved(engine, {{"dr", -1}}), "B2:C4");
  EXPECT_EQ(testing::active_doc(engine).selection.active.to_a1(), "B2");
  EXPECT_EQ(moved(engine, {{"dc", 1}}), "D2");
  // Growing a selection over part of the merge takes all of it.
  run(engine, "selection.set", {{"cell", "A3"}});
  // One column right of A3 gives A3:B3, which cuts into B2:C4, so the result is the box around
  // both, A2:C4.
  EXPECT_EQ(moved(engine, {{"dc", 1}, {"extend", true}}), "A2:C4");
  // selection.set grows ranges the same way.
  EXPECT_EQ(run(engine, "selection.set", {{"range", "C3:D3"}})["selection"], "B2:D4");
}

TEST(SelectionMove, HiddenLinesAreSkippedOnlyAlongTheMove) {
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  sheet.rows[1].hidden = true;  // rows 2 and 3
  sheet.rows[2].hidden = true;
  sheet.rows[9].hidden = true;  // row 10
  sheet.cols[2].hidden = true;  // column C
  // Row indexes count from zero, so index 1,048,000 is row 1048001 in A1 terms. That leaves
  // A1048000 as the last visible row of the sheet.
  for (std::uint32_t row = 1'048'000; row <= core::kLastRow; ++row) sheet.rows[row].hidden = true;
  Engine engine = engine_with(std::move(workbook));
  run(engine, "selection.set", {{"cell", "A1"}});
  EXPECT_EQ(moved(engine, {{"dr", 1}}), "A4");
  EXPECT_EQ(moved(engine, {{"dc", 1}}), "B4");
  EXPECT_EQ(moved(engine, {{"dc", 1}}), "D4");
  EXPECT_EQ(moved(engine, {{"dc", -1}}), "B4");
  // On a hidden row, a sideways move stays on that row and moves one column.
  run(engine, "selection.set", {{"cell", "A10"}});
  EXPECT_EQ(moved(engine, {{"dc", 1}}), "B10");
  // With only hidden rows ahead the move stops on the last visible one.
  run(engine, "selection.set", {{"cell", "A1048000"}});
  EXPECT_EQ(moved(engine, {{"dr", 5}}), "A1048000");
  run(engine, "selection.set", {{"cell", "A1047990"}});
  // Just ten visible rows lie below A1047990, so a move of 100 is cut short at the last of them.
  EXPECT_EQ(moved(engine, {{"dr", 100}}), "A1048000");
}

TEST(GoTo, NamesAndTables) {
  model::Workbook workbook;
  workbook.sheets.push_back(model::CowPtr<model::Sheet>(model::Sheet("Sales")));
  // The second field is the name's scope: nullopt makes it usable from any sheet, while the 1
  // below ties Local to the sheet at index 1, Sales.
  workbook.names.push_back({"Totals", std::nullopt, "Sheet1!$D$2:$D$9"});
  workbook.names.push_back({"Local", 1, "Sales!$A$1"});
  model::Table table;
  table.name = "Orders";
  table.range = range("A1:D20");
  model::Table tiny;
  tiny.name = "Tiny";
  tiny.range = range("F1:G1");
  model::sheet_make_mut(workbook.sheets[1]).tables = {table, tiny};
  Engine engine = engine_with(std::move(workbook));

  EXPECT_EQ(run(engine, "edit.goTo", {{"reference", "totals"}}), (JsonValue{{"active", "D2"}, {"selection", "D2:D9"}}));
  // A name scoped to another sheet is not found from Sheet1.
  EXPECT_EQ(engine.execute("edit.goTo", {{"reference", "Local"}}).error().text(), "Reference isn't valid.");
  // A table's name selects its rows below the header, so A1:D20 gives A2:D20. The jump also makes
  // Sales the active sheet, and that is why Local, refused just before, resolves afterwards.
  EXPECT_EQ(run(engine, "edit.goTo", {{"reference", "ORDERS"}})["selection"], "A2:D20");
  EXPECT_EQ(testing::active_doc(engine).workbook->active_sheet, 1u);
  EXPECT_EQ(run(engine, "edit.goTo", {{"reference", "Local"}})["selection"], "A1");
  // A table of one row has nothing below its header, so its full range is selected instead.
  EXPECT_EQ(run(engine, "edit.goTo", {{"reference", "Tiny"}})["selection"], "F1:G1");
}

TEST(GoToSpecial, KindsReadFromSheetRecords) {
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  sheet.put_value(0, 0, Value::number(1));
  sheet.set_cell(1, 0, model::Cell{Value{}, nullptr, 1});  // a style alone
  sheet.put_value(3, 3, Value::text_from_str("x"));
  // The key is row then column, both from zero, so the note sits on B3.
  sheet.comments[{2, 1}] = model::Comment{"me", "note"};
  sheet.validations.push_back(model::Validation{{range("B1:B3"), range("B2:C2")}});
  sheet.cond_formats.push_back(model::CondFormat{{range("C:C")}, model::CfRule{model::CfRule::Blanks{}}, 1, false});
  Engine engine = engine_with(std::move(workbook));

  const auto special = [&](std::string_view kind) {
    // Each jump replaces the selection, so every kind starts again from the single cell A1.
    run(engine, "selection.set", {{"cell", "A1"}});
    return run(engine, "edit.goToSpecial", {{"kind", kind}});
  };
  EXPECT_EQ(special("constants"), (JsonValue{{"count", 2}, {"selection", "A1,D4"}}));
  EXPECT_EQ(special("notes"), (JsonValue{{"count", 1}, {"selection", "B3"}}));
  EXPECT_EQ(special("comments"), (JsonValue{{"count", 1}, {"selection", "B3"}}));
  // The two ranges overlap at B2, which counts once: three cells in B1:B3 plus C2 make four.
  EXPECT_EQ(special("dataValidation"), (JsonValue{{"count", 4}, {"selection", "B1:B3,C2"}}));
  // The rule covers the whole of column C but is cut to the used area, A1:D4, leaving four cells.
  EXPECT_EQ(special("conditionalFormats"), (JsonValue{{"count", 4}, {"selection", "C1:C4"}}));
  // The used area has 16 cells, and the values in A1 and D4 leave 14 blanks.
  EXPECT_EQ(special("blanks")["count"], 14);  // A2 only carries a style
}

TEST(GoToSpecial, KeepsTwoThousandRangesAndCountsEveryCell) {
  model::Workbook workbook;
  model::Sheet& sheet = first_sheet(workbook);
  // Hiding every second column leaves 3000 visible cells in the selected row, no two adjacent, so
  // each needs a range of its own.
  for (std::uint32_t col = 1; col < 6000; col += 2) sheet.cols[col].hidden = true;
  Engine engine = engine_with(std::move(workbook));
  run(engine, "selection.set", {{"range", RangeRef{{0, 0}, {0, 5999}}.to_a1()}});
  const JsonValue result = run(engine, "edit.goToSpecial", {{"kind", "visible"}});
  EXPECT_EQ(result["count"], 3000);
  const Selection& selection = testing::active_doc(engine).selection;
  ASSERT_EQ(selection.ranges.size(), 2000u);
  // Visible columns have even indexes, so the 2000th range kept is at column 2 × 1999 = 3998. The
  // count still covers all 3000 cells.
  EXPECT_EQ(selection.ranges[1999], RangeRef::single({0, 3998}));
  EXPECT_EQ(selection.active.to_a1(), "A1");
}

TEST(Replace, KeepsTheCellsStyleAndRespectsProtection) {
  model::Workbook workbook;
  model::Style percent;
  percent.num_fmt = model::make_format_code("0%");
  const std::uint32_t style = workbook.styles.intern(percent);
  model::Sheet& sheet = first_sheet(workbook);
  // The null formula pointer makes this plain text that merely begins with an equals sign.
  sheet.set_cell(0, 0, model::Cell{Value::text_from_str("=SUM("), nullptr, style});
  sheet.place_picture_in_cell(1, 0, std::make_shared<const model::CellPicture>());
  Engine engine = engine_with(std::move(workbook));

  // Replacing gives a formula that does not compile: the text stays, in the cell's style.
  EXPECT_EQ(run(engine, "edit.replace", {{"what", "SUM("}, {"with", "SUM(+"}})["replaced"], 1);
  const model::Sheet& after = *testing::active_doc(engine).workbook->sheets[0];
  EXPECT_EQ(after.cell(0, 0)->value, Value::text_from_str("=SUM(+"));
  EXPECT_EQ(after.cell(0, 0)->style, style);
  EXPECT_TRUE(after.cell_pictures.contains({1, 0}));  // offers no text, so is not matched

  // A locked cell of a protected sheet refuses the whole replacement.
  model::Workbook locked = *testing::active_doc(engine).workbook;
  // The copied workbook gets its own sheet here, so the first engine's document stays unprotected.
  // The cell's style never unlocks it.
  model::sheet_make_mut(locked.sheets[0]).protection = model::SheetProtection{};
  Engine guarded = engine_with(std::move(locked));
  const auto refused = guarded.execute("edit.replace", {{"what", "SUM"}, {"with", "X"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(testing::active_doc(guarded).workbook->sheets[0]->cell(0, 0)->value, Value::text_from_str("=SUM(+"));
}

TEST(FindWalk, ResumesAfterEachMatchAndSkipsHiddenFormulas) {
  model::Workbook workbook;
  model::Style hidden;
  hidden.protection.hidden = true;
  const std::uint32_t style = workbook.styles.intern(hidden);
  model::Sheet& sheet = first_sheet(workbook);
  sheet.put_value(0, 1, Value::text_from_str("5"));
  sheet.put_value(1, 0, Value::number(5));
  model::Cell formula = model::Cell::from_formula(model::Formula::parse("=2+3"));
  // Nothing recalculates in this test, so the formula's result is stored by hand.
  formula.value = Value::number(5);
  formula.style = style;
  sheet.set_cell(200, 0, formula);
  const FindOptions options{"5", false, false, false};
  FindWalk walk(workbook, *workbook.sheets[0], options);
  // Matches come row by row, so B1 precedes A2 although its column is further right.
  EXPECT_EQ(walk.next()->cell.to_a1(), "B1");
  EXPECT_EQ(walk.next()->cell.to_a1(), "A2");
  // Not hidden yet: the formula text "=2+3" holds no 5.
  EXPECT_FALSE(walk.next().has_value());
  first_sheet(workbook).protection = model::SheetProtection{};
  // Protection puts the style's hidden flag into effect, so A201 is now searched by its value, 5,
  // instead of its formula text, and becomes the third match.
  const std::vector<CellTextEntry> hits = collect_find_matches(workbook, *workbook.sheets[0], options);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[2].text, "5");
}

TEST(ListingRows, WatchesOnMissingSheetsOrBadAddressesAreMissing) {
  model::Workbook workbook;
  workbook.sheets.push_back(model::CowPtr<model::Sheet>(model::Sheet("Sheet2")));
  model::Sheet& second = model::sheet_make_mut(workbook.sheets[1]);
  model::Cell formula = model::Cell::from_formula(model::Formula::parse("=1/0"));
  formula.value = Value::error(core::CellError::Div0);
  second.set_cell(3, 1, formula);
  first_sheet(workbook).put_value(1, 1, Value::number(0.1));
  const auto row = [&](std::string_view text) { return watch_row(workbook, text); };
  // Sheet name and address match in any letter case, while the row repeats the reference as it was
  // typed.
  EXPECT_EQ(row("sheet2!b4"), (JsonValue{{"cell", "sheet2!b4"}, {"formula", "=1/0"}, {"value", "#DIV/0!"}}));
  EXPECT_EQ(row("B2"), (JsonValue{{"cell", "B2"}, {"formula", nullptr}, {"value", "0.1"}}));
  // An empty cell on an existing sheet shows an empty string. Null is kept for a reference that
  // cannot be resolved, as in the next two checks.
  EXPECT_EQ(row("C9"), (JsonValue{{"cell", "C9"}, {"formula", nullptr}, {"value", ""}}));
  EXPECT_EQ(row("Nope!B2"), (JsonValue{{"cell", "Nope!B2"}, {"formula", nullptr}, {"value", nullptr}}));
  EXPECT_EQ(row("Sheet1!B2x"), (JsonValue{{"cell", "Sheet1!B2x"}, {"formula", nullptr}, {"value", nullptr}}));
  EXPECT_EQ(search_match_row(workbook, 1, {0, 0}, "x"), (JsonValue{{"cell", "A1"}, {"sheet", "Sheet2"}, {"value", "x"}}));
  // No sheet has index 5, so the row is still built but its sheet name is null.
  EXPECT_EQ(search_match_row(workbook, 5, {0, 0}, "x")["sheet"], nullptr);
}

}  // namespace
}  // namespace tabulon::engine
