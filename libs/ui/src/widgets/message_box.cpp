// The message box: one message at a time, a warning badge beside its title and text, and
// "  OK  ", which Enter and Escape press too.
#include <imgui.h>

#include <string>
#include <string_view>

#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/dialogs.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/modal.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

constexpr float kMessageBoxWidth = 380.0f;
constexpr float kBadgeColumn = 36.0f;

// The amber badge with its white "!", the same in both looks, and beside it the title above
// the text. The badge is a fixed square whatever the texts' length.
constexpr ImU32 kBadgeAmber = IM_COL32(0xF2, 0xC3, 0x2E, 0xFF);
constexpr ImU32 kBadgeMark = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);

void warning_notice_row(std::string_view title, std::string_view text) {
  ImGui::Dummy(ImVec2(kBadgeColumn, kBadgeColumn));
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  describe_control("badge", "!", true, std::nullopt, lo, hi);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 centre(lo.x + kBadgeColumn / 2.0f, lo.y + kBadgeColumn / 2.0f);
  draw.AddCircleFilled(centre, 16.0f, kBadgeAmber);
  if (ImFont* bold = font_for_text("ui-bold", 20.0f, "!")) {
    const ImVec2 extent = bold->CalcTextSizeA(20.0f, 1e9f, 0.0f, "!");
    draw.AddText(bold, 20.0f, ImVec2(centre.x - extent.x / 2.0f, centre.y - extent.y / 2.0f), kBadgeMark, "!");
  }
  ImGui::SameLine();
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(0.0f);
  if (ImFont* bold = font_for_text("ui-bold", ImGui::GetFontSize(), title)) ImGui::PushFont(bold);
  else ImGui::PushFont(ImGui::GetFont());
  ImGui::TextUnformatted(title.data(), title.data() + title.size());
  ImGui::PopFont();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
}

}  // namespace

void message_box_show(App& app) {
  if (!app.widgets.message_box) return;
  bool dismiss = false;
  if (begin_modal("message_box", app.widgets.message_box->title, true, kMessageBoxWidth, kMessageBoxWidth)) {
    const MessageBox message = *app.widgets.message_box;
    warning_notice_row(message.title, message.text);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    const std::string ok = "  " + std::string(tr("OK")) + "  ";  // the key without the padding
    if (ImGui::Button(ok.c_str())) dismiss = true;
    describe_control("button", ok, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    // The key that raised the message (an entry's Enter) does not also dismiss it.
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if ((enter || escape) && !ImGui::IsWindowAppearing()) dismiss = true;
    describe_control("message box", message.title, true, std::nullopt, ImGui::GetWindowPos(),
                     ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                            ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
  }
  end_modal();
  if (dismiss) app.widgets.message_box.reset();
}

}  // namespace tabulon::ui
