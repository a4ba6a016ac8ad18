/*
 * Checks what Engine::commit_edit does with the edit body it is given: the body writes to the
 * Txn's workbook, and the commit then either leaves the document's snapshot in place or stores a
 * new one. The tests tell the outcomes apart by snapshot pointers, the dirty flag, the selection
 * and cell values read from the active document. Setup that must not pass through a commit edits
 * the document's workbook directly with workbook_make_mut. The last test follows formula results
 * through opening, edits, a failed command and a structural change.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "test_commands.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;

// Returns the index that a cell stores as its style. The index belongs to the style table it was
// interned in, so the tests intern into the document's own workbook before the commit that uses
// it.
std::uint32_t intern_style(model::Workbook& workbook, float size, bool locked = true) {
  model::Style style;
  style.font.size = size;
  style.protection.locked = locked;
  return workbook.styles.intern(style);
}

TEST(CommitEdit, NoWorkbook) {
  Engine engine;
  auto result = engine.commit_edit(testing::put_number(0, 0, 0, 1));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "no workbook open");
}

TEST(CommitEdit, BodyErrorLeavesDocumentUnchanged) {
  Engine engine = testing::engine_with_workbook();
  Document& doc = active_doc(engine);
  const model::Workbook* before = doc.workbook.get();
  auto result = engine.commit_edit([](Txn& txn) -> EngineResult<JsonValue> {
    // The body changes a cell and the selection before it fails, so a commit that applied either
    // one early is caught by the checks below.
    model::sheet_make_mut(txn.workbook.sheets[0]).put_value(0, 0, core::Value::number(1));
    txn.selection = Selection::single({5, 5});
    return std::unexpected(EngineError::invalid_params("test", "bad"));
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(doc.workbook.get(), before);
  EXPECT_EQ(doc.selection, Selection::single({0, 0}));
  EXPECT_FALSE(doc.is_dirty());
  EXPECT_FALSE(doc.workbook->sheet(0)->cell(0, 0).has_value());
}

TEST(CommitEdit, StoresNewSnapshotSharingUntouchedSheets) {
  Engine engine = testing::engine_with_workbook(10);
  Document& doc = active_doc(engine);
  // Held as a WorkbookPtr, not a raw pointer, because the commit replaces doc.workbook and the old
  // cells are still read afterwards.
  const WorkbookPtr old = doc.workbook;
  ASSERT_TRUE(engine.commit_edit(testing::put_number(1, 3, 2, 7)));
  ASSERT_FALSE(same_snapshot(doc.workbook, old));
  EXPECT_TRUE(doc.is_dirty());
  EXPECT_EQ(testing::number_at(doc, 1, 3, 2), 7.0);
  EXPECT_FALSE(old->sheet(1)->cell(3, 2).has_value());  // the old snapshot never changes
  int shared = 0;
  // Adds one for each sheet pointer the two snapshots have in common. Only sheet 1 of the ten was
  // written, so 9 must match.
  for (std::size_t i = 0; i < 10; ++i) shared += doc.workbook->sheets[i].get() == old->sheets[i].get();
  EXPECT_EQ(shared, 9);
}

TEST(CommitEdit, NothingChangedKeepsTheSnapshotButMovesTheSelection) {
  Engine engine = testing::engine_with_workbook();
  Document& doc = active_doc(engine);
  const model::Workbook* before = doc.workbook.get();
  ASSERT_TRUE(engine.commit_edit([](Txn& txn) -> EngineResult<JsonValue> {
    // Written and written back: a private copy of the sheet with the same cells.
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[0]);
    sheet.put_value(0, 0, core::Value::number(1));
    // The sheet has its original cells again but may sit at a new address, so finding that nothing
    // changed takes a comparison of contents, not of pointers.
    sheet.remove_cell(0, 0);
    txn.selection = Selection::single({2, 2});
    return JsonValue::object();
  }));
  EXPECT_EQ(doc.workbook.get(), before);
  EXPECT_FALSE(doc.is_dirty());
  EXPECT_EQ(doc.selection, Selection::single({2, 2}));
}

TEST(CommitEdit, ProtectedLockedCellIsRefused) {
  Engine engine = testing::engine_with_workbook();
  Document& doc = active_doc(engine);
  {
    model::Workbook& wb = workbook_make_mut(doc.workbook);
    const std::uint32_t unlocked = intern_style(wb, 11.0f, false);
    model::Sheet& sheet = model::sheet_make_mut(wb.sheets[0]);
    // A default SheetProtection is enough to protect the sheet. A1 is given no style and counts as
    // locked, while B2 gets the unlocked one.
    sheet.protection = model::SheetProtection{};
    sheet.set_style_at(1, 1, unlocked);
    // Keeps saved and workbook on the same snapshot, so the setup does not leave a difference
    // between them.
    doc.saved = doc.workbook;
  }
  const model::Workbook* before = doc.workbook.get();
  auto refused = engine.commit_edit(testing::put_number(0, 0, 0, 1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(doc.workbook.get(), before);
  EXPECT_TRUE(engine.commit_edit(testing::put_number(0, 1, 1, 1)));  // unlocked cell

  auto shifted = engine.commit_edit([](Txn& txn) -> EngineResult<JsonValue> {
    model::sheet_make_mut(txn.workbook.sheets[0]).cells.shift_rows_from(0, 1);
    // The sheet is still protected and the shift touches its cells, so this flag is what asks the
    // commit to let the edit through.
    txn.skip_protection_check = true;
    txn.structural = true;
    return JsonValue::object();
  });
  EXPECT_TRUE(shifted);
}

TEST(CommitEdit, StructuralSkipsArrayCheck) {
  Engine engine = testing::engine_with_workbook();
  Document& doc = active_doc(engine);
  {
    model::Sheet& sheet = model::sheet_make_mut(workbook_make_mut(doc.workbook).sheets[0]);
    model::Formula array = model::Formula::parse("=1");
    // The array covers A1:B2 with its formula in A1. The spilled value and the spill area, keyed
    // by the anchor cell, are filled in by hand because this setup runs no recalculation.
    array.array = core::RangeRef::parse_a1("A1:B2");
    sheet.set_cell(0, 0, model::Cell{core::Value::number(1), model::share(array), 0});
    sheet.spilled_values[{1, 1}] = core::Value::number(1);
    sheet.spill_areas[{0, 0}] = *core::RangeRef::parse_a1("A1:B2");
  }
  auto refused = engine.commit_edit(testing::put_number(0, 1, 1, 5));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "You can't change part of an array.");
  // The same write to B2 that was just refused, now marked structural, must pass.
  EXPECT_TRUE(engine.commit_edit([](Txn& txn) -> EngineResult<JsonValue> {
    model::sheet_make_mut(txn.workbook.sheets[0]).put_value(1, 1, core::Value::number(5));
    txn.structural = true;
    return JsonValue::object();
  }));
}

TEST(CommitEdit, FitsRowsOfChangedCellsOnceEach) {
  Engine engine = testing::engine_with_workbook();
  Document& doc = active_doc(engine);
  std::uint32_t big = intern_style(workbook_make_mut(doc.workbook), 12.0f);
  ASSERT_TRUE(engine.commit_edit([big](Txn& txn) -> EngineResult<JsonValue> {
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[0]);
    sheet.set_cell(4, 0, model::Cell{core::Value::number(1), nullptr, big});
    sheet.set_cell(4, 1, model::Cell{core::Value::number(2), nullptr, 0});
    // Entries are sheet, row, column. Both name row 4, whose height must come from the 12-point
    // cell although the second cell has the default style.
    txn.changed.push_back({0, 4, 0});
    txn.changed.push_back({0, 4, 1});
    return JsonValue::object();
  }));
  const model::Sheet& sheet = *doc.workbook->sheet(0);
  ASSERT_TRUE(sheet.rows.contains(4));
  EXPECT_EQ(sheet.rows.at(4).size, 22.0f);
}

TEST(CommitEdit, VeryLargeEditsFitOnlyListedRows) {
  Engine engine = testing::engine_with_workbook();
  Document& doc = active_doc(engine);
  std::uint32_t big = intern_style(workbook_make_mut(doc.workbook), 12.0f);
  ASSERT_TRUE(engine.commit_edit([big](Txn& txn) -> EngineResult<JsonValue> {
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[0]);
    // The loop includes the limit itself, so it lists kMaxCellsForRowFit + 1 changed cells, one
    // more than the limit.
    for (std::uint32_t row = 0; row <= kMaxCellsForRowFit; ++row) {
      sheet.set_cell(row, 0, model::Cell{core::Value::number(1), nullptr, big});
      txn.changed.push_back({0, row, 0});
    }
    // Row 7 is listed explicitly as sheet and row. Past the limit it is the only row that gets a
    // height, though every row written holds the larger font.
    txn.rows.push_back({0, 7});
    return JsonValue::object();
  }));
  const model::Sheet& sheet = *doc.workbook->sheet(0);
  EXPECT_EQ(sheet.rows.size(), 1u);
  EXPECT_TRUE(sheet.rows.contains(7));
}

TEST(CommitEdit, ProfileLines) {
  Engine engine = testing::engine_with_workbook();
  ::setenv("TABULON_PROFILE", "", 1);
  ::testing::internal::CaptureStderr();
  // The successful commit accounts for all three expected lines: edit, recalc and rows. The
  // failing one after it must add no line that starts with "commit:".
  ASSERT_TRUE(engine.commit_edit(testing::put_number(0, 0, 0, 1)));
  auto failed = engine.commit_edit([](Txn&) -> EngineResult<JsonValue> {
    return std::unexpected(failed_error_from_str("no"));
  });
  const std::string out = ::testing::internal::GetCapturedStderr();
  ::unsetenv("TABULON_PROFILE");
  ASSERT_FALSE(failed);
  std::vector<std::string> lines;
  // Splits the captured text at newlines. A last line without one ends at out.size(), and pos then
  // moves past the end and stops the loop. Lines with another prefix are dropped, since stderr can
  // carry other output.
  for (std::size_t pos = 0; pos < out.size();) {
    std::size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(pos, end - pos);
    if (line.starts_with("commit:")) lines.push_back(line);
    pos = end + 1;
  }
  ASSERT_EQ(lines.size(), 3u) << out;
  EXPECT_TRUE(lines[0].starts_with("commit: edit ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("s, 1 changed")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("commit: + recalc ")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("commit: + rows ")) << lines[2];
}

}  // namespace
}  // namespace tabulon::engine

namespace tabulon::engine {
namespace {

// The cell starts with an empty value, so any number later read from it must have come from a
// recalculation.
model::Cell formula_cell(std::string_view text) {
  return model::Cell{core::Value{}, model::share(model::Formula::parse(text)), 0};
}

TEST(Recalculation, NewDocumentsEditsAndFailuresKeepFormulasCurrent) {
  testing::ensure_test_commands();
  model::Workbook workbook;
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[0]);
  sheet.put_value(0, 0, core::Value::number(2));    // A1
  sheet.set_cell(0, 1, formula_cell("=A1*10"));      // B1
  workbook.sheets.emplace_back(model::Sheet("Data"));
  // Reaches into the first sheet by name, giving a chain over two sheets: A1 = 2, B1 = 2 * 10 =
  // 20, and this cell 20 + 1 = 21.
  model::sheet_make_mut(workbook.sheets[1]).set_cell(0, 0, formula_cell("=Sheet1!B1+1"));
  Engine engine;
  engine.add_document(Document(std::move(workbook), std::nullopt, "Book1"));
  Document& doc = active_doc(engine);
  EXPECT_EQ(testing::number_at(doc, 0, 0, 1), 20.0);  // computed on opening
  EXPECT_EQ(testing::number_at(doc, 1, 0, 0), 21.0);

  ASSERT_TRUE(engine.execute("test.set", JsonValue{{"value", 3}}));  // incremental
  EXPECT_EQ(testing::number_at(doc, 0, 0, 1), 30.0);
  EXPECT_EQ(testing::number_at(doc, 1, 0, 0), 31.0);

  // The command stores 7 and then fails. B1 would read 70 if that value had stayed and been
  // recalculated.
  EXPECT_FALSE(engine.execute("test.storeThenThrow", JsonValue{{"value", 7}}));
  EXPECT_EQ(testing::number_at(doc, 0, 0, 1), 30.0);  // restored, not recalculated
  ASSERT_TRUE(engine.execute("test.set", JsonValue{{"value", 4}}));  // the graph still serves
  EXPECT_EQ(testing::number_at(doc, 1, 0, 0), 41.0);

  ASSERT_TRUE(engine.commit_edit([](Txn& txn) -> EngineResult<JsonValue> {  // structural: full
    // The body lists nothing in txn.changed, so the new formula gets its value through the
    // structural flag: B1 + A1 = 40 + 4 = 44.
    model::sheet_make_mut(txn.workbook.sheets[0]).set_cell(1, 1, formula_cell("=B1+A1"));
    txn.structural = true;
    return JsonValue::object();
  }));
  EXPECT_EQ(testing::number_at(doc, 0, 1, 1), 44.0);
}

}  // namespace
}  // namespace tabulon::engine
