// The bodies of dialogs, called by the dialog host inside the dialog's window each frame, and
// the widgets they share. A body sets `frame.confirmed` for OK and clears `frame.open` to close.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_rows.hpp"
#include "icons/icons.hpp"
#include "paint/painter.hpp"
#include "sent/sent_command.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/document.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/dialogs.hpp"

namespace tabulon::engine {
class Engine;
}

namespace tabulon::ui {

class App;

/// A button of the body's own, at least 96 points wide, recorded in `dialog.buttons`; a
/// disabled one is drawn dimmed and never clicked.
bool dialog_button(DialogState& dialog, const char* label, bool enabled = true);

/// The marks a small button may show drawn as lines: the interface font has no such glyphs.
enum class ButtonMark : std::uint8_t { Cross, Up, Down };
/// A small square button showing `mark`, described to control clients as `name` ("✕", "▲", "▼").
bool mark_button(const char* name, ButtonMark mark);

// Button rows, laid out from the right edge after 8 points of space.
/// "OK" (primary; Enter too) and "Cancel".
void dialog_footer(DialogState& dialog, DialogFrame& frame);
/// " Close ": closes without running anything.
void dialog_close_row(DialogState& dialog, DialogFrame& frame);
/// "  Solve  " (only with an objective) and " Close ".
void dialog_solve_row(DialogState& dialog, DialogFrame& frame);

/// A row's label as drawn: translated, a note's "{…}" replaced by its detail.
[[nodiscard]] std::string form_row_text(const FormRow& row);
/// The rows of the dialog's form, in a two-column grid "form".
void form_rows(DialogState& dialog);
/// The generic form: the rows, then OK and Cancel.
void form_body(App& app, DialogState& dialog, DialogFrame& frame);
/// The dialogs that act at once and end with the Close row.
void close_row_body(App& app, DialogState& dialog, DialogFrame& frame);
// Goal Seek, Select Data Source, Data Analysis, Solver.
/// A row of a two-column table: the label, then a text field on the dialog's field.
void labelled_field_input(DialogState& dialog, const char* label, const char* field, float width);
/// What Goal Seek sends: "set", "changing", and "to" as a number when it reads as one, else
/// as typed.
[[nodiscard]] SentCommand goal_seek_params(const DialogState& dialog);
/// A series' caption in Select Data Source: its name, or "Series" and its position from 1.
[[nodiscard]] std::string series_caption(const std::string& name, std::size_t index);
/// What Select Data Source sends: "chart", then only what changed; just "chart" when nothing did.
[[nodiscard]] SentCommand select_data_params(const DialogState& dialog);
/// The window title of an analysis tool; none for an id that is no tool.
[[nodiscard]] std::optional<std::string_view> analysis_tool_title(std::string_view tool) noexcept;
/// The form rows of an analysis tool; none for an id that is no tool.
[[nodiscard]] std::vector<FormRow> analysis_tool_form(std::string_view tool);
/// A new constraint's text from its trimmed sides: "B5 <= 10", "B2 int"; none without a left side.
[[nodiscard]] std::optional<std::string> constraint_text(const std::string& left, const std::string& op,
                                                         const std::string& right);
/// What Solver Results' OK dispatches, in order: the undo when `undo`, then the chosen reports
/// when the reports were offered.
[[nodiscard]] std::vector<SentCommand> solver_results_commands(const engine::JsonValue& fields, bool undo,
                                                               bool reports);

// Insert Chart.
/// A chart kind, its subtype (empty for the plain form) and the caption listed.
struct ChartChoice {
  std::string kind;
  std::string subtype;
  std::string label;
};
/// A recommendation's choice: its "type", "subtype" and "label" texts, empty when not texts.
[[nodiscard]] ChartChoice chart_choice(const engine::JsonValue& value);
/// The choices the dialog's tab lists: every kind on "All Charts", else the recommendations.
[[nodiscard]] std::vector<ChartChoice> chart_choices(const DialogState& dialog);
/// Selects the choice at `position` and stores its "type" and "subtype"; past the list,
/// nothing changes.
void choose_chart_choice(DialogState& dialog, std::size_t position);
/// The icon shown before a chart kind; the generic chart for a kind not listed.
[[nodiscard]] IconKind chart_kind_glyph(std::string_view kind) noexcept;
/// The chart the dialog's "type" and "subtype" would insert from the selection, painted into
/// `target`; false (nothing painted) when no chart can be built.
bool paint_chart_choice_preview(paint::Painter& painter, paint::RectF target, const engine::Engine& engine,
                                const DialogState& dialog);

/// The Data Validation form: rows rebuilt from "type" and "operator" each frame.
void data_validation_body(App& app, DialogState& dialog, DialogFrame& frame);

// The keyboard.
/// Called right after a dialog's first field: until the field has had the keyboard once since
/// the dialog opened it asks for it, so typing goes there from the first frame the dialog shows.
void first_field_takes_keyboard(DialogState& dialog);
/// Called right before a text box: a box with the keyboard shows its own copy of the text, so
/// when the field was set from outside (by a control client, a button of the body) the box
/// lets go of the keyboard and shows the field.
/// `any_case`: the body stores the text in other letter case than typed.
void let_go_if_set_outside(const char* id, std::string_view text, bool any_case = false);
/// As above for a number box, whose text is typing under way while it reads as that number.
void let_go_if_set_outside(const char* id, double value);
/// Called right after a field that asks for the keyboard whenever nothing else holds it.
void field_keeps_keyboard();

// Reading fields.
/// A text field's text; empty for a missing field or another type.
[[nodiscard]] std::string field_text(const DialogState& dialog, std::string_view field);
/// A string's text, any other value's compact JSON text.
[[nodiscard]] std::string value_text(const engine::JsonValue& value);

/// The English names of the functions Insert Function lists for a search: those whose name
/// (in Spanish when `spanish`) or description holds it in any case, at most 300, by name.
[[nodiscard]] std::vector<std::string> insert_function_matches(std::string_view search, bool spanish);

/// The Save Changes question about the workbook named by the "title" field.
[[nodiscard]] std::string save_changes_question(const engine::JsonValue& fields);
/// The question and its "Don't Save", "Cancel" and "Save" buttons.
void save_changes_body(App& app, DialogState& dialog, DialogFrame& frame);

// Texts and lists of the information bodies.
enum class TextLook : std::uint8_t { Plain, Strong, Weak, Italic, Mono, Heading, Small };
/// A label in one of the looks (optionally coloured), described to control clients as "text".
void body_text(std::string_view text, TextLook look = TextLook::Plain, std::optional<ImU32> colour = std::nullopt);
/// A text drawn as a link, with `tip` as its hover text; true when clicked.
bool body_link(std::string_view text, std::string_view tip = {});
/// A bordered scroll area as high as its content, between 64 points and `max_height`; end it
/// with `ImGui::EndChild` whatever it returns.
bool begin_scroll_area(const char* id, float content_height, float max_height);
/// The JSON viewer's text: pretty-printed with two spaces a level; no value reads as null.
[[nodiscard]] std::string json_view_text(const std::optional<engine::JsonValue>& value);
/// The JSON viewer in its scroll area, at most 360 points high.
void json_value_view(const std::optional<engine::JsonValue>& value);
/// How many rows the action-log list shows: the newest 500 entries at most.
[[nodiscard]] std::size_t journal_rows(const engine::Engine& engine) noexcept;
/// Row `row` of the action-log list, newest first: the command id, a space and its parameters
/// as compact JSON.
[[nodiscard]] std::string journal_line(const engine::Engine& engine, std::size_t row);
/// The action-log list in its scroll area, at most 360 points high.
void journal_list(const engine::Engine& engine);

/// The result dialogs: the payload they opened with, in the JSON viewer; never run again.
void payload_body(App& app, DialogState& dialog, DialogFrame& frame);

/// A one-line text field on a field of the dialog, `width` points wide, described by the
/// field's name; a value that is no text shows as its JSON text. True when the user changed it
/// (the new text is stored).
bool field_input(DialogState& dialog, const char* field, float width);

// Files and pictures.
/// Asks the save picker for the copy's path, suggesting "Copy.{format}"; none when cancelled.
[[nodiscard]] std::optional<std::string> pick_save_path_for(
    const std::string& format, const std::function<std::optional<std::string>(const std::string&)>& picker);
/// What Save a Copy runs for a format: "file.exportHtml", "file.exportCsv" or "file.saveAs".
[[nodiscard]] std::string_view save_copy_command(std::string_view format) noexcept;
/// A picked picture's description: the path's last name; empty when it is no valid UTF-8.
[[nodiscard]] std::string picture_file_name(std::string_view path);
/// Pick From List's texts: the values above the active cell up to the first empty one,
/// errors by their text, each once, in byte order.
[[nodiscard]] std::vector<std::string> pick_list_values(const engine::Document& document);

/// A Macros entry's detail: "— VBA project (preserved, not run)" for a VBA project, else
/// "— {n} step(s)" with n the entry's non-negative whole "steps" (0 otherwise).
[[nodiscard]] std::string macro_detail(const engine::JsonValue& script);

/// Agent Control's last line: the number of engine commands, and where the protocols are told.
[[nodiscard]] std::string agent_command_count_text();

/// One match of the command palette.
struct PaletteEntry {
  std::string id;
  std::string label;
  std::string menu_path;  ///< the ribbon path joined with " › "
};
/// The palette's matches: enabled commands in order whose lower-cased label, else id, holds
/// `search` (already lower-cased), at most `limit`.
[[nodiscard]] std::vector<PaletteEntry> palette_matches(std::vector<engine::CommandInfo> infos,
                                                        std::string_view search, std::size_t limit);
/// The dialog a palette row opens in place of running its command, for the commands that
/// would otherwise act without asking what the person wants; empty for the others.
[[nodiscard]] std::string_view palette_dialog(std::string_view id);
/// One selectable row per match, the selected one highlighted; a click selects and confirms.
void command_list(const std::vector<PaletteEntry>& matches, DialogState& dialog, DialogFrame& frame);

}  // namespace tabulon::ui
