// Where a command on cells works, from the `range`, `cell` and `sheet` of its `CellTarget`
// struct: the sheet and the ranges, with the error texts every command shares.
//
//   TB_TRY(const TargetPlace place, resolve_target(engine, p));
//   const model::Sheet& sheet = *doc->workbook->sheets[place.sheet];
#pragma once

#include <cstddef>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine {

/// The sheet and the ranges a command works on.
struct TargetPlace {
  std::size_t sheet = 0;
  std::vector<core::RangeRef> ranges;  ///< the selection when neither `range` nor `cell` names any
};

/// `resolve_sheet` and then `resolve_ranges` over the target's reference text.
[[nodiscard]] EngineResult<TargetPlace> resolve_target(const Engine& engine, const CellTarget& target);

}  // namespace tabulon::engine
