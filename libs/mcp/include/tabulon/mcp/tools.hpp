// The MCP tools: the catalogue of 21 tools with their input schemas, the validation of a
// call's arguments against a schema, and running a tool against a backend.
//
//   JsonValue tools = mcp_tool_table();                          // the "tools/list" array
//   if (auto bad = validate_tool_arguments("set_cell", args); !bad) reject(bad.error());
//   ToolResult result = mcp_call_tool(backend, "set_cell", args); // {"content", "isError"}
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

/// The tool records, in catalogue order: a copy of the catalogue, which is built once.
[[nodiscard]] JsonValue mcp_tool_table();

/// Nothing, or the first fault of the arguments against the named tool's input schema.
[[nodiscard]] std::expected<void, std::string> validate_tool_arguments(std::string_view name,
                                                                       const JsonValue& arguments);
/// Whether the value is of the schema type ("integer": held as an integer by the reader).
[[nodiscard]] bool type_matches(std::string_view type, const JsonValue& value);
/// Whether the value satisfies the schema: type, enum, oneOf, items, required, properties.
[[nodiscard]] bool schema_matches(const JsonValue& schema, const JsonValue& value);

/// The outcome of one tool call, wrapped: one text item, and whether the tool failed.
struct ToolResult {
  std::string text;
  bool is_error = false;
  /// {"content": [{"text", "type": "text"}], "isError"}.
  [[nodiscard]] JsonValue to_json() const;
};

/// Runs the tool (arguments already validated); never fails as a call.
[[nodiscard]] ToolResult mcp_call_tool(Backend& backend, std::string_view name,
                                       const JsonValue& arguments);

/// Runs an engine command through the backend ("engine.execute").
[[nodiscard]] CallResult backend_execute(Backend& backend, std::string_view command,
                                         JsonValue params);

}  // namespace tabulon::mcp
