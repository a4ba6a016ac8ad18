// Rows other panels embed: the File view's save types, the Watch Window's rows and the notice
// bar's frame and row.
#include "dialogs/panel_rows.hpp"

#include <imgui.h>

#include <array>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

using engine::JsonValue;

namespace {

constexpr std::array<SaveType, 4> kSaveTypes = {{{"xlsx", "XLSX Workbook (*.xlsx)"},
                                                 {"csv", "CSV UTF-8 (Comma delimited) (*.csv)"},
                                                 {"html", "Web Page (*.html)"},
                                                 {"pdf", "PDF (*.pdf)"}}};

void watch_cell(const JsonValue& entry, const char* member) {
  const std::string text = entry.is_object() ? text_field_or(entry, member, "") : std::string();
  ImGui::TableNextColumn();
  body_text(text);
}

}  // namespace

std::span<const SaveType> save_types() noexcept { return kSaveTypes; }

void save_type_entries(std::string& current) {
  for (const SaveType& type : kSaveTypes) {
    const std::string caption(tr(type.caption));
    const bool selected = current == type.key;
    if (ImGui::Selectable(caption.c_str(), selected)) current = type.key;
    describe_control("list item", caption, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
}

void watch_rows(App& app, const JsonValue& watches) {
  for (const char* header : {"Cell", "Value", "Formula"}) {
    ImGui::TableNextColumn();
    body_text(header, TextLook::Strong);
  }
  ImGui::TableNextColumn();
  if (!watches.is_array()) return;
  for (std::size_t i = 0; i < watches.size(); ++i) {
    const JsonValue& entry = watches[i];
    for (const char* member : {"cell", "value", "formula"}) watch_cell(entry, member);
    ImGui::TableNextColumn();
    ImGui::PushID(static_cast<int>(i));
    // The pane shows the new list on a later frame; an error (a cell no longer watched) is not shown.
    if (mark_button("\u2715", ButtonMark::Cross))
      app.run_quietly(sent::watch_cell(entry.is_object() ? text_field_or(entry, "cell", "") : std::string(), false));
    ImGui::PopID();
  }
}

}  // namespace tabulon::ui
