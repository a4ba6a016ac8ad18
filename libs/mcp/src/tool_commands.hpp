// The tools that pass their arguments, unchanged and under the same names, to one engine
// command or backend method. The catalogue reads the commands' parameter descriptions
// for these tools' schemas, and the tool calls copy the arguments.
#pragma once

#include <initializer_list>
#include <string_view>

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

}  // namespace tabulon::mcp
