// Move or Copy: how the dialog opens, and its row. The place is chosen from the list of the
// workbook's sheets (the sheet to go before, or the end), as the command's position.
#include <string>

#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog move_sheet(DialogOpening& o) {
  FormRow before = choice_row("to", "Before sheet:", {});
  if (o.document) {
    const auto& sheets = o.document->workbook->sheets;
    for (std::size_t i = 0; i < sheets.size(); ++i) before.options.emplace_back(std::to_string(i), sheets[i]->name);
    before.options.emplace_back(std::to_string(sheets.size()), "(move to end)");
  }
  DialogState d = DialogState::with_command(o.id, "Move or Copy", "sheet.move",
                                            {std::move(before), checkbox_row("copy", "Create a copy")},
                                            {{"to", "0"}, {"copy", false}});
  if (o.params.is_object() && o.params.contains("sheet")) d.fields["sheet"] = o.param("sheet");
  return d;
}

// The place chosen is a position in the list.
void move_sheet_ok(JsonValue& params) {
  const auto to = params.find("to");
  if (to == params.end() || !to->is_string()) return;
  try {
    params["to"] = std::stoull(to->get<std::string>());
  } catch (const std::exception&) {
    params["to"] = 0u;
  }
}

}  // namespace

extern const DialogRow kMoveSheetDialog = {.id = "moveSheet", .open = move_sheet, .ok_params = move_sheet_ok};

}  // namespace tabulon::ui
