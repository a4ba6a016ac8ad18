/*
 * Resolves the sheet before the ranges, both from the same reference text, so a sheet error is the
 * one reported when both would fail.
 */
#include "helpers/cell_target.hpp"

#include <utility>

#include "tabulon/core/result.hpp"

namespace tabulon::engine {

EngineResult<TargetPlace> resolve_target(const Engine& engine, const CellTarget& target) {
  const std::optional<std::string>& reference = reference_text(target.range, target.cell);
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, target.sheet, reference));
  TB_TRY(std::vector<core::RangeRef> ranges, resolve_ranges(engine, reference));
  return TargetPlace{sheet, std::move(ranges)};
}

}  // namespace tabulon::engine
