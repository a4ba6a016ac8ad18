// Tables at scale: the header hook's share of a 1,000,000-cell edit of a sheet with a table,
// a column rename followed by 100,000 formulas, and a table made over 1,000,000 x 10 cells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../support/check.hpp"
#include "bench_support.hpp"
#include "cmd/tables/tables_commands.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::tables_bench {
namespace {

using bench::engine_with;
using bench::fail;
using bench::run_or_fail;
using core::Value;

constexpr std::uint32_t kRows = 1'000'000;

// A table "Sales" over A1:B11 (headers "Amount", "Units") on an otherwise empty sheet.
model::Workbook small_table_book() {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.cells.append(0, 0, model::Cell{Value::text_from_str("Amount")});
  sheet.cells.append(0, 1, model::Cell{Value::text_from_str("Units")});
  model::Table table;
  table.id = 1;
  table.name = "Sales";
  table.range = *core::RangeRef::parse_a1("A1:B11");
  table.columns = {{.name = "Amount"}, {.name = "Units"}};
  sheet.tables.push_back(table);
  return workbook;
}

// Writes 1,000,000 numbers into column D (no header cell among them) and lists them; the
// hook runs as in every edit. Compared with BM_HeaderHookAlone for the hook's share.
void BM_Edit1MCells_SheetWithTable(benchmark::State& state) {
  Engine engine = engine_with(small_table_book());
  double x = 0;
  for (auto _ : state) {
    x += 1;
    const auto result = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
      model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[0]);
      txn.changed.reserve(kRows);
      for (std::uint32_t row = 0; row < kRows; ++row) {
        sheet.put_value(row, 3, Value::number(x));
        txn.changed.push_back({0, row, 3});
      }
      return JsonValue();
    });
    if (!result) fail("the edit failed");
  }
}

// The hook alone on the same list of 1,000,000 changed non-header cells.
void BM_HeaderHookAlone_1MCells(benchmark::State& state) {
  const model::Workbook book = small_table_book();
  Txn txn{book, {}, {}, {}, false, false};
  for (std::uint32_t row = 0; row < kRows; ++row) txn.changed.push_back({0, row, 3});
  for (auto _ : state) {
    tables::sync_table_headers_after_edit(txn, book);
    benchmark::DoNotOptimize(txn.structural);
  }
  if (txn.structural) fail("the hook saw a header");
}

// 100,000 formulas in column D read Sales[Amount]; typing a new header renames the column.
void BM_RenameColumn_100kFormulas(benchmark::State& state) {
  model::Workbook book = small_table_book();
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t row = 0; row < 100'000; ++row) {
    model::Cell cell;
    cell.formula = model::share(model::Formula::parse("=SUM(Sales[Amount])+" + std::to_string(row)));
    sheet.cells.append(row, 3, std::move(cell));
  }
  Engine engine = engine_with(std::move(book));
  for (auto _ : state) {
    run_or_fail(engine, "cell.set", R"({"cell":"A1","value":"Revenue"})");
    state.PauseTiming();
    run_or_fail(engine, "edit.undo", "{}");
    state.ResumeTiming();
  }
  run_or_fail(engine, "cell.set", R"({"cell":"A1","value":"Revenue"})");
  const auto last = bench::first_sheet(engine).cell(99'999, 3);
  if (!last || !last->formula || last->formula->text != "SUM(Sales[Revenue])+99999") fail("formulas did not follow");
}

// insert.table over a header row and 1,000,000 rows of 10 numbers.
void BM_CreateTable_1Mx10(benchmark::State& state) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  for (std::uint32_t col = 0; col < 10; ++col) {
    sheet.cells.append(0, col, model::Cell{Value::text_from_str("H" + std::to_string(col))});
  }
  for (std::uint32_t row = 1; row <= kRows; ++row) {
    for (std::uint32_t col = 0; col < 10; ++col) sheet.cells.append(row, col, model::Cell{Value::number(row + col)});
  }
  Engine engine = engine_with(std::move(book));
  for (auto _ : state) {
    run_or_fail(engine, "insert.table", R"({"range":"A1:J1000001"})");
    state.PauseTiming();
    run_or_fail(engine, "edit.undo", "{}");
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Edit1MCells_SheetWithTable)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HeaderHookAlone_1MCells)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenameColumn_100kFormulas)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CreateTable_1Mx10)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tabulon::engine::tables_bench
