// The checks an edit passes before it is stored: no changed content in locked cells of
// protected sheets, and no write into part of a multi-cell array formula.
//
//   TB_TRY_STATUS(check_protected_changes(*doc.workbook, txn.workbook.sheets, doc.unlocked_edit_ranges));
//   TB_TRY_STATUS(check_array_parts(doc.workbook->sheets, txn.workbook.sheets));
//   auto message = protected_cell_error(sheet, row, col, unlocked);   // none: may change
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tabulon/engine/document.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

using SheetList = std::vector<model::CowPtr<model::Sheet>>;
using UnlockedEditRanges = std::vector<UnlockedEditRange>;

/// Same content: values (formula cells: formula text and array range); styles and cached
/// results of formulas are not compared. An absent cell equals an empty one.
[[nodiscard]] bool cells_same_content(const std::optional<model::Cell>& a, const std::optional<model::Cell>& b) noexcept;

/// For a locked cell of a protected sheet: none when an edit range lets it change, else
/// the message that refuses the change.
[[nodiscard]] std::optional<std::string> protected_cell_error(const model::Sheet& sheet, std::uint32_t row,
                                                              std::uint32_t col,
                                                              const UnlockedEditRanges& unlocked);

/// Refuses the first changed content of a locked cell on a sheet protected on both sides.
[[nodiscard]] EngineStatus check_protected_changes(const model::Workbook& old_workbook, const SheetList& new_sheets,
                                                   const UnlockedEditRanges& unlocked);

/// Refuses content written into a cell of an array formula other than its anchor.
[[nodiscard]] EngineStatus check_array_parts(const SheetList& old_sheets, const SheetList& new_sheets);

}  // namespace tabulon::engine
