// The histogram tool: counts the input numbers per bin of given or evenly spaced boundaries,
// with an optional running percentage and a second table sorted by frequency.
#include <algorithm>
#include <cmath>

#include "cmd/analysis/analysis_tools.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine::analysis {

using core::CellError;
using core::Value;

namespace {

constexpr std::size_t kMaxBins = 100'000;
constexpr std::size_t kMaxAutoBins = 1000;

struct BinRow {
  Value label;  ///< the boundary, or "More"
  std::uint64_t count = 0;
};

// Every number of the range, with the top-left cell dropped when it is a label. The order
// of the cells does not change any count, so the range is read column by column.
EngineResult<std::vector<double>> range_numbers(const InputRange& in, bool labels) {
  std::vector<Value> values;
  values.reserve(in.range.cell_count());
  for (ToolVariable& v : split_into_variables(*in.sheet, in.range, false, false, name_column)) {
    std::ranges::move(v.values, std::back_inserter(values));
  }
  std::span<const Value> counted(values);
  if (labels && !counted.empty()) counted = counted.subspan(1);
  return numbers_from_values(counted, true);
}

void put_table(ToolReport& report, std::uint32_t col, std::span<const BinRow> rows, bool cumulative, std::size_t n) {
  ReportGrid& grid = report.cells;
  report_put_text(grid, 0, col, "Bin");
  report_put_text(grid, 0, col + 1, "Frequency");
  if (cumulative) report_put_text(grid, 0, col + 2, "Cumulative %");
  std::uint64_t running = 0;
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    report_put_value(grid, i + 1, col, rows[i].label);
    report_put_number(grid, i + 1, col + 1, static_cast<double>(rows[i].count));
    if (!cumulative) continue;
    running += rows[i].count;
    if (n == 0) {
      report_put_value(grid, i + 1, col + 2, Value::error(CellError::Div0));
    } else {
      report_put_number(grid, i + 1, col + 2, static_cast<double>(running) / static_cast<double>(n));
    }
    report.percent_cells.push_back({i + 1, col + 2});
  }
}

}  // namespace

std::vector<double> even_bins(std::span<const double> numbers) {
  if (numbers.empty()) return {};
  const auto [lo, hi] = std::ranges::minmax(numbers);
  if (lo == hi) return {lo};
  auto k = static_cast<std::size_t>(std::floor(std::sqrt(static_cast<double>(numbers.size()))));
  k = std::clamp<std::size_t>(k, 1, kMaxAutoBins);
  std::vector<double> bounds(k + 1);
  const double width = hi - lo;
  for (std::size_t i = 0; i < k; ++i) bounds[i] = lo + static_cast<double>(i) * width / static_cast<double>(k);
  // Set exactly, so the largest number never falls past the last boundary by rounding.
  bounds[k] = hi;
  return bounds;
}

std::vector<std::uint64_t> histogram_counts(std::span<const double> numbers, std::span<const double> sorted_bounds) {
  std::vector<std::uint64_t> counts(sorted_bounds.size() + 1, 0);
  for (double x : numbers) {
    // The boundaries strictly below x: a number on a boundary counts in that boundary's bin.
    const auto at = std::ranges::lower_bound(sorted_bounds, x);
    ++counts[static_cast<std::size_t>(at - sorted_bounds.begin())];
  }
  return counts;
}

EngineResult<ToolReport> histogram(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const InputRange in, input_range(engine, {{"range", &p.range}, {"input", &p.input}}));
  const bool labels = param_flag(p.labels);
  TB_TRY(const std::vector<double> numbers, range_numbers(in, labels));
  std::vector<double> bounds;
  const std::optional<std::string>& chosen = p.bins ? p.bins : p.bin_range;
  if (chosen && !core::trim_white_space(*chosen).empty()) {
    TB_TRY(const InputRange bin_in, input_range(engine, {{"bins", &p.bins}, {"binRange", &p.bin_range}}));
    TB_TRY(bounds, range_numbers(bin_in, labels));
  } else {
    if (numbers.empty()) return std::unexpected(failed_error_from_str("The input range holds no numbers."));
    bounds = even_bins(numbers);
  }
  if (bounds.empty()) return std::unexpected(failed_error_from_str("The bin range holds no numbers."));
  if (bounds.size() > kMaxBins) {
    return std::unexpected(EngineError::invalid_params_here("too many bins (" + std::to_string(kMaxBins) + " at most)"));
  }
  std::ranges::sort(bounds);
  const std::vector<std::uint64_t> counts = histogram_counts(numbers, bounds);

  std::vector<BinRow> rows;
  rows.reserve(counts.size());
  for (std::size_t i = 0; i < bounds.size(); ++i) rows.push_back({finite_or(bounds[i], CellError::Num), counts[i]});
  rows.push_back({Value::text_from_str("More"), counts.back()});
  const bool cumulative = param_flag(p.cumulative);
  ToolReport report;
  put_table(report, 0, rows, cumulative, numbers.size());
  if (param_flag(p.pareto)) {
    std::ranges::stable_sort(rows, [](const BinRow& a, const BinRow& b) { return a.count > b.count; });
    put_table(report, cumulative ? 3 : 2, rows, cumulative, numbers.size());
  }
  return report;
}

}  // namespace tabulon::engine::analysis
