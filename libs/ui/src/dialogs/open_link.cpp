// Open Hyperlink: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

// Builds the warning dialog for a link: one url text is both shown in the note and stored as the
// field for link.open, so the address the user reads is the one the command receives.
OpenedDialog open_link(DialogOpening& o) {
  const std::string url = o.param_text("url").value_or("");
  return DialogState::with_command(
      o.id, "Open Hyperlink", "link.open",
      {note_row("This workbook asks to open the address below. Links can lead to harmful "
                "sites or start "
                "other programs: open it only if you trust the workbook.\n\n{address}",
                url)},
      {{"url", url}});
}

}  // namespace

extern const DialogRow kOpenLinkDialog = {.id = "openLink", .open = open_link};

}  // namespace tabulon::ui
