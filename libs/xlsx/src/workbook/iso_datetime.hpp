// ISO 8601 date and date-time text as a date serial, for cells of type "d".
//
//   parse_iso_datetime("2024-03-15T12:00:00Z", core::DateSystem::D1900);   // 45366.5
//   parse_iso_datetime("12:00", core::DateSystem::D1900);                  // 0.5
//   parse_iso_datetime("2024/03/15", core::DateSystem::D1900);             // nothing
#pragma once

#include <optional>
#include <string_view>

#include "tabulon/core/date_serial.hpp"

namespace tabulon::xlsx {

/// The serial of the text in the date system; nothing when it does not read.
[[nodiscard]] std::optional<double> parse_iso_datetime(std::string_view text,
                                                       core::DateSystem system) noexcept;

}  // namespace tabulon::xlsx
