// Remove Duplicates: how the dialog opens, and its row. Over a table it works on the whole
// table and offers its columns by name, each ticked; elsewhere the columns are typed.
#include <string_view>

#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/model/table.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// A table column's box is named by its column's letters.
constexpr std::string_view kColumnField = "column:";

const model::Table* table_at_active_cell(const DialogOpening& o) {
  if (!o.document || !o.sheet) return nullptr;
  const core::CellRef cell = o.document->selection.active;
  return o.sheet->table_at(cell.row, cell.col);
}

OpenedDialog remove_duplicates(DialogOpening& o) {
  const model::Table* table = table_at_active_cell(o);
  if (!table) {
    return DialogState::with_command(
        o.id, "Remove Duplicates", "data.removeDuplicates",
        {checkbox_row("header", "My data has headers"),
         text_row("columnsText", "Columns (blank = all, e.g. A,C):")},
        {{"header", true}});
  }
  core::RangeRef block = table->range;
  if (table->totals_row && block.end.row > block.start.row) --block.end.row;
  std::vector<FormRow> rows = {checkbox_row("header", "My data has headers"), note_row("Columns")};
  JsonValue fields = {{"range", block.to_a1()}, {"header", table->header_row}};
  for (std::uint32_t col = block.start.col; col <= block.end.col; ++col) {
    const std::size_t at = col - block.start.col;
    const std::string letters = core::column_letters(col);
    const std::string field = std::string(kColumnField) + letters;
    rows.push_back(checkbox_row(field, at < table->columns.size() ? table->columns[at].name : letters));
    fields[field] = true;
  }
  return DialogState::with_command(o.id, "Remove Duplicates", "data.removeDuplicates", std::move(rows),
                                   std::move(fields));
}

// The ticked column boxes become the columns compared; all ticked compares every column.
void remove_duplicates_ok(JsonValue& params) {
  columns_from_text(params);
  JsonValue columns = JsonValue::array();
  bool boxes = false;
  bool all = true;
  for (auto it = params.begin(); it != params.end();) {
    if (!it.key().starts_with(kColumnField)) {
      ++it;
      continue;
    }
    boxes = true;
    if (it->is_boolean() && it->get<bool>()) columns.push_back(it.key().substr(kColumnField.size()));
    else all = false;
    it = params.erase(it);
  }
  if (boxes && !all) params["columns"] = std::move(columns);
}

// With every box cleared no column would be compared and all rows but the first would go.
bool remove_duplicates_may_confirm(App& app, const DialogState& dialog) {
  bool boxes = false;
  for (auto it = dialog.fields.begin(); it != dialog.fields.end(); ++it) {
    if (!it.key().starts_with(kColumnField)) continue;
    boxes = true;
    if (it->is_boolean() && it->get<bool>()) return true;
  }
  if (boxes) app.widgets.message_box = MessageBox{dialog.title, "Select at least one column."};
  return !boxes;
}

}  // namespace

extern const DialogRow kRemoveDuplicatesDialog = {
    .id = "removeDuplicates",
    .open = remove_duplicates,
    .ok_params = remove_duplicates_ok,
    .may_confirm = remove_duplicates_may_confirm,
};

}  // namespace tabulon::ui
