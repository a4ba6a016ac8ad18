// Goal Seek: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog goal_seek(DialogOpening& o) {
  return DialogState::make(o.id, "Goal Seek",
                           {{"set", o.active_cell}, {"to", "0"}, {"changing", ""}});
}

}  // namespace

extern const DialogRow kGoalSeekDialog = {.id = "goalSeek", .open = goal_seek};

}  // namespace tabulon::ui
