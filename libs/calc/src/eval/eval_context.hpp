// The interface through which the evaluator reads a workbook: cell values (computing pending
// formulas on demand during a recalculation), the clock, random numbers and spill areas.
//
//   class MyContext final : public EvalContext { ... };   // the recalculation has one
//   Evaluator ev(ctx, sheet, row, col);
//   core::Value v = eval_value(ev, tree);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tabulon/calc/eval_budget.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::functions {
class CriteriaIndex;
class LookupIndex;
}

namespace tabulon::formula {
class Expr;
}

namespace tabulon::calc {

struct CompiledTree;

/// A non-owning view of a callable `bool(const core::Value&)`, valid for one call.
class CellVisitor {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, CellVisitor>)
  CellVisitor(F& fn) noexcept  // NOLINT: implicit on purpose
      : obj_(static_cast<void*>(&fn)),
        call_([](void* obj, const core::Value& v) { return (*static_cast<F*>(obj))(v); }) {}

  /// Passes one cell's value; false asks the walk to stop.
  bool operator()(const core::Value& value) const { return call_(obj_, value); }

 private:
  void* obj_;
  bool (*call_)(void*, const core::Value&);
};

/// A non-owning view of a callable `bool(std::span<const double>)`, valid for one call.
class NumbersVisitor {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, NumbersVisitor>)
  NumbersVisitor(F& fn) noexcept  // NOLINT: implicit on purpose
      : obj_(static_cast<void*>(&fn)),
        call_([](void* obj, std::span<const double> run) { return (*static_cast<F*>(obj))(run); }) {}

  /// Passes a run of plain numbers; false asks the walk to stop.
  bool operator()(std::span<const double> run) const { return call_(obj_, run); }

 private:
  void* obj_;
  bool (*call_)(void*, std::span<const double>);
};

/// The evaluator's view of a workbook. Positions are zero-based; a sheet is its position in
/// the workbook's sheet list, and a position past the end reads as an empty sheet.
class EvalContext {
 public:
  EvalContext();
  virtual ~EvalContext();

  /// The workbook being evaluated.
  [[nodiscard]] virtual const model::Workbook& workbook() const = 0;
  /// The current value of one cell: its own value, else a spilled value, else Empty;
  /// a formula cell still pending in the running recalculation is computed first.
  [[nodiscard]] virtual core::Value cell_value(std::size_t sheet, std::uint32_t row,
                                               std::uint32_t col) = 0;
  /// The date-time serial NOW and TODAY see, fixed for the whole evaluation.
  [[nodiscard]] virtual double now() = 0;
  /// The next number in [0, 1) of the evaluation's random sequence.
  [[nodiscard]] virtual double random() = 0;
  /// Tells the context that the formula being evaluated is volatile.
  virtual void mark_volatile() = 0;
  /// The area filled by the dynamic array anchored at the cell; nothing when it anchors none.
  [[nodiscard]] virtual std::optional<core::RangeRef> spill_range(std::size_t sheet,
                                                                  std::uint32_t row,
                                                                  std::uint32_t col) = 0;
  /// Every cell of the rectangle, row by row, exactly rows x columns values.
  [[nodiscard]] virtual std::vector<core::Value> range_values(std::size_t sheet,
                                                              const core::RangeRef& rect) = 0;
  /// The bounds of the sheet's stored cells; nothing for none. Spill areas are left out: a
  /// read widens the bounds only by the spills it meets (`used_end`), which keeps what a
  /// whole column reads independent of the order in which other columns' spills are placed.
  [[nodiscard]] virtual std::optional<core::RangeRef> sheet_used_range(std::size_t sheet) = 0;
  /// Visits the value of each stored cell inside the rectangle, in one pass; false when the
  /// context cannot walk it this way (the caller then drops what the visitor gathered, if
  /// anything, and reads range_values).
  [[nodiscard]] virtual bool for_each_cell(std::size_t sheet, const core::RangeRef& rect,
                                           CellVisitor visitor) = 0;
  /// As `for_each_cell`, with the plain numbers handed over as contiguous runs (band by
  /// band from the top, each 64-row band's columns left to right) and every other stored
  /// value passed to `others`, row by row within each band; false when the context cannot
  /// walk it this way.
  [[nodiscard]] virtual bool for_each_run(std::size_t, const core::RangeRef&, NumbersVisitor, CellVisitor) {
    return false;
  }
  /// Whether cells of the rectangle may show spilled values, which are not stored cells;
  /// a context that cannot tell says true.
  [[nodiscard]] virtual bool may_spill_into(std::size_t, const core::RangeRef&) { return true; }
  /// The rectangle's values as one array kept for the rest of the evaluation, so that many
  /// formulas reading one large range share it; nothing when the context keeps none.
  [[nodiscard]] virtual std::optional<core::Value> kept_range(std::size_t, const core::RangeRef&) {
    return std::nullopt;
  }
  /// The value index of an array kept_range handed out, built on first use; null otherwise.
  [[nodiscard]] virtual const functions::CriteriaIndex* criteria_index(const core::Value&) { return nullptr; }
  /// The exact-lookup index of a line of an array kept_range handed out; null otherwise.
  [[nodiscard]] virtual const functions::LookupIndex* lookup_index(const core::Value&, std::size_t, bool) {
    return nullptr;
  }
  /// What each formula evaluated here may spend; the defaults unless the context says otherwise.
  [[nodiscard]] virtual const EvalBudget& budget() const {
    static const EvalBudget kDefault;
    return kDefault;
  }

  /// Whether no stored cell of the rectangle holds a formula, so that reading its cells
  /// computes nothing. Asked of the workbook once per rectangle: the workbook a context
  /// reads does not change while the context lives. Safe from any thread.
  [[nodiscard]] bool holds_no_formula(std::size_t sheet, const core::RangeRef& rect);

  /// What a formula's tree compiles to (compiled_tree.hpp), compiled on first use and kept
  /// while the context lives; never null. The tree must outlive the context. Safe from any
  /// thread.
  [[nodiscard]] const CompiledTree* compiled_of(const formula::Expr& tree);
  /// Tells this context apart from every other one made in the process.
  [[nodiscard]] std::uint64_t serial() const noexcept { return serial_; }

 private:
  [[nodiscard]] bool scan_for_no_formula(std::size_t sheet, const core::RangeRef& rect) const;
  struct RectKeyHash {
    std::size_t operator()(const std::pair<std::size_t, core::RangeRef>& key) const noexcept;
  };
  std::shared_mutex formula_free_mutex_;  // the workers of a parallel level share a context
  std::unordered_map<std::pair<std::size_t, core::RangeRef>, bool, RectKeyHash> formula_free_;
  // Tells this context's programs apart from another's in each thread's table of the
  // programs it used last: a context may be made where one was freed.
  const std::uint64_t serial_;
  std::mutex compiled_mutex_;
  std::unordered_map<const formula::Expr*, std::unique_ptr<const CompiledTree>> compiled_;
};

}  // namespace tabulon::calc
