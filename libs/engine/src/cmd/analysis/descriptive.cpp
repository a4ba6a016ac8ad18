// The descriptive statistics tool: per variable a block of summary rows, and on request the
// k-th largest and smallest values and the half-width of a confidence interval for the mean.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/analysis/analysis_tools.hpp"

namespace tabulon::engine::analysis {

using core::CellError;
using core::Value;

namespace {

// Computes one two-column block per variable: the name on top, then label and value rows appended
// downward by a shared row cursor. The mean, deviation and standard error are worked out first
// because the summary, the k-th values and the confidence row draw on them or on the sorted copy.
// Too few numbers are not an early exit: a NaN travels through the arithmetic and becomes an error
// value in the cell it reaches. This constant is that marker.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// k from a `kthLargest` or `kthSmallest` value: active from 1, truncated to a whole number.
std::optional<std::uint64_t> kth_param(const std::optional<NumberParam>& given) {
  // 2.7 gives 2. The cap keeps a huge k inside the 64-bit range; it then exceeds the count and
  // shows as #NUM!.
  const std::optional<double> k = param_number(given);
  if (!k || *k < 1) return std::nullopt;
  return static_cast<std::uint64_t>(std::min(*k, 1e18));
}

// The first number in sheet order among those that occur most often; #N/A when none repeats.
// `sorted` holds the same numbers in ascending order.
Value mode_of(std::span<const double> numbers, std::span<const double> sorted) {
  std::size_t best = 1;
  // Equal numbers are neighbours in the sorted list, so each pass measures one run and jumps past
  // it.
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i + 1;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    best = std::max(best, j - i);
    i = j;
  }
  if (best < 2) return Value::error(CellError::NA);
  // Walking the sheet order settles ties: for 3, 1, 3, 1 both runs have length 2 and the result is
  // 3, although 1 sorts first.
  for (double x : numbers) {
    const auto [lo, hi] = std::equal_range(sorted.begin(), sorted.end(), x);
    if (static_cast<std::size_t>(hi - lo) == best) return finite_or(x, CellError::Num);
  }
  return Value::error(CellError::NA);
}

// Writes into the report's own grid by reference, so it must not outlive the report. Rows start at
// 2, which leaves row 1 blank under the name, and each put moves one row down; the order of the
// calls is therefore the order of the rows.
struct Block {
  ReportGrid& grid;
  std::uint32_t col;
  std::uint32_t row = 2;
  void put(std::string_view label, Value v) {
    report_put_text(grid, row, col, label);
    report_put_value(grid, row++, col + 1, std::move(v));
  }
};

}  // namespace

EngineResult<ToolReport> descriptive_statistics(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const InputRange in, input_range(engine, {{"range", &p.range}, {"input", &p.input}}));
  const std::vector<ToolVariable> variables =
      split_into_variables(*in.sheet, in.range, grouped_by_rows(p), param_flag(p.labels), name_column_compact);
  // An absent summary key means yes; only an explicit false turns it off, and then another output
  // must be chosen.
  const bool summary = !p.summary || param_flag(p.summary);
  TB_TRY(const std::optional<double> level, confidence_param(p));
  const std::optional<std::uint64_t> largest = kth_param(p.kth_largest);
  const std::optional<std::uint64_t> smallest = kth_param(p.kth_smallest);
  if (!summary && !level && !largest && !smallest) {
    return std::unexpected(
        EngineError::invalid_params_here("choose at least one of summary, confidence, kthLargest or kthSmallest"));
  }

  ToolReport report;
  for (std::size_t v = 0; v < variables.size(); ++v) {
    TB_TRY(const std::vector<double> numbers, numbers_from_values(variables[v].values, true));
    const auto col = static_cast<std::uint32_t>(2 * v);
    report_put_text(report.cells, 0, col, variables[v].name);
    Block block{report.cells, col};
    const std::size_t n = numbers.size();
    const double nd = static_cast<double>(n);
    std::vector<double> sorted = numbers;
    std::ranges::sort(sorted);
    double sum = 0;
    for (double x : numbers) sum += x;
    const double mean = sum / nd;
    double ss = 0;
    for (double x : numbers) ss += (x - mean) * (x - mean);
    // Below two numbers the NaN passes on to the deviation and the standard error, so those rows
    // show #DIV/0!.
    const double var = n < 2 ? kNaN : ss / (nd - 1);
    const double sd = std::sqrt(var);
    const double std_error = sd / std::sqrt(nd);
    if (summary) {
      double m3 = 0, m4 = 0;
      for (double x : numbers) {
        const double z = (x - mean) / sd;
        m3 += z * z * z;
        m4 += z * z * z * z;
      }
      // False for a NaN variance as well as for zero. In both cases the sums above hold unusable
      // values, and this flag keeps them out of the two formulas.
      const bool spread = var > 0;
      // Excess kurtosis with the small-sample correction; the factor n - 3 in the divisor is why
      // four numbers are needed. Skewness likewise needs three because of n - 2.
      const double kurtosis =
          n < 4 || !spread ? kNaN
                           : nd * (nd + 1) / ((nd - 1) * (nd - 2) * (nd - 3)) * m4 -
                                 3 * (nd - 1) * (nd - 1) / ((nd - 2) * (nd - 3));
      const double skewness = n < 3 || !spread ? kNaN : nd / ((nd - 1) * (nd - 2)) * m3;
      double median = kNaN;
      if (n > 0) median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
      // Without numbers the minimum, maximum and range show 0, while the mean shows #DIV/0! and
      // the median #NUM!.
      const double lo = n == 0 ? 0.0 : sorted.front();
      const double hi = n == 0 ? 0.0 : sorted.back();
      block.put("Mean", finite_or(mean, CellError::Div0));
      block.put("Standard Error", finite_or(std_error, CellError::Div0));
      block.put("Median", finite_or(median, CellError::Num));
      block.put("Mode", mode_of(numbers, sorted));
      block.put("Standard Deviation", finite_or(sd, CellError::Div0));
      block.put("Sample Variance", finite_or(var, CellError::Div0));
      block.put("Kurtosis", n < 4 || !spread ? Value::error(CellError::Div0) : finite_or(kurtosis, CellError::Num));
      block.put("Skewness", n < 3 || !spread ? Value::error(CellError::Div0) : finite_or(skewness, CellError::Num));
      block.put("Range", finite_or(hi - lo, CellError::Num));
      block.put("Minimum", finite_or(lo, CellError::Num));
      block.put("Maximum", finite_or(hi, CellError::Num));
      block.put("Sum", finite_or(sum, CellError::Num));
      block.put("Count", Value::number(nd));
    }
    if (largest) {
      // Counts back from the end of the ascending list: with n = 5 and k = 2 it reads index 3.
      // Duplicates take a place each.
      block.put("Largest(" + std::to_string(*largest) + ")",
                *largest > n ? Value::error(CellError::Num) : finite_or(sorted[n - *largest], CellError::Num));
    }
    if (smallest) {
      block.put("Smallest(" + std::to_string(*smallest) + ")",
                *smallest > n ? Value::error(CellError::Num) : finite_or(sorted[*smallest - 1], CellError::Num));
    }
    if (level) {
      Value half = Value::error(CellError::Div0);
      if (n >= 2) {
        // The function takes the two-tailed probability outside the interval: a level of 95 gives
        // 0.05, with n - 1 degrees of freedom. The result times the standard error is the distance
        // from the mean to either end.
        const Value t = call_stat_function("T.INV.2T", {1 - *level / 100, nd - 1});
        if (t.is_number()) half = finite_or(t.as_number() * std_error, CellError::Div0);
      }
      block.put("Confidence Level(" + one_decimal(*level) + "%)", std::move(half));
    }
  }
  return report;
}

}  // namespace tabulon::engine::analysis
