// The quick-access row and its two drop-downs. Both drop-downs read the application state every
// frame they are open and keep nothing; their texts are the same in every interface language.
#include "ribbon/quick_access.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>

#include "icons/icons.hpp"
#include "sent/ribbon_sends.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr float kLabelSize = 12.5f;
constexpr float kDocumentTitleSize = 13.0f;
constexpr std::size_t kUndoListLength = 20;
constexpr const char* kUndoPopup = "quick_undo_list";
constexpr const char* kMorePopup = "quick_more_commands";
constexpr const char* kNoPrinting = "Printing is unavailable here; export a PDF instead.";

// Drawn in English in every language: the labels are keys only so the walk can read them.
constexpr MenuItem kQuickCommands[] = {
    {"New Workbook", {"file.new"}},
    {"Open\u2026", {"file.open"}},
    {"Save As\u2026", {"file.saveAs"}},
    {"Sort A to Z", {"data.sortAscending"}},
    {"Calculate Now", {"formulas.calculateNow"}},
};

bool plain_menu_item(const std::string& label) {
  const bool chosen = ImGui::MenuItem(label.c_str());
  describe_control("menu item", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return chosen;
}

// A button that opens its drop-down below it, or closes it when open: the press closes an open
// pop-up before the click ends, so whether it was open is read at the press.
void drop_down(App& app, const Response& button, const char* popup, void (*body)(App&)) {
  ImGuiStorage& memory = *ImGui::GetStateStorage();
  const ImGuiID was_open = ImGui::GetID(popup);
  if (ImGui::IsItemActivated()) memory.SetBool(was_open, ImGui::IsPopupOpen(popup));
  if (button.clicked && !memory.GetBool(was_open, false)) {
    ImGui::OpenPopup(popup);
    ImGui::SetNextWindowPos(ImVec2(button.min.x, button.max.y + 2.0f));
  }
  if (button.clicked) memory.SetBool(was_open, false);
  if (!ImGui::BeginPopup(popup)) return;
  body(app);
  ImGui::EndPopup();
}

// The switch: a 30 x 16 track with a knob at the end of its state.
void autosave_switch(App& app, const QuickAccessLook& look) {
  ImGui::InvisibleButton("autosave_switch", ImVec2(30.0f, 16.0f));
  const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left) ||
                       (ImGui::IsItemFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false));
  if (clicked) app.autosave.enabled = !app.autosave.enabled;
  const bool on = app.autosave.enabled;
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (on) draw.AddRectFilled(lo, hi, look.accent, 8.0f);
  draw.AddRect(lo, hi, on ? look.accent : look.text, 8.0f, 0, 1.0f);
  const float knob_x = on ? hi.x - 8.0f : lo.x + 8.0f;
  draw.AddCircleFilled(ImVec2(knob_x, (lo.y + hi.y) / 2.0f), 5.0f, on ? look.knob_on : look.text);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(tr("AutoSave: save after every change (workbooks saved to a file)")).c_str());
  describe_control("switch", tr("AutoSave"), true, on, lo, hi);
}

void same_line(float spacing = 0.0f) { ImGui::SameLine(0.0f, spacing); }

}  // namespace

std::span<const MenuItem> quick_command_entries() noexcept { return kQuickCommands; }

std::string quick_access_title(const App& app) {
  const auto doc = app.engine.active_document();
  if (!doc) return {};
  std::string title = (*doc)->display_name();
  if ((*doc)->is_dirty()) title += " \u2022";
  return title;
}

void quick_access_toolbar(App& app, const QuickAccessLook& look) {
  const float top = ImGui::GetCursorScreenPos().y;
  const auto middle = [&](float height) {
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top + (look.button_height - height) / 2.0f));
  };
  ImGui::Dummy(ImVec2(8.0f, look.button_height));
  same_line();
  const std::string_view caption = tr("AutoSave");
  ImFont* font = font_for_text("ui", kLabelSize, caption);
  const ImVec2 label = font ? font->CalcTextSizeA(kLabelSize, 1e9f, 0.0f, caption.data(), caption.data() + caption.size())
                            : ImVec2(0.0f, 0.0f);
  middle(label.y);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(label);
  if (font) ImGui::GetWindowDrawList()->AddText(font, kLabelSize, at, look.text, caption.data(), caption.data() + caption.size());
  same_line(4.0f);
  middle(16.0f);
  autosave_switch(app, look);
  same_line(6.0f);

  const auto doc = app.engine.active_document();
  const bool can_undo = doc && !(*doc)->undo.empty();
  const bool can_redo = doc && !(*doc)->redo.empty();
  middle(look.button_height);
  if (icon_button(IconKind::Home, look.text, "Home", 26.0f, look.button_height).clicked)
    app.open_dialog("start", JsonValue::object());
  same_line();
  if (icon_button(IconKind::Save, look.text, tip_with_chord("Save (\u2318S)", "file.save"), 26.0f, look.button_height).clicked && app.commit_editor())
    app.dispatch("file.save");
  same_line();
  if (icon_button(IconKind::Undo, can_undo ? look.text : look.dimmed, tip_with_chord("Undo (\u2318Z)", "edit.undo"), 26.0f, look.button_height)
          .clicked &&
      can_undo)
    app.dispatch("edit.undo");
  same_line();
  const Response undo_list = icon_button(IconKind::ChevronDown, look.text, "Undo list", 14.0f, look.button_height);
  drop_down(app, undo_list, kUndoPopup, undo_list_menu);
  same_line();
  if (icon_button(IconKind::Redo, can_redo ? look.text : look.dimmed, tip_with_chord("Redo (\u2318Y)", "edit.redo"), 26.0f, look.button_height)
          .clicked &&
      can_redo)
    app.dispatch("edit.redo");
  same_line();
  const Response more = icon_button(IconKind::More, look.text, "More commands", 26.0f, look.button_height);
  drop_down(app, more, kMorePopup, quick_commands_menu);

  const std::string title = quick_access_title(app);
  if (title.empty()) return;
  ImFont* title_font = font_for_text("ui-bold", kDocumentTitleSize, title);
  if (!title_font) return;
  const ImVec2 size = title_font->CalcTextSizeA(kDocumentTitleSize, 1e9f, 0.0f, title.c_str());
  const ImVec2 centre((look.bar_lo.x + look.bar_hi.x) / 2.0f, (look.bar_lo.y + look.bar_hi.y) / 2.0f);
  ImGui::GetWindowDrawList()->AddText(title_font, kDocumentTitleSize, ImVec2(centre.x - size.x / 2.0f, centre.y - size.y / 2.0f),
                                      look.title, title.c_str());
}

void undo_list_menu(App& app) {
  std::vector<std::string> labels;
  if (const auto doc = app.engine.active_document()) {
    const std::vector<engine::UndoEntry>& undo = (*doc)->undo;
    for (auto it = undo.rbegin(); it != undo.rend() && labels.size() < kUndoListLength; ++it) labels.push_back(it->label);
  }
  if (labels.empty()) {
    ImGui::TextUnformatted(std::string(tr("Can't Undo")).c_str());
    describe_control("text", tr("Can't Undo"), false, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    return;
  }
  for (std::size_t k = 1; k <= labels.size(); ++k) {
    ImGui::PushID(static_cast<int>(k));
    const bool chosen = plain_menu_item("Undo " + labels[k - 1]);
    ImGui::PopID();
    if (chosen) {
      sent::send(app, sent::undo_steps(k));
      ImGui::CloseCurrentPopup();
      return;
    }
  }
}

void quick_commands_menu(App& app) {
  for (const MenuItem& entry : kQuickCommands) {
    if (plain_menu_item(std::string(tr(Language::English, entry.label)))) {
      run_menu_entry(app, entry);
      ImGui::CloseCurrentPopup();
      return;
    }
  }
  if (plain_menu_item("Print\u2026")) {
    if (std::optional<std::string> refused = submit_print_job(app)) app.show_command_error(std::move(*refused));
    ImGui::CloseCurrentPopup();
  }
}

std::optional<std::string> submit_print_job(App&) {
  // No print service runs inside the window yet; the PDF export is the way to paper.
  return std::string(kNoPrinting);
}

}  // namespace tabulon::ui
