// Formulas that follow a sheet's new name or its deletion: cell formulas of every sheet,
// defined names, chart series and pivot links, and the formulas held by validations,
// conditional formats and sparklines.
//
//   sheet_make_mut(txn.workbook.sheets[i]).name = "My Data";
//   rename_sheet_references(txn.workbook, "Data", "My Data");   // Data!A1 -> 'My Data'!A1
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::sheet {

/// The formula text with references to `old_name` renamed; unchanged when it does not parse.
[[nodiscard]] std::string rename_sheet_in_formula_text(std::string_view old_name, std::string_view new_name,
                                                       std::string_view text);

/// Rewrites every reference to `old_name`, after the sheet took its new name. Only formulas
/// whose text changes are written.
void rename_sheet_references(model::Workbook& workbook, std::string_view old_name, std::string_view new_name);

/// Rewrites references to the deleted sheet in the remaining sheets' formulas and the
/// remaining names; `order` holds every sheet name as it stood before the deletion. Only
/// formulas whose text changes are written.
void delete_sheet_references(model::Workbook& workbook, std::string_view deleted,
                             const std::vector<std::string>& order);

}  // namespace tabulon::engine::sheet
