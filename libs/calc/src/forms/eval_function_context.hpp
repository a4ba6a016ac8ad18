// The engine's side of a worksheet-function call: the date system, the evaluation's clock
// and random sequence, and computed criteria for the database functions.
#pragma once

#include <optional>

#include "eval/eval_internal.hpp"
#include "tabulon/functions/function_context.hpp"

namespace tabulon::calc::detail {

/// Built on the stack for one call; borrows the caller's evaluator, which outlives it.
/// Nothing here is noexcept: a formula computed on demand inside eval_criterion may
/// unwind to the recalculation's work-stack driver, through the function library.
class EvalFunctionContext final : public functions::FunctionContext {
 public:
  EvalFunctionContext(Evaluator& ev, std::optional<Area> criteria) : ev_(ev), criteria_(criteria) {}

  bool date1904() const override { return ev_.uses_1904(); }
  double now() const override { return ev_.context.now(); }
  double random() override { return ev_.context.random(); }
  std::optional<bool> eval_criterion(std::size_t row, std::size_t col, const core::Array& database,
                                     std::size_t record) override;
  const functions::CriteriaIndex* criteria_index(const core::Value& range) override {
    return ev_.context.criteria_index(range);
  }
  const functions::LookupIndex* lookup_index(const core::Value& table, std::size_t line, bool across) override {
    return ev_.context.lookup_index(table, line, across);
  }

 private:
  Evaluator& ev_;
  std::optional<Area> criteria_;  // the criteria range of a database call, one area
};

}  // namespace tabulon::calc::detail
