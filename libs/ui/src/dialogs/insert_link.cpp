// Insert Hyperlink: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened insert_link(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Insert Hyperlink", "insert.link",
      {text_row("text", "insertLink|Display:"),
       text_row("target", "insertLink|Link to (web address, e-mail or Sheet!A1):"),
       text_row("tooltip", "insertLink|ScreenTip:")},
      {{"target", "https://"}});
}

}  // namespace

extern const DialogRow kInsertLinkDialog = {.id = "insertLink", .open = insert_link};

}  // namespace tabulon::ui
