// JSON rows of the listings that name places in the workbook: a search match and a
// watched reference. Each row is built from the current snapshot and changes nothing.
//
//   JsonValue row = search_match_row(workbook, 0, {1, 1}, "Total");
//   // {"cell":"B2","sheet":"Sheet1","value":"Total"}
//   JsonValue watch = watch_row(workbook, "Sheet2!B4");   // {"cell", "formula", "value"}
#pragma once

#include <cstddef>
#include <string_view>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// `cell` (A1), `sheet` (the sheet's name, null when the index names no sheet) and `value`
/// (the text that matched).
[[nodiscard]] JsonValue search_match_row(const model::Workbook& workbook, std::size_t sheet, core::CellRef cell,
                                         std::string_view text);

/// `cell` (the reference exactly as stored), `formula` ("=" and the formula of the cell
/// there, else null) and `value` (the value there as plain text, an error as its code).
/// A reference whose sheet prefix names no sheet, or whose address is not one cell, is
/// missing: `formula` and `value` are null.
[[nodiscard]] JsonValue watch_row(const model::Workbook& workbook, std::string_view reference);

}  // namespace tabulon::engine
