// A floating object moved and sized by the `Placement` keys of its command.
//
//   TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", sheet));
//   place_anchor(chart.anchor, p, at, {20, 20, 10'000});
#pragma once

#include <optional>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/model/drawing.hpp"

namespace tabulon::engine {

/// The sizes an object may be given, in sheet pixels.
struct SideLimits {
  double min_width = 0;
  double min_height = 0;
  double max = 0;
};

/// Sets what `p` gives: the cell to `at` (the resolved `p.at`), the offsets, and the sides
/// clamped to `limits`; what it leaves out stays.
void place_anchor(model::Anchor& anchor, const Placement& p, std::optional<core::CellRef> at, SideLimits limits);

}  // namespace tabulon::engine
