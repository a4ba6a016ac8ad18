/*
 * Checks how a criterion value is parsed into a kind, an operator and an operand, and which cells
 * it then matches. Most tests are tables run by check_matches, which parses each criterion once
 * and tries it on cells that must and must not match. Other tests read the parsed parts directly,
 * or compare the strict parse, which refuses long texts, with the one that shortens them.
 * CriteriaIndex has to give the same answers as testing cell by cell, and lookup_equals is checked
 * apart because its equality is stricter.
 */
#include "tabulon/functions/criteria.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;
using Kind = Criterion::Kind;

std::string describe(const Value& v) {
  std::ostringstream out;
  core::PrintTo(v, &out);
  return out.str();
}

// Each criterion against cells that must match and cells that must not.
struct MatchCase {
  // A Value rather than a string, because numbers, logicals, errors and empties are criteria too,
  // and an empty one does not behave like the text "".
  Value criterion;
  std::vector<Value> matching;
  std::vector<Value> failing;
};

void check_matches(const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE("criterion " + describe(c.criterion));
    const Criterion criterion = parse_criterion(c.criterion);
    // EXPECT keeps going after a wrong cell, so one run shows every cell a criterion misjudges.
    for (const Value& cell : c.matching) EXPECT_TRUE(criterion.matches(cell)) << describe(cell);
    for (const Value& cell : c.failing) EXPECT_FALSE(criterion.matches(cell)) << describe(cell);
  }
}

TEST(Criteria, NumbersAndComparisons) {
  // Ordering operators compare numbers with numbers only, so ">=10" rejects the text "11", while
  // equality also accepts texts that read as the number, blanks around them included. In "=<5" the
  // first "=" is the operator and "<5" is plain text. An empty criterion stands for 0 but still
  // does not match an empty cell.
  check_matches({
      {text(">=10"), {num(10), num(11)}, {text("11"), num(9), empty(), boolean(true)}},
      {text("=10"), {num(10), text("10"), text(" 10 ")}, {num(11), text("x")}},
      {num(10), {num(10), text("10"), text(" 10 ")}, {empty(), num(10.5)}},
      // "<>" leaves out only the number: a text reading as 10 equals "=10" yet counts here.
      {text("<>10"), {empty(), text("abc"), boolean(true), num(9), err(CellError::NA), text("10")}, {num(10)}},
      {text("<5"), {num(4), num(-1)}, {text("4"), num(5), empty()}},
      {num(0.3), {num(0.1 + 0.2)}, {num(0.30001)}},
      {text("=0"), {num(0)}, {empty(), text("")}},
      {empty(), {num(0)}, {empty(), text("")}},                           // empty value reads as = 0
      {text("1/2/2024"), {num(45293)}, {num(45292)}},                     // a date, 1900 serial
      {text("=<5"), {text("<5")}, {text("<5x"), num(4)}},
  });
}

TEST(Criteria, EmptyAndOperatorOnly) {
  // "" accepts empty cells and empty texts, "=" only empty cells, and "<>" is the exact opposite
  // of "=", so an empty text passes it.
  check_matches({
      {text(""), {empty(), text("")}, {num(0), text(" "), boolean(false)}},
      {text("="), {empty()}, {text(""), num(0)}},
      {text("<>"), {text(""), num(0), text("x"), err(CellError::Value)}, {empty()}},
      // An ordering operator alone matches nothing: ">" and ">=" count no text either
      // (COUNTIF over 23, "23", TRUE, "hey", FALSE, 123 and "" gives 0 for each of the four).
      {text(">"), {}, {text("a"), text(" "), text("hey"), text("23"), text(""), num(5), boolean(true), empty()}},
      {text(">="), {}, {text("hey"), text(""), num(0), empty()}},
      {text("<"), {}, {text("a"), num(5), empty(), text("")}},
      {text("<="), {}, {text("a"), num(-23), boolean(false), empty()}},
  });
}

TEST(Criteria, TextsAndWildcards) {
  // Case is ignored, and "?" stands for one character, not one byte: the two-byte UTF-8 letter
  // matches. "~" makes the next wildcard literal. "true" becomes a logical and no longer matches
  // the text "true", but the leading blank in " TRUE" keeps it a text. "<>a*" also accepts numbers
  // and empties, as they are not texts starting with a.
  check_matches({
      {text("a*"), {text("ABC"), text("a")}, {text("ba"), num(1), empty()}},
      {text("<b"), {text("A"), text("ab")}, {text("B"), text("c"), num(1)}},
      {text("~*"), {text("*")}, {text("a"), text("~*")}},
      {text("?"), {text("x"), text("\xC3\xA9")}, {text(""), text("xy"), empty()}},
      {text("<>a*"), {text("b"), num(1), empty()}, {text("Abc")}},
      {text("true"), {boolean(true)}, {text("true"), boolean(false)}},
      {text(" TRUE"), {text(" true")}, {boolean(true), text("TRUE")}},
      {boolean(false), {boolean(false)}, {num(0), text("FALSE"), empty()}},
      {text(">=FALSE"), {boolean(false), boolean(true)}, {num(1)}},
  });
}

TEST(Criteria, Errors) {
  // Error names are recognised in any case and match error values, never texts spelled the same.
  // Errors also have an order among themselves: Null and Div0 come before NA, and Calc after it.
  check_matches({
      {text("#n/a"), {err(CellError::NA)}, {err(CellError::Div0), text("#N/A")}},
      {err(CellError::Div0), {err(CellError::Div0)}, {err(CellError::NA)}},
      {text("<>#N/A"), {err(CellError::Div0), num(1), empty()}, {err(CellError::NA)}},
      {text("<#N/A"), {err(CellError::Div0), err(CellError::Null)}, {err(CellError::NA), err(CellError::Calc), num(1)}},
  });
}

TEST(Criteria, ParsedKinds) {
  struct Case { std::string_view text; Kind kind; CriterionOp op; };
  constexpr Case kCases[] = {
      {"", Kind::Blank, CriterionOp::Eq},
      {"=", Kind::OperatorOnly, CriterionOp::Eq},
      {">=", Kind::OperatorOnly, CriterionOp::Ge},
      {"<>x", Kind::Text, CriterionOp::Ne},
      {" >5", Kind::Text, CriterionOp::Eq},  // a leading blank hides the operator
      {"=<5", Kind::Text, CriterionOp::Eq},
      {"> 5 ", Kind::Number, CriterionOp::Gt},
      {"<=FALSE", Kind::Logical, CriterionOp::Le},
      {"#DIV/0!", Kind::Error, CriterionOp::Eq},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text));
    const Criterion criterion = parse_criterion_text(c.text);
    EXPECT_EQ(criterion.kind(), c.kind);
    EXPECT_EQ(criterion.op(), c.op);
  }
  EXPECT_EQ(parse_criterion_text("=<5").text(), "<5");
  // Blanks after the operator do not stop the operand from being read as a number, unlike a blank
  // before the operator.
  EXPECT_EQ(parse_criterion_text("> 5 ").number(), 5.0);
}

TEST(Criteria, LongTextsAreRefusedOrCut) {
  const std::string long_text(300, 'x');
  // The strict parse refuses 300 characters but accepts 255, so the limit itself is still allowed.
  EXPECT_EQ(try_parse_criterion(text(long_text)).error(), CellError::Value);
  EXPECT_TRUE(try_parse_criterion(text(std::string(255, 'x'))).has_value());
  const Criterion cut = parse_criterion(text(long_text));
  EXPECT_EQ(cut.kind(), Kind::Text);
  EXPECT_EQ(cut.text(), std::string(255, 'x'));
  EXPECT_TRUE(cut.matches(text(std::string(255, 'X'))));

  // 254 units and then a character that needs two: the kept text is only ordered against.
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
  // The operator counts towards the limit: 2 + 252 = 254 units, so the two-unit emoji would
  // straddle unit 255. It is dropped whole along with the rest, leaving 252 letters.
  const std::string truncated = ">=" + std::string(252, 'm') + emoji + "zz";
  const Criterion t = parse_criterion(text(truncated));
  ASSERT_EQ(t.kind(), Kind::TruncatedText);
  EXPECT_EQ(t.op(), CriterionOp::Ge);
  EXPECT_EQ(t.text(), std::string(252, 'm'));
  EXPECT_TRUE(t.matches(text("n")));
  EXPECT_FALSE(t.matches(text(std::string(252, 'm'))));  // not after the kept text
  EXPECT_FALSE(t.matches(num(5)));
  const Criterion eq = parse_criterion(text(std::string(254, 'm') + emoji));
  ASSERT_EQ(eq.kind(), Kind::TruncatedText);
  EXPECT_FALSE(eq.matches(text(std::string(254, 'm'))));  // = never matches a cut text
  // The kept text is only the start of a longer one and so sorts before it. A cell equal to the
  // kept part therefore passes "<=", although it fails ">=".
  const Criterion le = parse_criterion(text("<=" + std::string(252, 'm') + emoji));
  EXPECT_TRUE(le.matches(text(std::string(252, 'm'))));
  EXPECT_TRUE(le.matches(text("a")));
}

TEST(Criteria, ArrayValuesReadByFirstCell) {
  // Only the first cell of an array counts, on either side: ">1" is the criterion here, and 2 is
  // the value tested below.
  EXPECT_TRUE(parse_criterion(array(1, 2, {text(">1"), text("x")})).matches(num(2)));
  EXPECT_TRUE(parse_criterion(num(2)).matches(array(1, 2, {num(2), num(3)})));
}

// An index groups cells by value whatever storage their texts share: one text held by many
// cells, separate copies of the same bytes, thousands of copies (more than it remembers at a
// time), and 0 beside -0 all answer as testing each cell does.
TEST(CriteriaIndexBuild, SharedAndSeparateTextsAnswerAsTheScan) {
  const Value shared_a = text("a");
  std::vector<Value> cells;
  for (int i = 0; i < 12'000; ++i) {
    // Each of the six branches fills 2,000 cells. Criterion "a" must find 4,000, from the shared
    // text and the separate copies in both cases. The last branch gives 400 TRUE and 1,600 empty
    // cells, so "" counts 1,600.
    switch (i % 6) {
      case 0: cells.push_back(shared_a); break;
      case 1: cells.push_back(text(i % 4 == 1 ? "a" : "A")); break;           // a copy of its own
      case 2: cells.push_back(text("k" + std::to_string(i % 5000))); break;   // thousands of copies
      case 3: cells.push_back(num(i % 12 == 3 ? -0.0 : 0.0)); break;
      case 4: cells.push_back(num(static_cast<double>(i % 7))); break;
      default: cells.push_back(i % 5 == 0 ? boolean(true) : empty()); break;
    }
  }
  const auto index = CriteriaIndex::build(cells);
  ASSERT_TRUE(index.has_value());
  for (const char* given : {"a", "A", "<>a", "k17", "k4999", "k*", "0", "=0", "<1", "3", "TRUE", "", "<>"}) {
    SCOPED_TRACE(given);
    const Criterion criterion = parse_criterion_text(given);
    std::vector<std::uint8_t> scan(cells.size());
    // The plain scan is the reference; it stores 1 or 0 so that it can be both counted and
    // compared directly with the mask.
    for (std::size_t i = 0; i < cells.size(); ++i) scan[i] = criterion.matches(cells[i]) ? 1 : 0;
    EXPECT_EQ(index->count(criterion), static_cast<std::size_t>(std::count(scan.begin(), scan.end(), 1)));
    // Starts with every position selected, so after narrowing it must equal the scan byte for
    // byte.
    std::vector<std::uint8_t> mask(cells.size(), 1);
    index->narrow(criterion, mask);
    EXPECT_EQ(mask, scan);
  }
}

TEST(LookupEquals, KindsNeverMix) {
  struct Case { Value lookup; Value candidate; bool wildcards; bool equal; };
  // Unlike a criterion, a lookup never converts: 1 does not equal "1", and empty equals only
  // empty, not 0 or "". Case and rounding differences are still ignored. With wildcards on, "~" is
  // consumed as an escape, so "a~b" finds "ab" and no longer finds itself.
  const Case kCases[] = {
      {num(1), text("1"), false, false},
      {num(0.3), num(0.1 + 0.2), false, true},
      {text("abc"), text("ABC"), false, true},
      {text("a*"), text("abc"), false, false},
      {text("a*"), text("abc"), true, true},
      {text("a~b"), text("a~b"), true, false},
      {text("a~b"), text("ab"), true, true},
      {boolean(true), boolean(true), false, true},
      {boolean(true), num(1), false, false},
      {err(CellError::NA), err(CellError::NA), false, true},
      {err(CellError::NA), err(CellError::Ref), false, false},
      {empty(), empty(), false, true},
      {empty(), num(0), false, false},
      {empty(), text(""), false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(describe(c.lookup) + " vs " + describe(c.candidate));
    EXPECT_EQ(lookup_equals(c.lookup, c.candidate, c.wildcards), c.equal);
  }
}

}  // namespace
}  // namespace tabulon::functions
