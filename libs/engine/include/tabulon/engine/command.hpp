// Command entries (CommandSpec), the process-wide registry and the command listing.
//
//   const CommandSpec* spec = command_spec_by_id("file.save");     // or null
//   std::vector<CommandInfo> infos = engine.list_commands();
//   auto json = collect_matching_command_infos(infos, "save as");  // filtered JSON forms
#pragma once

#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

class Engine;

/// Whether a command can run now: success, or the reason it cannot.
using Availability = std::expected<void, std::string>;
using AvailabilityCheck = Availability (*)(const Engine&);
using CommandHandler = EngineResult<JsonValue> (*)(Engine&, const JsonValue&);
/// The description of a command's parameters: its parameter struct's `record_spec`.
using ParamsDescription = const jsonbook::RecordSpec& (*)();

/// One command. Plain constant data: fixed texts and two plain functions.
struct CommandSpec {
  std::string_view id;                       ///< "file.saveAs": module word, dot, camel-case verb
  std::string_view label;                    ///< "Save As…"; undo labels drop trailing "…"
  std::vector<std::string_view> menu;        ///< ribbon path, empty without a ribbon place
  std::string_view params;                   ///< one-line description of parameters and result
  AvailabilityCheck enabled = nullptr;
  CommandHandler run = nullptr;
  bool record = true;    ///< successful runs go to the action log
  bool undoable = true;  ///< a run that changes the snapshot pushes an undo entry
  /// The parameter struct the handler reads (`&ToggleParams::record_spec`): the keys the
  /// command takes, refused otherwise, and what callers describe to others (the MCP tools'
  /// input schemas). Every row names one; rows of modules written before it may not yet.
  ParamsDescription params_spec = nullptr;
};

/// A module's command table, or one handler file's rows: a function returning command
/// entries in order. A module header declares its files' row functions in one declaration
/// of this type (`CommandRows sort_rows, validation_rows;`).
using CommandRows = std::vector<CommandSpec>();
using CommandTable = CommandRows*;

/// A handler that passes fixed arguments to a shared one: `.run = with<toggle_flag, &kBold>`
/// runs `toggle_flag(engine, params, &kBold)`. Still a plain function. Arguments are values
/// of enumerations, integers and booleans, or addresses of constants (a struct of function
/// pointers is not accepted as a template argument by every compiler we build with).
template <auto Handler, auto... Args>
EngineResult<JsonValue> with(Engine& engine, const JsonValue& params) {
  return Handler(engine, params, Args...);
}

/// The rows of each table, in the order given: what a module table returns.
[[nodiscard]] std::vector<CommandSpec> gather_rows(std::initializer_list<CommandTable> tables);

// Shared availability checks.
Availability always_enabled(const Engine& engine);
/// "no workbook open" when no document is active.
Availability enabled_when_workbook_open(const Engine& engine);
/// As above, then "nothing to undo".
Availability enabled_when_can_undo(const Engine& engine);
/// As above, then "nothing to redo".
Availability enabled_when_can_redo(const Engine& engine);

/// Every built-in command in registry order, built once on first use.
[[nodiscard]] std::span<const CommandSpec> all_commands();
/// The command with exactly this id (built-in first, then the extra list), or null.
[[nodiscard]] const CommandSpec* command_spec_by_id(std::string_view id);
/// Appends command entries to the extra list that lookup searches after the built-in one.
/// Entries live for the rest of the process.
void register_extra_commands(std::vector<CommandSpec> specs);
/// Appends one table's entries, in order, to a list under construction.
void extend_command_specs(std::vector<CommandSpec>& list, CommandTable table);

/// One entry of a command listing, with its availability at the time of listing.
struct CommandInfo {
  std::string id;
  std::string label;
  std::vector<std::string> menu;
  /// The chord the chord table names for it, in this platform's keys (`command_chord_text`).
  std::optional<std::string> shortcut;
  std::string params;
  bool enabled = false;
  std::optional<std::string> disabled_reason;

  /// Copies the entry and runs its check against the engine.
  [[nodiscard]] static CommandInfo from_spec(const CommandSpec& spec, const Engine& engine);
  /// {"disabled_reason"?, "enabled", "id", "label", "menu", "params", "shortcut"}: the reason
  /// only for a disabled command, a shortcut null when there is none.
  [[nodiscard]] JsonValue serialize() const;
  /// The members `serialize` writes.
  [[nodiscard]] static const jsonbook::RecordSpec& record_spec();
};

[[nodiscard]] std::vector<CommandInfo> collect_command_infos(std::span<const CommandSpec> specs,
                                                             const Engine& engine);
/// JSON forms of the entries whose ASCII-lower-cased id, else label, contains `search`.
[[nodiscard]] std::vector<JsonValue> collect_matching_command_infos(
    std::span<const CommandInfo> infos, std::optional<std::string_view> search);

}  // namespace tabulon::engine
