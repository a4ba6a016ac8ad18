// REGEXTEST, REGEXEXTRACT and REGEXREPLACE through the registry: the accepted syntax and
// its refusals, return modes, empty-match stepping, "$" expansion and the safety limits.
#include <gtest/gtest.h>

#include "text_test_support.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

Value regex_test(std::string_view subject, std::string_view pattern) {
  FakeContext ctx;
  return call_function("REGEXTEST", {text(subject), text(pattern)}, ctx);
}

TEST(RegexTest, CaseSensitivityAndCoercion) {
  check({
      {"REGEXTEST(\"Hello\", \"h\")", {d(text("Hello")), d(text("h"))}, boolean(false)},
      {"REGEXTEST(\"Hello\", \"h\", 1)", {d(text("Hello")), d(text("h")), d(num(1))}, boolean(true)},
      {"REGEXTEST(\"Hello\", \"h\", TRUE)", {d(text("Hello")), d(text("h")), d(boolean(true))}, boolean(true)},
      {"REGEXTEST(\"Hello\", \"h\", 0.9)", {d(text("Hello")), d(text("h")), d(num(0.9))}, boolean(false)},
      {"REGEXTEST(\"Hello\", \"h\", 2)", {d(text("Hello")), d(text("h")), d(num(2))}, err(CellError::Value)},
      {"REGEXTEST(\"Hello\", \"h\", 1E300)", {d(text("Hello")), d(text("h")), d(num(1e300))}, err(CellError::Num)},
      {"REGEXTEST(\"a\", \"(\")", {d(text("a")), d(text("("))}, err(CellError::Value)},
      {"REGEXTEST(123, \"^\\d+$\")", {d(num(123)), d(text("^\\d+$"))}, boolean(true)},
      {"REGEXTEST(\"\", \"x*\")", {d(text("")), d(text("x*"))}, boolean(true)},
      {"REGEXTEST(#N/A, #DIV/0!)", {d(err(CellError::NA)), d(err(CellError::Div0))}, err(CellError::NA)},
      {"REGEXTEST(\"ΣΑΣ\", \"σας\", 1)", {d(text("ΣΑΣ")), d(text("σας")), d(num(1))}, boolean(true)},
      {"REGEXTEST(range, \"^a\")", {d(array(1, 2, {text("ab"), text("ba")})), d(text("^a"))},
       array(1, 2, {boolean(true), boolean(false)})},
  });
}

TEST(RegexTest, UnicodeAndLineDefaults) {
  const struct {
    std::string_view subject;
    std::string_view pattern;
    bool expected;
  } cases[] = {
      {"é", "^\\w$", true},
      {"\xF0\x9F\x98\x80", "^.$", true},           // one character, four bytes
      {"٣", "^\\d$", true},                         // Arabic-Indic digit three
      {"\xC2\xA0", "^\\s$", true},                  // no-break space
      {"a\n", "a$", false},                         // "$" is the very end
      {"a\nb", "(?m)a$", true},
      {"a\nb", "a.b", false},
      {"a\nb", "(?s)a.b", true},
      {"x\xFF" "a", "a", true},                     // a stray byte in the subject is harmless
      {"AbC", "(?i)abc", true},
      {"aaa", "^a{3}$", true},
      {"ab", "(?<first>a)(?P<second>b)(?'third'c)?", true},
      {"(?=", "[(?=]", true},                       // look-ahead letters inside a class
      {"(?=", "\\Q(?=\\E", true},                   // and inside quoting
      {"ab", "(?x) a # (?=comment\n b", true},      // and inside an x-mode comment
      {"a]", "[]a]+", true},
      {"a:", "[[:alpha:]:]+$", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern));
    EXPECT_EQ(regex_test(c.subject, c.pattern), boolean(c.expected));
  }
}

TEST(RegexTest, RefusesConstructsOutsideTheSyntax) {
  const std::string_view refused[] = {
      "(a)\\1",        "(?<n>a)\\k<n>", "(a)\\g1",      "(?P<n>a)(?P=n)", "(?=a)",
      "(?!a)",         "(?<=a)b",       "(?<!a)b",      "(?R)",           "(a)(?1)",
      "(a)(?-1)",      "(?&n)",         "(?C1)a",       "(?C'x')a",       "(*ACCEPT)a",
      "(*LIMIT_MATCH=99999999)a",       "(*pla:a)",     "(?>a+)",         "a++",
      "a*+",           "a?+",           "a{2}+",        "(?x)a+ +",       "(?x)a+ # note\n+",
      "(?|(a)|(b))",   "(?(1)a|b)",     "\\Ka",         "\\Ga",           "\\C",
      "(?#comment)a",  "(?n)(a)",       "(?J)(?<n>a)",  "(?x:(?<=a))",    "[a]\\1",
  };
  for (const std::string_view pattern : refused) {
    SCOPED_TRACE(std::string(pattern));
    EXPECT_EQ(regex_test("aa", pattern), err(CellError::Value));
  }
}

TEST(RegexTest, LimitsGiveValueErrorsNotHangs) {
  EXPECT_EQ(regex_test("a", std::string(100, '(') + "a" + std::string(100, ')')), boolean(true));
  EXPECT_EQ(regex_test("a", std::string(101, '(') + "a" + std::string(101, ')')), err(CellError::Value));
  EXPECT_EQ(regex_test("a", std::string(32'768, 'a')), err(CellError::Value));
  // Catastrophic backtracking stops at the match limit.
  EXPECT_EQ(regex_test(std::string(32'000, 'a') + "b", "(a+)+$"), err(CellError::Value));
  // A repeated group across a full-length text still has the room it needs.
  EXPECT_EQ(regex_test(std::string(32'000, 'a') + "b", "^(a|b)*b$"), boolean(true));
}

TEST(RegexExtract, ReturnModes) {
  const FunctionArg subject = d(text("a1b22c333"));
  check({
      {"REGEXEXTRACT(\"a1b22c333\", \"\\d+\")", {subject, d(text("\\d+"))}, text("1")},
      {"REGEXEXTRACT(..., 1)", {subject, d(text("\\d+")), d(num(1))},
       array(3, 1, {text("1"), text("22"), text("333")})},
      {"REGEXEXTRACT(\"a1b22c333\", \"(\\w)(\\d)\", 2)", {subject, d(text("(\\w)(\\d)")), d(num(2))},
       array(1, 2, {text("a"), text("1")})},
      {"REGEXEXTRACT(\"5\", \"(x)?(\\d)\", 2)", {d(text("5")), d(text("(x)?(\\d)")), d(num(2))},
       array(1, 2, {text(""), text("5")})},
      {"REGEXEXTRACT(..., \"\\d\", 2)", {subject, d(text("\\d")), d(num(2))}, text("1")},
      {"REGEXEXTRACT(..., \"z\")", {subject, d(text("z"))}, err(CellError::NA)},
      {"REGEXEXTRACT(..., \"z\", 1)", {subject, d(text("z")), d(num(1))}, err(CellError::NA)},
      {"REGEXEXTRACT(..., \"(z)\", 2)", {subject, d(text("(z)")), d(num(2))}, err(CellError::NA)},
      {"REGEXEXTRACT(..., \"\\d\", 3)", {subject, d(text("\\d")), d(num(3))}, err(CellError::Value)},
      {"REGEXEXTRACT(..., \"(\", 3)", {subject, d(text("(")), d(num(3))}, err(CellError::Value)},
      // The return mode is read before the pattern.
      {"REGEXEXTRACT(..., #N/A, 1E300)", {subject, d(err(CellError::NA)), d(num(1e300))}, err(CellError::Num)},
      {"REGEXEXTRACT(stray byte, \".\")", {d(text("\xFF")), d(text("."))}, text("\uFFFD")},
      {"REGEXEXTRACT(\"Ab\", \"a\", 0, 1)", {d(text("Ab")), d(text("a")), d(num(0)), d(num(1))}, text("A")},
  });
}

TEST(RegexExtract, EmptyMatchesStepOneCharacter) {
  check({
      {"REGEXEXTRACT(\"a1b22\", \"\\d*\", 1)", {d(text("a1b22")), d(text("\\d*")), d(num(1))},
       array(3, 1, {text(""), text("1"), text("22")})},
      {"REGEXEXTRACT(emoji+emoji, \"\", 1)", {d(text("\U0001F600\U0001F600")), d(text("")), d(num(1))},
       array(3, 1, {text(""), text(""), text("")})},
  });
}

TEST(RegexReplace, OccurrencesAndExpansion) {
  const auto replace = [](std::string_view subject, std::string_view pattern, std::string_view replacement) {
    return std::vector<FunctionArg>{d(text(subject)), d(text(pattern)), d(text(replacement))};
  };
  auto with_occurrence = [&](double occurrence) {
    auto args = replace("a-b-c", "-", "+");
    args.push_back(d(num(occurrence)));
    return args;
  };
  check({
      {"REGEXREPLACE(\"a-b-c\", \"-\", \"+\")", replace("a-b-c", "-", "+"), text("a+b+c")},
      {"REGEXREPLACE(..., 2)", with_occurrence(2), text("a-b+c")},
      {"REGEXREPLACE(..., -1)", with_occurrence(-1), text("a-b+c")},
      {"REGEXREPLACE(..., 3)", with_occurrence(3), text("a-b-c")},
      {"REGEXREPLACE(..., -3)", with_occurrence(-3), text("a-b-c")},
      {"REGEXREPLACE(\"2024-03\", \"(\\d+)-(\\d+)\", \"$2/$1\")", replace("2024-03", "(\\d+)-(\\d+)", "$2/$1"),
       text("03/2024")},
      {"REGEXREPLACE(... $1x)", replace("ab", "(a)", "$1x"), text("axb")},
      {"REGEXREPLACE(... $12a with one group)", replace("ab", "(a)", "$12a"), text("ab")},
      {"REGEXREPLACE(... $$)", replace("ab", "a", "$$"), text("$b")},
      {"REGEXREPLACE(... $$1)", replace("ab", "(a)", "$$1"), text("${1}b")},
      {"REGEXREPLACE(... ${9})", replace("ab", "(a)", "[${9}]"), text("[]b")},
      {"REGEXREPLACE(... ${name})", replace("ab", "(?<n>a)", "<${n}>"), text("<a>b")},
      {"REGEXREPLACE(... $name)", replace("ab", "(?<n>a)", "<$n>"), text("<a>b")},
      {"REGEXREPLACE(... $ alone)", replace("ab", "a", "$ $"), text("$ $b")},
      {"REGEXREPLACE(... ${} and ${x)", replace("ab", "a", "${}${x"), text("${}${xb")},
      {"REGEXREPLACE(... unset group)", replace("b", "(a)?b", "[$1]"), text("[]")},
      {"REGEXREPLACE(... every empty match)", replace("abc", "x*", "-"), text("-a-b-c-")},
      {"REGEXREPLACE(... no match)", replace("abc", "z", "-"), text("abc")},
      {"REGEXREPLACE(\"a\", #DIV/0!, #N/A)", {d(text("a")), d(err(CellError::Div0)), d(err(CellError::NA))},
       err(CellError::NA)},
      {"REGEXREPLACE(\"AbA\", \"a\", \"x\", 0, 1)",
       {d(text("AbA")), d(text("a")), d(text("x")), d(num(0)), d(num(1))}, text("xbx")},
      {"REGEXREPLACE(32,767 x, \"x\", \"yy\")", replace(std::string(32'767, 'x'), "x", "yy"), err(CellError::Value)},
  });
}

}  // namespace
}  // namespace tabulon::functions
