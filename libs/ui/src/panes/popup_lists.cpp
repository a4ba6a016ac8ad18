// The pop-up bodies; see popup_lists.hpp.
#include "panes/popup_lists.hpp"

#include <imgui.h>

#include <algorithm>

#include "editor/formula_text.hpp"
#include "panes/pane_widgets.hpp"
#include "paint/ui_palette.hpp"
#include "sent/grid_sends.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/engine/builtin_themes.hpp"
#include "tabulon/engine/function_catalog.hpp"
#include "tabulon/formula/localized_names.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr float kSwatch = 12.0f;
constexpr float kEditorFontSize = 14.0f;

// Unpacks 0xRRGGBB into an opaque ImGui colour: 0x1F4E79 gives red 31, green 78, blue 121.
ImU32 rgb_color(std::uint32_t rgb) { return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255); }

}  // namespace

std::vector<std::string> visible_names(const model::Workbook& book) {
  std::vector<std::string> names;
  for (const model::DefinedName& name : book.names)
    if (!name.hidden) names.push_back(name.name);
  return names;
}

bool name_box_list(App& app, std::span<const std::string> names) {
  if (names.empty()) {
    pane_text("No names defined", paint::UiPalette::current().text_muted, false);
    return false;
  }
  bool picked = false;
  int index = 0;
  for (const std::string& name : names) {
    ImGui::PushID(index++);
    if (pane_button(name)) {
      // A name that goes nowhere says nothing; the grid still looks where the cell is.
      SentCommand go = sent::go_to(name);
      (void)app.run_command_tracking_copy(go.id, std::move(go.params));
      app.grid_panel.reveal_request = 0;
      picked = true;
    }
    ImGui::PopID();
  }
  return picked;
}

std::vector<CategoryFunction> category_functions(const App& app, std::string_view category) {
  const bool spanish = app.ui.language == Language::Spanish;
  const model::Workbook* book = nullptr;
  std::size_t sheet = 0;
  if (auto doc = app.engine.active_document()) {
    book = (*doc)->workbook.get();
    sheet = book->active_sheet;
  }
  std::vector<CategoryFunction> out;
  for (engine::CatalogRow& row : engine::function_catalog()) {
    if (row.category != category) continue;
    std::string shown = row.name;
    if (spanish) {
      std::string word = formula::localize_function_name(true, row.name);
      if (!is_workbook_name(book, sheet, word)) shown = std::move(word);
    }
    // Looked up before the next line moves row.name away; the lookup needs the name intact.
    std::optional<std::string> description = function_description(row.name, spanish);
    out.push_back({std::move(row.name), std::move(shown), std::move(description)});
  }
  return out;
}

// Builds the list anew on each call and stops at the first pick. The command gets `name`, the
// English name, even when the button shows the Spanish word.
bool function_category_menu(App& app, std::string_view category) {
  for (const CategoryFunction& function : category_functions(app, category)) {
    if (!pane_button(function.shown, false, function.description.value_or(std::string()))) continue;
    sent::send(app, sent::insert_function(function.name));
    ImGui::CloseCurrentPopup();
    return true;
  }
  return false;
}

void combo_list_rows(std::span<const ComboOption> options, std::span<const std::size_t> filtered,
                     std::size_t& highlighted, std::optional<std::string>& chosen) {
  for (const std::size_t index : filtered) {
    const ComboOption& option = options[index];
    // The ID is the option's own index, not its row: with `filtered` {4, 7} the rows have IDs 4
    // and 7. An option thus keeps its ID while filtering moves it up or down.
    ImGui::PushID(static_cast<int>(index));
    note_drawn_text(option.label);
    // Read before the hover test, so a hover lights its row from the next frame. With `filtered`
    // {4, 7}, `highlighted` 7 and the mouse on 4, neither row is lit in this frame: 4 is compared
    // with 7, then 7 with 4.
    const bool lit = index == highlighted;
    if (ImGui::Selectable(option.label.c_str(), lit)) chosen = option.value;
    if (ImGui::IsItemHovered()) highlighted = index;
    describe_control("list item", option.label, true, lit, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::PopID();
  }
}

bool theme_list(App& app) {
  bool picked = false;
  for (const engine::BuiltinTheme& theme : engine::builtin_themes()) {
    ImGui::PushID(theme.name.data(), theme.name.data() + theme.name.size());
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // Light 1, dark 1, light 2, dark 2, accent 1 and accent 2: the first six theme colours.
    for (std::size_t i = 0; i < 6; ++i) {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      ImGui::Dummy(ImVec2(kSwatch, kSwatch));
      draw.AddRectFilled(at, ImVec2(at.x + kSwatch, at.y + kSwatch), rgb_color(theme.colors[i]));
      ImGui::SameLine(0.0f, 2.0f);
    }
    // Replaces the 2-pixel gap left by the last swatch with the normal item spacing before the
    // name.
    ImGui::SameLine();
    if (pane_button(theme.name)) {
      sent::send(app, sent::apply_theme(theme.name));
      picked = true;
    }
    ImGui::PopID();
  }
  return picked;
}

void text_box_editor_body(std::string& text, bool& focus, float zoom, const Rect& rect) {
  const float size = kEditorFontSize * zoom;
  ImFont* font = font_for_text("cell", size, text);
  if (font) ImGui::PushFont(font);
  // The request applies to the next widget, so it must come before the input. Clearing the flag
  // makes it a single request instead of one that takes the keyboard back each frame.
  if (focus) {
    ImGui::SetKeyboardFocusHere();
    focus = false;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  // Scales the loaded font to the wanted size: zoom 1.5 asks for 21, so a font of size 14 gets a
  // scale of 1.5. Without a font the scale is 1.
  ImGui::SetWindowFontScale(font && font->FontSize > 0.0f ? size / font->FontSize : 1.0f);
  ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
  // ImGui edits the string's own buffer. The size passed is the capacity plus the terminating
  // zero, and `grow_string` is handed the string through the last argument for when the text needs
  // more room.
  ImGui::InputTextMultiline("##tabulon.text_box_text", text.data(), text.capacity() + 1,
                            ImVec2(rect.width, rect.height), ImGuiInputTextFlags_CallbackResize, grow_string, &text);
  describe_control("text field", "text box", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // The scale belongs to the window and has no stack to pop, so it is set back by hand; later
  // widgets in this window would otherwise keep it.
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  if (font) ImGui::PopFont();
}

}  // namespace tabulon::ui
