// The MCP tools, one row each: what the catalogue lists (texts, each argument as one typed
// description, the output schema, hints), what a call runs (a command or backend method its
// arguments are copied to, or a function of its own), which commands must be registered for it
// to be offered, whether it needs a window, and where the server's instructions name it.
// Everything else about a tool (the "tools/list" record, validation, dispatch, the
// instructions) is derived from its row.
//
//   const ToolRow* row = tool_row("set_cell");       // null for no such tool
//   CallResult done = run_tool_row(*row, backend, arguments);
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

/// A tool's own work: the arguments (validated, numbers in their shortest form) to a value
/// or one line of error text.
using ToolRun = CallResult (*)(Backend& backend, const JsonValue& arguments);

/// An argument's JSON type; `Command` leaves it to the parameter of the same name of the
/// tool's command, so the two cannot disagree (a count there brings a lower bound of 0).
enum class ArgType : std::uint8_t { Command, String, Integer, Number, Boolean, Array, Object, Null };

/// What a call does with an argument.
enum class ArgUse : std::uint8_t {
  Read,    ///< the tool's own function reads it as a parameter of its command
  Copied,  ///< copied unchanged, under the same name, into the target's parameters
  Own,     ///< the tool reads it itself, with no parameter of the target behind it
};

/// One argument of a tool, or one shape inside one (an alternative, an array's items, an
/// object's member): the tool's input schema and the checks of a call's arguments are derived
/// from these, and nothing else states them.
struct ToolArg {
  std::string_view name;  ///< empty for a shape that is not a member
  ArgType type = ArgType::Command;
  std::string_view description;
  bool required = false;
  ArgUse use = ArgUse::Read;
  std::vector<std::string_view> choices = {};  ///< the values it may take, when only some
  std::optional<std::int64_t> minimum = {};
  std::optional<std::int64_t> maximum = {};
  std::optional<std::int64_t> min_items = {};
  std::vector<ToolArg> any_of = {};   ///< alternatives, of one type each
  std::vector<ToolArg> one_of = {};   ///< alternatives of several shapes
  std::vector<ToolArg> items = {};    ///< an array's element shape (one), when it is fixed
  std::vector<ToolArg> members = {};  ///< an object's members; no others are taken
};

struct ToolRow {
  std::string_view name;
  std::string_view title;
  std::string_view description;  ///< a JSON string literal
  std::vector<ToolArg> arguments = {};
  bool read_only = false;
  /// It may overwrite what is there (cells, formats, files, the history): a client asks first.
  bool destructive = false;
  /// The engine command the copied arguments go to, or with `method` the backend method;
  /// for a tool with a `run` of its own, the command whose parameters its arguments are
  /// (their types are read from it), or empty.
  std::string_view target;
  bool method = false;
  /// Further commands the tool runs, which must be registered for it to be listed.
  std::initializer_list<std::string_view> needs = {};
  ToolRun run = nullptr;
  /// Only a backend with a window can run it; it is not listed on one without.
  bool needs_ui = false;
  /// The result's member "image" is a PNG in base64, sent as an image item of its own.
  bool gives_image = false;
  /// The result's schema (JSON) for a tool whose results are objects of a known shape;
  /// empty for none. Such a result also comes as structured content.
  std::string_view output_schema;
  /// Where the instructions name the tool among the convenience tools (1 first), with
  /// what it is for after its name; 0 when they do not name it.
  int guide_rank = 0;
  std::string_view guide_role;
};

/// Every tool, in catalogue order.
[[nodiscard]] std::span<const ToolRow> tool_rows();
/// The row of the tool so named, or null.
[[nodiscard]] const ToolRow* tool_row(std::string_view name);
/// Whether every command the tool runs is registered, so that it can work.
[[nodiscard]] bool tool_commands_registered(const ToolRow& row);
/// The command whose parameters type the tool's arguments (`read_range`'s "sheet.read" as
/// `get_cell`'s "cell.get"), or empty.
[[nodiscard]] std::string_view parameters_command(std::string_view tool);
/// The arguments of the row copied unchanged into its target's parameters.
[[nodiscard]] std::vector<std::string_view> copied_arguments(const ToolRow& row);
/// Whether the tool reads this argument itself, with no command parameter behind it.
[[nodiscard]] bool is_tool_own_argument(std::string_view tool, std::string_view argument);
/// Runs the tool of the row: its own function, or its arguments copied to its target.
[[nodiscard]] CallResult run_tool_row(const ToolRow& row, Backend& backend,
                                      const JsonValue& arguments);

/// The catalogue, built once from the rows whose commands are registered: what
/// `mcp_tool_table` copies, in row order.
[[nodiscard]] const JsonValue& tool_table();

// The tools with work of their own.
[[nodiscard]] CallResult tool_execute_command(Backend& backend, const JsonValue& arguments);
[[nodiscard]] CallResult tool_read_range(Backend& backend, const JsonValue& arguments);
[[nodiscard]] CallResult tool_write_range(Backend& backend, const JsonValue& arguments);
[[nodiscard]] CallResult tool_evaluate_formula(Backend& backend, const JsonValue& arguments);
[[nodiscard]] CallResult tool_format_range(Backend& backend, const JsonValue& arguments);
[[nodiscard]] CallResult tool_sort_range(Backend& backend, const JsonValue& arguments);
[[nodiscard]] CallResult tool_filter(Backend& backend, const JsonValue& arguments);
[[nodiscard]] CallResult tool_open_workbook(Backend& backend, const JsonValue& arguments);
[[nodiscard]] CallResult tool_save_workbook(Backend& backend, const JsonValue& arguments);
[[nodiscard]] CallResult tool_screenshot(Backend& backend, const JsonValue& arguments);

/// An array result cut to the page the arguments ask (`range`, `max_cells`); other values as
/// they are.
[[nodiscard]] JsonValue page_of_array(JsonValue result, const JsonValue& arguments);
/// The path made absolute with its links resolved, when it lies inside the backend's folders;
/// else the refusal.
[[nodiscard]] std::expected<std::string, std::string> path_within_roots(const Backend& backend,
                                                                        std::string_view path);

}  // namespace tabulon::mcp
