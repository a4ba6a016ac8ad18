/*
 * Answers what-if questions by storing trial values in a copy of the workbook, recalculating it
 * and reading cells back. A snapshot pairs a dependency graph with a shared workbook. The batch
 * call first offers all its questions to the calc library, then runs those left unanswered through
 * the single-question path. That path writes to the snapshot's graph while it recalculates, so two
 * calls must not use one snapshot at the same time.
 */
#include "core/whatif_snapshot.hpp"

#include <utility>

#include "core/recalc_bridge.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/calc/what_if.hpp"

namespace tabulon::engine {

WhatIfSnapshot WhatIfSnapshot::from_document(const Document& doc) {
  WhatIfSnapshot snap{doc.calc ? doc.calc->graph : calc::CalcGraph{}, doc.workbook};
  // Testing the mode first means a writable workbook is requested only when the setting really has
  // to change.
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
    // The style index is read before the cell is replaced, because the new cell must carry it.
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
    // A missing sheet still adds a value, so the result stays aligned with the reads;
    // evaluate_many relies on that length.
    out.push_back(sheet ? sheet->value_at(cell.row, cell.col) : core::Value{});
  }
  return out;
}

namespace {

std::vector<calc::CellKey> cell_keys(std::span<const WhatIfCell> cells) {
  std::vector<calc::CellKey> keys;
  keys.reserve(cells.size());
  for (const WhatIfCell& cell : cells) keys.push_back({static_cast<std::size_t>(cell.sheet), cell.row, cell.col});
  return keys;
}

}  // namespace

std::vector<core::Value> evaluate_many(WhatIfSnapshot& snapshot, std::span<const WhatIfCell> inputs,
                                       std::span<const core::Value> values, std::span<const WhatIfCell> reads) {
  if (inputs.empty()) return {};
  // Integer division: 7 values for 2 inputs give 3 questions, and the loop below does not reach
  // the seventh value.
  const std::size_t count = values.size() / inputs.size();
  const std::vector<calc::CellKey> input_keys = cell_keys(inputs);
  const std::vector<calc::CellKey> read_keys = cell_keys(reads);
  std::optional<calc::WhatIfAnswers> answers =
      calc::answer_what_ifs(snapshot.graph, *snapshot.workbook, input_keys, values, read_keys);
  std::vector<core::Value> out = answers ? std::move(answers->values) : std::vector<core::Value>(count * reads.size());
  std::vector<Substitution> edits(inputs.size());
  for (std::size_t q = 0; q < count; ++q) {
    if (answers && answers->answered[q] != 0) continue;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      edits[i] = {inputs[i].sheet, inputs[i].row, inputs[i].col, values[q * inputs.size() + i]};
    }
    std::vector<core::Value> got = evaluate_with_edits(snapshot, edits, reads);
    // With 3 reads, question 2 fills slots 6 to 8.
    std::move(got.begin(), got.end(), out.begin() + static_cast<std::ptrdiff_t>(q * reads.size()));
  }
  return out;
}

}  // namespace tabulon::engine
