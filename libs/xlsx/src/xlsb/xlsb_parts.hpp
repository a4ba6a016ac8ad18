// The two binary parts read before any worksheet: the shared strings and the workbook part
// (its sheet list and date system).
//
//   XlsbLimits limits;
//   TB_TRY(auto strings, read_xlsb_shared_strings(bytes, limits, warnings));
//   TB_TRY(auto sheets, read_xlsb_workbook_part(workbook_bytes, workbook, warnings));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx {

/// The counters of one import, over all its parts.
struct XlsbLimits {
  static constexpr std::uint64_t kMaxCells = 1'000'000;
  static constexpr std::uint64_t kMaxTextBytes = 67'108'864;
  std::uint64_t cells = 0;
  std::uint64_t text_bytes = 0;

  /// Counts decoded text; false once the total passes the limit.
  [[nodiscard]] bool add_text(std::uint64_t bytes) noexcept {
    text_bytes = bytes > UINT64_MAX - text_bytes ? UINT64_MAX : text_bytes + bytes;
    return text_bytes <= kMaxTextBytes;
  }
};

/// One entry of the workbook's sheet list.
struct XlsbSheetEntry {
  std::string name;
  std::optional<std::string> relationship_id;
  model::Visibility visibility = model::Visibility::Visible;
};

/// The shared texts in item order, each held once.
[[nodiscard]] XlsxResult<std::vector<core::Value>> read_xlsb_shared_strings(std::string_view bytes,
                                                                            XlsbLimits& limits,
                                                                            std::vector<std::string>& warnings);
/// The sheet list; sets the workbook's date system and nothing else.
[[nodiscard]] XlsxResult<std::vector<XlsbSheetEntry>> read_xlsb_workbook_part(std::string_view bytes,
                                                                              model::Workbook& workbook,
                                                                              std::vector<std::string>& warnings);

/// One worksheet part: its values and merged ranges, counted against the import's limits.
[[nodiscard]] XlsxResult<model::Sheet> read_xlsb_worksheet(std::string_view part, std::string name,
                                                           const std::vector<core::Value>& strings,
                                                           XlsbLimits& limits, std::vector<std::string>& warnings);

}  // namespace tabulon::xlsx
