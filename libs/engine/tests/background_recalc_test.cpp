// An edit's recalculation left to a thread of its own: the edited input shows at once with the
// old results, the results replace them when stored, a cancel gives back the workbook as it
// was before the edit, and commands that read values wait for the results. A big fill is
// written by that thread too.
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;
using testing::number_at;

constexpr std::uint32_t kReaders = 2'000;

// A1 = 1 and B1:B2000 = A1 + row, recalculated; every later edit of A1 is left to a thread
// however quick (the quick wait is zero), so each test decides when it is stored.
Engine engine_with_readers() {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  sheet.put_value(0, 0, core::Value::number(1));
  for (std::uint32_t row = 0; row < kReaders; ++row)
    sheet.set_cell(row, 1, model::Cell{core::Value{}, model::share(model::Formula::parse("=$A$1+" + std::to_string(row))), 0});
  Engine engine;
  engine.add_document(Document(std::move(book), std::nullopt, "Readers"));
  engine.recalc_in_background = true;
  engine.recalc_quick_wait = std::chrono::milliseconds{0};
  return engine;
}

void set(Engine& engine, std::string_view cell, std::string_view input) {
  ASSERT_TRUE(engine.run("cell.set", JsonValue{{"cell", cell}, {"input", input}})) << cell;
}

TEST(BackgroundRecalc, InputShowsAtOnceAndResultsReplaceTheOldValues) {
  Engine engine = engine_with_readers();
  const Document& doc = active_doc(engine);
  ASSERT_EQ(number_at(doc, 0, kReaders - 1, 1), kReaders);
  set(engine, "A1", "10");
  ASSERT_TRUE(engine.background_running());
  EXPECT_EQ(number_at(doc, 0, 0, 0), 10.0);               // the input at once
  EXPECT_EQ(number_at(doc, 0, kReaders - 1, 1), kReaders);  // the readers keep their old values
  EXPECT_TRUE(engine.background_progress().has_value());
  engine.finish_background();
  EXPECT_FALSE(engine.background_running());
  EXPECT_FALSE(engine.background_progress().has_value());
  EXPECT_EQ(number_at(doc, 0, kReaders - 1, 1), kReaders + 9.0);
  // One undo step, and the graph follows the stored snapshot both ways.
  ASSERT_TRUE(engine.run("edit.undo", JsonValue::object()));
  EXPECT_EQ(number_at(doc, 0, kReaders - 1, 1), kReaders);
  set(engine, "A1", "3");
  engine.finish_background();
  EXPECT_EQ(number_at(doc, 0, 5, 1), 8.0);
}

// A recalculation that ends within the quick wait is stored before the edit returns, results
// and undo step alike (the wait is long here so that a busy machine still meets it).
TEST(BackgroundRecalc, AQuickRecalculationIsInWhenTheEditReturns) {
  Engine engine = engine_with_readers();
  engine.recalc_quick_wait = std::chrono::milliseconds{60'000};
  const Document& doc = active_doc(engine);
  set(engine, "A1", "10");
  EXPECT_FALSE(engine.background_running());
  EXPECT_EQ(number_at(doc, 0, kReaders - 1, 1), kReaders + 9.0);
  ASSERT_TRUE(engine.run("edit.undo", JsonValue::object()));
  EXPECT_EQ(number_at(doc, 0, kReaders - 1, 1), kReaders);
}

// A formula entered again as it was recalculates to what it showed: no undo step, no change.
TEST(BackgroundRecalc, AFormulaEnteredAgainAsItWasLeavesNoStep) {
  Engine engine = engine_with_readers();
  Document& doc = active_doc(engine);
  const WorkbookPtr before = doc.workbook;
  set(engine, "B2", "=$A$1+1");
  engine.finish_background();
  EXPECT_TRUE(same_snapshot(doc.workbook, before));
  EXPECT_TRUE(doc.undo.empty());
  EXPECT_FALSE(doc.is_dirty());
  EXPECT_EQ(number_at(doc, 0, 1, 1), 2.0);
  // The graph still follows the cells.
  set(engine, "A1", "10");
  engine.finish_background();
  EXPECT_EQ(number_at(doc, 0, 1, 1), 11.0);
  EXPECT_EQ(doc.undo.size(), 1u);
}

TEST(BackgroundRecalc, CancelGivesBackTheWorkbookAsItWasBeforeTheEdit) {
  Engine engine = engine_with_readers();
  Document& doc = active_doc(engine);
  set(engine, "C3", "kept");
  engine.finish_background();
  const WorkbookPtr before = doc.workbook;
  const std::size_t undo_steps = doc.undo.size();
  set(engine, "A1", "10");
  ASSERT_TRUE(engine.cancel_background());
  EXPECT_FALSE(engine.background_running());
  EXPECT_TRUE(same_snapshot(doc.workbook, before));
  EXPECT_EQ(doc.undo.size(), undo_steps);
  EXPECT_EQ(number_at(doc, 0, 0, 0), 1.0);
  EXPECT_EQ(number_at(doc, 0, kReaders - 1, 1), kReaders);
  EXPECT_FALSE(engine.cancel_background());  // nothing left to cancel
  // The graph matches the snapshot given back: the next edit recalculates every reader.
  set(engine, "A1", "5");
  engine.finish_background();
  EXPECT_EQ(number_at(doc, 0, kReaders - 1, 1), kReaders + 4.0);
}

TEST(BackgroundRecalc, SelectionMovesBesideItAndReadersWaitForIt) {
  Engine engine = engine_with_readers();
  set(engine, "A1", "10");
  ASSERT_TRUE(engine.run("selection.set", JsonValue{{"range", "D4"}}));
  EXPECT_TRUE(engine.background_running());
  EXPECT_EQ(active_doc(engine).selection.active, (core::CellRef{3, 3}));
  const auto got = engine.run("cell.get", JsonValue{{"cell", "B2000"}});
  ASSERT_TRUE(got);
  EXPECT_FALSE(engine.background_running());
  EXPECT_EQ((*got)["value"], JsonValue(kReaders + 9.0)) << got->dump();
}

// A book of one number, B1 = 7, recalculated behind its edits.
Engine engine_with_one_number() {
  model::Workbook book;
  book.sheet_mut(0)->put_value(0, 1, core::Value::number(7));  // B1
  Engine engine;
  engine.add_document(Document(std::move(book), std::nullopt, "Numbers"));
  engine.recalc_in_background = true;
  engine.recalc_quick_wait = std::chrono::milliseconds{0};
  return engine;
}

// A book without formulas has nothing to recalculate: its edits are stored as they are made,
// with their undo step, and only a formula entered is left to the thread.
TEST(BackgroundRecalc, EditsOfABookWithoutFormulasAreStoredAsTheyAreMade) {
  Engine engine = engine_with_one_number();
  const Document& doc = active_doc(engine);
  set(engine, "A1", "5");
  set(engine, "B1", "6");
  EXPECT_FALSE(engine.background_running());
  EXPECT_EQ(number_at(doc, 0, 0, 0), 5.0);
  EXPECT_EQ(number_at(doc, 0, 0, 1), 6.0);
  EXPECT_EQ(doc.undo.size(), 2u);
  set(engine, "C1", "=B1*2");
  EXPECT_TRUE(engine.background_running());
  engine.finish_background();
  EXPECT_EQ(number_at(doc, 0, 0, 2), 12.0);
  // With a formula in the book an edit of what it reads is recalculated behind again.
  set(engine, "B1", "1");
  EXPECT_TRUE(engine.background_running());
  engine.finish_background();
  EXPECT_EQ(number_at(doc, 0, 0, 2), 2.0);
  ASSERT_TRUE(engine.run("edit.undo", JsonValue::object()));
  EXPECT_EQ(number_at(doc, 0, 0, 2), 12.0);
}

// A fill of more cells than have their rows fitted is written by the thread as well: the
// window shows the sheet as it was until the filled and recalculated cells are stored together.
constexpr std::uint32_t kFillRows = 250'000;

EngineStatus fill(Engine& engine, std::string_view range) {
  TB_TRY(const JsonValue unused,
         engine.execute("range.fill", JsonValue{{"range", range}, {"input", "=$B$1+ROW()"}}));
  static_cast<void>(unused);
  return {};
}

bool filled(const Document& doc, std::uint32_t row) { return doc.workbook->sheet(0)->cell(row, 0).has_value(); }

TEST(BackgroundFill, BigFillIsWrittenBehindAndStoredAsOneStep) {
  Engine engine = engine_with_one_number();
  Document& doc = active_doc(engine);
  const WorkbookPtr before = doc.workbook;
  const std::size_t undo_steps = doc.undo.size();
  ASSERT_TRUE(fill(engine, "A1:A" + std::to_string(kFillRows)));
  ASSERT_TRUE(engine.background_running());
  // The entry shows in its cell at once; the rest of the sheet as it was while the thread writes.
  EXPECT_TRUE(filled(doc, 0));
  EXPECT_FALSE(filled(doc, 1));
  // A command that reads the cells waits for them.
  const auto got = engine.run("cell.get", JsonValue{{"cell", "A" + std::to_string(kFillRows)}});
  ASSERT_TRUE(got);
  EXPECT_FALSE(engine.background_running());
  EXPECT_EQ((*got)["value"], JsonValue(7.0 + kFillRows)) << got->dump();
  EXPECT_EQ(number_at(doc, 0, 0, 0), 8.0);
  EXPECT_EQ(doc.undo.size(), undo_steps + 1);
  // The graph knows the new formulas: an edit of B1 reaches the last of them.
  ASSERT_TRUE(engine.run("cell.set", JsonValue{{"cell", "B1"}, {"input", "1"}}));
  engine.finish_background();
  EXPECT_EQ(number_at(doc, 0, kFillRows - 1, 0), 1.0 + kFillRows);
  ASSERT_TRUE(engine.run("edit.undo", JsonValue::object()));
  ASSERT_TRUE(engine.run("edit.undo", JsonValue::object()));
  EXPECT_TRUE(same_snapshot(doc.workbook, before));
  EXPECT_FALSE(filled(doc, kFillRows - 1));
  // A new edit drops the redo steps, freed behind: the engine stays usable meanwhile.
  ASSERT_TRUE(engine.run("cell.set", JsonValue{{"cell", "C1"}, {"input", "x"}}));
  EXPECT_TRUE(doc.redo.empty());
}

TEST(BackgroundFill, CancelledFillLeavesTheSheetAsItWas) {
  Engine engine = engine_with_one_number();
  Document& doc = active_doc(engine);
  const WorkbookPtr before = doc.workbook;
  const std::size_t undo_steps = doc.undo.size();
  ASSERT_TRUE(fill(engine, "A1:A" + std::to_string(kFillRows)));
  ASSERT_TRUE(engine.cancel_background());
  EXPECT_TRUE(same_snapshot(doc.workbook, before));
  EXPECT_EQ(doc.undo.size(), undo_steps);
  EXPECT_FALSE(filled(doc, 0));
  EXPECT_FALSE(filled(doc, kFillRows - 1));
  // Nothing of the fill stays in the graph: the next fill is computed whole.
  ASSERT_TRUE(fill(engine, "A1:A" + std::to_string(kFillRows)));
  engine.finish_background();
  EXPECT_EQ(number_at(doc, 0, kFillRows - 1, 0), 7.0 + kFillRows);
}

TEST(BackgroundFill, JumpToTheDataEdgeWaitsForTheFillButStepsDoNot) {
  Engine engine = engine_with_one_number();
  ASSERT_TRUE(fill(engine, "A1:A" + std::to_string(kFillRows)));
  ASSERT_TRUE(engine.run("selection.move", JsonValue{{"dr", 1}, {"dc", 0}}));
  EXPECT_TRUE(engine.background_running());
  ASSERT_TRUE(engine.run("selection.set", JsonValue{{"range", "A1"}}));
  ASSERT_TRUE(engine.run("selection.move", JsonValue{{"dr", 1}, {"dc", 0}, {"jump", true}}));
  EXPECT_FALSE(engine.background_running());
  EXPECT_EQ(active_doc(engine).selection.active, (core::CellRef{kFillRows - 1, 0}));
}

TEST(BackgroundFill, RefusedFillOnAProtectedSheetChangesNothing) {
  Engine engine = engine_with_one_number();
  Document& doc = active_doc(engine);
  ASSERT_TRUE(engine.run("review.protectSheet", JsonValue::object()));
  const WorkbookPtr before = doc.workbook;
  const std::size_t undo_steps = doc.undo.size();
  EXPECT_FALSE(fill(engine, "A1:A" + std::to_string(kFillRows)));
  EXPECT_FALSE(engine.background_running());
  EXPECT_TRUE(same_snapshot(doc.workbook, before));
  EXPECT_EQ(doc.undo.size(), undo_steps);
}

// Without a window every command is synchronous: the fill is in when the command returns.
TEST(BackgroundFill, WithoutBackgroundTheFillIsInAtOnce) {
  Engine engine = engine_with_one_number();
  engine.recalc_in_background = false;
  ASSERT_TRUE(fill(engine, "A1:A" + std::to_string(kFillRows)));
  EXPECT_FALSE(engine.background_running());
  EXPECT_EQ(number_at(active_doc(engine), 0, kFillRows - 1, 0), 7.0 + kFillRows);
}

}  // namespace
}  // namespace tabulon::engine
