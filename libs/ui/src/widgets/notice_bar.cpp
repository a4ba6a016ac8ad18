// The notice bar under the ribbon: the notice's text, its action and Dismiss at the right end.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "frame_band.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

namespace {

constexpr float kNoticeHeight = 30.0f;

// The text cut at a character boundary so that it and an ellipsis fit the width.
std::string elided(const std::string& text, float width) {
  if (ImGui::CalcTextSize(text.c_str()).x <= width) return text;
  std::string cut = text;
  while (!cut.empty()) {
    std::size_t last = cut.size() - 1;  // the last character's first byte
    while (last > 0 && (static_cast<unsigned char>(cut[last]) & 0xC0) == 0x80) --last;
    cut.erase(last);
    if (ImGui::CalcTextSize((cut + "\u2026").c_str()).x <= width) break;
  }
  return cut + "\u2026";
}

}  // namespace

void notice_bar_panel(App& app) {
  if (!app.widgets.notice) return;
  bool dismissed = false;
  std::optional<NoticeAction> chosen;
  if (begin_top_panel("##notice", kNoticeHeight)) {
    const ImVec2 lo = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    const float actions = notice_bar_actions(lo.x + size.x - 8.0f, lo.y + (kNoticeHeight - 20.0f) / 2.0f,
                                             paint::UiPalette::current().text, *app.widgets.notice, dismissed, chosen);
    // A text too long for the room before the buttons ends in an ellipsis there.
    const float room = std::max(0.0f, actions - 12.0f - (lo.x + 12.0f));
    const std::string shown = elided(app.widgets.notice->text, room);
    ImGui::SetCursorScreenPos(ImVec2(lo.x + 12.0f, lo.y + (kNoticeHeight - ImGui::GetTextLineHeight()) / 2.0f));
    ImGui::TextUnformatted(shown.c_str());
    describe_control("label", shown, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
  ImGui::End();
  // The action's dialog opens in this frame; the notice stays until it is dismissed.
  if (chosen) app.open_dialog(chosen->dialog, engine::JsonValue::object());
  if (dismissed) app.widgets.notice.reset();
}

}  // namespace tabulon::ui
