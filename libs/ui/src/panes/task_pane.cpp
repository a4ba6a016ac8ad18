#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"

namespace tabulon::ui {

void task_pane_panel(App& app) {
  if (!app.panes.task_pane) return;
  // The task panes draw themselves from here once they exist.
}

}  // namespace tabulon::ui
