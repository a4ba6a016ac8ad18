// Sort: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog sort(DialogOpening& o) {
  return DialogState::make(
      o.id, "Sort",
      {{"header", true}, {"levels", JsonValue::array({{{"column", "A"}, {"order", "asc"}}})}});
}

}  // namespace

extern const DialogRow kSortDialog = {.id = "sort", .open = sort};

}  // namespace tabulon::ui
