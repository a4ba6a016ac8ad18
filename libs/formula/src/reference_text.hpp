// Reference and number text appended straight to a buffer: the printer writes every formula
// a file repeats down a column once per cell to check the tree it would reuse, so these
// build no strings of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/formula/reference.hpp"

namespace tabulon::formula {

/// Where a relative row number was written: its first byte in the text, and the row (0-based).
struct RowMark {
  std::size_t at = 0;
  std::uint32_t row = 0;
};

/// Appends what `Reference{sheet, area}.write_text(separator)` returns; `marks`, if given,
/// gets each relative row number written.
void append_reference_text(std::string& out, const SheetPrefix& sheet, const RefArea& area,
                           std::string_view separator, std::vector<RowMark>* marks = nullptr);
/// Moves the area's relative parts as `offset_reference` does; false when a part leaves the
/// sheet (the area is then unspecified).
bool offset_area(RefArea& area, std::int64_t row_delta, std::int64_t col_delta) noexcept;
/// Appends what `number_literal_text(value)` returns.
void append_number_literal(std::string& out, double value);

}  // namespace tabulon::formula
