// Steps on data-validation rules that paste shares with the validation commands: taking
// rectangles out of the rules, and moving a rule formula from one cell to another.
//
//   validations_remove_ranges(sheet.validations, {target});
//   std::string f = offset_formula_text("=A1>0", {0, 0}, {2, 1});   // "=B3>0"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/validation.hpp"

namespace tabulon::engine {

/// The rectangles covering `a` minus `b`: top, bottom, left, right, each only when not empty.
[[nodiscard]] std::vector<core::RangeRef> rect_subtract(core::RangeRef a, core::RangeRef b);

/// Takes every rectangle out of every rule's ranges and drops the rules left without one.
void validations_remove_ranges(std::vector<model::Validation>& rules, const std::vector<core::RangeRef>& rects);

/// The rule formula re-based from `source` to `target` (relative parts move, absolute parts
/// stay); unchanged, character for character, when it does not parse or does not move. A
/// leading "=" is kept.
[[nodiscard]] std::string offset_formula_text(std::string_view text, core::CellRef source, core::CellRef target);

}  // namespace tabulon::engine
