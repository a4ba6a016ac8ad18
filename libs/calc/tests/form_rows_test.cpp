// The evaluator's forms and the registry rows flagged as evaluated by a form are one set:
// a form without a flagged row would never run, a flagged row without a form would fall
// through to a library call that may not exist.
#include <gtest/gtest.h>

#include <string>

#include "forms/forms_internal.hpp"
#include "tabulon/functions/registry.hpp"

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

}  // namespace
}  // namespace tabulon::calc
