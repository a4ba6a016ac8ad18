// Conditional formats of one cell: which rules hold and what they draw (a style laid over
// the cell's own, a colour-scale colour, a data bar, an icon, a hidden value).
//
//   CondFormatCache cache;                                     // one per sheet and snapshot
//   auto look = condfmt::evaluate(cache, workbook, 0, 4, 1);   // B5
//   if (look && look->fill) paint(*look->fill);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// Statistics of one conditional format over all its ranges (used part only).
struct CfStats {
  std::vector<double> numbers;  ///< ascending
  /// Lower-cased text of every non-empty value -> occurrences (the number 1 and "1" share).
  std::unordered_map<std::string, std::uint64_t> text_counts;
  double mean = 0;
  double std_dev = 0;  ///< population standard deviation
};

/// Statistics by the format's position in the sheet's list; valid for one sheet of one
/// snapshot, filled on first need.
struct CondFormatCache {
  std::unordered_map<std::size_t, CfStats> stats;
};

struct CfIcon {
  std::string set;
  std::uint32_t index = 0;  ///< 0 to n - 1
  friend bool operator==(const CfIcon&, const CfIcon&) = default;
};

struct CfDataBar {
  float length = 0;  ///< fraction of the cell width, 0 to 1
  model::Rgb8 color;
  bool gradient = true;
  friend bool operator==(const CfDataBar&, const CfDataBar&) = default;
};

/// What the conditional formats contribute to one cell.
struct CondFormatResult {
  std::optional<model::Style> style;
  std::optional<CfIcon> icon;
  std::optional<CfDataBar> data_bar;
  std::optional<model::Rgb8> fill;  ///< colour-scale colour
  bool hide_value = false;
};

/// Most cells a format's statistics visit per range.
inline constexpr std::uint64_t kCfStatsCellLimit = 2'000'000;

namespace condfmt {
/// The combined contribution of the formats covering the cell, lowest priority first;
/// nothing when none contributes.
[[nodiscard]] std::optional<CondFormatResult> evaluate(CondFormatCache& cache, const model::Workbook& workbook,
                                                       std::size_t sheet_index, std::uint32_t row,
                                                       std::uint32_t col);
/// The statistics of a format, computed now; `text_counts` is filled only for the rules
/// that compare texts (duplicates and unique values).
[[nodiscard]] CfStats compute_stats(const model::Sheet& sheet, const model::CondFormat& format);
}  // namespace condfmt

/// The number a threshold stands for over the statistics; formulas are evaluated at the
/// cell as written.
[[nodiscard]] double cf_threshold_value(const model::Workbook& workbook, std::size_t sheet_index,
                                        std::uint32_t row, std::uint32_t col, const CfStats& stats,
                                        const model::CfValue& threshold);

/// A rule formula written for the anchor cell, re-based to (row, col); unparsable text and
/// the anchor itself come back unchanged. No leading "=".
[[nodiscard]] std::string shift_formula_text(std::string_view text, std::uint32_t anchor_row,
                                             std::uint32_t anchor_col, std::uint32_t row, std::uint32_t col);

/// A colour as RGB: theme colours through the workbook theme with their tint (black past
/// index 11), Auto as `automatic`.
[[nodiscard]] model::Rgb8 resolve_color(const model::Theme& theme, const model::Color& color,
                                        model::Rgb8 automatic);

}  // namespace tabulon::engine
