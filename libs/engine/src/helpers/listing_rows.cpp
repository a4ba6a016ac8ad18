/*
 * Builds the JSON rows for search matches and watched cells; what can't be found becomes a null
 * field, not an error.
 */
#include "helpers/listing_rows.hpp"

#include <optional>

#include "tabulon/engine/params.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {

JsonValue search_match_row(const model::Workbook& workbook, std::size_t sheet, core::CellRef cell,
                           std::string_view text) {
  JsonValue row = JsonValue::object();
  row["cell"] = cell.to_a1();
  const model::Sheet* found = workbook.sheet(sheet);
  row["sheet"] = found != nullptr ? JsonValue(found->name) : JsonValue();
  row["value"] = std::string(text);
  return row;
}

JsonValue watch_row(const model::Workbook& workbook, std::string_view reference) {
  JsonValue row = JsonValue::object();
  row["cell"] = std::string(reference);
  // Set up front so that an early return has the same keys; an unknown sheet or an unreadable
  // reference leaves both null.
  row["formula"] = nullptr;
  row["value"] = nullptr;
  const SheetPrefix prefix = split_sheet_prefix(reference);
  // A reference without a prefix means whichever sheet is active now. A prefix that names no sheet
  // empties the index instead of falling back to the active one.
  std::optional<std::size_t> sheet_index = workbook.active_sheet;
  if (prefix.sheet) sheet_index = workbook.sheet_index(*prefix.sheet);
  const std::optional<core::CellRef> cell = core::CellRef::parse_a1(prefix.rest);
  const model::Sheet* sheet = sheet_index ? workbook.sheet(*sheet_index) : nullptr;
  if (sheet == nullptr || !cell) return row;
  if (const std::optional<model::Cell> stored = sheet->cell(cell->row, cell->col); stored && stored->formula) {
    row["formula"] = "=" + stored->formula->text;
  }
  const core::Value value = sheet->value_at(cell->row, cell->col).to_scalar();
  if (value.is_error()) {
    row["value"] = value.to_display_text();
  } else {
    const core::CellResult<std::string> text = value.to_text();
    // A value that can't be turned into text gives an empty string, unlike the null of an
    // unresolved reference.
    row["value"] = text ? *text : std::string();
  }
  return row;
}

}  // namespace tabulon::engine
