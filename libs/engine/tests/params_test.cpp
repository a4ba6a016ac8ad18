/*
 * Checks how command parameters given as JSON turn into typed structs, and the exact texts a user
 * gets when they don't. The first tests cover the small helpers: naming a found value and cutting
 * a sheet prefix off a reference. The middle ones run SampleParams, a struct made for these tests,
 * through read_params and the key listing, then through rows registered with the engine, where the
 * key check comes ahead of the handler. The last test sends wrongly typed parameters to built-in
 * commands and checks that the workbook snapshot and the formula bar setting stay as they were.
 */
#include <gtest/gtest.h>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/params.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

JsonValue j(std::string_view text) { return JsonValue::parse(text); }

// How a value is named in a type error: what the JSON readers call it, with its text.
TEST(Params, FoundTextNamesTheValue) {
  struct Case {
    std::string_view value;
    std::string_view found;
  };
  // Numbers are named by how they are written, not by their worth: `2.0` stays floating point
  // though it is whole. Sequences and maps are named without their content, while a string keeps
  // its quotes and escapes.
  const Case kCases[] = {
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"1.5", "floating point `1.5`"},
      {"2.0", "floating point `2.0`"},
      {"1e300", "floating point `1e300`"},
      {"true", "boolean `true`"},
      {R"("x\"y")", R"(string "x\"y")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(json_found_text(j("{\"k\": " + std::string(c.value) + "}")["k"]), c.found);
  }
}

TEST(Params, SplitSheetPrefix) {
  struct Case {
    std::string_view text;
    std::optional<std::string> sheet;
    std::string_view rest;
  };
  // A bare `!` or an empty pair of quotes before it gives an empty sheet name, which is not the
  // same as nullopt, the answer for a text without any `!`. A comma does not split the text: in
  // `A1,Sheet2!B2` everything before the `!` is the sheet name.
  const Case kCases[] = {
      {"Sheet1!A1", "Sheet1", "A1"},
      {"'Q3 ''Plan'''!B2:C4", "Q3 'Plan", "B2:C4"},
      {"!A1", "", "A1"},
      {"''!A1", "", "A1"},
      {"A1", std::nullopt, "A1"},
      {"A1,Sheet2!B2", "A1,Sheet2", "B2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    SheetPrefix prefix = split_sheet_prefix(c.text);
    EXPECT_EQ(prefix.sheet, c.sheet);
    EXPECT_EQ(prefix.rest, c.rest);
  }
}

}  // namespace
}  // namespace tabulon::engine

namespace tabulon::engine {
namespace {

// A parameter struct with one member of each kind the commands use.
struct SampleParams {
  std::optional<std::string> path;
  std::optional<SheetParam> sheet;
  // The defaults here and on the next member differ from false and 0, so a test can tell a default
  // that was kept from a member that was zeroed.
  bool force = true;
  std::uint64_t steps = 1;
  // Its inner value is an optional of its own, which keeps an explicit null apart from a key that
  // is not there; the std::optional members read both as absent.
  AnyParam input;
  // The table is a function-local static: it is built on the first call and outlives the reference
  // handed out.
  static const jsonbook::RecordSpec& record_spec() {
    using P = SampleParams;
    // The order of the entries shows in results. Key listings follow it, and parameters given as
    // an array are matched by position, so `[5]` offers 5 to `path` and fails as a string.
    static const jsonbook::RecordTable table("SampleParams", {param<&P::path>("path"), param<&P::sheet>("sheet"),
                                                              param<&P::force>("force"), param<&P::steps>("steps"),
                                                              param<&P::input>("input")});
    return table.spec();
  }
};

// Success becomes the text "ok", so a case that is accepted by mistake fails the comparison with a
// readable difference instead of reaching for an error that isn't there.
std::string read_error(std::string_view params) {
  auto read = read_params<SampleParams>(JsonValue::parse(params));
  return read ? std::string("ok") : read.error().second;
}

TEST(CommandParams, NullIsAbsentAndWrongTypesAreRefused) {
  // The key `other` matches no member and read_params passes over it; refusing unknown keys is
  // left to the engine, as a later test shows.
  auto read = read_params<SampleParams>(JsonValue::parse(R"({"path": null, "force": null, "steps": null, "input": null,
                                                             "sheet": "Data", "other": [1]})"));
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->path.has_value());
  EXPECT_TRUE(read->force);
  EXPECT_EQ(read->steps, 1u);
  ASSERT_TRUE(read->input.value.has_value());  // an input of null is given, and clears
  EXPECT_TRUE(read->input.value->is_null());
  EXPECT_EQ(std::get<std::string>(read->sheet->ref), "Data");
  // Default-constructed parameters are accepted too, and here input stays absent, unlike the
  // explicit null above.
  EXPECT_FALSE(read_params<SampleParams>(JsonValue()).value().input.value.has_value());
  // A wrong JSON kind is an "invalid type", while a number of the right kind but out of range is
  // an "invalid value": -1 for steps, -2 for a sheet index. `2.0` is refused for steps because no
  // floating point number is taken as u64, even a whole one.
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {R"({"path": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"force": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"steps": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"steps": 2.0})", "invalid type: floating point `2.0`, expected u64"},
      {R"({"sheet": true})", "invalid type: boolean `true`, expected a sheet name or index"},
      {R"({"sheet": -2})", "invalid value: integer `-2`, expected a sheet name or index"},
      {R"([5])", "invalid type: integer `5`, expected a string"},
      {R"(7)", "invalid type: integer `7`, expected struct SampleParams"},
  };
  for (const auto& [params, message] : kCases) {
    SCOPED_TRACE(params);
    EXPECT_EQ(read_error(params), message);
  }
}

// The keys a struct takes, as an unknown key's error lists them: the nearest within two
// edits (a swap of neighbours is one) first, the rest in declaration order.
TEST(CommandParams, UnknownKeyListsTheKeysTaken) {
  // A difference in case costs an edit like any other, so `Input` is one away from `input`.
  // `range` and the empty key have nothing near enough and get the plain declaration order; `pth`
  // gets it too, because its nearest key is already the first.
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"pth", "`path`, `sheet`, `force`, `steps`, `input`"},
      {"step", "`steps`, `path`, `sheet`, `force`, `input`"},
      {"stpes", "`steps`, `path`, `sheet`, `force`, `input`"},
      {"Input", "`input`, `path`, `sheet`, `force`, `steps`"},
      {"sheeet", "`sheet`, `path`, `force`, `steps`, `input`"},
      {"forced", "`force`, `path`, `sheet`, `steps`, `input`"},
      {"range", "`path`, `sheet`, `force`, `steps`, `input`"},
      {"", "`path`, `sheet`, `force`, `steps`, `input`"},
  };
  for (const auto& [key, keys] : kCases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(taken_keys_text(key, SampleParams::record_spec()), "it takes " + std::string(keys));
  }
  EXPECT_EQ(taken_keys_text("x", NoParams::record_spec()), "it takes no parameters");
}

// The engine refuses an unknown key before the handler runs, for every row that names its
// struct; a row without one is left to its handler.
TEST(CommandParams, UnknownKeyIsRefusedBeforeTheHandler) {
  // Being static, it can be used by the lambda below without a capture, which lets that lambda
  // serve as a constexpr CommandHandler.
  static int runs = 0;
  constexpr CommandHandler kCount = [](Engine&, const JsonValue& params) -> EngineResult<JsonValue> {
    // This read would skip an unknown key and go on to raise the count, so a count of 0 for `pth`
    // shows that the engine stopped the command, not the handler.
    TB_TRY(const SampleParams p, read_params<SampleParams>(params));
    ++runs;
    return JsonValue(p.path.value_or(""));
  };
  // The three rows share one handler and differ in params_spec alone, so a different answer to the
  // same parameters comes from the spec.
  register_extra_commands({
      {.id = "test.keysDescribed", .label = "Keys", .run = kCount, .params_spec = &SampleParams::record_spec},
      {.id = "test.keysUndescribed", .label = "Keys", .run = kCount},
      {.id = "test.keysNone", .label = "Keys", .run = kCount, .params_spec = &NoParams::record_spec},
  });
  Engine engine = testing::engine_with_workbook();
  struct Case {
    std::string_view id;
    std::string_view params;
    std::string_view answer;  ///< the result, or the error's text
  };
  // The key check goes by name and not by value: for the row with NoParams even `path` set to null
  // is refused, though null reads as absent elsewhere. The undescribed row accepts the same `pth`
  // that the described one refuses.
  const Case kCases[] = {
      {"test.keysDescribed", R"({"path": "a", "force": false})", R"("a")"},
      {"test.keysDescribed", R"({"path": "a", "pth": "b"})",
       "unknown parameter `pth` for `test.keysDescribed`; it takes `path`, `sheet`, `force`, `steps`, `input`"},
      {"test.keysDescribed", "[5]", "invalid parameters for `test.keysDescribed`: invalid type: integer `5`, expected a string"},
      {"test.keysUndescribed", R"({"path": "a", "pth": "b"})", R"("a")"},
      {"test.keysNone", "{}", R"("")"},
      {"test.keysNone", R"({"path": null})", "unknown parameter `path` for `test.keysNone`; it takes no parameters"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    // The counter is never reset between cases, so each case compares the difference.
    const int runs_before = runs;
    auto result = engine.execute(c.id, JsonValue::parse(c.params));
    EXPECT_EQ(result ? result->dump() : result.error().text(), c.answer);
    EXPECT_EQ(runs - runs_before, result ? 1 : 0);
  }
}

}  // namespace
}  // namespace tabulon::engine

namespace tabulon::engine {
namespace {

// A parameter of the wrong type is the command's type error, whatever the command: never
// read as absent, so a switch does not toggle and a default is not taken.
TEST(CommandParams, WrongTypeFailsEveryCommand) {
  struct Case {
    std::string_view id;
    std::string_view params;
    std::string_view message;  ///< after "invalid parameters for `{id}`: "
  };
  // Nothing is converted on the way in: 1 and 0 are no booleans, "100" is no number, and a single
  // map is not taken as a list of one sort key. The last case leaves out source, yet the error is
  // the one about the type of target.
  const Case kCases[] = {
      {"view.gridlines", R"({"on": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {"view.headings", R"({"on": 1})", "invalid type: integer `1`, expected a boolean"},
      {"view.showZeros", R"({"on": "false"})", "invalid type: string \"false\", expected a boolean"},
      {"view.rightToLeft", R"({"on": [true]})", "invalid type: sequence, expected a boolean"},
      {"view.formulaBar", R"({"on": 0})", "invalid type: integer `0`, expected a boolean"},
      {"view.zoom", R"({"percent": "100"})", "invalid type: string \"100\", expected f64"},
      {"view.zoomToSelection", R"({"viewWidth": "800"})", "invalid type: string \"800\", expected f64"},
      {"view.zoomToSelection", R"({"viewHeight": true})", "invalid type: boolean `true`, expected f64"},
      {"selection.move", R"({"dr": 1, "page": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {"home.borders", R"({"preset": "all", "color": 255})", "invalid type: integer `255`, expected a string or map"},
      {"sheet.tabColor", R"({"color": true})", "invalid type: boolean `true`, expected a string or map"},
      {"data.sortAscending", R"({"column": true})", "invalid type: boolean `true`, expected a column letter or index"},
      {"data.sortDescending", R"({"column": 1.5})",
       "invalid type: floating point `1.5`, expected a column letter or index"},
      {"data.sort", R"({"keys": {"column": "A"}})", "invalid type: map, expected a sequence"},
      {"data.removeDuplicates", R"({"columns": "A"})", "invalid type: string \"A\", expected a sequence"},
      {"data.textToColumns", R"({"delimiters": ","})", "invalid type: string \",\", expected a sequence"},
      {"data.textToColumns", R"({"fixedWidths": 5})", "invalid type: integer `5`, expected a sequence"},
      {"edit.autoFill", R"({"source": 5, "target": "A1:A4"})", "invalid type: integer `5`, expected a string"},
      {"edit.autoFill", R"({"target": ["A1:A4"]})", "invalid type: sequence, expected a string"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    // A new engine for each case keeps a command that wrongly took effect from changing the
    // outcome of the next.
    Engine engine = testing::engine_with_workbook();
    // "b" above "a" is out of ascending order, so an ascending sort that ran in spite of its bad
    // parameter would have cells to move.
    ASSERT_TRUE(engine.execute("cell.set", JsonValue::parse(R"({"cell": "A1", "value": "b"})")));
    ASSERT_TRUE(engine.execute("cell.set", JsonValue::parse(R"({"cell": "A2", "value": "a"})")));
    // This setting lives in the engine's preferences and not in the workbook, so the snapshot
    // comparison below would miss a toggle.
    const bool formula_bar = engine.prefs.formula_bar;
    const WorkbookPtr before = engine.documents[0].workbook;  // held, so any change makes a new snapshot
    auto result = engine.execute(c.id, JsonValue::parse(c.params));
    if (result.has_value()) {
      // ADD_FAILURE records the failure without leaving the test; the continue then keeps error()
      // from being called on a result that holds a value.
      ADD_FAILURE() << "answered " << result->dump();
      continue;
    }
    EXPECT_EQ(result.error().text(), "invalid parameters for `" + std::string(c.id) + "`: " + std::string(c.message));
    // Comparing addresses is stricter than comparing content: even a new snapshot with equal cells
    // would fail.
    EXPECT_EQ(engine.documents[0].workbook.get(), before.get());
    EXPECT_EQ(engine.prefs.formula_bar, formula_bar);
  }
}

}  // namespace
}  // namespace tabulon::engine
