/*
 * Drives the edit commands through the engine and checks what they leave in the document: the undo
 * and redo lists, the version number, the dirty state and the workbook snapshot. The tests start
 * from a fresh engine with one workbook, push entries by entering cells, then undo and redo and
 * compare the counts and values. An undone entry moves to the redo list, so the two lists together
 * keep their total until a new edit is made. The last tests cover commands that touch no cell and
 * the order in which the edit commands are listed.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "edit_support.hpp"
#include "tabulon/engine/chords.hpp"

namespace tabulon::engine {
namespace {

using namespace edit_testing;

// A failed assertion here returns from this helper but not from the calling test, which goes on.
// The value is written as a JSON number, not as typed input.
void enter(Engine& engine, std::string_view cell, int n) {
  const std::string params = R"({"cell":")" + std::string(cell) + R"(","value":)" + std::to_string(n) + "}";
  ASSERT_TRUE(run(engine, "cell.set", params).has_value());
}

// Rows and columns count from zero, so (1, 1) is B2.
double b2(Engine& engine) { return sheet_of(engine).value_at(1, 1).as_number(); }

// Values, selections and labels of undo and redo are in scripts/edit/undo.txt.
TEST(Undo, RaisesTheVersionAndIsLogged) {
  Engine engine = engine_with_book();
  enter(engine, "B2", 1);
  // The version is read after the first entry, so the count covers the second entry and the undo
  // alone.
  const std::uint64_t version = doc(engine).version;
  enter(engine, "B2", 2);
  ASSERT_TRUE(run(engine, "edit.undo").has_value());
  EXPECT_EQ(doc(engine).version, version + 2);  // one for the entry pushed, one for the undo
  ASSERT_TRUE(run(engine, "edit.redo").has_value());
  EXPECT_EQ(b2(engine), 2);
  EXPECT_EQ(engine.action_log.back().id, "edit.redo");
}

// Three edits are made before each reading. Zero and null both count as one step, and a number
// beyond the list undoes the three that exist instead of failing.
TEST(Undo, StepsAndTheirReadings) {
  struct Case {
    const char* params;
    std::size_t undone;   ///< 0: refused with `error`
    const char* error = "";
  };
  constexpr Case kCases[] = {
      {"{}", 1}, {R"({"steps":2})", 2}, {R"({"steps":0})", 1}, {R"({"steps":null})", 1},
      {R"({"steps":99999999999})", 3}, {"null", 1},
      // A present value of another type is refused, never read as one step.
      {R"({"steps":-2})", 0, "invalid parameters for `edit.undo`: invalid value: integer `-2`, expected u64"},
      {R"({"steps":1.5})", 0, "invalid parameters for `edit.undo`: invalid type: floating point `1.5`, expected u64"},
      {R"({"steps":2.0})", 0, "invalid parameters for `edit.undo`: invalid type: floating point `2.0`, expected u64"},
      {R"({"steps":"2"})", 0, "invalid parameters for `edit.undo`: invalid type: string \"2\", expected u64"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params);
    Engine engine = engine_with_book();
    enter(engine, "A1", 1);
    ASSERT_TRUE(run(engine, "range.setValues", R"({"values":[[2]]})").has_value());
    enter(engine, "A1", 3);
    auto result = run(engine, "edit.undo", c.params);
    if (c.undone == 0) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.error);
      // A refused undo must leave all three entries where they were.
      EXPECT_EQ(doc(engine).undo.size(), 3u);
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(doc(engine).undo.size(), 3 - c.undone);
    EXPECT_EQ(doc(engine).redo.size(), c.undone);
    // The label is the oldest command undone.
    EXPECT_EQ((*result)["undone"], c.undone == 2 ? "Set Values" : "Enter Cell");
  }
}

TEST(Undo, WatchListSurvivesUndoAndRedo) {
  Engine engine = engine_with_book();
  enter(engine, "A1", 1);
  model::DefinedName watch{"_qx_watch", std::nullopt, R"("[""Sheet1!A1""]")", "", true};
  // The name is added after the cell entry, so the state that undo goes back to was recorded
  // without it. Undo has to carry the current name over, or the list would vanish along with the
  // cell value.
  workbook_make_mut(doc(engine).workbook).names.push_back(watch);
  ASSERT_TRUE(run(engine, "edit.undo").has_value());
  ASSERT_EQ(doc(engine).workbook->names.size(), 1u);
  EXPECT_EQ(doc(engine).workbook->names[0], watch);
  // The empty A1 shows that the undo really took place and that the name did not survive just
  // because nothing was restored.
  EXPECT_TRUE(sheet_of(engine).value_at(0, 0).is_empty());
  ASSERT_TRUE(run(engine, "edit.redo").has_value());
  EXPECT_EQ(doc(engine).workbook->names.size(), 1u);
}

TEST(Undo, HistoryKeepsAtMostAHundredEntries) {
  Engine engine = engine_with_book();
  // With 105 entries and room for a hundred, the five oldest are dropped. Undoing everything
  // therefore stops at the state after the fifth entry, where A1 is 5, and never reaches the empty
  // cell.
  for (int i = 1; i <= 105; ++i) enter(engine, "A1", i);
  EXPECT_EQ(doc(engine).undo.size(), kMaxUndoEntries);
  auto all = run(engine, "edit.undo", R"({"steps":500})");
  ASSERT_TRUE(all.has_value());
  EXPECT_TRUE(doc(engine).undo.empty());
  EXPECT_EQ(doc(engine).redo.size(), kMaxUndoEntries);
  EXPECT_EQ(sheet_of(engine).value_at(0, 0).as_number(), 5);  // the oldest kept state
  ASSERT_TRUE(run(engine, "edit.redo", R"({"steps":500})").has_value());
  EXPECT_EQ(doc(engine).undo.size(), kMaxUndoEntries);
  EXPECT_EQ(sheet_of(engine).value_at(0, 0).as_number(), 105);
}

// An edit whose result is the state before it leaves no undo step and no change to save; the
// same commands with a real change still do.
TEST(Undo, AnEditThatChangesNothingLeavesNoStepAndNoChange) {
  struct Case {
    const char* id;
    const char* same;     ///< parameters that give back what is there
    // Null where a row has no second half: the sorted column A1:A3 cannot be changed by sorting it
    // upwards again.
    const char* changed = nullptr;  ///< parameters that change something
  };
  constexpr Case kCases[] = {
      {"cell.set", R"({"cell":"A1","value":1})", R"({"cell":"A1","value":5})"},
      {"cell.set", R"({"cell":"C1","value":"=A1+1"})", R"({"cell":"C1","value":"=A1+2"})"},
      {"cell.set", R"({"cell":"D1","value":"words"})", R"({"cell":"D1","value":"Words"})"},
      {"range.setValues", R"({"range":"A1:A3","values":[[1],[2],[3]]})", R"({"range":"A1:A3","values":[[1],[2],[4]]})"},
      {"home.bold", R"({"range":"B1","on":true})", R"({"range":"B1","on":false})"},
      {"home.bold", R"({"range":"F1:G4","on":false})", R"({"range":"F1:G4","on":true})"},
      {"data.sortAscending", R"({"range":"A1:A3","column":"A"})"},
      {"data.sortDescending", R"({"range":"A1:A1","column":"A"})", R"({"range":"A1:A3","column":"A"})"},
      {"edit.clearContents", R"({"range":"F1:G4"})", R"({"range":"A1:A2"})"},
      {"edit.clearFormats", R"({"range":"F1:G4"})", R"({"range":"B1"})"},
      {"edit.clearAll", R"({"range":"F1:G4"})", R"({"range":"D1"})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.same);
    Engine engine = engine_with_book();
    // The table relies on this content: 1, 2, 3 in A1:A3, a formula in C1, text in D1 and bold in
    // B1. F1:G4 stays empty, so clearing it or turning bold off there changes nothing.
    ASSERT_TRUE(run(engine, "range.setValues", R"({"range":"A1:A3","values":[[1],[2],[3]]})").has_value());
    ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"C1","value":"=A1+1"})").has_value());
    ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"D1","value":"words"})").has_value());
    ASSERT_TRUE(run(engine, "home.bold", R"({"range":"B1","on":true})").has_value());
    // Marking the present workbook as saved makes the document clean, so is_dirty afterwards
    // speaks for the tested command alone and not for the setup.
    doc(engine).saved = doc(engine).workbook;
    const WorkbookPtr before = doc(engine).workbook;
    const std::size_t steps = doc(engine).undo.size();

    auto same = run(engine, c.id, c.same);
    ASSERT_TRUE(same.has_value()) << same.error();
    EXPECT_TRUE(same_snapshot(doc(engine).workbook, before));
    EXPECT_EQ(doc(engine).undo.size(), steps);
    EXPECT_FALSE(doc(engine).is_dirty());

    if (c.changed == nullptr) continue;
    auto changed = run(engine, c.id, c.changed);
    ASSERT_TRUE(changed.has_value()) << changed.error();
    EXPECT_EQ(doc(engine).undo.size(), steps + 1);
    EXPECT_TRUE(doc(engine).is_dirty());
  }
}

TEST(BeginEdit, AsksTheInterfaceAndChangesNothing) {
  Engine engine = engine_with_book();
  enter(engine, "A1", 1);
  const WorkbookPtr before = doc(engine).workbook;
  auto result = run(engine, "edit.beginEdit");
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->is_null());
  ASSERT_EQ(engine.ui_requests.size(), 1u);
  const auto* request = std::get_if<BeginEditRequest>(&engine.ui_requests[0]);
  // The request is a variant; this has to stop the test, since the pointer is null for another
  // kind and is read on the next line.
  ASSERT_NE(request, nullptr);
  EXPECT_FALSE(request->text.has_value());
  EXPECT_TRUE(same_snapshot(doc(engine).workbook, before));
  // The single entry is the one from entering A1; the command adds none.
  EXPECT_EQ(doc(engine).undo.size(), 1u);
}

TEST(ClearClipboard, NeedsAWorkbookAndReturnsNull) {
  Engine engine = engine_with_book();
  auto result = run(engine, "edit.clearClipboard");
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->is_null());
  // An engine without a workbook refuses the command before it runs, with the reason in the
  // message.
  Engine none;
  EXPECT_EQ(run(none, "edit.clearClipboard").error(),
            "command `edit.clearClipboard` is not available right now: no workbook open");
}

TEST(EditTable, RowsInListingOrder) {
  Engine engine = engine_with_book();
  const std::vector<std::string> want = {"cell.set",  "range.setValues",     "range.fill",    "edit.undo",
                                         "edit.redo", "edit.clearClipboard", "edit.beginEdit"};
  std::vector<std::string> ids;
  // The ids are gathered in the engine's own order and others are passed over, so this checks the
  // relative order of the seven and not that they stand side by side.
  for (const CommandInfo& info : engine.list_commands()) {
    if (std::ranges::find(want, info.id) != want.end()) ids.push_back(info.id);
  }
  EXPECT_EQ(ids, want);
  ASSERT_NE(command_spec_by_id("range.fill"), nullptr);
  EXPECT_EQ(command_chord_text("range.fill"), "Ctrl+Enter");
  EXPECT_EQ(command_chord_text("cell.set"), std::nullopt);
  EXPECT_FALSE(command_spec_by_id("edit.undo")->undoable);
  EXPECT_EQ(command_spec_by_id("edit.redo")->menu, std::vector<std::string_view>{"Edit"});
}

}  // namespace
}  // namespace tabulon::engine
