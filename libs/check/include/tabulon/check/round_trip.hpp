// The round trip: write a workbook as XLSX in memory, check the written package, read it
// back and compare the two workbooks in thirteen categories plus "package". Every
// difference is counted; only the first few of each category are described in text.
//
//   RoundTripResult result = check_round_trip(workbook, file_bytes, 20);
//   result.categories[1].name;    // "values"
//   value_report_text(core::Value::number(0.1));   // "0.1"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::check {

/// One compared aspect: its differences counted (saturating) and the first ones described.
struct RoundTripCategory {
  std::string name;
  std::uint64_t diffs = 0;
  std::vector<std::string> examples;
};

/// The eighteen categories in report order ("package" alone when the read-back failed, none
/// when the write failed) and the error of a failed write or read-back.
struct RoundTripResult {
  std::vector<RoundTripCategory> categories;
  std::optional<std::string> error;
};

/// Writes, checks and re-reads the workbook (which is not changed); `input_bytes` is the
/// package it came from, whose parts and file texts the written package is compared with
/// (empty for a workbook imported from another format: then only the workbooks are
/// compared), `example_limit` the most texts kept per category.
[[nodiscard]] RoundTripResult check_round_trip(const model::Workbook& workbook, std::string_view input_bytes,
                                               std::uint64_t example_limit);

/// The short text of a value in the check's texts: "(blank)", 42, 0.1, a JSON string, TRUE,
/// "#N/A"; an array by its top-left element.
[[nodiscard]] std::string value_report_text(const core::Value& value);
/// The value as the round trip compares it: an array by its top-left element, #SPILL! and
/// #CALC! as #VALUE!, #CIRC! as 0.
[[nodiscard]] core::Value normalise_round_trip_value(const core::Value& value);

/// "Sheet1!Local=Sheet1!$A$1" for a sheet-scoped name, "Total=Sheet1!$B$2" for a workbook one.
[[nodiscard]] std::string defined_name_key(const model::Workbook& workbook, const model::DefinedName& name);
/// "Sales A1:C10 [Region, Month, Amount]".
[[nodiscard]] std::string table_key(const model::Table& table);
/// "Line (2 series)".
[[nodiscard]] std::string chart_key(const model::Chart& chart);
/// The sheet's conditional formats by priority (stable), each "{ranges} {rule} stopIfTrue={…}".
[[nodiscard]] std::vector<std::string> cond_format_texts(const model::Sheet& sheet);

}  // namespace tabulon::check
