// The dialogs the host knows. A new dialog is a row here and, when it draws more than its
// form rows, a body in its own file beside this one (declared in dialog_bodies.hpp).
#include "dialogs/dialog_table.hpp"

#include <array>

#include "dialogs/dialog_bodies.hpp"

namespace tabulon::ui {
namespace {

// The workbook the question is about arrives as the "title" parameter.
void save_changes_open(DialogState& dialog) {
  if (!dialog.params.is_object()) return;
  if (const auto title = dialog.params.find("title"); title != dialog.params.end()) dialog.fields["title"] = *title;
}

constexpr std::array<DialogRow, 1> kDialogs = {{
    {.id = "saveChanges", .title = "Save Changes?", .open = save_changes_open, .body = save_changes_body},
}};

}  // namespace

const DialogRow* find_dialog_row(std::string_view id) noexcept {
  for (const DialogRow& row : kDialogs)
    if (row.id == id) return &row;
  return nullptr;
}

std::span<const DialogRow> dialog_rows() noexcept { return kDialogs; }

}  // namespace tabulon::ui
