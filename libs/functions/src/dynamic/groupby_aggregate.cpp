// The aggregation argument of GROUPBY and PIVOTBY and its application to a group.
//
//   aggregation  codes      names              no numbers
//   Sum          9, 109     SUM                0
//   Average      1, 101     AVERAGE            #DIV/0!
//   Count        2, 102     COUNT              0 (errors skipped)
//   CountA       3, 103     COUNTA             0 (every non-empty cell counts)
//   Max, Min     4/104, 5/105  MAX, MIN        0
//   Product      6, 106     PRODUCT            0
//   Median       12         MEDIAN             #NUM!
//   StDev        7, 107     STDEV, STDEV.S     #DIV/0! below two numbers
//   StDevP       8, 108     STDEVP, STDEV.P    #DIV/0!
//   Var          10, 110    VAR, VAR.S         #DIV/0! below two numbers
//   VarP         11, 111    VARP, VAR.P        #DIV/0!
//
// Any other registered function named by a text is called with the group's cells.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "groupby_core.hpp"

#include "tabulon/core/ascii.hpp"

namespace tabulon::functions::grouping {
namespace {

// Turns the function argument into an Aggregator and runs that Aggregator over one group's cells.
// parse_aggregation sends a number to from_code and a text to from_name; both settle on either a
// built-in kind or a pointer to a registered function. Calling the Aggregator then leads to
// aggregate for the first and to call_function for the second. aggregate makes one pass for the
// running totals, and the median and the deviations read the cells a second time. Numeric results
// leave through finished, so overflow and negative zero are handled in one place.
struct NamedAggregation {
  std::string_view name;
  Aggregation kind;
};

// Matched by exact comparison against upper-cased text, so an entry must be in upper case to be
// found.
constexpr NamedAggregation kNames[] = {
    {"SUM", Aggregation::Sum},       {"AVERAGE", Aggregation::Average},
    {"COUNT", Aggregation::Count},   {"COUNTA", Aggregation::CountA},
    {"MAX", Aggregation::Max},       {"MIN", Aggregation::Min},
    {"PRODUCT", Aggregation::Product}, {"MEDIAN", Aggregation::Median},
    {"STDEV", Aggregation::StDev},   {"STDEV.S", Aggregation::StDev},
    {"STDEVP", Aggregation::StDevP}, {"STDEV.P", Aggregation::StDevP},
    {"VAR", Aggregation::Var},       {"VAR.S", Aggregation::Var},
    {"VARP", Aggregation::VarP},     {"VAR.P", Aggregation::VarP},
};

// Codes 1 to 12 in order; 101 to 111 are the same aggregations.
constexpr Aggregation kByCode[] = {
    Aggregation::Average, Aggregation::Count, Aggregation::CountA, Aggregation::Max,
    Aggregation::Min,     Aggregation::Product, Aggregation::StDev, Aggregation::StDevP,
    Aggregation::Sum,     Aggregation::Var,   Aggregation::VarP,  Aggregation::Median,
};

ArgResult<Aggregator> from_code(double x) {
  // Must come first: NaN fails both range tests below and would reach the cast to an index.
  if (!std::isfinite(x)) return std::unexpected(CellError::Value);
  // Fractions are dropped before the range tests, so 9.7 is code 9 and 0.9 becomes 0 and is
  // refused. 109 becomes 9 and reads index 8, Sum; 112 is not remapped and gives #VALUE!.
  double code = std::trunc(x);
  if (code >= 101 && code <= 111) code -= 100;
  if (code < 1 || code > 12) return std::unexpected(CellError::Value);
  return Aggregator(kByCode[static_cast<std::size_t>(code) - 1]);
}

ArgResult<Aggregator> from_name(std::string_view text) {
  std::string name = core::ascii_upper(text);
  // Upper-casing has already happened, so one spelling of the prefix covers them all:
  // "_xlfn.stdev.s" becomes "STDEV.S". A text that is only the prefix ends up empty and is
  // refused.
  if (name.starts_with("_XLFN.")) name.erase(0, 6);
  if (name.empty()) return std::unexpected(CellError::Value);
  // Built-in names are tried before the registry, so SUM runs through aggregate even if a
  // worksheet function has the same name.
  for (const NamedAggregation& entry : kNames) {
    if (entry.name == name) return Aggregator(entry.kind);
  }
  // Another worksheet function, named exactly as registered (no blanks, no other prefix).
  const FunctionSpec* spec = FunctionSpec::lookup(name);
  // The found entry must carry exactly this name; a lookup that matches more loosely is still
  // refused.
  if (spec == nullptr || spec->name != name) return std::unexpected(CellError::Value);
  return Aggregator(*spec);
}

// Every numeric result of aggregate but CountA's passes here: infinity or NaN becomes #NUM!, and
// -0 becomes plain 0.
Value finished(double x) {
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  return Value::number(x == 0.0 ? 0.0 : x);
}

// n must be the count of number cells and at least 1, which aggregate ensures; with n = 0 the even
// branch would index before the start. For 8, 1, 10, 3 the sorted middle pair is 3 and 8, giving
// 5.5.
double median_of(const GroupCells& cells, std::size_t n) {
  std::vector<double> xs;
  xs.reserve(n);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].is_number()) xs.push_back(cells[i].as_number());
  }
  std::sort(xs.begin(), xs.end());
  const std::size_t mid = n / 2;
  return n % 2 == 1 ? xs[mid] : (xs[mid - 1] + xs[mid]) * 0.5;
}

// Sum of squared deviations from the mean, added in cell order.
double squared_deviations(const GroupCells& cells, double mean) {
  double q = 0.0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!cells[i].is_number()) continue;
    const double d = cells[i].as_number() - mean;
    q += d * d;
  }
  return q;
}

// The result cell of a worksheet function applied to a group.
Value call_function(const FunctionSpec& spec, const GroupCells& cells, FunctionContext& ctx) {
  // An empty group leaves this as a single empty value, since an array cannot have zero rows.
  FunctionArg slot{Value(), true};
  if (cells.size() > 0) {
    std::vector<Value> column;
    column.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) column.push_back(cells[i]);
    auto array = core::Array::create(cells.size(), 1, std::move(column));
    if (!array) return Value::error(CellError::Calc);
    slot.value = Value::from_array(std::move(*array));
  }
  Value result = spec.call(std::span<const FunctionArg>(&slot, 1), ctx);
  if (!result.is_array()) return result;
  const core::Array& out = result.as_array();
  // A 1 by 1 array is unwrapped to its cell, so the caller receives a single value; a nested array
  // inside it is refused as well.
  if (out.rows() != 1 || out.cols() != 1) return Value::error(CellError::Calc);
  return out.at(0, 0).is_array() ? Value::error(CellError::Calc) : out.at(0, 0);
}

}  // namespace

ArgResult<Aggregator> parse_aggregation(const Value& function) {
  // Walks down by pointer into the argument's own storage, so nothing is copied on the way to the
  // first cell.
  const Value* v = &function;
  while (v->is_array()) v = &v->as_array().data().front();  // arrays are never empty
  switch (v->kind()) {
    case core::ValueKind::Number:
      return from_code(v->as_number());
    case core::ValueKind::Text:
      return from_name(v->as_text());
    case core::ValueKind::Error:
      return std::unexpected(v->as_error());
    // Empty cells and logicals land here; TRUE is not read as code 1.
    default:
      return std::unexpected(CellError::Value);
  }
}

Value aggregate(Aggregation kind, const GroupCells& cells) {
  // Handled before the main loop because errors count as present here, while that loop would
  // return them.
  if (kind == Aggregation::CountA) {
    std::size_t present = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) present += cells[i].is_empty() ? 0 : 1;
    return Value::number(static_cast<double>(present));
  }
  std::size_t n = 0;
  // Negative zero is the exact identity of addition; if no number is added, finished turns it into
  // 0.
  double sum = -0.0;
  double product = 1.0;
  // Infinite starting values let the first number replace them. They survive when there are no
  // numbers, so Max and Min test n before using them.
  double largest = -std::numeric_limits<double>::infinity();
  double smallest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Value& cell = cells[i];
    if (cell.is_error()) {
      if (kind == Aggregation::Count) continue;
      return cell;
    }
    // Text, logicals and empty cells are passed over and do not raise n, so they do not affect an
    // average's divisor.
    if (!cell.is_number()) continue;
    const double x = cell.as_number();
    ++n;
    sum += x;
    product *= x;
    largest = std::max(largest, x);
    smallest = std::min(smallest, x);
  }
  const double count = static_cast<double>(n);
  switch (kind) {
    case Aggregation::Sum: return finished(sum);
    case Aggregation::Count: return finished(count);
    case Aggregation::Average:
      return n == 0 ? Value::error(CellError::Div0) : finished(sum / count);
    case Aggregation::Max: return finished(n == 0 ? 0.0 : largest);
    case Aggregation::Min: return finished(n == 0 ? 0.0 : smallest);
    case Aggregation::Product: return finished(n == 0 ? 0.0 : product);
    case Aggregation::Median:
      return n == 0 ? Value::error(CellError::Num) : finished(median_of(cells, n));
    default: break;
  }
  // Only the four spread measures get this far. For 2, 4, 6 the squared deviations add up to 8:
  // Var divides by 2 and gives 4, StDev gives 2, VarP divides by 3.
  const bool sample = kind == Aggregation::StDev || kind == Aggregation::Var;
  if (n == 0 || (sample && n < 2)) return Value::error(CellError::Div0);
  const double variance = squared_deviations(cells, sum / count) / (sample ? count - 1 : count);
  // Squares can overflow although the inputs are finite, for instance with deviations near 1e200;
  // that is #NUM!, even where the root itself would fit.
  if (!std::isfinite(variance)) return Value::error(CellError::Num);
  const bool deviation = kind == Aggregation::StDev || kind == Aggregation::StDevP;
  return finished(deviation ? std::sqrt(variance) : variance);
}

// The function alternative is a plain pointer, so the FunctionSpec must outlive the Aggregator.
Value Aggregator::operator()(const GroupCells& cells, FunctionContext& ctx) const {
  if (const auto* builtin = std::get_if<Aggregation>(&how_)) return aggregate(*builtin, cells);
  return call_function(*std::get<const FunctionSpec*>(how_), cells, ctx);
}

}  // namespace tabulon::functions::grouping
