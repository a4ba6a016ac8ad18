// The one workbook-wide pass that makes every formula follow cells that moved or a grid that
// changed: cell formulas of every sheet, defined names, and the formula texts held by data
// validations, conditional formats, chart series and sparklines. `shift_range` maps a
// record's range by the same rule, so a structural edit has one description (`ShiftOp`) and
// one mapping for formulas and records alike. Each formula goes through the formula
// layer's reference adjustment (`Expr::adjust_for_edit`), the same one the row and column
// commands use.
//
//   formula::RefEdit edit{formula::RefEdit::MoveBlock{0, 0, 1, 1, 3, 3}};
//   rewrite_workbook_references(txn.workbook, "Sheet1", edit);   // =A1*2 -> =D4*2
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/formula/ref_edit.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// One structural change of a sheet: lines or a block of cells inserted or deleted, or a
/// block moved.
using ShiftOp = formula::RefEdit;

/// The range after the change, treated as a two-corner range of the changed sheet; nothing
/// when the change removes it.
[[nodiscard]] std::optional<core::RangeRef> shift_range(core::RangeRef range, const ShiftOp& op);

/// What a rewrite changed, so the edit recalculates only that.
struct ReferenceRewrite {
  struct Place {
    std::size_t sheet;
    std::uint32_t row;
    std::uint32_t col;
  };
  std::vector<Place> cells;   ///< cells whose formula was rewritten
  bool names_changed = false; ///< some defined name's formula changed
};

/// Rewrites, in place, every reference to `changed_sheet` (ASCII case-insensitive) that the
/// edit affects. Sheets without formulas or formula-bearing records are not copied; a cell
/// whose formula prints back unchanged is not written. Multi-cell array ranges on the
/// changed sheet follow inserted and deleted lines and cells. 3-D references follow when
/// their sheets include the changed one. Never fails: a text that does not parse is left as
/// it is.
ReferenceRewrite rewrite_workbook_references(model::Workbook& workbook, std::string_view changed_sheet,
                                             const formula::RefEdit& edit);
/// The same for several changes of one sheet made one after the other, in one pass.
ReferenceRewrite rewrite_workbook_references(model::Workbook& workbook, std::string_view changed_sheet,
                                             std::span<const formula::RefEdit> edits);

/// The same adjustment for one formula text held by a record of `home_sheet`; nothing when
/// the text does not parse or the adjustment leaves it unchanged. The result has no "=".
[[nodiscard]] std::optional<std::string> adjust_formula_text(std::string_view text, std::string_view home_sheet,
                                                             std::string_view changed_sheet,
                                                             std::span<const formula::RefEdit> edits,
                                                             std::span<const std::string> sheet_order = {});

}  // namespace tabulon::engine
