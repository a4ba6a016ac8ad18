// The report over all checked workbooks: totals, the text form for people (written line by
// line) and the JSON document "tabulon-check/1" for tools.
//
//   CheckTotals totals = sum_check_totals(results);
//   check_report_text(results, totals, 20, [](std::string_view line) { puts(line); });
//   engine::JsonValue json = check_report_json(results, totals, 1e-9);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tabulon/check/file_check.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::check {

/// The sums over all results; `files` = `opened` + `failed_to_open`.
struct CheckTotals {
  std::uint64_t files = 0;
  std::uint64_t opened = 0;
  std::uint64_t failed_to_open = 0;
  std::uint64_t formula_cells = 0;
  std::uint64_t checked = 0;
  std::uint64_t matched = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t no_oracle = 0;
  std::uint64_t volatile_cells = 0;
  std::uint64_t bool_as_number = 0;
  std::uint64_t round_trip_failed = 0;
  std::uint64_t round_trip_differing = 0;                   ///< failed or with a difference
  std::map<std::string, std::uint64_t> categories_differing;  ///< category -> files
  std::map<std::string, FunctionStats> functions;
  std::map<std::string, std::uint64_t> signatures;
};

/// Receives each line of the text report, without its line break.
using LineSink = std::function<void(std::string_view)>;

[[nodiscard]] CheckTotals sum_check_totals(std::span<const FileCheck> results);
/// Writes the text report: per file, the summary table, the function and signature tables
/// (max_report rows, at least 1) and the totals.
void check_report_text(std::span<const FileCheck> results, const CheckTotals& totals, std::uint64_t max_report,
                       const LineSink& write_line);
[[nodiscard]] engine::JsonValue check_report_json(std::span<const FileCheck> results, const CheckTotals& totals,
                                                  double tolerance);
[[nodiscard]] engine::JsonValue check_file_report_json(const FileCheck& result);
[[nodiscard]] engine::JsonValue check_mismatch_json(const Mismatch& mismatch);
[[nodiscard]] std::pair<std::string, engine::JsonValue> round_trip_category_json(const RoundTripCategory& category);
/// Line feed, carriage return and tab as "\n", "\r", "\t".
[[nodiscard]] std::string escape_controls(std::string_view text);
/// Whether a result makes the check fail: not opened, a mismatch, or a round-trip difference.
[[nodiscard]] bool file_check_failed(const FileCheck& result);

}  // namespace tabulon::check
