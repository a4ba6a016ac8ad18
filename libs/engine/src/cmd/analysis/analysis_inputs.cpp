// The readers, number lists, function calls and report-grid puts every analysis tool shares.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cmd/analysis/analysis_tools.hpp"
#include "helpers/whatif_readers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/functions/function_context.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::engine::analysis {

using core::Value;

namespace {

// Limits memory as well as time, since split_into_variables allocates a slot for every cell of the
// range, including the empty ones.
constexpr std::uint64_t kMaxInputCells = 1'000'000;
constexpr std::size_t kMaxVariables = 256;

EngineError input_refused(std::string message) { return EngineError::invalid_params_here(std::move(message)); }

// Only `text` is lower-cased, so `prefix` has to be given in lower case.
bool lower_starts_with(std::string_view text, std::string_view prefix) {
  return core::ascii_lower(text).starts_with(prefix);
}

// A label cell's value as the variable's name: General numbers, TRUE/FALSE, error texts.
std::string label_text(const Value& v) {
  if (v.is_error()) return std::string(v.as_error().text());
  auto text = v.to_text();
  // A value that has no text form gives an empty name, which makes split_into_variables keep the
  // default one.
  return text ? *std::move(text) : std::string();
}

}  // namespace

// Reads a number given as a number or as text. Percent signs are dropped without scaling, so "95%"
// gives 95. Absent, unreadable and non-finite values all give nothing, so the caller cannot tell
// them apart and uses its default.
std::optional<double> param_number(const std::optional<NumberParam>& given) {
  if (!given) return std::nullopt;
  std::optional<double> x;
  if (const double* number = std::get_if<double>(&given->given)) {
    x = *number;
  } else {
    std::string_view text = core::trim_white_space(std::get<std::string>(given->given));
    while (text.ends_with('%')) text.remove_suffix(1);
    x = core::parse_decimal_literal(core::trim_white_space(text));
  }
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// An absent flag is false, and a number is true unless it is zero. Text is true only for "1" or
// "true" in any letter case; it is not trimmed, so " true" is false.
bool param_flag(const std::optional<FlagParam>& given) {
  if (!given) return false;
  if (const bool* b = std::get_if<bool>(&given->given)) return *b;
  if (const double* x = std::get_if<double>(&given->given)) return *x != 0.0;
  const std::string lower = core::ascii_lower(std::get<std::string>(given->given));
  return lower == "1" || lower == "true";
}

// Any text beginning with "row" in any case selects rows; everything else, including no value,
// means columns.
bool grouped_by_rows(const AnalysisParams& p) { return p.grouped_by && lower_starts_with(*p.grouped_by, "row"); }

EngineResult<std::optional<double>> confidence_param(const AnalysisParams& p) {
  std::optional<double> c = param_number(p.confidence);
  if (!c) return std::nullopt;
  // A fraction is taken as a share and scaled to percent: 0.95 becomes 95. Exactly 1 is not scaled
  // and means one percent.
  if (*c > 0 && *c < 1) *c *= 100;
  if (!(*c > 0 && *c < 100)) return std::unexpected(input_refused("the confidence level must be between 0 and 100"));
  return c;
}

// Resolves the first key that is present to a sheet and range. `keys` must not be empty, as its
// first entry names the parameter in the error message. The returned sheet pointer does not own
// the sheet, so it is good only while the workbook keeps that sheet.
EngineResult<InputRange> input_range(const Engine& engine, std::initializer_list<InputKey> keys) {
  TB_TRY(const Document* doc, engine.active_document());
  const InputKey* chosen = nullptr;
  for (const InputKey& k : keys) {
    // Presence decides, not content: a blank first key is reported as missing even if a later key
    // holds a range.
    if (*k.text) {
      chosen = &k;
      break;
    }
  }
  const std::string_view text = chosen ? core::trim_white_space(**chosen->text) : std::string_view();
  if (text.empty()) {
    return std::unexpected(input_refused("missing `" + std::string(keys.begin()->key) + "` (the input range)"));
  }
  TB_TRY(const SheetRange read, read_range_text(*doc->workbook, text));
  if (read.range.cell_count() > kMaxInputCells) {
    return std::unexpected(input_refused("the input range is too large (" + std::to_string(kMaxInputCells) + " cells at most)"));
  }
  return InputRange{doc->workbook->sheets[read.sheet].get(), read.range};
}

// Indexes are zero-based while the names shown count from 1, so index 0 is "Column 1".
std::string name_column(std::size_t index) { return "Column " + std::to_string(index + 1); }
std::string name_column_compact(std::size_t index) { return "Column" + std::to_string(index + 1); }
std::string name_x_variable(std::size_t index) { return "X Variable " + std::to_string(index + 1); }
std::string name_y(std::size_t) { return "Y"; }

// Turns a range into one variable per column, or per row, each with a slot for every cell.
// Unstored cells stay as empty values, so positions still line up across variables.
std::vector<ToolVariable> split_into_variables(const model::Sheet& sheet, core::RangeRef range, bool by_rows,
                                               bool labels, DefaultName name) {
  const std::uint64_t count = by_rows ? range.row_count() : range.col_count();
  const std::uint64_t length = by_rows ? range.col_count() : range.row_count();
  std::vector<ToolVariable> out(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    out[i].name = name(i);
    out[i].values.assign(length, Value());
  }
  // Only stored cells hold something; plain numbers come a band column at a time.
  const auto put = [&](std::uint32_t sheet_row, std::uint32_t sheet_col, Value v) {
    const std::uint32_t row = sheet_row - range.start.row;
    const std::uint32_t col = sheet_col - range.start.col;
    out[by_rows ? row : col].values[by_rows ? col : row] = std::move(v);
  };
  (void)sheet.cells.read_runs(
      range,
      [&](const model::NumberRun& run) {
        std::size_t next = 0;
        // Each set bit of the mask is a row holding a number, and the numbers are packed without
        // gaps. Mask 1011 in binary visits bits 0, 1 and 3 and takes numbers 0, 1 and 2; `left &
        // (left - 1)` clears the lowest set bit.
        for (model::RowMask left = run.rows; left != 0; left &= left - 1) {
          const auto bit = static_cast<std::uint32_t>(std::countr_zero(left));
          put(run.base_row + bit, run.col, Value::number(run.numbers[next++]));
        }
        return true;
      },
      [&](const model::OtherCell& cell) {
        put(cell.row, cell.col, cell.value);
        return true;
      });
  // The first value of each variable is removed even when it is blank, so all variables shrink by
  // one and stay aligned. A blank label leaves the default name in place.
  if (labels) {
    for (ToolVariable& v : out) {
      if (v.values.empty()) continue;
      std::string label = label_text(v.values.front());
      v.values.erase(v.values.begin());
      if (!core::trim_white_space(label).empty()) v.name = std::move(label);
    }
  }
  return out;
}

// Converts all values or fails as a whole: text, a boolean or an error value stops it. With
// `skip_empty`, blanks are dropped and later numbers move up, so an index no longer matches the
// cell's position.
EngineResult<std::vector<double>> numbers_from_values(std::span<const Value> values, bool skip_empty) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const Value& v : values) {
    if (v.is_number()) {
      out.push_back(v.as_number());
    } else if (!(skip_empty && v.is_empty())) {
      return std::unexpected(failed_error_from_str("Input range contains non-numeric data."));
    }
  }
  return out;
}

// Variables are converted independently, so with `skip_empty` the resulting lists may differ in
// length.
EngineResult<std::vector<std::vector<double>>> collect_numbers(std::span<const ToolVariable> variables,
                                                               bool skip_empty) {
  std::vector<std::vector<double>> out;
  out.reserve(variables.size());
  for (const ToolVariable& v : variables) {
    TB_TRY(std::vector<double> numbers, numbers_from_values(v.values, skip_empty));
    out.push_back(std::move(numbers));
  }
  return out;
}

// Reads one sample with its name from a range that is one row or one column wide.
EngineResult<ToolVariable> named_sample_input(const Engine& engine, const AnalysisParams& p, InputKey key,
                                              DefaultName name) {
  TB_TRY(const InputRange in, input_range(engine, {key}));
  if (in.range.row_count() != 1 && in.range.col_count() != 1) {
    return std::unexpected(failed_error_from_str("Input range must be a single row or column."));
  }
  // More than one column here means a single row, which is then split by rows; either way the
  // split gives exactly one variable. A single cell is treated as a column.
  std::vector<ToolVariable> split =
      split_into_variables(*in.sheet, in.range, in.range.col_count() > 1, param_flag(p.labels), name);
  if (split.empty()) return std::unexpected(refused("empty input range"));
  return std::move(split.front());
}

EngineResult<std::vector<double>> single_series_input(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const InputRange in, input_range(engine, {{"range", &p.range}, {"input", &p.input}}));
  if (in.range.row_count() != 1 && in.range.col_count() != 1) {
    return std::unexpected(failed_error_from_str("Input range must be a single row or column."));
  }
  const std::vector<ToolVariable> split = split_into_variables(
      *in.sheet, in.range, in.range.col_count() > 1, param_flag(p.labels), [](std::size_t) { return std::string(); });
  if (split.empty()) return std::vector<double>{};
  // Blanks are refused here, so the numbers keep the order and spacing of the cells.
  return numbers_from_values(split.front().values, false);
}

// Reads both samples and requires two numbers in each. With `skip_empty` each sample drops its own
// blanks, so equal positions need not come from matching cells; equal lengths are not checked
// here.
EngineResult<TwoSamples> two_sample_inputs(const Engine& engine, const AnalysisParams& p, bool skip_empty) {
  TB_TRY(const ToolVariable first,
         named_sample_input(engine, p, {"range1", &p.range1}, [](std::size_t) { return std::string("Variable 1"); }));
  TB_TRY(const ToolVariable second,
         named_sample_input(engine, p, {"range2", &p.range2}, [](std::size_t) { return std::string("Variable 2"); }));
  TB_TRY(std::vector<double> x1, numbers_from_values(first.values, skip_empty));
  TB_TRY(std::vector<double> x2, numbers_from_values(second.values, skip_empty));
  if (x1.size() < 2 || x2.size() < 2) {
    return std::unexpected(failed_error_from_str("Each input range needs at least two numbers."));
  }
  return TwoSamples{first.name, second.name, std::move(x1), std::move(x2)};
}

EngineResult<NamedNumbers> variables_input(const Engine& engine, const AnalysisParams& p) {
  TB_TRY(const InputRange in, input_range(engine, {{"range", &p.range}, {"input", &p.input}}));
  const bool by_rows = grouped_by_rows(p);
  // Counted before reading, so a wide range is refused without splitting it.
  if ((by_rows ? in.range.row_count() : in.range.col_count()) > kMaxVariables) {
    return std::unexpected(refused("too many variables (" + std::to_string(kMaxVariables) + " at most)"));
  }
  const std::vector<ToolVariable> vars = split_into_variables(*in.sheet, in.range, by_rows, param_flag(p.labels),
                                                              name_column);
  NamedNumbers out;
  // Blanks are refused, so all lists have the same length, and `names` follows the same order as
  // `numbers`.
  TB_TRY(out.numbers, collect_numbers(vars, false));
  for (const ToolVariable& v : vars) out.names.push_back(v.name);
  return out;
}

EngineError collinear_error() {
  return failed_error_from_str("The X variables are collinear; the regression can't be computed.");
}

// Runs a worksheet function by name on plain values. Problems come back as error values rather
// than exceptions or an EngineError: Name for an unknown function, Num for a NaN or infinite
// argument, which is caught before the call.
Value call_worksheet_function(std::string_view name, std::span<const Value> args) {
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(name);
  if (!spec) return Value::error(core::CellError::Name);
  std::vector<functions::FunctionArg> slots;
  slots.reserve(args.size());
  for (const Value& v : args) {
    if (v.is_number() && !std::isfinite(v.as_number())) return Value::error(core::CellError::Num);
    slots.push_back({v, false});
  }
  functions::ConstantContext context;
  return spec->call(slots, context);
}

Value call_stat_function(std::string_view name, std::initializer_list<double> args) {
  std::vector<Value> values;
  values.reserve(args.size());
  for (double x : args) values.push_back(Value::number(x));
  return call_worksheet_function(name, values);
}

std::string one_decimal(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", x);
  return buffer;
}

// Sum of squared deviations divided by n - 1, in two passes. For 2, 4 and 9 the mean is 5, the sum
// is 9 + 1 + 16 = 26 and the result is 13. Fewer than two numbers give NaN, which
// report_put_number shows as an error.
double sample_variance(std::span<const double> numbers) {
  const std::size_t n = numbers.size();
  if (n < 2) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0;
  for (double x : numbers) sum += x;
  const double mean = sum / static_cast<double>(n);
  double ss = 0;
  for (double x : numbers) ss += (x - mean) * (x - mean);
  return ss / static_cast<double>(n - 1);
}

Value finite_or(double x, core::CellError error) {
  if (!std::isfinite(x)) return Value::error(error);
  // Negative zero compares equal to 0.0, so this replaces it with plain zero and keeps a "-0" out
  // of the report.
  return Value::number(x == 0.0 ? 0.0 : x);
}

void report_put_number(ReportGrid& grid, std::uint32_t row, std::uint32_t col, double x) {
  grid.insert_or_assign(Offset{row, col}, finite_or(x, core::CellError::Num));
}

// An empty value adds no entry, so it does not enlarge the report. An entry already at that
// position stays.
void report_put_value(ReportGrid& grid, std::uint32_t row, std::uint32_t col, Value v) {
  if (v.is_empty()) return;
  if (v.is_number() && v.as_number() == 0.0) v = Value::number(0.0);
  grid.insert_or_assign(Offset{row, col}, std::move(v));
}

void report_put_text(ReportGrid& grid, std::uint32_t row, std::uint32_t col, std::string_view text) {
  grid.insert_or_assign(Offset{row, col}, Value::text_from_str(text));
}

// An empty label skips its column but still advances: starting at column 0, the labels "" and "df"
// put "df" in column 1.
void report_put_labels_row(ReportGrid& grid, std::uint32_t row, std::uint32_t col,
                           std::initializer_list<std::string_view> labels) {
  for (std::string_view label : labels) {
    if (!label.empty()) report_put_text(grid, row, col, label);
    ++col;
  }
}

// Label, first and second value go to columns 0, 1 and 2; an empty value leaves a gap, as for a
// statistic that has only one figure.
void report_put_stat_row(ReportGrid& grid, std::uint32_t row, std::string_view label, Value first, Value second) {
  report_put_text(grid, row, 0, label);
  report_put_value(grid, row, 1, std::move(first));
  report_put_value(grid, row, 2, std::move(second));
}

}  // namespace tabulon::engine::analysis
