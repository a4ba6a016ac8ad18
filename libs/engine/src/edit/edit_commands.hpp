// The edit module: its command table and the handlers the table's rows point to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

/// The edit module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> edit_command_table();

// Cell entry.
EngineResult<JsonValue> run_cell_set(Engine& engine, const JsonValue& params);
// Per the table's parameter text, strings starting with `=` are entered as formulas.
EngineResult<JsonValue> run_range_set_values(Engine& engine, const JsonValue& params);
// Has no parameter record in the command table; its row stops after the two flags.
EngineResult<JsonValue> run_range_fill(Engine& engine, const JsonValue& params);
// The table names these record functions without calling them, so building the table does not
// build the records.
const jsonbook::RecordSpec& cell_set_params();
const jsonbook::RecordSpec& range_set_values_params();

// Selection and go-to.
EngineResult<JsonValue> run_selection_set(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_move(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_next(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_row(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_column(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_selection_current_region(Engine& engine, const JsonValue& params);
// Described in the table as taking the current region first and the whole sheet next.
EngineResult<JsonValue> run_select_all(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_go_to(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_go_to_special(Engine& engine, const JsonValue& params);

// Find and replace.
EngineResult<JsonValue> run_find(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_replace(Engine& engine, const JsonValue& params);

// Copy, cut, paste and Paste Special.
EngineResult<JsonValue> run_copy(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_cut(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_paste(Engine& engine, const JsonValue& params);
// Its row needs enabled_when_clipboard, while copy, cut and paste need only an open workbook.
EngineResult<JsonValue> run_paste_special(Engine& engine, const JsonValue& params);
// Shared by the copy and cut rows, so a field added here is declared for both commands.
const jsonbook::RecordSpec& copy_params();
const jsonbook::RecordSpec& paste_params();
const jsonbook::RecordSpec& paste_special_params();
/// The system clipboard's tab-separated text as rows of cell texts.
[[nodiscard]] std::vector<std::vector<std::string>> parse_clipboard_text(std::string_view text);

// Clear commands and the format painter.
EngineResult<JsonValue> run_clear_all(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_clear_formats(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_clear_contents(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_clear_comments(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_clear_hyperlinks(Engine& engine, const JsonValue& params);
// Works in two calls, according to its parameter text: the first picks up the selection's formats,
// and a later one with `apply` pastes them.
EngineResult<JsonValue> run_format_painter(Engine& engine, const JsonValue& params);
// One record serves all five clear commands, so it can hold only parameters that make sense for
// each of them.
const jsonbook::RecordSpec& clear_params();
const jsonbook::RecordSpec& format_painter_params();

// History and the interface.
EngineResult<JsonValue> run_undo(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_redo(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_clear_clipboard(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_begin_edit(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& history_steps_params();
// Belongs to run_selection_set; the other selection handlers have no record in the table.
const jsonbook::RecordSpec& selection_set_params();

}  // namespace tabulon::engine
