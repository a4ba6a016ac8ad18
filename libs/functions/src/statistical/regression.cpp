// LINEST, LOGEST, TREND and GROWTH: multiple linear regression of the known y values (of
// their logarithms for LOGEST and GROWTH) on one or more regressors.
#include "regression.hpp"

#include <cmath>
#include <cstddef>
#include <vector>

#include "stat_impls.hpp"

namespace tabulon::functions::stat {
namespace {

ArgResult<double> number_of(const Value& cell) {
  if (cell.is_number()) return cell.as_number();
  if (cell.is_error()) return std::unexpected(cell.as_error());
  return std::unexpected(CellError::Value);
}

// A result cell: a non-finite number is #NUM!, -0 is 0.
Value number_cell(double x) { return finish_number(ArgResult<double>(x)); }

// known_xs is used when it is passed and not left empty.
const Value* known_xs_of(std::span<const FunctionArg> args) {
  return args.size() >= 2 && arg_supplied(args, 1) ? &args[1].value : nullptr;
}

// The optional logical at position i, or the fallback when it is not given.
ArgResult<bool> flag_or(std::span<const FunctionArg> args, std::size_t i, bool fallback) {
  if (i >= args.size() || !arg_supplied(args, i)) return fallback;
  return arg_bool(args, i);
}

// Replaces every y by its logarithm; #NUM! when one is not positive.
ArgResult<void> take_logs(std::vector<double>& ys) {
  for (double& y : ys) {
    if (!(y > 0.0)) return std::unexpected(CellError::Num);
    y = std::log(y);
  }
  return {};
}

FnResult linest_result(std::span<const FunctionArg> args, bool logs) {
  if (args.empty()) return std::unexpected(CellError::Value);
  TB_TRY(RegressionDesign design, design_matrix(args[0].value, known_xs_of(args)));
  if (logs) TB_TRY_STATUS(take_logs(design.ys));
  TB_TRY(const bool with_constant, flag_or(args, 2, true));
  TB_TRY(const bool with_stats, flag_or(args, 3, false));
  TB_TRY(const LeastSquaresFit fit, least_squares(design.ys, design.xs, design.k, with_constant));

  const std::size_t cols = design.k + 1;
  auto coefficient = [&](double x) { return number_cell(logs ? std::exp(x) : x); };
  std::vector<Value> cells;
  cells.reserve(with_stats ? 5 * cols : cols);
  for (std::size_t col = design.k; col-- > 0;) cells.push_back(coefficient(fit.coefficients[col]));
  cells.push_back(coefficient(fit.intercept));
  if (!with_stats) return array_result(1, cols, std::move(cells));

  for (std::size_t col = design.k; col-- > 0;)
    cells.push_back(number_cell(fit.coefficient_se[col]));
  cells.push_back(with_constant ? number_cell(fit.intercept_se) : Value::error(CellError::NA));
  const double pairs[3][2] = {{fit.r2, fit.se_y}, {fit.f, fit.df}, {fit.ss_reg, fit.ss_resid}};
  for (const auto& pair : pairs) {
    cells.push_back(number_cell(pair[0]));
    cells.push_back(number_cell(pair[1]));
    for (std::size_t col = 2; col < cols; ++col) cells.push_back(Value::error(CellError::NA));
  }
  return array_result(5, cols, std::move(cells));
}

FnResult trend_result(std::span<const FunctionArg> args, bool logs) {
  if (args.empty()) return std::unexpected(CellError::Value);
  TB_TRY(RegressionDesign design, design_matrix(args[0].value, known_xs_of(args)));
  if (logs) TB_TRY_STATUS(take_logs(design.ys));
  TB_TRY(const bool with_constant, flag_or(args, 3, true));
  TB_TRY(const LeastSquaresFit fit, least_squares(design.ys, design.xs, design.k, with_constant));

  const std::size_t k = design.k;
  auto predict = [&](const double* x) {
    double y = fit.intercept;
    for (std::size_t col = 0; col < k; ++col) y += fit.coefficients[col] * x[col];
    return number_cell(logs ? std::exp(y) : y);
  };
  std::vector<Value> cells;
  if (args.size() < 3 || !arg_supplied(args, 2)) {
    const std::size_t n = design.ys.size();
    cells.reserve(n);
    for (std::size_t row = 0; row < n; ++row) cells.push_back(predict(design.xs.data() + row * k));
    return array_result(design.y_rows, design.y_cols, std::move(cells));
  }

  const ArrayView view = as_array_view(args[2].value);
  if (k == 1) {
    cells.reserve(view.cells().size());
    for (const Value& cell : view.cells()) {
      TB_TRY(const double x, number_of(cell));
      cells.push_back(predict(&x));
    }
    return array_result(view.rows(), view.cols(), std::move(cells));
  }
  // Several regressors: one observation per column of new_xs when the y values lie in a row,
  // else one per row.
  const bool by_column = design.ys_in_row;
  if ((by_column ? view.rows() : view.cols()) != k) return std::unexpected(CellError::Ref);
  const std::size_t count = by_column ? view.cols() : view.rows();
  std::vector<double> x(k);
  cells.reserve(count);
  for (std::size_t obs = 0; obs < count; ++obs) {
    for (std::size_t col = 0; col < k; ++col) {
      TB_TRY(x[col], number_of(by_column ? view.at(col, obs) : view.at(obs, col)));
    }
    cells.push_back(predict(x.data()));
  }
  return by_column ? array_result(1, count, std::move(cells))
                   : array_result(count, 1, std::move(cells));
}

}  // namespace

ArgResult<RegressionDesign> design_matrix(const Value& known_ys, const Value* known_xs) {
  RegressionDesign design;
  const ArrayView y_view = as_array_view(known_ys);
  TB_TRY(design.ys, collect_numbers_until_error(y_view.cells()));
  const std::size_t n = design.ys.size();
  design.y_rows = y_view.rows();
  design.y_cols = y_view.cols();
  design.ys_in_row = design.y_rows == 1 && design.y_cols >= 2;

  if (known_xs == nullptr) {
    design.k = 1;
    design.xs.resize(n);
    for (std::size_t row = 0; row < n; ++row) design.xs[row] = static_cast<double>(row + 1);
    return design;
  }
  const ArrayView x_view = as_array_view(*known_xs);
  if (x_view.rows() == design.y_rows && x_view.cols() == design.y_cols) {
    design.k = 1;
    TB_TRY(design.xs, collect_numbers_until_error(x_view.cells()));
    return design;
  }
  // One regressor per row of known_xs when the y values lie in a row, else one per column. A
  // single y value lies in a row as much as in a column: beside a column of known_xs it is one
  // observation of as many regressors as the column has cells (and so fits as a constant).
  if (n == 1 && design.y_cols == 1 && x_view.cols() == 1) design.ys_in_row = true;
  const bool by_column = design.ys_in_row;
  if ((by_column ? x_view.cols() : x_view.rows()) != n) return std::unexpected(CellError::Ref);
  design.k = by_column ? x_view.rows() : x_view.cols();
  design.xs.resize(n * design.k);
  for (std::size_t obs = 0; obs < n; ++obs) {
    for (std::size_t col = 0; col < design.k; ++col) {
      TB_TRY(design.xs[obs * design.k + col],
             number_of(by_column ? x_view.at(col, obs) : x_view.at(obs, col)));
    }
  }
  return design;
}

Value fn_linest(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(linest_result(args, false));
}
Value fn_logest(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(linest_result(args, true));
}
Value fn_trend(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(trend_result(args, false));
}
Value fn_growth(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(trend_result(args, true));
}

}  // namespace tabulon::functions::stat
