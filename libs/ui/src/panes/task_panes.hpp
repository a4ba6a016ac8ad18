// The task panes, one row each: the name `app.panes.task_pane` holds while it shows, its
// title's `tr` key and its body. The pane's frame (`task_pane.cpp`) draws the title and then the
// body; a pane opens by a dialog id whose row sets the name (`dialogs/pane_ids.cpp`).
//
//   app.panes.task_pane = "watch";                    // shown from the next frame
//   const TaskPaneRow* row = find_task_pane("watch");  // its title and body
#pragma once

#include <span>
#include <string_view>

namespace tabulon::ui {

class App;

struct TaskPaneRow {
  std::string_view name;
  std::string_view title;             ///< a `tr` key
  void (*body)(App& app) = nullptr;  ///< none while the pane shows only its title
};

/// Every pane.
[[nodiscard]] std::span<const TaskPaneRow> task_pane_rows() noexcept;
/// The row of a pane name; none for any other name.
[[nodiscard]] const TaskPaneRow* find_task_pane(std::string_view name) noexcept;

}  // namespace tabulon::ui
