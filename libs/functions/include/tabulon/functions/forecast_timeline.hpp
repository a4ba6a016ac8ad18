// The timeline of a forecast series: the regular step found in a set of dates or numbers (a
// fixed numeric step, or whole calendar months on one day of the month or on the month end),
// the position of a date on it and the date at a position; and the builder that turns the
// values and timeline arguments of the FORECAST.ETS functions into one regular series.
//
//   std::optional<Timeline> t = Timeline::from_dates(dates, /*date1904=*/false);
//   std::optional<double> next = t->date_at(1);        // the date one step after the last
//   std::optional<double> pos = t->step_of(45000.0);   // a (possibly fractional) position
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_context.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {

/// How a timeline steps. The values are fixed.
enum class TimelineKind : std::uint32_t {
  MonthEnd = 0,  // every point is the last day of its month; a whole number of months apart
  MonthDay = 1,  // every point on the same day of the month; a whole number of months apart
  Step = 2,      // a fixed numeric step (days, or any unit for plain numbers)
};

/// The most steps a timeline may span from its first to its last point (exclusive).
inline constexpr std::int64_t kMaxTimelineSteps = 200'000;

/// The step rule of a series. Position 0 is the first point; positions grow by 1 per step.
struct Timeline {
  TimelineKind kind = TimelineKind::Step;
  /// Month kinds: the day of the month of the first point (1..31).
  std::uint32_t day = 1;
  /// Month kinds: the month index 12 * year + month - 1 of the first point (a whole number);
  /// Step: the first point itself.
  double start = 0.0;
  /// Month kinds: the step in whole months (>= 1); Step: the smallest distance between two
  /// points (> 0).
  double step = 1.0;
  bool date1904 = false;
  /// The position of the last point (set by from_dates only).
  std::int64_t last_index = 0;

  /// The position of x, fractional between steps; nothing when x is no date of the system.
  [[nodiscard]] std::optional<double> step_of(double x) const noexcept;
  /// The point k steps after the last point; nothing when it has no serial.
  [[nodiscard]] std::optional<double> date_at(std::uint32_t k) const noexcept;
  /// step_of(x) - last_index, when finite.
  [[nodiscard]] std::optional<double> steps_after_last(double x) const noexcept;
  /// The timeline of points in any order (repeats allowed), with last_index set; nothing when
  /// no step is found, the span reaches kMaxTimelineSteps steps or more than 30 % of the
  /// positions hold no point.
  [[nodiscard]] static std::optional<Timeline> from_dates(std::span<const double> points,
                                                          bool date1904);
};

/// The timeline of sorted, distinct points (at least two); #NUM! when they follow no step.
[[nodiscard]] ArgResult<Timeline> detect_timeline(std::span<const double> points, bool date1904);

/// The optional arguments shared by the FORECAST.ETS functions.
struct EtsOptions {
  enum class Seasonality : std::uint8_t { Auto, None, Fixed };
  Seasonality seasonality = Seasonality::Auto;
  /// The period when seasonality is Fixed (2..8760).
  std::uint64_t period = 0;
  /// True: gaps are interpolated; false: gaps count as 0.
  bool data_completion = true;
  /// How several values on one position combine: 0 mean, 1 and 2 count, 3 largest,
  /// 4 median, 5 smallest, 6 sum.
  std::uint8_t aggregation = 0;
};

/// Argument positions of the optional arguments; kNoArgument for one the function lacks.
inline constexpr std::size_t kNoArgument = static_cast<std::size_t>(-1);

/// Reads the seasonality (when the function has it), data completion and aggregation
/// arguments; an error argument is returned as is, a value out of range is #NUM!.
[[nodiscard]] ArgResult<EtsOptions> parse_ets_options(std::span<const FunctionArg> args,
                                                      std::size_t seasonality_at,
                                                      std::size_t completion_at,
                                                      std::size_t aggregation_at);

/// A regular series: one value per position 0..N.
struct EtsSeries {
  std::vector<double> values;
  Timeline timeline;
  /// The step in timeline units: the step of a Step timeline, the mean days per step of a
  /// month timeline.
  double step_size = 0.0;
};

/// Pairs the cells of the values and timeline arguments, places them on their timeline,
/// combines points that share a position and completes the gaps. #N/A for cell counts that
/// differ, #VALUE! for a non-number where one is needed, #NUM! for too few points, no step,
/// a span of kMaxTimelineSteps steps or more, or more than 30 % gaps; error cells as they are.
[[nodiscard]] ArgResult<EtsSeries> build_ets_series(std::span<const FunctionArg> args,
                                                    const FunctionContext& ctx,
                                                    std::size_t values_at, std::size_t timeline_at,
                                                    const EtsOptions& options);

}  // namespace tabulon::functions
