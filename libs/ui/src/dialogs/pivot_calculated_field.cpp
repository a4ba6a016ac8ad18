// Insert Calculated Field: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog pivot_calculated_field(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Insert Calculated Field", "pivot.calculatedField",
      {text_row("name", "Name:"),
       text_row("formula", "Formula:")},
      {{"pivot", o.param("pivot")}, {"name", o.param("name")}, {"formula", o.param("formula")}});
}

}  // namespace

extern const DialogRow kPivotCalculatedFieldDialog = {.id = "pivotCalculatedField",
                                                      .open = pivot_calculated_field};

}  // namespace tabulon::ui
