// The headless backend over a real engine, and tools run end to end through the server.
#include "tabulon/mcp/headless.hpp"

#include <gtest/gtest.h>

#include "tabulon/engine/command.hpp"
#include "tabulon/mcp/server.hpp"

namespace tabulon::mcp {
namespace {

// A workbook is opened at once, so the commands in the tests have cells to work on.
engine::Engine new_engine() {
  engine::Engine engine;
  engine.new_workbook();
  return engine;
}

TEST(HeadlessBackend, Methods) {
  HeadlessBackend backend(new_engine());
  EXPECT_EQ(*backend.call("ping", JsonValue{{"x", 1}}), "pong");
  EXPECT_FALSE(backend.has_ui());
  EXPECT_EQ(backend.describe(), "headless (in-process engine, no window)");

  // The same commands can be reached in two ways: wrapped in engine.execute, as here, or by their
  // own name as the method, as with cell.get below. The input "5" is typed text and is stored as a
  // number.
  auto set = backend.call(
      "engine.execute",
      JsonValue::parse(R"~({"command":"cell.set","params":{"cell":"A1","input":"5"}})~"));
  ASSERT_TRUE(set.has_value()) << set.error();
  EXPECT_EQ((*backend.call("cell.get", JsonValue{{"cell", "A1"}}))["value"], 5.0);
  // The backend returns the full block asked for, with null for empty cells. The read_range tool
  // trims it, as WriteReadUndo shows.
  EXPECT_EQ(backend.call("sheet.read", JsonValue{{"range", "A1:B2"}})->at("values").dump(),
            "[[5.0,null],[null,null]]");

  struct Case {
    std::string_view method;
    std::string_view params;
    std::string_view error;
  };
  // Needs a name of its own: the table holds string views, and a view of a temporary string would
  // dangle by the time the loop reads it.
  const std::string no_ui = "ui.screenshot: " + std::string(kNoUiText);
  // The faults range from the request's shape to its names. A request that is not an object is
  // reported like one without `command`, and an unknown method is told apart from an unknown
  // command.
  const Case kCases[] = {
      {"engine.execute", R"~({"command":"cell.set","params":[1]})~",
       "engine.execute: `params` of `cell.set` must be an object"},
      {"engine.execute", R"~({"command":5})~", "engine.execute: missing `command`"},
      {"engine.execute", "[1]", "engine.execute: missing `command`"},
      {"ui.screenshot", "{}", no_ui},
      {"app.open", "{}", "unknown method `app.open`"},
      {"engine.execute", R"~({"command":"no.such"})~", "unknown command `no.such`"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.method);
    auto result = backend.call(c.method, JsonValue::parse(c.params));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_EQ(backend.call("app.screenshotWindow", nullptr).error(),
            "app.screenshotWindow: " + std::string(kNoUiText));
  // A dialog is never opened: the command says which parameter would have answered it.
  auto open = backend.call("file.open", JsonValue::object());
  ASSERT_FALSE(open.has_value());
  EXPECT_NE(open.error().find("`path` or `base64`"), std::string::npos) << open.error();
  // The refused file.open must leave no request for a dialog behind, since there is no window to
  // answer it.
  EXPECT_TRUE(backend.engine().ui_requests.empty());

  const JsonValue journal = *backend.call("engine.journal", nullptr);
  ASSERT_FALSE(journal.empty());
  // The first entry is cell.set although a ping came before it, so the ping was not recorded. The
  // input is kept as the text "5", not as the number it became.
  EXPECT_EQ(journal[0].dump(), R"~({"command":"cell.set","params":{"cell":"A1","input":"5"}})~");
}

TEST(HeadlessBackend, CommandSearch) {
  HeadlessBackend backend(new_engine());
  const JsonValue upper = *backend.call("engine.commands", JsonValue{{"search", "SAVE"}});
  const JsonValue lower = *backend.call("engine.commands", JsonValue{{"search", "save"}});
  EXPECT_EQ(upper, lower);
  ASSERT_FALSE(upper.empty());
  for (const JsonValue& each : upper) EXPECT_TRUE(each.contains("enabled"));
  // A search that is not a string does not filter: more commands come back than for "save".
  const JsonValue all = *backend.call("engine.commands", JsonValue{{"search", 5}});
  EXPECT_GT(all.size(), upper.size());
  // The ribbon path is searched too.
  engine::register_extra_commands({engine::CommandSpec{
      "test.menuProbe",
      "Probe",
      {"Zebra Tab"},
      "{}",
      engine::always_enabled,
      [](engine::Engine&, const JsonValue&) -> engine::EngineResult<JsonValue> {
        return JsonValue(nullptr);
      },
      false,
      false}});
  // The word occurs in the ribbon path alone, in neither the id nor the title. The backend was
  // built before the command was registered and finds it all the same.
  const JsonValue by_menu = *backend.call("engine.commands", JsonValue{{"search", "zEBRA"}});
  ASSERT_EQ(by_menu.size(), 1U);
  EXPECT_EQ(by_menu[0]["id"], "test.menuProbe");
}

class HeadlessServerTest : public ::testing::Test {
 protected:
  HeadlessServerTest() { server_.backend = std::make_unique<HeadlessBackend>(new_engine()); }
  // Goes through JSON text both ways, as a client's message would. No initialize is sent first, so
  // a faulty argument comes back under `error` and not as a tool result.
  JsonValue tool(std::string_view name, const JsonValue& arguments) {
    const JsonValue request = {{"id", 1},
                               {"method", "tools/call"},
                               {"params", {{"name", name}, {"arguments", arguments}}}};
    return JsonValue::parse(*mcp_handle_message(server_, request.dump()));
  }
  McpServer server_;
};

TEST_F(HeadlessServerTest, WriteReadUndo) {
  EXPECT_EQ(
      tool("write_range",
           {{"range", "A1"},
            {"values", JsonValue::parse(R"~([[1,2],["=A1+B1",null]])~")}})["result"]["isError"],
      false);
  const JsonValue read = tool("read_range", {{"range", "A1:B2"}})["result"];
  // A2 holds 1+2, and the empty B2 is dropped, so the second row is [3] instead of [3,null].
  EXPECT_EQ(JsonValue::parse(read["content"][0]["text"].get<std::string>())["values"].dump(),
            "[[1,2],[3]]");
  // The formula is given without its equals sign; the reply shows it with one added.
  const JsonValue evaluated = tool("evaluate_formula", {{"formula", "A2*2"}})["result"];
  EXPECT_EQ(JsonValue::parse(evaluated["content"][0]["text"].get<std::string>())["formula"],
            "=A2*2");
  // One step takes back the whole block written above, not just its last cell.
  EXPECT_EQ(tool("undo", JsonValue::object())["result"]["isError"], false);
  const JsonValue after = tool("read_range", {{"range", "A1:B2"}})["result"];
  // Trailing empty cells and rows are left out.
  EXPECT_EQ(JsonValue::parse(after["content"][0]["text"].get<std::string>())["values"].dump(),
            "[]");
  // Refused before anything runs, and the redo is still there.
  EXPECT_EQ(tool("redo", {{"steps", -3}})["error"]["message"],
            "redo: argument `steps` must be at least 0");
  // Would fail if the refused call had used up the step or changed the history.
  EXPECT_EQ(tool("redo", JsonValue::object())["result"]["isError"], false);
}

TEST_F(HeadlessServerTest, MissingCommandsAreNamed) {
  // The sort command exists now: its tool runs it.
  EXPECT_EQ(tool("sort_range", {{"keys", {"A"}}})["result"]["isError"], false);
  // The workbook was created in memory and has no file yet, so saving without `path` must name the
  // argument to pass.
  const JsonValue never = tool("save_workbook", JsonValue::object())["result"];
  EXPECT_EQ(
      never["content"][0]["text"],
      "save_workbook: this workbook has never been saved: pass `path` (e.g. \"/tmp/book.xlsx\")");
}

}  // namespace
}  // namespace tabulon::mcp
