// Rendering numbers under common format codes, the per-thread cache and cold parsing.
// The figure that matters is ns per value (the "per_value" counter, in seconds).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::numfmt {
namespace {

constexpr std::size_t kValues = 1'000'000;

struct Scenario {
  std::string_view code;
  std::string_view label;
  double sample;              // checked before timing
  std::string_view expected;  // what `sample` must render as
};

constexpr std::array<Scenario, 5> kScenarios = {{
    {"General", "general", 1234.5678, "1234.5678"},
    {"#,##0.00", "thousands", 1234567.891, "1,234,567.89"},
    {"0.00%", "percent", 0.12345, "12.35%"},
    {"yyyy-mm-dd hh:mm:ss", "datetime", 45366.5, "2024-03-15 12:00:00"},
    {"# ?/?", "fraction", 3.5, "3 1/2"},
}};

// Realistic inputs, as typed or imported: amounts in cents, ratios to four places, date
// serials of recent years with a time to the second, measurements to three places.
std::vector<double> make_numbers(std::size_t scenario) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> amount(-1e6, 1e6), serial(40000, 47000), ratio(-2, 2), size(0, 100);
  const auto to_places = [](double x, double scale) { return std::round(x * scale) / scale; };
  std::vector<double> xs(kValues);
  for (double& x : xs) {
    switch (scenario) {
      case 2: x = to_places(ratio(rng), 1e4); break;
      case 3: x = to_places(serial(rng), 86400); break;
      case 4: x = to_places(size(rng), 1e3); break;
      default: x = to_places(amount(rng), 100); break;
    }
  }
  return xs;
}

const Scenario& checked(std::size_t index) {
  const Scenario& s = kScenarios[index];
  const auto shown = format_value(core::Value::number(s.sample), *NumberFormat::parse(s.code), false);
  if (shown.text != s.expected) {
    std::fprintf(stderr, "numfmt_bench: %s rendered \"%s\", expected \"%s\"\n", std::string(s.code).c_str(),
                 shown.text.c_str(), std::string(s.expected).c_str());
    std::abort();
  }
  return s;
}

void report(benchmark::State& state, const Scenario& s, std::size_t per_iteration) {
  const auto items = static_cast<std::int64_t>(state.iterations() * per_iteration);
  state.SetItemsProcessed(items);
  state.counters["per_value"] = benchmark::Counter(static_cast<double>(per_iteration),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
  state.SetLabel(std::string(s.label));
}

// One format held by the caller: pure rendering cost.
void BM_FormatValue_Held(benchmark::State& state) {
  const auto index = static_cast<std::size_t>(state.range(0));
  const Scenario& s = checked(index);
  const auto xs = make_numbers(index);
  const NumberFormatPtr format = NumberFormat::parse(s.code);
  for (auto _ : state) {
    for (double x : xs) benchmark::DoNotOptimize(format_value(core::Value::number(x), *format, false));
  }
  report(state, s, kValues);
}
BENCHMARK(BM_FormatValue_Held)->DenseRange(0, kScenarios.size() - 1)->Unit(benchmark::kMillisecond);

// The format looked up in the per-thread cache for every value, as the grid does.
void BM_FormatValue_Cached(benchmark::State& state) {
  const auto index = static_cast<std::size_t>(state.range(0));
  const Scenario& s = checked(index);
  const auto xs = make_numbers(index);
  for (auto _ : state) {
    for (double x : xs) {
      const NumberFormatPtr format = cached_number_format(s.code);
      benchmark::DoNotOptimize(format_value(core::Value::number(x), *format, false));
    }
  }
  report(state, s, kValues);
}
BENCHMARK(BM_FormatValue_Cached)->DenseRange(0, kScenarios.size() - 1)->Unit(benchmark::kMillisecond);

// Parsing a code from scratch versus finding it in the cache.
void BM_Parse_Cold(benchmark::State& state) {
  const Scenario& s = checked(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(NumberFormat::parse(s.code));
  report(state, s, 1);
}
BENCHMARK(BM_Parse_Cold)->DenseRange(0, kScenarios.size() - 1);

void BM_Parse_CacheHit(benchmark::State& state) {
  const Scenario& s = checked(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(cached_number_format(s.code));
  report(state, s, 1);
}
BENCHMARK(BM_Parse_CacheHit)->DenseRange(0, kScenarios.size() - 1);

}  // namespace
}  // namespace tabulon::numfmt
