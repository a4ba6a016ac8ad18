// The tool catalogue, argument validation, and what each tool sends and answers.
#include "tabulon/mcp/tools.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fake_backend.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/mcp/server.hpp"
#include "tool_rows.hpp"

namespace tabulon::mcp {
namespace {

using testing::FakeBackend;

// Streams the whole file into memory before parsing. A path that does not open is not checked
// here: parse is then handed an empty text.
JsonValue read_json_file(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return JsonValue::parse(text.str());
}

// The whole table is compared with the stored JSON, so a changed description, a new argument or a
// moved tool fails here until the golden file is changed to match.
TEST(ToolCatalogue, EqualsTheGoldenFile) {
  const JsonValue golden =
      read_json_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/tools_list.json");
  // The table is a bare array; wrapping it under `tools` gives it the shape of the golden file.
  EXPECT_EQ(JsonValue({{"tools", mcp_tool_table()}}), golden);
}

// Checks the rules that hold for every entry, which a golden file alone would not explain: closed
// object schemas, matching titles and hints that say what a tool may change.
TEST(ToolCatalogue, Shape) {
  const JsonValue tools = mcp_tool_table();
  // Asserted rather than expected, because front() and back() below need a table that is not
  // empty. The first and last names pin the ends of the order.
  ASSERT_EQ(tools.size(), 21U);
  EXPECT_EQ(tools.front()["name"], "execute_command");
  EXPECT_EQ(tools.back()["name"], "list_functions");
  std::vector<std::string> read_only;
  std::vector<std::string> destructive;
  for (const JsonValue& tool : tools) {
    SCOPED_TRACE(tool["name"].get<std::string>());
    const JsonValue& schema = tool["inputSchema"];
    EXPECT_EQ(schema["type"], "object");
    EXPECT_EQ(schema["additionalProperties"], false);
    // A schema may leave `required` out, but one that has it must name at least one argument.
    if (schema.contains("required")) {
      EXPECT_FALSE(schema["required"].empty());
    }
    // The title stands both on the tool and in its annotations, and the two must stay the same.
    EXPECT_EQ(tool["annotations"]["title"], tool["title"]);
    EXPECT_EQ(tool["annotations"]["openWorldHint"], false);
    // Names are gathered in catalogue order and the lists below are compared in order, so moving a
    // tool can fail this test even when its hints are unchanged. A tool may be on neither list, as
    // `select` and `filter` are.
    if (tool["annotations"]["readOnlyHint"] == true) read_only.push_back(tool["name"]);
    if (tool["annotations"]["destructiveHint"] == true) destructive.push_back(tool["name"]);
  }
  // A tool that writes a file or can overwrite what the workbook holds says so.
  EXPECT_EQ(read_only,
            (std::vector<std::string>{"list_commands", "inspect_workbook", "read_range", "get_cell",
                                      "evaluate_formula", "list_functions"}));
  EXPECT_EQ(destructive, (std::vector<std::string>{"execute_command", "write_range", "set_cell",
                                                   "format_range", "create_table", "sort_range", "save_workbook",
                                                   "undo", "redo", "screenshot"}));
}

// Tools that pass arguments to a command take their types from its parameter description:
// every such argument is a parameter of the command, and a type the tool states itself
// is one the command takes.
TEST(ToolCatalogue, AgreesWithTheCommandsParameters) {
  namespace kind = jsonbook::json_kind;
  // Maps each schema type name to the bits of the kinds a command parameter may take. "number"
  // carries two bits, so it agrees with a parameter that takes integers, fractions or both.
  const std::pair<std::string_view, std::uint8_t> kKinds[] = {
      {"string", kind::kString},   {"number", kind::kNumber | kind::kInteger},
      {"integer", kind::kInteger}, {"boolean", kind::kBoolean},
      {"array", kind::kArray},     {"object", kind::kObject}};
  // Counts the tools really compared, because the loop skips tools silently and could otherwise
  // pass without checking anything.
  int described = 0;
  for (const JsonValue& tool : mcp_tool_table()) {
    const std::string name = tool["name"];
    const std::string_view command = parameters_command(name);
    // A tool with no command behind it gives an empty name and so a null spec. It is skipped, as
    // is a command that is not registered or has no parameter description.
    const engine::CommandSpec* spec =
        command.empty() ? nullptr : engine::command_spec_by_id(command);
    if (spec == nullptr || spec->params_spec == nullptr) continue;
    ++described;
    const jsonbook::RecordSpec& params = spec->params_spec();
    for (const auto& [key, property] : tool["inputSchema"]["properties"].items()) {
      SCOPED_TRACE(name + " " + key);
      // Arguments the tool handles itself have no counterpart in the command and are exempt.
      if (is_tool_own_argument(name, key)) continue;
      // match() gives an index into `fields`; one outside it means the command has no such key.
      // The assertion has to stop the test there, since the index is used below.
      const std::size_t at = params.keys->match(key);
      ASSERT_LT(at, params.fields.size()) << "not a parameter of " << command;
      const JsonValue named = schema_types(property);
      // schema_types may give one name or an array of names. A single "boolean" becomes
      // ["boolean"], so one loop serves both.
      const JsonValue types = named.is_array() ? named : JsonValue::array({named});
      for (const JsonValue& type : types) {
        // Looks the name up by the first member of each pair. A type name missing from the table
        // ends the test before `found` is dereferenced.
        const auto found = std::ranges::find(kKinds, type.get<std::string>(),
                                             &std::pair<std::string_view, std::uint8_t>::first);
        ASSERT_NE(found, std::end(kKinds));
        // One shared bit is enough: "number" (two bits) against a parameter that takes only
        // integers leaves kInteger set and passes. Each type of a union is checked on its own, so
        // ["string","number"] needs a parameter that takes both.
        EXPECT_NE(params.fields[at].shape.kinds & found->second, 0) << type;
      }
    }
  }
  // At least undo, redo, set_cell, get_cell, write_range, new_workbook, open_workbook,
  // list_functions, read_range, evaluate_formula and save_workbook; the others join as their
  // commands arrive.
  EXPECT_GE(described, 11);
}

// Runs the validator alone, without a backend, and compares whole messages, so their wording and
// the argument paths in them are part of what is tested.
TEST(ToolValidation, Messages) {
  struct Case {
    std::string_view tool;
    std::string_view arguments;
    std::string_view message;  // empty: valid
  };
  // Some rows fix an order or an edge. With both a missing and an unknown argument, the missing
  // one is reported. A null counts as missing for the required `input`, but as a wrong type for
  // the optional `range`. Nested faults carry their path, as in `keys[1].order`. A value that fits
  // no alternative by its shape, such as 7 for a sort key, is answered with the schema's
  // description. An empty `keys` passes here and is refused only by the call itself, as the
  // SortKeys test shows.
  const Case kCases[] = {
      {"inspect_workbook", "{}", ""},
      {"inspect_workbook", R"~({"x":1})~", "inspect_workbook: unknown argument `x`"},
      {"set_cell", R"~({"cell":"A1","input":null})~",
       "set_cell: missing required argument `input`"},
      {"set_cell", R"~({"input":1,"extra":2})~", "set_cell: missing required argument `cell`"},
      {"set_cell", R"~({"cell":"A1","input":[1]})~",
       R"~(set_cell: argument `input` must be of type ["string","number","boolean"])~"},
      {"read_range", R"~({"sheet":1,"formulas":"x"})~",
       R"~(read_range: argument `formulas` must be of type "boolean")~"},
      {"read_range", R"~({"range":null})~",
       R"~(read_range: argument `range` must be of type "string")~"},
      {"undo", R"~({"steps":1.5})~", R"~(undo: argument `steps` must be of type "integer")~"},
      {"undo", R"~({"steps":2.0})~", ""},
      {"undo", R"~({"steps":-3})~", "undo: argument `steps` must be at least 0"},
      {"redo", R"~({"steps":0})~", ""},
      {"format_range", R"~({"range":"A1","fontSize":410})~",
       "format_range: argument `fontSize` must be at most 409"},
      {"format_range", R"~({"range":"A1","fontSize":0.5})~",
       "format_range: argument `fontSize` must be at least 1"},
      {"format_range", R"~({"range":"A1","horizontalAlign":"middle"})~",
       R"~(format_range: `horizontalAlign` must be one of ["left","center","right","justify"], not `middle`)~"},
      {"format_range", R"~({"range":"A1","borders":{"preset":"all","width":2}})~",
       "format_range: unknown argument `borders.width`"},
      {"format_range", R"~({"range":"A1","borders":[1]})~",
       R"~(format_range: argument `borders` does not match the schema: "A border preset name, or {preset, style?, color?}")~"},
      {"format_range", R"~({"range":"A1","borders":"diagonalUp"})~", ""},
      {"format_range", R"~({"range":"A1","borders":{"preset":"all","style":"thin"}})~", ""},
      {"sort_range", R"~({"keys":["B",{"column":"C","order":"desc"}]})~", ""},
      {"sort_range", R"~({"keys":[]})~", ""},
      {"sort_range", R"~({"keys":[{"column":"B","dir":"up"}]})~",
       "sort_range: unknown argument `keys[0].dir`"},
      {"sort_range", R"~({"keys":["A",{"column":"B","order":"descending"}]})~",
       R"~(sort_range: `keys[1].order` must be one of ["asc","desc"], not `descending`)~"},
      {"sort_range", R"~({"keys":[{"order":"asc"}]})~",
       "sort_range: missing required argument `keys[0].column`"},
      {"sort_range", R"~({"keys":[7]})~",
       R"~(sort_range: argument `keys` does not match the schema: "Sort levels, most significant first")~"},
      {"execute_command", R"~({"command":"x","params":null})~",
       R"~(execute_command: argument `params` must be of type "object")~"},
      {"foo", "{}", "unknown tool `foo`"},
      {"undo", "[]", "tool arguments must be an object"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    const auto valid = validate_tool_arguments(c.tool, JsonValue::parse(c.arguments));
    if (c.message.empty()) {
      // The streamed error() is evaluated only when the expectation fails, that is, when there is
      // an error to read.
      EXPECT_TRUE(valid.has_value()) << valid.error();
    } else {
      // Asserted, because error() may be read only from a result that holds no value.
      ASSERT_FALSE(valid.has_value());
      EXPECT_EQ(valid.error(), c.message);
    }
  }
}

// Tests the two matching helpers directly, including schemas that the catalogue rows do not reach.
TEST(ToolValidation, TypeNames) {
  EXPECT_TRUE(type_matches("integer", JsonValue::parse("2")));
  // This is 2^64 - 1, the largest unsigned 64-bit value. It does not fit a signed 64-bit integer
  // but still has to count as one.
  EXPECT_TRUE(type_matches("integer", JsonValue::parse("18446744073709551615")));
  // An integral number is an integer however it is spelt.
  EXPECT_TRUE(type_matches("integer", JsonValue::parse("2e0")));
  EXPECT_TRUE(type_matches("integer", JsonValue::parse("2.0")));
  EXPECT_FALSE(type_matches("integer", JsonValue::parse("2.5")));
  // 1e300 has no fraction either, but lies far outside the 64-bit range and is not taken as an
  // integer.
  EXPECT_FALSE(type_matches("integer", JsonValue::parse("1e300")));
  EXPECT_TRUE(type_matches("number", JsonValue::parse("2e0")));
  // A type name the matcher does not know puts no limit on the value.
  EXPECT_TRUE(type_matches("whatever", JsonValue::parse("[]")));
  // With no alternatives to fit, an empty `oneOf` accepts nothing, and an empty `enum` likewise.
  EXPECT_FALSE(schema_matches(JsonValue::parse(R"~({"oneOf":[]})~"), 1));
  EXPECT_FALSE(schema_matches(JsonValue::parse(R"~({"enum":[]})~"), 1));
  // A property the schema does not declare fails the match even though `additionalProperties` is
  // not given.
  EXPECT_FALSE(schema_matches(JsonValue::parse(R"~({"type":"object","properties":{}})~"),
                              JsonValue{{"a", 1}}));
}

// Each test gets a new fixture, and with it a backend with no recorded calls and no queued
// answers.
class ToolCallTest : public ::testing::Test {
 protected:
  // Goes straight to mcp_call_tool without validate_tool_arguments, so an error seen through here
  // comes from the tool's own checks or from the backend.
  ToolResult call(std::string_view tool, std::string_view arguments) {
    return mcp_call_tool(backend_, tool, JsonValue::parse(arguments));
  }
  // Renders a recorded call as its method, a space and its parameters. Keys come out sorted by
  // name, so expected strings list `header` before `range` whatever order the arguments had. at()
  // throws if fewer calls were made.
  std::string sent(std::size_t index) const {
    return backend_.calls.at(index).method + " " + backend_.calls.at(index).params.dump();
  }
  // Tests queue replies in `answers`, used in order, and read requests from `calls`. With nothing
  // queued a call still succeeds, which the tests that look only at requests rely on.
  FakeBackend backend_;
};

TEST_F(ToolCallTest, ThinToolsCopyTheirArguments) {
  struct Case {
    std::string_view tool;
    std::string_view arguments;
    std::string_view sent;
  };
  // Most rows copy arguments unchanged; a few show what a tool adds. `read_range` sends `dates` as
  // true, `evaluate_formula` puts "=" before "1+1", `execute_command` fills in empty `params`, and
  // null arguments count as an empty object.
  const Case kCases[] = {
      {"undo", R"~({"steps":2})~",
       R"~(engine.execute {"command":"edit.undo","params":{"steps":2}})~"},
      {"select", R"~({"range":"A1:B2"})~",
       R"~(engine.execute {"command":"selection.set","params":{"range":"A1:B2"}})~"},
      {"set_cell", R"~({"cell":"A1","input":5})~",
       R"~(engine.execute {"command":"cell.set","params":{"cell":"A1","input":5}})~"},
      {"write_range", R"~({"range":"A1","values":[[1]]})~",
       R"~(engine.execute {"command":"range.setValues","params":{"range":"A1","values":[[1]]}})~"},
      {"create_table", R"~({"range":"A1:B3","header":false})~",
       R"~(engine.execute {"command":"insert.table","params":{"header":false,"range":"A1:B3"}})~"},
      {"list_functions", R"~({"search":"sum"})~",
       R"~(engine.execute {"command":"formulas.functions","params":{"search":"sum"}})~"},
      {"list_commands", "{}", "engine.commands {}"},
      {"read_range", R"~({"range":"A1","formatted":true})~",
       R"~(sheet.read {"dates":true,"formatted":true,"range":"A1"})~"},
      {"inspect_workbook", "null", "document.inspect {}"},
      {"evaluate_formula", R"~({"formula":"1+1","cell":"B2"})~",
       R"~(engine.execute {"command":"formulas.evaluate","params":{"cell":"B2","formula":"=1+1"}})~"},
      {"execute_command", R"~({"command":"home.bold"})~",
       R"~(engine.execute {"command":"home.bold","params":{}})~"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tool);
    // Calls pile up across cases, so they are cleared to keep index 0 for the current one.
    backend_.calls.clear();
    const ToolResult result = call(c.tool, c.arguments);
    EXPECT_FALSE(result.is_error) << result.text;
    ASSERT_EQ(backend_.calls.size(), 1U);
    EXPECT_EQ(sent(0), c.sent);
  }
}

TEST_F(ToolCallTest, Wrapping) {
  // A string answer is written as JSON, so its quotes are kept and appear escaped inside the text.
  backend_.answers.push_back(JsonValue("plain"));
  EXPECT_EQ(call("get_cell", R"~({"cell":"A1"})~").to_json().dump(),
            R"~({"content":[{"text":"\"plain\"","type":"text"}],"isError":false})~");
  // A backend error becomes a normal result with `isError` set, and the tool's name is put before
  // the message.
  backend_.answers.push_back(std::unexpected(std::string("unknown command `x.y`")));
  EXPECT_EQ(
      call("execute_command", R"~({"command":"x.y"})~").to_json().dump(),
      R"~({"content":[{"text":"execute_command: unknown command `x.y`","type":"text"}],"isError":true})~");
  // The answer 2.0 has to be printed as 2, and the empty formula still gets its "=".
  backend_.answers.push_back(JsonValue(2.0));
  const ToolResult evaluated = call("evaluate_formula", R"~({"formula":""})~");
  // One line, integral numbers without a fraction.
  EXPECT_EQ(evaluated.text, R"~({"formula":"=","result":2})~");
  // A tool with an output schema sends its value as structured content too.
  EXPECT_EQ(json_compact(evaluated.to_json()),
            R"~({"content":[{"text":"{\"formula\":\"=\",\"result\":2}","type":"text"}],)~"
            R"~("isError":false,"structuredContent":{"formula":"=","result":2}})~");
  EXPECT_TRUE(call("undo", "{}").structured.is_null());
  // Arguments that are not an object are refused without the tool's name in front, unlike the
  // error for `params` below.
  EXPECT_EQ(call("undo", "[1]").text, "tool arguments must be a JSON object");
  EXPECT_EQ(call("execute_command", R"~({"command":"x","params":5})~").text,
            "execute_command: `params` must be an object");
}

TEST_F(ToolCallTest, Screenshot) {
  // The fake backend starts without a UI, so the tool must refuse before it sends anything.
  const ToolResult headless = call("screenshot", "{}");
  EXPECT_TRUE(headless.is_error);
  EXPECT_TRUE(headless.text.starts_with("screenshot: no UI in headless mode")) << headless.text;
  EXPECT_TRUE(backend_.calls.empty());
  backend_.ui = true;
  // With a path the window saves the file; without one the image comes in the reply.
  call("screenshot", R"~({"path":"/tmp/x.png"})~");
  EXPECT_EQ(sent(0), R"~(ui.screenshot {"path":"/tmp/x.png"})~");
  // The image data is taken out of the text part and sent as a part of its own; the other fields
  // stay as text.
  backend_.answers.push_back(JsonValue::parse(R"~({"base64":"iVBORw0K","height":2,"width":3})~"));
  EXPECT_EQ(json_compact(call("screenshot", "{}").to_json()),
            R"~({"content":[{"text":"{\"height\":2,\"width\":3}","type":"text"},)~"
            R"~({"data":"iVBORw0K","mimeType":"image/png","type":"image"}],"isError":false})~");
  // Index 1, because the call with a path above is still recorded.
  EXPECT_EQ(sent(1), "ui.screenshot {}");
  // Without a path or `base64` there is no image to return, so a successful reply still ends in an
  // error message.
  backend_.answers.push_back(JsonValue::parse(R"~({"height":2,"width":3})~"));
  EXPECT_EQ(call("screenshot", "{}").text, "screenshot: the window sent no image");
  // Saved and shown: the file the window wrote is read back.
  const std::filesystem::path saved =
      std::filesystem::temp_directory_path() / "tabulon-shot-test.png";
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the tool reads them.
  std::ofstream(saved, std::ios::binary) << "PNG";
  backend_.answers.push_back(JsonValue{{"path", saved.string()}});
  const ToolResult both =
      call("screenshot", (JsonValue{{"path", saved.string()}, {"inline", true}}).dump());
  // The three bytes of "PNG" encode to exactly four base64 characters, UE5H, without padding. The
  // queued answer holds only the path, so the image must come from the file.
  EXPECT_EQ(both.image_png, "UE5H");
  EXPECT_EQ(both.text, JsonValue({{"path", saved.string()}}).dump());
  std::filesystem::remove(saved);
}

TEST_F(ToolCallTest, SortKeys) {
  // String keys are split into column and order, and the order word is matched without regard to
  // case while the column keeps its own: "b DESCENDING" gives `b` and desc. A missing or other
  // word gives asc, as "C" and "B down" show, and a blank string gives an empty column.
  call("sort_range",
       R"~({"keys":["B desc","C","b DESCENDING","B down"," ",{"column":"B"}],"header":true})~");
  EXPECT_EQ(
      sent(0),
      R"~(engine.execute {"command":"data.sort","params":{"header":true,"keys":[{"column":"B","order":"desc"},)~"
      R"~({"column":"C","order":"asc"},{"column":"b","order":"desc"},{"column":"B","order":"asc"},)~"
      R"~({"column":"","order":"asc"},{"column":"B","order":"asc"}]}})~");
  EXPECT_EQ(call("sort_range", R"~({"keys":[5]})~").text,
            "sort_range: each sort key is a column letter or {column, order}");
  EXPECT_EQ(call("sort_range", R"~({"keys":[]})~").text,
            "sort_range: `keys` needs at least one sort level");
  EXPECT_EQ(call("sort_range", "{}").text, "sort_range: `keys` must be an array");
  // Still the one call from the top of the test: none of the three refused key lists reached the
  // backend.
  EXPECT_EQ(backend_.calls.size(), 1U);
}

TEST_F(ToolCallTest, FormatRange) {
  EXPECT_EQ(call("format_range", R"~({"range":"A1"})~").text,
            "format_range: nothing to apply: give at least one of bold, italic, underline, "
            "fontName, fontSize, "
            "fontColor, fillColor, numberFormat, horizontalAlign, wrapText, borders");
  // `bold` is valid, but the alignment is checked before anything is sent, so a bad value does not
  // leave the range half formatted.
  EXPECT_EQ(call("format_range", R"~({"range":"A1","bold":true,"horizontalAlign":"middle"})~").text,
            "format_range: horizontalAlign `middle` must be left, center, right or justify");
  EXPECT_TRUE(backend_.calls.empty());

  // One tool call becomes one command per property, sent in the tool's fixed order and not in that
  // of the arguments: `bold` is given after `wrapText` but goes first.
  const ToolResult all =
      call("format_range",
           R"~({"range":"A1:B2","wrapText":false,"horizontalAlign":"center","fontSize":12,)~"
           R"~("bold":true,"borders":{"preset":"all","range":"Z9"},"numberFormat":"0%"})~");
  EXPECT_EQ(all.text,
            R"~({"applied":["home.bold","home.fontSize","home.numberFormat","home.alignCenter",)~"
            R"~("home.wrapText","home.borders"],"range":"A1:B2"})~");
  // Asserted, because the calls at 1, 3 and 5 are read by position below.
  ASSERT_EQ(backend_.calls.size(), 6U);
  EXPECT_EQ(
      sent(1),
      R"~(engine.execute {"command":"home.fontSize","params":{"range":"A1:B2","size":12.0}})~");
  // The alignment asked for is turned on, never toggled off.
  EXPECT_EQ(
      sent(3),
      R"~(engine.execute {"command":"home.alignCenter","params":{"on":true,"range":"A1:B2"}})~");
  // The `range` inside `borders` is replaced by the tool's own: A1:B2 is sent, not Z9.
  EXPECT_EQ(
      sent(5),
      R"~(engine.execute {"command":"home.borders","params":{"preset":"all","range":"A1:B2"}})~");

  backend_.calls.clear();
  // The first command succeeds and the second fails. The message must then name what was already
  // applied, since that is not rolled back.
  backend_.answers = {JsonValue(nullptr),
                      std::unexpected(std::string("unknown command `home.italic`"))};
  EXPECT_EQ(
      call("format_range", R"~({"range":"A1","bold":true,"italic":true,"underline":true})~").text,
      "format_range: home.italic: unknown command `home.italic` (applied before the failure: "
      "[\"home.bold\"])");
  // `underline` is never sent: the first failure ends the sequence.
  EXPECT_EQ(backend_.calls.size(), 2U);
}

TEST_F(ToolCallTest, SaveWorkbook) {
  call("save_workbook", R"~({"path":"/tmp/a.xlsx"})~");
  EXPECT_EQ(sent(0), R"~(engine.execute {"command":"file.save","params":{"path":"/tmp/a.xlsx"}})~");
  backend_.calls.clear();
  // Without a path the tool first asks the backend for the workbook's current one. A null there
  // means there is nowhere to save to.
  backend_.answers.push_back(JsonValue{{"path", nullptr}});
  const ToolResult never = call("save_workbook", "{}");
  EXPECT_EQ(
      never.text,
      "save_workbook: this workbook has never been saved: pass `path` (e.g. \"/tmp/book.xlsx\")");
  // Only the question was sent, and no save followed it.
  EXPECT_EQ(backend_.calls.size(), 1U);
  backend_.calls.clear();
  backend_.answers.push_back(JsonValue{{"path", "/tmp/b.xlsx"}});
  call("save_workbook", "{}");
  // Call 0 was the question about the path. The save then leaves `path` out instead of repeating
  // the one it was told.
  EXPECT_EQ(sent(1), R"~(engine.execute {"command":"file.save","params":{}})~");
}

TEST_F(ToolCallTest, Filter) {
  // A given range is selected first, so this error answers the selection, and the filter command
  // must not follow it.
  backend_.answers.push_back(std::unexpected(std::string("not a range: `zz`")));
  EXPECT_EQ(call("filter", R"~({"column":"B","range":"zz"})~").text, "filter: not a range: `zz`");
  EXPECT_EQ(backend_.calls.size(), 1U);
  backend_.calls.clear();
  call("filter", R"~({"column":"B","range":"A1:C9","values":["x"],"blanks":true})~");
  ASSERT_EQ(backend_.calls.size(), 2U);
  EXPECT_EQ(sent(0), R"~(engine.execute {"command":"selection.set","params":{"range":"A1:C9"}})~");
  // The range was used up by the selection and is not passed on; the filter command gets only the
  // column and the criteria.
  EXPECT_EQ(
      sent(1),
      R"~(engine.execute {"command":"data.filterBy","params":{"blanks":true,"column":"B","values":["x"]}})~");
}

}  // namespace
}  // namespace tabulon::mcp
