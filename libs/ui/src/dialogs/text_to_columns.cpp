// Convert Text to Columns: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog text_to_columns(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Convert Text to Columns", "data.textToColumns",
      {checkbox_row("tab", "Tab"),
       checkbox_row("semicolon", "Semicolon"),
       checkbox_row("comma", "Comma"), checkbox_row("space", "Space"),
       text_row("other", "Other:"),
       checkbox_row("treatConsecutive", "Treat consecutive delimiters as one"),
       text_row("destination", "Destination:")},
      {{"tab", true}, {"comma", true}, {"destination", o.active_cell}});
}

// The ticked delimiters as one list, in place of the boxes the command does not take.
void text_to_columns_ok(JsonValue& params) {
  JsonValue delimiters = JsonValue::array();
  constexpr std::pair<const char*, const char*> kBoxes[] = {
      {"tab", "\t"}, {"semicolon", ";"}, {"comma", ","}, {"space", " "}};
  for (const auto& [box, delimiter] : kBoxes) {
    if (is_true_field(params, box)) delimiters.push_back(delimiter);
    params.erase(box);
  }
  params["delimiters"] = std::move(delimiters);
}

}  // namespace

extern const DialogRow kTextToColumnsDialog = {
    .id = "textToColumns",
    .open = text_to_columns,
    .ok_params = text_to_columns_ok,
};

}  // namespace tabulon::ui
