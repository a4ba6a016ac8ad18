// The ids a dialog request may name that show a task pane, or the comments, instead of a dialog.
#include "dialogs/dialog_rows.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The comments show in the review display, which closes any other pane.
OpenedDialog comments(DialogOpening& o) {
  o.app.panes.task_pane.reset();
  o.app.dispatch(sent::show_comments(true));
  return std::nullopt;
}
OpenedDialog watch(DialogOpening& o) {
  o.app.panes.task_pane = "watch";
  return std::nullopt;
}
OpenedDialog format_chart(DialogOpening& o) {
  o.app.panes.task_pane = "formatChart";
  return std::nullopt;
}
OpenedDialog selection_pane(DialogOpening& o) {
  o.app.panes.task_pane = "selection";
  return std::nullopt;
}

}  // namespace

extern const DialogRow kCommentsDialog = {.id = "comments", .open = comments};
extern const DialogRow kWatchDialog = {.id = "watch", .open = watch};
extern const DialogRow kFormatChartDialog = {.id = "formatChart", .open = format_chart};
extern const DialogRow kSelectionPaneDialog = {.id = "selectionPane", .open = selection_pane};

}  // namespace tabulon::ui
