// The two-sample tests: the paired t-test, the t-tests assuming equal and unequal variances,
// and the F-test for variances. Probabilities and critical values come from the worksheet's
// own distribution functions, so a report agrees with the same question asked in a cell.
#include <cmath>

#include "cmd/analysis/analysis_tools.hpp"

namespace tabulon::engine::analysis {

using core::CellError;
using core::Value;

namespace {

// The count is held as a double so that the divisions and degrees of freedom built on it are done
// in floating point.
struct Sample {
  double n = 0, mean = 0, variance = 0;
};

// An empty span is not refused here: its mean is 0 / 0, a NaN that `number` shows as #NUM!.
Sample describe(std::span<const double> xs) {
  double sum = 0;
  for (double x : xs) sum += x;
  const auto n = static_cast<double>(xs.size());
  return {n, sum / n, sample_variance(xs)};
}

// Both ends are excluded. The test is written as a negation so that NaN, which fails every
// comparison, is refused too.
EngineResult<double> alpha_param(const AnalysisParams& p) {
  const double alpha = param_number(p.alpha).value_or(0.05);
  if (!(alpha > 0 && alpha < 1)) return std::unexpected(EngineError::invalid_params_here("alpha must be between 0 and 1"));
  return alpha;
}

// `hypothesized_difference` wins over `difference` whenever it yields a number, an explicit 0
// included, because presence is tested and not the value.
double hypothesized_difference(const AnalysisParams& p) {
  if (auto h = param_number(p.hypothesized_difference)) return *h;
  return param_number(p.difference).value_or(0);
}

// For means and variances, where a value that is not finite shows as #NUM!; test statistics use
// #DIV/0! instead.
Value number(double x) { return finite_or(x, CellError::Num); }

// What every t-test reads, in its order: alpha, the hypothesised difference, the samples.
struct TTestInputs {
  // The tests unpack this struct by position, so the order of the members matters: swapping
  // `alpha` and `h` would still compile and exchange their meaning.
  double alpha = 0, h = 0;
  TwoSamples in;
  Sample s1, s2;
};

// Alpha is checked before the ranges are read, so a bad alpha is the error reported when both are
// wrong. `skip_empty` is false for the paired test and true for the other two.
EngineResult<TTestInputs> t_test_inputs(const Engine& engine, const AnalysisParams& p, bool skip_empty) {
  TTestInputs out;
  TB_TRY(out.alpha, alpha_param(p));
  out.h = hypothesized_difference(p);
  TB_TRY(out.in, two_sample_inputs(engine, p, skip_empty));
  out.s1 = describe(out.in.x1);
  out.s2 = describe(out.in.x2);
  return out;
}

// Rows 0 to 5, the same in every test: title, names, means, variances and observations.
ToolReport samples_table(std::string_view title, const TwoSamples& in, const Sample& s1, const Sample& s2) {
  ToolReport report;
  ReportGrid& grid = report.cells;
  // Labels go in column 0 and the two samples in columns 1 and 2; row 1 stays blank. Callers
  // continue from row 6.
  report_put_text(grid, 0, 0, title);
  report_put_text(grid, 2, 1, in.name1);
  report_put_text(grid, 2, 2, in.name2);
  report_put_stat_row(grid, 3, "Mean", number(s1.mean), number(s2.mean));
  report_put_stat_row(grid, 4, "Variance", number(s1.variance), number(s2.variance));
  report_put_stat_row(grid, 5, "Observations", Value::number(s1.n), Value::number(s2.n));
  return report;
}

// From `row`: df, t, then the one-tail and two-tail probabilities and critical values.
void put_t_rows(ReportGrid& grid, std::uint32_t row, double df, double t, double alpha) {
  // Only the two probabilities depend on t, so they alone become #DIV/0! when it is not finite;
  // the critical values are still worked out from `alpha` and `df`.
  const bool finite_t = std::isfinite(t);
  const double big_t = std::abs(t);
  const auto p_value = [&](std::string_view name) {
    return finite_t ? call_stat_function(name, {big_t, df}) : Value::error(CellError::Div0);
  };
  report_put_stat_row(grid, row, "df", finite_or(df, CellError::Div0));
  report_put_stat_row(grid, row + 1, "t Stat", finite_or(t, CellError::Div0));
  report_put_stat_row(grid, row + 2, "P(T<=t) one-tail", p_value("T.DIST.RT"));
  // T.INV works from the left tail, hence 1 - alpha, while T.INV.2T below takes alpha whole and
  // splits it. For 0.05 the two are the 0.95 and the 0.975 quantile.
  report_put_stat_row(grid, row + 3, "t Critical one-tail", call_stat_function("T.INV", {1 - alpha, df}));
  report_put_stat_row(grid, row + 4, "P(T<=t) two-tail", p_value("T.DIST.2T"));
  report_put_stat_row(grid, row + 5, "t Critical two-tail", call_stat_function("T.INV.2T", {alpha, df}));
}

}  // namespace

// The ratio is first sample over second, in the order given, and its size decides which tail is
// reported. Variances of 4 and 8 give 0.5 and the lower tail; 8 and 4 give 2 and the upper one. A
// ratio of exactly 1 takes the upper tail.
EngineResult<ToolReport> f_test(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const double alpha, alpha_param(p));
  TB_TRY(const TwoSamples in, two_sample_inputs(engine, p, true));
  const Sample s1 = describe(in.x1), s2 = describe(in.x2);
  ToolReport report = samples_table("F-Test Two-Sample for Variances", in, s1, s2);
  ReportGrid& grid = report.cells;
  const double df1 = s1.n - 1, df2 = s2.n - 1;
  const double f = s1.variance / s2.variance;
  report_put_stat_row(grid, 6, "df", Value::number(df1), Value::number(df2));
  // These errors remain when neither branch below runs, as when the second variance is zero.
  Value probability = Value::error(CellError::Div0), critical = Value::error(CellError::Div0);
  if (std::isfinite(f) && f < 1) {
    // The smaller variance on top: the lower tail is the one that tells.
    const Value args[] = {Value::number(f), Value::number(df1), Value::number(df2), Value::boolean(true)};
    // F.DIST needs a boolean for its cumulative form, so its arguments are passed as values and
    // not as plain numbers.
    probability = call_worksheet_function("F.DIST", args);
    critical = call_stat_function("F.INV", {alpha, df1, df2});
  } else if (std::isfinite(f)) {
    probability = call_stat_function("F.DIST.RT", {f, df1, df2});
    critical = call_stat_function("F.INV.RT", {alpha, df1, df2});
  }
  report_put_stat_row(grid, 7, "F", finite_or(f, CellError::Div0));
  report_put_stat_row(grid, 8, "P(F<=f) one-tail", std::move(probability));
  report_put_stat_row(grid, 9, "F Critical one-tail", std::move(critical));
  return report;
}

// Reduces the pairs to one sample of differences and tests its mean against `h`. Empty cells are
// not skipped, because pairs are matched by index and dropping a cell on one side would shift all
// the pairs after it.
EngineResult<ToolReport> t_test_paired(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const TTestInputs read, t_test_inputs(engine, p, false));
  const auto& [alpha, h, in, s1, s2] = read;
  if (in.x1.size() != in.x2.size()) {
    return std::unexpected(failed_error_from_str("Input ranges must have the same number of values."));
  }
  std::vector<double> differences(in.x1.size());
  for (std::size_t i = 0; i < differences.size(); ++i) differences[i] = in.x1[i] - in.x2[i];
  const Sample d = describe(differences);
  // The mean difference over its standard error: a mean of 2, a variance of 4 and 16 pairs give 2
  // / (2 / 4) = 4. Equal differences throughout make the divisor zero, which ends as #DIV/0!.
  const double t = (d.mean - h) / (std::sqrt(d.variance) / std::sqrt(s1.n));
  ToolReport report = samples_table("t-Test: Paired Two Sample for Means", in, s1, s2);
  report_put_stat_row(report.cells, 6, "Pearson Correlation", pearson_value(in.x1, in.x2));
  report_put_stat_row(report.cells, 7, "Hypothesized Mean Difference", Value::number(h));
  put_t_rows(report.cells, 8, s1.n - 1, t, alpha);
  return report;
}

EngineResult<ToolReport> t_test_equal(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const TTestInputs read, t_test_inputs(engine, p, true));
  const auto& [alpha, h, in, s1, s2] = read;
  const double df = s1.n + s2.n - 2;
  // Each variance is weighted by its degrees of freedom: variances 2 and 5 from 3 and 5 values
  // give (2 * 2 + 4 * 5) / 6 = 4.
  const double pooled = ((s1.n - 1) * s1.variance + (s2.n - 1) * s2.variance) / df;
  const double t = (s1.mean - s2.mean - h) / std::sqrt(pooled * (1 / s1.n + 1 / s2.n));
  ToolReport report = samples_table("t-Test: Two-Sample Assuming Equal Variances", in, s1, s2);
  report_put_stat_row(report.cells, 6, "Pooled Variance", number(pooled));
  report_put_stat_row(report.cells, 7, "Hypothesized Mean Difference", Value::number(h));
  put_t_rows(report.cells, 8, df, t, alpha);
  return report;
}

EngineResult<ToolReport> t_test_unequal(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const TTestInputs read, t_test_inputs(engine, p, true));
  const auto& [alpha, h, in, s1, s2] = read;
  // The squared standard error of each mean, kept apart because the variances are not pooled. With
  // a = 3, b = 1 and 10 values each, the degrees of freedom are 16 / (9/9 + 1/9) = 14.4, rounded
  // to 14. The statistic uses a + b directly.
  const double a = s1.variance / s1.n, b = s2.variance / s2.n;
  // Shown and used as a whole number of degrees of freedom.
  const double df = std::round((a + b) * (a + b) / (a * a / (s1.n - 1) + b * b / (s2.n - 1)));
  const double t = (s1.mean - s2.mean - h) / std::sqrt(a + b);
  ToolReport report = samples_table("t-Test: Two-Sample Assuming Unequal Variances", in, s1, s2);
  report_put_stat_row(report.cells, 6, "Hypothesized Mean Difference", Value::number(h));
  // Starts a row higher than in the other t-tests, as there is no pooled variance or correlation
  // row here.
  put_t_rows(report.cells, 7, df, t, alpha);
  return report;
}

}  // namespace tabulon::engine::analysis
