// The analysis module: data.analysisToolPak and its statistical tools. Every tool reads its
// inputs through the readers below, computes its whole report as a grid of static values and
// hands it back; the command alone places and writes it, in one edit.
//
//   TB_TRY(const InputRange in, input_range(engine, {{"range", &p.range}, {"input", &p.input}}));
//   std::vector<ToolVariable> vars = split_into_variables(*sheet, in.range, by_rows, labels, name_column);
//   report_put_number(grid, 3, 1, r_square);   // a value that is no number lands as #NUM!
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "helpers/whatif_readers.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::engine {
class Engine;
}

namespace tabulon::engine::analysis {

/// A number parameter: a JSON number, or a text that reads as one ("95", "95%").
using NumberParam = NumberOrText;
/// A flag parameter: true, a non-zero number, or the text "1" or "true" in any case.
struct FlagParam {
  std::variant<bool, double, std::string> given;
};

/// The parameters of every tool: the placement keys, then each tool's own.
struct AnalysisParams {
  std::optional<std::string> tool, output, output_range, output_to, new_sheet, grouped_by;
  std::optional<FlagParam> overwrite, labels;
  std::optional<std::string> range, input;
  // Descriptive statistics.
  std::optional<FlagParam> summary;
  std::optional<NumberParam> confidence, kth_largest, kth_smallest;
  // Histogram.
  std::optional<std::string> bins, bin_range;
  std::optional<FlagParam> pareto, cumulative;
  // Regression.
  std::optional<std::string> input_y, y, input_x, x;
  std::optional<FlagParam> constant_zero, residuals, standardized_residuals, normal_probability;
  // Moving average and exponential smoothing.
  std::optional<NumberParam> interval, damping;
  std::optional<FlagParam> standard_errors;
  // The two-sample tests and Anova.
  std::optional<std::string> range1, range2;
  std::optional<NumberParam> alpha, hypothesized_difference, difference;
  static const jsonbook::RecordSpec& record_spec();
};

/// The most cells a report's bounding rectangle may cover.
inline constexpr std::uint64_t kMaxReportCells = 4'000'000;

/// A cell offset from the report's top-left corner: (row, column).
using Offset = std::pair<std::uint32_t, std::uint32_t>;
/// The report's cells by offset, row by row; never a formula.
using ReportGrid = std::map<Offset, core::Value>;

struct ToolReport {
  std::vector<Offset> percent_cells;  ///< cells that take the "0.00%" format, in order
  ReportGrid cells;
};

/// One input variable: its name and its values in sheet order.
struct ToolVariable {
  std::string name;
  std::vector<core::Value> values;
};

/// A tool: reads its inputs from the active workbook and computes its report.
using ToolRun = EngineResult<ToolReport> (*)(const Engine& engine, const AnalysisParams& p);

// Parameter readers.
[[nodiscard]] std::optional<double> param_number(const std::optional<NumberParam>& given);
[[nodiscard]] bool param_flag(const std::optional<FlagParam>& given);
[[nodiscard]] bool grouped_by_rows(const AnalysisParams& p);
/// The `confidence` level in percent (0.95 reads as 95); none when absent.
[[nodiscard]] EngineResult<std::optional<double>> confidence_param(const AnalysisParams& p);

// Input readers.
struct InputRange {
  const model::Sheet* sheet = nullptr;
  core::RangeRef range;
};
struct InputKey {
  std::string_view key;
  const std::optional<std::string>* text;
};
/// The first key given as text names the range; "missing `first key` (the input range)".
[[nodiscard]] EngineResult<InputRange> input_range(const Engine& engine, std::initializer_list<InputKey> keys);

using DefaultName = std::string (*)(std::size_t index);
[[nodiscard]] std::string name_column(std::size_t index);          ///< "Column 1"
[[nodiscard]] std::string name_column_compact(std::size_t index);  ///< "Column1"
[[nodiscard]] std::string name_x_variable(std::size_t index);      ///< "X Variable 1"
[[nodiscard]] std::string name_y(std::size_t index);               ///< "Y"

/// One variable per column (per row when `by_rows`); with `labels` the first value names it.
[[nodiscard]] std::vector<ToolVariable> split_into_variables(const model::Sheet& sheet, core::RangeRef range,
                                                             bool by_rows, bool labels, DefaultName name);
/// The numbers of the values in order; anything else (an empty value too unless skipped)
/// fails with "Input range contains non-numeric data.".
[[nodiscard]] EngineResult<std::vector<double>> numbers_from_values(std::span<const core::Value> values,
                                                                    bool skip_empty);
/// Every variable's numbers, in order; the first variable that holds a non-number fails.
[[nodiscard]] EngineResult<std::vector<std::vector<double>>> collect_numbers(std::span<const ToolVariable> variables,
                                                                             bool skip_empty);

/// One row or one column (`range`, else `input`) as one series of numbers; empty cells fail.
[[nodiscard]] EngineResult<std::vector<double>> single_series_input(const Engine& engine, const AnalysisParams& p);
/// The range under one key, one row or one column, as one variable named `name` unless labelled.
[[nodiscard]] EngineResult<ToolVariable> named_sample_input(const Engine& engine, const AnalysisParams& p,
                                                            InputKey key, DefaultName name);
struct TwoSamples {
  std::string name1, name2;
  std::vector<double> x1, x2;
};
/// `range1` and `range2`, each with at least two numbers.
[[nodiscard]] EngineResult<TwoSamples> two_sample_inputs(const Engine& engine, const AnalysisParams& p,
                                                         bool skip_empty);
struct NamedNumbers {
  std::vector<std::string> names;
  std::vector<std::vector<double>> numbers;
};
/// At most 256 variables of the input range, every cell after a label a number.
[[nodiscard]] EngineResult<NamedNumbers> variables_input(const Engine& engine, const AnalysisParams& p);

[[nodiscard]] EngineError collinear_error();

// Worksheet functions, called with a fixed context so that a report agrees with the cells.
/// #NAME? for an unknown function, #NUM! for an argument that is a number but not finite.
[[nodiscard]] core::Value call_worksheet_function(std::string_view name, std::span<const core::Value> args);
[[nodiscard]] core::Value call_stat_function(std::string_view name, std::initializer_list<double> args);
/// A level in percent as the labels show it: 95 → "95.0".
[[nodiscard]] std::string one_decimal(double x);
[[nodiscard]] double sample_variance(std::span<const double> numbers);

// The report grid.
void report_put_number(ReportGrid& grid, std::uint32_t row, std::uint32_t col, double x);
void report_put_value(ReportGrid& grid, std::uint32_t row, std::uint32_t col, core::Value v);
void report_put_text(ReportGrid& grid, std::uint32_t row, std::uint32_t col, std::string_view text);
void report_put_labels_row(ReportGrid& grid, std::uint32_t row, std::uint32_t col,
                           std::initializer_list<std::string_view> labels);
/// The label at column 0, then each value that is not empty at columns 1 and 2.
void report_put_stat_row(ReportGrid& grid, std::uint32_t row, std::string_view label, core::Value first,
                         core::Value second = core::Value());
/// A number when finite, else the error given.
[[nodiscard]] core::Value finite_or(double x, core::CellError error);

// The tools.
[[nodiscard]] EngineResult<ToolReport> regression(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> descriptive_statistics(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> anova_single_factor(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> histogram(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> moving_average_tool(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> exponential_smoothing(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> rank_percentile(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> correlation_matrix(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> covariance_matrix(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> f_test(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> t_test_paired(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> t_test_equal(const Engine& engine, const AnalysisParams& p);
[[nodiscard]] EngineResult<ToolReport> t_test_unequal(const Engine& engine, const AnalysisParams& p);

/// Boundaries spaced evenly from the smallest to the largest number, floor(√n) bins (1 to
/// 1000); one boundary when all numbers are equal; none without numbers.
[[nodiscard]] std::vector<double> even_bins(std::span<const double> numbers);
/// One count per boundary (the numbers above the one before, up to and including it), then
/// the count above the last. `sorted_bounds` ascending.
[[nodiscard]] std::vector<std::uint64_t> histogram_counts(std::span<const double> numbers,
                                                          std::span<const double> sorted_bounds);
/// The Pearson correlation: #DIV/0! when a list is empty or does not vary.
[[nodiscard]] core::Value pearson_value(std::span<const double> a, std::span<const double> b);
/// The lower triangle of a correlation (else population covariance) matrix, names along the
/// top row and the first column.
void put_pair_matrix(ReportGrid& grid, std::span<const std::string> names,
                     std::span<const std::vector<double>> numbers, bool correlation);

/// The least-squares fit of the regression tool.
struct RegressionFit {
  std::vector<double> coefficients;     ///< intercept (0 when forced), then one per X column
  std::vector<double> standard_errors;  ///< the intercept's NaN when forced to zero
  std::vector<double> predicted;
  double sse = 0, ssr = 0;
  double df_regression = 0, df_residual = 0, df_total = 0;
};
/// Nothing when the X columns are collinear.
[[nodiscard]] std::optional<RegressionFit> least_squares_fit(std::span<const double> y,
                                                             std::span<const std::vector<double>> x,
                                                             bool constant_zero);

/// A cell the report writes, with the style it shows before the write.
struct WrittenCell {
  std::uint32_t row = 0, col = 0, style = 0;
};
/// The style each written cell takes, `restyle` of the style it shows; a later entry for the
/// same cell replaces an earlier one.
[[nodiscard]] std::map<Offset, std::uint32_t> written_cell_styles(
    std::span<const WrittenCell> cells, const std::function<std::uint32_t(std::uint32_t)>& restyle);

// analysis_commands.cpp
CommandRows analysis_rows;

}  // namespace tabulon::engine::analysis
