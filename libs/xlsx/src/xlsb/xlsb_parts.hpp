// The two binary parts read before any worksheet: the shared strings and the workbook part
// (its sheet list and date system).
//
//   TB_TRY(auto strings, read_xlsb_shared_strings(bytes, warnings));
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

/// One entry of the workbook's sheet list.
struct XlsbSheetEntry {
  std::string name;
  std::optional<std::string> relationship_id;
  model::Visibility visibility = model::Visibility::Visible;
};

/// The shared texts in item order, each held once. Like the cells, they are bounded by the
/// bytes of their part, as for .xlsx.
[[nodiscard]] XlsxResult<std::vector<core::Value>> read_xlsb_shared_strings(std::string_view bytes,
                                                                            std::vector<std::string>& warnings);
/// The sheet list; sets the workbook's date system and nothing else.
[[nodiscard]] XlsxResult<std::vector<XlsbSheetEntry>> read_xlsb_workbook_part(std::string_view bytes,
                                                                              model::Workbook& workbook,
                                                                              std::vector<std::string>& warnings);

/// One worksheet part: its values and merged ranges. A long run of rows is read in pieces on
/// `threads` threads (0: those the machine's load leaves idle, at most 8; 1: one pass); the
/// sheet read is the same whatever the count.
[[nodiscard]] XlsxResult<model::Sheet> read_xlsb_worksheet(std::string_view part, std::string name,
                                                           const std::vector<core::Value>& strings,
                                                           std::vector<std::string>& warnings,
                                                           unsigned threads = 0);

}  // namespace tabulon::xlsx
