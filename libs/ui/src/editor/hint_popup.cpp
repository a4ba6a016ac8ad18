// The hint below the box being edited: the functions the typed name may complete to, one
// clicked or chosen with the keys, or the signature of the function the caret is in, its
// argument in bold; each with the function's description.
#include "editor/hint_popup.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editor/autocomplete.hpp"
#include "editor/edit_box.hpp"
#include "editor/formula_text.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui {

void hint_popup(App& app, Editor& editor, std::string_view box_id, ImVec2 box_min, ImVec2 box_max, bool in_cell) {
  std::optional<CallContext> context;
  std::optional<std::string> signature;
  // Suggestions take precedence over the signature. Leaving here, before ImGui::Begin, keeps Begin
  // and End paired.
  if (editor.suggestions.empty()) {
    context = editor.call_context();
    if (context) signature = function_signature(context->name, editor.semicolons);
    if (!signature) return;
  }
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  float left = box_min.x;
  // In the grid the popup does not start left of the cells. The inner std::max keeps the upper
  // bound from falling below the lower one in a narrow window, which std::clamp does not allow.
  if (in_cell && app.grid_panel.cells_rect)
    left = std::clamp(left, app.grid_panel.cells_rect->x, std::max(app.grid_panel.cells_rect->x, display.x - 240.0f));
  ImGui::SetNextWindowPos(ImVec2(std::clamp(left, 0.0f, std::max(0.0f, display.x - 240.0f)), box_max.y + 4.0f));
  // The popup must not take the keyboard from the box being edited, hence no focus on appearing
  // and no navigation.
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                      ImGuiWindowFlags_NoNav;
  // The box id keeps the two hosts' popups apart.
  const std::string id = "##" + std::string(box_id) + "ac";
  if (ImGui::Begin(id.c_str(), nullptr, kFlags)) {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    const ImU32 ink = paint::UiPalette::current().text;
    if (!editor.suggestions.empty()) {
      constexpr float kSize = 12.5f;
      // A click is only noted in the loop. Accepting it clears the suggestions, which the loop and
      // the description below still index.
      std::optional<std::size_t> clicked;
      for (std::size_t i = 0; i < editor.suggestions.size(); ++i) {
        const std::string label = "\xC6\x92  " + editor.suggestions[i];
        ImFont* font = font_for_text("ui", kSize, label);
        const ImVec2 size = font->CalcTextSizeA(kSize, 1e9f, 0.0f, label.c_str());
        // The buttons share the label "s", so the index gives each its own id.
        ImGui::PushID(static_cast<int>(i));
        ImGui::InvisibleButton("s", ImVec2(std::max(size.x + 12.0f, 180.0f), kSize + 6.0f));
        ImGui::PopID();
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        const bool selected = i == editor.selected_suggestion;
        if (selected) draw.AddRectFilled(lo, hi, paint::UiPalette::current().completion_fill, 3.0f);
        draw.AddText(font, kSize, ImVec2(lo.x + 6.0f, lo.y + 3.0f), ink, label.c_str());
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) clicked = i;
        if (selected && ImGui::IsItemHovered())
          if (auto description = function_description(editor.suggestions[i], editor.semicolons))
            ImGui::SetTooltip("%s", description->c_str());
      }
      if (auto description = function_description(editor.suggestions[editor.selected_suggestion], editor.semicolons)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 260.0f);
        ImGui::TextUnformatted(description->c_str());
        ImGui::PopTextWrapPos();
      }
      if (clicked) {
        editor.selected_suggestion = *clicked;
        editor.accept_suggestion();
        // The click went to the popup's window, so the box has to ask for focus again before
        // typing can continue.
        editor.focus_request = true;
        // Accepting changes the text like typing does, so what depends on it is brought up to date
        // in the same way.
        after_user_change(app, editor);
      }
    } else {
      constexpr float kSize = 12.0f;
      // `context` and `signature` are both set here: an empty list without a signature has already
      // returned.
      const std::vector<HintPart> parts = signature_hint(*signature, context->argument, editor.semicolons);
      float width = 0.0f;
      // Measured with the same font choice as the drawing loop below; a different one would make
      // the reserved width disagree with the text.
      for (const HintPart& part : parts)
        width += font_for_text(part.bold ? "ui-bold" : "ui", kSize, part.text)->CalcTextSizeA(kSize, 1e9f, 0.0f, part.text.c_str()).x;
      // Text added through the draw list takes no space in the layout, so this item reserves it
      // for the window's automatic size and supplies the origin for drawing.
      ImGui::Dummy(ImVec2(std::max(width, 220.0f), kSize + 4.0f));
      float x = ImGui::GetItemRectMin().x;
      const float y = ImGui::GetItemRectMin().y + 2.0f;
      for (const HintPart& part : parts) {
        ImFont* font = font_for_text(part.bold ? "ui-bold" : "ui", kSize, part.text);
        draw.AddText(font, kSize, ImVec2(x, y), ink, part.text.c_str());
        x += font->CalcTextSizeA(kSize, 1e9f, 0.0f, part.text.c_str()).x;
      }
      if (auto description = function_description(context->name, editor.semicolons)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(width, 220.0f));
        ImGui::TextUnformatted(description->c_str());
        ImGui::PopTextWrapPos();
      }
    }
  }
  // ImGui requires End after every Begin, even when Begin returned false.
  ImGui::End();
}

}  // namespace tabulon::ui
