// What the extra module's scripts cannot show: stores as kept in names, recordings of nested
// commands, partial script runs and saves that fail.
#include <gtest/gtest.h>

#include "edit_support.hpp"
#include "cmd/extra/command_tables.hpp"
#include "helpers/hidden_store.hpp"

namespace tabulon::engine {
namespace {

using namespace edit_testing;

// Returns null when the workbook has no such name. The pointer leads into the current workbook's
// names, and a command may put another workbook in place, so look it up again after a command
// instead of keeping it.
const model::DefinedName* name_of(Engine& engine, std::string_view name) {
  return find_hidden_store(doc(engine).workbook->names, name);
}

// The store is a hidden defined name whose formula is one string literal, so the quotes of the
// JSON are doubled inside it: the value q"t is q\"t in JSON and q\""t in the formula. The password
// parameter is left out before the script is stored.
TEST(ScriptStore, KeepsCompactJsonWithQuotesDoubled) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "automate.newScript",
                  R"({"name":"a","commands":[{"command":"cell.set","params":{"cell":"A1","password":"x","value":"q\"t"}}]})")
                  .has_value());
  const model::DefinedName* store = name_of(engine, "_qx_scripts");
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->hidden);
  EXPECT_EQ(store->formula, R"("{""a"":[{""command"":""cell.set"",""params"":{""cell"":""A1"",""value"":""q\""t""}}]}")");
  EXPECT_EQ(load_hidden_store(*doc(engine).workbook, "_qx_scripts").value["a"][0]["params"]["value"], "q\"t");
}

TEST(ScriptStore, SurvivesASaveAndReopen) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "automate.newScript",
                  R"({"name":"Say \"hi\"","commands":[{"command":"cell.set","params":{"cell":"A1","value":"x"}}]})")
                  .has_value());
  ASSERT_TRUE(run(engine, "formulas.watchWindow", R"({"add":"Sheet1!A1"})").has_value());
  // Copied as text, because after file.open the active document is the reopened one, with names of
  // its own.
  const std::string formula = name_of(engine, "_qx_scripts")->formula;
  auto saved = run(engine, "file.saveBytes", R"({"format":"xlsx"})");
  ASSERT_TRUE(saved.has_value()) << saved.error();
  // The reply's base64 is passed straight back, so the names make the full trip through the xlsx
  // bytes without a file path.
  const JsonValue open{{"name", "again.xlsx"}, {"base64", (*saved)["base64"]}};
  ASSERT_TRUE(run(engine, "file.open", open.dump()).has_value());
  ASSERT_NE(name_of(engine, "_qx_scripts"), nullptr);
  EXPECT_EQ(name_of(engine, "_qx_scripts")->formula, formula);
  auto listed = run(engine, "view.macros");
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(*listed, JsonValue::parse(R"([{"name":"Say \"hi\"","steps":1}])"));
  auto watched = run(engine, "formulas.watchWindow");
  ASSERT_TRUE(watched.has_value());
  EXPECT_EQ((*watched)[0]["cell"], "Sheet1!A1");
}

TEST(ScriptStore, AnUnreadableStoreIsKeptApartWhenWrittenOver) {
  Engine engine = engine_with_book();
  model::DefinedName broken{.name = "_qx_scripts", .formula = "\"{not json\"", .hidden = true};
  workbook_make_mut(doc(engine).workbook).names.push_back(broken);
  auto listed = run(engine, "view.macros");
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(*listed, JsonValue::array());
  // Reading such a store gives an empty list without an error. Writing must not destroy it: the
  // old formula moves to a second name ending in _unreadable, the reply carries a warning, and the
  // new store starts afresh.
  auto saved = run(engine, "automate.newScript", R"({"name":"s"})");
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_TRUE(saved->contains("warning"));
  const model::DefinedName* kept = name_of(engine, "_qx_scripts_unreadable");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->formula, "\"{not json\"");
  EXPECT_EQ(load_hidden_store(*doc(engine).workbook, "_qx_scripts").value, JsonValue::parse(R"({"s":[]})"));
}

TEST(Recording, KeepsOnlyTheOutermostCommandOfANestedRun) {
  Engine engine = engine_with_book();
  // The command is a switch: the first call starts a recording, the next one stops it and saves
  // the steps, here under the given name.
  ASSERT_TRUE(run(engine, "automate.recordActions").has_value());
  ASSERT_TRUE(run(engine, "data.fromTextCsv", R"({"text":"a,b\n1,2"})").has_value());
  auto stopped = run(engine, "automate.recordActions", R"({"name":"Import"})");
  ASSERT_TRUE(stopped.has_value()) << stopped.error();
  // The import runs further commands inside itself. Recording those as well would make a replay do
  // their work twice.
  EXPECT_EQ((*stopped)["steps"], 1);
  const std::size_t sheets = doc(engine).workbook->sheets.size();
  ASSERT_TRUE(run(engine, "automate.runScript", R"({"name":"Import"})").has_value());
  EXPECT_EQ(doc(engine).workbook->sheets.size(), sheets + 1);  // imported once, not twice
}

TEST(Recording, OutlivesTheActionLogsTrim) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "automate.recordActions").has_value());
  // The entries go past the log's limit, so the next command trims it. The recording has a step
  // list of its own, which the trim does not touch; entries pushed into the log by hand are no
  // steps, which leaves cell.set as the one.
  for (int i = 0; i < 10'001; ++i) engine.action_log.push_back(RecordedAction{"view.arrangeAll", JsonValue::object()});
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","value":1})").has_value());
  auto stopped = run(engine, "automate.recordActions");
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ((*stopped)["steps"], 1);
}

TEST(Recording, AFailedSaveKeepsTheRecording) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "automate.recordActions").has_value());
  // A step nested nearly as deep as parameters may be: the script holding it is refused.
  JsonValue deep = JsonValue::object();
  // The empty object is one level and the loop adds the rest, up to kMaxParamNesting. Stored in a
  // script, the step sits inside further objects and arrays, which makes it too deep.
  for (std::size_t i = 0; i < kMaxParamNesting - 1; ++i) deep = JsonValue{{"x", std::move(deep)}};
  engine.recording->steps.push_back(RecordedAction{"test.deep", deep});
  auto refused = run(engine, "automate.recordActions");
  ASSERT_FALSE(refused.has_value());
  ASSERT_TRUE(engine.recording.has_value());
  EXPECT_EQ(engine.recording->steps.size(), 1u);
  // The refusal left the recording running with its step in place. With the deep step gone, the
  // same call succeeds and ends the recording.
  engine.recording->steps.clear();
  ASSERT_TRUE(run(engine, "automate.recordActions").has_value());
  EXPECT_FALSE(engine.recording.has_value());
}

TEST(RunScript, AFailingStepLeavesTheStepsBeforeItApplied) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "automate.newScript", R"({"name":"s","commands":[
      {"command":"cell.set","params":{"cell":"A1","value":1}},
      {"command":"cell.set","params":{"cell":"A2","value":2}},
      {"command":"cell.set","params":{"cell":"nowhere","value":3}},
      {"command":"cell.set","params":{"cell":"A4","value":4}}]})")
                  .has_value());
  // A script is not one transaction: A1 and A2 keep what the first two steps wrote, the third
  // stops the run with its own error, and the fourth is not reached, so A4 stays empty.
  auto ran = run(engine, "automate.runScript", R"({"name":"s"})");
  ASSERT_FALSE(ran.has_value());
  EXPECT_NE(ran.error().find("nowhere"), std::string::npos) << ran.error();
  EXPECT_EQ(sheet_of(engine).value_at(0, 0).as_number(), 1);
  EXPECT_EQ(sheet_of(engine).value_at(1, 0).as_number(), 2);
  EXPECT_TRUE(sheet_of(engine).value_at(3, 0).is_empty());
}

TEST(Views, PageLayoutKeepsASavedDocumentClean) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "view.pageLayout").has_value());
  EXPECT_FALSE(doc(engine).is_dirty());
  EXPECT_EQ(doc(engine).workbook->sheets[0]->view, model::ViewMode::PageLayout);
  EXPECT_TRUE(doc(engine).undo.empty());
  EXPECT_EQ(engine.action_log.back().id, "view.pageLayout");
  // The other direction: after a real edit, a view change must not make the document look saved.
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","value":1})").has_value());
  ASSERT_TRUE(run(engine, "view.normal").has_value());
  EXPECT_TRUE(doc(engine).is_dirty());
}

TEST(Windows, ANewWindowCarriesThePathAndStartsClean) {
  Engine engine = engine_with_book();
  engine.new_workbook();
  engine.new_workbook();
  // Three documents are open now, indexes 0 to 2, and the path goes to the last, so the new window
  // gets index 3. The cell edit below makes the source dirty, which the new window does not take
  // over.
  doc(engine).path = "/tmp/Report.xlsx";
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","value":1})").has_value());
  auto made = run(engine, "view.newWindow");
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(*made, JsonValue::parse(R"({"index":3})"));
  EXPECT_EQ(doc(engine).name, "Report.xlsx:2");
  EXPECT_EQ(doc(engine).display_name(), "Report.xlsx");
  EXPECT_FALSE(doc(engine).is_dirty());
  // Switch Windows tells the two windows of the file apart.
  const auto rows = run(engine, "view.switchWindows");
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ((*rows)[2]["title"], "Report.xlsx");
  EXPECT_EQ((*rows)[3]["title"], "Report.xlsx:2");
  // Closing a window moves the hidden marks of those after it.
  engine.windows.hidden = {1, 3};
  engine.close_document(1);
  // The mark of the closed window 1 goes, and 3 becomes 2.
  EXPECT_EQ(engine.windows.hidden, std::vector<std::size_t>{2});
}

TEST(CommandTables, ListTheirIdsOnceInOrderAndTheirRowsAsRegistered) {
  std::vector<std::string_view> all;
  const std::span<const std::string_view> lists[] = {insert::command_ids(), draw::command_ids(), extra::command_ids()};
  const std::vector<CommandSpec> rows[] = {insert::commands(), draw::commands(), extra::commands()};
  // Adding or removing an id in a table means changing its count here.
  EXPECT_EQ(lists[0].size(), 39u);
  EXPECT_EQ(lists[1].size(), 5u);
  EXPECT_EQ(lists[2].size(), 57u);
  for (std::size_t t = 0; t < 3; ++t) {
    std::vector<std::string_view> present;
    for (const std::string_view id : lists[t]) {
      // Counting before the push catches an id repeated within its own table as well as one shared
      // with an earlier table.
      EXPECT_EQ(std::ranges::count(all, id), 0) << id;
      all.push_back(id);
      if (command_spec_by_id(id) != nullptr) present.push_back(id);
    }
    ASSERT_EQ(rows[t].size(), present.size());
    for (std::size_t i = 0; i < present.size(); ++i) EXPECT_EQ(rows[t][i].id, present[i]);
  }
  // Without a document only the window list, add-ins and the category listings are available.
  Engine engine;
  const std::vector<std::string_view> always = {
      "view.switchWindows", "home.addIns",      "formulas.financial",       "formulas.logical", "formulas.text",
      "formulas.dateTime",  "formulas.mathTrig", "formulas.lookupReference", "formulas.moreFunctions"};
  for (const auto& table : rows) {
    for (const CommandSpec& spec : table) {
      // A null enabled means the command has no condition. The comparison works both ways: it
      // fails for a command wrongly available and for one of the list wrongly refused.
      const bool available = spec.enabled == nullptr || spec.enabled(engine).has_value();
      EXPECT_EQ(available, std::ranges::count(always, spec.id) == 1) << spec.id;
    }
  }
}

// The command listing shows the three listings' rows together, one listing after the other,
// each in its own order; every other command keeps its registry place around them.
TEST(CommandTables, TheCommandListingFollowsThem) {
  std::vector<std::string_view> expected;
  for (const std::span<const std::string_view> ids : {insert::command_ids(), draw::command_ids(), extra::command_ids()}) {
    for (const std::string_view id : ids) {
      if (command_spec_by_id(id) != nullptr) expected.push_back(id);
    }
  }
  // The three tables list 39 + 5 + 57 = 101 ids; the lower bound leaves room for some without a
  // registered command.
  ASSERT_GT(expected.size(), 90u);
  const Engine engine;
  std::vector<std::string> listed;
  for (const CommandInfo& info : engine.list_commands()) listed.push_back(info.id);
  const auto first = std::ranges::find(listed, expected.front());
  ASSERT_NE(first, listed.end());
  // Must come before the block is built: with fewer entries left, first + expected.size() would
  // run past the end.
  ASSERT_GE(listed.end() - first, static_cast<std::ptrdiff_t>(expected.size()));
  const std::vector<std::string_view> block(first, first + static_cast<std::ptrdiff_t>(expected.size()));
  EXPECT_EQ(block, expected);
  // Where one listing ends the next begins.
  const auto after = [&](std::string_view id) {
    const auto at = std::ranges::find(listed, id);
    return at == listed.end() || at + 1 == listed.end() ? std::string() : *(at + 1);
  };
  EXPECT_EQ(after("home.manageRules"), "draw.pen");
  EXPECT_EQ(after("draw.inkToShape"), "chart.addElement");
  EXPECT_EQ(after("insert.table"), "home.formatAsTable");
  // The rest keep the registry's order, and nothing is listed twice or left out.
  std::vector<std::string_view> others;
  for (const CommandSpec& spec : all_commands()) {
    if (std::ranges::count(expected, spec.id) == 0) others.push_back(spec.id);
  }
  std::vector<std::string_view> listed_others;
  for (const std::string& id : listed) {
    if (std::ranges::count(expected, id) == 0 && command_spec_by_id(id) != nullptr &&
        std::ranges::count(others, id) == 1)
      listed_others.push_back(id);
  }
  EXPECT_EQ(listed_others, others);
  // The filter above passes over an entry the registry does not know; such an entry would show
  // here as a size that differs.
  EXPECT_EQ(listed.size(), all_commands().size());
}

}  // namespace
}  // namespace tabulon::engine
