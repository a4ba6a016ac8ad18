// New Name and Edit Name: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog define_name(DialogOpening& o) {
  const std::optional<std::string> refers_to = selection_refers_to(o);
  JsonValue fields{{"scope", "Workbook"},
                   {"refersTo", refers_to ? JsonValue(*refers_to) : JsonValue()}};
  for (const char* name : {"name", "scope", "comment", "refersTo", "oldName", "oldScope"})
    if (auto text = o.param_text(name)) fields[name] = *text;
  return DialogState::with_command(
      o.id, o.param_text("oldName") ? "Edit Name" : "New Name", "formulas.defineName",
      {text_row("name", "Name:"),
       text_row("scope", "Scope (Workbook or sheet name):"),
       text_row("comment", "Comment:"), text_row("refersTo", "Refers to:")},
      std::move(fields));
}

// The workbook scope is the command's default: it is not named.
void define_name_ok(JsonValue& params) {
  for (const char* scope : {"scope", "oldScope"}) {
    const auto found = params.find(scope);
    if (found != params.end() && found->is_string() && found->get<std::string>() == "Workbook")
      params.erase(scope);
  }
}

}  // namespace

extern const DialogRow kDefineNameDialog = {
    .id = "defineName", .open = define_name, .ok_params = define_name_ok};

}  // namespace tabulon::ui
