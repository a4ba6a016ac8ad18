// The task pane's frame on the right: which pane shows, its width (dragged by its left edge and
// kept in the toolkit's memory under the panel's id), its title and its body from the pane's row.
#include <imgui.h>

#include <algorithm>

#include "frame_band.hpp"
#include "panes/task_panes.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

constexpr float kDefaultWidth = 300.0f;
constexpr float kPaneMargin = 10.0f;
constexpr float kEdge = 4.0f;

constexpr TaskPaneRow kPanes[] = {
    {"watch", "pane|watch"},
    {"formatChart", "pane|formatChart"},
    {"selection", "pane|selection"},
    {"comments", "pane|comments"},
};

// The comments pane lives in the review display, not in the task pane's name.
std::optional<std::string> pane_to_show(App& app) {
  std::optional<std::string>& open = app.panes.task_pane;
  if (open && *open == "comments") {
    open.reset();
    app.dispatch("review.showComments", engine::JsonValue{{"on", true}});
  } else if (open && app.engine.review_display.comments_pane) {
    app.dispatch("review.showComments", engine::JsonValue{{"on", false}});
  }
  if (open) return open;
  if (app.engine.review_display.comments_pane) return std::string("comments");
  return std::nullopt;
}

}  // namespace

std::span<const TaskPaneRow> task_pane_rows() noexcept { return kPanes; }

const TaskPaneRow* find_task_pane(std::string_view name) noexcept {
  for (const TaskPaneRow& row : kPanes)
    if (row.name == name) return &row;
  return nullptr;
}

float task_pane_width(float wanted, float available) { return side_panel_width(wanted, available, true); }

void task_pane_panel(App& app) {
  const std::optional<std::string> pane = pane_to_show(app);
  if (!pane) return;
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("task_pane");
  const float available = band_right();
  float width = task_pane_width(storage.GetFloat(key, kDefaultWidth), available);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPaneMargin, kPaneMargin));
  const bool shown = begin_right_panel("task_pane", width);
  ImGui::PopStyleVar();
  if (shown) {
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(origin);
    ImGui::InvisibleButton("edge", ImVec2(kEdge, std::max(1.0f, ImGui::GetWindowHeight())));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActive()) width = task_pane_width(width - ImGui::GetIO().MouseDelta.x, available);
    ImGui::SetCursorScreenPos(cursor);
    const TaskPaneRow* row = find_task_pane(*pane);
    const std::string title(tr(row ? row->title : std::string_view(*pane)));
    ImGui::GetWindowDrawList()->AddText(font_for_text("ui-bold", 14.0f, title), 14.0f, cursor,
                                        paint::UiPalette::current().text, title.c_str());
    if (row && row->body) {
      ImGui::Dummy(ImVec2(0.0f, 22.0f));
      row->body(app);
    }
  }
  ImGui::End();
  storage.SetFloat(key, width);
}

}  // namespace tabulon::ui
