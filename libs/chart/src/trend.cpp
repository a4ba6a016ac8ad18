// Trend lines: every fit but the moving average is one polynomial least-squares fit in a
// transformed domain, with X rescaled to [-1, 1] so that the normal equations stay well
// conditioned; the coefficients are mapped back to X for the equation text.
#include "trend.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "series_lines.hpp"

namespace tabulon::chart {

namespace {

using model::TrendlineKind;

// Fits trend lines, writes their equation and R-squared texts, and draws the parts inside the
// plot. draw_trendlines takes sample points from a fit or a moving average, normalises them, has
// clipped_runs cut them to the unit square, and maps the pieces to the screen. A fit carries two
// coefficient sets: the scaled ones for evaluating the curve, the unscaled ones for the text. A
// failed fit drops that line together with its texts.
constexpr std::uint32_t kMinPeriod = 2;
constexpr std::uint32_t kMaxPeriod = 255;
constexpr std::size_t kMaxDegree = 6;
constexpr double kPivotLimit = 1e-13;
constexpr double kMaxExtension = 1e9;
constexpr double kCoordinateLimit = 1e9;
constexpr int kSamples = 200;  // intervals; 201 samples
// Lines past the sixteenth are skipped, and their texts with them.
constexpr std::size_t kMaxLinesPerSeries = 16;

struct KindLabel {
  std::string operator()(const TrendlineKind::Linear&) const { return "Linear"; }
  std::string operator()(const TrendlineKind::Exponential&) const { return "Expon."; }
  std::string operator()(const TrendlineKind::Logarithmic&) const { return "Log."; }
  std::string operator()(const TrendlineKind::Polynomial&) const { return "Poly."; }
  std::string operator()(const TrendlineKind::Power&) const { return "Power"; }
  std::string operator()(const TrendlineKind::MovingAverage& m) const {
    // The same clamp as in moving_average_points, so the name matches the curve: a period of 1
    // reads as 2 in both.
    return std::to_string(std::clamp(m.period, kMinPeriod, kMaxPeriod)) + " per. Mov. Avg.";
  }
};

template <class K>
bool is(const TrendlineKind& kind) {
  return std::holds_alternative<K>(kind.kind);
}

bool log_x(const TrendlineKind& kind) { return is<TrendlineKind::Logarithmic>(kind) || is<TrendlineKind::Power>(kind); }
// A power curve takes both logs, since y = a * x^b becomes ln y = ln a + b ln x, a straight line.
bool log_y(const TrendlineKind& kind) { return is<TrendlineKind::Exponential>(kind) || is<TrendlineKind::Power>(kind); }

std::size_t degree_of(const TrendlineKind& kind) {
  if (const auto* poly = std::get_if<TrendlineKind::Polynomial>(&kind.kind)) {
    // An order of 1 becomes 2 and one of 9 becomes 6. The upper bound also keeps the powers array
    // in fit_trendline large enough.
    return std::clamp<std::size_t>(poly->order, 2, kMaxDegree);
  }
  return 1;
}

// Gives the constant term in the fitted domain. An exponential curve has e^b0 at x = 0, so an
// intercept of 1 becomes b0 = 0. Kinds that take ln x have no value at 0, so their intercept is
// ignored, as is an exponential one that is not positive; the fit then goes on with a free
// intercept.
std::optional<double> fixed_intercept(const model::Trendline& line) {
  if (!line.intercept) return std::nullopt;
  double b0 = 0;
  if (is<TrendlineKind::Linear>(line.kind) || is<TrendlineKind::Polynomial>(line.kind)) {
    b0 = *line.intercept;
  } else if (is<TrendlineKind::Exponential>(line.kind) && *line.intercept > 0) {
    b0 = std::log(*line.intercept);
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(b0)) return std::nullopt;
  return b0;
}

// Coefficients run from the lowest power up. For {1, 2, 3} at t = 2 the steps are 3, 3 * 2 + 2 =
// 8, 8 * 2 + 1 = 17.
double horner(const std::vector<double>& coefficients, double t) {
  double v = 0;
  for (auto it = coefficients.rbegin(); it != coefficients.rend(); ++it) v = v * t + *it;
  return v;
}

// Gaussian elimination with partial pivoting; among equal pivots the lowest row wins.
std::optional<std::vector<double>> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const std::size_t n = b.size();
  double largest = 0;
  for (const auto& row : a) {
    for (double v : row) {
      if (!std::isnan(v)) largest = std::max(largest, std::abs(v));
    }
  }
  if (!(largest > 0) || !std::isfinite(largest)) return std::nullopt;
  // The limit is relative to the largest entry, so the test does not depend on the size of the
  // numbers.
  const double limit = kPivotLimit * largest;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t pivot_row = i;
    for (std::size_t r = i + 1; r < n; ++r) {
      if (std::abs(a[r][i]) >= std::abs(a[pivot_row][i])) pivot_row = r;
    }
    std::swap(a[i], a[pivot_row]);
    // The right-hand side must follow its row, or the equations would be mixed up.
    std::swap(b[i], b[pivot_row]);
    const double pivot = a[i][i];
    // A tiny pivot means the equations do not determine every unknown, as with a quadratic through
    // three points that have only two different X values.
    if (!std::isfinite(pivot) || std::abs(pivot) <= limit) return std::nullopt;
    for (std::size_t r = i + 1; r < n; ++r) {
      const double f = a[r][i] / pivot;
      for (std::size_t k = i; k < n; ++k) a[r][k] -= a[i][k] * f;
      b[r] -= f * b[i];
    }
  }
  std::vector<double> x(n);
  // Runs from the last row up, because each row needs the unknowns after it.
  for (std::size_t i = n; i-- > 0;) {
    double sum = 0;
    for (std::size_t k = i + 1; k < n; ++k) sum += a[i][k] * x[k];
    x[i] = (b[i] - sum) / a[i][i];
    if (!std::isfinite(x[i])) return std::nullopt;
  }
  return x;
}

// The polynomial in t = (X - centre) / scale written in powers of X: each a_j t^j expands
// binomially, C(j, k) kept as a running product over k.
std::optional<std::vector<double>> unscaled(const std::vector<double>& a, double centre, double scale) {
  const std::size_t d = a.size();
  std::vector<double> out(d, 0);
  for (std::size_t j = 0; j < d; ++j) {
    // For a = {1, 2}, centre 3 and scale 2, the term 2t becomes X - 3, and adding 1 gives {-2, 1},
    // that is X - 2.
    const double aj = a[j] / std::pow(scale, static_cast<double>(j));
    double binomial = 1;
    for (std::size_t k = 0; k <= j; ++k) {
      // std::pow(0, 0) is 1, so a centre of 0 works too and leaves just the division by powers of
      // the scale.
      out[k] += aj * binomial * std::pow(-centre, static_cast<double>(j - k));
      binomial = binomial * static_cast<double>(j - k) / static_cast<double>(k + 1);
    }
  }
  for (double v : out) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  return out;
}

std::string strip_zeros(std::string text) {
  // Without this test "100" would lose its zeros and become "1". "2.5000" gives "2.5" and "3.0000"
  // gives "3".
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

const char* power_suffix(std::size_t power) {
  static constexpr std::array<const char*, 7> kSuffixes = {"", "x", "x\u00B2", "x\u00B3", "x\u2074", "x\u2075", "x\u2076"};
  return power < kSuffixes.size() ? kSuffixes[power] : "x";
}

struct Term {
  double coefficient;
  const char* suffix;
};

std::string term_list(const std::vector<Term>& terms) {
  std::string out = "y = ";
  bool written = false;
  for (const Term& term : terms) {
    // The sign is written separately as an operator, so only the magnitude is formatted.
    const std::string number = trend_number_text(std::abs(term.coefficient));
    // Only an exact zero prints as "0", because trend_number_text gives tiny values an exponent.
    if (number == "0") continue;
    const bool negative = term.coefficient < 0;
    if (written) {
      out += negative ? " - " : " + ";
    } else if (negative) {
      out += '-';
    }
    // A factor that prints as 1 is left out before a suffix but kept for the constant: 1 and -1
    // give "y = x - 1".
    if (!(number == "1" && *term.suffix != '\0')) out += number;
    out += term.suffix;
    written = true;
  }
  return written ? out : "y = 0";
}

// Negative, zero, NaN and infinite extensions all count as none.
double extension(double v) { return v > 0 && std::isfinite(v) ? std::min(v, kMaxExtension) : 0; }

// The part of segment p0..p1 inside the unit square as entry and exit parameters.
std::optional<std::pair<double, double>> clip_segment(DataPoint p0, DataPoint p1) {
  double t0 = 0, t1 = 1;
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  // Each pair (p, q) stands for one edge, and a point at t is inside it when p * t <= q. From (-1,
  // 0.5) to (1, 0.5) the left edge gives -1 / -2 = 0.5 and the right one 2 / 2 = 1, so the part
  // from 0.5 to 1 remains.
  const std::array<std::pair<double, double>, 4> edges = {{{-dx, p0.x}, {dx, 1 - p0.x}, {-dy, p0.y}, {dy, 1 - p0.y}}};
  for (const auto& [p, q] : edges) {
    // The segment is parallel to this edge: it lies wholly outside, or the edge sets no limit.
    if (p == 0) {
      if (q < 0) return std::nullopt;
      continue;
    }
    const double r = q / p;
    // A negative p means the segment is entering across this edge, a positive one that it is
    // leaving.
    if (p < 0) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
    if (t0 > t1) return std::nullopt;
  }
  return std::pair{t0, t1};
}

// The samples cut into polylines that stay inside the unit square.
std::vector<std::vector<DataPoint>> clipped_runs(const std::vector<std::optional<DataPoint>>& samples) {
  std::vector<std::vector<DataPoint>> runs;
  std::vector<DataPoint> current;
  const auto end_run = [&] {
    if (current.size() >= 2) runs.push_back(std::move(current));
    // A run of one point is discarded here, and a moved-from vector becomes usable again.
    current.clear();
  };
  const auto finite = [](const DataPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  const auto bounded = [](DataPoint p) {
    // Keeps the differences in clip_segment finite even when samples are close to the largest
    // double.
    return DataPoint{std::clamp(p.x, -kCoordinateLimit, kCoordinateLimit), std::clamp(p.y, -kCoordinateLimit, kCoordinateLimit)};
  };
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    if (!samples[i] || !samples[i + 1] || !finite(*samples[i]) || !finite(*samples[i + 1])) {
      end_run();
      continue;
    }
    const DataPoint p0 = bounded(*samples[i]), p1 = bounded(*samples[i + 1]);
    const auto clip = clip_segment(p0, p1);
    if (!clip) {
      end_run();
      continue;
    }
    const auto at = [&](double t) { return DataPoint{p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)}; };
    // An entry after 0 means the segment starts outside, so a new run begins at the border.
    // Otherwise p0 is inside, and if a run is open it already ends with p0.
    if (clip->first > 0) {
      end_run();
      current.push_back(at(clip->first));
    } else if (current.empty()) {
      current.push_back(p0);
    }
    // An end inside the square is pushed as it is rather than recomputed, so the next segment
    // continues from the same point.
    current.push_back(clip->second < 1 ? at(clip->second) : p1);
    if (clip->second < 1) end_run();
  }
  end_run();
  return runs;
}

}  // namespace

std::optional<TrendFit> fit_trendline(const model::Trendline& line, std::span<const DataPoint> points) {
  const TrendlineKind& kind = line.kind;
  if (is<TrendlineKind::MovingAverage>(kind)) return std::nullopt;
  const std::size_t degree = degree_of(kind);
  std::vector<DataPoint> usable;
  for (const DataPoint& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    // Points without a logarithm are left out and the rest are still fitted. The drawn X range in
    // draw_trendlines does include them.
    if (log_x(kind) && !(p.x > 0)) continue;
    if (log_y(kind) && !(p.y > 0)) continue;
    usable.push_back({log_x(kind) ? std::log(p.x) : p.x, log_y(kind) ? std::log(p.y) : p.y});
  }
  const std::size_t n = usable.size();
  // A polynomial of degree 2 needs three usable points, also when the intercept is fixed.
  if (n < 2 || n <= degree) return std::nullopt;

  const std::optional<double> b0 = fixed_intercept(line);
  TrendFit fit;
  fit.kind = kind;
  // A fixed intercept is the value at X = 0, so X may be shifted to its mean only when the
  // intercept is free.
  if (!b0) {
    double sum = 0;
    for (const DataPoint& p : usable) sum += p.x;
    fit.centre = sum / static_cast<double>(n);
  }
  double scale = 0;
  for (const DataPoint& p : usable) {
    const double d = std::abs(p.x - fit.centre);
    if (!std::isnan(d)) scale = std::max(scale, d);
  }
  // The scale is 0 when every X equals the centre; no slope can be found then, and dividing by it
  // would fail.
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
  fit.scale = scale;

  // A fixed intercept removes the unknown for power 0: degree 2 then solves only for t and t^2,
  // against y - b0.
  const std::size_t first_power = b0 ? 1 : 0;
  const std::size_t unknowns = degree + 1 - first_power;
  const double y0 = b0.value_or(0);
  std::vector<std::vector<double>> matrix(unknowns, std::vector<double>(unknowns, 0));
  std::vector<double> rhs(unknowns, 0);
  for (const DataPoint& p : usable) {
    const double t = (p.x - fit.centre) / scale;
    std::array<double, kMaxDegree + 1> powers{};
    for (std::size_t j = 0; j < unknowns; ++j) powers[j] = std::pow(t, static_cast<double>(j + first_power));
    for (std::size_t j = 0; j < unknowns; ++j) {
      // Normal equations: entry (j, l) sums the products of the two powers over all points, so the
      // matrix size depends on the degree and not on the point count.
      for (std::size_t l = 0; l < unknowns; ++l) matrix[j][l] += powers[j] * powers[l];
      rhs[j] += powers[j] * (p.y - y0);
    }
  }
  const auto solved = solve(std::move(matrix), std::move(rhs));
  if (!solved) return std::nullopt;
  fit.scaled_coefficients.assign(degree + 1, 0);
  if (b0) fit.scaled_coefficients[0] = *b0;
  // The solved values go after the slot that holds the fixed intercept, if there is one.
  std::copy(solved->begin(), solved->end(), fit.scaled_coefficients.begin() + static_cast<std::ptrdiff_t>(first_power));
  auto coefficients = unscaled(fit.scaled_coefficients, fit.centre, scale);
  if (!coefficients) return std::nullopt;
  fit.coefficients = std::move(*coefficients);

  double mean_y = 0;
  for (const DataPoint& p : usable) mean_y += p.y;
  mean_y /= static_cast<double>(n);
  // With a fixed intercept, deviations are measured from that intercept instead of the mean. For
  // the logarithmic kinds both sums use the transformed values.
  const double reference = b0 ? *b0 : mean_y;
  double sse = 0, sst = 0;
  for (const DataPoint& p : usable) {
    const double e = p.y - horner(fit.scaled_coefficients, (p.x - fit.centre) / scale);
    sse += e * e;
    sst += (p.y - reference) * (p.y - reference);
  }
  // When all y equal the reference, sst is 0 and no R-squared is assigned.
  if (std::isfinite(sse) && sst > 0 && std::isfinite(sst)) fit.r_squared = 1 - sse / sst;
  return fit;
}

std::optional<double> trend_value(const TrendFit& fit, double x) {
  double big_x = x;
  if (log_x(fit.kind)) {
    if (!(x > 0)) return std::nullopt;
    big_x = std::log(x);
  }
  // The scaled coefficients hold only for the centre and scale of the same fit.
  double v = horner(fit.scaled_coefficients, (big_x - fit.centre) / fit.scale);
  if (log_y(fit.kind)) v = std::exp(v);
  // An exponential that overflows gives no value, which later becomes a break in the curve.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::vector<DataPoint> moving_average_points(std::span<const DataPoint> points, std::uint32_t period) {
  const std::size_t p = std::clamp(period, kMinPeriod, kMaxPeriod);
  std::vector<DataPoint> kept;
  for (const DataPoint& point : points) {
    // Removed before the windows are formed, so a window reaches across a missing point.
    if (std::isfinite(point.x) && std::isfinite(point.y)) kept.push_back(point);
  }
  std::vector<DataPoint> out;
  if (kept.size() < p) return out;
  out.reserve(kept.size() - p + 1);
  // Windows follow the input order. Five points with period 3 give three averages, each at the X
  // of its window's last point; y of 1, 2, 3 gives 2 at the third X.
  for (std::size_t end = p; end <= kept.size(); ++end) {
    double sum = 0;
    for (std::size_t i = end - p; i < end; ++i) sum += kept[i].y;
    out.push_back({kept[end - 1].x, sum / static_cast<double>(p)});
  }
  return out;
}

std::string trend_number_text(double v) {
  if (!std::isfinite(v)) return "#NUM!";
  if (v == 0) return "0";
  char buffer[64];
  const double magnitude = std::abs(v);
  // Outside this range four decimals would lose small values or print very long ones: 0.00001234
  // becomes "1.234E-05".
  if (magnitude >= 1e-4 && magnitude < 1e11) {
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    return strip_zeros(buffer);
  }
  std::snprintf(buffer, sizeof buffer, "%.4e", v);
  const std::string text = buffer;
  const std::size_t e = text.find('e');
  std::string out = strip_zeros(text.substr(0, e));
  // The exponent is parsed and written again, with an explicit sign and at least two digits.
  const int exponent = std::stoi(text.substr(e + 1));
  std::snprintf(buffer, sizeof buffer, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + buffer;
}

std::string trend_equation_text(const TrendFit& fit) {
  const auto coefficient = [&](std::size_t k) { return k < fit.coefficients.size() ? fit.coefficients[k] : 0.0; };
  if (is<TrendlineKind::Exponential>(fit.kind)) {
    // The fit was made on ln y, so coefficient 0 is the logarithm of the factor: 0 prints as 1.
    return "y = " + trend_number_text(std::exp(coefficient(0))) + "e^(" + trend_number_text(coefficient(1)) + "x)";
  }
  if (is<TrendlineKind::Power>(fit.kind)) {
    return "y = " + trend_number_text(std::exp(coefficient(0))) + "x^" + trend_number_text(coefficient(1));
  }
  if (is<TrendlineKind::Logarithmic>(fit.kind)) return term_list({{coefficient(1), "ln(x)"}, {coefficient(0), ""}});
  std::vector<Term> terms;
  // Highest power first: coefficients {-2, 1} read "y = x - 2".
  for (std::size_t k = fit.coefficients.size(); k-- > 0;) terms.push_back({fit.coefficients[k], power_suffix(k)});
  return term_list(terms);
}

std::string trend_r_squared_text(std::optional<double> r_squared) {
  return "R\u00B2 = " + (r_squared ? trend_number_text(*r_squared) : std::string("#N/A"));
}

bool draws_trendlines(model::ChartKind kind) noexcept {
  using model::ChartKind;
  switch (kind) {
    case ChartKind::ColumnClustered:
    case ChartKind::BarClustered:
    case ChartKind::Line:
    case ChartKind::LineMarkers:
    case ChartKind::Area:
    case ChartKind::Scatter:
    case ChartKind::ScatterLines:
    case ChartKind::Bubble:
      return true;
    // A kind not listed above gets no trend lines, so a new one has to be added here to have them.
    default:
      return false;
  }
}

std::string trend_legend_name(const TrendlineKind& kind, std::string_view series_name) {
  std::string name = std::visit(KindLabel{}, kind.kind);
  name += " (";
  name += series_name;
  name += ')';
  return name;
}

void draw_trendlines(Scene& scene, std::span<const TrendlineData> lines, std::span<const DataPoint> points,
                     const TrendNormaliser& normalise, const TrendMapper& map, std::vector<std::string>& texts) {
  if (points.empty()) return;
  double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin;
  for (const DataPoint& p : points) {
    if (std::isnan(p.x)) continue;
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
  }
  for (const TrendlineData& data : lines.first(std::min(lines.size(), kMaxLinesPerSeries))) {
    const model::Trendline& line = data.line;
    std::vector<std::optional<DataPoint>> samples;
    if (const auto* average = std::get_if<TrendlineKind::MovingAverage>(&line.kind.kind)) {
      for (const DataPoint& p : moving_average_points(points, average->period)) samples.emplace_back(normalise(p));
    } else {
      const auto fit = fit_trendline(line, points);
      // Leaves before any text is added, so no equation appears without its fit.
      if (!fit) continue;
      if (line.display_equation) texts.push_back(trend_equation_text(*fit));
      if (line.display_r_squared) texts.push_back(trend_r_squared_text(fit->r_squared));
      const double lo = xmin - extension(line.backward), hi = xmax + extension(line.forward);
      samples.reserve(kSamples + 1);
      for (int i = 0; i <= kSamples; ++i) {
        // Includes both ends: data from 0 to 10 with 2 forward is sampled from 0 to 12 in steps of
        // 0.06.
        const double x = lo + (i * (hi - lo)) / kSamples;
        const auto y = trend_value(*fit, x);
        // A missing value keeps its place as nullopt, so clipped_runs breaks the curve there
        // instead of bridging it. This happens when a logarithmic curve is extended back to x <=
        // 0.
        samples.push_back(y ? std::optional(normalise({x, *y})) : std::nullopt);
      }
    }
    float width = line.width && std::isfinite(*line.width) ? *line.width : 1.5F;
    width = std::clamp(width, 0.25F, 12.0F);
    // Only an explicit solid style gives a solid line; an unset style is dashed.
    const bool dashed = !(line.dash && *line.dash == model::LineDash::Solid);
    for (const auto& run : clipped_runs(samples)) {
      std::vector<Point> mapped;
      mapped.reserve(run.size());
      for (const DataPoint& p : run) mapped.push_back(map(p.x, p.y));
      // Thinning follows the mapping because decimate_points works in columns one screen unit
      // wide; unit-square points would nearly all share one.
      mapped = decimate_points(std::move(mapped), kLinePointLimit);
      if (mapped.size() > 1) scene.emplace_back(Polyline{std::move(mapped), data.color, width, dashed});
    }
  }
}

}  // namespace tabulon::chart
