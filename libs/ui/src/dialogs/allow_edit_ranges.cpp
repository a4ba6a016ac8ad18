// Allow Edit Ranges: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The ranges already allowed, one line each; a failure reads as none.
std::string edit_range_list(const DialogOpening& o) {
  // The command that OK sends is run here without parameters, to read the list. A result that is
  // not an array also counts as no ranges.
  const auto listed = o.run("review.allowEditRanges");
  std::string lines;
  if (listed && listed->is_array())
    for (const JsonValue& range : *listed) lines += (lines.empty() ? "" : "\n") + editable_range_label(range);
  return lines.empty() ? std::string(tr("No ranges yet.")) : lines;
}

// One form serves all four actions. It opens on "add" with the current selection as the range, and
// the list of ranges is read as the form is built.
OpenedDialog allow_edit_ranges(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Allow Edit Ranges", "review.allowEditRanges",
      {note_row("Ranges that stay editable when the sheet is protected:",
                edit_range_list(o)),
       choice_row("action", "Action",
                  {{"add", "New"},
                   {"modify", "Modify"},
                   {"delete", "Delete"},
                   {"unlock", "Unlock with password"}}),
       text_row("title", "Title:"),
       text_row("range", "Refers to cells:"),
       password_row("password", "Range password:"),
       text_row("newTitle", "New title (Modify):"),
       checkbox_row("removePassword", "Remove the password (Modify)")},
      {{"action", "add"}, {"range", o.selection}});
}

// Blank texts are left out; "remove the password" sends an empty one.
void allow_edit_ranges_ok(JsonValue& params) {
  // Read first, because the loop does not copy this flag into the parameters sent.
  const bool remove_password = is_true_field(params, "removePassword");
  JsonValue kept = JsonValue::object();
  for (auto it = params.begin(); it != params.end(); ++it) {
    if (it.key() == "removePassword") continue;
    if (it->is_string() && trimmed_text(it->get<std::string>()).empty()) continue;
    kept[it.key()] = *it;
  }
  // Set after the loop, which would drop a blank password. It also replaces any password typed.
  if (remove_password) kept["password"] = "";
  params = std::move(kept);
}

}  // namespace

// A range titled "Q1" over A1:B4 with password and unlocked true reads "Q1: A1:B4 (password,
// unlocked)". Here password is a flag, not the text, and unlocked is shown only along with it.
std::string editable_range_label(const JsonValue& range) {
  if (!range.is_object()) return ": ";
  std::string label = text_field_or(range, "title", "") + ": " + text_field_or(range, "range", "");
  if (is_true_field(range, "password")) label += is_true_field(range, "unlocked") ? " (password, unlocked)" : " (password)";
  return label;
}

extern const DialogRow kAllowEditRangesDialog = {
    .id = "allowEditRanges",
    .open = allow_edit_ranges,
    .ok_params = allow_edit_ranges_ok,
};

}  // namespace tabulon::ui
