// Iterative calculation: the cells whose evaluation met a cycle are evaluated again, each
// pass reading the previous pass's values at the cycle, until the cycle cells settle or the
// pass limit is reached.
#include <cmath>
#include <utility>

#include "recalc_internal.hpp"

namespace tabulon::calc {

using core::CellError;
using core::Value;

namespace {

// Evaluations one wave may spend on iteration, over all passes.
constexpr std::uint64_t kIterationBudget = 10'000'000;

Value as_old(Value v) {
  if (v.is_empty() || (v.is_error() && v.as_error() == CellError::Circ)) return Value::number(0);
  return v;
}

}  // namespace

bool RecalcContext::converged() const {
  // Checked against max_change_ of the running iterate() call.
  for (const std::uint32_t idx : cycle_list_) {
    const Slot& slot = slots_[idx];
    if (slot.state != SlotState::Done) continue;
    const Value& now = slot.value;
    const auto prev = previous_.find(idx);
    const CellKey cell = formulas_.cell(idx);
    const Value old = as_old(prev != previous_.end()      ? prev->second
                             : workbook_.sheet(cell.sheet) ? stored_value(cell.sheet, cell.row, cell.col)
                                                           : Value::number(0));
    if (now.is_number() && old.is_number()) {
      const double change = now.as_number() - old.as_number();
      if (change == 0.0 || std::fabs(change) < max_change_) continue;
      return false;
    }
    if (now.kind() != old.kind() || !(now == old)) return false;
  }
  return true;
}

std::uint32_t RecalcContext::iterate(const std::vector<CellKey>& cells, std::uint32_t max_iterations,
                                     double max_change) {
  max_change_ = max_change;
  std::vector<std::uint32_t> affected;
  for (const CellKey& cell : cells) {
    const auto idx = find(cell);
    if (idx && slots_[*idx].cycle_affected) affected.push_back(*idx);
  }
  const std::uint64_t n = affected.size();
  std::uint64_t per = n > kIterationBudget ? 0 : kIterationBudget / std::max<std::uint64_t>(n, 1);
  if (per < 2) per = 1;
  const std::uint64_t limit = std::min<std::uint64_t>(per, max_iterations);

  std::uint32_t passes = 1;
  if (limit < 2) return passes;
  while (!converged()) {
    previous_.clear();
    for (const std::uint32_t idx : affected) {
      Slot& slot = slots_[idx];
      if (slot.state == SlotState::Done) {
        previous_.emplace(idx, std::move(slot.value));
        --result_count_;
      }
      slot.value = Value();
      slot.state = SlotState::Pending;
      spills_.erase(idx);
    }
    for (const std::uint32_t idx : affected) (void)eval_formula_cell(formulas_.cell(idx));
    ++passes;
    if (passes >= limit) break;
  }
  return passes;
}

}  // namespace tabulon::calc
