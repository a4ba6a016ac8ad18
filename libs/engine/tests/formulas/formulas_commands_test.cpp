// What the formulas module's scripts cannot see: the whole catalogue, the requests made of
// the interface, long formulas, bounded error lists and what Calculate Now does to a saved
// document.
#include <algorithm>
#include <set>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "tabulon/engine/function_catalog.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;
using testing::engine_with_workbook;

JsonValue parse(std::string_view text) { return JsonValue::parse(text); }

// Uses EXPECT, not ASSERT, because ASSERT macros return from void functions only and this one has
// a value to give back. After a failure the caller goes on with a null JsonValue. Some commands
// also succeed with null, so the recorded failure is what tells the two apart.
JsonValue run_ok(Engine& engine, std::string_view id, std::string_view params = "{}") {
  EngineResult<JsonValue> result = engine.execute(id, parse(params));
  EXPECT_TRUE(result) << id << ": " << (result ? "" : result.error().text());
  return result ? *result : JsonValue();
}

// The set drops the listing's order and any repeats, so the checks built on it speak of membership
// only.
std::set<std::string> names_of(const JsonValue& rows) {
  std::set<std::string> out;
  for (const JsonValue& row : rows) out.insert(row["name"].get<std::string>());
  return out;
}

TEST(FunctionCatalog, SortedByNameInByteOrderEachNameOnce) {
  const std::vector<CatalogRow> rows = function_catalog();
  ASSERT_GT(rows.size(), 400u);
  // is_sorted accepts equal neighbours, so a name listed twice would pass here; the set below
  // catches it.
  EXPECT_TRUE(std::ranges::is_sorted(rows, {}, &CatalogRow::name));
  std::set<std::string> seen;
  for (const CatalogRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(seen.insert(row.name).second) << "listed twice";
    EXPECT_FALSE(row.category.empty());
    EXPECT_FALSE(row.signature.empty());
    EXPECT_FALSE(row.description.empty());
  }
  // The functions the evaluator runs itself are there too.
  for (const char* name : {"IF", "LET", "LAMBDA", "OFFSET", "INDIRECT", "AREAS", "ISOMITTED", "TRIMRANGE"}) {
    EXPECT_TRUE(seen.contains(name)) << name;
  }
  // Position of a name in the listing, or the row count when it is absent, so a missing AVERAGE
  // fails the comparison below.
  const auto at = [&](std::string_view name) {
    return std::ranges::find(rows, name, &CatalogRow::name) - rows.begin();
  };
  EXPECT_LT(at("AVERAGE"), at("VLOOKUP"));
}

TEST(FunctionCatalog, ListingFiltersByCategoryAndSearch) {
  Engine engine;  // no document: the listing needs none
  const JsonValue lookup = run_ok(engine, "formulas.functions", R"({"category":"lookup"})");
  // This loop also passes on an empty listing; the names checked next make sure that rows came
  // back.
  for (const JsonValue& row : lookup) EXPECT_EQ(row["category"], "Lookup") << row.dump();
  const std::set<std::string> lookups = names_of(lookup);
  for (const char* name : {"CHOOSE", "ROW", "INDEX", "AREAS", "VLOOKUP"}) EXPECT_TRUE(lookups.contains(name)) << name;
  EXPECT_EQ(names_of(run_ok(engine, "formulas.functions", R"({"category":"LookUp"})")), lookups);

  // Neither expected name contains "hidden", so the search has to look at more of a row than its
  // name.
  const std::set<std::string> hidden = names_of(run_ok(engine, "formulas.functions", R"({"search":"hidden"})"));
  EXPECT_TRUE(hidden.contains("SUBTOTAL"));
  EXPECT_TRUE(hidden.contains("AGGREGATE"));
  EXPECT_TRUE(names_of(run_ok(engine, "formulas.functions", R"({"search":"vLook"})")).contains("VLOOKUP"));

  // An empty category is a filter that matches nothing, while an empty search below filters
  // nothing out. "Look" finds no rows either: a category must match whole, though in any letter
  // case.
  EXPECT_EQ(run_ok(engine, "formulas.functions", R"({"category":""})"), JsonValue::array());
  EXPECT_EQ(run_ok(engine, "formulas.functions", R"({"category":"Look"})"), JsonValue::array());
  EXPECT_EQ(run_ok(engine, "formulas.functions", R"({"search":""})").size(), function_catalog().size());
  EXPECT_EQ(run_ok(engine, "formulas.functions").size(), function_catalog().size());
}

TEST(InsertFunction, StartsTheFormulaOrOpensTheDialog) {
  Engine engine = engine_with_workbook();
  EXPECT_EQ(run_ok(engine, "formulas.insertFunction", R"({"name":"vlookup"})"), JsonValue());
  ASSERT_EQ(engine.ui_requests.size(), 1u);
  const auto* edit = std::get_if<BeginEditRequest>(&engine.ui_requests[0]);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text, "=VLOOKUP(");
  // Emptied so that the count of one and index 0 below belong to the second call. The edit pointer
  // dangles from here on.
  engine.ui_requests.clear();

  EXPECT_EQ(run_ok(engine, "formulas.insertFunction"), JsonValue());
  ASSERT_EQ(engine.ui_requests.size(), 1u);
  const auto* dialog = std::get_if<DialogRequest>(&engine.ui_requests[0]);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->name, "insertFunction");
  EXPECT_EQ(dialog->params, JsonValue::object());
  EXPECT_TRUE(active_doc(engine).undo.empty());

  engine.close_document(engine.active);
  // Calls execute directly, since run_ok would record the expected error as a test failure.
  EXPECT_EQ(engine.execute("formulas.insertFunction", parse("{}")).error().text(),
            "command `formulas.insertFunction` is not available right now: no workbook open");
}

TEST(AutoSum, BeginsEditingWhenAskedOrWhenNothingIsThere) {
  struct Case {
    std::string params;
    JsonValue result;
    std::string edit_text;
  };
  // A3 sits under two numbers, so only "enter":false keeps the total from being written, and the
  // formula is returned as well. C3 has no numbers to sum: the result is null and the edit starts
  // with empty parentheses.
  const Case cases[] = {
      {R"({"range":"A3","enter":false})", JsonValue{{"formula", "=SUM(A1:A2)"}}, "=SUM(A1:A2)"},
      {R"({"range":"C3"})", JsonValue(), "=SUM()"},
      {R"({"range":"C3","function":"max"})", JsonValue(), "=MAX()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    // A fresh engine for each case, so requests and undo steps from one don't count in the next.
    Engine engine = engine_with_workbook();
    run_ok(engine, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
    // Taken after the inputs are written, so the comparisons below cover autoSum alone: asking for
    // an edit must leave both the workbook and the undo history as they were.
    const WorkbookPtr before = active_doc(engine).workbook;
    const std::size_t undo = active_doc(engine).undo.size();
    EXPECT_EQ(run_ok(engine, "formulas.autoSum", c.params), c.result);
    ASSERT_EQ(engine.ui_requests.size(), 1u);
    const auto* edit = std::get_if<BeginEditRequest>(&engine.ui_requests[0]);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text, c.edit_text);
    EXPECT_TRUE(same_snapshot(active_doc(engine).workbook, before));
    EXPECT_EQ(active_doc(engine).undo.size(), undo);
  }
}

TEST(AutoSum, AWrittenTotalIsOneUndoStepAndOneLogEntry) {
  Engine engine = engine_with_workbook();
  run_ok(engine, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  const std::size_t undo = active_doc(engine).undo.size();
  const std::size_t log = engine.action_log.size();
  // Same inputs as above but without "enter":false, so the total goes straight into the cell and
  // no edit is requested.
  run_ok(engine, "formulas.autoSum", R"({"range":"A3"})");
  EXPECT_EQ(active_doc(engine).undo.size(), undo + 1);
  ASSERT_EQ(engine.action_log.size(), log + 1);
  EXPECT_EQ(engine.action_log.back().id, "formulas.autoSum");
  EXPECT_TRUE(engine.ui_requests.empty());
}

TEST(EvaluateFormula, ReportsTheLastTwoHundredStepsInWalkOrder) {
  Engine engine = engine_with_workbook();
  run_ok(engine, "cell.set", R"({"cell":"A1","value":1})");
  // 101 references and 100 additions: 201 steps, the outermost addition left out.
  std::string text = "A1";
  for (int i = 0; i < 100; ++i) text += "+A1";
  // Drops the last "+A1", three characters. Each reference is worth 1, so a sum's value is its
  // number of references: 101 for the whole text, 100 for this one.
  const std::string inner = text.substr(0, text.size() - 3);
  const JsonValue out = run_ok(engine, "formulas.evaluateFormula", JsonValue{{"formula", text}}.dump());
  ASSERT_EQ(out["steps"].size(), 200u);
  EXPECT_EQ(out["steps"][0], (JsonValue{{"expression", "A1"}, {"value", 1}}));
  EXPECT_EQ(out["steps"][199], (JsonValue{{"expression", inner}, {"value", 100}}));
  EXPECT_EQ(out["result"], 101);
  // The formula was sent without its equals sign and is reported with one.
  EXPECT_EQ(out["formula"], "=" + text);
}

TEST(ErrorChecking, StopsAtTenThousandRows) {
  Engine engine = engine_with_workbook(2);
  // 5,001 rows of two columns make 10,002 errors, two more than the limit before Sheet2 adds its
  // three.
  run_ok(engine, "range.fill", R"({"range":"A1:B5001","input":"=1/0"})");
  run_ok(engine, "range.fill", R"({"range":"Sheet2!A1:A3","input":"#N/A"})");
  const JsonValue out = run_ok(engine, "formulas.errorChecking");
  const JsonValue& errors = out["errors"];
  ASSERT_EQ(errors.size(), 10'000u);
  EXPECT_EQ(errors[0]["cell"], "A1");
  EXPECT_EQ(errors[1]["cell"], "B1");
  // Errors are listed row by row, so B1 comes second and row r, counted from 1, takes indexes
  // 2(r-1) and 2(r-1)+1. For row 5000 these are 9,998 and 9,999, which leaves out row 5001 and all
  // of Sheet2.
  EXPECT_EQ(errors[9'999]["cell"], "B5000");
  EXPECT_EQ(errors[9'999]["formula"], "=1/0");
}

TEST(CalculateNow, RecalculatesVolatileFormulasAndMarksTheDocumentChanged) {
  Engine engine = engine_with_workbook();
  // The raw string needs the ~ delimiter because RAND()" contains the )" that would otherwise end
  // it.
  run_ok(engine, "cell.set", R"~({"cell":"A1","input":"=RAND()"})~");
  Document& doc = active_doc(engine);
  // Without this the edit above could already count as unsaved, and the is_dirty check would prove
  // nothing about Calculate Now.
  doc.saved = doc.workbook;  // as just saved
  const std::size_t undo = doc.undo.size();
  const double before = testing::number_at(doc, 0, 0, 0);
  EXPECT_EQ(run_ok(engine, "formulas.calculateNow"), (JsonValue{{"cells", 1}}));
  EXPECT_NE(testing::number_at(doc, 0, 0, 0), before);
  EXPECT_TRUE(doc.is_dirty());
  // The new value marks the document changed and the command is logged, yet there is no step to
  // undo.
  EXPECT_EQ(doc.undo.size(), undo);
  EXPECT_EQ(engine.action_log.back().id, "formulas.calculateNow");
}

}  // namespace
}  // namespace tabulon::engine
