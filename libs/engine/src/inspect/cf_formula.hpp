// The one place conditional formats evaluate formula text, and the key under which their
// statistics count a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// The value of formula text (one leading "=" dropped) evaluated on the sheet at the cell
/// over the stored values; text that does not parse gives #NAME?.
[[nodiscard]] core::Value evaluate_rule_formula(const model::Workbook& workbook, std::size_t sheet,
                                                std::uint32_t row, std::uint32_t col, std::string_view text);

/// The key of a value in `CfStats::text_counts`: its text (an error's name) lower-cased.
[[nodiscard]] std::string cf_value_key(const core::Value& value);

}  // namespace tabulon::engine
