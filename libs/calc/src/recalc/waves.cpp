// The waves of one recalculation run: evaluate, iterate, write back, place spills, and
// start another wave for the formulas that changed spills affect.
#include <algorithm>
#include <optional>
#include <utility>

#include "profile.hpp"
#include "recalc_steps.hpp"
#include "tabulon/calc/recalc.hpp"

namespace tabulon::calc {

using core::CellError;
using core::Value;

namespace {

void sort_unique(std::vector<CellKey>& cells) {
  // A block write's closure often arrives in order already, and the formula cells of a
  // rebuilt graph as a few ordered runs (one per group rectangle): those are merged.
  constexpr std::size_t kMostRuns = 64;
  std::vector<std::size_t> runs{0};
  for (std::size_t i = 1; i < cells.size() && runs.size() <= kMostRuns; ++i) {
    if (cells[i] < cells[i - 1]) runs.push_back(i);
  }
  if (runs.size() > kMostRuns) {
    std::sort(cells.begin(), cells.end());
  } else {
    runs.push_back(cells.size());
    while (runs.size() > 2) {
      std::vector<std::size_t> merged{0};
      for (std::size_t r = 0; r + 2 < runs.size(); r += 2) {
        std::inplace_merge(cells.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                           cells.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                           cells.begin() + static_cast<std::ptrdiff_t>(runs[r + 2]));
        merged.push_back(runs[r + 2]);
      }
      if (runs.size() % 2 == 0) merged.push_back(runs.back());
      runs = std::move(merged);
    }
  }
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// The formula cells of the list that can be computed: stored with a formula that parses.
// The list comes in key order, so a band is looked up once for all its cells.
std::vector<FormulaCell> formulas_of(const model::Workbook& workbook, const std::vector<CellKey>& cells) {
  std::vector<FormulaCell> out;
  out.reserve(cells.size());
  const model::Sheet* sheet = nullptr;
  const model::Band* band = nullptr;
  std::optional<std::pair<std::size_t, std::uint32_t>> at;  // the sheet and band looked up
  for (const CellKey& cell : cells) {
    const std::uint32_t band_index = cell.row / model::kBandRows;
    if (!at || at->first != cell.sheet || at->second != band_index) {
      if (!at || at->first != cell.sheet) sheet = workbook.sheet(cell.sheet);
      band = sheet != nullptr ? sheet->cells.band_of(cell.row) : nullptr;
      at = {cell.sheet, band_index};
    }
    const model::BandColumn* column = band != nullptr ? band->find_column(cell.col) : nullptr;
    const model::FormulaPtr* stored = column != nullptr ? column->stored_formula(cell.row % model::kBandRows) : nullptr;
    if (stored == nullptr) continue;
    const model::Formula& formula = **stored;
    // A group member evaluates its group's tree in place, at its offset.
    model::SharedExpr tree = formula.parsed();
    if (!tree) continue;
    const auto dr = formula.anchor ? static_cast<std::int32_t>(std::int64_t{cell.row} - formula.anchor->row) : 0;
    const auto dc = formula.anchor ? static_cast<std::int32_t>(std::int64_t{cell.col} - formula.anchor->col) : 0;
    out.push_back({cell, std::move(tree), formula.array, dr, dc, formula.legacy});
  }
  return out;
}

// Writes the wave's results into stored cells whose value differs, a sheet's results at a
// time; sheets and bands are copied only where a value is actually rewritten.
void write_back(model::Workbook& workbook, const RecalcContext& ctx) {
  std::vector<model::PlacedValue> run;
  std::size_t run_sheet = 0;
  const auto flush = [&] {
    const model::Sheet* sheet = workbook.sheet(run_sheet);
    if (sheet != nullptr && sheet->cells.shows_other(run)) {
      model::sheet_make_mut(workbook.sheets[run_sheet]).cells.set_shown_values(run);
    }
    run.clear();
  };
  run.reserve(ctx.result_count());
  ctx.for_each_result([&](const CellKey& cell, const Value& value) {
    if (cell.sheet != run_sheet && !run.empty()) flush();
    run_sheet = cell.sheet;
    run.push_back({cell.row, cell.col, value});
  });
  if (!run.empty()) flush();
}

}  // namespace

void run_recalc(CalcGraph& graph, model::Workbook& workbook, std::vector<CellKey> cells) {
  if (!graph.range_cache) graph.range_cache = std::make_shared<RangeCache>();
  graph.range_cache->prune(workbook);
  const bool had_volatile = !graph.deps.volatile_cells().empty();
  bool volatile_added = false;
  RecalcDeadline deadline(graph.budget.max_recalc_time);
  EvalBudget budget = graph.budget;
  budget.deadline = &deadline;
  std::vector<CellKey> out_of_time;
  for (int wave = 0; wave < kMaxWaves && !cells.empty(); ++wave) {
    sort_unique(cells);
    const std::vector<FormulaCell> formulas = formulas_of(workbook, cells);
    const double now = graph.fixed_now.value_or(clock_serial());
    std::uint64_t rng = graph.rng_state;
    RecalcContext ctx(workbook, formulas, rng, now);
    ctx.set_iterative(workbook.calc.iterative);
    ctx.set_dependency_index(&graph.deps);
    ctx.set_budget(budget);
    if (!ctx.iterative()) ctx.set_range_cache(graph.range_cache.get(), true);
    const double t0 = detail::profile_clock();

    ctx.eval_cells(cells, graph.budget.threads);
    if (ctx.iterative() && !ctx.cycle_cells().empty()) {
      const std::uint32_t passes = ctx.iterate(cells, workbook.calc.max_iterations, workbook.calc.max_change);
      detail::profile_line("  iterative calculation: %u passes over %zu formulas", passes, ctx.cycle_affected_count());
    }
    graph.rng_state = rng;
    detail::profile_line("  eval %zu formulas %.1f ms", ctx.result_count(), detail::profile_clock() - t0);
    const double t1 = detail::profile_clock();
    graph.last_formula_count = ctx.result_count();
    graph.circular_cells = ctx.circular_cells();
    ctx.out_of_time_cells(out_of_time);

    write_back(workbook, ctx);
    std::vector<CellKey> seeds;
    std::vector<Area> freed;
    detail::place_spills(graph, workbook, cells, ctx, seeds, freed);
    if (had_volatile && ctx.has_spills() && !volatile_added) {
      const auto volatiles = graph.deps.volatile_cells();
      seeds.insert(seeds.end(), volatiles.begin(), volatiles.end());
      volatile_added = true;
    }
    // Anchors above and to the left of a freed area may have been blocked by it.
    detail::seed_blocked_anchors(graph, workbook, freed, seeds);
    detail::profile_line("  write-back %.1f ms", detail::profile_clock() - t1);

    sort_unique(seeds);
    if (seeds.empty()) break;
    cells = dirty_closure(graph, seeds);
  }
  // A cell cut short in one wave and computed again in a later one is counted once.
  sort_unique(out_of_time);
  graph.last_out_of_time_count = out_of_time.size();
}

}  // namespace tabulon::calc
