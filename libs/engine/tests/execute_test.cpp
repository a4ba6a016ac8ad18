/*
 * Follows commands through the engine, from the refusals before a handler runs to the records kept
 * after it. A successful edit swaps in a new workbook snapshot, puts the former one on the undo
 * list, raises the version and adds to the action log; a failed one keeps the former snapshot,
 * history and log. run reports an error as plain text, while execute returns an error object whose
 * text() is asked for. The test commands must be registered before they are used, which the
 * fixture does.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "test_commands.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;

class Execute : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensure_test_commands();
    engine.new_workbook();
  }
  Engine engine;
};

// The fixture's engine has a workbook; empty has none. test.set is stopped by the availability
// check, while test.needsSheet gets past it and fails later, so its text lacks the words about the
// command not being available.
TEST_F(Execute, RefusalTexts) {
  Engine empty;
  struct Case {
    Engine* engine;
    std::string_view id;
    JsonValue params;
    std::string_view text;
  };
  const Case kCases[] = {
      {&engine, "file.saveX", {}, "unknown command `file.saveX`"},
      {&empty, "test.set", {}, "command `test.set` is not available right now: no workbook open"},
      {&engine, "test.undoLike", {}, "command `test.undoLike` is not available right now: nothing to undo"},
      {&engine, "test.needsSheet", JsonValue{{"sheet", 7}}, "invalid parameters for `sheet`: no such sheet"},
      {&empty, "test.needsSheet", {}, "no workbook open"},
      {&engine, "test.throwInt", {}, "internal error in `test.throwInt` (the workbook was kept as it was): panic"},
      {&engine, "test.storeThenThrow", {},
       "internal error in `test.storeThenThrow` (the workbook was kept as it was): boom"},
      {&engine, "test.storeThenFail", {}, "refused after writing"},
      {&engine, "test.outOfMemory", {},
       "There isn't enough memory to run `test.outOfMemory`; the workbook was kept as it was."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id);
    auto result = c.engine->run(c.id, c.params);
    ASSERT_FALSE(result) << c.params.dump();
    EXPECT_EQ(result.error(), c.text);
  }
}

TEST_F(Execute, RefusedValuesAreQuotedByTheirFirstCharacters) {
  const std::string huge(10'000'000, 'x');
  struct Case {
    std::string_view id;
    JsonValue params;
    std::string_view starts;
  };
  // The ten-million-byte text goes in turn into a parameter value, a sheet name, a parameter name,
  // an array and the command id, since each is quoted by a different message.
  const Case kCases[] = {
      {"cell.set", JsonValue{{"cell", huge}, {"value", 1}}, "invalid parameters for `cell`: invalid cell reference `xxx"},
      {"cell.set", JsonValue{{"cell", "A1"}, {"value", 1}, {"sheet", huge}}, "invalid parameters for `sheet`: no sheet named `xxx"},
      {"cell.set", JsonValue{{"cell", "A1"}, {huge, 1}}, "unknown parameter `xxx"},
      {"cell.set", JsonValue{{"cell", JsonValue::array({huge})}}, "invalid parameters for `cell"},
      {huge, {}, "unknown command `xxx"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.starts);
    auto result = engine.run(c.id, c.params);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with(c.starts)) << result.error().substr(0, 200);
    EXPECT_LT(result.error().size(), 1'000u);
    // Matches just the first digits of the count: 10000000 fits, and so does the slightly longer
    // form of a value quoted with brackets around it.
    EXPECT_NE(result.error().find("(cut from 100000"), std::string::npos) << result.error().substr(0, 300);
  }
}

TEST_F(Execute, SuccessRecordsLogAndUndo) {
  auto result = engine.execute("test.set", JsonValue{{"value", 3}});
  ASSERT_TRUE(result);
  Document& doc = active_doc(engine);
  EXPECT_EQ(testing::number_at(doc, 0, 0, 0), 3.0);
  ASSERT_EQ(doc.undo.size(), 1u);
  EXPECT_EQ(doc.undo[0].label, "Set Value");  // every trailing ellipsis dropped
  // A new document is at version 1, so one edit makes 2.
  EXPECT_EQ(doc.version, 2u);
  EXPECT_TRUE(doc.is_dirty());
  ASSERT_EQ(engine.action_log.size(), 1u);
  EXPECT_EQ(engine.action_log[0].id, "test.set");
  EXPECT_EQ(engine.action_log[0].params, (JsonValue{{"value", 3}}));
}

TEST_F(Execute, NullParamsActAsEmptyObject) {
  ASSERT_TRUE(engine.execute("test.set", nullptr));
  EXPECT_EQ(engine.action_log.back().params, JsonValue::object());
}

// A failing or throwing handler leaves everything of the document and the engine as it
// was, and the engine stays usable.
TEST_F(Execute, FailuresLeaveNoTrace) {
  // Two edits give the undo list and the cell known contents: the attempts below pass 9, and 2
  // must still be there afterwards.
  ASSERT_TRUE(engine.execute("test.set", JsonValue{{"value", 1}}));
  ASSERT_TRUE(engine.execute("test.set", JsonValue{{"value", 2}}));
  Document& doc = active_doc(engine);
  doc.saved = doc.workbook;  // as after a save: clean
  // Filled by hand so that a failure that cleared redo would show.
  doc.redo.push_back(doc.undo.back());
  doc.selection = Selection::single({3, 3});
  for (std::string_view id : {"test.storeThenFail", "test.storeThenThrow", "test.nestedThenThrow"}) {
    SCOPED_TRACE(id);
    // Comparing addresses shows that the very same snapshot is in place, not an equal copy.
    const model::Workbook* snapshot = doc.workbook.get();
    const std::size_t undo = doc.undo.size();
    const std::size_t log = engine.action_log.size();
    EXPECT_FALSE(engine.execute(id, JsonValue{{"value", 9}}));
    EXPECT_EQ(doc.workbook.get(), snapshot);
    EXPECT_FALSE(doc.is_dirty());
    EXPECT_EQ(doc.selection, Selection::single({3, 3}));
    EXPECT_EQ(doc.undo.size(), undo);
    EXPECT_EQ(doc.redo.size(), 1u);
    EXPECT_EQ(engine.action_log.size(), log);
    EXPECT_EQ(testing::number_at(doc, 0, 0, 0), 2.0);
  }
  ASSERT_TRUE(engine.execute("test.set", JsonValue{{"value", 4}}));
  EXPECT_EQ(testing::number_at(doc, 0, 0, 0), 4.0);
  EXPECT_TRUE(doc.redo.empty());  // a new edit clears redo
}

TEST_F(Execute, CancelledCommandLeavesNoTrace) {
  ASSERT_TRUE(engine.execute("test.set", JsonValue{{"value", 1}}));
  Document& doc = active_doc(engine);
  const model::Workbook* snapshot = doc.workbook.get();
  std::atomic<bool> cancel{true};
  // The engine keeps a pointer to this local flag, and the fixture's engine outlives the test
  // body, so the pointer is cleared at the end.
  engine.recalc_budget.cancel = &cancel;
  const auto cancelled = engine.execute("test.set", JsonValue{{"value", 2}});
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().text(), "`test.set` was cancelled; the workbook was kept as it was.");
  EXPECT_EQ(doc.workbook.get(), snapshot);
  EXPECT_EQ(doc.undo.size(), 1u);
  // Once the flag is down again, commands run as before.
  cancel = false;
  ASSERT_TRUE(engine.execute("test.set", JsonValue{{"value", 3}}));
  EXPECT_EQ(testing::number_at(doc, 0, 0, 0), 3.0);
  engine.recalc_budget.cancel = nullptr;
}

TEST_F(Execute, UndoKeepsTheLastHundredSharedSnapshots) {
  std::vector<const model::Workbook*> snapshots;
  for (int i = 0; i < 101; ++i) {
    snapshots.push_back(active_doc(engine).workbook.get());
    ASSERT_TRUE(engine.execute("test.set", JsonValue{{"value", i}}));
  }
  const Document& doc = active_doc(engine);
  ASSERT_EQ(doc.undo.size(), 100u);
  // 101 edits against a limit of 100 push out the oldest snapshot, so entry 0 is the one from
  // before the second edit, snapshots[1]. Equal addresses show that undo shares the snapshots
  // rather than copying them.
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(doc.undo[i].workbook.get(), snapshots[i + 1]);
}

TEST_F(Execute, EditThatChangesNothingLeavesNoUndoStepAndTheDocumentClean) {
  ASSERT_TRUE(engine.execute("test.touchNothing", {}));
  const Document& doc = active_doc(engine);
  EXPECT_TRUE(doc.undo.empty());
  EXPECT_FALSE(doc.is_dirty());
  EXPECT_EQ(doc.version, 1u);
  EXPECT_EQ(engine.action_log.size(), 1u);  // still a step of the action log
}

TEST_F(Execute, NonUndoableCommandLeavesHistory) {
  ASSERT_TRUE(engine.execute("test.set", {}));
  Document& doc = active_doc(engine);
  // The redo entry is put there by hand; a command that is not undoable must keep it, where an
  // edit would clear it.
  doc.redo.push_back(doc.undo.back());
  ASSERT_TRUE(engine.execute("test.select", {}));
  EXPECT_EQ(doc.undo.size(), 1u);
  EXPECT_EQ(doc.redo.size(), 1u);
  EXPECT_EQ(doc.selection, Selection::single({1, 1}));
}

TEST_F(Execute, UndoEntryGoesToTheDocumentActiveAtStart) {
  // The handler switches the active document, so the first one is found again by its id.
  const std::uint64_t first = active_doc(engine).id;
  ASSERT_TRUE(engine.execute("test.setThenOpen", {}));
  EXPECT_NE(active_doc(engine).id, first);
  EXPECT_TRUE(active_doc(engine).undo.empty());
  EXPECT_EQ(engine.document_by_id(first)->undo.size(), 1u);
}

TEST_F(Execute, ActionLogDropsTheOldestHalfWhenFull) {
  engine.action_log.reserve(kActionLogLimit + 1);
  for (std::size_t i = 0; i < kActionLogLimit; ++i) {
    std::string id = std::to_string(i);
    id.insert(id.begin(), 'x');
    engine.action_log.push_back(RecordedAction{std::move(id), JsonValue::object()});
  }
  ASSERT_TRUE(engine.execute("test.set", {}));
  // The log held x0 to x9999; dropping the oldest 5,000 and adding the new command leaves 5,001,
  // with x5000 in front.
  ASSERT_EQ(engine.action_log.size(), 5'001u);
  EXPECT_EQ(engine.action_log.front().id, "x5000");
  EXPECT_EQ(engine.action_log.back().id, "test.set");
}

// A key is dropped when it ends in password, in any letter case, so password2 stays; a string
// value that reads password is no key and stays too.
TEST(ParamsForLog, PasswordsLeaveAtEveryDepthInAnyCase) {
  const JsonValue params = JsonValue::parse(R"({
    "password": "a", "oldPassword": "b", "PASSWORD": "c", "userpassword": "d", "password2": "keep",
    "opts": {"password": "e", "list": [{"sheetPassword": "f", "n": 1}], "name": "x"}
  })");
  EXPECT_EQ(params_for_log(params), JsonValue::parse(R"({
    "password2": "keep", "opts": {"list": [{"n": 1}], "name": "x"}
  })"));
  EXPECT_EQ(params_for_log(JsonValue::parse("[1, \"password\"]")), JsonValue::parse("[1, \"password\"]"));

  // Deep parameters are walked without recursion.
  const std::size_t levels = 100'000;
  const JsonValue deep = JsonValue::parse(std::string(levels, '[') + R"({"password":1,"n":2})" + std::string(levels, ']'));
  const JsonValue logged = params_for_log(deep);
  const JsonValue* inner = &logged;
  for (std::size_t i = 0; i < levels; ++i) inner = &inner->at(0);
  EXPECT_EQ(inner->dump(), R"({"n":2})");
  // The object inside the arrays is one more level, making levels + 1 in all: deeper than levels,
  // but not deeper than levels + 1.
  EXPECT_TRUE(json_nested_deeper_than(deep, levels));
  EXPECT_FALSE(json_nested_deeper_than(deep, levels + 1));
}

}  // namespace
}  // namespace tabulon::engine
