// What the tools and resources send the engine: every parameter object a tool call or a
// resource read builds reads through its command's struct, and every command a tool names
// has a row or is listed here.
#include <gtest/gtest.h>

#include <set>

#include "fake_backend.hpp"
#include "sent_params.hpp"
#include "tabulon/mcp/server.hpp"
#include "tabulon/mcp/tools.hpp"
#include "tool_rows.hpp"

namespace tabulon::mcp {
namespace {

using tabulon::testing::SentObject;
using testing::FakeBackend;


// Backend methods the tools call that are not commands.
const std::set<std::string, std::less<>> kBackendMethods = {"engine.commands", "ui.screenshot"};

// One call of a tool, and what the fake backend answers its calls in turn.
struct ToolCall {
  std::string_view tool;
  std::string_view arguments;
  std::string_view answers = "[]";
  bool fails = false;  ///< it is refused before anything is sent
};

// Between them the calls give every argument of every tool.
constexpr ToolCall kToolCalls[] = {
    {"execute_command", R"({"command": "cell.get", "params": {"cell": "A1"}})"},
    {"execute_command", R"({"command": "cell.get", "page": "p1"})", "[]", true},
    {"list_commands", R"({"search": "bold"})"},
    {"inspect_workbook", "{}"},
    {"read_range", R"({"range": "A1:B2", "sheet": "Sheet1", "formulas": true, "formatted": true,
                       "max_cells": 2})"},
    {"read_range", R"({"range": "B:B"})",
     R"([{"activeSheet": 0, "sheets": [{"usedRange": "A1:C3"}]}])"},
    {"write_range", R"({"range": "A1", "values": [[1, "x"]]})"},
    {"set_cell", R"({"cell": "A1", "input": "=1+1"})"},
    {"get_cell", R"({"cell": "A1"})"},
    {"evaluate_formula", R"({"formula": "1+1", "cell": "B2"})"},
    {"evaluate_formula", R"~({"formula": "SEQUENCE(3,3)", "range": "B2:C3", "max_cells": 2})~",
     "[[[1,2,3],[4,5,6],[7,8,9]]]"},
    {"select", R"({"range": "A1:B2", "active": "B2"})"},
    {"format_range", R"({"range": "A1:B2", "bold": true, "italic": false, "underline": true,
                         "fontName": "Arial", "fontSize": 12, "fontColor": "#FF0000", "fillColor": "#00FF00",
                         "numberFormat": "0.00", "horizontalAlign": "center", "wrapText": true,
                         "borders": "all"})"},
    {"format_range", R"({"range": "A1", "horizontalAlign": "justify",
                         "borders": {"preset": "outside", "style": "thick", "color": "#000000"}})"},
    {"format_range", R"({"range": "A1", "horizontalAlign": "left"})"},
    {"format_range", R"({"range": "A1", "horizontalAlign": "right"})"},
    {"insert_chart",
     R"({"range": "A1:B5", "type": "bar", "subtype": "clustered", "title": "T", "at": "D2"})"},
    {"create_table",
     R"({"range": "A1:B5", "style": "TableStyleMedium2", "header": true, "name": "Sales"})"},
    {"sort_range", R"({"range": "A1:B5", "header": true, "keys": ["B desc", {"column": "A"}]})"},
    {"filter", R"({"range": "A1:B5", "column": "A", "values": ["x"], "custom": {}, "top": {},
                   "blanks": true, "clear": false})"},
    {"open_workbook", R"({"path": "/tmp/a.xlsx"})"},
    {"open_workbook", R"({"path": "/tmp/a.xlsx", "reload": true})", R"([{"alreadyOpen": true}])"},
    {"save_workbook", R"({"path": "/tmp/a.xlsx"})"},
    {"save_workbook", "{}", R"([{"path": "/tmp/a.xlsx"}])"},
    {"new_workbook", "{}"},
    {"undo", R"({"steps": 2})"},
    {"redo", R"({"steps": 1})"},
    {"screenshot", R"({"path": "/tmp/a.png"})"},
    {"screenshot", R"({"inline": true})", R"([{"base64": "iVBORw0K", "height": 1, "width": 1}])"},
    {"list_functions", R"({"search": "sum", "category": "Math"})"},
};

// What each call sends: an "engine.execute" as its command, a method that is a command as
// itself.
std::vector<SentObject> sent_objects(FakeBackend& backend, std::string_view sender) {
  std::vector<SentObject> sent;
  for (FakeBackend::Call& call : backend.calls) {
    if (call.method == "engine.execute") {
      sent.push_back(
          {call.params["command"].get<std::string>(), call.params["params"], std::string(sender)});
    } else if (!kBackendMethods.contains(call.method)) {
      sent.push_back({call.method, call.params, std::string(sender)});
    }
  }
  return sent;
}

TEST(SentCommands, EveryToolAndResourceObjectReadsThroughItsCommandsStruct) {
  std::vector<SentObject> sent;
  std::set<std::pair<std::string, std::string>> given;
  for (const ToolCall& call : kToolCalls) {
    SCOPED_TRACE(std::string(call.tool) + " " + std::string(call.arguments));
    FakeBackend backend;
    backend.ui = true;
    for (const JsonValue& answer : JsonValue::parse(call.answers))
      backend.answers.push_back(answer);
    const JsonValue arguments = JsonValue::parse(call.arguments);
    const ToolResult result = mcp_call_tool(backend, call.tool, arguments);
    EXPECT_EQ(result.is_error, call.fails) << result.text;
    // The tool's row names everything it runs (execute_command runs what it is given).
    const ToolRow* row = tool_row(call.tool);
    ASSERT_NE(row, nullptr);
    for (const FakeBackend::Call& each : backend.calls) {
      const std::string what =
          each.method == "engine.execute" ? each.params["command"].get<std::string>() : each.method;
      if (call.tool == "execute_command") continue;
      EXPECT_TRUE(what == row->target || std::ranges::count(row->needs, what) == 1)
          << what << " is not in the row of " << call.tool;
    }
    for (SentObject& s : sent_objects(backend, call.tool)) sent.push_back(std::move(s));
    for (const auto& [key, value] : arguments.items()) given.emplace(call.tool, key);
  }
  // Each resource read sends its command too.
  FakeBackend lister;
  auto resources = mcp_dispatch_method(lister, "resources/list", JsonValue::object());
  ASSERT_TRUE(resources.has_value());
  for (const JsonValue& resource : (*resources)["resources"]) {
    FakeBackend backend;
    const std::string uri = resource["uri"];
    EXPECT_TRUE(mcp_dispatch_method(backend, "resources/read", {{"uri", uri}}).has_value()) << uri;
    for (SentObject& s : sent_objects(backend, uri)) sent.push_back(std::move(s));
  }
  // A new tool or argument needs a call above.
  for (const JsonValue& tool : mcp_tool_table()) {
    const std::string name = tool["name"];
    EXPECT_TRUE(std::ranges::any_of(kToolCalls, [&](const ToolCall& c) { return c.tool == name; }))
        << name << " has no call";
    for (const auto& [key, property] : tool["inputSchema"]["properties"].items())
      EXPECT_TRUE(given.contains({name, key})) << name << " `" << key << "` is given in no call";
  }
  tabulon::testing::expect_sent_objects_read(sent, {}, {});
}

}  // namespace
}  // namespace tabulon::mcp
