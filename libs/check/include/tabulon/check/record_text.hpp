// The one-line record notation of model records in the check's difference texts: a record
// is its name and its fields in declaration order, enumerations their variant names, texts
// quoted with backslash escapes, so every record prints on one line.
//
//   record_text(core::RangeRef{{0, 0}, {9, 2}});
//       // RangeRef { start: CellRef { row: 0, col: 0 }, end: CellRef { row: 9, col: 2 } }
//   record_text(model::Color::theme(4, -250));        // Theme(4, -250)
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/model/color.hpp"
#include "tabulon/model/cond_format.hpp"
#include "tabulon/model/style.hpp"

namespace tabulon::check {

/// A text in double quotes: backslash and quote escaped, tab, CR, LF and NUL as \t \r \n \0,
/// other control, unprintable and combining characters as \u{hex}.
[[nodiscard]] std::string record_quote(std::string_view text);
/// Shortest digits that read back: positional with at least one decimal ("11.0", "0.25"),
/// or exponent form from 1e16 up and below 1e-4 ("1e16", "1.5e-5").
[[nodiscard]] std::string record_float(double value);
[[nodiscard]] std::string record_float(float value);

[[nodiscard]] std::string record_text(const core::CellRef& cell);
[[nodiscard]] std::string record_text(const core::RangeRef& range);
[[nodiscard]] std::string record_text(const model::Color& color);
[[nodiscard]] std::string record_text(const model::Font& font);
[[nodiscard]] std::string record_text(const model::Fill& fill);
[[nodiscard]] std::string record_text(const model::BorderLine& line);
[[nodiscard]] std::string record_text(const model::Borders& borders);
[[nodiscard]] std::string record_text(const model::Alignment& align);
[[nodiscard]] std::string record_text(const model::Protection& protection);
[[nodiscard]] std::string record_text(const model::Style& style);
[[nodiscard]] std::string record_text(const model::CfValue& value);
[[nodiscard]] std::string record_text(const model::CfRule& rule);
/// A list: "[", the elements joined by ", ", "]".
[[nodiscard]] std::string record_text(std::span<const core::RangeRef> ranges);
[[nodiscard]] std::string record_text(std::span<const std::string> texts);

/// The variant name of a chart kind ("ColumnClustered", "Pie", …).
[[nodiscard]] std::string_view chart_kind_name(model::ChartKind kind);

}  // namespace tabulon::check
