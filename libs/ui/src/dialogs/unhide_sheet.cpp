// Unhide: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Offers the hidden sheets passed in "sheets": all their names are listed in a note, and the first
// fills the text field.
OpenedDialog unhide_sheet(DialogOpening& o) {
  std::vector<std::string> hidden;
  // Without an array the list stays empty, and entries that are not strings are skipped.
  if (const JsonValue sheets = o.param("sheets"); sheets.is_array())
    for (const JsonValue& name : sheets)
      if (name.is_string()) hidden.push_back(name.get<std::string>());
  std::string joined;
  for (const std::string& name : hidden) joined += (joined.empty() ? "" : ", ") + name;
  // front() needs at least one name, so an empty list gives an empty field instead.
  return DialogState::with_command(o.id, "Unhide", "sheet.unhide",
                                   {text_row("sheet", "Unhide sheet:"),
                                    note_row("Hidden: {sheets}", joined)},
                                   {{"sheet", hidden.empty() ? std::string() : hidden.front()}});
}

}  // namespace

extern const DialogRow kUnhideSheetDialog = {.id = "unhideSheet", .open = unhide_sheet};

}  // namespace tabulon::ui
