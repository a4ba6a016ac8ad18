// The analysis tools at scale. An input range holds at most 1,000,000 cells, so the commands
// run on the largest inputs they take: a regression of 62,500 rows on 16 X columns with its
// residual output, and descriptive statistics of 256 variables of 3,906 rows, each written
// to a new sheet and undone outside the timing. The fit alone also runs on 100,000 rows of
// 16 columns. A histogram of a million numbers with automatic bins runs through the command;
// the correlation matrix of 256 variables of 10,000 rows, more cells than an input range
// takes, runs on the matrix writer alone.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench_support.hpp"
#include "cmd/analysis/analysis_tools.hpp"

namespace tabulon::engine {
namespace {

model::Cell number_cell(double x) { return model::Cell{core::Value::number(x), nullptr, 0}; }

template <class Make>
Engine engine_with(std::uint32_t rows, std::uint32_t cols, Make make) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t col = 0; col < cols; ++col) sheet.cells.append(row, col, make(row, col));
  }
  return bench::engine_with(std::move(workbook));
}

void report(benchmark::State& state, double nanos) {
  state.counters["ms_per_command"] = nanos / 1e6 / static_cast<double>(state.iterations());
}

void BM_Analysis_Regression_62500x16_Residuals(benchmark::State& state) {
  constexpr std::uint32_t kRows = 62'500;
  std::mt19937 gen(11);
  std::normal_distribution<double> noise(0, 1);
  // Column A is y, B to Q the X columns.
  std::vector<double> cells(std::size_t{kRows} * 17);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    double* line = &cells[std::size_t{row} * 17];
    line[0] = 3 + noise(gen);
    for (std::uint32_t col = 1; col <= 16; ++col) {
      line[col] = noise(gen) * col;
      line[0] += 0.1 * col * line[col];
    }
  }
  Engine engine = engine_with(kRows, 17, [&](std::uint32_t row, std::uint32_t col) {
    return number_cell(cells[std::size_t{row} * 17 + col]);
  });
  const JsonValue params{{"tool", "regression"}, {"inputY", "A1:A62500"}, {"inputX", "B1:Q62500"},
                         {"residuals", true}};
  report(state, bench::time_command(state, engine, "data.analysisToolPak", params, [](const JsonValue& r) {
           return r["rows"].get<std::uint32_t>() == 36 + 62'500 + 3;
         }));
}

void BM_Analysis_LeastSquaresFit_100000x16(benchmark::State& state) {
  constexpr std::size_t kRows = 100'000;
  std::mt19937 gen(5);
  std::normal_distribution<double> noise(0, 1);
  std::vector<std::vector<double>> x(16, std::vector<double>(kRows));
  std::vector<double> y(kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    y[i] = noise(gen);
    for (std::size_t j = 0; j < 16; ++j) {
      x[j][i] = noise(gen);
      y[i] += 0.5 * static_cast<double>(j) * x[j][i];
    }
  }
  for (auto _ : state) {
    auto fit = analysis::least_squares_fit(y, x, false);
    if (!fit) bench::fail("the fit found the columns collinear");
    benchmark::DoNotOptimize(fit);
  }
}

void BM_Analysis_Descriptive_256x3906(benchmark::State& state) {
  constexpr std::uint32_t kRows = 3'906;
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> uniform(-100, 100);
  Engine engine = engine_with(kRows, 256, [&](std::uint32_t, std::uint32_t) { return number_cell(uniform(gen)); });
  const JsonValue params{{"tool", "descriptive"}, {"range", "A1:IV3906"}, {"confidence", 95},
                         {"kthLargest", 3}, {"kthSmallest", 3}};
  report(state, bench::time_command(state, engine, "data.analysisToolPak", params, [](const JsonValue& r) {
           return r["cols"].get<std::uint32_t>() == 512;
         }));
}

void BM_Analysis_Histogram_1000000_AutoBins(benchmark::State& state) {
  constexpr std::uint32_t kRows = 1'000'000;
  std::mt19937 gen(7);
  std::normal_distribution<double> normal(50, 12);
  Engine engine = engine_with(kRows, 1, [&](std::uint32_t, std::uint32_t) { return number_cell(normal(gen)); });
  const JsonValue params{{"tool", "histogram"}, {"range", "A1:A1000000"}, {"cumulative", true}};
  report(state, bench::time_command(state, engine, "data.analysisToolPak", params, [](const JsonValue& r) {
           return r["rows"].get<std::uint32_t>() == 1003;
         }));
}

void BM_Analysis_CorrelationMatrix_256x10000(benchmark::State& state) {
  constexpr std::size_t kRows = 10'000;
  constexpr std::size_t kVariables = 256;
  std::mt19937 gen(13);
  std::normal_distribution<double> noise(0, 1);
  std::vector<double> common(kRows);
  for (double& x : common) x = noise(gen);
  std::vector<std::vector<double>> numbers(kVariables, std::vector<double>(kRows));
  std::vector<std::string> names;
  for (std::size_t v = 0; v < kVariables; ++v) {
    names.push_back("Column " + std::to_string(v + 1));
    for (std::size_t i = 0; i < kRows; ++i) numbers[v][i] = 0.3 * common[i] + noise(gen);
  }
  for (auto _ : state) {
    analysis::ReportGrid grid;
    analysis::put_pair_matrix(grid, names, numbers, true);
    if (grid.size() != kVariables * (kVariables + 1) / 2 + 2 * kVariables) bench::fail("the matrix lost cells");
    benchmark::DoNotOptimize(grid);
  }
}

BENCHMARK(BM_Analysis_Regression_62500x16_Residuals)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis_LeastSquaresFit_100000x16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis_Descriptive_256x3906)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis_Histogram_1000000_AutoBins)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis_CorrelationMatrix_256x10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tabulon::engine
