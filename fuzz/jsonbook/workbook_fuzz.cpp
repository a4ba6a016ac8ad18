// Whole JSON workbooks on arbitrary bytes: a read either fails with a positioned error or
// gives a workbook; one the check lets through must answer the model's queries on every
// sheet without breaking (the positions, ranges and indexes the model relies on hold).
#include <cstdint>
#include <string_view>

#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/sheet.hpp"

#include "position_check.hpp"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 18) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto book = jsonbook::parse_workbook_json(text);
  if (!book) {
    check_position(book.error(), text);
    return 0;
  }
  if (book->sheets.empty()) return 0;
  book->styles.rebuild_index();
  if (jsonbook::check_workbook(*book)) return 0;
  check(book->active_sheet < book->sheets.size(), "the active sheet is a sheet");
  for (const auto& shared : book->sheets) {
    const model::Sheet& sheet = *shared;
    std::size_t cells = 0;
    for (const auto& entry : sheet.cells.iter()) {
      check(entry.row <= core::kLastRow && entry.col <= core::kLastCol, "a cell lies on the sheet");
      check(sheet.cells.get(entry.row, entry.col).has_value(), "a walked cell is found again");
      (void)book->styles.get(entry.cell.style);
      ++cells;
    }
    check(cells == sheet.cells.size(), "the store counts its cells");
    if (auto used = sheet.used_range()) check(used->start.row <= used->end.row, "the used range is ordered");
    (void)sheet.row_offset(core::kLastRow);
    (void)sheet.col_offset(core::kLastCol);
    (void)sheet.row_index_at_offset(1e6);
    for (const auto& table : sheet.tables) {
      (void)table.data_range();
      (void)sheet.table_at(table.range.start.row, table.range.start.col);
    }
    (void)sheet.filter_button_at(0, 0);
    (void)sheet.row_filtered_out(1);
    for (const auto& merge : sheet.merges) (void)sheet.merged_range_at(merge.end.row, merge.end.col);
  }
  return 0;
}
