// Sort: the levels of a sort (a column, what it sorts by, the order), edited in the field
// "levels" and sent as the keys of the sort of the current region on OK.
#include <imgui.h>

#include <array>
#include <optional>
#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Edits a list of sort levels and hands it over as the keys of data.sort. Each frame sort_body
// takes a copy of the levels from the fields, lets level_row draw and rewrite each one, applies a
// removal or an addition, and stores the list back before the footer runs. On OK, sort_ok renames
// the list to "keys". The first string of each pair here is the stored value, the second its
// caption.
constexpr std::array<std::pair<const char*, const char*>, 3> kSortBy = {
    {{"values", "Cell Values"}, {"cellColor", "Cell Color"}, {"fontColor", "Font Color"}}};

// Changes a to z only, so "ab1" becomes "AB1" and the bytes of other UTF-8 letters pass through
// untouched.
std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Only a stored false turns headers off; a missing or non-boolean field counts as true.
bool header_of(const JsonValue& fields) {
  const auto found = fields.find("header");
  return found == fields.end() || !found->is_boolean() || found->get<bool>();
}

// Returns a copy, so a caller that edits the levels has to store them back. Anything but an array
// reads as no levels.
JsonValue levels_of(const JsonValue& fields) {
  const auto found = fields.find("levels");
  return found != fields.end() && found->is_array() ? *found : JsonValue::array();
}

// One level's row; true when its remove button was clicked.
bool level_row(DialogState& dialog, JsonValue& level, std::size_t index) {
  // The named fields are written into the level below, which needs an object.
  if (!level.is_object()) level = JsonValue::object();
  // The controls have the same ids in every row, such as "##column"; the pushed index tells the
  // rows apart. It must be popped on every way out.
  ImGui::PushID(static_cast<int>(index));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(std::string(tr(index == 0 ? "Sort by" : "Then by")).c_str());
  ImGui::SameLine();
  std::array<char, 16> buffer{};
  // string::copy writes no terminator. The buffer starts zeroed and at most 15 characters are
  // copied, so the last byte stays zero.
  text_field_or(level, "column", "A").copy(buffer.data(), buffer.size() - 1);
  ImGui::SetNextItemWidth(50.0f);
  let_go_if_set_outside("##column", buffer.data(), true);
  ImGui::InputText("##column", buffer.data(), buffer.size());
  first_field_takes_keyboard(dialog);
  describe_control("text field", "column " + std::to_string(index + 1), true, std::nullopt, ImGui::GetItemRectMin(),
                   ImGui::GetItemRectMax());
  level["column"] = upper_ascii(buffer.data());
  ImGui::SameLine();
  // An unknown "by" shows as values and is kept until a choice is made.
  std::string by = text_field_or(level, "by", "values");
  const char* caption_shown = kSortBy[0].second;
  for (const auto& [value, caption] : kSortBy)
    if (by == value) caption_shown = caption;
  // The pointer taken next refers to this string, which has to live until the combo box has been
  // described.
  const std::string shown_text(tr(caption_shown));
  const char* shown = shown_text.c_str();
  ImGui::SetNextItemWidth(120.0f);
  const std::string combo_id = "##by" + std::to_string(index);
  if (ImGui::BeginCombo(combo_id.c_str(), shown)) {
    for (const auto& [value, caption] : kSortBy)
      if (ImGui::Selectable((std::string(tr(caption)) + "##" + caption).c_str(), by == value)) by = value;
    ImGui::EndCombo();
  }
  describe_control("combo box", shown, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  level["by"] = by;
  ImGui::SameLine();
  // Any order other than "desc" counts as ascending and is written back below as "asc".
  bool descending = text_field_or(level, "order", "asc") == "desc";
  const std::string up = std::string(tr("A to Z")) + "##A to Z";
  if (ImGui::RadioButton(up.c_str(), !descending)) descending = false;
  describe_control("radio button", tr("A to Z"), true, !descending, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::SameLine();
  const std::string down = std::string(tr("Z to A")) + "##Z to A";
  if (ImGui::RadioButton(down.c_str(), descending)) descending = true;
  describe_control("radio button", tr("Z to A"), true, descending, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  level["order"] = descending ? "desc" : "asc";
  ImGui::SameLine();
  const bool remove = mark_button("\u2715", ButtonMark::Cross);
  ImGui::PopID();
  return remove;
}

void sort_body(App&, DialogState& dialog, DialogFrame& frame) {
  bool header = header_of(dialog.fields);
  const std::string headers(tr("My list has headers"));
  ImGui::Checkbox((headers + "##header").c_str(), &header);
  describe_control("checkbox", headers, true, header, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  dialog.fields["header"] = header;
  JsonValue levels = levels_of(dialog.fields);
  // The removal waits until the loop is over, since erasing inside it would shift the levels still
  // to be drawn. Removing index 1 of three leaves the old third level at index 1.
  std::optional<std::size_t> removed;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (level_row(dialog, levels[i], i)) removed = i;
  // The last level stays: a sort needs one.
  if (removed && levels.size() >= 2) levels.erase(*removed);
  if (dialog_button(dialog, "+ Add Level"))
    levels.push_back(JsonValue{{"column", "B"}, {"by", "values"}, {"order", "asc"}});
  dialog.fields["levels"] = std::move(levels);
  dialog_footer(dialog, frame);
}

// The first level has no "by"; level_row fills in "values" when it first draws the row.
OpenedDialog sort(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Sort", "data.sort", {},
      {{"header", true}, {"levels", JsonValue::array({{{"column", "A"}, {"order", "asc"}}})}});
}

// The levels go as the sort's keys, exactly as stored.
void sort_ok(JsonValue& params) {
  // The new object is built in full before it replaces params, so both reads still see the old
  // fields. Other fields are dropped.
  params = JsonValue{{"header", header_of(params)}, {"keys", levels_of(params)}};
}

}  // namespace

extern const DialogRow kSortDialog = {.id = "sort", .open = sort, .body = sort_body, .width = 520.0f, .ok_params = sort_ok};

}  // namespace tabulon::ui
