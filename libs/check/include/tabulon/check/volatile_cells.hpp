// Which formula cells' cached values cannot serve as an oracle: those that read a volatile
// function (directly, through a defined name, or through a chain of formulas), and all of
// them when the producer asked for a full recalculation on load (a stale cache).
//
//   auto names = find_volatile_names(workbook);
//   auto found = find_volatile_cells(workbook, copy, graph, names);   // cells + formula count
//   bool stale = detect_stale_cache(file_bytes);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::check {

/// Defined names (ASCII upper case) whose formulas are volatile.
using VolatileNames = std::unordered_set<std::string>;
/// Formula cells by (sheet index, row, column).
using CellKeySet = std::unordered_set<calc::CellKey>;

/// Whether one node makes its formula volatile: NOW, TODAY, RAND, RANDARRAY, RANDBETWEEN,
/// INFO, CELL("filename", …), or a reference to a volatile defined name.
[[nodiscard]] bool is_volatile_node(const formula::Expr& node, const VolatileNames& names);
/// Whether any node of the tree is volatile.
[[nodiscard]] bool is_volatile_tree(const formula::Expr& tree, const VolatileNames& names);

/// The volatile defined names, found in passes until one adds nothing (at most one pass
/// more than there are names), so a name reading a volatile name is volatile in any order.
[[nodiscard]] VolatileNames find_volatile_names(const model::Workbook& workbook);

struct VolatileCells {
  CellKeySet cells;                ///< volatile formula cells and everything downstream
  std::uint64_t formula_cells = 0; ///< cells holding a formula in the workbook as read
};
/// The volatile cells of the workbook as read, closed over the dependents recorded in the
/// recalculated copy's graph (spilled ranges included).
[[nodiscard]] VolatileCells find_volatile_cells(const model::Workbook& as_read,
                                                const model::Workbook& recalculated,
                                                const calc::CalcGraph& graph, const VolatileNames& names);

/// Whether the workbook part of the package asks for a full recalculation on load
/// (calcPr fullCalcOnLoad "1" or "true"). Anything that is not a readable package is not stale.
[[nodiscard]] bool detect_stale_cache(std::string_view bytes);

}  // namespace tabulon::check
