// How a sheet's own records follow a structural change of that sheet: line settings, object
// anchors, tables' columns and filters' criteria here, and every range and cell the model
// lists for its records (`model/reference_fields.hpp`: merges, conditional formats,
// validations, tables, the AutoFilter, cell-keyed maps, sparklines, pivots, allow-edit
// ranges, print area and titles). Every range goes through `shift_range`, the mapping the
// formulas use.
//
//   model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
//   sheet.cells.shift_rows_from(4, 2);
//   shift_sheet_records_for_lines(sheet, /*columns=*/false, 4, 2, /*insert=*/true);
//   rewrite_workbook_references(txn.workbook, sheet.name, ShiftOp{...});
#pragma once

#include <cstdint>

#include "helpers/reference_rewrite.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::engine {

/// The sheet's records after `count` lines were inserted before `first` (or lines first ..
/// first + count - 1 deleted); the cells must have moved already.
void shift_sheet_records_for_lines(model::Sheet& sheet, bool columns, std::uint32_t first, std::uint32_t count,
                                   bool insert);

/// The sheet's records after lines were inserted at several places (the cells must have
/// moved already); the inserted lines have no settings yet, so objects over them grow by the
/// default size, as with `shift_sheet_records_for_lines`.
void shift_sheet_records_for_line_set(model::Sheet& sheet, const ShiftOp::InsertLineSet& set);

/// The sheet's records after a block of cells was inserted, deleted or moved; line settings
/// and object anchors stay.
void shift_sheet_records_for_cells(model::Sheet& sheet, const ShiftOp& op);

/// A table's columns after columns were inserted or deleted; `old_range` is the table's range
/// before the change.
void adjust_table_columns_for_shift(model::Table& table, core::RangeRef old_range, std::uint32_t first,
                                    std::uint32_t count, bool insert);

}  // namespace tabulon::engine
