// What the conditional-format files share: rule formulas parsed once per cache and
// evaluated at a cell, the key under which statistics count a value, the statistics and
// threshold values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// Most cells a format's statistics visit per range.
inline constexpr std::uint64_t kCfStatsCellLimit = 2'000'000;

/// The tree of a formula text (leading "=" dropped), parsed on first need and kept in the
/// cache; null when the text does not parse.
[[nodiscard]] const formula::Expr* cached_rule_formula(CondFormatCache& cache, std::string_view text);

/// The value of a formula written for `anchor`, evaluated on the sheet at (row, col) over
/// the stored values: its relative references move by the distance from the anchor, and a
/// reference moved off the sheet reads #REF!. Text that does not parse gives #NAME?.
[[nodiscard]] core::Value evaluate_rule_formula(CondFormatCache& cache, const model::Workbook& workbook,
                                                std::size_t sheet, core::CellRef anchor, std::uint32_t row,
                                                std::uint32_t col, std::string_view text);

/// The key of a value in `CfStats::text_counts`: its text (an error's name) lower-cased.
[[nodiscard]] std::string cf_value_key(const core::Value& value);

namespace condfmt {
/// The statistics of a format, computed now; `text_counts` is filled only for the rules
/// that compare texts (duplicates and unique values).
[[nodiscard]] CfStats compute_stats(const model::Sheet& sheet, const model::CondFormat& format);
}  // namespace condfmt

/// The number a threshold stands for over the statistics; formulas are evaluated at the
/// cell as written.
[[nodiscard]] double cf_threshold_value(CondFormatCache& cache, const model::Workbook& workbook,
                                        std::size_t sheet_index, std::uint32_t row, std::uint32_t col,
                                        const CfStats& stats, const model::CfValue& threshold);

}  // namespace tabulon::engine
