// Place Picture: a picture file typed or picked, its description, and where it goes.
#include <imgui.h>

#include <string>

#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Without a "placement" parameter the picture goes over the cells. The active cell is stored in
// "at" now, so the target stays the one from the opening even if the selection moves later.
OpenedDialog insert_picture(DialogOpening& o) {
  const std::string placement = o.param_text("placement").value_or("overCells");
  DialogState d = DialogState::make(
      o.id, placement == "cell" ? "Place Picture in Cell" : "Place Picture over Cells",
      {{"path", ""}, {"placement", placement}, {"at", o.active_cell}});
  d.command = "insert.picture";
  // Left unset when no document is open; insert_picture_may_confirm then expects that there is
  // still none.
  if (o.document) d.origin = DialogOrigin{o.document->id, o.document->workbook->active_sheet};
  return d;
}

// A path typed or picked wins over bytes handed over before it.
void take_path(DialogState& dialog, const std::string& path) {
  dialog.fields.erase("base64");
  dialog.fields["path"] = path;
}

void insert_picture_body(App& app, DialogState& dialog, DialogFrame& frame) {
  body_text(tr("Picture file path (PNG or JPEG):"));
  // field_input has already stored the typed path; take_path is called for its other effect,
  // dropping "base64".
  if (field_input(dialog, "path", 340.0f)) take_path(dialog, field_text(dialog, "path"));
  // The button appears when the host supplies a picker. A picker that returns nothing leaves path,
  // description and bytes as they were.
  if (app.host.pick_picture && dialog_button(dialog, "Browse\u2026"))
    if (const std::optional<std::string> picked = app.host.pick_picture()) {
      take_path(dialog, *picked);
      // Replaces any description already typed. It is set before the description field is drawn,
      // so that field reads the new value in the same frame.
      dialog.fields["alt"] = picture_file_name(*picked);
    }
  body_text(tr("Description (optional):"));
  field_input(dialog, "alt", 340.0f);
  if (field_text(dialog, "placement") == "cell")
    body_text(tr("Fits inside the selected cell and moves with its content."), TextLook::Small);
  dialog_footer(dialog, frame);
}

// The picture goes where the dialog was opened: the active document and sheet must still be
// those.
bool insert_picture_may_confirm(App& app, const DialogState& dialog) {
  // Document and origin must both be absent, or both present with the same document id and sheet.
  // Opened on sheet 0 and confirmed on sheet 1, the dialog gives the message and false.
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

// Accepts both kinds of slash on every platform: "C:\pics/cat.png" gives "cat.png". A path ending
// in a slash, or a name that is not valid UTF-8, gives an empty text, which leaves the description
// blank.
std::string picture_file_name(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return core::is_valid_utf8(name) ? std::string(name) : std::string();
}

extern const DialogRow kInsertPictureDialog = {
    .id = "insertPicture",
    .open = insert_picture,
    .body = insert_picture_body,
    .may_confirm = insert_picture_may_confirm,
};

}  // namespace tabulon::ui
