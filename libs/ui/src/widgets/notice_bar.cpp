// The notice bar under the ribbon: the notice's text, its action and Dismiss at the right end.
#include <imgui.h>

#include "frame_band.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"
#include "widgets/popup_bodies.hpp"

namespace tabulon::ui {

namespace {
constexpr float kNoticeHeight = 30.0f;
}

void notice_bar_panel(App& app) {
  if (!app.widgets.notice) return;
  bool dismissed = false;
  std::optional<NoticeAction> chosen;
  if (begin_top_panel("##notice", kNoticeHeight)) {
    const ImVec2 lo = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImGui::SetCursorScreenPos(ImVec2(lo.x + 12.0f, lo.y + (kNoticeHeight - ImGui::GetTextLineHeight()) / 2.0f));
    ImGui::TextUnformatted(app.widgets.notice->text.c_str());
    notice_bar_actions(lo.x + size.x - 8.0f, lo.y + (kNoticeHeight - 20.0f) / 2.0f, paint::UiPalette::current().text,
                       *app.widgets.notice, dismissed, chosen);
  }
  ImGui::End();
  // The action's dialog opens in this frame; the notice stays until it is dismissed.
  if (chosen) app.open_dialog(chosen->dialog, engine::JsonValue::object());
  if (dismissed) app.widgets.notice.reset();
}

}  // namespace tabulon::ui
