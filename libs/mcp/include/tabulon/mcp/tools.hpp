// The MCP tools: the catalogue of 21 tools with their input and output schemas, the
// validation of a call's arguments against a schema, and running a tool against a backend.
//
//   JsonValue tools = mcp_listed_tools(backend);                 // the "tools/list" array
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
/// The records "tools/list" answers for the backend: the catalogue less the tools that need
/// a window the backend has not.
[[nodiscard]] JsonValue mcp_listed_tools(const Backend& backend);

/// Nothing, or the first fault of the arguments against the named tool's input schema.
[[nodiscard]] std::expected<void, std::string> validate_tool_arguments(std::string_view name,
                                                                       const JsonValue& arguments);
/// Whether the value is of the schema type ("integer": held as an integer by the reader).
[[nodiscard]] bool type_matches(std::string_view type, const JsonValue& value);
/// Whether the value satisfies the schema: type, enum, oneOf, anyOf, items, required,
/// properties.
[[nodiscard]] bool schema_matches(const JsonValue& schema, const JsonValue& value);
/// The types a property schema admits: its "type", or the list of the types of its "anyOf"
/// alternatives when each is a bare type; null when it does not say.
[[nodiscard]] JsonValue schema_types(const JsonValue& property);

/// The outcome of one tool call, wrapped: one text item, an image, and whether the tool failed.
struct ToolResult {
  std::string text;
  bool is_error = false;
  /// The result again as a value, for a tool with an output schema; null for none.
  JsonValue structured;
  /// A PNG in base64, sent as an image item after the text; empty for none.
  std::string image_png;
  /// {"content": [{"text", "type": "text"}, {"data", "mimeType", "type": "image"}?],
  /// "isError", "structuredContent"?}.
  [[nodiscard]] JsonValue to_json() const;
};

/// Runs the tool (arguments already validated); never fails as a call.
[[nodiscard]] ToolResult mcp_call_tool(Backend& backend, std::string_view name,
                                       const JsonValue& arguments);

/// Runs an engine command through the backend ("engine.execute").
[[nodiscard]] CallResult backend_execute(Backend& backend, std::string_view command,
                                         JsonValue params);

}  // namespace tabulon::mcp
