// What the copy, cut and paste commands share: narrowing whole rows and columns, the
// combined block of a multi-range copy, and Paste Special as a step `edit.paste` hands to.
#pragma once

#include <optional>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {

/// "This action won't work on multiple selections."
[[nodiscard]] EngineError multiple_selections_error();

/// Whole columns end at the last used row and whole rows at the last used column; other
/// ranges are returned unchanged.
[[nodiscard]] core::RangeRef narrow_to_used_range(const model::Sheet& sheet, core::RangeRef range);
/// The same for one range of several copied together; a narrowing that would leave nothing
/// keeps the range.
[[nodiscard]] core::RangeRef narrow_area(const model::Sheet& sheet, core::RangeRef range);

/// Several areas of one sheet packed into one rectangle of a new workbook (sheets other
/// than the copied one shared): values as shown, styles, comments, pictures, merges and
/// line records, never formulas.
struct CombinedBlock {
  model::Workbook workbook;
  core::RangeRef block;
};
/// Nothing when the areas are neither all in the same rows nor all in the same columns,
/// or two of them overlap.
[[nodiscard]] std::optional<CombinedBlock> build_combined_block(const model::Workbook& workbook,
                                                                std::size_t sheet_index,
                                                                const std::vector<core::RangeRef>& areas);

/// Paste Special as `edit.paste` runs it for the clipboard record: the parameters of
/// `edit.pasteSpecial`.
[[nodiscard]] EngineResult<JsonValue> paste_special(Engine& engine, const JsonValue& params);

}  // namespace tabulon::engine
