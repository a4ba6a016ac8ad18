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

TEST(RegexTest, LimitsAndPatternsThatWouldBacktrack) {
  EXPECT_EQ(regex_test("a", std::string(100, '(') + "a" + std::string(100, ')')), boolean(true));
  EXPECT_EQ(regex_test("a", std::string(101, '(') + "a" + std::string(101, ')')), err(CellError::Value));
  EXPECT_EQ(regex_test("a", std::string(32'768, 'a')), err(CellError::Value));
  EXPECT_EQ(regex_test("a", "a{65536}"), err(CellError::Value));
  EXPECT_EQ(regex_test("a", "(((a{1000}){1000}){1000})"), err(CellError::Value));  // program too large
  // The automaton answers where a backtracking matcher would have to give up.
  EXPECT_EQ(regex_test(std::string(32'000, 'a') + "b", "(a+)+$"), boolean(false));
  EXPECT_EQ(regex_test(std::string(32'000, 'a') + "b", "(a+)+b$"), boolean(true));
    EXPECT_EQ(regex_test(std::string(32'000, 'a') + "b", "^(a|b)*b$"), boolean(true));
  std::string abab;
  for (int k = 0; k < 3000; ++k) abab += "ab";
  EXPECT_EQ(regex_test(abab, "^(a|b|ab)*c$"), boolean(false));
  EXPECT_EQ(regex_test(std::string(100'000, 'a'), "(a?){50}a{50}"), boolean(true));
  EXPECT_EQ(regex_test(std::string(49, 'a'), "^(a?){50}a{50}$"), boolean(false));
}

TEST(RegexTest, UnicodeWordBoundariesAndClasses) {
  const struct {
    std::string_view subject;
    std::string_view pattern;
    bool expected;
  } cases[] = {
      {"café au lait", "\\bcafé\\b", true},
      {"cafébar", "\\bcafé\\b", false},    // é is a word character: no boundary after it
      {"naïve", "\\Bï\\B", true},
      {"x٣y", "x\\dy", true},
      {"Straße", "(?i)STRASSE", false},         // simple folding only
      {"ǅ", "(?i)ǆ", true},
      {"Ωmega", "(?i)[ω]MEGA", true},
      {"A", "(?i)[^a]", false},
      {"a\n", "a\\Z", true},
      {"a\nb", "^b", false},
      {"a\nb", "(?m)^b", true},
      {"a\n", "(?m)a$", true},
      {"日本", "^\\p{Han}+$", true},
      {"abc", "^\\p{Lu}", false},
      {"é", "[\\x{e0}-\\x{ff}]", true},
      {"\t", "[[:blank:]]", true},
      {"ab", "(?i:A)b", true},
      {"aB", "(?i:A)b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern));
    EXPECT_EQ(regex_test(c.subject, c.pattern), boolean(c.expected));
  }
}

TEST(RegexExtract, LeftmostFirstAndGroups) {
  const auto extract = [](std::string_view subject, std::string_view pattern, double mode) {
    return std::vector<FunctionArg>{d(text(subject)), d(text(pattern)), d(num(mode))};
  };
  check({
      {"REGEXEXTRACT(alternation order, not the longest)", extract("abc", "a|ab|abc", 0), text("a")},
      {"REGEXEXTRACT(greedy then lazy)", extract("<a><b>", "<.+>", 0), text("<a><b>")},
      {"REGEXEXTRACT(lazy)", extract("<a><b>", "<.+?>", 0), text("<a>")},
      {"REGEXEXTRACT(U swaps greediness)", extract("<a><b>", "(?U)<.+>", 0), text("<a>")},
      {"REGEXEXTRACT(leftmost start wins)", extract("xbab", "ab|b", 0), text("b")},
      {"REGEXEXTRACT(last iteration's group)", extract("abcd", "(?:(\\w))+", 2), array(1, 1, {text("d")})},
      {"REGEXEXTRACT(groups in order)", extract("2024-03-09", "(\\d+)-(\\d+)(?:-(\\d+))?", 2),
       array(1, 3, {text("2024"), text("03"), text("09")})},
      {"REGEXEXTRACT(optional group left out)", extract("ac", "a(b)?(c)", 2), array(1, 2, {text(""), text("c")})},
      {"REGEXEXTRACT(x mode ignores blanks)", extract("ab12", "(?x) [a-z]+ \\d # digits\n +", 0), text("ab12")},
      {"REGEXEXTRACT(quoted text)", extract("a.b*c", "\\Q.b*\\E", 0), text(".b*")},
      // An iteration that matches nothing ends the loop, with its groups recorded.
      {"REGEXEXTRACT(empty iteration ends the loop)", extract("ab", "(?:a|b??)*", 0), text("a")},
      {"REGEXEXTRACT(empty last iteration)", extract("ab", "(a|b??)*", 2), array(1, 1, {text("")})},
      {"REGEXEXTRACT(loops after an empty iteration)", extract("bab 1", "[ab]{1,2}(1*\\s?|\\d{2})*", 1),
       array(2, 1, {text("ba"), text("b 1")})},
  });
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
