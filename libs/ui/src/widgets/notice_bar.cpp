#include <imgui.h>

#include "frame_band.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"

namespace tabulon::ui {

namespace {
constexpr float kNoticeHeight = 30.0f;
}

void notice_bar_panel(App& app) {
  if (!app.widgets.notice) return;
  if (begin_top_panel("##notice", kNoticeHeight)) {
    ImGui::TextUnformatted(app.widgets.notice->text.c_str());
    ImGui::SameLine();
    if (ImGui::SmallButton("x")) app.widgets.notice.reset();
  }
  ImGui::End();
}

}  // namespace tabulon::ui
