// A1 reference text: parsing and printing cells and ranges.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::core {
namespace {

// Checks its answers while it times A1 parsing and printing, so a fast but wrong result aborts the
// run instead of being reported. Every benchmark draws its cells from the same fixed-seed
// generator and prepares its inputs before the timed loop. The parse loops compare each result
// with the cell or range its text was printed from, while the print loop is checked afterwards by
// total length.
[[noreturn]] void wrong_answer(const char* what) {
  std::fprintf(stderr, "core_bench: wrong answer in %s\n", what);
  std::abort();
}

std::vector<CellRef> random_cells(std::size_t count) {
  std::mt19937 rng(42);
  // Mostly near the top-left, as real sheets are, with some far away.
  std::uniform_int_distribution<std::uint32_t> near_row(0, 999), near_col(0, 25);
  std::uniform_int_distribution<std::uint32_t> any_row(0, kLastRow), any_col(0, kLastCol);
  std::vector<CellRef> cells;
  cells.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Braces evaluate left to right, so the row is drawn before the column and repeated calls give
    // the same cells.
    cells.push_back(i % 8 == 0 ? CellRef{any_row(rng), any_col(rng)} : CellRef{near_row(rng), near_col(rng)});
  }
  return cells;
}

constexpr std::size_t kCount = 100'000;

void BM_A1_ParseCell(benchmark::State& state) {
  const auto cells = random_cells(kCount);
  std::vector<std::string> texts;
  // Rows divisible by three get a leading $: row 3, column 1 becomes "$B4" and must still parse
  // equal to the unmarked cell.
  for (const auto& cell : cells) texts.push_back((cell.row % 3 == 0 ? "$" : "") + cell.to_a1());
  for (auto _ : state) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      auto parsed = CellRef::parse_a1(texts[i]);
      benchmark::DoNotOptimize(parsed);
      if (!parsed || *parsed != cells[i]) wrong_answer("BM_A1_ParseCell");
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_A1_ParseCell);

void BM_A1_PrintCell(benchmark::State& state) {
  const auto cells = random_cells(kCount);
  std::size_t total = 0;
  for (auto _ : state) {
    // Restarted on each pass, so the check below sees the length of one pass whatever the
    // iteration count.
    total = 0;
    for (const auto& cell : cells) {
      std::string text = cell.to_a1();
      benchmark::DoNotOptimize(text);
      total += text.size();
    }
  }
  std::size_t expected = 0;
  // Rows count from zero, hence the + 1: row 9, column 1 prints as B10 and adds 1 + 2 = 3.
  for (const auto& cell : cells) expected += column_letters(cell.col).size() + std::to_string(cell.row + 1).size();
  if (total != expected) wrong_answer("BM_A1_PrintCell");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cells.size()));
}
BENCHMARK(BM_A1_PrintCell);

void BM_A1_ParseRange(benchmark::State& state) {
  const auto starts = random_cells(kCount);
  std::vector<RangeRef> ranges;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    RangeRef range;
    switch (i % 4) {
      // The far cells sit at multiples of eight, so they all land in this case; the end column
      // stops at kLastCol when start + 2 would pass it.
      case 0: range = RangeRef::whole_columns(starts[i].col, starts[i].col + 2 > kLastCol ? kLastCol : starts[i].col + 2); break;
      case 1: range = RangeRef::whole_rows(starts[i].row, starts[i].row); break;
      default: range = RangeRef::from_corners(starts[i], starts[i].offset_clamped(10, 3)); break;
    }
    ranges.push_back(range);
    texts.push_back(range.to_a1());
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      auto parsed = RangeRef::parse_a1(texts[i]);
      benchmark::DoNotOptimize(parsed);
      if (!parsed || *parsed != ranges[i]) wrong_answer("BM_A1_ParseRange");
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_A1_ParseRange);

}  // namespace
}  // namespace tabulon::core
