// Insert Hyperlink: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog insert_link(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Insert Hyperlink", "insert.link",
      {text_row("text", "Display:"),
       text_row("target", "Link to (web address, e-mail or Sheet!A1):"),
       text_row("tooltip", "ScreenTip:")},
      {{"target", "https://"}});
}

}  // namespace

extern const DialogRow kInsertLinkDialog = {.id = "insertLink", .open = insert_link};

}  // namespace tabulon::ui
