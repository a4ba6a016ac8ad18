// The parser's limits: length, nesting and argument count, each just inside and just past.
#include <gtest/gtest.h>

#include <string>

#include "tabulon/formula/parser.hpp"

namespace tabulon::formula {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(ParserLimits, FormulaLength) {
  const std::string longest = "=\"" + repeat("x", 8190) + "\"";
  EXPECT_TRUE(formula_parse(longest, ParseOptions::English).has_value());

  auto too_long = formula_parse(longest + " ", ParseOptions::English);
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error(), (ParseError{"formula is longer than 8192 characters", 0}));

  // Characters, not bytes: 8,192 two-byte letters in a text literal are accepted.
  const std::string wide = "\"" + repeat("é", 8190) + "\"";
  EXPECT_TRUE(formula_parse(wide, ParseOptions::English).has_value());
  EXPECT_FALSE(formula_parse(wide + "&1", ParseOptions::English).has_value());
}

TEST(ParserLimits, NestedParentheses) {
  auto nested = [](std::size_t depth) { return repeat("(", depth) + "1" + repeat(")", depth); };
  EXPECT_TRUE(formula_parse(nested(255), ParseOptions::English).has_value());
  auto deep = formula_parse(nested(256), ParseOptions::English);
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().message, "formula is nested too deeply");
  EXPECT_EQ(deep.error().position, 256u);  // the token after the 256th "("
}

TEST(ParserLimits, EveryKindOfNestingIsBounded) {
  // Prefix operators, postfix "%", call suffixes and nested calls all count as levels.
  const std::string cases[] = {
      repeat("-", 300) + "1",
      "1" + repeat("%", 300),
      "LAMBDA(x,x)" + repeat("(1)", 300),
      repeat("F(", 300) + repeat(")", 300),
      repeat("@", 300) + "A1",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    auto tree = formula_parse(text, ParseOptions::English);
    ASSERT_FALSE(tree.has_value());
    EXPECT_EQ(tree.error().message, "formula is nested too deeply");
  }
}

TEST(ParserLimits, ArgumentCount) {
  auto call = [](std::size_t args) { return "SUM(" + repeat("1,", args - 1) + "1)"; };
  auto ok = formula_parse(call(255), ParseOptions::English);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(std::get<Expr::Call>(ok->node).args.size(), 255u);

  const std::string text = call(256);
  auto too_many = formula_parse(text, ParseOptions::English);
  ASSERT_FALSE(too_many.has_value());
  EXPECT_EQ(too_many.error(), (ParseError{"too many arguments", text.size()}));
}

TEST(ParserLimits, LongFlatChainsParse) {
  // Left-associative chains are loops, not nesting: 4,000 additions parse fine.
  auto tree = formula_parse("1" + repeat("+1", 4000), ParseOptions::English);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->to_text().size(), 8001u);
}

}  // namespace
}  // namespace tabulon::formula
