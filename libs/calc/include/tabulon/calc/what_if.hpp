// Many what-if questions over one workbook, each storing its own constants at the same input
// cells: the formulas that depend on the inputs are found once, and each question computes
// only those, on a private copy of their values, the questions shared out over threads.
//
//   std::vector<core::Value> values = {core::Value::number(1), core::Value::number(2)};   // two questions
//   auto got = answer_what_ifs(graph, workbook, {{CellKey{0, 0, 0}}}, values, {{CellKey{0, 0, 1}}});
//   // got->values[q] is B1 with A1 holding values[q], where got->answered[q]
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {

/// What `answer_what_ifs` found: per question, the read cells' values and whether it could
/// answer the question the way a recalculation after storing the inputs would.
struct WhatIfAnswers {
  /// Question q's value of the j-th read cell at [q * reads + j]; empty where not answered.
  std::vector<core::Value> values;
  /// Per question, 1 when answered; a question left at 0 needs a recalculation of its own
  /// (a spill or a circular reference met, the time run out, a blank stored).
  std::vector<std::uint8_t> answered;
};

/// For each question q, with `values[q * inputs.size() + i]` stored at `inputs[i]` (keeping
/// each cell's style) and the formulas depending on them recomputed as an automatic
/// recalculation would, the values the `reads` cells would show. Neither the graph (which
/// matches the workbook) nor the workbook is changed. Nothing when no question can be
/// answered this way: an input past the last sheet, outside its sheet's stored cells, holding
/// a formula or under a spill, or a formula depending on the inputs that anchors a spill.
[[nodiscard]] std::optional<WhatIfAnswers> answer_what_ifs(const CalcGraph& graph, const model::Workbook& workbook,
                                                           std::span<const CellKey> inputs,
                                                           std::span<const core::Value> values,
                                                           std::span<const CellKey> reads);

}  // namespace tabulon::calc
