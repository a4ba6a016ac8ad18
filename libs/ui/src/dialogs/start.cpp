// Start: a blank workbook, the three samples and the recently opened files.
#include <imgui.h>

#include <array>
#include <string>

#include "sent/dialogs_sends.hpp"
#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

struct StartChoice {
  const char* label;
  const char* sample;  ///< none: a blank workbook
};
constexpr std::array<StartChoice, 4> kChoices = {{{"Blank workbook", nullptr},
                                                  {"Household Budget", "budget"},
                                                  {"Quarterly Sales Dashboard", "sales"},
                                                  {"Gradebook", "grades"}}};

OpenedDialog start(DialogOpening& o) {
  return DialogState::make(o.id, kProgramTitle, JsonValue::object());
}

void start_body(App& app, DialogState& dialog, DialogFrame& frame) {
  body_text(tr("Start a new workbook"), TextLook::Heading);
  // The buttons wrap onto a new line where the window is too narrow for the next.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  for (std::size_t i = 0; i < kChoices.size(); ++i) {
    const StartChoice& choice = kChoices[i];
    if (i > 0) {
      const float next = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x +
                         std::max(96.0f, ImGui::CalcTextSize(choice.label).x + ImGui::GetStyle().FramePadding.x * 2.0f);
      if (next <= right) ImGui::SameLine();
    }
    if (dialog_button(dialog, choice.label)) {
      app.dispatch(sent::new_book(choice.sample));
      frame.open = false;
    }
  }
  ImGui::Separator();
  body_text(tr("Recent"), TextLook::Strong);
  // A copy: opening a file puts it first in the list.
  const std::vector<std::string> recent = app.ui.recent;
  for (std::size_t i = 0; i < recent.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = body_link(core::repair_utf8(recent[i]));  // shown; opened by its bytes
    ImGui::PopID();
    if (clicked) {
      // Whether it opens or not: a failure is reported in the window.
      app.open_workbook_path(recent[i]);
      frame.open = false;
    }
  }
  if (dialog_button(dialog, "Open\u2026")) {
    app.open_dialog("open", JsonValue::object());
    frame.open = false;
  }
}

}  // namespace

extern const DialogRow kStartDialog = {.id = "start", .open = start, .body = start_body};

}  // namespace tabulon::ui
