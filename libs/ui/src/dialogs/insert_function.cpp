// Formula Builder: the function catalogue filtered by a search text, the chosen function's
// signature and description, and OK (or a double click) starting the active cell's formula
// with a call to it, its argument list left open.
#include <imgui.h>

#include <array>
#include <string>
#include <vector>

#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "editor/formula_text.hpp"
#include "tabulon/engine/function_catalog.hpp"
#include "tabulon/formula/localized_names.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr std::size_t kMaxMatches = 300;
constexpr std::size_t kNameWidth = 18;

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The catalogue with each row's names and description in lower case, built once: the rows
// never change while the program runs, and a keystroke filters them all.
struct CatalogEntry {
  engine::CatalogRow row;
  std::string spanish;  ///< the name in Spanish
  std::string name_lower, spanish_lower, description_lower;
};

const std::vector<CatalogEntry>& catalog() {
  static const std::vector<CatalogEntry> entries = [] {
    std::vector<CatalogEntry> out;
    for (engine::CatalogRow& row : engine::function_catalog()) {
      CatalogEntry entry;
      entry.spanish = formula::localize_function_name(true, row.name);
      entry.name_lower = lower_ascii(row.name);
      entry.spanish_lower = lower_ascii(entry.spanish);
      entry.description_lower = lower_ascii(row.description);
      entry.row = std::move(row);
      out.push_back(std::move(entry));
    }
    return out;
  }();
  return entries;
}

// The function named by the search first, then the names that begin with it, then the others
// whose name or description holds it, each group in catalogue order.
std::vector<const CatalogEntry*> matching(std::string_view search, bool spanish) {
  const std::string query = lower_ascii(std::string(search));
  std::vector<const CatalogEntry*> out;
  if (query.empty()) {
    for (const CatalogEntry& entry : catalog()) {
      if (out.size() == kMaxMatches) break;
      out.push_back(&entry);
    }
    return out;
  }
  std::array<std::vector<const CatalogEntry*>, 3> groups;
  for (const CatalogEntry& entry : catalog()) {
    const std::string& name = spanish ? entry.spanish_lower : entry.name_lower;
    if (name == query) groups[0].push_back(&entry);
    else if (name.starts_with(query)) groups[1].push_back(&entry);
    else if (name.find(query) != std::string::npos || entry.description_lower.find(query) != std::string::npos)
      groups[2].push_back(&entry);
  }
  for (const std::vector<const CatalogEntry*>& group : groups)
    for (const CatalogEntry* entry : group) {
      if (out.size() == kMaxMatches) return out;
      out.push_back(entry);
    }
  return out;
}

// The name to write: the Spanish one in a Spanish interface, unless the workbook has a name
// or a table spelled so, which the formula would then mean instead.
std::string inserted_name(App& app, const CatalogEntry& entry, bool spanish) {
  if (!spanish) return entry.row.name;
  auto doc = app.engine.active_document();
  if (!doc) return entry.row.name;
  const model::Workbook& book = *(*doc)->workbook;
  if (book.defined_name(entry.spanish, book.active_sheet) || book.find_table(entry.spanish)) return entry.row.name;
  return entry.spanish;
}

void insert_call(App& app, const CatalogEntry& entry, bool spanish) {
  const std::string name = inserted_name(app, entry, spanish);
  const std::optional<Editor>& editor = app.editing.cell_edit;
  const bool in_formula = editor && editor->text.starts_with("=");
  app.begin_cell_edit((in_formula ? editor->text : std::string("=")) + name + "(");
}

void insert_function_body(App& app, DialogState& dialog, DialogFrame& frame) {
  const bool spanish = app.ui.language == Language::Spanish;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(std::string(tr("Search:")).c_str());
  ImGui::SameLine();
  std::array<char, 256> buffer{};
  dialog.search.copy(buffer.data(), buffer.size() - 1);
  ImGui::SetNextItemWidth(300.0f);
  let_go_if_set_outside("##search", buffer.data());
  if (ImGui::InputTextWithHint("##search", "e.g. lookup, average, date", buffer.data(), buffer.size()))
    dialog.search = buffer.data();
  field_keeps_keyboard();
  describe_control("text field", "search", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const std::vector<const CatalogEntry*> matches = matching(dialog.search, spanish);
  const float row_height = std::max(20.0f, ImGui::GetTextLineHeightWithSpacing());
  const float height = std::min(260.0f, row_height * static_cast<float>(matches.size()) + 8.0f);
  if (ImGui::BeginChild("functions", ImVec2(0.0f, height), true)) {
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(matches.size()), row_height);
    while (clipper.Step()) {
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const CatalogEntry& entry = *matches[static_cast<std::size_t>(i)];
        std::string label = spanish ? entry.spanish : entry.row.name;
        const std::string name = label;
        if (label.size() < kNameWidth) label.resize(kNameWidth, ' ');
        label += " " + entry.row.category;
        const std::size_t index = static_cast<std::size_t>(i);
        ImGui::PushID(i);
        if (ImGui::Selectable(label.c_str(), dialog.selected == index, ImGuiSelectableFlags_AllowDoubleClick,
                              ImVec2(480.0f, 20.0f))) {
          dialog.selected = index;
          if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) frame.confirmed = true;
        }
        ImGui::PopID();
        describe_control("list item", name, true, dialog.selected == index, ImGui::GetItemRectMin(),
                         ImGui::GetItemRectMax());
      }
    }
  }
  ImGui::EndChild();
  const CatalogEntry* chosen = dialog.selected < matches.size() ? matches[dialog.selected] : nullptr;
  if (chosen) {
    ImGui::Separator();
    const std::string& name = spanish ? chosen->spanish : chosen->row.name;
    ImGui::TextUnformatted(function_signature(name, spanish).value_or("").c_str());
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 480.0f);
    ImGui::TextUnformatted(function_description(name, spanish).value_or("").c_str());
    ImGui::PopTextWrapPos();
  }
  dialog_footer(dialog, frame);
  if (frame.confirmed && chosen) insert_call(app, *chosen, spanish);
}

OpenedDialog insert_function(DialogOpening& o) {
  return DialogState::make(o.id, "Formula Builder", {{"category", "Most Recently Used"}});
}

}  // namespace

std::vector<std::string> insert_function_matches(std::string_view search, bool spanish) {
  std::vector<std::string> names;
  for (const CatalogEntry* entry : matching(search, spanish)) names.push_back(entry->row.name);
  return names;
}

extern const DialogRow kInsertFunctionDialog = {
    .id = "insertFunction", .open = insert_function, .body = insert_function_body, .width = 520.0f};

}  // namespace tabulon::ui
