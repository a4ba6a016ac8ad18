// What opening a dialog knows of the app, and the helpers the open functions share. Each
// open function, in its dialog's own file beside the dialog's row (`dialog_rows.hpp`), builds
// the dialog's first state from these and returns none to open nothing.
#pragma once

#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/engine/document.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/ui/dialogs.hpp"

namespace tabulon::ui {

class App;

/// The state a dialog opens on, worked out once before its id is looked at.
struct DialogOpening {
  App& app;
  std::string id;
  const engine::JsonValue& params;
  const engine::Document* document = nullptr;  ///< the active document, if any
  const model::Sheet* sheet = nullptr;         ///< its active sheet, if any
  std::string selection;    ///< the A1 text of the last selected range; empty without a document
  std::string active_cell;  ///< the A1 text of the active cell; empty without a document

  /// A copy of parameter `name`, null when absent.
  [[nodiscard]] engine::JsonValue param(std::string_view name) const;
  /// Parameter `name` when it is a text.
  [[nodiscard]] std::optional<std::string> param_text(std::string_view name) const;
  /// Parameter `name` when it is a logical.
  [[nodiscard]] std::optional<bool> param_bool(std::string_view name) const;
  /// Runs a command with an empty object, straight on the engine.
  [[nodiscard]] std::expected<engine::JsonValue, std::string> run(std::string_view command) const;
};

/// What an open function gives: the dialog's first state, or none to open nothing.
using OpenedDialog = std::optional<DialogState>;
using OpenFn = OpenedDialog (*)(DialogOpening& opening);

// Form rows as the open functions write them.
[[nodiscard]] FormRow text_row(std::string field, std::string label);
[[nodiscard]] FormRow password_row(std::string field, std::string label);
[[nodiscard]] FormRow number_row(std::string field, std::string label);
[[nodiscard]] FormRow checkbox_row(std::string field, std::string label);
/// A note: `key`'s text, its one "{…}" replaced by `detail`; without one, `detail` below it.
[[nodiscard]] FormRow note_row(std::string key, std::string detail = {});
[[nodiscard]] FormRow choice_row(std::string field, std::string label,
                                 std::initializer_list<std::pair<const char*, const char*>> options);

// Helpers several dialogs share.
/// Shows a message box in place of the dialog, which then opens nothing.
OpenedDialog refuse(DialogOpening& opening, std::string title, std::string text);
/// An information dialog: the record first, then its command's result as the payload.
[[nodiscard]] DialogState with_payload(DialogOpening& opening, const char* title, std::string_view command);
/// The whole text as a decimal number; null when it is not finite; none when it is no number.
[[nodiscard]] std::optional<engine::JsonValue> decimal_number(const std::string& text);
/// The text without white space at either end.
[[nodiscard]] std::string trimmed_text(std::string_view text);
/// Whether the object's member is the logical true.
[[nodiscard]] bool is_true_field(const engine::JsonValue& object, const char* name);
/// The object's member when it is a text, else `fallback`.
[[nodiscard]] std::string text_field_or(const engine::JsonValue& object, const char* name, const char* fallback);
/// An editable range as listed: "{title}: {range}", then " (password)" or " (password,
/// unlocked)"; ": " for a value that is no object.
[[nodiscard]] std::string editable_range_label(const engine::JsonValue& range);
/// OK's parameters of the dialogs with a "columnsText" field: the letters typed, as "columns"
/// ("a, b,,c" -> ["A", "B", "", "C"]), in place of the text the command does not take; no
/// "columns" when the text is blank.
void columns_from_text(engine::JsonValue& params);

/// Characters of a column this many pixels wide, to two decimals.
[[nodiscard]] double column_width_chars(double pixels) noexcept;
/// A stored single-precision margin as offered: rounded to four decimals.
[[nodiscard]] double margin_inches(float stored) noexcept;
/// "=" and the text, or empty for an empty text.
[[nodiscard]] std::string formula_ref_text(std::string_view ref);
/// ='Sheet name'!$B$2:$D$5 for the active sheet's selection; none without an active sheet.
[[nodiscard]] std::optional<std::string> selection_refers_to(const DialogOpening& opening);

// The Data Validation dialog's fields and rows.
/// The first fields: the defaults, replaced by the first rule covering the active cell.
[[nodiscard]] engine::JsonValue validation_fields_from_rule(const DialogOpening& opening);
/// The rows for a validation type and operator.
[[nodiscard]] std::vector<FormRow> data_validation_dialog(std::string_view type, std::string_view op);

/// The A1 text of the document's last selected range, or of its active cell without one.
[[nodiscard]] std::string selection_text(const engine::Document& document);
/// The fields the Data Analysis dialog starts a tool with.
[[nodiscard]] engine::JsonValue analysis_tool_fields(const std::string& selection, const std::string& tool);
/// Whether `tool` is the id of one of the analysis tools.
[[nodiscard]] bool is_analysis_tool(std::string_view tool) noexcept;
/// The analysis tools in list order: each one's id and title.
[[nodiscard]] std::span<const std::pair<std::string_view, std::string_view>> analysis_tools() noexcept;

}  // namespace tabulon::ui
