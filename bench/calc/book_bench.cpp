// The sales book: 100,000 rows of id, category (50 keys), amount and quantity, a rate
// looked up per row and a priced total; a 50-row summary of criteria aggregates over all
// rows. Full recalculation, one edit of an amount, one SUMIFS (cold and over kept columns),
// and exact and approximate VLOOKUPs into a column of a million (approximate ones also
// cold, with no range kept).
#include <benchmark/benchmark.h>

#include <string>

#include "tabulon/calc/evaluate.hpp"
#include "recalc_runner.hpp"

namespace tabulon::calc {
namespace {

using tabulon::bench::abort_if;
using bench::put_formula;
using bench::put_group;
using bench::run_recalc_all;
using core::Value;

constexpr std::uint32_t kRows = 100'000;
constexpr std::uint32_t kKeys = 50;

std::string key(std::uint32_t k) { return "K" + std::to_string(k + 1); }

// Sheet "Data": A id, B category, C amount, D quantity, E rate, F total.
// Sheet "Summary": A key, B SUMIFS, C COUNTIFS on two criteria, D the average by key.
// Sheet "Rates": A key, B rate.
// `grouped`: columns E and F are each one formula group, as a fill down them or opening a
// file that repeats them makes them; else each row's formula is written on its own.
model::Workbook sales_book(bool grouped = false) {
  model::Workbook wb;
  abort_if(!wb.rename_sheet(0, "Data"), "rename");
  abort_if(!wb.insert_sheet(1, "Summary"), "summary sheet");
  abort_if(!wb.insert_sheet(2, "Rates"), "rates sheet");
  model::Sheet& rates = *wb.sheet_mut(2);
  for (std::uint32_t k = 0; k < kKeys; ++k) {
    rates.put_value(k, 0, Value::text_from_str(key(k)));
    rates.put_value(k, 1, Value::number(1.0 + k / 100.0));
  }
  model::Sheet& data = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    const std::string r = std::to_string(row + 1);
    data.put_value(row, 0, Value::number(row + 1));
    data.put_value(row, 1, Value::text_from_str(key((row * 7919u) % kKeys)));
    data.put_value(row, 2, Value::number((row * 37u) % 1000));
    data.put_value(row, 3, Value::number(row % 13));
    if (grouped) continue;
    put_formula(data, row, 4, "=VLOOKUP(B" + r + ",Rates!$A$1:$B$50,2,0)");
    put_formula(data, row, 5, "=IF(C" + r + ">500,C" + r + "*E" + r + ",C" + r + "*E" + r + "*0.9)+D" + r);
  }
  if (grouped) {
    put_group(data, 0, kRows, 4, "=VLOOKUP(B1,Rates!$A$1:$B$50,2,0)");
    put_group(data, 0, kRows, 5, "=IF(C1>500,C1*E1,C1*E1*0.9)+D1");
  }
  const std::string n = std::to_string(kRows);
  const std::string cat = "Data!$B$1:$B$" + n;
  const std::string amount = "Data!$C$1:$C$" + n;
  const std::string total = "Data!$F$1:$F$" + n;
  model::Sheet& summary = *wb.sheet_mut(1);
  for (std::uint32_t k = 0; k < kKeys; ++k) {
    const std::string a = "A" + std::to_string(k + 1);
    summary.put_value(k, 0, Value::text_from_str(key(k)));
    put_formula(summary, k, 1, "=SUMIFS(" + amount + "," + cat + "," + a + ")");
    put_formula(summary, k, 2, "=COUNTIFS(" + cat + "," + a + "," + amount + ",\">500\")");
    put_formula(summary, k, 3, "=IF(COUNTIF(" + cat + "," + a + ")>0,SUMIFS(" + total + "," + cat + "," + a +
                                   ")/COUNTIF(" + cat + "," + a + "),0)");
  }
  return wb;
}

constexpr std::uint32_t kFormulas = 2 * kRows + 3 * kKeys;

void BM_Book_FullRecalc(benchmark::State& state) {
  const model::Workbook wb = run_recalc_all(state, sales_book(), kFormulas, static_cast<unsigned>(state.range(0)));
  abort_if(!wb.sheet(1)->value_at(0, 1).is_number(), "SUMIFS gives a number");
}

// The same book with its per-row columns grouped; the answers are the ungrouped book's.
void BM_Book_FullRecalcGrouped(benchmark::State& state) {
  const model::Workbook wb =
      run_recalc_all(state, sales_book(true), kFormulas, static_cast<unsigned>(state.range(0)));
  model::Workbook check = sales_book();
  CalcGraph graph(7);
  recalc_all(graph, check);
  for (const std::uint32_t row : {0u, 4321u, kRows - 1}) {
    abort_if(!(wb.sheet(0)->value_at(row, 5) == check.sheet(0)->value_at(row, 5)), "grouped total");
  }
  abort_if(!(wb.sheet(1)->value_at(7, 3) == check.sheet(1)->value_at(7, 3)), "grouped average");
}

// An amount edited: its row's total and 150 summary formulas are recomputed.
void BM_Book_EditAmount(benchmark::State& state) {
  model::Workbook wb = sales_book();
  CalcGraph graph(7);
  recalc_all(graph, wb);
  const std::uint32_t row = kRows / 2;
  const CellKey changed[] = {{0, row, 2}};
  double x = 0;
  for (auto _ : state) {
    x = x == 100 ? 900 : 100;
    wb.sheet_mut(0)->put_value(row, 2, Value::number(x));
    recalc_from_cells(graph, wb, changed);
  }
  abort_if(graph.last_formula_count != 151, "the amount's 151 dependents recomputed");
  state.counters["recomputed"] = static_cast<double>(graph.last_formula_count);
}

// One SUMIFS over every row, evaluated again and again over the same stored values.
void BM_Book_OneSumifs(benchmark::State& state) {
  model::Workbook wb = sales_book();
  CalcGraph graph(7);
  recalc_all(graph, wb);
  const std::string text = "=SUMIFS(Data!$C$1:$C$100000,Data!$B$1:$B$100000,\"K7\")";
  for (auto _ : state) {
    const Value v = evaluate_formula_text(wb, 1, 60, 0, text);
    abort_if(!v.is_number(), "SUMIFS gives a number");
    benchmark::DoNotOptimize(v);
  }
}

// The same SUMIFS once the book's recalculation has kept its two columns and their index.
void BM_Book_OneSumifsWarm(benchmark::State& state) {
  model::Workbook wb = sales_book();
  CalcGraph graph(7);
  recalc_all(graph, wb);
  const std::string text = "=SUMIFS(Data!$C$1:$C$100000,Data!$B$1:$B$100000,\"K7\")";
  abort_if(evaluate_formula_text(wb, 1, 60, 0, text, &graph) != evaluate_formula_text(wb, 1, 60, 0, text),
           "kept columns give the scan's answer");
  for (auto _ : state) {
    const Value v = evaluate_formula_text(wb, 1, 60, 0, text, &graph);
    abort_if(!v.is_number(), "SUMIFS gives a number");
    benchmark::DoNotOptimize(v);
  }
}

constexpr std::uint32_t kTable = 1'000'000;
constexpr std::uint32_t kLookups = 1'000;

// A column of a million ids with a number beside each, and 1,000 VLOOKUPs into it: exact
// ones, or approximate ones (range_lookup TRUE) of values between the ids.
model::Workbook million_lookups(bool exact) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < kTable; ++row) {
    sheet.put_value(row, 0, Value::number(row * 3 + 1));
    sheet.put_value(row, 1, Value::number(row));
  }
  for (std::uint32_t i = 0; i < kLookups; ++i) {
    const std::uint32_t target = (i * 997u) % kTable;
    const std::string wanted = exact ? std::to_string(target * 3 + 1) : std::to_string(target * 3 + 2);
    put_formula(sheet, i, 3, "=VLOOKUP(" + wanted + ",$A$1:$B$1000000,2," + (exact ? "0" : "1") + ")");
  }
  return wb;
}

// The lookups recalculated whole, again and again.
void lookups_into_a_million(benchmark::State& state, bool exact) {
  model::Workbook wb = million_lookups(exact);
  CalcGraph graph(7);
  recalc_all(graph, wb);
  for (auto _ : state) recalc_all(graph, wb);
  abort_if(wb.sheet(0)->value_at(1, 3).as_number() != 997, "the id's row found");
  state.counters["lookups"] = kLookups;
}

// The exact lookups again after one edit inside the table (its returned column): every
// lookup is recomputed over the changed table.
void BM_Book_VlookupMillionEdit(benchmark::State& state) {
  model::Workbook wb = million_lookups(true);
  CalcGraph graph(7);
  recalc_all(graph, wb);
  const CellKey changed[] = {{0, kTable / 2, 1}};
  double x = 0;
  for (auto _ : state) {
    x = x == 1 ? 2 : 1;
    wb.sheet_mut(0)->put_value(kTable / 2, 1, Value::number(x));
    recalc_from_cells(graph, wb, changed);
  }
  abort_if(graph.last_formula_count != kLookups, "every lookup recomputed");
  abort_if(wb.sheet(0)->value_at(1, 3).as_number() != 997, "exact match found");
}

void BM_Book_VlookupMillion(benchmark::State& state) { lookups_into_a_million(state, true); }
void BM_Book_ApproximateVlookupMillion(benchmark::State& state) { lookups_into_a_million(state, false); }

// The 1,000 approximate lookups recalculated in a fresh document each time, so no range
// is kept from an earlier recalculation.
void BM_Book_ApproximateVlookupMillionCold(benchmark::State& state) {
  const model::Workbook base = million_lookups(false);
  model::Workbook wb;
  for (auto _ : state) {
    state.PauseTiming();
    wb = base;
    CalcGraph graph(7);
    state.ResumeTiming();
    recalc_all(graph, wb);
    benchmark::DoNotOptimize(wb);
  }
  abort_if(wb.sheet(0)->value_at(1, 3).as_number() != 997, "the id's row found");
  state.counters["lookups"] = kLookups;
}

// One approximate lookup into the million rows: with nothing kept (cold) and after a
// recalculation that read the table (warm).
void one_approximate_lookup(benchmark::State& state, bool warm) {
  model::Workbook wb = million_lookups(false);
  CalcGraph graph(7);
  if (warm) recalc_all(graph, wb);
  const std::string text = "=VLOOKUP(1500000,$A$1:$B$1000000,2,TRUE)";
  for (auto _ : state) {
    const Value v = evaluate_formula_text(wb, 0, 0, 5, text, warm ? &graph : nullptr);
    abort_if(!v.is_number() || v.as_number() != 499'999, "the row at or below the value found");
    benchmark::DoNotOptimize(v);
  }
}

void BM_Book_OneApproximateVlookupCold(benchmark::State& state) { one_approximate_lookup(state, false); }
void BM_Book_OneApproximateVlookupWarm(benchmark::State& state) { one_approximate_lookup(state, true); }

// The argument is the thread count; 0 leaves it to the recalculation, as when not told.
BENCHMARK(BM_Book_FullRecalc)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_FullRecalcGrouped)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_EditAmount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_OneSumifs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_OneSumifsWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_VlookupMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_VlookupMillionEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_ApproximateVlookupMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_ApproximateVlookupMillionCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_OneApproximateVlookupCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Book_OneApproximateVlookupWarm)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::calc
