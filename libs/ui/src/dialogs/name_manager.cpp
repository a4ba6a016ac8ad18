// Name Manager: the workbook's names, listed from the engine, with New…, Edit… (both through
// the New/Edit Name dialog, which returns here) and Delete. The list is read again whenever the
// document changes, so a name any command defines or deletes shows from the next frame on.
#include <imgui.h>

#include <string>

#include "sent/dialogs_sends.hpp"
#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr std::size_t kValueChars = 30;

// The listing evaluates every name: it is taken once per snapshot of the document, not once a
// frame. The snapshot is held, so its address cannot come back as another one's.
struct NameListing {
  std::uint64_t document = 0;
  std::uint64_t version = 0;
  engine::WorkbookPtr workbook;
  JsonValue rows = JsonValue::array();
};

const JsonValue& name_rows(App& app) {
  static NameListing listing;
  auto doc = app.engine.active_document();
  if (!doc) {
    listing = NameListing{};
    return listing.rows;
  }
  const engine::Document& document = **doc;
  if (engine::same_snapshot(listing.workbook, document.workbook) && listing.document == document.id && listing.version == document.version)
    return listing.rows;
  auto listed = app.engine.run("formulas.nameManager", JsonValue::object());
  listing = NameListing{document.id, document.version, document.workbook,
                        listed && listed->is_array() ? std::move(*listed) : JsonValue::array()};
  return listing.rows;
}

std::string row_text(const JsonValue& row, const char* key) {
  const auto found = row.is_object() ? row.find(key) : row.end();
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void name_manager_body(App& app, DialogState& dialog, DialogFrame& frame) {
  const JsonValue& rows = name_rows(app);  // not refreshed before the next frame
  const bool has_selection = dialog.selected < rows.size();
  const JsonValue selected = has_selection ? rows[dialog.selected] : JsonValue();
  if (dialog_button(dialog, "New\u2026")) app.open_dialog("defineName", JsonValue::object());
  ImGui::SameLine();
  if (dialog_button(dialog, "Edit\u2026", has_selection)) {
    JsonValue params = JsonValue::object();
    for (const char* key : {"name", "scope", "comment", "refersTo"}) params[key] = row_text(selected, key);
    params["oldName"] = row_text(selected, "name");
    params["oldScope"] = row_text(selected, "scope");
    app.open_dialog("defineName", std::move(params));
  }
  ImGui::SameLine();
  if (dialog_button(dialog, "Delete", has_selection))
    app.dispatch(sent::delete_name(row_text(selected, "name"), row_text(selected, "scope")));
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  const float row_height = ImGui::GetTextLineHeightWithSpacing() + 4.0f;
  const float height = std::min(260.0f, row_height * static_cast<float>(std::max<std::size_t>(rows.size(), 1) + 1) + 8.0f);
  if (ImGui::BeginChild("names list", ImVec2(0.0f, height), false)) {
    if (ImGui::BeginTable("names", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
      for (const char* header : {"Name", "Value", "Refers To", "Scope"}) ImGui::TableSetupColumn(header);
      ImGui::TableHeadersRow();
      if (rows.empty()) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextDisabled("No names defined");
        describe_control("text", tr("No names defined"), true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      }
      // Only the rows in view are drawn: a workbook may hold thousands of names.
      ImGuiListClipper clipper;
      clipper.Begin(static_cast<int>(rows.size()));
      while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
          const JsonValue& row = rows[static_cast<std::size_t>(i)];
          const std::size_t index = static_cast<std::size_t>(i);
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          const std::string name = row_text(row, "name");
          ImGui::PushID(i);
          if (ImGui::Selectable(name.c_str(), dialog.selected == index, ImGuiSelectableFlags_SpanAllColumns))
            dialog.selected = index;
          ImGui::PopID();
          describe_control("list item", name, true, dialog.selected == index, ImGui::GetItemRectMin(),
                           ImGui::GetItemRectMax());
          ImGui::TableNextColumn();
          const auto value = row.is_object() ? row.find("value") : row.end();
          const std::string shown = value != row.end() ? value->dump().substr(0, kValueChars) : std::string();
          ImGui::TextUnformatted(shown.c_str());
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(row_text(row, "refersTo").c_str());
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(row_text(row, "scope").c_str());
        }
      }
      ImGui::EndTable();
    }
  }
  ImGui::EndChild();
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  dialog_close_row(dialog, frame);
}

OpenedDialog name_manager(DialogOpening& o) {
  return DialogState::make(o.id, "Name Manager", JsonValue::object());
}

}  // namespace

extern const DialogRow kNameManagerDialog = {
    .id = "nameManager",
    .open = name_manager,
    .body = name_manager_body,
    .width = 520.0f,
};

}  // namespace tabulon::ui
