// The forms the evaluator runs itself, at scale: SUBTOTAL over a column with hidden rows,
// MAP over 100,000 cells, SUM over an OFFSET reference of a million rows, and one edit in a
// workbook whose 100,000 formulas use a defined name (such formulas are recalculated on
// every edit, so the edit's cost is that of them all).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tabulon/calc/evaluate.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/model/formula.hpp"
#include "../support/check.hpp"

namespace tabulon::calc {
namespace {

using tabulon::bench::abort_if;

using core::Value;

formula::Expr parse(const std::string& text) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  abort_if(!tree.has_value(), "formula parses");
  return std::move(*tree);
}

// Column A holds 1..n.
model::Workbook numbers(std::uint32_t n) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < n; ++row) sheet.put_value(row, 0, Value::number(row + 1.0));
  return wb;
}

// Evaluates `text` at C1 once per iteration; items are the cells it reads.
Value run_one_off(benchmark::State& state, const model::Workbook& wb, const std::string& text, std::int64_t cells) {
  const formula::Expr tree = parse(text);
  Value v;
  for (auto _ : state) {
    v = evaluate_in_context(wb, 0, 0, 2, tree);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * cells);
  // Seconds per cell read (shown as e.g. 3n for 3 nanoseconds).
  state.counters["per_cell"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  return v;
}

double sum_1_to(double n) { return n * (n + 1.0) / 2.0; }

void BM_Subtotal9_TenPercentHidden(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  model::Workbook wb = numbers(n);
  double hidden_sum = 0;
  for (std::uint32_t row = 0; row < n; row += 10) {
    wb.sheet_mut(0)->rows[row].hidden = true;
    hidden_sum += row + 1.0;
  }
  const Value by_hand = run_one_off(state, wb, "=SUBTOTAL(9,A:A)", n);
  abort_if(!by_hand.is_number() || by_hand.as_number() != sum_1_to(n), "SUBTOTAL(9) keeps hidden rows");
  const Value visible = evaluate_formula_text(wb, 0, 0, 2, "=SUBTOTAL(109,A:A)");
  abort_if(!visible.is_number() || visible.as_number() != sum_1_to(n) - hidden_sum, "SUBTOTAL(109)");
}

void BM_Map_Double(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const model::Workbook wb = numbers(n);
  const Value v = run_one_off(state, wb, "=MAP(A1:A" + std::to_string(n) + ",LAMBDA(x,x*2))", n);
  abort_if(!v.is_array() || v.as_array().rows() != n || v.as_array().at(n - 1, 0).as_number() != 2.0 * n,
           "MAP doubles every cell");
}

void BM_Sum_OffsetMillionRows(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const model::Workbook wb = numbers(n);
  const Value v = run_one_off(state, wb, "=SUM(OFFSET(A1,0,0," + std::to_string(n) + ",1))", n);
  abort_if(!v.is_number() || v.as_number() != sum_1_to(n), "SUM(OFFSET(...))");
}

// Column B: =A{row}*Rate for every row; Rate is a defined name. One edit of A1 per
// iteration; the counter shows how many formulas that edit recomputed.
void BM_OneEdit_FormulasUsingAName(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  model::Workbook wb = numbers(n);
  wb.names.push_back(model::DefinedName{.name = "Rate", .formula = "2"});
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < n; ++row) {
    const std::string text = "=A" + std::to_string(row + 1) + "*Rate";
    sheet.set_cell(row, 1, model::Cell::from_formula(model::Formula::parse(text)));
  }
  CalcGraph graph(7);
  recalc_all(graph, wb);
  const CellKey changed[] = {{0, 0, 0}};
  double x = 0;
  for (auto _ : state) {
    x += 1;
    wb.sheet_mut(0)->put_value(0, 0, Value::number(x));
    recalc_from_cells(graph, wb, changed);
  }
  abort_if(wb.sheet(0)->value_at(0, 1).as_number() != 2 * x, "edited formula recomputed");
  state.counters["recomputed"] = static_cast<double>(graph.last_formula_count);
  state.counters["formulas"] = n;
}

BENCHMARK(BM_Subtotal9_TenPercentHidden)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map_Double)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum_OffsetMillionRows)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneEdit_FormulasUsingAName)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::calc
