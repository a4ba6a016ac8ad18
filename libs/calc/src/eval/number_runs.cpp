// The runs come band by band and, inside a band, column by column, so a full rectangle
// fills each band's columns in turn and a missing run shows in the count.
#include "number_runs.hpp"

#include <algorithm>
#include <span>

namespace tabulon::calc {

bool read_plain_numbers(EvalContext& ctx, std::size_t sheet, const core::RangeRef& rect, std::vector<double>& out) {
  const std::size_t cols = rect.col_count();
  std::uint64_t top = rect.start.row;
  std::uint32_t col = rect.start.col;
  std::uint64_t filled = 0;
  bool dense = true;
  auto add_run = [&](std::span<const double> run) {
    const std::uint64_t band_end = std::min<std::uint64_t>(rect.end.row, (top / kBandRows) * kBandRows + kBandRows - 1);
    const std::size_t rows = band_end - top + 1;
    if (top > rect.end.row || run.size() != rows) return dense = false;
    double* at = out.data() + (top - rect.start.row) * cols + (col - rect.start.col);
    if (cols == 1) {
      std::copy(run.begin(), run.end(), at);
    } else {
      for (std::size_t i = 0; i < rows; ++i) at[i * cols] = run[i];
    }
    filled += rows;
    if (col == rect.end.col) {
      col = rect.start.col;
      top = band_end + 1;
    } else {
      ++col;
    }
    return true;
  };
  auto other = [&dense](const core::Value&) { return dense = false; };
  return ctx.for_each_run(sheet, rect, add_run, other) && dense && filled == rect.cell_count();
}

}  // namespace tabulon::calc
