// Sums and products: SUM, SUMSQ, PRODUCT, PERCENTOF, SUMPRODUCT, the pair sums and GCD/LCM.
// Every argument arrives whole; collect_numbers decides what counts as a number, except for
// GCD and LCM, which read texts and empty cells their own way.
#include <cmath>
#include <cstdint>
#include <vector>

#include "math_functions.hpp"

namespace tabulon::functions::math {
namespace {

ArgResult<double> sum_of(std::span<const FunctionArg> args) {
  TB_TRY(const std::vector<double> xs, collect_numbers(args));
  double total = 0.0;
  for (const double x : xs) total += x;
  return total;
}

// One value for GCD and LCM, wherever it sits: a number as it is, a text read as a number
// (a cell's text too) or #VALUE!, a logical #VALUE!, an error itself.
ArgResult<double> integer_operand(const Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Number: return v.as_number();
    case core::ValueKind::Text: return v.to_number_eval();
    case core::ValueKind::Error: return std::unexpected(v.as_error());
    default: return std::unexpected(CellError::Value);
  }
}

// The arguments' numbers truncated to whole numbers in 0 .. 2^53 - 1, for GCD and LCM. An
// empty cell inside a range counts 0; a reference to one empty cell is passed over, and
// when every argument is, nothing was given (#VALUE!); a gap between commas is #N/A. Each
// number is judged as it is read: a negative one (-0.0004 too) is #NUM! before a later gap.
ArgResult<std::vector<std::uint64_t>> collect_integers(std::span<const FunctionArg> args) {
  std::vector<std::uint64_t> out;
  const auto take = [&out](double x) -> ArgResult<void> {
    const double whole = std::trunc(x);
    if (!(x >= 0.0 && whole < kTwoPow53)) return std::unexpected(CellError::Num);
    out.push_back(static_cast<std::uint64_t>(whole));
    return {};
  };
  for (const FunctionArg& arg : args) {
    if (arg.value.is_array()) {
      for (const Value& cell : arg.value.as_array().data()) {
        if (cell.is_empty()) {
          out.push_back(0);
          continue;
        }
        TB_TRY(const double x, integer_operand(cell));
        TB_TRY_STATUS(take(x));
      }
    } else if (arg.value.is_empty()) {
      if (!arg.from_ref) return std::unexpected(CellError::NA);
    } else {
      TB_TRY(const double x, integer_operand(arg.value));
      TB_TRY_STATUS(take(x));
    }
  }
  if (out.empty()) return std::unexpected(CellError::Value);
  return out;
}

std::uint64_t gcd_of(std::uint64_t g, std::uint64_t n) noexcept {
  while (n != 0) {
    const std::uint64_t rest = g % n;
    g = n;
    n = rest;
  }
  return g;
}

using PairTerm = double (*)(double x, double y);

// The shared core of the pair sums: cells pair up by position in row order, so only the
// cell counts must agree; positions without two numbers are skipped.
Value sum_pairs(std::span<const FunctionArg> args, PairTerm term) {
  if (args.size() < 2) return Value::error(CellError::Value);
  const ArrayView xs = as_array_view(args[0].value);
  const ArrayView ys = as_array_view(args[1].value);
  const auto x_cells = xs.cells();
  const auto y_cells = ys.cells();
  if (x_cells.size() != y_cells.size()) return Value::error(CellError::NA);
  double total = 0.0;
  bool any_pair = false;
  for (std::size_t pos = 0; pos < x_cells.size(); ++pos) {
    const Value& x = x_cells[pos];
    const Value& y = y_cells[pos];
    if (x.is_error()) return x;
    if (y.is_error()) return y;
    if (!x.is_number() || !y.is_number()) continue;
    total += term(x.as_number(), y.as_number());
    any_pair = true;
  }
  if (!any_pair) return Value::error(CellError::Div0);
  return finish_number(total);
}

}  // namespace

Value fn_sum(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(sum_of(args));
}

Value fn_sumsq(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::vector<double> xs, collect_numbers(args));
  double total = 0.0;
  for (const double x : xs) total += x * x;
  return finish_number(total);
}

Value fn_product(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::vector<double> xs, collect_numbers(args));
  if (xs.empty()) return Value::number(0.0);
  double product = 1.0;
  for (const double x : xs) product *= x;
  return finish_number(product);
}

Value fn_percentof(std::span<const FunctionArg> args, FunctionContext&) {
  if (args.size() < 2) return Value::error(CellError::Value);
  TB_FN_TRY(const double subset, sum_of(args.subspan(0, 1)));
  TB_FN_TRY(const double all, sum_of(args.subspan(1, 1)));
  if (all == 0.0) return Value::error(CellError::Div0);
  return finish_number(subset / all);
}

Value fn_sumproduct(std::span<const FunctionArg> args, FunctionContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  std::vector<ArrayView> views;
  views.reserve(args.size());
  for (const FunctionArg& arg : args) views.emplace_back(arg.value);
  for (const ArrayView& view : views) {
    if (view.rows() != views[0].rows() || view.cols() != views[0].cols()) {
      return Value::error(CellError::Value);
    }
  }
  // One span per argument, taken once: cells() is cheap but the loop below is the hot path.
  std::vector<std::span<const Value>> columns;
  columns.reserve(views.size());
  for (const ArrayView& view : views) columns.push_back(view.cells());

  const std::size_t count = columns[0].size();
  double total = 0.0;
  for (std::size_t pos = 0; pos < count; ++pos) {
    double product = 1.0;
    for (std::size_t arg_idx = 0; arg_idx < columns.size(); ++arg_idx) {
      const Value& v = columns[arg_idx][pos];
      if (v.is_number()) {
        product *= v.as_number();
      } else if (v.is_error()) {
        return v;
      } else if (v.is_text() && !args[arg_idx].value.is_array()) {
        // A single text (typed, or one referenced cell) is a wrong argument, not a zero.
        return Value::error(CellError::Value);
      } else {
        product = 0.0;  // texts in arrays, logicals and empty cells count as zero
      }
    }
    total += product;
  }
  return finish_number(total);
}

Value fn_sumx2my2(std::span<const FunctionArg> args, FunctionContext&) {
  return sum_pairs(args, [](double x, double y) { return x * x - y * y; });
}

Value fn_sumx2py2(std::span<const FunctionArg> args, FunctionContext&) {
  return sum_pairs(args, [](double x, double y) { return x * x + y * y; });
}

Value fn_sumxmy2(std::span<const FunctionArg> args, FunctionContext&) {
  return sum_pairs(args, [](double x, double y) { return (x - y) * (x - y); });
}

Value fn_gcd(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::vector<std::uint64_t> ns, collect_integers(args));
  std::uint64_t g = 0;
  for (const std::uint64_t n : ns) g = gcd_of(g, n);
  return finish_number(static_cast<double>(g));
}

Value fn_lcm(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::vector<std::uint64_t> ns, collect_integers(args));
  double running = 1.0;  // stays below 2^53, so the conversion below is exact
  for (const std::uint64_t n : ns) {
    if (n == 0) return Value::number(0.0);
    const auto g = static_cast<double>(gcd_of(static_cast<std::uint64_t>(running), n));
    running = (running / g) * static_cast<double>(n);
    if (running >= kTwoPow53) return Value::error(CellError::Num);
  }
  return finish_number(running);
}

}  // namespace tabulon::functions::math
