// The forecasting family: FORECAST.ETS and its confidence interval, seasonality and
// statistics. Each call regularises its series; the period found and the model fitted are
// reused while a thread keeps asking about the same series (a forecast sheet asks in every
// row), else found and fitted anew.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "forecast_ets.hpp"
#include "tabulon/functions/args.hpp"
#include "tabulon/functions/forecast_timeline.hpp"
#include "tabulon/functions/function_spec.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions {
namespace {

using stat::EtsModel;

std::unexpected<CellError> num_error() { return std::unexpected(CellError(CellError::Num)); }

// The comparison is by bits, so a NaN matches an identical NaN while 0.0 and -0.0 count as
// different; a mismatch only costs a recomputation. The size test comes first to keep memcmp
// inside both buffers, and an empty series never hands it a pointer.
bool same_series(const std::vector<double>& kept, std::span<const double> y) {
  return kept.size() == y.size() && (y.empty() || std::memcmp(kept.data(), y.data(), y.size() * sizeof(double)) == 0);
}

// Remembers one series per thread, so two series asked about in turn displace each other. The
// options belong to the key because a fixed period and a detected one can differ for the same
// values.
std::uint64_t period_of(std::span<const double> y, const EtsOptions& options) {
  thread_local std::vector<double> kept;
  thread_local EtsOptions kept_options;
  thread_local std::optional<std::uint64_t> kept_period;
  // detect_period reads only the seasonality and the period; a change in the other two merely
  // causes a new detection.
  const bool same_options = kept_options.seasonality == options.seasonality && kept_options.period == options.period &&
                            kept_options.data_completion == options.data_completion &&
                            kept_options.aggregation == options.aggregation;
  if (kept_period && same_options && same_series(kept, y)) return *kept_period;
  kept_period = stat::detect_period(y, options);
  kept.assign(y.begin(), y.end());
  kept_options = options;
  return *kept_period;
}

// Like period_of, keeps one entry per thread, here keyed by the values and the period. The model
// is returned by value, residuals included, so a later fit cannot change what a caller holds.
EtsModel fit_of(std::span<const double> y, std::uint64_t period) {
  thread_local std::vector<double> kept;
  thread_local std::optional<EtsModel> kept_model;
  thread_local std::uint64_t kept_period = 0;
  if (kept_model && kept_period == period && same_series(kept, y)) return *kept_model;
  kept_model.reset();  // the fit may throw; keep nothing half made
  EtsModel model = stat::ets_fit(y, period);
  kept.assign(y.begin(), y.end());
  kept_period = period;
  // Set last: kept_model stays empty until here, so an exception while the values are copied
  // cannot leave an old model paired with a new series.
  kept_model = model;
  return model;
}

// The series and its period, from the argument positions of one function.
struct Prepared {
  EtsSeries series;
  // ets_fit treats 0 and 1 alike, as no season.
  std::uint64_t period = 0;
};

// Zero-based argument positions. The callers fill them by bare braces, so the member order must
// match those lists; kNoArgument marks an option the function does not take.
struct Positions {
  std::size_t values, timeline, seasonality, completion, aggregation;
};

// The options are parsed first because building the series needs them, which also means that an
// error in them is reported ahead of one in the data. The period is sought in the regularised
// values, so it counts steps of the timeline, not input rows.
ArgResult<Prepared> prepare(std::span<const FunctionArg> args, const FunctionContext& ctx,
                            const Positions& at) {
  TB_TRY(const EtsOptions options,
         parse_ets_options(args, at.seasonality, at.completion, at.aggregation));
  Prepared prepared;
  TB_TRY(prepared.series, build_ets_series(args, ctx, at.values, at.timeline, options));
  prepared.period = period_of(prepared.series.values, options);
  return prepared;
}

// Steps from the last value to the target; #NUM! for a target that cannot be placed or that
// lies before the last value.
ArgResult<double> steps_ahead(const EtsSeries& series, double target) {
  const auto pos = series.timeline.step_of(target);
  if (!pos) return num_error();
  // The last value sits at position size - 1: with 12 values, a target at position 13.5 is 13.5 -
  // 11 = 2.5 steps ahead.
  const double h = *pos - static_cast<double>(series.values.size() - 1);
  // The small tolerance admits a target on the last value whose position was rounded slightly low.
  // The clamp below then matters, since forecast casts the whole steps to an unsigned integer and
  // must not receive a negative h.
  if (!std::isfinite(h) || h < -1e-9) return num_error();
  return std::max(h, 0.0);
}

ArgResult<double> forecast_ets(std::span<const FunctionArg> args, FunctionContext& ctx) {
  TB_TRY(const double target, arg_number(args, 0));
  TB_TRY(const Prepared prepared, prepare(args, ctx, {1, 2, 3, 4, 5}));
  TB_TRY(const double h, steps_ahead(prepared.series, target));
  // A fractional h is interpolated between the whole steps around it: 2.5 gives the midpoint of
  // steps 2 and 3.
  return fit_of(prepared.series.values, prepared.period).forecast(h);
}

ArgResult<double> forecast_ets_confint(std::span<const FunctionArg> args, FunctionContext& ctx) {
  TB_TRY(const double target, arg_number(args, 0));
  double confidence = 0.95;
  if (args.size() > 3 && arg_supplied(args, 3)) {
    TB_TRY(confidence, arg_number(args, 3));
  }
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(confidence > 0.0 && confidence < 1.0)) return num_error();
  TB_TRY(const Prepared prepared, prepare(args, ctx, {1, 2, 4, 5, 6}));
  TB_TRY(const double h, steps_ahead(prepared.series, target));
  // The interval is two-sided, so half of the remaining probability goes to each tail: 0.95 asks
  // for the 0.975 quantile, about 1.96.
  const double z = norm_s_inv((1.0 + confidence) * 0.5);
  const EtsModel model = fit_of(prepared.series.values, prepared.period);

  // The variance of the k-step error relative to the one-step error variance.
  const double k = std::max(std::ceil(h), 1.0);
  const double j = k - 1.0;
  const double a = model.alpha;
  const double b = model.alpha * model.beta;
  // Closed form of the sum of (a + b i)^2 for i = 1 .. j, the weights with which earlier errors
  // reach step k. With a = 0.5, b = 0.1 and j = 2 it is 0.36 + 0.49 = 0.85. At one step j is 0 and
  // nothing is added.
  double v = j * a * a + a * b * j * (j + 1.0) + b * b * j * (j + 1.0) * (2.0 * j + 1.0) / 6.0;
  if (model.period > 0) {
    const double m = static_cast<double>(model.period);
    const double q = std::floor(j / m);
    const double g = model.gamma;
    // Where i is a multiple of m the weight also gains gamma, which adds g^2 + 2 g (a + b i) to
    // its square. With m = 12 and j = 25, q is 2 and the terms are i = 12 and 24.
    v += g * g * q + 2.0 * g * (a * q + b * m * q * (q + 1.0) / 2.0);
  }
  const double variance = model.sse / std::max(static_cast<double>(model.count), 1.0);
  return z * std::sqrt(std::max((1.0 + v) * variance, 0.0));
}

ArgResult<double> forecast_ets_seasonality(std::span<const FunctionArg> args,
                                           FunctionContext& ctx) {
  TB_TRY(const Prepared prepared, prepare(args, ctx, {0, 1, kNoArgument, 2, 3}));
  return static_cast<double>(prepared.period);
}

// FORECAST.ETS.STAT's error measures over the one-step errors.
ArgResult<double> error_measure(const EtsModel& model, std::span<const double> y, int statistic) {
  const std::size_t n = y.size();
  const double n_e = std::max(static_cast<double>(n), 1.0);
  double abs_sum = 0.0;
  double sq_sum = 0.0;
  for (const double e : model.residuals) {
    abs_sum += std::fabs(e);
    sq_sum += e * e;
  }
  const double mae = abs_sum / n_e;
  switch (statistic) {
    case 4: {
      double diff_sum = 0.0;
      for (std::size_t t = 1; t < n; ++t) diff_sum += std::fabs(y[t] - y[t - 1]);
      const double mean_diff = diff_sum / std::max(static_cast<double>(n) - 1.0, 1.0);
      // A constant series has no average step to scale the error by.
      if (mean_diff == 0.0) return std::unexpected(CellError::Div0);
      return mae / mean_diff;
    }
    case 5: {
      double sum = 0.0;
      double count = 0.0;
      for (std::size_t t = 0; t < n; ++t) {
        const double e = model.residuals[t];
        // The residual is value minus forecast, so y[t] - e recovers the forecast. A value of 100
        // with e = 10 gives q = (100 + 90) / 2 = 95 and adds 10 / 95.
        const double q = (std::fabs(y[t]) + std::fabs(y[t] - e)) * 0.5;
        // Where value and forecast are both zero the ratio is undefined; the point is left out of
        // the count as well as the sum.
        if (q > 0.0) {
          sum += std::fabs(e) / q;
          count += 1.0;
        }
      }
      return count > 0.0 ? sum / count : 0.0;
    }
    case 6:
      return mae;
    // Reached for statistic 7, the caller having dealt with 1 to 3 and 8.
    default:
      return std::sqrt(sq_sum / n_e);
  }
}

ArgResult<double> forecast_ets_stat(std::span<const FunctionArg> args, FunctionContext& ctx) {
  TB_TRY(const double raw, arg_number(args, 2));
  // NaN would pass both range comparisons below and reach the integer cast.
  if (!std::isfinite(raw)) return num_error();
  const double statistic = std::trunc(raw);
  if (statistic < 1.0 || statistic > 8.0) return num_error();
  TB_TRY(const Prepared prepared, prepare(args, ctx, {0, 1, 3, 4, 5}));
  // The step size belongs to the timeline, so it is answered without a fit.
  if (statistic == 8.0) return prepared.series.step_size;
  const std::span<const double> y = prepared.series.values;
  const EtsModel model = fit_of(y, prepared.period);
  switch (static_cast<int>(statistic)) {
    case 1:
      return model.alpha;
    case 2:
      // This is the share of alpha, not the trend's own weight: with alpha 0.5 and beta 0.2 the
      // trend moves by 0.1 of each error.
      return model.beta;
    case 3:
      return model.gamma;
    default:
      return error_measure(model, y, static_cast<int>(statistic));
  }
}

Value fn_forecast_ets(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(forecast_ets(args, ctx));
}
Value fn_forecast_ets_confint(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(forecast_ets_confint(args, ctx));
}
Value fn_forecast_ets_seasonality(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(forecast_ets_seasonality(args, ctx));
}
Value fn_forecast_ets_stat(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(forecast_ets_stat(args, ctx));
}

// The target date and the options lifted, the values and the timeline whole (the last kind
// repeats for the options past the sixth).
constexpr ParamKind kTargetKinds[] = {ParamKind::Scalar, ParamKind::Array,  ParamKind::Array,
                                      ParamKind::Scalar, ParamKind::Scalar, ParamKind::Scalar};
// The repeating last kind covers every argument after the two arrays, statistic_type included.
constexpr ParamKind kSeriesFirstKinds[] = {ParamKind::Array, ParamKind::Array, ParamKind::Scalar};

constexpr FunctionCategory kStatisticalCategory = FunctionCategory::Statistical;

// name, param_kinds, signature,
//  description,
//  min_args, max_args, func, category
// clang-format off
constexpr FunctionSpec kEtsFunctions[] = {
    {"FORECAST.ETS", kTargetKinds,
     "FORECAST.ETS(target_date, values, timeline, [seasonality], [data_completion], [aggregation])",
     "Forecasts a value by additive (AAA) exponential smoothing.",
     3, 6, fn_forecast_ets, kStatisticalCategory,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::SecondThird}},
    {"FORECAST.ETS.CONFINT", kTargetKinds,
     "FORECAST.ETS.CONFINT(target_date, values, timeline, [confidence_level], [seasonality], "
     "[data_completion], [aggregation])",
     "Half-width of the confidence interval around a FORECAST.ETS value.",
     3, 7, fn_forecast_ets_confint, kStatisticalCategory,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::SecondThird}},
    {"FORECAST.ETS.SEASONALITY", kSeriesFirstKinds,
     "FORECAST.ETS.SEASONALITY(values, timeline, [data_completion], [aggregation])",
     "Length of the repeating pattern detected in a time series.",
     2, 4, fn_forecast_ets_seasonality, kStatisticalCategory,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::FirstTwo}},
    {"FORECAST.ETS.STAT", kSeriesFirstKinds,
     "FORECAST.ETS.STAT(values, timeline, statistic_type, [seasonality], [data_completion], "
     "[aggregation])",
     "A statistic of the FORECAST.ETS model: 1 alpha, 2 beta, 3 gamma, 4 MASE, 5 SMAPE, 6 MAE, "
     "7 RMSE, 8 step size.",
     3, 6, fn_forecast_ets_stat, kStatisticalCategory,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::FirstTwo}},
};
// clang-format on

}  // namespace

// The table has static storage, so the span stays valid for the whole program.
std::span<const FunctionSpec> ets_functions() { return kEtsFunctions; }

}  // namespace tabulon::functions
