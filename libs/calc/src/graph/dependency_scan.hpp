// The static dependency scan: from a formula's syntax tree alone, the areas its value can
// depend on and whether it must be recalculated on every run (volatile).
//
//   ScannedFormula s = scan_formula(tree, /*sheet=*/0, workbook.sheets);
//   s.precedents;    // =A1+Sheet2!B2:C3 gives A1 on sheet 0 and B2:C3 on Sheet2
//   s.is_volatile;   // true for NOW(), defined names, structured references, INDIRECT, ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tabulon/calc/area.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/formula/reference.hpp"
#include "tabulon/model/cow_ptr.hpp"
#include "tabulon/model/formula.hpp"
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

/// Scans a whole tree into `state`, references in Expr::walk's order. A name bound by an
/// enclosing LET or LAMBDA reads nothing; any other name makes the formula volatile.
void scan_tree(DependencyScanState& state, const formula::Expr& tree);

/// Appends the areas that one reference covers: `rect` on the formula's own sheet, on the
/// named sheet, or on every sheet of a 3-D span. A sheet name that matches no sheet (ASCII
/// case-insensitive) adds nothing.
void add_precedent(std::size_t sheet, SheetList sheets, std::vector<Area>& out,
                   const formula::SheetPrefix& prefix, const core::RangeRef& rect);

/// A formula group's scan, made once from the group's tree and moved to each member.
struct GroupScan {
  std::vector<Area> precedents;      ///< at the anchor
  std::vector<std::uint8_t> moves;   ///< per precedent: 1 its rows move with the member, 2 its columns
  bool is_volatile = false;
  /// False when moving the anchor's areas would not give a member's scan (a range operator,
  /// a widened argument, a range with "$" on one end only): scan each member then.
  bool exact = false;

  /// The precedents of the member at (dr, dc) from the anchor; exact groups only, members
  /// whose references stay on the sheet only.
  [[nodiscard]] std::vector<Area> at(std::int32_t dr, std::int32_t dc) const;
  /// As `at`, into `out` (its storage reused).
  void move_to(std::int32_t dr, std::int32_t dc, std::vector<Area>& out) const;
};

/// Scans a group's tree once for every member on the sheet at position `sheet`.
[[nodiscard]] GroupScan scan_group(const formula::Expr& tree, std::size_t sheet, SheetList sheets);

/// Scans stored formulas, each group's tree once per pass. Keyed by the shared formula's
/// address: live only while the workbook scanned keeps its formulas.
class GroupScans {
 public:
  /// The scan of the cell storing `stored`, whose tree (a group's shared one too) is `tree`.
  [[nodiscard]] ScannedFormula scan(const model::StoredFormulaView& stored, const formula::Expr& tree,
                                    std::size_t sheet, SheetList sheets);

 private:
  struct Entry {
    GroupScan scan;
    model::GroupReach reach;
  };
  using Key = std::pair<const model::Formula*, std::size_t>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<const void*>()(k.first) ^ (k.second * 0x9E3779B97F4A7C15ULL);
    }
  };
  std::unordered_map<Key, Entry, KeyHash> scans_;
  Key last_key_{nullptr, 0};
  Entry* last_ = nullptr;  // into scans_, whose nodes never move
};

/// Scans a whole formula held on the sheet at position `sheet`; (dr, dc) is the cell's
/// offset from its group's anchor when `tree` is a group's shared tree.
[[nodiscard]] ScannedFormula scan_formula(const formula::Expr& tree, std::size_t sheet,
                                          SheetList sheets, std::int32_t dr = 0, std::int32_t dc = 0);

}  // namespace tabulon::calc
