// The value and number format of one OpenDocument table cell, and the parsers of its date
// and duration values. Whatever cannot be represented is kept as text, with one notice.
//
//   OdsFormatStyles formats;
//   OdsCellValue v = ods_cell_value({"percentage", "0.125", "12.5 %", 1, false}, formats, styles, warnings);
//   ods_duration_days("PT36H");   // 1.5
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/model/style_table.hpp"

namespace tabulon::xlsx {

/// What the reader gathered for one cell.
/// The texts an import met last, by a hash of the text: a text met again shares the copy
/// made when it was first met, as the texts of a shared-string table do.
class OdsRecentTexts {
 public:
  /// The text as a value; `owned`, when given, holds `text` and may be taken over.
  core::Value get(std::string_view text, std::string* owned);

 private:
  // Longer texts are seldom met again and cost a hash of their whole length.
  static constexpr std::size_t kLongest = 256;
  std::array<core::Value, 1024> slots_{};
};

struct OdsCellInput {
  std::optional<std::string_view> value_type;
  std::optional<std::string_view> value;  ///< the value attribute that goes with the type, unescaped
  std::string_view text;                  ///< the paragraphs' text
  std::uint64_t paragraphs = 0;
  bool has_formula = false;
  /// The string `text` views, when the caller gives it up: a text value then takes it over
  /// instead of a copy.
  std::string* owned_text = nullptr;
  /// Where the import's recent texts are kept; none: each text value is a copy of its own.
  OdsRecentTexts* recent_texts = nullptr;
};

/// The number-format styles one import made, by code.
using OdsFormatStyles = std::vector<std::pair<std::string, std::uint32_t>>;

struct OdsCellValue {
  core::Value value;
  std::uint32_t style = 0;
};

/// Never fails: a value it cannot take becomes text and adds the notice.
[[nodiscard]] OdsCellValue ods_cell_value(const OdsCellInput& input, OdsFormatStyles& formats,
                                          model::StyleTable& styles, std::vector<std::string>& warnings);

/// A date, or a date with a time of day, as a 1900-system serial with its display code.
[[nodiscard]] std::optional<std::pair<double, std::string_view>> ods_date_value(std::string_view text);
/// An ISO 8601 duration of days, hours, minutes and seconds, in days.
[[nodiscard]] std::optional<double> ods_duration_days(std::string_view text);
/// Digits with an optional fraction ("30", "30.5").
[[nodiscard]] std::optional<double> parse_ods_seconds(std::string_view text);

}  // namespace tabulon::xlsx
