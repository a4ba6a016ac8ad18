// The regression tool: an ordinary least-squares fit of one Y column on up to 16 X columns,
// with its statistics, analysis of variance, coefficient table and optional residuals.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/analysis/analysis_tools.hpp"

namespace tabulon::engine::analysis {

using core::CellError;
using core::Value;

namespace {

// Checked only in regression, before any cell is read; least_squares_fit takes as many columns as
// it is handed. The error message is built from this constant, so the two stay in step.
constexpr std::size_t kMaxXColumns = 16;
// Marks a value that could not be worked out. It passes through later arithmetic unchanged in
// kind, and stat_value turns it into #DIV/0! when it reaches a cell.
constexpr double kRegressionNaN = std::numeric_limits<double>::quiet_NaN();

EngineError regression_failure(std::string_view message) { return failed_error_from_str(std::string(message)); }

// An error value from a worksheet function becomes NaN, so it can go through the confidence bound
// arithmetic without a check at each use.
double number_or_nan(const Value& v) { return v.is_number() ? v.as_number() : kRegressionNaN; }

// A statistic, F, a standard error or a t value: #DIV/0! when it is no number.
Value stat_value(double x) { return finite_or(x, CellError::Div0); }

// A p-value: the function's answer, unless its statistic was no number.
Value p_value(double statistic, const Value& answer) {
  // The caller has already worked out `answer` by the time this runs, so a NaN or infinite
  // statistic does not prevent the distribution call; it only discards its result.
  return std::isfinite(statistic) ? answer : Value::error(CellError::Div0);
}

}  // namespace

// Solves the normal equations on centred columns, then recovers the intercept from the means. Each
// column of `x` must hold one value per entry of `y`, and there must be more observations than
// fitted coefficients, which the caller checks. Returns nullopt when the cross-product matrix
// cannot be inverted. For x = 1, 2, 3 and y = 3, 5, 7 the means are 2 and 5, the cross products 2
// and 4, so the slope is 4 / 2 = 2 and the intercept 5 - 2 * 2 = 1.
std::optional<RegressionFit> least_squares_fit(std::span<const double> y, std::span<const std::vector<double>> x,
                                               bool constant_zero) {
  const std::size_t n = y.size();
  const std::size_t k = x.size();
  const double nd = static_cast<double>(n);
  // With `constant_zero` the means stay at 0, so the centring below changes nothing and the same
  // code fits a line through the origin.
  double m = 0;
  std::vector<double> xbar(k, 0.0);
  if (!constant_zero) {
    for (double v : y) m += v;
    m /= nd;
    for (std::size_t j = 0; j < k; ++j) {
      double s = 0;
      for (double v : x[j]) s += v;
      xbar[j] = s / nd;
    }
  }
  // Cross products of the centred columns, column by column so each pass reads two columns.
  std::vector<std::vector<double>> a(k, std::vector<double>(k, 0.0));
  std::vector<double> g(k, 0.0);
  std::vector<std::vector<double>> centred(k, std::vector<double>(n));
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t i = 0; i < n; ++i) centred[j][i] = x[j][i] - xbar[j];
  }
  for (std::size_t j = 0; j < k; ++j) {
    // The matrix is symmetric, so only the upper triangle is summed and each result is written to
    // both halves.
    for (std::size_t l = j; l < k; ++l) {
      double s = 0;
      for (std::size_t i = 0; i < n; ++i) s += centred[j][i] * centred[l][i];
      a[j][l] = a[l][j] = s;
    }
    double s = 0;
    // The right-hand side of the normal equations: each centred X column against the centred Y.
    for (std::size_t i = 0; i < n; ++i) s += (y[i] - m) * centred[j][i];
    g[j] = s;
  }
  // Taken from the diagonal before the elimination overwrites `a`. The cutoff scales with the
  // data: a largest entry of 200 gives 2e-10. The lower bound keeps it above zero when every
  // column is constant.
  double largest = 0;
  for (std::size_t j = 0; j < k; ++j) largest = std::max(largest, std::abs(a[j][j]));
  const double tolerance = 1e-12 * std::max(largest, std::numeric_limits<double>::min());

  // Gauss-Jordan inversion with partial pivoting.
  std::vector<std::vector<double>> inv(k, std::vector<double>(k, 0.0));
  for (std::size_t j = 0; j < k; ++j) inv[j][j] = 1.0;
  // Each row operation is applied to `a` and `inv` alike. Once `a` has become the identity, `inv`
  // holds the inverse, row swaps included, so nothing has to be swapped back.
  for (std::size_t w = 0; w < k; ++w) {
    std::size_t pivot = w;
    for (std::size_t r = w; r < k; ++r) {
      // On a tie the later row wins, because the comparison is >=.
      if (std::abs(a[r][w]) >= std::abs(a[pivot][w])) pivot = r;
    }
    std::swap(a[w], a[pivot]);
    std::swap(inv[w], inv[pivot]);
    const double p = a[w][w];
    // A pivot this small means an X column is, to working precision, a combination of the others,
    // or constant when an intercept is fitted. NaN needs its own test because it compares false
    // with the tolerance.
    if (std::isnan(p) || std::abs(p) <= tolerance) return std::nullopt;
    for (std::size_t c = 0; c < k; ++c) {
      a[w][c] /= p;
      inv[w][c] /= p;
    }
    for (std::size_t r = 0; r < k; ++r) {
      // Copied first, because the inner loop sets a[r][w] to zero while the factor is still needed
      // for the remaining columns.
      const double f = a[r][w];
      if (r == w || f == 0.0) continue;
      for (std::size_t c = 0; c < k; ++c) {
        a[r][c] -= f * a[w][c];
        inv[r][c] -= f * inv[w][c];
      }
    }
  }

  RegressionFit fit;
  // Index 0 is the intercept and column j sits at j + 1; `standard_errors` uses the same layout.
  // The intercept keeps this 0 when the constant is forced to zero.
  fit.coefficients.assign(k + 1, 0.0);
  for (std::size_t j = 0; j < k; ++j) {
    double s = 0;
    for (std::size_t l = 0; l < k; ++l) s += inv[j][l] * g[l];
    fit.coefficients[j + 1] = s;
  }
  if (!constant_zero) {
    double s = 0;
    for (std::size_t j = 0; j < k; ++j) s += fit.coefficients[j + 1] * xbar[j];
    fit.coefficients[0] = m - s;
  }
  fit.predicted.assign(n, 0.0);
  // Predictions use the original X values, not the centred ones, since the intercept already
  // accounts for the means.
  for (std::size_t i = 0; i < n; ++i) {
    double s = 0;
    for (std::size_t j = 0; j < k; ++j) s += x[j][i] * fit.coefficients[j + 1];
    fit.predicted[i] = fit.coefficients[0] + s;
  }
  // `ssr` is measured from `m`, so for a fit through the origin it is a sum of squares about zero,
  // which is why `df_total` is then n and not n - 1.
  for (std::size_t i = 0; i < n; ++i) {
    const double r = y[i] - fit.predicted[i];
    const double d = fit.predicted[i] - m;
    fit.sse += r * r;
    fit.ssr += d * d;
  }
  fit.df_regression = static_cast<double>(k);
  // With 10 observations and 2 columns this gives 7 of a total of 9, or 8 of 10 without an
  // intercept.
  fit.df_residual = constant_zero ? nd - static_cast<double>(k) : nd - static_cast<double>(k) - 1;
  fit.df_total = constant_zero ? nd : nd - 1;
  const double mse = fit.sse / fit.df_residual;
  // Entry 0 stays NaN for a fit through the origin, as an intercept that was not estimated has no
  // error.
  fit.standard_errors.assign(k + 1, kRegressionNaN);
  for (std::size_t j = 0; j < k; ++j) fit.standard_errors[j + 1] = std::sqrt(mse * inv[j][j]);
  if (!constant_zero) {
    // The intercept's variance combines that of the mean of Y with that of the slopes, weighted by
    // the X means. For x = 1, 2, 3 the factor on `mse` is 1/3 + 2 * 0.5 * 2, about 2.33.
    double q = 0;
    for (std::size_t j = 0; j < k; ++j) {
      for (std::size_t l = 0; l < k; ++l) q += xbar[j] * inv[j][l] * xbar[l];
    }
    fit.standard_errors[0] = std::sqrt((1.0 / nd + q) * mse);
  }
  return fit;
}

// Checks the shape of the ranges, reads the numbers, fits, then writes a report with fixed row
// positions. The confidence level is read after the fit, so collinear columns are reported ahead
// of a bad level.
EngineResult<ToolReport> regression(const Engine& engine, const AnalysisParams& p) {
  const bool labels = param_flag(p.labels);
  TB_TRY(const InputRange y_in, input_range(engine, {{"inputY", &p.input_y}, {"y", &p.y}}));
  TB_TRY(const InputRange x_in, input_range(engine, {{"inputX", &p.input_x}, {"x", &p.x}}));
  if (y_in.range.col_count() != 1) return std::unexpected(regression_failure("Input Y range must be a single column."));
  // Compared on whole ranges, label row included; the same `labels` flag is then applied to both,
  // so the observations line up by row.
  if (y_in.range.row_count() != x_in.range.row_count()) {
    return std::unexpected(regression_failure("Input Y range and input X range must have the same number of rows."));
  }
  if (x_in.range.col_count() > kMaxXColumns) {
    return std::unexpected(regression_failure("Input X range must have " + std::to_string(kMaxXColumns) + " columns or fewer."));
  }
  const std::vector<ToolVariable> y_vars = split_into_variables(*y_in.sheet, y_in.range, false, labels, name_y);
  const std::vector<ToolVariable> x_vars = split_into_variables(*x_in.sheet, x_in.range, false, labels, name_x_variable);
  TB_TRY(const std::vector<double> y, numbers_from_values(y_vars.front().values, false));
  TB_TRY(const std::vector<std::vector<double>> x, collect_numbers(x_vars, false));
  const bool constant_zero = param_flag(p.constant_zero);
  const std::size_t k = x.size();
  const std::size_t n = y.size();
  // Leaves at least one residual degree of freedom, since the mean square error divides by it. Two
  // X columns need 4 observations with an intercept and 3 without.
  if ((constant_zero ? k : k + 1) >= n) {
    return std::unexpected(regression_failure("Too few observations for this many X variables."));
  }
  const std::optional<RegressionFit> found = least_squares_fit(y, x, constant_zero);
  if (!found) return std::unexpected(collinear_error());
  const RegressionFit& fit = *found;
  TB_TRY(const std::optional<double> given_level, confidence_param(p));
  const double level = given_level.value_or(95.0);

  const double sst = fit.ssr + fit.sse;
  // Zero when both Y and the predictions never leave their baseline; the ratio is then undefined
  // and the cell shows #DIV/0!.
  const double r2 = sst > 0 ? fit.ssr / sst : kRegressionNaN;
  const double multiple_r = r2 == 0 ? 0.0 : std::sqrt(r2);
  const double adjusted = 1 - (fit.sse / fit.df_residual) / (sst / fit.df_total);
  const double mse = fit.sse / fit.df_residual;
  // An exact fit makes `mse` zero, so F is not finite and both F and its significance show
  // #DIV/0!.
  const double f = (fit.ssr / fit.df_regression) / mse;
  // Two critical values are kept because the table has two pairs of bounds: one fixed at 95%, one
  // at the requested level. A level of 90 asks T.INV.2T for 0.10.
  const double t95 = number_or_nan(call_stat_function("T.INV.2T", {0.05, fit.df_residual}));
  const double tc = number_or_nan(call_stat_function("T.INV.2T", {1 - level / 100, fit.df_residual}));

  ToolReport report;
  ReportGrid& grid = report.cells;
  report_put_text(grid, 0, 0, "SUMMARY OUTPUT");
  report_put_text(grid, 2, 0, "Regression Statistics");
  const std::pair<std::string_view, double> stats[] = {{"Multiple R", multiple_r},
                                                       {"R Square", r2},
                                                       {"Adjusted R Square", adjusted},
                                                       {"Standard Error", std::sqrt(mse)}};
  // The four statistics fill rows 3 to 6, just above the fixed "Observations" row; a fifth entry
  // would run into it.
  std::uint32_t row = 3;
  for (const auto& [label, value] : stats) {
    report_put_text(grid, row, 0, label);
    report_put_value(grid, row++, 1, stat_value(value));
  }
  report_put_text(grid, 7, 0, "Observations");
  report_put_number(grid, 7, 1, static_cast<double>(n));

  report_put_text(grid, 9, 0, "ANOVA");
  report_put_labels_row(grid, 10, 1, {"df", "SS", "MS", "F", "Significance F"});
  report_put_text(grid, 11, 0, "Regression");
  report_put_number(grid, 11, 1, fit.df_regression);
  report_put_number(grid, 11, 2, fit.ssr);
  report_put_number(grid, 11, 3, fit.ssr / fit.df_regression);
  report_put_value(grid, 11, 4, stat_value(f));
  report_put_value(grid, 11, 5, p_value(f, call_stat_function("F.DIST.RT", {f, fit.df_regression, fit.df_residual})));
  report_put_text(grid, 12, 0, "Residual");
  report_put_number(grid, 12, 1, fit.df_residual);
  report_put_number(grid, 12, 2, fit.sse);
  report_put_number(grid, 12, 3, mse);
  report_put_text(grid, 13, 0, "Total");
  report_put_number(grid, 13, 1, fit.df_total);
  report_put_number(grid, 13, 2, sst);

  const std::string lower = "Lower " + one_decimal(level) + "%";
  const std::string upper = "Upper " + one_decimal(level) + "%";
  report_put_labels_row(grid, 15, 1,
                        {"Coefficients", "Standard Error", "t Stat", "P-value", "Lower 95%", "Upper 95%", lower, upper});
  // Row 16 is the intercept and row 16 + i is X column i, hence the i - 1 in the name lookup.
  for (std::size_t i = 0; i <= k; ++i) {
    const auto r = static_cast<std::uint32_t>(16 + i);
    report_put_text(grid, r, 0, i == 0 ? std::string_view("Intercept") : std::string_view(x_vars[i - 1].name));
    const double b = fit.coefficients[i];
    report_put_number(grid, r, 1, b);
    // A forced intercept shows its coefficient of 0, and #N/A in the seven columns that describe
    // an estimate.
    if (i == 0 && constant_zero) {
      for (std::uint32_t c = 2; c <= 8; ++c) report_put_value(grid, r, c, Value::error(CellError::NA));
      continue;
    }
    const double se = fit.standard_errors[i];
    const double t = b / se;
    report_put_value(grid, r, 2, stat_value(se));
    report_put_value(grid, r, 3, stat_value(t));
    // T.DIST.2T rejects a negative argument, so the sign of t is dropped; the two-tail probability
    // is the same either way.
    report_put_value(grid, r, 4, p_value(t, call_stat_function("T.DIST.2T", {std::abs(t), fit.df_residual})));
    report_put_number(grid, r, 5, b - t95 * se);
    report_put_number(grid, r, 6, b + t95 * se);
    report_put_number(grid, r, 7, b - tc * se);
    report_put_number(grid, r, 8, b + tc * se);
  }

  const bool standardized = param_flag(p.standardized_residuals);
  // Standard residuals are a fourth column of the residual table, so asking for them brings in the
  // whole table.
  const bool residuals = standardized || param_flag(p.residuals);
  const bool probability = param_flag(p.normal_probability);
  // The last coefficient is on row 16 + k, which leaves three blank rows before this one: with 2
  // columns, row 18 and then row 22.
  const auto r0 = static_cast<std::uint32_t>(k + 20);
  const std::string& y_name = y_vars.front().name;
  if (residuals) {
    report_put_text(grid, r0, 0, "RESIDUAL OUTPUT");
    const std::string predicted = "Predicted " + y_name;
    report_put_labels_row(grid, r0 + 2, 0, {"Observation", predicted, "Residuals"});
    if (standardized) report_put_text(grid, r0 + 2, 3, "Standard Residuals");
    // Divides by n - 1, not by the residual degrees of freedom, so this is not the "Standard
    // Error" of the summary. With an error sum of 18 over 3 observations the scale is 3, and a
    // residual of 6 / 2 = 3 shows as 1.
    const double scale = std::sqrt(fit.sse / static_cast<double>(n - 1));
    for (std::size_t i = 0; i < n; ++i) {
      const auto r = static_cast<std::uint32_t>(r0 + 3 + i);
      const double e = y[i] - fit.predicted[i];
      report_put_number(grid, r, 0, static_cast<double>(i + 1));
      report_put_number(grid, r, 1, fit.predicted[i]);
      report_put_number(grid, r, 2, e);
      if (!standardized) continue;
      if (scale == 0 || !std::isfinite(scale)) {
        report_put_value(grid, r, 3, Value::error(CellError::Div0));
      } else {
        report_put_number(grid, r, 3, e / scale);
      }
    }
  }
  if (probability) {
    // Starts one blank column past the residual table, which is four or three columns wide, or at
    // column 0 when there is none.
    const std::uint32_t col = standardized ? 5 : residuals ? 4 : 0;
    report_put_text(grid, r0, col, "PROBABILITY OUTPUT");
    report_put_labels_row(grid, r0 + 2, col, {"Percentile", y_name});
    // Sorted on its own, so these rows follow the size of Y and do not match the observations
    // beside them.
    std::vector<double> sorted = y;
    std::ranges::sort(sorted);
    for (std::size_t i = 0; i < n; ++i) {
      const auto r = static_cast<std::uint32_t>(r0 + 3 + i);
      // The midpoint of each of n equal slices: 4 observations give 12.5, 37.5, 62.5 and 87.5.
      report_put_number(grid, r, col, (static_cast<double>(i) + 0.5) * 100 / static_cast<double>(n));
      report_put_number(grid, r, col + 1, sorted[i]);
    }
  }
  return report;
}

}  // namespace tabulon::engine::analysis
