// Recalculation benchmarks over a million formula cells: full recalculation of three sheet
// shapes, one edit in a large workbook, and a long chain written against key order; and a
// hundred thousand ordinary formulas of several steps each.
// Items are formula cells, so the time per item is the cost per formula.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "../support/lone_formulas.hpp"
#include "recalc_runner.hpp"

namespace tabulon::calc {
namespace {

using tabulon::bench::abort_if;
using bench::put_formula;
using bench::put_group;
using bench::run_recalc_all;

using core::Value;

double number_at(const model::Workbook& wb, std::uint32_t row, std::uint32_t col) {
  return wb.sheet(0)->value_at(row, col).as_number();
}

std::string a1(std::uint32_t row, std::uint32_t col) { return core::CellRef{row, col}.to_a1(); }

// The full recalculations take the thread count as their second argument (row sums: third).
unsigned threads_of(const benchmark::State& state) { return static_cast<unsigned>(state.range(1)); }

// Column A holds 1..n; column B holds one formula per row made by `formula(row)`.
template <class F>
model::Workbook column_workbook(std::uint32_t n, F formula) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < n; ++row) {
    sheet.put_value(row, 0, Value::number(row + 1));
    put_formula(sheet, row, 1, formula(row));
  }
  return wb;
}

void BM_RecalcAll_IndependentColumn(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const model::Workbook base = column_workbook(n, [](std::uint32_t row) { return "=" + a1(row, 0) + "*2"; });
  run_recalc_all(state, base, n, threads_of(state));
  model::Workbook check = base;
  CalcGraph graph(7);
  recalc_all(graph, check);
  abort_if(number_at(check, n - 1, 1) != 2.0 * n, "=A*2");
}

void BM_RecalcAll_RunningTotal(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const model::Workbook base = column_workbook(n, [](std::uint32_t row) {
    return row == 0 ? std::string("=A1") : "=" + a1(row - 1, 1) + "+" + a1(row, 0);
  });
  run_recalc_all(state, base, n, threads_of(state));
  model::Workbook check = base;
  CalcGraph graph(7);
  recalc_all(graph, check);
  abort_if(number_at(check, n - 1, 1) != 0.5 * n * (n + 1.0), "running total");
}

void BM_RecalcAll_WindowedSums(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const model::Workbook base = column_workbook(n, [](std::uint32_t row) {
    return "=SUM(" + a1(row, 0) + ":" + a1(row + 99, 0) + ")";
  });
  run_recalc_all(state, base, n, threads_of(state));
  model::Workbook check = base;
  CalcGraph graph(7);
  recalc_all(graph, check);
  abort_if(number_at(check, 0, 1) != 5050.0, "=SUM(A1:A100)");
}

// One value edit in a workbook of n formulas: only the dirty closure is recomputed.
void BM_RecalcFromCells_OneEdit(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  model::Workbook wb = column_workbook(n, [](std::uint32_t row) { return "=" + a1(row, 0) + "*2"; });
  CalcGraph graph(7);
  recalc_all(graph, wb);
  const std::uint32_t row = n / 2;
  const CellKey changed[] = {{0, row, 0}};
  double x = 0;
  for (auto _ : state) {
    x += 1;
    wb.sheet_mut(0)->put_value(row, 0, Value::number(x));
    recalc_from_cells(graph, wb, changed);
  }
  abort_if(number_at(wb, row, 1) != 2 * x, "edited formula recomputed");
  abort_if(graph.last_formula_count != 1, "only the dirty closure recomputed");
  state.counters["recomputed"] = static_cast<double>(graph.last_formula_count);
  state.counters["formulas"] = n;
}

// A1 = A2+1, A2 = A3+1, ...: every formula reads one later in evaluation order.
void BM_RecalcAll_ChainAgainstKeyOrder(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  model::Workbook base;
  model::Sheet& sheet = *base.sheet_mut(0);
  for (std::uint32_t row = 0; row + 1 < n; ++row) put_formula(sheet, row, 0, "=" + a1(row + 1, 0) + "+1");
  sheet.put_value(n - 1, 0, Value::number(1));
  run_recalc_all(state, base, n - 1, threads_of(state));
  model::Workbook check = base;
  CalcGraph graph(7);
  recalc_all(graph, check);
  abort_if(number_at(check, 0, 0) != n, "chain end to end");
}

// Ordinary formulas of a few dozen evaluation steps each, small arrays included: what the
// evaluation budget's step count and array meter cost in a plain recalculation.
void BM_RecalcAll_OrdinaryFormulas(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const model::Workbook base = column_workbook(n, [](std::uint32_t row) {
    const std::string a = a1(row, 0);
    return "=IF(" + a + ">5,ROUND(" + a + "/3,2),0)+SUM(" + a + ":" + a1(row + 9, 0) + "*2)+LET(x," + a + ",x*x)";
  });
  run_recalc_all(state, base, n, threads_of(state));
  model::Workbook check = base;
  CalcGraph graph(7);
  recalc_all(graph, check);
  abort_if(number_at(check, 0, 1) != 111.0, "0+SUM(A1:A10*2)+1");
}

// n distinct formulas that stay alone (one tree each) in column J over inputs in A:E and a
// lookup table in G1:H200.
void BM_RecalcAll_LoneFormulas(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  model::Workbook base;
  model::Sheet& sheet = *base.sheet_mut(0);
  for (std::uint32_t row = 0; row < n; ++row) {
    for (std::uint32_t col = 0; col < 5; ++col) sheet.put_value(row, col, Value::number(tabulon::bench::lone_input(row, col)));
    if (row < 200) {
      sheet.put_value(row, 6, Value::number(row));
      sheet.put_value(row, 7, Value::number(tabulon::bench::lone_table(row)));
    }
    put_formula(sheet, row, 9, tabulon::bench::lone_formula(row));
  }
  const model::Workbook done = run_recalc_all(state, base, n, threads_of(state));
  for (std::uint32_t row = 0; row < n; row += 997) {
    const Value got = done.sheet(0)->value_at(row, 9);
    const std::optional<double> want = tabulon::bench::lone_expected(row);
    abort_if(got.is_error(), "no formula gives an error");
    if (want) abort_if(std::abs(got.as_number() - *want) > 1e-9 * std::max(1.0, std::abs(*want)), "lone formula value");
  }
}

// Columns A and B hold inputs, K the chain K(r) = K(r-1)+A(r)*B(r)/1000 of n formulas.
model::Workbook deep_chain_workbook(std::uint32_t n) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < n; ++row) {
    sheet.put_value(row, 0, Value::number(row % 7 + 1));
    sheet.put_value(row, 1, Value::number(1000));
    put_formula(sheet, row, 10,
                row == 0 ? std::string("=A1*B1/1000") : "=" + a1(row - 1, 10) + "+" + a1(row, 0) + "*" + a1(row, 1) + "/1000");
  }
  return wb;
}

double chain_total(std::uint32_t n) {
  double total = 0;
  for (std::uint32_t row = 0; row < n; ++row) total += row % 7 + 1;
  return total;
}

void BM_RecalcAll_DeepChain(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const model::Workbook base = deep_chain_workbook(n);
  run_recalc_all(state, base, n, threads_of(state));
  model::Workbook check = base;
  CalcGraph graph(7);
  recalc_all(graph, check);
  abort_if(number_at(check, n - 1, 10) != chain_total(n), "chain total");
}

// The same chain with K2:Kn one formula group, as a fill or a file's shared formula makes it.
void BM_RecalcAll_DeepChainGrouped(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  model::Workbook base;
  model::Sheet& sheet = *base.sheet_mut(0);
  for (std::uint32_t row = 0; row < n; ++row) {
    sheet.put_value(row, 0, Value::number(row % 7 + 1));
    sheet.put_value(row, 1, Value::number(1000));
  }
  put_formula(sheet, 0, 10, "=A1*B1/1000");
  put_group(sheet, 1, n, 10, "=K1+A2*B2/1000");
  run_recalc_all(state, base, n, threads_of(state));
  model::Workbook check = base;
  CalcGraph graph(7);
  recalc_all(graph, check);
  abort_if(number_at(check, n - 1, 10) != chain_total(n), "chain total");
}

// Ten columns of numbers, and in K one SUM over each row's ten (range(1): as one group).
void BM_RecalcAll_RowSums(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  model::Workbook base;
  model::Sheet& sheet = *base.sheet_mut(0);
  for (std::uint32_t row = 0; row < n; ++row) {
    for (std::uint32_t col = 0; col < 10; ++col) sheet.put_value(row, col, Value::number(row + col));
    if (state.range(1) == 0) put_formula(sheet, row, 10, "=SUM(" + a1(row, 0) + ":" + a1(row, 9) + ")");
  }
  if (state.range(1) != 0) put_group(sheet, 0, n, 10, "=SUM(A1:J1)");
  run_recalc_all(state, base, n, static_cast<unsigned>(state.range(2)));
  model::Workbook check = base;
  CalcGraph graph(7);
  recalc_all(graph, check);
  abort_if(number_at(check, n - 1, 10) != 10.0 * (n - 1) + 45, "row sum");
}

// An edit of the chain's first input in a snapshot kept as undo would keep it: the bytes
// the new snapshot holds beyond the old one, and the time of the edit with its recalculation.
void BM_RecalcFromCells_ChainFirstInput(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  model::Workbook before = deep_chain_workbook(n);
  CalcGraph graph(7);
  recalc_all(graph, before);
  const CellKey changed[] = {{0, 0, 0}};
  double kept = 0;
  double x = 1;
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t live_before = static_cast<std::int64_t>(mallinfo2().uordblks);
    state.ResumeTiming();
    model::Workbook after = before;
    x = x == 1 ? 2 : 1;
    after.sheet_mut(0)->put_value(0, 0, Value::number(x));
    recalc_from_cells(graph, after, changed);
    state.PauseTiming();
    kept = static_cast<double>(static_cast<std::int64_t>(mallinfo2().uordblks) - live_before);
    abort_if(graph.last_formula_count != n, "every chain formula recomputed");
    before = std::move(after);
    state.ResumeTiming();
  }
  state.counters["kept_bytes"] = kept;
  state.counters["kept_bytes_per_result"] = kept / n;
}

constexpr std::int64_t kMillion = 1'000'000;

BENCHMARK(BM_RecalcAll_IndependentColumn)->ArgsProduct({{kMillion}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcAll_RunningTotal)->ArgsProduct({{kMillion}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcAll_WindowedSums)->ArgsProduct({{kMillion}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcFromCells_OneEdit)->Arg(kMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecalcAll_ChainAgainstKeyOrder)->ArgsProduct({{kMillion}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcAll_OrdinaryFormulas)->ArgsProduct({{100'000}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcAll_LoneFormulas)->ArgsProduct({{200'000}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcAll_DeepChain)->ArgsProduct({{100'000}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcAll_DeepChainGrouped)->ArgsProduct({{100'000}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcAll_RowSums)
    ->ArgsProduct({{100'000}, {0, 1}, {1, 8}})
    ->ArgNames({"n", "grouped", "threads"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcFromCells_ChainFirstInput)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::calc
