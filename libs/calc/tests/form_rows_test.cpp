// The evaluator's forms and the registry rows flagged as evaluated by a form are one set:
// a form without a flagged row would never run, a flagged row without a form would fall
// through to a library call that may not exist.
#include <gtest/gtest.h>

#include <string>

#include "forms/forms_internal.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/functions/registry.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {
namespace {

TEST(FormRows, EveryFormHasAFlaggedRowAndEveryFlaggedRowAForm) {
  for (std::string_view name : detail::form_names()) {
    SCOPED_TRACE(std::string(name));
    const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(name);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->name, name);
    EXPECT_TRUE(spec->eval.by_form);
  }
  for (const functions::FunctionSpec& spec : functions::all()) {
    SCOPED_TRACE(std::string(spec.name));
    EXPECT_EQ(detail::find_form(spec.name) != nullptr, spec.eval.by_form);
  }
}

// The evaluator refuses exactly the argument counts typed input refuses: both read the row.
TEST(FormRows, EveryRowsArgumentBoundsHoldInFormulas) {
  const model::Workbook workbook;
  const auto call_with = [&](std::string_view name, std::uint64_t count) {
    std::vector<formula::Expr> args;
    for (std::uint64_t i = 0; i < count; ++i) args.push_back(formula::Expr::number(1));
    return evaluate_in_context(workbook, 0, 0, 0, formula::Expr::call(std::string(name), std::move(args)));
  };
  const core::Value refused = core::Value::error(core::CellError::Value);
  for (const functions::FunctionSpec& spec : functions::all()) {
    SCOPED_TRACE(std::string(spec.name));
    if (spec.min_args > 0) {
      EXPECT_EQ(call_with(spec.name, spec.min_args - 1), refused);
    }
    if (spec.max_args < functions::kMaxCallArgs) {
      EXPECT_EQ(call_with(spec.name, spec.max_args + 1), refused);
    }
  }
}

}  // namespace
}  // namespace tabulon::calc
