#include <imgui.h>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/dialogs.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/modal.hpp"

namespace tabulon::ui {

void message_box_show(App& app) {
  if (!app.widgets.message_box) return;
  if (begin_modal("message", app.widgets.message_box->title, true)) {
    ImGui::PushTextWrapPos(600.0f);
    ImGui::TextUnformatted(app.widgets.message_box->text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    if (ImGui::Button(tr("message.button|OK").data(), ImVec2(96.0f, 0.0f))) app.widgets.message_box.reset();
  }
  end_modal();
}

}  // namespace tabulon::ui
