// Quoting of sheet names in formula text. The tree printer itself is Expr::to_text.
//
//   quote_sheet_name("Sales");      // "Sales"
//   quote_sheet_name("It's Q1");    // "'It''s Q1'"
//   sheet_name_needs_quotes("A1");  // true: it would read as a cell
#pragma once

#include <string>
#include <string_view>

namespace tabulon::formula {

/// Whether a sheet name must be quoted in formula text: empty, a leading digit, a character
/// other than letters, digits, "." and "_", a name that reads as a cell, TRUE or FALSE.
bool sheet_name_needs_quotes(std::string_view name);
/// The name unchanged, or between apostrophes with inner apostrophes doubled.
std::string quote_sheet_name(std::string_view name);

}  // namespace tabulon::formula
