// The tools that pass their arguments, unchanged and under the same names, to one engine
// command or backend method. The catalogue reads the commands' parameter descriptions
// for these tools' schemas, and the tool calls copy the arguments.
#pragma once

#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

struct CopyingTool {
  std::string_view tool;
  bool engine_command;  ///< through "engine.execute", else the backend method itself
  std::string_view target;
  std::initializer_list<std::string_view> arguments;
};

/// The row of a tool that copies its arguments, or null.
[[nodiscard]] const CopyingTool* copying_tool(std::string_view name);
/// The command a tool's arguments go to when they are a command's parameters ("sheet.read"
/// for read_range as for get_cell's "cell.get"), or empty.
[[nodiscard]] std::string_view parameters_command(std::string_view tool);

/// The catalogue, built once: what `mcp_tool_table` copies.
[[nodiscard]] const JsonValue& tool_table();
/// Whether every command the tool runs is registered, so that the tool can work.
[[nodiscard]] bool tool_commands_registered(std::string_view tool);
/// Arguments a tool reads itself and never hands to its command (the size and part of a page,
/// a reload), with no parameter of the same name behind them.
[[nodiscard]] bool is_tool_own_argument(std::string_view tool, std::string_view argument);

/// read_range: one page of the range, read alone, with `next_range` for the rest.
[[nodiscard]] CallResult tool_read_range(Backend& backend, const JsonValue& arguments);
/// An array result cut to the page the arguments ask (`range`, `max_cells`); other values as
/// they are.
[[nodiscard]] JsonValue page_of_array(JsonValue result, const JsonValue& arguments);
/// The path made absolute with its links resolved, when it lies inside the backend's folders;
/// else the refusal.
[[nodiscard]] std::expected<std::string, std::string> path_within_roots(const Backend& backend,
                                                                        std::string_view path);

}  // namespace tabulon::mcp
