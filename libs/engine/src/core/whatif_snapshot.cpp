#include "core/whatif_snapshot.hpp"

#include <utility>

#include "core/recalc_bridge.hpp"
#include "tabulon/calc/recalc.hpp"

namespace tabulon::engine {

WhatIfSnapshot WhatIfSnapshot::from_document(const Document& doc) {
  WhatIfSnapshot snap{doc.calc ? doc.calc->graph : calc::CalcGraph{}, doc.workbook};
  if (snap.workbook->calc.mode != model::CalcMode::Automatic) {
    snap.workbook.make_mut().calc.mode = model::CalcMode::Automatic;
  }
  return snap;
}

std::vector<core::Value> evaluate_with_edits(WhatIfSnapshot& snapshot, std::span<const Substitution> edits,
                                             std::span<const WhatIfCell> reads) {
  model::Workbook clone = *snapshot.workbook;  // sheets and bands stay shared until written
  std::vector<calc::CellKey> changed;
  changed.reserve(edits.size());
  for (const Substitution& edit : edits) {
    if (edit.sheet >= clone.sheet_count()) continue;
    model::Sheet& sheet = model::sheet_make_mut(clone.sheets[edit.sheet]);
    const std::uint32_t style = sheet.style_index_at(edit.row, edit.col);
    sheet.set_cell(edit.row, edit.col, model::Cell{edit.value, nullptr, style});
    changed.push_back({static_cast<std::size_t>(edit.sheet), edit.row, edit.col});
  }
  const std::uint64_t rng = snapshot.graph.rng_state;
  const std::vector<calc::CellKey> circular = snapshot.graph.circular_cells;
  calc::recalc_from_cells(snapshot.graph, clone, std::move(changed));
  snapshot.graph.rng_state = rng;
  snapshot.graph.circular_cells = circular;

  std::vector<core::Value> out;
  out.reserve(reads.size());
  for (const WhatIfCell& cell : reads) {
    const model::Sheet* sheet = cell.sheet < clone.sheet_count() ? clone.sheet(cell.sheet) : nullptr;
    out.push_back(sheet ? sheet->value_at(cell.row, cell.col) : core::Value{});
  }
  return out;
}

}  // namespace tabulon::engine
