// Where the last recalculation of a document met a circular reference, for the status bar.
//
//   if (auto at = first_circular_cell(doc)) show(at->first, at->second.to_a1());
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/document.hpp"

namespace tabulon::engine {

/// The first cell (sheet position, cell) where the last recalculation met a circular
/// reference with iteration off; none when it met none.
[[nodiscard]] std::optional<std::pair<std::size_t, core::CellRef>> first_circular_cell(const Document& document);

}  // namespace tabulon::engine
