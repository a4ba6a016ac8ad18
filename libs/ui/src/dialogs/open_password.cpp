// Password: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The last part of the protected file's path, or "This workbook".
std::string protected_file_name(const DialogOpening& o) {
  std::optional<std::string> path = o.param_text("path");
  if (!path) path = o.param_text("name");
  if (!path) return std::string(tr("This workbook"));
  std::string_view full = *path;
  const std::size_t slash = full.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? full : full.substr(slash + 1);
  if (last.empty() || last == "." || last == ".." || !core::is_valid_utf8(last))
    return std::string(tr("This workbook"));
  return std::string(last);
}

OpenedDialog open_password(DialogOpening& o) {
  JsonValue fields = o.params.is_object() ? o.params : JsonValue::object();
  fields["password"] = "";
  return DialogState::with_command(
      o.id, "Password", "file.open",
      {note_row("'{file}' is protected.", protected_file_name(o)),
       password_row("password", "Password:")},
      std::move(fields));
}

void open_password_confirmed(App& app, const DialogState& dialog, JsonValue& result) {
  if (const auto path = dialog.fields.find("path");
      path != dialog.fields.end() && path->is_string())
    app.note_recent_file(path->get<std::string>(), result);
}

// A wrong password is cleared for the next try; the message says why.
bool open_password_refused(DialogState& dialog, const std::string&) {
  dialog.set_field("password", "");
  return false;
}

}  // namespace

extern const DialogRow kOpenPasswordDialog = {
    .id = "openPassword",
    .open = open_password,
    .confirmed = open_password_confirmed,
    .refused = open_password_refused,
};

}  // namespace tabulon::ui
