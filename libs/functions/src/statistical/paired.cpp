// Statistics of two data sets read as pairs: correlation, the least-squares line and
// covariance. collect_pairs also serves the paired t-test and PROB.
#include <algorithm>
#include <cmath>

#include "distribution_impls.hpp"
#include "stat_core.hpp"

namespace tabulon::functions::stat {
namespace {


// The means and the sums of products of deviations over the pairs (x the second list, y the
// first), accumulated in pair order.
struct Moments {
  double n = 0.0;
  double mx = 0.0;
  double my = 0.0;
  double sxx = 0.0;
  double syy = 0.0;
  double sxy = 0.0;
};

Moments moments_of(const Pairs& pairs) {
  Moments m;
  const std::vector<double>& ys = pairs.first;
  const std::vector<double>& xs = pairs.second;
  m.n = static_cast<double>(xs.size());
  if (xs.empty()) return m;
  m.mx = sum_of(xs) / m.n;
  m.my = sum_of(ys) / m.n;
  for (std::size_t idx = 0; idx < xs.size(); ++idx) {
    const double dx = xs[idx] - m.mx;
    const double dy = ys[idx] - m.my;
    m.sxx += dx * dx;
    m.syy += dy * dy;
    m.sxy += dx * dy;
  }
  return m;
}

ArgResult<Moments> paired_moments(std::span<const FunctionArg> args, std::size_t i, std::size_t j) {
  TB_TRY(const Pairs pairs, collect_pairs(args, i, j));
  return moments_of(pairs);
}

// r, with CORREL's checks.
ArgResult<double> correlation(std::span<const FunctionArg> args) {
  TB_TRY(const Moments m, paired_moments(args, 0, 1));
  if (m.n < 2.0 || m.sxx == 0.0 || m.syy == 0.0) return std::unexpected(CellError::Div0);
  return m.sxy / std::sqrt(m.sxx * m.syy);
}

// The moments of a least-squares fit: at least one pair and some spread in x.
ArgResult<Moments> line_moments(std::span<const FunctionArg> args, std::size_t i, std::size_t j) {
  TB_TRY(const Moments m, paired_moments(args, i, j));
  if (m.n == 0.0 || m.sxx == 0.0) return std::unexpected(CellError::Div0);
  return m;
}

}  // namespace

ArgResult<Pairs> collect_pairs(std::span<const FunctionArg> args, std::size_t i, std::size_t j) {
  if (i >= args.size() || j >= args.size()) return std::unexpected(CellError::Value);
  const ArrayView first = as_array_view(args[i].value);
  const ArrayView second = as_array_view(args[j].value);
  const std::span<const Value> a = first.cells();
  const std::span<const Value> b = second.cells();
  if (a.size() != b.size()) return std::unexpected(CellError::NA);
  Pairs pairs;
  for (std::size_t idx = 0; idx < a.size(); ++idx) {
    if (a[idx].is_error()) return std::unexpected(a[idx].as_error());
    if (b[idx].is_error()) return std::unexpected(b[idx].as_error());
    if (a[idx].is_number() && b[idx].is_number()) {
      pairs.first.push_back(a[idx].as_number());
      pairs.second.push_back(b[idx].as_number());
    }
  }
  return pairs;
}

Value fn_correl(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(correlation(args));
}

Value fn_rsq(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double r, correlation(args));
  return finish_number(r * r);
}

Value fn_slope(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Moments m, line_moments(args, 0, 1));
  return finish_number(m.sxy / m.sxx);
}

Value fn_intercept(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Moments m, line_moments(args, 0, 1));
  return finish_number(m.my - (m.sxy / m.sxx) * m.mx);
}

// A residual sum slightly below zero from rounding counts as a perfect fit.
Value fn_steyx(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Moments m, paired_moments(args, 0, 1));
  if (m.n < 3.0 || m.sxx == 0.0) return div0();
  return finish_number(std::sqrt(std::max(0.0, (m.syy - m.sxy * m.sxy / m.sxx) / (m.n - 2.0))));
}

// x is read, and its error returned, before the pairs are looked at.
Value fn_forecast_linear(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const Moments m, line_moments(args, 1, 2));
  const double slope = m.sxy / m.sxx;
  const double intercept = m.my - slope * m.mx;
  return finish_number(intercept + slope * x);
}

Value fn_covariance_p(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Moments m, paired_moments(args, 0, 1));
  if (m.n == 0.0) return div0();
  return finish_number(m.sxy / m.n);
}

Value fn_covariance_s(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Moments m, paired_moments(args, 0, 1));
  if (m.n < 2.0) return div0();
  return finish_number(m.sxy / (m.n - 1.0));
}

}  // namespace tabulon::functions::stat
