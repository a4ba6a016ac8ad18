#include "tabulon/core/typed_input.hpp"

#include "tabulon/core/unicode.hpp"

namespace tabulon::core {

// Placeholder bodies: the readers land in the next commit.
CellInput parse_cell_input(std::string_view text, bool) {
  if (text.empty()) return {};
  return {Value::text_from_str(text), std::nullopt};
}
std::optional<ParsedNumber> parse_number_text(std::string_view, bool) { return std::nullopt; }
std::optional<double> parse_number_trimmed(std::string_view text) { return parse_number_trimmed_in(text, false); }
std::optional<double> parse_number_trimmed_in(std::string_view text, bool uses_1904) {
  auto parsed = parse_number_text(trim_white_space(text), uses_1904);
  if (!parsed) return std::nullopt;
  return parsed->number;
}
std::optional<ParsedTime> parse_time_text(std::string_view) { return std::nullopt; }
std::optional<ParsedDate> parse_date_text(std::string_view, bool) { return std::nullopt; }
std::optional<int> month_from_name(std::string_view) noexcept { return std::nullopt; }

}  // namespace tabulon::core
