// What-if questions on private copies: the formulas depending on the inputs are listed once;
// each worker keeps one copy of the workbook, stores a question's inputs in it and computes
// only those formulas in a context of their own, whose slots are the private copy of their
// values. Nothing is written back, so the copy differs from the workbook only at the inputs.
#include "tabulon/calc/what_if.hpp"

#include <algorithm>
#include <atomic>

#include "recalc_internal.hpp"
#include "recalc_steps.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::calc {

using core::Value;

namespace {

// Whether storing a constant at the input changes nothing but what its readers compute: no
// formula there to lose, no spill over it to block, and inside the stored cells' bounds, so
// the reads of large areas cut at those bounds see the same area.
bool plain_input(const model::Workbook& workbook, const CellKey& input) {
  const model::Sheet* sheet = workbook.sheet(input.sheet);
  if (sheet == nullptr) return false;
  if (sheet->cells.formula_at(input.row, input.col).formula) return false;
  const core::CellRef at{input.row, input.col};
  if (sheet->spilled_values.contains(at)) return false;
  if (std::ranges::any_of(sheet->spill_areas, [&](const auto& spill) { return spill.second.contains(at); })) {
    return false;
  }
  const std::optional<core::RangeRef> used = sheet->cells.used_range();
  return used && used->contains(at);
}

// Stores one question's inputs in the worker's copy; false for a blank, whose emptied cell
// may unblock spills, which only a recalculation places.
bool store_inputs(model::Workbook& copy, std::span<const CellKey> inputs, std::span<const Value> values) {
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (values[i].is_empty()) return false;
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const CellKey& input = inputs[i];
    model::Sheet& sheet = model::sheet_make_mut(copy.sheets[input.sheet]);
    const std::uint32_t style = sheet.style_index_at(input.row, input.col);
    sheet.set_cell(input.row, input.col, model::Cell{values[i], nullptr, style});
  }
  return true;
}

struct Questions {
  const CalcGraph& graph;
  std::span<const CellKey> inputs;
  std::span<const Value> values;
  std::span<const CellKey> reads;
  std::vector<CellKey> cells;  // the formulas depending on the inputs, in key order
  std::vector<CellKey> order;  // the same, each after those it reads; empty when not found
  // Their formulas, listed once: each question's context takes a copy of the list, so the
  // workers do not all count holds on the same formulas.
  detail::WaveFormulas wave;
  double now = 0;
};

// The cells (in key order) each after the cells of the list its recorded areas reach, found
// depth first from each cell in key order; empty for a cycle, or when the areas cover so many
// of the cells that looking through them would cost more than the drivers it saves.
std::vector<CellKey> dependency_order(const DependencyIndex& index, const std::vector<CellKey>& cells) {
  const std::uint64_t budget = std::uint64_t{64} * cells.size() + 4096;
  std::uint64_t looked = 0;
  enum : std::uint8_t { kNew, kOpen, kDone };
  std::vector<std::uint8_t> state(cells.size(), kNew);
  const auto position = [&](const CellKey& key) {
    return static_cast<std::size_t>(std::lower_bound(cells.begin(), cells.end(), key) - cells.begin());
  };
  struct Frame {
    std::size_t cell;
    std::vector<std::size_t> reads;  // positions of the cells of the list it reads
    std::size_t next = 0;
  };
  std::vector<CellKey> order;
  order.reserve(cells.size());
  FormulaEntry entry;
  std::vector<Frame> stack;
  const auto open = [&](std::size_t at) -> bool {
    state[at] = kOpen;
    Frame frame{at, {}};
    if (index.read_entry(cells[at], entry)) {
      for (const Area& area : entry.precedents) {
        for (std::uint32_t row = area.start_row; row <= area.end_row; ++row) {
          const CellKey from{area.sheet, row, area.start_col};
          for (std::size_t p = position(from); p < cells.size(); ++p) {
            const CellKey& cell = cells[p];
            if (cell.sheet != area.sheet || cell.row != row || cell.col > area.end_col) break;
            if (++looked > budget) return false;
            frame.reads.push_back(p);
          }
          // The rows of the area with none of the cells are passed over at once.
          const std::size_t next = position({area.sheet, row + 1, 0});
          if (next >= cells.size() || cells[next].sheet != area.sheet || cells[next].row > area.end_row) break;
          row = cells[next].row - 1;
          if (++looked > budget) return false;
        }
      }
    }
    stack.push_back(std::move(frame));
    return true;
  };
  for (std::size_t root = 0; root < cells.size(); ++root) {
    if (state[root] != kNew) continue;
    if (!open(root)) return {};
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.reads.size()) {
        const std::size_t read = top.reads[top.next++];
        if (state[read] == kOpen) return {};
        if (state[read] == kNew && !open(read)) return {};
        continue;
      }
      state[top.cell] = kDone;
      order.push_back(cells[top.cell]);
      stack.pop_back();
    }
  }
  return order;
}

// One question on a copy holding its inputs, as one wave of a recalculation computes it; false
// when a recalculation could answer otherwise: a spill to place, a circular reference, the time
// run out.
bool answer_one(const Questions& q, const model::Workbook& copy, Value* out) {
  std::uint64_t rng = q.graph.rng_state;
  RecalcDeadline deadline(q.graph.budget.max_recalc_time);
  EvalBudget budget = q.graph.budget;
  budget.deadline = &deadline;
  budget.progress = nullptr;
  RecalcContext ctx(copy, rng, q.now, q.wave.cells.copy(), 1);
  ctx.set_iterative(copy.calc.iterative);
  ctx.set_dependency_index(&q.graph.deps);
  ctx.set_budget(budget);
  // Kept ranges over an input's band no longer match the copy and are not used; none is kept
  // from a copy, which other workers' copies would not match.
  if (!ctx.iterative() && q.graph.range_cache) ctx.set_range_cache(q.graph.range_cache.get(), false);
  // Computed each after what it reads, a chain needs no driver to walk it; with volatile
  // formulas (random numbers drawn in the order a recalculation draws them) as a wave does.
  if (q.order.empty()) {
    ctx.eval_cells(q.cells, 1);
  } else {
    for (const CellKey& cell : q.order) (void)ctx.eval_formula_cell(cell);
  }
  if (ctx.has_spills() || !ctx.circular_cells().empty() || !ctx.cycle_cells().empty()) return false;
  std::vector<CellKey> late;
  ctx.out_of_time_cells(late);
  if (!late.empty()) return false;
  for (std::size_t j = 0; j < q.reads.size(); ++j) {
    const CellKey& read = q.reads[j];
    if (const Value* computed = ctx.result(read)) {
      out[j] = *computed;
    } else if (const model::Sheet* sheet = copy.sheet(read.sheet)) {
      out[j] = sheet->value_at(read.row, read.col);
    }
  }
  return true;
}

}  // namespace

std::optional<WhatIfAnswers> answer_what_ifs(const CalcGraph& graph, const model::Workbook& workbook,
                                             std::span<const CellKey> inputs, std::span<const Value> values,
                                             std::span<const CellKey> reads) {
  if (inputs.empty() || values.size() % inputs.size() != 0) return std::nullopt;
  if (!std::ranges::all_of(inputs, [&](const CellKey& input) { return plain_input(workbook, input); })) {
    return std::nullopt;
  }
  Questions q{graph, inputs, values, reads, dirty_closure(graph, inputs)};
  std::ranges::sort(q.cells);
  q.cells.erase(std::unique(q.cells.begin(), q.cells.end()), q.cells.end());
  // A spill a formula places now is taken away or moved by a recalculation, which then
  // recomputes its readers: not something a private copy does.
  for (const CellKey& cell : q.cells) {
    if (workbook.sheet(cell.sheet)->spill_areas.contains({cell.row, cell.col})) return std::nullopt;
  }
  if (graph.deps.volatile_cells().empty()) q.order = dependency_order(graph.deps, q.cells);
  q.wave = detail::wave_formulas(workbook, q.cells, 1);
  q.now = graph.fixed_now.value_or(clock_serial());

  const std::size_t count = values.size() / inputs.size();
  WhatIfAnswers out;
  out.values.resize(count * reads.size());
  out.answered.assign(count, 0);
  const unsigned threads = core::resolved_threads(graph.budget.threads);
  std::atomic<std::size_t> next{0};
  const auto job = [&](unsigned) {
    try {
      model::Workbook copy = workbook;  // sheets and bands shared until an input is stored
      for (std::size_t at; (at = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
        if (!store_inputs(copy, inputs, values.subspan(at * inputs.size(), inputs.size()))) continue;
        out.answered[at] = answer_one(q, copy, out.values.data() + at * reads.size()) ? 1 : 0;
      }
    } catch (...) {
      // The question under way is left unanswered: a recalculation of its own meets the same
      // failure where it is reported. The other workers take the questions left.
    }
  };
  if (threads <= 1 || count <= 1) {
    job(0);
  } else {
    core::PoolLease pool(threads);
    pool.run(job, static_cast<unsigned>(std::min<std::size_t>(threads, count)));
  }
  return out;
}

}  // namespace tabulon::calc
