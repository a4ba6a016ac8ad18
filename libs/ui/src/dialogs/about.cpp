// About: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog about(DialogOpening& o) {
  DialogState d =
      DialogState::make(o.id, std::string("About ") + kProgramTitle, JsonValue::object());
  const std::optional<std::string> tab = o.param_text("tab");
  d.tab = tab == "Models" || tab == "Contributors" ? *tab : "About";
  return d;
}

}  // namespace

extern const DialogRow kAboutDialog = {.id = "about", .open = about, .width = 660.0f};

}  // namespace tabulon::ui
