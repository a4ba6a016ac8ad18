/*
 * Joins sheet names and references into "!" texts and takes such texts apart again. Both builders
 * quote the name through the same function, and the splitter undoes that quoting, which lets the
 * matching test compare bare names. The reference part is handled as plain text and is not parsed
 * as a range.
 */
#include "helpers/sheet_ref_text.hpp"

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine {

std::string quote_sheet_name_for_ref(std::string_view name) {
  bool plain = !name.empty() && !(name.front() >= '0' && name.front() <= '9');
  // The decoder moves `at` past each code point, and the first one that needs quotes ends the
  // loop.
  for (std::size_t at = 0; plain && at < name.size();) {
    const char32_t cp = core::decode_utf8(name, at);
    plain = cp == U'.' || cp == U'_' || core::is_alphabetic(cp) || core::is_numeric(cp);
  }
  if (plain) return std::string(name);
  std::string out = "'";
  for (const char ch : name) {
    out += ch;
    if (ch == '\'') out += '\'';
  }
  return out + "'";
}

std::string sheet_range_text(std::string_view sheet, std::string_view reference) {
  return quote_sheet_name_for_ref(sheet) + "!" + std::string(reference);
}

std::string absolute_range_text(std::string_view sheet, core::RangeRef range) {
  const auto corner = [](core::CellRef cell) {
    // Stored rows count from zero, so row 1, column 1 is written $B$2.
    return "$" + core::column_letters(cell.col) + "$" + std::to_string(std::uint64_t{cell.row} + 1);
  };
  return quote_sheet_name_for_ref(sheet) + "!" + corner(range.start) + ":" + corner(range.end);
}

std::optional<std::pair<std::string, std::string>> split_sheet_reference(std::string_view text) {
  text = core::trim_white_space(text);
  if (text.starts_with('[')) {
    if (const std::size_t close = text.find(']'); close != std::string_view::npos) text.remove_prefix(close + 1);
  }
  // The last "!" divides the text, since a quoted name may hold one: 'a!b'!C1 gives a!b and C1.
  const std::size_t bang = text.rfind('!');
  if (bang == std::string_view::npos) return std::nullopt;
  std::string_view sheet = core::trim_white_space(text.substr(0, bang));
  const std::string_view reference = core::trim_white_space(text.substr(bang + 1));
  std::string name;
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
    sheet = sheet.substr(1, sheet.size() - 2);
    for (std::size_t i = 0; i < sheet.size(); ++i) {
      name += sheet[i];
      // Skipping the second of two quotes turns It''s back into It's.
      if (sheet[i] == '\'' && i + 1 < sheet.size() && sheet[i + 1] == '\'') ++i;
    }
  } else {
    name = std::string(sheet);
  }
  if (name.empty() || reference.empty()) return std::nullopt;
  return std::pair{std::move(name), std::string(reference)};
}

bool reference_matches(std::string_view text, std::string_view sheet, std::string_view reference) {
  // The references are compared as written, so $A$1 does not match A1.
  const auto parts = split_sheet_reference(text);
  return parts && core::eq_ignore_ascii_case(parts->first, sheet) &&
         core::eq_ignore_ascii_case(parts->second, reference);
}

void push_standard_residuals_header(std::vector<std::string>& headers) { headers.emplace_back("Standard Residuals"); }

std::string default_y_range_name() { return "Y"; }

}  // namespace tabulon::engine
