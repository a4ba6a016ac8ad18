// Go To Special: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog go_to_special(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Go To Special", "edit.goToSpecial",
      {choice_row("kind", "goToSpecial|Select",
                  {{"blanks", "goToSpecial|Blanks"},
                   {"constants", "goToSpecial|Constants"},
                   {"formulas", "goToSpecial|Formulas"},
                   {"notes", "goToSpecial|Notes"},
                   {"errors", "goToSpecial|Errors"},
                   {"numbers", "goToSpecial|Numbers"},
                   {"text", "goToSpecial|Text"},
                   {"currentRegion", "goToSpecial|Current region"},
                   {"lastCell", "goToSpecial|Last cell"},
                   {"visible", "goToSpecial|Visible cells only"},
                   {"conditionalFormats", "goToSpecial|Conditional formats"},
                   {"dataValidation", "goToSpecial|Data validation"}})},
      {{"kind", "blanks"}});
}

}  // namespace

extern const DialogRow kGoToSpecialDialog = {.id = "goToSpecial", .open = go_to_special};

}  // namespace tabulon::ui
