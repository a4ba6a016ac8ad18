// The notice bar under the ribbon: the notice's text, its action and Dismiss at the right end.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "dialogs/panel_rows.hpp"
#include "frame_band.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

namespace {

constexpr float kNoticeHeight = 30.0f;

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
    const paint::UiPalette& palette = paint::UiPalette::current();
    notice_frame_row(*app.widgets.notice, app.widgets.notice->kind == 1 ? palette.warning_stroke : palette.notice_stroke,
                     lo, ImVec2(lo.x + size.x, lo.y + size.y), actions);
  }
  ImGui::End();
  // The action's dialog opens in this frame; the notice stays until it is dismissed.
  if (chosen) app.open_dialog(chosen->dialog, engine::JsonValue::object());
  if (dismissed) app.widgets.notice.reset();
}

}  // namespace tabulon::ui
