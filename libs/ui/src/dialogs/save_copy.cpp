// Save a Copy: the workbook written to a path in the format the dialog was opened for.
#include <imgui.h>

#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "sent/dialogs_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/filled_text.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog save_copy(DialogOpening& o) {
  return DialogState::make(o.id, "Save a Copy", {{"format", o.param("format")}});
}

void save_copy_body(App& app, DialogState& dialog, DialogFrame& frame) {
  const std::string format = text_field_or(dialog.fields, "format", "xlsx");
  body_text(filled(tr("Save a copy as .{format}"), "{format}", format));
  field_input(dialog, "path", 340.0f);
  // The field's text is the path, whatever was stored in it.
  const auto stored = dialog.fields.find("path");
  dialog.fields["path"] = stored == dialog.fields.end() || stored->is_null() ? std::string() : value_text(*stored);
  dialog_footer(dialog, frame);
  if (!frame.confirmed) return;
  std::string path = field_text(dialog, "path");
  if (path.empty() && app.host.pick_save_path) path = pick_save_path_for(format, app.host.pick_save_path).value_or("");
  // Nothing was written without a path: the dialog stays for one, or for Cancel.
  if (path.empty()) {
    frame.confirmed = false;
    return;
  }
  const std::string_view command = save_copy_command(format);
  // A copy leaves the workbook at its own path: only the exports need no flag for that.
  app.dispatch(sent::save_copy(command, path));
}

}  // namespace

std::optional<std::string> pick_save_path_for(
    const std::string& format, const std::function<std::optional<std::string>(const std::string&)>& picker) {
  return picker("Copy." + format);
}

std::string_view save_copy_command(std::string_view format) noexcept {
  if (format == "html") return "file.exportHtml";
  if (format == "csv") return "file.exportCsv";
  return "file.saveAs";
}

extern const DialogRow kSaveCopyDialog = {.id = "saveCopy", .open = save_copy, .body = save_copy_body};

}  // namespace tabulon::ui
