// Pick From List: the distinct values above the active cell, one button each; a click types the
// value into the cell.
#include <imgui.h>

#include <set>
#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "sent/dialogs_sends.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Opens an empty record, because the body works out the values afresh each time it is drawn. A
// clicked button sends its text to the active cell and closes the dialog; with no document there
// are no buttons.
OpenedDialog pick_list(DialogOpening& o) {
  return DialogState::make(o.id, "Pick From List", JsonValue::object());
}

void pick_list_body(App& app, DialogState& dialog, DialogFrame& frame) {
  const auto doc = app.engine.active_document();
  const std::vector<std::string> values = doc ? pick_list_values(**doc) : std::vector<std::string>{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = dialog_button(dialog, values[i].c_str());
    ImGui::PopID();
    if (clicked) {
      app.dispatch(sent::enter_in_active_cell(values[i]));
      frame.open = false;
    }
  }
}

}  // namespace

std::vector<std::string> pick_list_values(const engine::Document& document) {
  const model::Workbook& book = *document.workbook;
  const model::Sheet* sheet = book.sheet(book.active_sheet);
  if (!sheet) return {};
  const core::CellRef active = document.selection.active;
  std::set<std::string> texts;
  // Row numbers start at 0, so the test of row > 0 before reading row - 1 keeps the unsigned
  // number from wrapping. From row 5 it reads rows 4, 3 and so on, and stops at the first empty
  // cell: values above a gap are not offered. The set drops duplicates and sorts the texts.
  for (std::uint32_t row = active.row; row > 0; --row) {
    const core::Value value = sheet->value_at(row - 1, active.col);
    if (value.is_empty()) break;
    if (value.is_error()) texts.emplace(value.as_error().text());
    else texts.insert(value.to_text().value_or(std::string()));
  }
  return {texts.begin(), texts.end()};
}

extern const DialogRow kPickListDialog = {.id = "pickList", .open = pick_list, .body = pick_list_body};

}  // namespace tabulon::ui
