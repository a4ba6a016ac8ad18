// Texts of references that carry a sheet name: the quoted name written before "!", sheet-
// qualified ranges in relative and absolute form, the split of such a text and the test that
// one names a given sheet and target. PivotCharts bind to "Sheet!PivotName" texts with them.
//
//   quote_sheet_name_for_ref("It's");                         // "'It''s'"
//   absolute_range_text("Data", *RangeRef::parse_a1("B2"));   // "Data!$B$2:$B$2"
//   split_sheet_reference("[1]'My Data'!A1");                 // {"My Data", "A1"}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::engine {

/// The name as written before "!": unchanged when it is letters, digits, "." and "_" and does
/// not start with an ASCII digit, else in single quotes with inner quotes doubled.
[[nodiscard]] std::string quote_sheet_name_for_ref(std::string_view name);
/// The quoted name, "!" and the reference text unchanged.
[[nodiscard]] std::string sheet_range_text(std::string_view sheet, std::string_view reference);
/// The quoted name, "!" and both corners in "$A$1" form.
[[nodiscard]] std::string absolute_range_text(std::string_view sheet, core::RangeRef range);
/// (sheet name, reference text) of a sheet-qualified text; a "[book]" prefix is dropped.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> split_sheet_reference(std::string_view text);
/// Whether the text names that sheet and that reference, ASCII case ignored.
[[nodiscard]] bool reference_matches(std::string_view text, std::string_view sheet, std::string_view reference);

/// Appends the header of the regression report's residuals column.
void push_standard_residuals_header(std::vector<std::string>& headers);
/// The name that stands for the regression's input Y range.
[[nodiscard]] std::string default_y_range_name();

}  // namespace tabulon::engine
