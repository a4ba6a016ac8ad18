// Evaluate Formula: how the dialog opens, and its row.
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog evaluate_formula(DialogOpening& o) {
  return with_payload(o, "Evaluate Formula", "formulas.evaluateFormula");
}

}  // namespace

extern const DialogRow kEvaluateFormulaDialog = {.id = "evaluateFormula", .open = evaluate_formula, .body = payload_body};

}  // namespace tabulon::ui
