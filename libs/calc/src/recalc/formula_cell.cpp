// Evaluating one formula cell inside a recalculation: results served once computed,
// circular references, the evaluation itself, array shaping and the spill check.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "recalc_internal.hpp"
#include "eval/evaluator.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::calc {

using core::CellError;
using core::RangeRef;
using core::Value;

namespace {

// How far on-demand evaluation may nest natively (in stack bytes) before the evaluation
// under way is handed to the nearest driver. Leaves room for one formula's own 400 levels.
constexpr std::ptrdiff_t kStackBudget = 512 * 1024;
// Native on-demand levels between two drivers; a driver evaluates the pending precedents
// of a cell in dependency order first, so static chains never nest deeper than this.
constexpr std::size_t kDriverEvery = 16;

Value zero_if_empty_or_circ(Value v) {
  if (v.is_empty() || (v.is_error() && v.as_error() == CellError::Circ)) return Value::number(0);
  return v;
}

// A formula whose outermost call shows the empty cells of its array result as empty.
bool keeps_empty_cells(const formula::Expr& tree) {
  const auto* call = tree.get_if<formula::Expr::Call>();
  if (call == nullptr) return false;
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(call->name);
  return spec != nullptr && spec->eval.keeps_empty;
}

}  // namespace

Value RecalcContext::eval_formula_cell(CellKey cell) {
  const auto idx = find(cell);
  if (!idx) return stored_value(cell.sheet, cell.row, cell.col);
  return eval_slot(*idx);
}

Value RecalcContext::eval_slot(std::uint32_t idx) {
  Slot& slot = slots_[idx];
  // Slots are written between levels only, so a finished one may be read by any worker.
  if (levels_ != nullptr && slot.state != SlotState::Done && (*levels_)[idx] >= running_level_) {
    throw detail::Deferred{};
  }
  switch (slot.state) {
    case SlotState::Done:
      if (iterative_ && slot.cycle_affected) cycle_hit_ = true;
      return slot.value;
    case SlotState::InProgress:
      return on_cycle(idx);
    case SlotState::Pending:
      break;
  }
  return compute(idx);
}

Value RecalcContext::on_cycle(std::uint32_t idx) {
  const CellKey cell = formulas_.cell(idx);
  if (!iterative_) {
    circular_cells_.push_back(cell);
    return Value::error(CellError::Circ);
  }
  cycle_hit_ = true;
  const auto join = [this](std::uint32_t member) {
    if (slots_[member].cycle_cell) return;
    slots_[member].cycle_cell = true;
    cycle_list_.push_back(member);
  };
  const auto last = std::find(eval_stack_.rbegin(), eval_stack_.rend(), cell);
  if (last == eval_stack_.rend()) {
    join(idx);
  } else {
    for (auto it = last.base() - 1; it != eval_stack_.end(); ++it) join(*find(*it));
  }
  const auto prev = previous_.find(idx);
  if (prev != previous_.end()) return zero_if_empty_or_circ(prev->second);
  return zero_if_empty_or_circ(stored_value(cell.sheet, cell.row, cell.col));
}

bool RecalcContext::stack_exhausted() const noexcept {
  if (stack_base_ == nullptr) return false;
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  return std::abs(stack_base_ - here) > kStackBudget;
}

Value RecalcContext::compute(std::uint32_t idx) {
  if (depth_ == 0) return drive(idx);
  if (stack_exhausted()) throw detail::Suspend{idx};
  if (depth_ >= driver_depth_ + kDriverEvery) return drive(idx);
  return evaluate(idx);
}

void RecalcContext::mark_cycle_affected(Slot& slot, bool on) {
  if (slot.cycle_affected == on) return;
  slot.cycle_affected = on;
  if (on) {
    ++cycle_affected_count_;
  } else {
    --cycle_affected_count_;
  }
}

Value RecalcContext::evaluate(std::uint32_t idx) {
  Slot& slot = slots_[idx];
  const bool saved_hit = cycle_hit_;
  // Undoes the bookkeeping when a Suspend abandons this evaluation.
  struct Undo {
    RecalcContext& ctx;
    Slot& slot;
    bool saved_hit;
    bool armed = true;
    ~Undo() {
      if (!armed) return;
      slot.state = SlotState::Pending;
      --ctx.depth_;
      ctx.cycle_hit_ = saved_hit;
      if (ctx.iterative_) ctx.eval_stack_.pop_back();
    }
  } undo{*this, slot, saved_hit};
  slot.state = SlotState::InProgress;
  ++depth_;
  cycle_hit_ = false;
  if (iterative_) eval_stack_.push_back(formulas_.cell(idx));

  bool out_of_time = false;
  Value value = formula_value(idx, out_of_time);

  undo.armed = false;
  slot.out_of_time = out_of_time;
  --depth_;
  if (iterative_) {
    eval_stack_.pop_back();
    mark_cycle_affected(slot, cycle_hit_);
  }
  cycle_hit_ = cycle_hit_ || saved_hit;
  shape_and_store(idx, std::move(value));
  return slot.value;
}

// The evaluation proper; it touches no state of the context but what reading cells does.
Value RecalcContext::formula_value(std::uint32_t idx, bool& out_of_time) {
  const FormulaCell fc = formulas_.at(idx);
  const auto evaluate = [&](bool reads_in_full, bool& again) {
    Evaluator ev(*this, fc.cell.sheet, fc.cell.row, fc.cell.col);
    ev.depth = 1;  // the root counts as one level of the nesting limit
    ev.ref_dr = fc.dr;
    ev.ref_dc = fc.dc;
    ev.computes_cell = true;
    ev.reads_in_full = reads_in_full;
    // A group member's tree, shared by many cells, runs as what it compiles to (a program of
    // operators and IFs, or a prepared call); a formula of its own would pay for compiling
    // a tree used once.
    const bool shared = fc.dr != 0 || fc.dc != 0;
    std::optional<Value> compiled =
        shared && fc.array_range == nullptr ? eval_compiled(ev, *fc.tree) : std::nullopt;
    EvalResult result = compiled ? EvalResult(std::move(*compiled)) : eval_node(ev, *fc.tree);
    if (fc.legacy) result = single_value(ev, std::move(result));
    Value value = to_value(ev, result);
    // A formula cut short gives its budget's error even where it would have been caught.
    if (const auto stop = ev.meter->stop()) value = Value::error(*stop);
    out_of_time = ev.meter->out_of_time();
    again = ev.needs_reads_in_full() && !out_of_time;
    return value;
  };
  bool again = false;
  Value value = evaluate(false, again);
  if (again) value = evaluate(true, again);
  if (fc.array_range != nullptr && workbook_.sheet(fc.cell.sheet) != nullptr) {
    value = fit_to_array_range(value, *fc.array_range);
  }
  return value;
}

void RecalcContext::shape_and_store(std::uint32_t idx, Value value) {
  Slot& slot = slots_[idx];
  if (value.is_array()) {
    const FormulaCell fc = formulas_.at(idx);
    const auto data = value.as_array().data();
    const bool has_empty = std::any_of(data.begin(), data.end(), [](const Value& v) { return v.is_empty(); });
    if (has_empty && !keeps_empty_cells(*fc.tree)) {
      const std::size_t rows = value.as_array().rows();
      const std::size_t cols = value.as_array().cols();
      std::vector<Value> cells(data.begin(), data.end());
      for (Value& v : cells) {
        if (v.is_empty()) v = Value::number(0);
      }
      value = Value::from_array(*core::Array::create(rows, cols, std::move(cells)));
    }
    const core::Array& shaped = value.as_array();
    Value first = shaped.data().empty() ? Value() : shaped.data().front();
    if (shaped.rows() > 1 || shaped.cols() > 1) {
      if (workbook_.sheet(fc.cell.sheet) != nullptr && spill_blocked(slot, shaped)) {
        spills_.erase(idx);
        first = Value::error(CellError::Spill);
      } else {
        spills_[idx] = std::move(value);
      }
    }
    value = std::move(first);
  } else if (value.is_empty()) {
    value = Value::number(0);
  }
  slot.value = std::move(value);
  slot.state = SlotState::Done;
  // A window showing the progress reads it every frame; one shared count per few thousand
  // formulas costs nothing beside them.
  if ((++result_count_ % kProgressStep) == 0 && budget_.progress != nullptr)
    budget_.progress->computed.fetch_add(kProgressStep, std::memory_order_relaxed);
}

bool RecalcContext::spill_blocked(const Slot& slot, const core::Array& array) const {
  const CellKey anchor = formulas_.cell(static_cast<std::uint32_t>(&slot - slots_.data()));
  const std::uint64_t end_row = std::uint64_t{anchor.row} + array.rows() - 1;
  const std::uint64_t end_col = std::uint64_t{anchor.col} + array.cols() - 1;
  if (end_row > core::kLastRow || end_col > core::kLastCol) return true;
  const RangeRef area{{anchor.row, anchor.col}, {static_cast<std::uint32_t>(end_row), static_cast<std::uint32_t>(end_col)}};
  const model::Sheet& sheet = *workbook_.sheet(anchor.sheet);
  for (const RangeRef& merge : sheet.merges) {
    if (RangeRef::intersect(merge, area)) return true;
  }
  for (const model::Table& table : sheet.tables) {
    if (table.range.contains({anchor.row, anchor.col})) return true;
  }
  for (const model::CellEntry entry : sheet.cells.iter_range_stored(area)) {
    if (entry.cell.has_content() && (entry.row != anchor.row || entry.col != anchor.col)) return true;
  }
  if (sheet.spilled_values.empty()) return false;
  // Values spilled by an earlier recalculation block only when their anchor is not
  // recomputed in this wave (its spill may move out of the way).
  const auto own = sheet.spill_areas.find({anchor.row, anchor.col});
  for (const auto& [other, other_area] : sheet.spill_areas) {
    if (other == core::CellRef{anchor.row, anchor.col}) continue;
    const auto overlap = RangeRef::intersect(other_area, area);
    if (!overlap) continue;
    if (find(CellKey{anchor.sheet, other.row, other.col})) continue;
    auto it = sheet.spilled_values.lower_bound(overlap->start);
    const auto end = sheet.spilled_values.upper_bound(overlap->end);
    for (; it != end; ++it) {
      if (!overlap->contains(it->first)) continue;
      if (own != sheet.spill_areas.end() && own->second.contains(it->first)) continue;
      return true;
    }
  }
  return false;
}

Value fit_to_array_range(const Value& value, const RangeRef& range) {
  const std::uint64_t rows = range.row_count();
  const std::uint64_t cols = range.col_count();
  const std::uint64_t n = rows * cols;
  if (n > kMaxArrayFormulaCells) return Value::error(CellError::Num);
  if (!value.is_array()) {
    if (n == 1) return value;
    auto filled = core::Array::create(rows, cols, std::vector<Value>(n, value));
    return filled ? Value::from_array(std::move(*filled)) : Value::error(CellError::Value);
  }
  const core::Array& a = value.as_array();
  if (n == 1) return a.data().empty() ? Value() : a.data().front();
  std::vector<Value> cells;
  cells.reserve(n);
  for (std::uint64_t row = 0; row < rows; ++row) {
    for (std::uint64_t col = 0; col < cols; ++col) {
      const std::size_t r = a.rows() == 1 ? 0 : row;
      const std::size_t c = a.cols() == 1 ? 0 : col;
      cells.push_back(r < a.rows() && c < a.cols() ? a.at(r, c) : Value::error(CellError::NA));
    }
  }
  auto fitted = core::Array::create(rows, cols, std::move(cells));
  return fitted ? Value::from_array(std::move(*fitted)) : Value::error(CellError::Value);
}

}  // namespace tabulon::calc
