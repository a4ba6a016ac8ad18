// A number field a person may drag or type in.
//
//   ImGui::DragInt("##copies", &count, 1.0f, 1, 999);
//   click_types_into_drag();
#pragma once

#include <imgui.h>

namespace tabulon::ui {

/// Called right after a drag field: a click that did not drag puts the caret in the field, so a
/// click followed by typing types the number, as in any text field.
inline void click_types_into_drag() {
  const ImGuiIO& io = ImGui::GetIO();
  const float threshold = io.MouseDragThreshold;
  if (ImGui::IsItemDeactivated() && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
      io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < threshold * threshold)
    ImGui::SetKeyboardFocusHere(-1);
}

}  // namespace tabulon::ui
