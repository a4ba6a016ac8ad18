// Typed input over a million mixed strings: numbers, dates, times, percents, currency, text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/typed_input.hpp"

namespace tabulon::core {
namespace {

// Pairs each typed text with the kind and number it must parse to, so the timed loop can check
// every answer against a value worked out without parse_cell_input. The list is built from a fixed
// seed before timing starts; the benchmark then parses the texts in order and aborts at the first
// mismatch.
struct Entry {
  std::string text;
  ValueKind kind;
  double number;  // expected number for ValueKind::Number
};

// Dates without a year read the pinned clock's year: 2023.
constexpr double kPinnedMillis = 1'686'787'200'000.0;

std::vector<Entry> mixed_inputs(std::size_t count) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> pick(0, 9), small(1, 28), month(1, 12), year(1990, 2030), big(0, 9'999'999);
  std::vector<Entry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const int n = big(rng);
    // Ten equally likely picks: plain whole numbers own two of them, about a fifth of the entries,
    // and the other forms about a tenth each.
    switch (pick(rng)) {
      case 0:
      case 1:
        entries.push_back({std::to_string(n), ValueKind::Number, double(n)});
        break;
      case 2:
        entries.push_back({std::to_string(n) + ".25", ValueKind::Number, n + 0.25});
        break;
      case 3: {
        // Days stop at 28 so that the date exists in every month, which the unchecked dereference
        // below relies on.
        const int m = month(rng), d = small(rng), y = year(rng);
        entries.push_back({std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y), ValueKind::Number,
                           *date_to_serial(false, y, m, d)});
        break;
      }
      case 4:
        entries.push_back({std::to_string(n % 100) + "%", ValueKind::Number, (n % 100) / 100.0});
        break;
      case 5:
        entries.push_back({"$" + std::to_string(n % 1000) + ".50", ValueKind::Number, n % 1000 + 0.5});
        break;
      case 6:
        // A time is a fraction of a day: n = 1234567 leaves 7, so "7:30" expects 7.5 / 24 =
        // 0.3125.
        entries.push_back({std::to_string(n % 24) + ":30", ValueKind::Number, (n % 24 + 0.5) / 24.0});
        break;
      case 7:
        entries.push_back({"item " + std::to_string(n), ValueKind::Text, 0});
        break;
      case 8:
        entries.push_back({"North region", ValueKind::Text, 0});
        break;
      default:
        // Odd positions give TRUE and even ones #N/A; the 0 is a filler that is not compared.
        entries.push_back({i % 2 ? "TRUE" : "#N/A", i % 2 ? ValueKind::Bool : ValueKind::Error, 0});
        break;
    }
  }
  return entries;
}

void BM_ParseCellInput_Mixed(benchmark::State& state) {
  ScopedFixedClock clock(kPinnedMillis);
  const auto entries = mixed_inputs(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const auto& entry : entries) {
      CellInput in = parse_cell_input(entry.text, false);
      benchmark::DoNotOptimize(in);
      // The kind is tested first, so as_number runs only on a value already known to be a number.
      // The tolerance absorbs rounding in fractions such as 0.67.
      if (in.value.kind() != entry.kind ||
          (entry.kind == ValueKind::Number && std::fabs(in.value.as_number() - entry.number) > 1e-9)) {
        std::fprintf(stderr, "core_bench: wrong answer for \"%s\"\n", entry.text.c_str());
        std::abort();
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries.size()));
}
BENCHMARK(BM_ParseCellInput_Mixed)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::core
