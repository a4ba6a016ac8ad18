// Solver Results: keep the solution or put the original values back, and the report sheets
// to make; the body runs both itself and closes.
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

// Shows the outcome of a solver run and turns the choices made there into commands. The opening
// copies the parameters into the dialog's fields, or starts from an empty object if they are not
// one. The radio buttons and boxes write to those fields, and on confirmation the body passes them
// to solver_results_commands and dispatches what comes back, in order.
OpenedDialog solver_results(DialogOpening& o) {
  return DialogState::make(o.id, "Solver Results",
                           o.params.is_object() ? o.params : JsonValue::object());
}

// The button is on when the restore field agrees with its own choice, so Keep shows as chosen
// until the field is true. ImGui does not draw the part after ## but counts it in the id, which
// keeps the two buttons apart even if their captions translate alike.
void results_radio(DialogState& dialog, const char* caption, bool restore) {
  const bool on = is_true_field(dialog.fields, "restore") == restore;
  const std::string shown(tr(caption));
  if (ImGui::RadioButton((shown + (restore ? "##restore" : "##keep")).c_str(), on)) dialog.fields["restore"] = restore;
  describe_control("radio button", shown, true, on, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void report_box(DialogState& dialog, const char* caption, const char* field) {
  bool ticked = is_true_field(dialog.fields, field);
  if (ImGui::Checkbox(caption, &ticked)) dialog.fields[field] = ticked;
  describe_control("checkbox", caption, true, ticked, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void solver_results_body(App& app, DialogState& dialog, DialogFrame& frame) {
  const bool changed = is_true_field(dialog.fields, "changed");
  const bool restore = is_true_field(dialog.fields, "restore");
  const auto values = dialog.fields.find("values");
  const bool reports = values != dialog.fields.end() && values->is_object() && !values->empty();
  body_text(field_text(dialog, "message"));
  if (changed) {
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    results_radio(dialog, "Keep Solver Solution", false);
    results_radio(dialog, "Restore Original Values", true);
  }
  if (reports) {
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    body_text(tr("Reports:"));
    report_box(dialog, "Answer", "answerReport");
    report_box(dialog, "Limits", "limitsReport");
  }
  // The footer gets a copy, so the caller's confirmed flag stays as it was and the body alone acts
  // on OK. The open flag is copied back so that closing from the footer still works.
  DialogFrame footer = frame;
  footer.confirmed = false;
  dialog_footer(dialog, footer);
  frame.open = footer.open;
  if (!footer.confirmed) return;
  for (SentCommand& sent : solver_results_commands(dialog.fields, changed && restore, reports))
    app.dispatch(std::move(sent));
  frame.open = false;
}

}  // namespace

// Undo must come first: sent after the report, it would meet the report as the last action. With
// undo set and only Limits ticked, the result is undo_last, then solver_report with the one name
// "limits".
std::vector<SentCommand> solver_results_commands(const JsonValue& fields, bool undo, bool reports) {
  std::vector<SentCommand> sent;
  if (undo) sent.push_back(sent::undo_last());
  if (!reports) return sent;
  JsonValue names = JsonValue::array();
  if (is_true_field(fields, "answerReport")) names.push_back("answer");
  if (is_true_field(fields, "limitsReport")) names.push_back("limits");
  if (names.empty()) return sent;
  // A field that is absent goes into the report command as null.
  const auto copy = [&](const char* name) {
    const auto found = fields.find(name);
    return found != fields.end() ? *found : JsonValue();
  };
  sent.push_back(sent::solver_report(std::move(names), copy("model"), copy("values"), copy("original"), copy("message")));
  return sent;
}

extern const DialogRow kSolverResultsDialog = {
    .id = "solverResults", .open = solver_results, .body = solver_results_body};

}  // namespace tabulon::ui
