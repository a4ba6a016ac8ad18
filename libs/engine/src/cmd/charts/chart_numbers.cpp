#include "cmd/charts/chart_numbers.hpp"

namespace tabulon::engine::charts {

std::optional<double> NumberWalk::next_number_in_ranges() {
  for (; range_ < ranges_.size(); ++range_, row_.reset(), col_.reset()) {
    if (const std::optional<double> x = next_number_in_rows(ranges_[range_])) return x;
  }
  return std::nullopt;
}

std::optional<double> NumberWalk::next_number_in_rows(core::RangeRef range) {
  if (!row_) row_ = range.start.row;
  for (; *row_ <= range.end.row; col_.reset()) {
    if (const std::optional<double> x = next_number_in_row(range)) return x;
    if (*row_ == range.end.row) break;
    ++*row_;
  }
  return std::nullopt;
}

std::optional<double> NumberWalk::next_number_in_row(core::RangeRef range) {
  if (!col_) col_ = range.start.col;
  while (*col_ <= range.end.col) {
    const core::Value value = sheet_.value_at(*row_, *col_);
    const bool last = *col_ == range.end.col;
    // Past the last column the row is spent; the column stays beyond it.
    *col_ = last ? range.end.col + 1 : *col_ + 1;
    if (value.is_number()) return value.as_number();
    if (last) break;
  }
  return std::nullopt;
}

}  // namespace tabulon::engine::charts
