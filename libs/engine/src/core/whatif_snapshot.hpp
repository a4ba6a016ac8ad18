// A private evaluation copy of a document for what-if questions: what would these cells
// show if those cells held other values? Each question runs on a fresh copy-on-write clone
// that is thrown away, so the document is only changed later, by the command's own edit.
//
//   WhatIfSnapshot snap = WhatIfSnapshot::from_document(doc);
//   auto values = evaluate_with_edits(snap, {{0, 0, 0, core::Value::number(5)}}, {{0, 0, 1}});
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/engine/document.hpp"

namespace tabulon::engine {

/// One edit of a what-if question: a constant stored at a cell for that question only.
struct Substitution {
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  core::Value value;
};

/// A cell to read back: sheet index, row, column.
struct WhatIfCell {
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

struct WhatIfSnapshot {
  /// The document's dependency graph. Recalculations of clones use it; its random and
  /// circular-cell state is put back after each question so questions stay independent.
  calc::CalcGraph graph;
  /// The document's workbook, shared, with calculation forced to automatic so every
  /// question recalculates whatever the workbook's own setting.
  WorkbookPtr workbook;

  [[nodiscard]] static WhatIfSnapshot from_document(const Document& doc);
};

/// Applies the substitutions to a clone (keeping each cell's style in effect), recalculates
/// from the substituted cells and reads the listed cells, one value each, in order. An
/// edit or a read on a sheet index past the last sheet is skipped or reads empty.
[[nodiscard]] std::vector<core::Value> evaluate_with_edits(WhatIfSnapshot& snapshot,
                                                           std::span<const Substitution> edits,
                                                           std::span<const WhatIfCell> reads);

/// Many questions storing values at the same cells: question q stores
/// `values[q * inputs.size() + i]` at `inputs[i]`, and its reads are at [q * reads.size() + j]
/// of the result. The answers `evaluate_with_edits` gives one question at a time; where it can,
/// only the formulas depending on the inputs are computed, on private copies, side by side.
[[nodiscard]] std::vector<core::Value> evaluate_many(WhatIfSnapshot& snapshot, std::span<const WhatIfCell> inputs,
                                                     std::span<const core::Value> values,
                                                     std::span<const WhatIfCell> reads);

}  // namespace tabulon::engine
