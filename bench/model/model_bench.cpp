// Cell store and workbook benchmarks: filling, reading and walking a million cells,
// the copy-on-write cost of one edit, cloning a workbook, and style interning.
// Memory figures are malloc's bytes in use before and after.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "../support/check.hpp"
#include "tabulon/model/cell_store.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/style_table.hpp"
#include "tabulon/model/workbook.hpp"

namespace {

using tabulon::bench::abort_if;

// Heap bytes in use, malloc's own overhead included.
std::int64_t heap_in_use() { return static_cast<std::int64_t>(mallinfo2().uordblks); }

}  // namespace

namespace tabulon::model {
namespace {

using core::Value;

// Divisible by 10 and by 1000, so those column counts fill whole rows. The values 0 to 999,999 add
// up to 499,999,500,000, the sum the reading benchmarks check.
constexpr std::uint32_t kCells = 1'000'000;

// `cols` columns per row, rows as many as needed for kCells numbers.
CellStore filled_store(std::uint32_t cols) {
  CellStore store;
  for (std::uint32_t i = 0; i < kCells; ++i) {
    // Row-major order, with the index itself as the value: with 10 columns, i = 1234 puts 1234 at
    // row 123, column 4, both counted from zero.
    store.set(i / cols, i % cols, Cell{Value::number(i), nullptr, 0});
  }
  return store;
}

// The two arguments give a tall and a wide shape of the same million cells: 100,000 rows of 10 and
// 1,000 rows of 1,000.
void BM_CellStore_Fill(benchmark::State& state) {
  const auto cols = static_cast<std::uint32_t>(state.range(0));
  double bytes_per_cell = 0;
  for (auto _ : state) {
    const std::int64_t before = heap_in_use();
    CellStore store = filled_store(cols);
    // Taken while the store is still alive. It is destroyed at the end of each iteration, inside
    // the timed part, so the next `before` doesn't count it.
    bytes_per_cell = static_cast<double>(heap_in_use() - before) / kCells;
    abort_if(store.size() != kCells, "fill count");
    benchmark::DoNotOptimize(store);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
  state.counters["bytes_per_cell"] = bytes_per_cell;
  // A rate divides the total cells by the elapsed time, and the inversion turns that into seconds
  // per cell: 10 ms for a million cells gives 1e-8, which the console prints as 10n.
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kCells,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CellStore_Fill)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CellStore_Iterate(benchmark::State& state) {
  const CellStore store = filled_store(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    double sum = 0;
    for (const CellEntry entry : store.iter()) sum += entry.cell.value.as_number();
    // An exact comparison works in any order of visiting, as every partial sum is a whole number
    // far below 2^53 and a double holds it without rounding.
    abort_if(sum != 499999500000.0, "iterated sum");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kCells,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CellStore_Iterate)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CellStore_GetAll(benchmark::State& state) {
  constexpr std::uint32_t kCols = 10;
  const CellStore store = filled_store(kCols);
  for (auto _ : state) {
    double sum = 0;
    // The result of get is dereferenced unchecked, which holds because the store was filled with
    // the same kCols and so each address asked for has a cell.
    for (std::uint32_t i = 0; i < kCells; ++i) sum += store.get(i / kCols, i % kCols)->value.as_number();
    abort_if(sum != 499999500000.0, "lookup sum");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kCells,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CellStore_GetAll)->Unit(benchmark::kMillisecond);

// One column of 100,000 rows out of ten.
void BM_CellStore_WalkColumn(benchmark::State& state) {
  const CellStore store = filled_store(10);
  // Column D down to the sheet's last row, though only the first 100,000 rows hold cells, so the
  // walk also has to deal with the empty rest of the range.
  const core::RangeRef column{{0, 3}, {core::kLastRow, 3}};
  for (auto _ : state) {
    std::size_t count = 0;
    for (const CellEntry entry : store.iter_range(column)) count += entry.cell.value.is_number();
    abort_if(count != kCells / 10, "column count");
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * (kCells / 10));
}
BENCHMARK(BM_CellStore_WalkColumn)->Unit(benchmark::kMillisecond);

// The numbers handed over as runs: one column of a million rows, and ten columns.
void BM_CellStore_ReadRuns(benchmark::State& state) {
  const auto cols = static_cast<std::uint32_t>(state.range(0));
  const CellStore store = filled_store(cols);
  // The range's end is inclusive, hence cols - 1: with one column it covers column A alone.
  const core::RangeRef all{{0, 0}, {core::kLastRow, cols - 1}};
  for (auto _ : state) {
    double sum = 0;
    // Counts the cells that arrive outside the number runs. The store holds plain numbers only, so
    // one such cell fails the check below.
    std::size_t others = 0;
    (void)store.read_runs(
        all,
        [&sum](const NumberRun& run) {
          for (const double x : run.numbers) sum += x;
          return true;
        },
        [&others](OtherCell&&) { return ++others, true; });
    abort_if(sum != 499999500000.0 || others != 0, "run sum");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kCells,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CellStore_ReadRuns)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The file readers' path: rows appended in order, ten numbers each, and with range(0)
// set a formula in K for its row: 1 a standalone formula moved from K1's, 2 K1's formula
// group shared by every row (a shared formula of a file).
void BM_CellStore_BulkLoad(benchmark::State& state) {
  const bool formulas = state.range(0) != 0;
  // `formulas` is true for both 1 and 2, and `grouped` for 2 alone, so the grouped case has to be
  // tested first in the loop.
  const bool grouped = state.range(0) == 2;
  constexpr std::uint32_t kRows = kCells / 10;
  const Formula anchor = Formula::parse("=SUM(A1:J1)");
  double bytes_per_cell = 0;
  for (auto _ : state) {
    const std::int64_t before = heap_in_use();
    CellStore store;
    // Made after `before` is read, so the group's memory counts in the figure, once for the whole
    // store. {0, 10} is K1, the cell the anchor formula belongs to.
    const FormulaPtr group = grouped ? make_group(anchor.cached, {0, 10}) : nullptr;
    for (std::uint32_t row = 0; row < kRows; ++row) {
      for (std::uint32_t col = 0; col < 10; ++col) store.append(row, col, Cell{Value::number(row + col), nullptr, 0});
      if (grouped) {
        store.append(row, 10, Cell{Value{}, group, 0});
      } else if (formulas) {
        // The anchor's tree is cloned because each row shifts a copy of its own from the same
        // starting point: row 5 (zero-based) turns A1:J1 into A6:J6.
        Formula moved = Formula::from_expr(anchor.cached->clone().shift_relative_refs(row, 0));
        store.append(row, 10, Cell{Value{}, share(std::move(moved)), 0});
      }
    }
    // Formula cells count in the divisor: 1,100,000 cells with formulas, 1,000,000 without.
    bytes_per_cell = static_cast<double>(heap_in_use() - before) / static_cast<double>(store.size());
    abort_if(store.size() != kCells + (formulas ? kRows : 0), "bulk count");
    benchmark::DoNotOptimize(store);
  }
  state.counters["bytes_per_cell"] = bytes_per_cell;
}
BENCHMARK(BM_CellStore_BulkLoad)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"formulas"})->Unit(benchmark::kMillisecond);

// The copy an edit makes: share every band, then write one cell.
void BM_CellStore_EditOneCell(benchmark::State& state) {
  const CellStore snapshot = filled_store(10);
  double bytes_copied = 0;
  for (auto _ : state) {
    const std::int64_t before = heap_in_use();
    CellStore edit = snapshot;
    // This cell held 500,005 (50,000 * 10 + 5), so writing -1 is a real change and the comparison
    // with the snapshot must find exactly one.
    edit.set(50'000, 5, Cell{Value::number(-1), nullptr, 0});
    bytes_copied = static_cast<double>(heap_in_use() - before);
    abort_if(edit.changed_cells(snapshot).size() != 1, "one changed cell");
    benchmark::DoNotOptimize(edit);
  }
  state.counters["bytes_copied"] = bytes_copied;
}
BENCHMARK(BM_CellStore_EditOneCell)->Unit(benchmark::kMicrosecond);

void BM_Workbook_CloneAndWriteOne(benchmark::State& state) {
  Workbook original;
  // Drops whatever sheets a new workbook starts with, so that the indexes used below match the ten
  // sheets added here.
  original.sheets.clear();
  for (int s = 0; s < 10; ++s) {
    Sheet sheet("S" + std::to_string(s));
    sheet.cells = filled_store(10);
    original.sheets.emplace_back(std::move(sheet));
  }
  const Workbook snapshot = original;
  for (auto _ : state) {
    Workbook edit = snapshot;
    edit.sheet_mut(4)->put_value(77, 7, Value::number(1));
    // Compares pointers, not contents: a sheet next to the edited one must still be the same
    // object in both workbooks, which shows the clone didn't copy it.
    abort_if(edit.sheets[3].get() != snapshot.sheets[3].get(), "sheet 3 shared");
    benchmark::DoNotOptimize(edit);
  }
}
BENCHMARK(BM_Workbook_CloneAndWriteOne)->Unit(benchmark::kMicrosecond);

void BM_StyleTable_Intern(benchmark::State& state) {
  constexpr int kInterns = 1'000'000;
  for (auto _ : state) {
    StyleTable table = StyleTable::with_defaults();
    Style style;
    std::uint32_t last = 0;
    for (int i = 0; i < kInterns; ++i) {
      // Bold flips every 1,000 steps while the colour cycles through 1,000 values, so the styles
      // repeat after 2,000: i = 1000 is colour 0 in bold, and i = 2000 equals i = 0 again. The
      // other 998,000 calls intern a style the table already has.
      style.font.bold = ((i / 1000) & 1) != 0;
      style.fill.fg = Color::rgb(static_cast<std::uint32_t>(i % 1000));
      last = table.intern(style);
    }
    // The 2,000 styles made here plus one from with_defaults. The last style, bold with colour
    // 999, must not come back as index 0.
    abort_if(table.size() != 2001 || last == 0, "distinct styles");
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(state.iterations() * kInterns);
}
BENCHMARK(BM_StyleTable_Intern)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::model
