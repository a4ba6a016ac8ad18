/*
 * Gives the table commands their shared steps: finding the table, judging a proposed name, reading
 * a header cell as text and pushing a block of cells down one row. The first three only read. The
 * row insertion writes to the transaction: it runs its refusals against the shared sheet first and
 * takes a mutable one only when none applies, so a refused call changes nothing.
 */
#include "cmd/tables/table_support.hpp"

#include "helpers/reference_rewrite.hpp"
#include "helpers/sheet_shift.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine::tables {

EngineResult<TablePlace> find_target_table(const Engine& engine, const std::optional<std::string>& name) {
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (name) {
    // A given name decides alone: when it is not found the call fails rather than falling back to
    // the selection.
    if (const auto found = workbook.find_table(*name)) return TablePlace{found->first, found->second};
    return std::unexpected(EngineError::invalid_params("table", "no table named `" + *name + "`"));
  }
  const std::size_t s = workbook.active_sheet;
  if (s < workbook.sheets.size()) {
    const auto& tables = workbook.sheets[s]->tables;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (tables[i].range.contains(doc->selection.active)) return TablePlace{s, i};
    }
  }
  return std::unexpected(EngineError::unavailable("table", "select a cell in a table"));
}

bool is_valid_table_name(std::string_view name) {
  if (name.empty()) return false;
  std::size_t pos = 0;
  const char32_t first = core::decode_utf8(name, pos);
  if (!core::is_alphabetic(first) && first != U'_' && first != U'\\') return false;
  while (pos < name.size()) {
    const char32_t c = core::decode_utf8(name, pos);
    if (!core::is_alphabetic(c) && !core::is_numeric(c) && c != U'.' && c != U'_') return false;
  }
  // A name that reads as a cell by itself ("A1", "$B$2") would be taken for the cell.
  const std::optional<core::CellPrefix> cell = core::parse_cell_prefix(name);
  // Only a cell reference that uses up the whole name refuses it: "A1" leaves no rest and fails,
  // "A1_total" passes.
  return !(cell && cell->rest.empty());
}

std::string header_value_text(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const core::Value value = sheet.value_at(row, col);
  if (value.is_error()) return std::string(value.as_error().text());
  return value.to_text().value_or(std::string());
}

EngineStatus insert_cell_row(Txn& txn, std::size_t sheet_index, std::uint32_t row, std::uint32_t first_col,
                             std::uint32_t last_col) {
  if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  const model::Sheet& shared = *txn.workbook.sheets[sheet_index];
  // The cells' move is not judged cell by cell below, so a protected sheet refuses it here.
  if (shared.protection) return std::unexpected(protected_sheet_error());
  for (const model::Table& table : shared.tables) {
    const core::RangeRef t = table.range.normalized();
    // A table that reaches `row` or lies below it must fit inside the moved columns. With columns
    // 2..4, a table on 3..6 would be torn and refuses the call, while one on 2..4 passes.
    const bool below = t.end.row >= row && t.start.col <= last_col && t.end.col >= first_col;
    if (below && (t.start.col < first_col || t.end.col > last_col)) {
      return std::unexpected(
          failed_error_from_str("This operation isn't allowed: it would shift cells in a table on your worksheet."));
    }
  }
  // The shift is one row, so only content in the sheet's last row could fall off.
  for (std::uint32_t c = first_col; c <= last_col; ++c) {
    if (shared.cells.get(core::kLastRow, c) || shared.cell_pictures.contains({core::kLastRow, c})) {
      return std::unexpected(failed_error_from_str(
          "To prevent possible loss of data, cells can't be pushed off the end of the worksheet."));
    }
  }
  model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
  const ShiftOp op{ShiftOp::InsertCells{row, first_col, row, last_col, /*horizontal=*/false}};
  sheet.cells.shift_rows_in_cols(first_col, last_col, row, 1);
  shift_sheet_records_for_cells(sheet, op);
  // Copied, so the name does not point into a sheet while the rewrite changes the workbook.
  const std::string sheet_name = sheet.name;
  (void)rewrite_workbook_references(txn.workbook, sheet_name, op);
  txn.skip_protection_check = true;
  // Makes sync_table_headers_after_edit check every table header, not just the cells listed as
  // changed.
  txn.structural = true;
  return {};
}

}  // namespace tabulon::engine::tables
