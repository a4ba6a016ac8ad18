// Solver Parameters: the objective, the variable cells and the constraints of a model, sent
// to the engine's solver; a solve that worked opens Solver Results with its outcome.
#include <imgui.h>

#include <array>
#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/engine/solver_model.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Builds a solver model in the dialog's fields and hands it to the solver command. solver fills
// the fields with defaults and then with the model saved for the active sheet. Each frame
// solver_body reads the constraints into a list of texts, lets Add and Delete change it, and
// stores it back. On confirmation solver_ok strips the form's own keys and turns the target into a
// number; solver_confirmed passes the result on to the results dialog.
constexpr std::array<const char*, 5> kOperators = {"<=", "=", ">=", "int", "bin"};
// Each pair is the key stored in the method field and the caption shown for it. The first pair
// also names the method when the stored key matches none.
constexpr std::array<std::pair<const char*, const char*>, 3> kMethods = {
    {{"grg", "GRG Nonlinear"}, {"simplex", "Simplex LP"}, {"evolutionary", "Evolutionary"}}};

OpenedDialog solver(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, "Solver Parameters",
                                    {{"objective", o.active_cell},
                                     {"goal", "max"},
                                     {"value", "0"},
                                     {"variables", ""},
                                     {"constraints", JsonValue::array()},
                                     {"nonNegative", true},
                                     {"method", "grg"}});
  // The command is set by hand, as the dialog is made with a body of its own and not from a list
  // of rows.
  d.command = "data.solver";
  if (o.sheet && o.document) {
    // The saved model replaces the defaults key by key, so a key it lacks keeps the default set
    // above.
    if (auto saved =
            engine::saved_solver_model(*o.document->workbook, o.document->workbook->active_sheet);
        saved && saved->is_object())
      for (auto it = saved->begin(); it != saved->end(); ++it) d.fields[it.key()] = *it;
  }
  // The operator belongs to the form, so it is set after the merge and starts at "<=" whatever the
  // saved model holds.
  d.fields["newOp"] = "<=";
  return d;
}

// The constraint being written is the form's, not the model's: the solver refuses keys it does
// not know. The target typed as a number goes as one.
void solver_ok(JsonValue& params) {
  for (const char* scratch : {"newLhs", "newOp", "newRhs"}) params.erase(scratch);
  const auto value = params.find("value");
  if (value == params.end() || !value->is_string()) return;
  // The text "12.5" is sent as the number 12.5; text that is no number goes on unchanged as a
  // string.
  if (std::optional<JsonValue> number = decimal_number(value->get<std::string>());
      number && number->is_number())
    *value = std::move(*number);
}

// The outcome opens the Solver Results dialog.
void solver_confirmed(App& app, const DialogState&, JsonValue& result) {
  // The result is moved into the new dialog's parameters and must not be read here afterwards.
  app.open_dialog("solverResults", std::move(result));
}

std::vector<std::string> constraint_texts(const DialogState& dialog) {
  std::vector<std::string> texts;
  // A constraints field that is missing or no array gives an empty list. Entries are turned into
  // text, so a stored value need not be a string.
  if (const auto found = dialog.fields.find("constraints"); found != dialog.fields.end() && found->is_array())
    for (const JsonValue& c : *found) texts.push_back(value_text(c));
  return texts;
}

// Replaces the whole field, so the caller must pass the complete list and not just the entry that
// changed.
void store_constraints(DialogState& dialog, const std::vector<std::string>& texts) {
  JsonValue list = JsonValue::array();
  for (const std::string& text : texts) list.push_back(text);
  dialog.fields["constraints"] = std::move(list);
}

void radio(DialogState& dialog, const char* caption, const char* key) {
  const bool on = field_text(dialog, "goal") == key;
  // The part after ## is not displayed but counts towards the ImGui id, which keeps two buttons
  // apart even if their translated captions are the same.
  const std::string shown = std::string(tr(caption)) + "##" + key;
  // The three buttons share the goal field, so choosing one clears the others; as the state was
  // read before the click, the change shows in the next frame.
  if (ImGui::RadioButton(shown.c_str(), on)) dialog.fields["goal"] = key;
  describe_control("radio button", tr(caption), true, on, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void operator_combo(DialogState& dialog) {
  const std::string op = field_text(dialog, "newOp");
  ImGui::SetNextItemWidth(60.0f);
  // Unlike a child window, a combo is ended only when it was opened, so EndCombo stays inside the
  // condition.
  if (ImGui::BeginCombo("##solverOp", op.c_str())) {
    for (const char* entry : kOperators) {
      if (ImGui::Selectable(entry, op == entry)) dialog.fields["newOp"] = entry;
      describe_control("list item", entry, true, op == entry, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    ImGui::EndCombo();
  }
  describe_control("combo box", "Operator", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void method_combo(DialogState& dialog) {
  const std::string method = field_text(dialog, "method");
  // A stored method that matches no key is shown under the first name, and method_note falls back
  // to the same method. The field itself changes only when an entry is chosen.
  const char* shown_key = kMethods[0].second;
  for (const auto& [key, name] : kMethods)
    if (method == key) shown_key = name;
  const std::string shown_text(tr(shown_key));
  const char* shown = shown_text.c_str();
  ImGui::SetNextItemWidth(200.0f);
  if (ImGui::BeginCombo("##solverMethod", shown)) {
    for (const auto& [key, name] : kMethods) {
      if (ImGui::Selectable((std::string(tr(name)) + "##" + key).c_str(), method == key)) dialog.fields["method"] = key;
      describe_control("list item", tr(name), true, method == key, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    ImGui::EndCombo();
  }
  describe_control("combo box", shown, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

const char* method_note(const std::string& method) {
  if (method == "simplex") return "Simplex LP: for linear models; integer and binary constraints by branch and bound.";
  if (method == "evolutionary")
    return "Evolutionary: a genetic search for models that aren't smooth; every variable cell needs bounds.";
  return "GRG Nonlinear: a local optimum of a smooth model, from the current values.";
}

void constraint_list(DialogState& dialog, const std::vector<std::string>& constraints) {
  ImGui::BeginGroup();
  // The height follows the number of constraints between 90 and 110 pixels. With lines of 20 and
  // padding of 8, three rows need 76 and get 90, four get 96, and five need 116 and get 110, so
  // the list scrolls.
  const float height = std::clamp(static_cast<float>(constraints.size()) * ImGui::GetTextLineHeightWithSpacing() +
                                      ImGui::GetStyle().WindowPadding.y * 2.0f,
                                  90.0f, 110.0f);
  if (ImGui::BeginChild("constraints", ImVec2(420.0f, height), true)) {
    for (std::size_t i = 0; i < constraints.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      const bool current = dialog.selected == i;
      // ImGui needs a label to form an id, so a blank constraint gets a hidden one. The pushed
      // index keeps equal constraints apart.
      if (ImGui::Selectable(constraints[i].empty() ? "##blank" : constraints[i].c_str(), current))
        dialog.selected = i;
      describe_control("list item", constraints[i], true, current, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  ImGui::EndGroup();
}

void solver_body(App&, DialogState& dialog, DialogFrame& frame) {
  ImGui::AlignTextToFramePadding();
  body_text(tr("Set Objective:"));
  ImGui::SameLine();
  field_input(dialog, "objective", 200.0f);
  ImGui::AlignTextToFramePadding();
  body_text(tr("To:"));
  ImGui::SameLine();
  radio(dialog, "Max", "max");
  ImGui::SameLine();
  radio(dialog, "Min", "min");
  ImGui::SameLine();
  radio(dialog, "Value Of:", "value");
  ImGui::SameLine();
  field_input(dialog, "value", 80.0f);
  body_text(tr("By Changing Variable Cells:"));
  field_input(dialog, "variables", 420.0f);
  body_text(tr("Subject to the Constraints:"));
  // The list is drawn from this copy before the buttons are handled, so an added or deleted
  // constraint shows in the next frame.
  std::vector<std::string> constraints = constraint_texts(dialog);
  constraint_list(dialog, constraints);
  field_input(dialog, "newLhs", 110.0f);
  ImGui::SameLine();
  operator_combo(dialog);
  // The operator is read after its combo, so a choice made in this frame already decides whether
  // the right-hand box is drawn.
  const std::string op = field_text(dialog, "newOp");
  if (op != "int" && op != "bin") {
    ImGui::SameLine();
    field_input(dialog, "newRhs", 110.0f);
  }
  ImGui::SameLine();
  if (dialog_button(dialog, "Add")) {
    const auto read = [&](const char* name) {
      const auto found = dialog.fields.find(name);
      return trimmed_text(found != dialog.fields.end() ? value_text(*found) : std::string());
    };
    // With an empty left side nothing is added and the boxes keep their text. After an addition
    // both sides are cleared, but the operator stays for the next constraint.
    if (std::optional<std::string> added = constraint_text(read("newLhs"), op, read("newRhs"))) {
      constraints.push_back(*added);
      store_constraints(dialog, constraints);
      dialog.fields["newLhs"] = "";
      dialog.fields["newRhs"] = "";
    }
  }
  ImGui::SameLine();
  // The button is enabled only while the selected index lies in the list. Deleting leaves the
  // index as it is, so the next constraint becomes the selected one; after the last row is
  // deleted, no row is.
  if (dialog_button(dialog, "Delete", dialog.selected < constraints.size())) {
    constraints.erase(constraints.begin() + static_cast<std::ptrdiff_t>(dialog.selected));
    store_constraints(dialog, constraints);
  }
  const auto non_negative = dialog.fields.find("nonNegative");
  // A value that is missing or not a boolean counts as ticked, in line with the default.
  bool ticked = non_negative == dialog.fields.end() || !non_negative->is_boolean() || non_negative->get<bool>();
  const std::string nn(tr("Make Unconstrained Variables Non-Negative"));
  if (ImGui::Checkbox((nn + "##nonNegative").c_str(), &ticked)) dialog.fields["nonNegative"] = ticked;
  describe_control("checkbox", nn, true, ticked, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::AlignTextToFramePadding();
  body_text(tr("Select a Solving Method:"));
  ImGui::SameLine();
  method_combo(dialog);
  body_text(method_note(field_text(dialog, "method")), TextLook::Small);
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  dialog_solve_row(dialog, frame);
}

}  // namespace

// "A1", "<=" and "10" give "A1 <= 10", while "B2" with "int" gives "B2 int". For int and bin the
// right side is ignored, so text left in the box while it was hidden does no harm.
std::optional<std::string> constraint_text(const std::string& left, const std::string& op, const std::string& right) {
  if (left.empty()) return std::nullopt;
  const bool whole = op == "int" || op == "bin";
  return left + " " + op + (whole ? std::string() : " " + right);
}

extern const DialogRow kSolverDialog = {
    .id = "solver",
    .open = solver,
    .body = solver_body,
    .width = 460.0f,
    .ok_params = solver_ok,
    .confirmed = solver_confirmed,
};

}  // namespace tabulon::ui
