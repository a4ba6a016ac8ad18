// Find and Replace: the search text and its options in fields, buttons that search or replace
// at once, and the list of every hit from the last "Find All". It stays open until closed.
#include <imgui.h>

#include <array>
#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "sent/dialogs_sends.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/filled_text.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Draws the search dialog anew each frame and turns its buttons into engine commands at once,
// without going through the host's OK. The dialog's fields are the only store of the search: the
// controls write them first, they are then brought to a fixed form, and one search value built
// from them feeds every button of that frame. Find All leaves its result in the dialog's payload,
// from which the hit list is drawn until another Find All replaces or drops it. Picking a hit
// activates its sheet and then selects its cell.
constexpr const char* kTitle = "Find and Replace";
// What "edit.find" says when nothing matches: Find All shows it as an empty list.
constexpr std::string_view kNothingFound = "We couldn't find what you were looking for";

bool flag(const DialogState& dialog, const char* field) { return is_true_field(dialog.fields, field); }

// A one-line text box over a text field, wide `width` points; true when Enter was pressed in it.
void text_box(DialogState& dialog, const char* field, float width) {
  // The buffer starts zeroed and the copy takes at most 1023 bytes, so a terminating zero always
  // remains.
  std::array<char, 1024> buffer{};
  field_text(dialog, field).copy(buffer.data(), buffer.size() - 1);
  ImGui::SetNextItemWidth(width);
  const std::string id = std::string("##") + field;
  // Must come before the box is drawn: an active ImGui box keeps its own text, so a field changed
  // from outside would not show until the box lets go of the keyboard.
  let_go_if_set_outside(id.c_str(), buffer.data());
  if (ImGui::InputText(id.c_str(), buffer.data(), buffer.size())) dialog.fields[field] = std::string(buffer.data());
  // Works on the item drawn last, so it has to follow the text box directly.
  if (std::string_view(field) == "what") first_field_takes_keyboard(dialog);
  describe_control("text field", field, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void box(DialogState& dialog, const char* label, const char* field) {
  bool ticked = flag(dialog, field);
  // The field name after "##" is not shown, but keeps the ids apart should two captions translate
  // to the same words.
  const std::string shown = std::string(tr(label)) + "##" + field;
  if (ImGui::Checkbox(shown.c_str(), &ticked)) dialog.fields[field] = ticked;
  describe_control("checkbox", std::string(tr(label)), true, ticked, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

sent::Search search_of(const DialogState& dialog) {
  // Only the exact text "workbook" widens the search; any other value means the sheet.
  return {.what = field_text(dialog, "what"),
          .match_case = flag(dialog, "matchCase"),
          .whole_cell = flag(dialog, "wholeCell"),
          .workbook = field_text(dialog, "within") == "workbook"};
}

std::string hit_text(const JsonValue& hit, const char* key) {
  // A hit that is no object, or lacks the key, or holds something other than text there, reads as
  // empty instead of throwing.
  const auto found = hit.is_object() ? hit.find(key) : hit.end();
  return found != hit.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void replace_buttons(App& app, DialogState& dialog, const sent::Search& search) {
  if (dialog_button(dialog, "Replace All")) {
    SentCommand all = sent::replace_text(search, field_text(dialog, "with"), true);
    // With nothing to search for, the command is not run and the no-match error stands in for its
    // result.
    auto done = field_text(dialog, "what").empty()
                    ? std::expected<JsonValue, std::string>(std::unexpect, std::string(kNothingFound))
                    : app.run_command(all.id, std::move(all.params));
    if (!done) {
      app.widgets.message_box = MessageBox{std::string(tr(kTitle)), error_detail(done.error())};
    } else {
      const auto replaced = done->is_object() ? done->find("replaced") : done->end();
      // dump() writes a number as plain digits, so 12 replacements put "12" in the message; a
      // result without the member shows "null".
      const std::string count = replaced != done->end() ? replaced->dump() : "null";
      app.widgets.toast = Toast{filled(tr("All done. We made {count} replacements."), "{count}", count), app.now_ms()};
    }
  }
  ImGui::SameLine();
  if (dialog_button(dialog, "Replace")) {
    SentCommand one = sent::replace_text(search, field_text(dialog, "with"), false);
    (void)app.run_command(one.id, std::move(one.params));
    // Sent after the replacement, so the search for the next match sees the changed cells. Neither
    // result is looked at.
    SentCommand next = sent::find_text(search, false);
    (void)app.run_command(next.id, std::move(next.params));
  }
  // Leaves the cursor on this row, so that Find All lands beside these buttons.
  ImGui::SameLine();
}

void hit_list(App& app, DialogState& dialog) {
  // The caller has checked that there is a payload.
  const JsonValue& payload = *dialog.payload;
  const auto results = payload.is_object() ? payload.find("results") : payload.end();
  if (results == payload.end() || !results->is_array()) return;
  ImGui::Separator();
  const std::string count = filled(tr("{count} cell(s) found"), "{count}", std::to_string(results->size()));
  ImGui::TextUnformatted(count.c_str());
  describe_control("text", count, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // Grows with the hits up to 180: at a line height of 17, 3 hits need 59, while 20 would need 348
  // and get 180, the rest being scrolled to.
  const float height = std::min(180.0f, ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(results->size()) + 8.0f);
  if (!ImGui::BeginChild("hits", ImVec2(0.0f, height), true)) {
    // ImGui wants EndChild even when BeginChild returned false.
    ImGui::EndChild();
    return;
  }
  // A copy, acted on only after the loop and EndChild, so no command runs while the results are
  // being walked.
  std::optional<JsonValue> chosen;
  int index = 0;
  for (const JsonValue& hit : *results) {
    const std::string label = hit_text(hit, "sheet") + "  " + hit_text(hit, "cell") + "  " + hit_text(hit, "value");
    // Hits with identical labels would otherwise share one ImGui id.
    ImGui::PushID(index++);
    if (ImGui::Selectable(label.c_str())) chosen = hit;
    ImGui::PopID();
    describe_control("list item", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
  ImGui::EndChild();
  if (!chosen) return;
  const auto sheet = chosen->is_object() ? chosen->find("sheet") : chosen->end();
  if (sheet != chosen->end() && sheet->is_string()) {
    // Comes before the selection, because the select command is given only the cell's text and no
    // sheet.
    SentCommand activate = sent::activate_sheet_named(sheet->get<std::string>());
    (void)app.run_command(activate.id, std::move(activate.params));
  }
  SentCommand select = sent::select_cell(hit_text(*chosen, "cell"));
  (void)app.run_command(select.id, std::move(select.params));
  app.grid_panel.reveal_request = 0;
}

void find_body(App& app, DialogState& dialog, DialogFrame&) {
  for (const char* tab : {"Find", "Replace"}) {
    if (tab[0] == 'R') ImGui::SameLine();
    const bool selected = dialog.tab == tab;
    const std::string shown(tr(tab));
    const std::string id = shown + "##" + tab;
    // The explicit width matters: a Selectable of width zero fills the rest of the row and would
    // leave no room for the second tab.
    if (ImGui::Selectable(id.c_str(), selected, 0, ImVec2(ImGui::CalcTextSize(shown.c_str()).x, 0.0f))) dialog.tab = tab;
    describe_control("dialog tab", shown, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
  // Read after the tabs are drawn, so a click on one changes the rows below in the same frame.
  const bool replacing = dialog.tab == "Replace";
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(std::string(tr("Find what:")).c_str());
  ImGui::SameLine();
  text_box(dialog, "what", 260.0f);
  if (replacing) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(std::string(tr("Replace with:")).c_str());
    ImGui::SameLine();
    text_box(dialog, "with", 244.0f);
  }
  box(dialog, "Match case", "matchCase");
  ImGui::SameLine();
  box(dialog, "Match entire cell contents", "wholeCell");
  ImGui::SameLine();
  bool workbook = field_text(dialog, "within") == "workbook";
  const std::string within(tr("Within workbook"));
  if (ImGui::Checkbox((within + "##within").c_str(), &workbook)) dialog.fields["within"] = workbook ? "workbook" : "sheet";
  describe_control("checkbox", within, true, workbook, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // Absent or mistyped fields are written back in the form they are read in.
  dialog.fields["what"] = field_text(dialog, "what");
  dialog.fields["with"] = field_text(dialog, "with");
  // The opening state has neither of the two logical fields, so they first appear here, as false
  // unless ticked.
  dialog.fields["matchCase"] = flag(dialog, "matchCase");
  dialog.fields["wholeCell"] = flag(dialog, "wholeCell");
  dialog.fields["within"] = workbook ? "workbook" : "sheet";

  // Built after the controls and the write-back, so a button pressed in this frame uses what was
  // just typed.
  const sent::Search search = search_of(dialog);
  if (replacing) replace_buttons(app, dialog, search);
  if (dialog_button(dialog, "Find All")) {
    SentCommand all = sent::find_text(search, true);
    auto done = app.run_command_tracking_copy(all.id, std::move(all.params));
    // No match becomes an empty list, shown as a count of 0, while any other error removes the
    // list.
    if (done) dialog.payload = std::move(*done);
    else if (done.error().find(kNothingFound) != std::string::npos) dialog.payload = JsonValue{{"results", JsonValue::array()}};
    else dialog.payload.reset();
  }
  ImGui::SameLine();
  // Key repeat is off, so holding Enter searches once.
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  // The button stands on the left of the "or" so that it is drawn on every frame; the other way
  // round, pressing Enter would skip it for a frame.
  if (dialog_button(dialog, "Find Next") || enter) {
    // Nothing typed finds nothing: the person reads that, not the command's parameter check.
    SentCommand next = sent::find_text(search, false);
    auto done = field_text(dialog, "what").empty()
                    ? std::expected<JsonValue, std::string>(std::unexpect, std::string(kNothingFound))
                    : app.run_command_tracking_copy(next.id, std::move(next.params));
    if (!done) {
      // The engine's words for no match are shown in the interface's language.
      const std::string detail = error_detail(done.error());
      app.widgets.message_box = MessageBox{std::string(tr(kTitle)),
                                           detail == kNothingFound ? std::string(tr(kNothingFound)) : detail};
    }
    app.grid_panel.reveal_request = 0;
  }
  if (dialog.payload) hit_list(app, dialog);
}

OpenedDialog find(DialogOpening& o) {
  DialogState d =
      DialogState::make(o.id, kTitle, {{"what", ""}, {"with", ""}, {"within", "sheet"}, {"lookIn", "formulas"}});
  // An absent or non-logical parameter compares unequal to true and opens the Find tab.
  d.tab = o.param_bool("replace") == true ? "Replace" : "Find";
  return d;
}

}  // namespace

// The body leaves its frame untouched, so it never confirms and the row needs none of the OK
// hooks.
extern const DialogRow kFindDialog = {.id = "find", .open = find, .body = find_body, .width = 520.0f};

}  // namespace tabulon::ui
