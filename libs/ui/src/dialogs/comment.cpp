// New Note and New Comment: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

// Text already stored for the active cell fills the field, and a cell without any starts empty.
// The lookup is shared by both forms below.
OpenedDialog comment(DialogOpening& o) {
  std::string text;
  if (o.sheet && o.document) {
    const auto found = o.sheet->comments.find(o.document->selection.active);
    if (found != o.sheet->comments.end()) text = found->second.text;
  }
  // Only a threaded value of false picks the note. Each form sets its own dialog id and command
  // instead of passing on o.id.
  if (o.param_bool("threaded") == false)
    return DialogState::with_command("note", "New Note", "review.newNote",
                                     {text_row("text", "Note:")}, {{"text", text}});
  return DialogState::with_command("comment", "New Comment", "review.newComment",
                                   {text_row("text", "Start a conversation:")},
                                   {{"text", text}});
}

}  // namespace

extern const DialogRow kCommentDialog = {.id = "comment", .open = comment};

}  // namespace tabulon::ui
