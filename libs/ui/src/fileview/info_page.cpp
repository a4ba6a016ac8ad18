// The Info page: which workbook is active and where it is stored, its sheet-structure lock,
// and its six document properties, each sent by itself when its field is left.
#include <imgui.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "fileview/fileview_pages.hpp"
#include "sent/fileview_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Index i here, in kDocumentPropertyKeys, in property_values() and in the text buffers means the
// same property. Reordering one of them alone would show or save a value under the wrong name.
constexpr std::array<std::string_view, 6> kPropertyLabels = {"Title",   "Subject",
                                                             "Author",  "Company",
                                                             "Keywords", "Description"};
// Counts the terminating null, so a field holds at most 4095 bytes of UTF-8, which is fewer
// characters when the text is not ASCII.
constexpr std::size_t kMaxPropertyBytes = 4096;

// Returns pointers into props, not copies, so they are valid only while that object lives;
// info_page() holds the workbook for this reason.
std::array<const std::string*, 6> property_values(const model::DocProps& props) {
  return {&props.title, &props.subject, &props.author, &props.company, &props.keywords, &props.description};
}

void heading_text(std::string_view text, float size) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The text is painted through the draw list, which takes no layout space, so this dummy reserves
  // it and also supplies the rectangle reported below.
  ImGui::Dummy(ImVec2(file_view_text_width("ui-bold", size, text), size * 1.25f));
  file_view_text(*ImGui::GetWindowDrawList(), at, "ui-bold", size, file_view_colors().text, text);
  describe_control("text", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// The icon, the name and where the workbook is stored.
void backstage_document_row(const engine::Document& doc) {
  const std::string location = doc.path ? *doc.path : std::string(tr("Not saved yet"));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  paint_icon(*ImGui::GetWindowDrawList(), at, ImVec2(at.x + 28.0f, at.y + 28.0f), IconKind::Book,
             file_view_colors().text);
  // Stands in for the painted icon in the layout: 28 pixels of icon plus a 10 pixel gap before the
  // name.
  ImGui::Dummy(ImVec2(38.0f, 28.0f));
  ImGui::SameLine(0.0f, 0.0f);
  ImGui::BeginGroup();
  heading_text(doc.display_name(), 16.0f);
  backstage_note(location);
  ImGui::EndGroup();
}

// One property's field: it follows the workbook while the user is not typing in it, and hands
// its text over once when it is left changed.
void property_field(App& app, std::size_t index, std::string& buffer, const std::string& current) {
  // Zero-filled on each call, and the copy stops one byte short of the end, so the text is
  // null-terminated whatever the buffer's length.
  std::array<char, kMaxPropertyBytes> text{};
  std::memcpy(text.data(), buffer.data(), std::min(buffer.size(), text.size() - 1));
  // All six inputs are called "##field"; the pushed property key is what gives each its own ImGui
  // ID.
  ImGui::PushID("backstage_prop");
  ImGui::PushID(kDocumentPropertyKeys[index].data(),
                kDocumentPropertyKeys[index].data() + kDocumentPropertyKeys[index].size());
  ImGui::SetNextItemWidth(360.0f);
  ImGui::InputText("##field", text.data(), text.size());
  ImGui::PopID();
  ImGui::PopID();
  describe_control("text field", tr(kPropertyLabels[index]), true, std::nullopt, ImGui::GetItemRectMin(),
                   ImGui::GetItemRectMax());
  // Taken back each frame, because the char array is gone after this call and the buffer carries
  // the typing to the next frame.
  buffer = text.data();
  // True only in the frame the field loses focus, so typing "Q2" over "Q1" sends one command, not
  // one per keystroke. The refresh below must not run in this frame, or it would replace the typed
  // text before the comparison. One frame later the buffer follows the workbook again, which drops
  // the text if the command did not change it.
  if (ImGui::IsItemDeactivated()) {
    if (buffer != current) {
      SentCommand set = sent::set_property(kDocumentPropertyKeys[index], buffer);
      app.dispatch(std::move(set));
    }
  } else if (!ImGui::IsItemActive()) {
    buffer = current;
  }
}

}  // namespace

// Reads the lock from the engine at the time of the call. A lock without a password is removed at
// once by a command, one with a password goes through the unprotect dialog, and an unlocked
// workbook gets the protect dialog.
void toggle_workbook_protection(App& app) {
  auto doc = app.engine.active_document();
  if (doc && (*doc)->workbook->protected_structure) {
    if (!(*doc)->workbook->structure_password) {
      SentCommand unlock = sent::unlock_structure();
      app.dispatch(std::move(unlock));
    } else {
      app.open_dialog("unprotectWorkbook", JsonValue::object());
    }
    return;
  }
  app.open_dialog("protectWorkbook", JsonValue::object());
}

// Fills rows of a two-column table, so the caller must have begun it. The buffers must outlive the
// frame, since they hold half-typed text.
void backstage_info_properties(App& app, const std::optional<std::string>& path, std::size_t sheets,
                               const model::DocProps& props, std::array<std::string, 6>& buffers) {
  const std::string location = path ? *path : std::string(tr("Not saved yet"));
  backstage_grid_label(tr("Location"));
  ImGui::TableNextColumn();
  backstage_note(location);
  backstage_grid_label(tr("Sheets"));
  ImGui::TableNextColumn();
  backstage_note(std::to_string(sheets));
  const auto values = property_values(props);
  for (std::size_t i = 0; i < kDocumentPropertyKeys.size(); ++i) {
    backstage_grid_label(tr(kPropertyLabels[i]));
    ImGui::TableNextColumn();
    property_field(app, i, buffers[i], *values[i]);
  }
}

void info_page(App& app, FileViewFrame& frame) {
  auto found = app.engine.active_document();
  if (!found) {
    backstage_note(tr("No workbook is open."));
    return;
  }
  const engine::Document& doc = **found;
  // The snapshot stays alive through the frame, whatever the commands sent below replace.
  const auto book = doc.workbook;
  const std::optional<std::string> path = doc.path;
  backstage_document_row(doc);
  ImGui::Dummy(ImVec2(0.0f, 18.0f));
  const bool locked = book->protected_structure;
  // The click is only remembered here and acted on after the page is drawn, so the whole page
  // shows one lock state and no dialog opens inside the group or the table.
  const bool clicked = backstage_action_tile(IconKind::Lock, "Protect Workbook").clicked;
  ImGui::SameLine(0.0f, 12.0f);
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(0.0f, 14.0f));
  heading_text(tr("Protect Workbook"), 13.5f);
  backstage_note(tr(locked ? "Sheet structure is locked: sheets can't be added, moved, renamed or deleted."
                           : "Lock the sheet structure so sheets can't be added, moved, renamed or deleted."));
  ImGui::EndGroup();
  ImGui::Dummy(ImVec2(0.0f, 22.0f));
  backstage_section_heading("Properties");
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9.0f, 4.0f));
  // EndTable() may be called only when BeginTable() returned true, while the style variable is
  // popped in both cases.
  if (ImGui::BeginTable("backstage_props", 2, ImGuiTableFlags_SizingFixedFit)) {
    backstage_info_properties(app, path, book->sheet_count(), book->props, frame.view.property_texts);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  if (clicked) toggle_workbook_protection(app);
}

}  // namespace tabulon::ui
