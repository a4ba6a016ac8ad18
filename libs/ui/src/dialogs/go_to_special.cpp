// Go To Special: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

// The field the row edits and the field with a starting value are both "kind", and the two names
// must stay equal. The starting value "blanks" is one of the listed keys; a key renamed in the
// list has to be renamed there too.
OpenedDialog go_to_special(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Go To Special", "edit.goToSpecial",
      {choice_row("kind", "Select",
                  {{"blanks", "Blanks"},
                   {"constants", "Constants"},
                   {"formulas", "Formulas"},
                   {"notes", "Notes"},
                   {"errors", "Errors"},
                   {"numbers", "Numbers"},
                   {"text", "Text"},
                   {"currentRegion", "Current region"},
                   {"lastCell", "Last cell"},
                   {"visible", "Visible cells only"},
                   {"conditionalFormats", "Conditional formats"},
                   {"dataValidation", "Data validation"}})},
      {{"kind", "blanks"}});
}

}  // namespace

// No body, ok_params or confirmed is set here, unlike the Go To row: the dialog consists of its
// title, its command and the one choice row.
extern const DialogRow kGoToSpecialDialog = {.id = "goToSpecial", .open = go_to_special};

}  // namespace tabulon::ui
