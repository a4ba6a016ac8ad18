// The rank and percentile tool: each variable's numbers from largest to smallest, with their
// position in the input, their rank and their percentage rank.
#include <algorithm>
#include <cmath>

#include "cmd/analysis/analysis_tools.hpp"

namespace tabulon::engine::analysis {

using core::Value;

namespace {

struct Point {
  double position = 0;  ///< 1-based, empty cells counted
  double number = 0;
};

}  // namespace

EngineResult<ToolReport> rank_percentile(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const InputRange in, input_range(engine, {{"range", &p.range}, {"input", &p.input}}));
  const std::vector<ToolVariable> vars =
      split_into_variables(*in.sheet, in.range, grouped_by_rows(p), param_flag(p.labels), name_column_compact);
  // Every variable's points first: the report's size is then known before it is built, so a
  // range of a million one-cell variables is refused before a grid of millions of labels.
  std::vector<std::vector<Point>> all(vars.size());
  std::uint64_t longest = 0;
  for (std::size_t v = 0; v < vars.size(); ++v) {
    for (std::size_t i = 0; i < vars[v].values.size(); ++i) {
      const Value& value = vars[v].values[i];
      if (value.is_empty()) continue;
      if (!value.is_number()) return std::unexpected(failed_error_from_str("Input range contains non-numeric data."));
      all[v].push_back({static_cast<double>(i + 1), value.as_number()});
    }
    longest = std::max<std::uint64_t>(longest, all[v].size());
  }
  if ((longest + 1) * 4 * vars.size() > kMaxReportCells) {
    return std::unexpected(EngineError::invalid_params_here("the report is too large"));
  }
  ToolReport report;
  ReportGrid& grid = report.cells;
  for (std::size_t v = 0; v < vars.size(); ++v) {
    const auto col = static_cast<std::uint32_t>(4 * v);
    report_put_labels_row(grid, 0, col, {"Point", vars[v].name, "Rank", "Percent"});
    std::vector<Point>& points = all[v];
    std::vector<double> sorted(points.size());
    std::ranges::transform(points, sorted.begin(), &Point::number);
    std::ranges::sort(sorted);
    std::ranges::stable_sort(points, [](const Point& a, const Point& b) { return a.number > b.number; });
    const std::size_t n = points.size();
    for (std::uint32_t k = 0; k < n; ++k) {
      const double x = points[k].number;
      const auto below = static_cast<double>(std::ranges::lower_bound(sorted, x) - sorted.begin());
      const auto at_most = static_cast<double>(std::ranges::upper_bound(sorted, x) - sorted.begin());
      // The fraction below is cut, not rounded, to three decimals: 1/6 shows as 16.60%.
      const double percent = n < 2 ? 1.0 : std::floor(below / static_cast<double>(n - 1) * 1000 + 1e-9) / 1000;
      report_put_number(grid, k + 1, col, points[k].position);
      report_put_number(grid, k + 1, col + 1, x);
      report_put_number(grid, k + 1, col + 2, static_cast<double>(n) + 1 - at_most);
      report_put_number(grid, k + 1, col + 3, percent);
      report.percent_cells.push_back({k + 1, col + 3});
    }
  }
  return report;
}

}  // namespace tabulon::engine::analysis
