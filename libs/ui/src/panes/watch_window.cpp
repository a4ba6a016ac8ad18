// The Watch Window: the watched cells with their values and formulas, read from the workbook's
// watch list every frame, so a recalculation shows at once and undo brings the list back.
#include <imgui.h>

#include "panes/pane_widgets.hpp"
#include "panes/task_panes.hpp"
#include "paint/ui_palette.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

std::string member_text(const JsonValue& row, const char* key) {
  const auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The active sheet's name and the active cell, as a formula writes them.
std::optional<std::string> active_reference(const App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return std::nullopt;
  const model::Workbook& book = *(*doc)->workbook;
  if (book.active_sheet >= book.sheets.size()) return std::nullopt;
  return formula::quote_sheet_name(book.sheets[book.active_sheet]->name) + "!" + (*doc)->selection.active.to_a1();
}

void cell_text(const std::string& text, ImU32 color) {
  ImGui::TableNextColumn();
  note_drawn_text(text);
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
}

}  // namespace

void watch_window_body(App& app) {
  // The list's own answers are not the user's concern: an add or remove that fails changes
  // nothing, and a listing that fails shows no rows.
  if (pane_button("Add Watch (active cell)"))
    if (const std::optional<std::string> reference = active_reference(app)) {
      SentCommand add = sent::watch_cell(*reference, true);
      (void)app.engine.run(add.id, std::move(add.params));
    }
  const auto listed = app.engine.run("formulas.watchWindow", JsonValue::object());
  const JsonValue rows = listed && listed->is_array() ? *listed : JsonValue::array();
  const paint::UiPalette& palette = paint::UiPalette::current();
  if (!ImGui::BeginTable("watch_grid", 4, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) return;
  for (const char* label : {"Cell", "Value", "Formula", ""}) cell_text(label, palette.text_muted);
  std::optional<std::string> removed;
  int index = 0;
  for (const JsonValue& row : rows) {
    if (!row.is_object()) continue;
    const std::string cell = member_text(row, "cell");
    cell_text(cell, palette.text);
    cell_text(member_text(row, "value"), palette.text);
    cell_text(member_text(row, "formula"), palette.text);
    ImGui::TableNextColumn();
    ImGui::PushID(index++);
    if (pane_button("\u2715", true)) removed = cell;
    ImGui::PopID();
  }
  ImGui::EndTable();
  if (removed) {
    SentCommand remove = sent::watch_cell(*removed, false);
    (void)app.engine.run(remove.id, std::move(remove.params));
  }
}

}  // namespace tabulon::ui
