// The one workbook-wide pass that makes every formula follow cells that moved or a grid that
// changed: cell formulas of every sheet, defined names, and every formula text a record holds
// (the model's list of record fields, `model/reference_fields.hpp`). `shift_range` maps a
// record's range by the same rule, so a structural edit has one description (`ShiftOp`) and
// one mapping for formulas and records alike. Each formula goes through the formula
// layer's reference adjustment (`Expr::adjust_for_edit`), the same one the row and column
// commands use.
//
//   formula::RefEdit edit{formula::RefEdit::MoveBlock{0, 0, 1, 1, 3, 3}};
//   rewrite_workbook_references(txn.workbook, "Sheet1", edit);   // =A1*2 -> =D4*2
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/formula/expr.hpp"
#include "tabulon/formula/ref_edit.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// One structural change of a sheet: lines or a block of cells inserted or deleted, or a
/// block moved.
using ShiftOp = formula::RefEdit;

/// The range after the change, treated as a two-corner range of the changed sheet; nothing
/// when the change removes it.
[[nodiscard]] std::optional<core::RangeRef> shift_range(core::RangeRef range, const ShiftOp& op);

/// A sheet link's new text, or nothing to keep it.
using LinkMap = std::function<std::optional<std::string>(const std::string&)>;

/// Applies `map` to every formula field of the sheet's records (the model's list of them)
/// and `link`, when given, to every sheet link; the sheet is copied only when one changes.
void rewrite_record_formulas(model::CowPtr<model::Sheet>& sheet,
                             const std::function<formula::Expr(formula::Expr)>& map, const LinkMap& link = nullptr);

/// A formula cell as the sheet stores it: a group member holds its group's shared formula.
struct StoredFormulaCell {
  std::uint32_t row;
  std::uint32_t col;
  model::FormulaPtr formula;
};

/// Every formula cell of the sheet, band by band and column by column inside a band, read
/// without copying a cell.
[[nodiscard]] std::vector<StoredFormulaCell> stored_formula_cells(const model::Sheet& sheet);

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

/// A stored formula's replacement under a rewrite that does not depend on where a cell
/// sits, or null to keep it.
using PlacelessRewrite = std::function<model::FormulaPtr(const model::Formula&)>;

/// Passes every stored formula of the sheet to `rewrite`: a group's shared formula once for
/// all its members, which stay one group, and the others in pieces on several threads, so
/// `rewrite` must only read. The cells given a new formula are written and reported.
void rewrite_placeless_formulas(model::CowPtr<model::Sheet>& handle, std::size_t index,
                                const PlacelessRewrite& rewrite, ReferenceRewrite& report);

/// The formula for `tree` in place of `stored`, keeping its array range, group anchor and
/// the marks of how a file held it.
[[nodiscard]] model::FormulaPtr formula_with_tree(const model::Formula& stored, formula::Expr tree);

/// A cell formula's new tree, given its sheet index, cell and tree; nothing leaves it.
using CellFormulaMap = std::function<std::optional<formula::Expr>(std::size_t sheet, std::uint32_t row,
                                                                   std::uint32_t col, const formula::Expr& tree)>;

/// Passes every cell formula of the workbook (a group member as the formula it shows) to
/// `map` and stores each tree it gives as a new formula that keeps its array range; a text
/// that does not parse is left as it is. Only sheets with a rewritten cell are copied.
ReferenceRewrite rewrite_cell_formulas(model::Workbook& workbook, const CellFormulaMap& map);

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

/// Renames the defined name `old_name` of `old_scope` (a sheet index, or none for the
/// workbook) to `new_name` wherever formulas reach it: cell formulas and the records' formula
/// texts of the sheets where the old name means it (not those with a name of their own by the
/// old name; for a sheet's name only that sheet), sheet-qualified uses on any sheet, and the
/// formulas of the names read there and of every workbook-level name. Run after the old
/// record left `names`. A formula group is renamed once and stays one group.
ReferenceRewrite rename_defined_name_references(model::Workbook& workbook, std::string_view old_name,
                                               std::optional<std::size_t> old_scope, std::string_view new_name);

/// The same adjustment for one formula text held by a record of `home_sheet`; nothing when
/// the text does not parse or the adjustment leaves it unchanged. The result has no "=".
[[nodiscard]] std::optional<std::string> adjust_formula_text(std::string_view text, std::string_view home_sheet,
                                                             std::string_view changed_sheet,
                                                             std::span<const formula::RefEdit> edits,
                                                             std::span<const std::string> sheet_order = {});

}  // namespace tabulon::engine
