// The exponential-smoothing model of the FORECAST.ETS functions.
//
// One-step recursion, for t = 0 .. n - 1 with j = t mod m:
//   f = l + b + s[j];  e = y[t] - f;  s[j] += gamma e;  l += b + alpha e;  b += alpha beta e.
// The parameters minimise the sum of e^2: the best point of a 5-value grid starts a
// Nelder-Mead simplex search kept inside [0, 1].
#include "forecast_ets.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numeric>

namespace tabulon::functions::stat {
namespace {

constexpr double kGrid[] = {0.05, 0.25, 0.5, 0.75, 0.95};
constexpr std::uint64_t kMaxPeriod = 8760;
constexpr int kMaxSimplexIterations = 400;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Line {
  double intercept = 0.0;
  double slope = 0.0;
};

// The least-squares line through (x(i), z(i)), i = 0 .. count - 1; slope 0 without spread.
template <class X, class Z>
Line line_through(std::size_t count, X x, Z z) {
  if (count == 0) return {};
  double sx = -0.0;
  double sz = -0.0;
  for (std::size_t i = 0; i < count; ++i) {
    sx += x(i);
    sz += z(i);
  }
  const double n = static_cast<double>(count);
  const double mx = sx / n;
  const double mz = sz / n;
  double sxz = 0.0;
  double sxx = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    sxz += (x(i) - mx) * (z(i) - mz);
    sxx += (x(i) - mx) * (x(i) - mx);
  }
  const double slope = sxx > 0.0 ? sxz / sxx : 0.0;
  return {mz - slope * mx, slope};
}

struct Params {
  double alpha = 0.5;
  double beta = 0.1;  // the share beta* of alpha by which the trend is corrected
  double gamma = 0.1;
};

struct InitialStates {
  std::vector<double> season;
  double level = 0.0;
  double trend = 0.0;
};

// Runs the recursion; `each` sees every one-step error. Gives the sum of squared errors and
// leaves the final states in `states`.
template <class Each>
double run(std::span<const double> y, InitialStates& states, const Params& p, Each each) {
  const std::size_t m = states.season.size();
  const double ab = p.alpha * p.beta;
  double l = states.level;
  double b = states.trend;
  double sse = 0.0;
  std::size_t j = 0;
  for (const double value : y) {
    const double s = m > 0 ? states.season[j] : 0.0;
    const double e = value - (l + b + s);
    if (m > 0) {
      states.season[j] = s + p.gamma * e;
      if (++j == m) j = 0;
    }
    l = l + b + p.alpha * e;
    b = b + ab * e;
    sse += e * e;
    each(e);
  }
  states.level = l;
  states.trend = b;
  return sse;
}

double sse_of(std::span<const double> y, const InitialStates& initial, const Params& p) {
  InitialStates states = initial;
  const double sse = run(y, states, p, [](double) {});
  return std::isfinite(sse) ? sse : kInfinity;
}

std::vector<double> initial_season(std::span<const double> y, std::size_t m) {
  const std::size_t n = y.size();
  std::vector<double> s(m, 0.0);
  std::vector<double> sums(m, -0.0);
  std::vector<double> counts(m, 0.0);
  if (n >= 2 * m) {
    // Classical decomposition over the first min(4m, n) values: each value less its centred
    // moving average, averaged by phase.
    const std::size_t count = std::min(4 * m, n);
    std::vector<double> c(count + 1, 0.0);
    for (std::size_t i = 1; i <= count; ++i) c[i] = c[i - 1] + y[i - 1];
    const std::size_t h = m / 2;
    const double md = static_cast<double>(m);
    for (std::size_t k = h; k + h < count; ++k) {
      const double ma = m % 2 == 1 ? (c[k + h + 1] - c[k - h]) / md
                                   : ((c[k + h] - c[k - h + 1]) + 0.5 * (y[k - h] + y[k + h])) / md;
      sums[k % m] += y[k] - ma;
      counts[k % m] += 1.0;
    }
  } else {
    const Line line = line_through(
        n, [](std::size_t i) { return static_cast<double>(i); },
        [&](std::size_t i) { return y[i]; });
    for (std::size_t i = 0; i < n; ++i) {
      sums[i % m] += y[i] - (line.intercept + line.slope * static_cast<double>(i));
      counts[i % m] += 1.0;
    }
  }
  for (std::size_t j = 0; j < m; ++j) s[j] = counts[j] > 0.0 ? sums[j] / counts[j] : 0.0;
  double total = -0.0;
  for (double v : s) total += v;
  const double mean = total / static_cast<double>(m);
  for (double& v : s) v -= mean;
  return s;
}

InitialStates initial_states(std::span<const double> y, std::size_t m) {
  InitialStates states;
  if (m > 0) states.season = initial_season(y, m);
  const std::size_t k = std::min<std::size_t>(y.size(), 10);
  const Line line = line_through(
      k, [](std::size_t j) { return static_cast<double>(j + 1); },
      [&](std::size_t j) { return y[j] - (m > 0 ? states.season[j % m] : 0.0); });
  states.level = line.intercept;
  states.trend = line.slope;
  return states;
}

// Two doubles in one vector register (GCC's vector extension; SSE2 on every x86-64).
typedef double Pair __attribute__((vector_size(16)));

// The dot product of a[0, count) and b[0, count) in eight lanes (four pairs) that pipeline
// instead of one chain of additions.
double dot_lanes(const double* a, const double* b, std::size_t count) {
  auto load = [](const double* p) {
    Pair x;
    std::memcpy(&x, p, sizeof x);
    return x;
  };
  Pair s0 = {0, 0}, s1 = {0, 0}, s2 = {0, 0}, s3 = {0, 0};
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    s0 += load(a + i) * load(b + i);
    s1 += load(a + i + 2) * load(b + i + 2);
    s2 += load(a + i + 4) * load(b + i + 4);
    s3 += load(a + i + 6) * load(b + i + 6);
  }
  double tail = 0.0;
  for (; i < count; ++i) tail += a[i] * b[i];
  const Pair sum = (s0 + s1) + (s2 + s3);
  return (sum[0] + sum[1]) + tail;
}

// sums[lag] = the sum of r[i] r[i + lag] for lag = 1 .. top: the quadratic part of period
// detection. It walks r in blocks and takes every lag per block, so the stretch of r that a
// block meets stays in cache instead of streaming the whole series once per lag.
std::vector<double> lagged_sums(const std::vector<double>& r, std::size_t top) {
  constexpr std::size_t kBlock = 2048;
  const std::size_t n = r.size();
  std::vector<double> sums(top + 1, 0.0);
  for (std::size_t start = 0; start < n; start += kBlock) {
    const std::size_t end = std::min(start + kBlock, n);
    for (std::size_t lag = 1; lag <= top && start + lag < n; ++lag) {
      const std::size_t stop = std::min(end, n - lag);
      sums[lag] += dot_lanes(r.data() + start, r.data() + start + lag, stop - start);
    }
  }
  return sums;
}

using Vertex = std::array<double, 3>;

Vertex clamped(Vertex x) {
  for (double& c : x) c = std::clamp(c, 0.0, 1.0);
  return x;
}

Params params_of(const Vertex& x) { return {x[0], x[1], x[2]}; }

// Nelder-Mead over (alpha, beta*) and, with a season, gamma; every point clamped to [0, 1].
Params simplex_search(std::span<const double> y, const InitialStates& initial, Params start,
                      double start_sse, bool seasonal) {
  const std::size_t dims = seasonal ? 3 : 2;
  auto f = [&](const Vertex& x) { return sse_of(y, initial, params_of(x)); };
  struct Point {
    Vertex x;
    double f;
  };
  std::vector<Point> simplex;
  const Vertex best{start.alpha, start.beta, seasonal ? start.gamma : 0.0};
  simplex.push_back({best, start_sse});
  for (std::size_t c = 0; c < dims; ++c) {
    Vertex x = best;
    x[c] += x[c] > 0.5 ? -0.1 : 0.1;
    x = clamped(x);
    simplex.push_back({x, f(x)});
  }
  auto by_sse = [](const Point& a, const Point& b) { return a.f < b.f; };
  for (int iteration = 0; iteration < kMaxSimplexIterations; ++iteration) {
    std::stable_sort(simplex.begin(), simplex.end(), by_sse);
    const Point& x0 = simplex.front();
    Point& worst = simplex.back();
    const double second_worst = simplex[simplex.size() - 2].f;
    if (std::fabs(worst.f - x0.f) <= 1e-12 * std::fabs(x0.f) + 1e-300) break;
    double spread = 0.0;
    for (const Point& p : simplex)
      for (std::size_t c = 0; c < 3; ++c) spread = std::max(spread, std::fabs(p.x[c] - x0.x[c]));
    if (spread < 1e-7) break;

    Vertex centroid{0.0, 0.0, 0.0};
    for (std::size_t idx = 0; idx + 1 < simplex.size(); ++idx)
      for (std::size_t c = 0; c < 3; ++c) centroid[c] += simplex[idx].x[c];
    for (double& c : centroid) c /= static_cast<double>(simplex.size() - 1);
    auto along = [&](double t) {  // centroid + t (centroid - worst)
      Vertex x;
      for (std::size_t c = 0; c < 3; ++c) x[c] = centroid[c] + t * (centroid[c] - worst.x[c]);
      return clamped(x);
    };

    const Vertex xr = along(1.0);
    const double fr = f(xr);
    if (fr < x0.f) {
      const Vertex xe = along(2.0);
      const double fe = f(xe);
      worst = fe < fr ? Point{xe, fe} : Point{xr, fr};
    } else if (fr < second_worst) {
      worst = {xr, fr};
    } else {
      const Vertex xc = along(-0.5);
      const double fc = f(xc);
      if (fc < worst.f) {
        worst = {xc, fc};
      } else {
        const Vertex anchor = x0.x;
        for (std::size_t idx = 1; idx < simplex.size(); ++idx) {
          Vertex x;
          for (std::size_t c = 0; c < 3; ++c)
            x[c] = anchor[c] + 0.5 * (simplex[idx].x[c] - anchor[c]);
          x = clamped(x);
          simplex[idx] = {x, f(x)};
        }
      }
    }
  }
  std::stable_sort(simplex.begin(), simplex.end(), by_sse);
  const Vertex x = clamped(simplex.front().x);
  return {x[0], x[1], seasonal ? x[2] : 0.0};
}

}  // namespace

double EtsModel::forecast(double h) const {
  const std::size_t m = season.size();
  auto at_step = [&](double k) {
    double value = level + k * trend;
    if (m > 0) {
      const auto pos = static_cast<std::uint64_t>(count - 1) + static_cast<std::uint64_t>(k);
      value += season[pos % m];
    }
    return value;
  };
  const double k = std::floor(h);
  const double fk = at_step(k);
  if (h == k) return fk;
  return fk + (h - k) * (at_step(k + 1.0) - fk);
}

std::uint64_t detect_period(std::span<const double> y, const EtsOptions& options) {
  if (options.seasonality == EtsOptions::Seasonality::Fixed) return options.period;
  if (options.seasonality == EtsOptions::Seasonality::None) return 0;
  const std::size_t n = y.size();
  if (n < 4) return 0;
  const Line line = line_through(
      n, [](std::size_t i) { return static_cast<double>(i); }, [&](std::size_t i) { return y[i]; });
  std::vector<double> r(n);
  double sum_r2 = -0.0;
  double sum_y2 = -0.0;
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = y[i] - (line.intercept + line.slope * static_cast<double>(i));
    sum_r2 += r[i] * r[i];
    sum_y2 += y[i] * y[i];
  }
  if (!std::isfinite(sum_r2)) return 0;
  if (sum_r2 <= std::max(sum_y2, std::numeric_limits<double>::min()) * 1e-20) return 0;

  const std::size_t max_lag = std::min<std::size_t>(n / 2, kMaxPeriod);
  const std::size_t top = std::min(max_lag + 1, n - 1);
  // Autocorrelations at lags 1 .. top; the lags are compared only with one another.
  std::vector<double> acf = lagged_sums(r, top);
  for (double& value : acf) value /= sum_r2;
  double threshold = 2.0 / std::sqrt(static_cast<double>(n));
  std::uint64_t best = 0;
  for (std::size_t lag = 2; lag <= top && lag <= max_lag; ++lag) {
    const double cur = acf[lag];
    const double next = lag + 1 <= top ? acf[lag + 1] : -kInfinity;
    if (cur > acf[lag - 1] && cur >= next && cur > threshold) {
      best = lag;
      threshold = cur;
    }
  }
  return best;
}

EtsModel ets_fit(std::span<const double> y, std::uint64_t period) {
  const std::size_t m = period < 2 ? 0 : static_cast<std::size_t>(period);
  const bool seasonal = m > 0;
  const InitialStates initial = initial_states(y, m);

  double best_sse = kInfinity;
  Params best;
  for (const double alpha : kGrid) {
    for (const double beta : kGrid) {
      for (const double gamma : kGrid) {
        const Params p{alpha, beta, seasonal ? gamma : 0.0};
        const double sse = sse_of(y, initial, p);
        if (sse < best_sse) {
          best_sse = sse;
          best = p;
        }
        if (!seasonal) break;
      }
    }
  }
  const Params fitted = simplex_search(y, initial, best, best_sse, seasonal);

  EtsModel model;
  InitialStates states = initial;
  model.residuals.reserve(y.size());
  model.sse = run(y, states, fitted, [&](double e) { model.residuals.push_back(e); });
  model.season = std::move(states.season);
  model.level = states.level;
  model.trend = states.trend;
  model.alpha = fitted.alpha;
  model.beta = fitted.beta;
  model.gamma = fitted.gamma;
  model.period = m;
  model.count = y.size();
  return model;
}

}  // namespace tabulon::functions::stat
