// The library's own conditional choosers, called through the registry. Formulas run the
// evaluator's forms of these; AND, OR, XOR and NOT are formula cases in
// libs/calc/tests/cases/function_calls.txt.
#include <gtest/gtest.h>

#include <string>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


// Only an array in the condition makes IF work element by element; an array in a value position is
// returned whole.
TEST(LogicalFunctions, IfAndItsArrays) {
  const Value na = err(CellError::NA);
  // A missing third argument gives FALSE. A chosen empty cell becomes 0 in a scalar result but
  // stays empty inside an array. Two conditions against three values give width 3, and the third
  // position has no condition, hence #N/A. A 2x1 condition with a 1x2 value broadcasts to 2x2: row
  // one takes 1 and 2, row two takes n twice.
  check_calls({
      {"IF(FALSE, 1)", "IF", {direct(kFalse), direct(num(1))}, kFalse},
      {"IF(TRUE, A1) with A1 empty", "IF", {direct(kTrue), cell(empty())}, num(0)},
      {"IF(TRUE, {1, 2})", "IF", {direct(kTrue), direct(row_of({1, 2}))}, row_of({1, 2})},
      {"IF(\"x\", 1, 2)", "IF", {direct(text("x")), direct(num(1)), direct(num(2))}, err(CellError::Value)},
      {"IF(#REF!, 1, 2)", "IF", {direct(err(CellError::Ref)), direct(num(1)), direct(num(2))}, err(CellError::Ref)},
      {"IF({TRUE, FALSE}, {1, 2, 3}, 0)", "IF",
       {direct(array(1, 2, {kTrue, kFalse})), direct(row_of({1, 2, 3})), direct(num(0))},
       array(1, 3, {num(1), num(0), na})},
      {"IF({TRUE; FALSE}, {1, 2}, \"n\") broadcasts", "IF",
       {direct(array(2, 1, {kTrue, kFalse})), direct(row_of({1, 2})), direct(text("n"))},
       array(2, 2, {num(1), num(2), text("n"), text("n")})},
      {"IF({TRUE, FALSE}, A1) keeps an empty element", "IF",
       {direct(array(1, 2, {kTrue, kFalse})), cell(empty())}, array(1, 2, {empty(), kFalse})},
      {"IF(1, {1,2}) with the array only in a value position is not lifted", "IF",
       {direct(num(1)), direct(row_of({1, 2}))}, row_of({1, 2})},
  });
}

TEST(LogicalFunctions, IfsIferrorIfna) {
  // An odd argument count gives #N/A even though the first condition is TRUE, so the count is
  // checked before a pair is chosen. No true condition also gives #N/A. For {TRUE, FALSE} the
  // first position takes 1, and the second moves on to the TRUE pair and takes the second element
  // of {7, 8}, giving {1, 8}. IFNA replaces only #N/A, so #DIV/0! passes through.
  check_calls({
      {"IFS with three arguments", "IFS", {direct(kTrue), direct(num(1)), direct(kTrue)}, err(CellError::NA)},
      {"IFS(FALSE, 1, \"x\", 2)", "IFS", {direct(kFalse), direct(num(1)), direct(text("x")), direct(num(2))},
       err(CellError::Value)},
      {"IFS(FALSE, 1, TRUE, 2)", "IFS", {direct(kFalse), direct(num(1)), direct(kTrue), direct(num(2))}, num(2)},
      {"IFS(FALSE, 1)", "IFS", {direct(kFalse), direct(num(1))}, err(CellError::NA)},
      {"IFS({TRUE, FALSE}, 1, TRUE, {7, 8})", "IFS",
       {direct(array(1, 2, {kTrue, kFalse})), direct(num(1)), direct(kTrue), direct(row_of({7, 8}))},
       row_of({1, 8})},
      {"IFERROR(#DIV/0!, 5)", "IFERROR", {direct(err(CellError::Div0)), direct(num(5))}, num(5)},
      {"IFERROR(3, 5)", "IFERROR", {direct(num(3)), direct(num(5))}, num(3)},
      {"IFNA(#DIV/0!, 5)", "IFNA", {direct(err(CellError::Div0)), direct(num(5))}, err(CellError::Div0)},
      {"IFNA({1, #N/A}, 0)", "IFNA", {direct(array(1, 2, {num(1), err(CellError::NA)})), direct(num(0))}, row_of({1, 0})},
  });
}

TEST(LogicalFunctions, SwitchAndChoose) {
  // SWITCH ignores case in texts, and an empty cell matches 0 but not FALSE. Candidates are tested
  // in order, so the #REF! is returned although a later one would match. The sum 0.1 + 0.2 is
  // slightly above 0.3 as a double, so the default 2 is taken. An array candidate does not match,
  // even though it contains 1. CHOOSE truncates its index (2.9 picks the second), reads TRUE as 1
  // and the text 2 with spaces around it as 2, and gives #VALUE! outside 1 to the number of
  // choices.
  check_calls({
      {"SWITCH(\"A\", \"a\", 1, 2)", "SWITCH", {direct(text("A")), direct(text("a")), direct(num(1)), direct(num(2))}, num(1)},
      {"SWITCH(0, A1, 1) with A1 empty", "SWITCH", {direct(num(0)), cell(empty()), direct(num(1))}, num(1)},
      {"SWITCH(FALSE, A1, 1, 9) with A1 empty", "SWITCH",
       {direct(kFalse), cell(empty()), direct(num(1)), direct(num(9))}, num(9)},
      {"SWITCH(1, 2, 3)", "SWITCH", {direct(num(1)), direct(num(2)), direct(num(3))}, err(CellError::NA)},
      {"SWITCH(1, #REF!, 2, 1, 3)", "SWITCH",
       {direct(num(1)), direct(err(CellError::Ref)), direct(num(2)), direct(num(1)), direct(num(3))}, err(CellError::Ref)},
      {"SWITCH(1, {1, 2}, 5)", "SWITCH", {direct(num(1)), direct(row_of({1, 2})), direct(num(5))}, err(CellError::NA)},
      {"SWITCH(0.3, 0.1+0.2, 1, 2) has no tolerance", "SWITCH",
       {direct(num(0.3)), direct(num(0.1 + 0.2)), direct(num(1)), direct(num(2))}, num(2)},
      {"SWITCH(#N/A, 1, 2)", "SWITCH", {direct(err(CellError::NA)), direct(num(1)), direct(num(2))}, err(CellError::NA)},
      {"CHOOSE(2.9, \"a\", \"b\", \"c\")", "CHOOSE", {direct(num(2.9)), direct(text("a")), direct(text("b")), direct(text("c"))}, text("b")},
      {"CHOOSE(0, \"a\")", "CHOOSE", {direct(num(0)), direct(text("a"))}, err(CellError::Value)},
      {"CHOOSE(3, \"a\", \"b\")", "CHOOSE", {direct(num(3)), direct(text("a")), direct(text("b"))}, err(CellError::Value)},
      {"CHOOSE(TRUE, \"a\", \"b\")", "CHOOSE", {direct(kTrue), direct(text("a")), direct(text("b"))}, text("a")},
      {"CHOOSE(\" 2 \", \"a\", \"b\")", "CHOOSE", {direct(text(" 2 ")), direct(text("a")), direct(text("b"))}, text("b")},
      {"CHOOSE({1, 2}, \"a\", \"b\")", "CHOOSE", {direct(row_of({1, 2})), direct(text("a")), direct(text("b"))},
       array(1, 2, {text("a"), text("b")})},
      {"CHOOSE(1, A1) with A1 empty", "CHOOSE", {direct(num(1)), cell(empty())}, num(0)},
  });
}

}  // namespace
}  // namespace tabulon::functions
