// Spelling: the words the sheet's spelling check did not know, found once at opening and shown
// one at a time with their suggestions, the grid following to each word's cell.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "sent/dialogs_sends.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/filled_text.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr ImU32 kWordColour = IM_COL32(0xC4, 0x2B, 0x1C, 0xFF);

OpenedDialog spelling(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, "Spelling", JsonValue::object());
  auto result = o.run("review.spelling");
  d.payload = result ? std::move(*result) : JsonValue{{"error", result.error()}};
  return d;
}

struct Issue {
  std::string cell, word;
  std::vector<std::string> suggestions;
};

Issue issue_at(const JsonValue& issues, std::size_t index) {
  Issue issue;
  const JsonValue& entry = issues[index];
  if (!entry.is_object()) return issue;
  issue.cell = text_field_or(entry, "cell", "");
  issue.word = text_field_or(entry, "word", "");
  if (const auto found = entry.find("suggestions"); found != entry.end() && found->is_array())
    for (const JsonValue& s : *found)
      if (s.is_string()) issue.suggestions.push_back(s.get<std::string>());
  return issue;
}

// The active cell of the active sheet as A1 text; empty without a document.
std::string active_cell_text(App& app) {
  auto doc = app.engine.active_document();
  return doc ? (*doc)->selection.active.to_a1() : std::string();
}

// On to the next word. The pick was made for this one and goes with it: carried over, it
// would offer Change for a word it was never meant for.
void next_word(DialogState& dialog) {
  ++dialog.selected;
  dialog.fields.erase("pick");
}

void spelling_buttons(App& app, DialogState& dialog, const Issue& issue, const std::string& pick) {
  if (dialog_button(dialog, "Ignore Once")) next_word(dialog);
  ImGui::SameLine();
  if (dialog_button(dialog, "Add to Dictionary")) {
    SentCommand add = sent::add_to_dictionary(issue.word);
    (void)app.engine.run(add.id, std::move(add.params));
    next_word(dialog);
  }
  if (pick.empty()) return;
  ImGui::SameLine();
  if (dialog_button(dialog, "Change")) {
    sent::send(app, sent::change_spelling(issue.cell, issue.word, pick));
    next_word(dialog);
  }
  ImGui::SameLine();
  if (dialog_button(dialog, "Change All")) {
    sent::send(app, sent::change_spelling(std::nullopt, issue.word, pick));
    next_word(dialog);
  }
}

void spelling_body(App& app, DialogState& dialog, DialogFrame& frame) {
  const JsonValue payload = dialog.payload.value_or(JsonValue());
  if (payload.is_object())
    if (const auto error = payload.find("error"); error != payload.end() && error->is_string()) {
      ImGui::PushTextWrapPos(0.0f);
      body_text(error_detail(error->get<std::string>()));
      ImGui::PopTextWrapPos();
      return;
    }
  const auto listed = payload.is_object() ? payload.find("issues") : payload.end();
  const JsonValue issues = payload.is_object() && listed != payload.end() && listed->is_array() ? *listed
                                                                                                 : JsonValue::array();
  if (dialog.selected >= issues.size()) {
    body_text(tr("The spelling check is complete for the entire sheet."));
    if (dialog_button(dialog, "OK")) frame.open = false;
    return;
  }
  const Issue issue = issue_at(issues, dialog.selected);
  body_text(filled(tr("Not in Dictionary ({cell}):"), "{cell}", issue.cell));
  body_text(issue.word, TextLook::Strong, kWordColour);
  body_text(tr("Suggestions:"));
  std::string pick = field_text(dialog, "pick");
  // Only one of this word's own suggestions is a pick: none is offered without suggestions.
  if (std::ranges::find(issue.suggestions, pick) == issue.suggestions.end()) pick.clear();
  if (issue.suggestions.empty()) body_text(tr("(No suggestions)"), TextLook::Italic);
  for (std::size_t i = 0; i < issue.suggestions.size(); ++i) {
    const std::string& suggestion = issue.suggestions[i];
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(suggestion.c_str(), suggestion == pick)) pick = suggestion;
    ImGui::PopID();
    describe_control("list item", suggestion, true, suggestion == pick, ImGui::GetItemRectMin(),
                     ImGui::GetItemRectMax());
  }
  dialog.fields["pick"] = pick;
  // The grid follows the dialog. Only a cell that is not already the active one is selected:
  // a selection is an action, and one every frame would fill the action log.
  if (active_cell_text(app) != issue.cell) {
    SentCommand select = sent::select_cell(issue.cell);
    (void)app.engine.run(select.id, std::move(select.params));
  }
  spelling_buttons(app, dialog, issue, pick);
}

}  // namespace

extern const DialogRow kSpellingDialog = {.id = "spelling", .open = spelling, .body = spelling_body};

}  // namespace tabulon::ui
