// Place Picture: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog insert_picture(DialogOpening& o) {
  const std::string placement = o.param_text("placement").value_or("overCells");
  DialogState d = DialogState::make(
      o.id, placement == "cell" ? "Place Picture in Cell" : "Place Picture over Cells",
      {{"path", ""}, {"placement", placement}, {"at", o.active_cell}});
  d.command = "insert.picture";
  if (o.document) d.origin = DialogOrigin{o.document->id, o.document->workbook->active_sheet};
  return d;
}

// The picture goes where the dialog was opened: the active document and sheet must still be
// those.
bool insert_picture_may_confirm(App& app, const DialogState& dialog) {
  const auto doc = app.engine.active_document();
  const bool holds =
      (!doc && !dialog.origin) || (doc && dialog.origin && (*doc)->id == dialog.origin->document &&
                                   (*doc)->workbook->active_sheet == dialog.origin->sheet);
  if (!holds)
    app.widgets.message_box = MessageBox{dialog.title,
                                         "Return to the original worksheet to insert this picture, "
                                         "or cancel and choose another cell."};
  return holds;
}

}  // namespace

extern const DialogRow kInsertPictureDialog = {
    .id = "insertPicture",
    .open = insert_picture,
    .may_confirm = insert_picture_may_confirm,
};

}  // namespace tabulon::ui
