// The message box: one message at a time, a warning badge beside its title and text, and
// "  OK  ", which Enter and Escape press too; a question's own buttons in its place, Enter
// pressing the first and Escape the last.
#include <imgui.h>

#include <functional>
#include <optional>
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
  std::optional<std::size_t> pressed;
  const std::vector<std::string> buttons =
      app.widgets.message_box->buttons.empty() ? std::vector<std::string>{"OK"} : app.widgets.message_box->buttons;
  if (begin_modal("message_box", app.widgets.message_box->title, true, kMessageBoxWidth, kMessageBoxWidth)) {
    const MessageBox message = *app.widgets.message_box;
    warning_notice_row(message.title, message.text);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (i > 0) ImGui::SameLine();
      const std::string label = "  " + std::string(tr(buttons[i])) + "  ";  // the key without the padding
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Button(label.c_str())) pressed = i;
      ImGui::PopID();
      describe_control("button", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    // The key that raised the message (an entry's Enter) does not also dismiss it.
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    // The toolkit sees a key a frame after the entry that raised the box read it.
    int& first = app.widgets.message_box->first_frame;
    if (first < 0) first = ImGui::GetFrameCount();
    if (!pressed && !ImGui::IsWindowAppearing() && ImGui::GetFrameCount() > first + 1) {
      if (enter) pressed = 0;
      else if (escape) pressed = buttons.size() - 1;
    }
    describe_control("message box", message.title, true, std::nullopt, ImGui::GetWindowPos(),
                     ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                            ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
  }
  end_modal();
  if (!pressed) return;
  const std::function<void(App&, std::size_t)> answer = std::move(app.widgets.message_box->answer);
  app.widgets.message_box.reset();
  if (answer) answer(app, *pressed);
}

}  // namespace tabulon::ui
