// The panes' widgets; see pane_widgets.hpp.
#include "panes/pane_widgets.hpp"

#include <algorithm>

#include "widgets/frame_band.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

// Wraps ImGui's buttons, text and text boxes and reports what was drawn to describe_control with
// the rectangle of the last item, so that call has to come before another item is submitted.
// Strings are copied first because ImGui takes terminated text, which a string_view does not
// promise. The side panel runs the caller's body before ImGui::End and carries its width from
// frame to frame in ImGui's storage.
constexpr float kPaneMargin = 10.0f;
constexpr float kEdge = 4.0f;

bool enter_key_pressed() {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

}  // namespace

// ImGui calls this when the text needs a buffer of another size. BufTextLen leaves out the
// terminator, which std::string keeps itself; resizing may move the characters, so Buf must be
// pointed at them again.
int grow_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

bool pane_button(std::string_view label, bool small, std::string_view tooltip) {
  const std::string text(label);
  note_drawn_text(text);
  const bool clicked = small ? ImGui::SmallButton(text.c_str()) : ImGui::Button(text.c_str());
  if (!tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(tooltip).c_str());
  // "Delete##3" is described as "Delete".
  const std::size_t hidden = label.find("##");
  describe_control("button", hidden == std::string_view::npos ? label : label.substr(0, hidden), true, std::nullopt,
                   ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return clicked;
}

void pane_text(std::string_view text, ImU32 color, bool wrapped) {
  const std::string shown(text);
  note_drawn_text(shown);
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  if (wrapped) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(shown.c_str());
    ImGui::PopTextWrapPos();
  } else {
    ImGui::TextUnformatted(shown.c_str());
  }
  ImGui::PopStyleColor();
  describe_control("text", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

bool text_line_box(std::string_view id, std::string_view hint, std::string& text, float width) {
  const std::string label = "##" + std::string(id);
  const std::string hint_text(hint);
  note_drawn_text(text);
  note_drawn_text(hint_text);
  // ImGui reads 0 as the default width and a negative one as a distance from the right edge, so
  // neither may get through.
  ImGui::SetNextItemWidth(std::max(1.0f, width));
  ImGui::InputTextWithHint(label.c_str(), hint_text.c_str(), text.data(), text.capacity() + 1,
                           ImGuiInputTextFlags_CallbackResize, grow_string, &text);
  describe_control("text field", id, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // A single-line box lets go of the keyboard in the frame Enter is pressed in it.
  return ImGui::IsItemDeactivated() && enter_key_pressed();
}

void resizable_right_panel(const char* id, float default_width, bool upper_bound, const std::function<void()>& body,
                           bool scrolls_inside) {
  // Storage and key are taken before the panel begins, as both depend on the current window;
  // inside the panel they would be others.
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(id);
  const float available = band_right();
  float width = side_panel_width(storage.GetFloat(key, default_width), available, upper_bound);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPaneMargin, kPaneMargin));
  const bool shown = begin_right_panel(id, width, !scrolls_inside);
  ImGui::PopStyleVar();
  if (shown) {
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(origin);
    ImGui::InvisibleButton("edge", ImVec2(kEdge, std::max(1.0f, ImGui::GetWindowHeight())));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    // The panel sits at the right, so dragging to the left widens it: a delta of -5 asks for 285
    // instead of 280. This frame's panel has already begun, so the new width is stored below and
    // used in the next.
    if (ImGui::IsItemActive()) width = side_panel_width(width - ImGui::GetIO().MouseDelta.x, available, upper_bound);
    ImGui::SetCursorScreenPos(cursor);
    describe_control("pane", id, true, std::nullopt, origin,
                     ImVec2(origin.x + ImGui::GetWindowWidth(), origin.y + ImGui::GetWindowHeight()));
    body();
  }
  ImGui::End();
  storage.SetFloat(key, width);
}

}  // namespace tabulon::ui
