// Conditional Formatting Rules Manager: the active sheet's rules, listed from the engine every
// frame, each with buttons that move it up or down or delete it at once. No list of its own.
#include <imgui.h>

#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "sent/dialogs_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/filled_text.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// "2. cellIs  applies to A1:B5,D1": the position, the rule's kind, its ranges.
std::string rule_text(std::size_t index, const JsonValue& rule) {
  // Parts that are missing or of another type stay empty, so a malformed rule still gets its line
  // and number, and the positions of the rules after it do not shift.
  std::string kind;
  std::string ranges;
  if (rule.is_object()) {
    const auto body = rule.find("rule");
    // The kind as a rule's "type" names it: "CellIs" is "cellIs".
    if (body != rule.end() && body->is_object() && !body->empty()) kind = body->begin().key();
    // Lowers the first letter alone, and just for A to Z: "ColorScale" becomes "colorScale".
    if (!kind.empty() && kind[0] >= 'A' && kind[0] <= 'Z') kind[0] = static_cast<char>(kind[0] - 'A' + 'a');
    const auto list = rule.find("ranges");
    if (list != rule.end() && list->is_array())
      for (const JsonValue& range : *list) {
        if (!range.is_string()) continue;
        // Tests the text built so far rather than the position, so a skipped entry at the front
        // leaves no leading comma.
        if (!ranges.empty()) ranges += ",";
        ranges += range.get<std::string>();
      }
  }
  // Shown from 1, while the buttons in manage_rules_body send the position from 0: the line "2."
  // goes with index 1.
  return std::to_string(index + 1) + ". " + kind + "  " + std::string(tr("applies to")) + " " + ranges;
}

// The description takes the last item's rectangle, so it must directly follow the button.
bool small_button(const char* label) {
  const bool clicked = ImGui::SmallButton(label);
  describe_control("button", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return clicked;
}

void manage_rules_body(App& app, DialogState&, DialogFrame&) {
  // Runs on every frame the dialog is drawn, so a change made by a button, or elsewhere while the
  // dialog is open, shows on a later frame without any refresh step.
  auto listed = app.engine.run("home.manageRules", JsonValue::object());
  // Stays an empty array when the command fails or answers in another shape; the dialog then shows
  // the same message as for a sheet without rules.
  JsonValue rules = JsonValue::array();
  if (listed && listed->is_object() && listed->contains("rules") && (*listed)["rules"].is_array())
    rules = std::move((*listed)["rules"]);
  if (rules.empty()) {
    const std::string empty(tr("There are no conditional formatting rules on this sheet."));
    ImGui::TextUnformatted(empty.c_str());
    describe_control("text", empty, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    return;
  }
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // Every row has the same three button labels; the pushed position keeps their ids apart, so a
    // click reaches its own rule.
    ImGui::PushID(static_cast<int>(i));
    const std::string text = rule_text(i, rules[i]);
    ImGui::TextUnformatted(text.c_str());
    describe_control("text", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::SameLine();
    // The position in the list fetched for this frame. After a click the loop goes on with that
    // same local list, and the new order is read on the next frame.
    const int index = static_cast<int>(i);
    if (mark_button("\u25B2", ButtonMark::Up)) app.dispatch(sent::manage_rule(sent::RuleStep::MoveUp, index));
    ImGui::SameLine();
    if (mark_button("\u25BC", ButtonMark::Down)) app.dispatch(sent::manage_rule(sent::RuleStep::MoveDown, index));
    ImGui::SameLine();
    if (small_button("Delete")) app.dispatch(sent::manage_rule(sent::RuleStep::Delete, index));
    ImGui::PopID();
  }
}

// Starts with no fields, as the body keeps nothing in the dialog between frames.
OpenedDialog manage_rules(DialogOpening& o) {
  return DialogState::make(o.id, "Conditional Formatting Rules Manager", JsonValue::object());
}

}  // namespace

// The body draws no footer and never sets frame.confirmed: the row buttons act at once, so nothing
// waits for an OK.
extern const DialogRow kManageRulesDialog = {
    .id = "manageRules", .open = manage_rules, .body = manage_rules_body, .width = 520.0f};

}  // namespace tabulon::ui
