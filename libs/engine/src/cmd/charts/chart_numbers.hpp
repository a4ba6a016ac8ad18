// The numbers of a chart's data ranges, one at a time: range by range, row by row, left to
// right, reading what each cell shows (spilled values too). Only numbers are yielded.
//
//   NumberWalk walk(sheet, ranges);
//   while (const std::optional<double> x = walk.next()) use(*x);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::engine::charts {

class NumberWalk {
 public:
  /// The sheet and the ranges must outlive the walk.
  NumberWalk(const model::Sheet& sheet, std::span<const core::RangeRef> ranges) : sheet_(sheet), ranges_(ranges) {}

  /// The next number, resuming after the last one; none once every cell has been read.
  [[nodiscard]] std::optional<double> next() { return next_number_in_ranges(); }

 private:
  std::optional<double> next_number_in_ranges();
  std::optional<double> next_number_in_rows(core::RangeRef range);
  std::optional<double> next_number_in_row(core::RangeRef range);

  const model::Sheet& sheet_;
  std::span<const core::RangeRef> ranges_;
  std::size_t range_ = 0;
  std::optional<std::uint32_t> row_;  // the row being read in the current range
  std::optional<std::uint32_t> col_;  // the next column to read in the current row
};

}  // namespace tabulon::engine::charts
