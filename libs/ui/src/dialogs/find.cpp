// Find and Replace: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog find(DialogOpening& o) {
  DialogState d =
      DialogState::make(o.id, "Find and Replace",
                        {{"what", ""}, {"with", ""}, {"within", "sheet"}, {"lookIn", "formulas"}});
  d.tab = o.param_bool("replace") == true ? "Replace" : "Find";
  return d;
}

}  // namespace

extern const DialogRow kFindDialog = {.id = "find", .open = find};

}  // namespace tabulon::ui
