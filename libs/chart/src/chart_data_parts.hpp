// The steps of resolving a chart's series, each usable alone by the layouts and dialogs.
//
//   std::vector<core::Value> values = series_values(workbook, 0, "(B2:B3,D2:D3)", 0);
//   auto place = resolve_range_text(workbook.sheets, 0, "'Team''s'!A1:A3");
//   std::string label = value_text(core::Value::boolean(true));   // "TRUE"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/chart/scene.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::chart {

/// Most values one reference text yields (also across the pieces of a list).
inline constexpr std::size_t kMaxReferenceValues = 100'000;
/// Most point colours a chart's data carries.
inline constexpr std::size_t kMaxPointColors = 36;

/// The values a reference text evaluates to at A1 of `sheet`, row by row: a range, a name, an
/// array constant, any formula; "(a,b)" lists are split up to 4 levels deep.
[[nodiscard]] std::vector<core::Value> series_values(const model::Workbook& workbook, std::size_t sheet,
                                                     std::string_view text, int depth = 0);
/// `series_values` as numbers; anything but a finite number is absent, so gaps stay gaps.
[[nodiscard]] std::vector<std::optional<double>> series_numbers(const model::Workbook& workbook,
                                                                std::size_t sheet, std::string_view text);

/// The sheet and range a plain reference text names ("Sheet1!$A$1:B2", "'Team''s'!A1", "B2");
/// sheet names compare ASCII-case-insensitively; nothing for anything else.
[[nodiscard]] std::optional<std::pair<std::size_t, core::RangeRef>> resolve_range_text(
    const std::vector<model::CowPtr<model::Sheet>>& sheets, std::size_t sheet, std::string_view text);

/// A value's display text: numbers in General form, errors by name, arrays by their first cell.
[[nodiscard]] std::string value_text(const core::Value& value);

/// The label of the `index`-th value of a categories reference: a number in its cell's own
/// number format when that is not General, else its display text.
[[nodiscard]] std::string format_category_value(const model::Workbook& workbook,
                                                const std::optional<std::pair<std::size_t, core::RangeRef>>& reference,
                                                std::size_t index, const core::Value& value);

/// The number-format code in effect at a cell: its own style, else its row's, else its column's.
[[nodiscard]] std::string_view effective_format_code(const model::Workbook& workbook, std::size_t sheet,
                                                     std::uint32_t row, std::uint32_t col);

/// Palette colour `index` of a theme: accent (index mod 6) + 1, tinted on each round of six.
[[nodiscard]] Rgba theme_palette_color(const model::Theme& theme, std::size_t index) noexcept;

}  // namespace tabulon::chart
