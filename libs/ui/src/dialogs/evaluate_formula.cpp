// evaluateFormula: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened evaluate_formula(DialogOpening& o) {
  return with_payload(o, "Evaluate Formula", "formulas.evaluateFormula");
}

}  // namespace

extern const DialogRow kEvaluateFormulaDialog = {.id = "evaluateFormula", .open = evaluate_formula};

}  // namespace tabulon::ui
