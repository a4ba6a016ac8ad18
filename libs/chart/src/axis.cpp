// Nice axis scales, tick values and label texts.
#include "axis.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/numfmt/format_value.hpp"

namespace tabulon::chart {

namespace {

// Turns a data range into a rounded axis: nice_axis_scale picks the ends and the step,
// axis_tick_values walks the scale in whole steps, and axis_label_text writes a tick with the
// decimals that the step calls for. They share nothing but the scale and format values passed
// between them, so the labels must be given the step of the same scale. Range ends and label
// values go through sanitise first, so NaN and infinities count as 0 and huge numbers are clamped
// to 1e300 either way.
constexpr double kMaxMagnitude = 1e300;
constexpr double kTolerance = 1e-9;
constexpr int kMostSteps = 8;
constexpr std::int64_t kMostTickIntervals = 50;
constexpr std::size_t kMaxLabelChars = 40;
constexpr double kFixedBelow = 1e11;
constexpr int kMaxDecimals = 10;
constexpr AxisScale kFallback{0, 1, 0.2};

double sanitise(double v) noexcept { return std::isfinite(v) ? std::clamp(v, -kMaxMagnitude, kMaxMagnitude) : 0.0; }
bool positive_finite(double v) noexcept { return std::isfinite(v) && v > 0; }

// How many steps of `s` cover lo..hi once both are rounded outwards to multiples of it.
double steps_needed(double lo, double hi, double s) noexcept {
  // The tolerance absorbs division error: 0.3 / 0.1 comes out just under 3, and a plain floor
  // would give 2 and count one step too many.
  return std::ceil(hi / s - kTolerance) - std::floor(lo / s + kTolerance);
}

std::string fixed_text(double value, int decimals) {
  char buf[512];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return core::format_general_number(value);
  std::string text(buf, end);
  // Skips the sign so that a value rounded away, such as "-0.00", is shown as "0".
  const std::string_view digits = std::string_view(text).substr(text.find_first_not_of('-'));
  if (digits.find_first_not_of("0.") == std::string_view::npos) return "0";
  return text;
}

std::string first_chars(std::string text, std::size_t count) {
  std::size_t pos = 0;
  // Advances by whole code points, so the cut does not fall inside a UTF-8 sequence.
  for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) (void)core::decode_utf8(text, pos);
  text.resize(pos);
  return text;
}

}  // namespace

AxisScale nice_axis_scale(double a, double b, bool force_zero) {
  a = sanitise(a);
  b = sanitise(b);
  double lo = std::min(a, b);
  double hi = std::max(a, b);
  if (force_zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  } else {
    // A range near zero starts (or ends) at zero; one close to itself keeps its own ends.
    if (lo > 0 && (a == b || (5 * hi) / 6 > lo)) lo = 0;
    if (hi < 0 && (lo == hi || (5 * lo) / 6 < hi)) hi = 0;
  }
  // Equal ends get this far only when both are 0, since another single value has been stretched to
  // reach zero.
  if (lo == hi) return kFallback;
  // Padding goes away from zero only, so a bound at zero or a kept positive minimum stays.
  const double pad = (hi - lo) * 0.05;
  const double plo = lo < 0 ? lo - pad : lo;
  const double phi = hi > 0 ? hi + pad : hi;
  const double span = phi - plo;
  if (!positive_finite(span)) return kFallback;
  // Candidates rise through 1, 2 and 5 times each power of ten, so the first that fits is the
  // smallest. For 3..97 the padded range is 0..101.85: step 10 needs 11 steps, 20 needs 6, giving
  // {0, 120, 20}.
  const double e = std::floor(std::log10(span * 0.125));
  double step = span;
  bool found = false;
  for (int k = -1; k <= 2 && !found; ++k) {
    const double power = std::pow(10.0, e + k);
    for (const double s : {power, power + power, power * 5.0}) {
      // A tiny span can underflow the power to 0, which must not reach the division; if nothing
      // fits, the step stays the whole span.
      if (!positive_finite(s)) continue;
      if (steps_needed(plo, phi, s) <= kMostSteps) {
        step = s;
        found = true;
        break;
      }
    }
  }
  double min = std::floor(plo / step + kTolerance) * step;
  double max = std::ceil(phi / step - kTolerance) * step;
  if (std::abs(min) < step * kTolerance) min = 0;
  if (std::abs(max) < step * kTolerance) max = 0;
  if (std::isfinite(min) && std::isfinite(max) && min < max) return {min, max, step};
  return {plo, phi, span};
}

std::vector<double> axis_tick_values(const AxisScale& scale) {
  const double span = scale.max - scale.min;
  if (!std::isfinite(span) || !positive_finite(scale.step) || span <= 0) return {scale.min};
  const double intervals = std::round(span / scale.step);
  std::int64_t n = 0;
  // Compared as doubles first, because casting a quotient beyond the int64 range would be
  // undefined.
  if (intervals >= static_cast<double>(kMostTickIntervals)) {
    n = kMostTickIntervals;
  } else if (intervals >= 1) {
    n = static_cast<std::int64_t>(intervals);
  }
  n = std::clamp<std::int64_t>(n, 1, kMostTickIntervals);
  std::vector<double> ticks;
  ticks.reserve(static_cast<std::size_t>(n) + 1);
  for (std::int64_t i = 0; i <= n; ++i) {
    double tick = std::round((scale.min + static_cast<double>(i) * scale.step) / scale.step) * scale.step;
    if (std::abs(tick) < scale.step * kTolerance) tick = 0;
    ticks.push_back(tick);
  }
  return ticks;
}

AxisNumberFormat axis_number_format(std::string_view code) {
  code = core::trim_white_space(code);
  const bool general = code.empty() || core::eq_ignore_ascii_case(code, "general");
  return {numfmt::cached_number_format(general ? std::string_view("General") : code), general};
}

std::string axis_label_text(const AxisNumberFormat& format, double value, std::optional<double> step) {
  value = sanitise(value);
  const bool has_step = step && *step > 0;
  if (has_step && std::abs(value / *step) < kTolerance) value = 0;
  if (format.general) {
    if (value == 0) return "0";
    const double magnitude = std::abs(value);
    if (has_step && std::isfinite(*step) && magnitude >= kTolerance && magnitude < kFixedBelow) {
      // A step of 0.05 has a log10 of about -1.3, floored to -2, so labels get 2 decimals; a step
      // of 20 gives -1, clamped to 0.
      const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(*step))), 0, kMaxDecimals);
      return fixed_text(value, decimals);
    }
    return core::format_general_number(value);
  }
  // Only this path dereferences the format pointer, so a non-general format must have it set.
  std::string text = numfmt::format_value(core::Value::number(value), *format.format, false).text;
  return first_chars(std::move(text), kMaxLabelChars);
}

}  // namespace tabulon::chart
