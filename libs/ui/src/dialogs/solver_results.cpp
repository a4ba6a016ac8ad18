// Solver Results: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog solver_results(DialogOpening& o) {
  return DialogState::make(o.id, "Solver Results",
                           o.params.is_object() ? o.params : JsonValue::object());
}

}  // namespace

extern const DialogRow kSolverResultsDialog = {.id = "solverResults", .open = solver_results};

}  // namespace tabulon::ui
