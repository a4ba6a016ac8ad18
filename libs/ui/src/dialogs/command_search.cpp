// Search Commands: the command palette. The query filters the engine's commands as it is
// typed; the arrows move through the matches, Enter or a click runs one.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr std::size_t kMaxMatches = 40;

OpenedDialog command_search(DialogOpening& o) {
  return DialogState::make(o.id, "Search Commands", JsonValue::object());
}

bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

// Puts the caret after a query set from outside, once the field holds it.
int caret_to_end(ImGuiInputTextCallbackData* data) {
  bool& pending = *static_cast<bool*>(data->UserData);
  if (pending) {
    data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
    pending = false;
  }
  return 0;
}

// The query field. An active text field writes its own text back every frame, so a query set
// from outside (the control channel) lets go of the field for it to read the new one, and the
// typing that follows goes after it.
void query_field(DialogState& dialog) {
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImGuiID seen = ImGui::GetID("##seen_query");
  const ImGuiID field = ImGui::GetID("##search");
  const ImGuiID caret = ImGui::GetID("##caret_pending");
  bool caret_pending = storage.GetBool(caret, false);
  const int query_hash = static_cast<int>(ImGui::GetID(dialog.search.c_str()));
  const bool set_from_outside = storage.GetInt(seen, query_hash) != query_hash;
  if (set_from_outside) {
    if (ImGui::GetActiveID() == field) ImGui::ClearActiveID();
    caret_pending = true;
  }
  std::array<char, 256> buffer{};
  dialog.search.copy(buffer.data(), buffer.size() - 1);
  ImGui::SetNextItemWidth(480.0f);
  // Typing always goes to the query; a click on a row takes the keyboard for a frame only.
  if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
  if (ImGui::InputTextWithHint("##search", "Type a command, e.g. freeze, chart, bold\u2026", buffer.data(),
                               buffer.size(), ImGuiInputTextFlags_CallbackAlways, caret_to_end, &caret_pending))
    dialog.search = buffer.data();
  // A new query highlights its first match again.
  if (set_from_outside || static_cast<int>(ImGui::GetID(dialog.search.c_str())) != query_hash) dialog.selected = 0;
  describe_control("text field", "search", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  storage.SetInt(seen, static_cast<int>(ImGui::GetID(dialog.search.c_str())));
  storage.SetBool(caret, caret_pending);
}

void command_search_body(App& app, DialogState& dialog, DialogFrame& frame) {
  query_field(dialog);
  const std::vector<PaletteEntry> matches =
      palette_matches(app.engine.list_commands(), core::ascii_lower(dialog.search), kMaxMatches);
  if (pressed(ImGuiKey_DownArrow)) dialog.selected = matches.empty() ? 0 : std::min(dialog.selected + 1, matches.size() - 1);
  if (pressed(ImGuiKey_UpArrow) && dialog.selected > 0) --dialog.selected;
  const float rows = static_cast<float>(matches.size()) * (20.0f + ImGui::GetStyle().ItemSpacing.y);
  if (begin_scroll_area("matches", rows, 320.0f)) command_list(matches, dialog, frame);
  ImGui::EndChild();
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false))
    frame.confirmed = true;
  if (!frame.confirmed || dialog.selected >= matches.size()) return;
  // The command runs in place of the palette: a dialog it opens stays open after it.
  app.dialog.reset();
  const std::string_view chosen = matches[dialog.selected].id;
  if (const std::string_view opens = palette_dialog(chosen); !opens.empty()) {
    app.open_dialog(std::string(opens), JsonValue::object());
    return;
  }
  app.dispatch(chosen);
}

}  // namespace

std::string_view palette_dialog(std::string_view id) {
  // Inserting a chart without saying which asks which, with the recommendations shown.
  static constexpr std::string_view kChartIds[] = {"insert.chart", "insert.recommendedCharts",
                                                   "insert.chartRecommendations"};
  return std::ranges::find(kChartIds, id) != std::end(kChartIds) ? std::string_view("recommendedCharts")
                                                                  : std::string_view();
}

std::vector<PaletteEntry> palette_matches(std::vector<engine::CommandInfo> infos, std::string_view search,
                                          std::size_t limit) {
  std::vector<PaletteEntry> out;
  for (engine::CommandInfo& info : infos) {
    if (out.size() >= limit) break;
    if (!info.enabled) continue;
    if (!search.empty() && core::ascii_lower(info.label).find(search) == std::string::npos &&
        core::ascii_lower(info.id).find(search) == std::string::npos)
      continue;
    std::string path;
    for (const std::string& step : info.menu) path += (path.empty() ? "" : " \u203A ") + step;
    out.push_back(PaletteEntry{std::move(info.id), std::move(info.label), std::move(path)});
  }
  return out;
}

extern const DialogRow kCommandSearchDialog = {
    .id = "commandSearch", .open = command_search, .body = command_search_body, .width = 520.0f};

}  // namespace tabulon::ui
