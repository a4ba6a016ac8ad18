// The static dependency scan: from a formula's syntax tree alone, the areas its value can
// depend on and whether it must be recalculated on every run (volatile).
//
//   ScannedFormula s = scan_formula(tree, /*sheet=*/0, workbook.sheets);
//   s.precedents;    // =A1+Sheet2!B2:C3 gives A1 on sheet 0 and B2:C3 on Sheet2
//   s.is_volatile;   // true for NOW(), names, structured references, INDIRECT, ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tabulon/calc/area.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/formula/reference.hpp"
#include "tabulon/model/cow_ptr.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::calc {

/// The workbook's sheets in tab order; only their names are read.
using SheetList = std::span<const model::CowPtr<model::Sheet>>;

/// The state of scanning one formula. The scan only appends to `precedents` and only ever
/// sets `is_volatile`; start each formula with a fresh state.
struct DependencyScanState {
  std::size_t sheet = 0;  ///< position of the sheet holding the formula
  SheetList sheets;
  std::vector<Area> precedents;  ///< in scan order, unmerged
  bool is_volatile = false;      ///< volatile: recalculated whatever its inputs do
  /// Added to the relative parts of every reference: a group member scanning its group's
  /// tree in place. A part moved off the sheet reads nothing.
  std::int32_t dr = 0;
  std::int32_t dc = 0;
};

/// What scanning one formula gives.
struct ScannedFormula {
  std::vector<Area> precedents;
  bool is_volatile = false;
};

/// The visitor applied to every node of a formula (parents before children) by Expr::walk.
void dependency_scan(DependencyScanState& state, const formula::Expr& node);

/// Appends the areas that one reference covers: `rect` on the formula's own sheet, on the
/// named sheet, or on every sheet of a 3-D span. A sheet name that matches no sheet (ASCII
/// case-insensitive) adds nothing.
void add_precedent(std::size_t sheet, SheetList sheets, std::vector<Area>& out,
                   const formula::SheetPrefix& prefix, const core::RangeRef& rect);

/// Scans a whole formula held on the sheet at position `sheet`; (dr, dc) is the cell's
/// offset from its group's anchor when `tree` is a group's shared tree.
[[nodiscard]] ScannedFormula scan_formula(const formula::Expr& tree, std::size_t sheet,
                                          SheetList sheets, std::int32_t dr = 0, std::int32_t dc = 0);

}  // namespace tabulon::calc
