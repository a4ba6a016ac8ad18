// Sparklines: a line, columns or win/loss bars filling a cell's box, without axes or labels.
#include "tabulon/chart/sparkline.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene_ops.hpp"

namespace tabulon::chart {

namespace {

// Maps a row of optional numbers to scene items inside a width x height box. sparkline_geometry
// checks the box, copies the values with non-finite ones turned into gaps, and finds their bounds
// in the same pass. It then lets add_line or add_bars place them by index and clips the result.
// Gaps keep their position in the copy, so later values do not shift. Both helpers count on a
// non-empty copy and finite bounds.
constexpr std::size_t kMaxValues = 100'000;
// Bounds within 1e300 keep hi - lo finite, at most 2e300.
constexpr double kSparklineValueLimit = 1e300;
constexpr float kMinSide = 1, kMaxSide = 1'000'000;
constexpr Rgba kNegative{214, 79, 69, 255};
constexpr std::size_t kMaxRun = 4'000;

void add_bars(Scene& out, model::SparklineKind kind, const std::vector<std::optional<double>>& values, double lo_value,
              double hi_value, Rgba color, float pad, float inner_width, float inner_height) {
  const float bottom = pad + inner_height;
  const float slot = inner_width / static_cast<float>(values.size());
  // On crowded rows the minimum exceeds the slot: a slot of 0.1 gives a bar of 0.25 and an offset
  // of -0.075, so bars overlap but stay centred.
  const float bar = std::max(0.8F * slot, 0.25F);
  const float offset = (slot - bar) / 2;
  const bool win_loss = kind == model::SparklineKind::WinLoss;
  // Columns widen the range to include zero, so the baseline lies within it: values 3 to 8 use 0
  // to 8. Win/loss fixes -1 to 1, which puts the baseline at mid-height.
  const double lo = win_loss ? -1 : std::min(lo_value, 0.0);
  const double hi = win_loss ? 1 : std::max(hi_value, 0.0);
  const double range = hi - lo;
  const auto y_of = [&](double v) {
    // The range is 0 when all columns are zero; they then sit on the bottom edge.
    return range > 0 ? bottom - inner_height * static_cast<float>((v - lo) / range) : bottom;
  };
  const float base = y_of(0);
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!values[k]) continue;
    double v = *values[k];
    if (win_loss) {
      // A zero is neither win nor loss and draws nothing, while in a column chart it still gets a
      // bar 0.5 high.
      if (v == 0) continue;
      v = v > 0 ? 1 : -1;
    }
    const float y = y_of(v);
    out.emplace_back(Rect{std::nullopt, pad + static_cast<float>(k) * slot + offset, std::min(y, base), bar,
                          std::max(std::abs(y - base), 0.5F), 0, v < 0 ? kNegative : color});
  }
}

void add_line(Scene& out, const std::vector<std::optional<double>>& values, double lo, double hi, Rgba color,
              bool markers, float pad, float inner_width, float inner_height, float height) {
  const std::size_t n = values.size();
  const float bottom = pad + inner_height;
  const double range = hi - lo;
  const auto point = [&](std::size_t k) {
    // A single value is centred, which also avoids dividing by zero; equal values run at
    // mid-height.
    const double fx = n == 1 ? 0.5 : static_cast<double>(k) / static_cast<double>(n - 1);
    const double fy = range > 0 ? (*values[k] - lo) / range : 0.5;
    return Point{static_cast<float>(pad + inner_width * fx), static_cast<float>(bottom - inner_height * fy)};
  };
  std::vector<std::size_t> run;
  run.reserve(n);
  const auto close_run = [&] {
    if (run.size() >= 2) {
      // Runs up to 4000 points stay whole. One of 10000 gets stride 6 and keeps 1667.
      const std::size_t stride = run.size() > kMaxRun ? run.size() / 2000 + 1 : 1;
      Polyline line{{}, color, 1.25F, false};
      line.points.reserve(run.size() / stride + 1);
      for (std::size_t i = 0; i < run.size(); i += stride) line.points.push_back(point(run[i]));
      out.emplace_back(std::move(line));
    }
    run.clear();
  };
  for (std::size_t k = 0; k < n; ++k) {
    if (values[k]) {
      run.push_back(k);
    } else {
      close_run();
    }
  }
  close_run();

  // A lone value cannot form a line, so it gets a dot even without markers.
  if (!markers && n != 1) return;
  // Keeps markers below 1000: 999 positions use stride 1, 1200 use stride 2 and give at most 600.
  const std::size_t stride = std::max<std::size_t>(n / 500, 1);
  const float radius = std::clamp(0.08F * height, 1.0F, 3.0F);
  for (std::size_t k = 0; k < n; k += stride) {
    if (!values[k]) continue;
    const Point p = point(k);
    out.emplace_back(Circle{std::nullopt, p.x, p.y, radius, color});
  }
}

}  // namespace

Scene sparkline_geometry(model::SparklineKind kind, std::span<const std::optional<double>> values, Rgba color,
                         bool markers, float width, float height) {
  const auto accepted = [](float side) { return std::isfinite(side) && side >= kMinSide && side <= kMaxSide; };
  if (!accepted(width) || !accepted(height)) return {};
  std::vector<std::optional<double>> numbers;
  numbers.reserve(std::min(values.size(), kMaxValues));
  bool any = false;
  double lo = 0, hi = 0;
  for (std::size_t i = 0; i < values.size() && i < kMaxValues; ++i) {
    std::optional<double> v = values[i];
    if (v && std::isfinite(*v)) {
      // A huge finite value is pulled to the limit and still drawn, whereas an infinity or NaN
      // becomes a gap.
      v = std::clamp(*v, -kSparklineValueLimit, kSparklineValueLimit);
      // The first finite value seeds both bounds; otherwise the initial 0 would count as data.
      lo = any ? std::min(lo, *v) : *v;
      hi = any ? std::max(hi, *v) : *v;
      any = true;
    } else {
      v.reset();
    }
    numbers.push_back(v);
  }
  if (!any) return {};

  const float pad = std::clamp(0.1F * height, 0.5F, 2.0F);
  // The padding can use up a small box: width 4 with padding 2 leaves 0, raised to 0.5.
  const float inner_width = std::max(width - 2 * pad, 0.5F);
  const float inner_height = std::max(height - 2 * pad, 0.5F);
  Scene out;
  out.reserve(kind == model::SparklineKind::Line ? 1 : numbers.size());
  if (kind == model::SparklineKind::Line) {
    add_line(out, numbers, lo, hi, color, markers, pad, inner_width, inner_height, height);
  } else {
    add_bars(out, kind, numbers, lo, hi, color, pad, inner_width, inner_height);
  }
  return clip_items(std::move(out), width, height);
}

}  // namespace tabulon::chart
