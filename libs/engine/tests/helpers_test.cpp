/*
 * Checks two small text helpers from tables of cases: one that wraps text as a quoted literal for
 * a number format, and one that walks a parsed formula and reports the first call with a wrong
 * number of arguments.
 */
#include <gtest/gtest.h>

#include "helpers/call_arity.hpp"
#include "helpers/format_literal.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::engine {
namespace {

// Quotes inside the text are dropped, not escaped. Empty text gives nothing at all, while a text
// that is a lone quote still gives an empty pair.
TEST(FormatLiteral, QuotesTheTextWithoutItsQuotes) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  constexpr Case kCases[] = {{"", ""}, {"USD", "\"USD\""}, {"\"", "\"\""}, {"a\"b\"c", "\"abc\""}, {" kg", "\" kg\""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_format_literal(c.text), c.want);
  }
}

TEST(CallArity, FirstOffendingCallOfAKnownFunction) {
  struct Case {
    std::string_view formula;
    std::string_view want;  // empty: accepted
  };
  constexpr Case kCases[] = {
      {"SUM(1,2)", ""},
      {"FOO(1,2,3)", ""},  // not in the registry: left to evaluation
      {"SUM()", "SUM has too few arguments. Use SUM(number1, [number2], ...)"},
      {"IF(1,2,3,4)", "IF has too many arguments."},
      {"1+ABS(SUM(),1)", "ABS has too many arguments."},  // the outer call is met first
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    auto tree = formula::formula_parse(c.formula, formula::ParseOptions::English);
    ASSERT_TRUE(tree.has_value());
    std::optional<std::string> error = first_call_arity_error(*tree);
    if (c.want.empty()) {
      EXPECT_FALSE(error.has_value()) << *error;
    } else {
      ASSERT_TRUE(error.has_value());
      // Only the start of the message is compared, so a row may leave out the usage hint that
      // follows.
      EXPECT_TRUE(error->starts_with(c.want)) << *error;
    }
  }
}

TEST(CallArity, MoreThan255ArgumentsIsTooMany) {
  // The call is built by hand with 256 arguments, one past the limit. SUM takes an open-ended
  // list, so the general limit of 255 is what refuses it.
  formula::Expr call = formula::Expr::call("SUM", {});
  for (int i = 0; i < 256; ++i) call.get_if<formula::Expr::Call>()->args.push_back(formula::Expr::number(i));
  std::optional<std::string> error;
  check_call_arity(call, error);
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->starts_with("SUM has too many arguments. Use ")) << *error;
}

}  // namespace
}  // namespace tabulon::engine
