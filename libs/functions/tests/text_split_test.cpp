// TEXTBEFORE, TEXTAFTER and TEXTSPLIT: several delimiters, the longest winning at a
// position, counting from either end, case folding, and grids padded to their width.
#include <gtest/gtest.h>

#include "text_test_support.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// Slots for (a-b-c, "-", instance) and, with match_end, (..., instance, 0, match_end).
std::vector<FunctionArg> on_abc(Value instance) {
  return {d(text("a-b-c")), d(text("-")), d(std::move(instance))};
}
std::vector<FunctionArg> on_abc_to_end(Value instance) {
  // The last slot turns on match_end, which lets the edge of the text serve as one more delimiter
  // after the real ones.
  return {d(text("a-b-c")), d(text("-")), d(std::move(instance)), d(num(0)), d(boolean(true))};
}

// The text has five characters and two dashes. Instance 3 is merely not found and gives #N/A, but
// with match_end it lands on the end of the text: everything lies before it and nothing after.
// Counted backwards, -3 lands on the beginning, so TEXTAFTER returns the whole text. An instance
// of 6 is larger than the text is long and gives #VALUE!, as 0 does. A blank cell counts as 0,
// whereas a typed gap means 1.
TEST(TextBeforeAfter, Instances) {
  check({
      {"TEXTBEFORE(\"a-b-c\", \"-\")", {d(text("a-b-c")), d(text("-"))}, text("a")},
      {"TEXTBEFORE(..., 2)", on_abc(num(2)), text("a-b")},
      {"TEXTBEFORE(..., -1)", on_abc(num(-1)), text("a-b")},
      {"TEXTAFTER(..., -1)", on_abc(num(-1)), text("c")},
      {"TEXTAFTER(..., 1)", on_abc(num(1)), text("b-c")},
      {"TEXTBEFORE(..., 3)", on_abc(num(3)), err(CellError::NA)},
      {"TEXTBEFORE(..., 3, 0, TRUE)", on_abc_to_end(num(3)), text("a-b-c")},
      {"TEXTAFTER(..., 3, 0, TRUE)", on_abc_to_end(num(3)), text("")},
      {"TEXTAFTER(..., -3, 0, TRUE)", on_abc_to_end(num(-3)), text("a-b-c")},
      {"TEXTBEFORE(..., 6)", on_abc(num(6)), err(CellError::Value)},
      {"TEXTBEFORE(..., 0)", on_abc(num(0)), err(CellError::Value)},
      {"TEXTBEFORE(..., 1E300)", on_abc(num(1e300)), err(CellError::Num)},
      // A gap between commas takes the default instance.
      {"TEXTBEFORE(\"a-b-c\", \"-\", , 1)", {d(text("a-b-c")), d(text("-")), d(empty()), d(num(1))},
       text("a")},
      {"TEXTBEFORE(..., empty cell)", {d(text("a-b-c")), d(text("-")), cell(empty())}, err(CellError::Value)},
  });
}

// An empty delimiter matches at the edge where counting begins: before the first character for 1,
// after the last for -1. Match mode 1 ignores case, so the last É of "ÉtÉ" matches "é" and leaves
// "Ét"; a mode of 2 is refused. The final argument is returned as given when nothing matches, so 0
// stays a number and #REF! stays an error. An error inside the delimiter list becomes the result.
TEST(TextBeforeAfter, DelimiterListsAndModes) {
  // The same pair in both orders shows that list order does not decide. Were "-" to win in "a--b",
  // TEXTAFTER would give "-b" instead of "b".
  const Value dashes = array(1, 2, {text("-"), text("--")});
  const Value dashes_reversed = array(1, 2, {text("--"), text("-")});
  check({
      {"TEXTBEFORE(\"a--b\", {\"-\",\"--\"})", {d(text("a--b")), d(dashes)}, text("a")},
      {"TEXTAFTER(\"a--b\", {\"-\",\"--\"})", {d(text("a--b")), d(dashes)}, text("b")},
      {"TEXTAFTER(\"a--b\", {\"--\",\"-\"})", {d(text("a--b")), d(dashes_reversed)}, text("b")},
      {"TEXTBEFORE(\"abc\", \"\")", {d(text("abc")), d(text(""))}, text("")},
      {"TEXTAFTER(\"abc\", \"\")", {d(text("abc")), d(text(""))}, text("abc")},
      {"TEXTBEFORE(\"abc\", \"\", -1)", {d(text("abc")), d(text("")), d(num(-1))}, text("abc")},
      {"TEXTAFTER(\"abc\", \"\", -1)", {d(text("abc")), d(text("")), d(num(-1))}, text("")},
      {"TEXTAFTER(\"aXb\", \"x\", 1, 1)", {d(text("aXb")), d(text("x")), d(num(1)), d(num(1))}, text("b")},
      {"TEXTBEFORE(\"ÉtÉ\", \"é\", -1, 1)", {d(text("ÉtÉ")), d(text("é")), d(num(-1)), d(num(1))}, text("Ét")},
      {"TEXTAFTER(\"aXb\", \"x\")", {d(text("aXb")), d(text("x"))}, err(CellError::NA)},
      {"TEXTAFTER(\"aXb\", \"x\", 1, 2)", {d(text("aXb")), d(text("x")), d(num(1)), d(num(2))}, err(CellError::Value)},
      {"TEXTAFTER(\"ab\", \"x\", 1, 0, FALSE, 0)",
       {d(text("ab")), d(text("x")), d(num(1)), d(num(0)), d(boolean(false)), d(num(0))}, num(0)},
      {"TEXTAFTER(\"ab\", \"x\", 1, 0, FALSE, #REF!)",
       {d(text("ab")), d(text("x")), d(num(1)), d(num(0)), d(boolean(false)), d(err(CellError::Ref))},
       err(CellError::Ref)},
      {"TEXTAFTER(\"ab\", {\"x\", #N/A})", {d(text("ab")), d(array(1, 2, {text("x"), err(CellError::NA)}))},
       err(CellError::NA)},
  });
}

// The widest row sets the width: "a,b;c" has rows of two and one, so the cell after "c" is filled
// with #N/A or with the sixth argument. Ignoring empty pieces also removes empty rows, so "a;;b,c"
// gives two rows, not three. If nothing is left the result is #CALC!, since an array cannot be
// empty. Either delimiter may be left out, but not both, and an empty text does not count as one.
TEST(TextSplit, GridsArePaddedToTheirWidth) {
  const FunctionArg comma = d(text(","));
  const FunctionArg semicolon = d(text(";"));
  check({
      {"TEXTSPLIT(\"a,b;c\", \",\", \";\")", {d(text("a,b;c")), comma, semicolon},
       array(2, 2, {text("a"), text("b"), text("c"), err(CellError::NA)})},
      {"TEXTSPLIT(\"a,b;c\", \",\", \";\", , , \"-\")",
       {d(text("a,b;c")), comma, semicolon, d(empty()), d(empty()), d(text("-"))},
       array(2, 2, {text("a"), text("b"), text("c"), text("-")})},
      {"TEXTSPLIT(\"a,,b\", \",\")", {d(text("a,,b")), comma}, array(1, 3, {text("a"), text(""), text("b")})},
      {"TEXTSPLIT(\"a,,b\", \",\", , TRUE)", {d(text("a,,b")), comma, d(empty()), d(boolean(true))},
       array(1, 2, {text("a"), text("b")})},
      {"TEXTSPLIT(\"\", \",\")", {d(text("")), comma}, array(1, 1, {text("")})},
      {"TEXTSPLIT(\"\", \",\", , TRUE)", {d(text("")), comma, d(empty()), d(boolean(true))}, err(CellError::Calc)},
      {"TEXTSPLIT(\"a\", , )", {d(text("a")), d(empty()), d(empty())}, err(CellError::Value)},
      {"TEXTSPLIT(\"a\", \"\", \"\")", {d(text("a")), d(text("")), d(text(""))}, err(CellError::Value)},
      {"TEXTSPLIT(\"a;b\", , \";\")", {d(text("a;b")), d(empty()), semicolon}, array(2, 1, {text("a"), text("b")})},
      {"TEXTSPLIT(\"1x2X3\", \"x\", , , 1)", {d(text("1x2X3")), d(text("x")), d(empty()), d(empty()), d(num(1))},
       array(1, 3, {text("1"), text("2"), text("3")})},
      {"TEXTSPLIT(\"a\", \",\", , , 2)", {d(text("a")), comma, d(empty()), d(empty()), d(num(2))},
       err(CellError::Value)},
      {"TEXTSPLIT(\"a;;b,c\", \",\", \";\", TRUE)", {d(text("a;;b,c")), comma, semicolon, d(boolean(true))},
       array(2, 2, {text("a"), err(CellError::NA), text("b"), text("c")})},
      {"TEXTSPLIT(\"a1b2c\", {\"1\",\"2\"})", {d(text("a1b2c")), d(array(2, 1, {text("1"), text("2")}))},
       array(1, 3, {text("a"), text("b"), text("c")})},
      {"TEXTSPLIT(#N/A, \",\")", {d(err(CellError::NA)), comma}, err(CellError::NA)},
  });
}

TEST(TextSplit, RefusesGridsAboveTheCellLimit) {
  // 4,001 rows, one of them 2,500 columns wide: 10,002,500 cells.
  std::string source(4000, ';');
  // The commas follow the last semicolon, so only the last row is wide. The source has just 6,499
  // characters and 6,500 pieces; the size shows only when rows are multiplied by the width, which
  // has to happen before the grid is allocated.
  source += std::string(2499, ',');
  FakeContext ctx;
  EXPECT_EQ(call_function("TEXTSPLIT", {text(source), text(","), text(";")}, ctx), err(CellError::Num));
  // 1,000 rows by 1,000 columns fits.
  const Value grid =
      call_function("TEXTSPLIT", {text(std::string(999, ';') + std::string(999, ',')), text(","), text(";")}, ctx);
  // Stops the test here if an error came back, because the lines below read the value as an array.
  ASSERT_TRUE(grid.is_array());
  EXPECT_EQ(grid.as_array().rows(), 1000u);
  EXPECT_EQ(grid.as_array().cols(), 1000u);
  // Indices start at 0. The first row holds a single empty piece, so its last column is padding.
  EXPECT_EQ(grid.as_array().at(0, 999), err(CellError::NA));
  // The last row has 1,000 real pieces, all empty, so this cell is an empty text and not #N/A.
  EXPECT_EQ(grid.as_array().at(999, 999), text(""));
}

}  // namespace
}  // namespace tabulon::functions
