// What the evaluator's view of a workbook answers by itself, from the workbook.
#include "eval_context.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>

#include "compiled_tree.hpp"
#include "tabulon/model/band.hpp"
#include "tabulon/model/cell_store.hpp"

namespace tabulon::calc {

namespace {

std::atomic<std::uint64_t> g_context_serials{0};

}  // namespace

EvalContext::EvalContext() : serial_(g_context_serials.fetch_add(1, std::memory_order_relaxed) + 1) {}

EvalContext::~EvalContext() = default;

const CompiledTree* EvalContext::compiled_of(const formula::Expr& tree) {
  // The formulas of a wave take turns among a few trees (a row's columns): each thread
  // remembers the trees it used last, so most formulas find theirs without the lock.
  struct Remembered {
    std::uint64_t serial = 0;
    const formula::Expr* tree = nullptr;
    const CompiledTree* compiled = nullptr;
  };
  constexpr std::size_t kRemembered = 64;
  thread_local std::array<Remembered, kRemembered> remembered{};
  const auto key = reinterpret_cast<std::uintptr_t>(&tree);
  Remembered& slot = remembered[(key >> 4 ^ key >> 12) & (kRemembered - 1)];
  if (slot.serial == serial_ && slot.tree == &tree) return slot.compiled;
  const CompiledTree* compiled = nullptr;
  {
    const std::lock_guard lock(compiled_mutex_);
    auto [it, first] = compiled_.try_emplace(&tree);
    if (first) {
      CompiledTree made;
      made.program = MemberProgram::compile(tree, workbook());
      if (!made.program) made.call = PreparedCall::prepare(tree, workbook());
      it->second = std::make_unique<const CompiledTree>(std::move(made));
    }
    compiled = it->second.get();
  }
  slot = {serial_, &tree, compiled};
  return compiled;
}

std::size_t EvalContext::RectKeyHash::operator()(const std::pair<std::size_t, core::RangeRef>& key) const noexcept {
  const core::RangeRef& r = key.second;
  std::size_t h = std::hash<std::size_t>{}(key.first);
  for (const std::uint32_t part : {r.start.row, r.start.col, r.end.row, r.end.col}) {
    h = (h ^ part) * 0x9E3779B97F4A7C15ull;
  }
  return h;
}

bool EvalContext::holds_no_formula(std::size_t sheet, const core::RangeRef& rect) {
  {
    const std::shared_lock lock(formula_free_mutex_);
    const auto found = formula_free_.find({sheet, rect});
    if (found != formula_free_.end()) return found->second;
  }
  const bool answer = scan_for_no_formula(sheet, rect);
  const std::unique_lock lock(formula_free_mutex_);
  formula_free_.try_emplace({sheet, rect}, answer);
  return answer;
}

bool EvalContext::scan_for_no_formula(std::size_t sheet, const core::RangeRef& rect) const {
  const model::Sheet* s = workbook().sheet(sheet);
  if (s == nullptr) return false;
  // Each band column says by its formula row mask, without a cell being read; a column
  // with no formula at all has no result block.
  const auto bands = s->cells.bands();
  const auto by_index = [](const model::BandSlot& slot, std::uint32_t wanted) { return slot.index < wanted; };
  const std::uint32_t first_band = rect.start.row / model::kBandRows;
  const std::uint32_t last_band = rect.end.row / model::kBandRows;
  for (auto slot = std::lower_bound(bands.begin(), bands.end(), first_band, by_index);
       slot != bands.end() && slot->index <= last_band; ++slot) {
    const std::uint32_t base = slot->index * model::kBandRows;
    const model::RowMask rows =
        model::rows_between(std::max(rect.start.row, base) - base, std::min(rect.end.row, base + 63) - base);
    const model::Band& band = *slot->band;
    for (const model::BandColumn& column : band.columns().subspan(band.lower_bound(rect.start.col))) {
      if (column.col > rect.end.col) break;
      if (column.results != nullptr && (column.inputs->formulas & rows) != 0) return false;
    }
  }
  return true;
}

}  // namespace tabulon::calc
