// Walks the lexer and parser case files: each case names its file and line on failure.
#include <gtest/gtest.h>

#include "case_file.hpp"
#include "tabulon/formula/lexer.hpp"
#include "tabulon/formula/parser.hpp"
#include "tree_dump.hpp"

namespace tabulon::formula {
namespace {

using testing::read_cases;

std::string error_text(const ParseError& e) { return e.message + " @" + std::to_string(e.position); }

std::string token_list(const std::vector<Token>& tokens) {
  std::string out;
  for (const auto& t : tokens) {
    if (!out.empty()) out += ' ';
    out += describe_token(t) + "[" + std::to_string(t.start) + "," + std::to_string(t.end) + "]";
  }
  return out;
}

ParseOptions options_of(const testing::Case& c) { return c.localized ? ParseOptions::Localized : ParseOptions::English; }

TEST(LexerCases, TokenListsAndErrors) {
  const auto cases = read_cases("lexer.txt");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) [&] {
    SCOPED_TRACE(c.where());
    ASSERT_EQ(c.expectations.size(), 1u);
    const auto& expect = c.expectations[0];
    auto tokens = formula_lex(c.input, options_of(c));
    if (expect.kind == '!') {
      ASSERT_FALSE(tokens.has_value()) << token_list(*tokens);
      EXPECT_EQ(error_text(tokens.error()), expect.text);
    } else {
      ASSERT_TRUE(tokens.has_value()) << error_text(tokens.error());
      EXPECT_EQ(token_list(*tokens), expect.text);
    }
  }();
}

TEST(ParserCases, TreesErrorsAndPrintedText) {
  const auto cases = read_cases("parse.txt");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) [&] {
    SCOPED_TRACE(c.where());
    ASSERT_FALSE(c.expectations.empty());
    auto tree = formula_parse(c.input, options_of(c));
    for (const auto& expect : c.expectations) {
      if (expect.kind == '!') {
        ASSERT_FALSE(tree.has_value()) << testing::dump(*tree);
        EXPECT_EQ(error_text(tree.error()), expect.text);
        continue;
      }
      ASSERT_TRUE(tree.has_value()) << error_text(tree.error());
      if (expect.kind == '=') {
        EXPECT_EQ(testing::dump(*tree), expect.text);
      } else {
        EXPECT_EQ(tree->to_text(), expect.text);
      }
    }
  }();
}

// Printing a parsed tree and parsing the text again gives the same tree; where a case
// gives "~ text", the printed normal form is checked as well.
TEST(PrinterCases, ParsePrintParseRoundTrip) {
  const auto cases = read_cases("roundtrip.txt");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) [&] {
    SCOPED_TRACE(c.where());
    auto tree = formula_parse(c.input, options_of(c));
    ASSERT_TRUE(tree.has_value()) << error_text(tree.error());
    const std::string printed = tree->to_text();
    for (const auto& expect : c.expectations) {
      EXPECT_EQ(expect.kind, '~');
      EXPECT_EQ(printed, expect.text);
    }
    auto again = formula_parse(printed, ParseOptions::English);
    ASSERT_TRUE(again.has_value()) << printed << ": " << error_text(again.error());
    EXPECT_TRUE(*again == *tree) << printed << "\n  first:  " << testing::dump(*tree)
                                 << "\n  second: " << testing::dump(*again);
  }();
}

}  // namespace
}  // namespace tabulon::formula
