// Spelling: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog spelling(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, "Spelling", JsonValue::object());
  auto result = o.run("review.spelling");
  d.payload = result ? std::move(*result) : JsonValue{{"error", result.error()}};
  return d;
}

}  // namespace

extern const DialogRow kSpellingDialog = {.id = "spelling", .open = spelling};

}  // namespace tabulon::ui
