// Solver Parameters: how the dialog opens, and its row.
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/engine/solver_model.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog solver(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, "Solver Parameters",
                                    {{"objective", o.active_cell},
                                     {"goal", "max"},
                                     {"value", "0"},
                                     {"variables", ""},
                                     {"constraints", JsonValue::array()},
                                     {"nonNegative", true},
                                     {"method", "grg"}});
  d.command = "data.solver";
  if (o.sheet && o.document) {
    if (auto saved =
            engine::saved_solver_model(*o.document->workbook, o.document->workbook->active_sheet);
        saved && saved->is_object())
      for (auto it = saved->begin(); it != saved->end(); ++it) d.fields[it.key()] = *it;
  }
  d.fields["newOp"] = "<=";
  return d;
}

// The constraint being written is the form's, not the model's; the target typed as a number
// goes as one.
void solver_ok(JsonValue& params) {
  params.erase("newOp");
  const auto value = params.find("value");
  if (value == params.end() || !value->is_string()) return;
  if (std::optional<JsonValue> number = decimal_number(value->get<std::string>());
      number && number->is_number())
    *value = std::move(*number);
}

// The outcome opens the Solver Results dialog.
void solver_confirmed(App& app, const DialogState&, JsonValue& result) {
  app.open_dialog("solverResults", std::move(result));
}

}  // namespace

extern const DialogRow kSolverDialog = {
    .id = "solver",
    .open = solver,
    .body = solve_row_body,
    .width = 460.0f,
    .ok_params = solver_ok,
    .confirmed = solver_confirmed,
};

}  // namespace tabulon::ui
