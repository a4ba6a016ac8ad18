// The single-factor analysis of variance: each row or column is a group; the variation is
// split into the part between the groups and the part within them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/analysis/analysis_tools.hpp"

namespace tabulon::engine::analysis {

using core::CellError;
using core::Value;

// Splits the input range into groups, reduces them to numbers and builds the whole report in one
// pass over the groups, before anything is handed back. The first loops find the grand mean, which
// the per-group loop needs to add up the variation between groups while it writes the summary
// rows. The two sums of squares and their degrees of freedom then give the F ratio, its P-value
// and the critical value. For {1,2,3} and {2,4,6} the grand mean is 3, SS is 6 between and 10
// within, df is 1 and 4, so F = 6 / 2.5 = 2.4.
EngineResult<ToolReport> anova_single_factor(const Engine& engine, const AnalysisParams& p) {
  const double alpha = param_number(p.alpha).value_or(0.05);
  // Written as a negated range test so that a NaN is refused too.
  if (!(alpha > 0 && alpha < 1)) return std::unexpected(EngineError::invalid_params_here("alpha must be between 0 and 1"));
  TB_TRY(const InputRange in, input_range(engine, {{"range", &p.range}, {"input", &p.input}}));
  const std::vector<ToolVariable> groups =
      split_into_variables(*in.sheet, in.range, grouped_by_rows(p), param_flag(p.labels), name_column);
  // Blank cells are skipped, so groups may differ in size; a text cell fails the tool.
  TB_TRY(const std::vector<std::vector<double>> numbers, collect_numbers(groups, true));
  const bool empty_group = std::ranges::any_of(numbers, [](const auto& g) { return g.empty(); });
  // Past this check each group holds a number, so the divisions by group size are defined and
  // big_n - a below cannot wrap under zero.
  if (numbers.size() < 2 || empty_group) {
    return std::unexpected(failed_error_from_str("Anova needs at least two groups, each with at least one number."));
  }

  const std::size_t a = numbers.size();
  double total = 0;
  std::size_t big_n = 0;
  for (const auto& g : numbers) {
    for (double x : g) total += x;
    big_n += g.size();
  }
  const double grand_mean = total / static_cast<double>(big_n);
  ToolReport report;
  ReportGrid& grid = report.cells;
  report_put_text(grid, 0, 0, "Anova: Single Factor");
  report_put_text(grid, 2, 0, "SUMMARY");
  report_put_labels_row(grid, 3, 0, {"Groups", "Count", "Sum", "Average", "Variance"});
  double ssw = 0, ssb = 0;
  for (std::size_t g = 0; g < a; ++g) {
    const std::vector<double>& xs = numbers[g];
    const double ng = static_cast<double>(xs.size());
    double sum = 0;
    for (double x : xs) sum += x;
    const double mean = sum / ng;
    double ss = 0;
    for (double x : xs) ss += (x - mean) * (x - mean);
    ssw += ss;
    ssb += ng * (mean - grand_mean) * (mean - grand_mean);
    const auto row = static_cast<std::uint32_t>(4 + g);
    report_put_text(grid, row, 0, groups[g].name);
    report_put_number(grid, row, 1, ng);
    report_put_number(grid, row, 2, sum);
    report_put_number(grid, row, 3, mean);
    // A group of one number has no sample variance, yet it adds 0 to the variation within groups
    // and still counts toward the total.
    report_put_value(grid, row, 4, xs.size() < 2 ? Value::error(CellError::Div0) : finite_or(ss / (ng - 1), CellError::Div0));
  }
  const double df_b = static_cast<double>(a - 1);
  const double df_w = static_cast<double>(big_n - a);
  const double msb = ssb / df_b;
  Value msw = Value::error(CellError::Div0);
  double f = std::numeric_limits<double>::quiet_NaN();
  // With one number per group df_w is 0: the mean square stays #DIV/0! and F stays NaN, which the
  // cells below turn into #DIV/0!.
  if (std::isfinite(ssw) && df_w != 0) {
    msw = finite_or(ssw / df_w, CellError::Num);
    if (msw.is_number()) f = msb / msw.as_number();
  }
  // The last group sits on row a + 3, so the second table starts after two blank rows.
  const auto r = static_cast<std::uint32_t>(a);
  report_put_text(grid, r + 6, 0, "ANOVA");
  report_put_labels_row(grid, r + 7, 0, {"Source of Variation", "SS", "df", "MS", "F", "P-value", "F crit"});
  report_put_text(grid, r + 8, 0, "Between Groups");
  report_put_number(grid, r + 8, 1, ssb);
  report_put_number(grid, r + 8, 2, df_b);
  report_put_number(grid, r + 8, 3, msb);
  report_put_value(grid, r + 8, 4, finite_or(f, CellError::Div0));
  const bool no_within = df_w <= 0;
  report_put_value(grid, r + 8, 5,
                   no_within || !std::isfinite(f) ? Value::error(CellError::Div0)
                                                  : call_stat_function("F.DIST.RT", {f, df_b, df_w}));
  // The critical value depends on alpha and the degrees of freedom alone, so it is still computed
  // when F is not finite because the groups do not vary inside.
  report_put_value(grid, r + 8, 6,
                   no_within ? Value::error(CellError::Div0) : call_stat_function("F.INV.RT", {alpha, df_b, df_w}));
  report_put_text(grid, r + 9, 0, "Within Groups");
  report_put_number(grid, r + 9, 1, ssw);
  report_put_number(grid, r + 9, 2, df_w);
  report_put_value(grid, r + 9, 3, msw);
  report_put_text(grid, r + 11, 0, "Total");
  report_put_number(grid, r + 11, 1, ssb + ssw);
  report_put_number(grid, r + 11, 2, static_cast<double>(big_n - 1));
  return report;
}

}  // namespace tabulon::engine::analysis
