// Joining and slicing through the registry: characters are code points, results stop at
// 32,767 characters, and errors come back in reading order.
#include <gtest/gtest.h>

#include "text_test_support.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// One code point in four bytes, so a count that works on bytes gives 4 and a slice that cuts by
// bytes splits the character.
constexpr std::string_view kEmoji = "\xF0\x9F\x98\x80";         // U+1F600, four bytes
// Two code points that display as a single letter. The expected length of 2 means the text is not
// composed before it is counted.
constexpr std::string_view kCombining = "e\xCC\x81";            // e + U+0301

// A value that is not text is measured by its text form: TRUE has 4 characters, and 1/3 has 17,
// "0." followed by fifteen digits. LENB gives 1 for the emoji, the same as LEN, so it does not
// count bytes. RIGHT without a count takes one whole character, here all four bytes.
TEST(TextSlicing, CountsCodePoints) {
  check({
      {"LEN(emoji)", {d(text(kEmoji))}, num(1)},
      {"LEN(e + combining accent)", {d(text(kCombining))}, num(2)},
      {"LEN(1/3)", {d(num(1.0 / 3.0))}, num(17)},
      {"LENB(emoji)", {d(text(kEmoji))}, num(1)},
      {"LEN(TRUE)", {d(boolean(true))}, num(4)},
      {"LEN(#N/A)", {d(err(CellError::NA))}, err(CellError::NA)},
      {"LEFT(emoji+ab, 2)", {d(text(std::string(kEmoji) + "ab")), d(num(2))},
       text(std::string(kEmoji) + "a")},
      {"RIGHT(ab+emoji)", {d(text(std::string("ab") + std::string(kEmoji)))}, text(kEmoji)},
      {"MID(a+emoji+bc, 2, 2)", {d(text("a" + std::string(kEmoji) + "bc")), d(num(2)), d(num(2))},
       text(std::string(kEmoji) + "b")},
  });
}

// Fractions are cut off, so 2.9 takes two characters and 1.9 starts at the first, but -0.5 is
// still refused instead of becoming 0. A gap after the comma counts as 0, not as the default of 1.
// Huge counts such as 1E300 must be capped before they become an integer, since that conversion is
// undefined out of range. In the last row the error in the first slot wins over the bad start of
// 0.
TEST(TextSlicing, LeftRightMidCounts) {
  check({
      {"LEFT(\"abc\")", {d(text("abc"))}, text("a")},
      {"LEFT(\"abc\", 0)", {d(text("abc")), d(num(0))}, text("")},
      {"LEFT(\"abc\", 10)", {d(text("abc")), d(num(10))}, text("abc")},
      {"LEFT(\"abc\", -0.5)", {d(text("abc")), d(num(-0.5))}, err(CellError::Value)},
      {"LEFT(\"abc\", 2.9)", {d(text("abc")), d(num(2.9))}, text("ab")},
      {"LEFT(\"abc\", )", {d(text("abc")), d(empty())}, text("")},
      {"LEFT(\"abc\", 1E300)", {d(text("abc")), d(num(1e300))}, text("abc")},
      {"RIGHT(\"abc\", 2)", {d(text("abc")), d(num(2))}, text("bc")},
      {"RIGHT(\"abc\", 9)", {d(text("abc")), d(num(9))}, text("abc")},
      {"RIGHT(\"abc\", -1)", {d(text("abc")), d(num(-1))}, err(CellError::Value)},
      {"MID(\"abc\", 0.5, 1)", {d(text("abc")), d(num(0.5)), d(num(1))}, err(CellError::Value)},
      {"MID(\"abc\", 1.9, 1)", {d(text("abc")), d(num(1.9)), d(num(1))}, text("a")},
      {"MID(\"abc\", 4, 1)", {d(text("abc")), d(num(4)), d(num(1))}, text("")},
      {"MID(\"abc\", 2, -1)", {d(text("abc")), d(num(2)), d(num(-1))}, err(CellError::Value)},
      {"MID(\"abc\", 2E9, 1)", {d(text("abc")), d(num(2e9)), d(num(1))}, text("")},
      {"MID(#N/A, 0, 1)", {d(err(CellError::NA)), d(num(0)), d(num(1))}, err(CellError::NA)},
  });
}

// REPLACE("abcdef", 3, 2, "XY") keeps "ab", drops "cd" and goes on with "ef". A start past the end
// appends, and a count of 0 inserts without removing. The start of 0 is reported before the #N/A
// in the fourth slot is reached. In the last row nothing is removed, so 32,767 + 1 characters pass
// the limit.
TEST(TextSlicing, Replace) {
  check({
      {"REPLACE(\"abcdef\", 3, 2, \"XY\")", {d(text("abcdef")), d(num(3)), d(num(2)), d(text("XY"))},
       text("abXYef")},
      {"REPLACE(\"abc\", 10, 1, \"Z\")", {d(text("abc")), d(num(10)), d(num(1)), d(text("Z"))},
       text("abcZ")},
      {"REPLACE(\"abc\", 0, 1, #N/A)", {d(text("abc")), d(num(0)), d(num(1)), d(err(CellError::NA))},
       err(CellError::Value)},
      {"REPLACE(\"abc\", 2, 0, \"-\")", {d(text("abc")), d(num(2)), d(num(0)), d(text("-"))},
       text("a-bc")},
      {"REPLACEB(emoji+b, 1, 1, \"a\")", {d(text(std::string(kEmoji) + "b")), d(num(1)), d(num(1)), d(text("a"))},
       text("ab")},
      {"REPLACE(32,767 x, 1, 0, \"y\")",
       {d(repeated("x", 32'767)), d(num(1)), d(num(0)), d(text("y"))}, err(CellError::Value)},
  });
}

// 16383.9 is cut to 16,383 copies, which makes 32,766 characters; one more copy makes 32,768 and
// fails. The length has to be worked out from the count, because building 1E15 copies would never
// finish. The empty text needs the same care: its product is 0, so the answer is "" without a loop
// over the count. The emoji row holds 32,767 characters in 131,068 bytes, which shows that the
// limit ignores bytes.
TEST(TextJoining, ReptStopsAtTheTextLimitBeforeBuilding) {
  check({
      {"REPT(\"ab\", 16383.9)", {d(text("ab")), d(num(16383.9))}, repeated("ab", 16'383)},
      {"REPT(\"ab\", 16384)", {d(text("ab")), d(num(16384))}, err(CellError::Value)},
      {"REPT(\"ab\", 1E15)", {d(text("ab")), d(num(1e15))}, err(CellError::Value)},
      {"REPT(\"\", 1E15)", {d(text("")), d(num(1e15))}, text("")},
      {"REPT(\"ab\", 0)", {d(text("ab")), d(num(0))}, text("")},
      {"REPT(\"ab\", -1)", {d(text("ab")), d(num(-1))}, err(CellError::Value)},
      {"REPT(emoji, 32767)", {d(text(kEmoji)), d(num(32767))}, repeated(kEmoji, 32'767)},
  });
}

// The two functions treat a range differently. CONCATENATE works cell by cell, so a 2x1 range with
// "!" gives a 2x1 array, while CONCAT runs the whole range into one text and a blank cell adds
// nothing. With several errors the first slot's error is returned, here #N/A ahead of #DIV/0!.
TEST(TextJoining, ConcatenateAndConcat) {
  FakeContext ctx;
  check({
      {"CONCATENATE(\"a\", #N/A, #DIV/0!)",
       {d(text("a")), d(err(CellError::NA)), d(err(CellError::Div0))}, err(CellError::NA)},
      {"CONCATENATE(\"a\", 1.5, TRUE, )", {d(text("a")), d(num(1.5)), d(boolean(true)), d(empty())},
       text("a1.5TRUE")},
      {"CONCATENATE(range 2x1, \"!\")", {cell(array(2, 1, {text("a"), text("b")})), d(text("!"))},
       array(2, 1, {text("a!"), text("b!")})},
      {"CONCAT(range 2x2)", {cell(array(2, 2, {text("a"), num(1), empty(), text("d")}))}, text("a1d")},
      {"CONCAT(range with #REF!)", {cell(array(1, 2, {text("a"), err(CellError::Ref)}))},
       err(CellError::Ref)},
      // Exactly at the limit, and one character past it.
      {"CONCAT(32,766 x, \"y\")", {d(repeated("x", 32'766)), d(text("y"))},
       text(std::string(32'766, 'x') + "y")},
      {"CONCAT(32,767 x, \"y\")", {d(repeated("x", 32'767)), d(text("y"))}, err(CellError::Value)},
      {"CONCATENATE(32,767 emoji, \"y\")", {d(repeated(kEmoji, 32'767)), d(text("y"))},
       err(CellError::Value)},
  });
}

// The delimiter advances with each join made, not with each item seen. In the first row the blank
// is skipped and uses up no delimiter, which gives "a-b+c". Four kept items and two delimiters
// wrap round to "1-2+3-4". With FALSE the blank stays as an item, hence the two commas in "a,,b".
// An empty text is skipped just like a blank cell when the flag is TRUE.
TEST(TextJoining, TextJoinCyclesDelimiters) {
  const FunctionArg items = cell(array(1, 4, {text("a"), empty(), text("b"), text("c")}));
  check({
      {"TEXTJOIN({\"-\",\"+\"}, TRUE, a,,b,c)", {cell(array(2, 1, {text("-"), text("+")})), d(boolean(true)), items},
       text("a-b+c")},
      {"TEXTJOIN(\",\", FALSE, a,,b)",
       {d(text(",")), d(boolean(false)), cell(array(1, 3, {text("a"), empty(), text("b")}))}, text("a,,b")},
      {"TEXTJOIN(\",\", TRUE, all empty)",
       {d(text(",")), d(boolean(true)), cell(array(1, 2, {empty(), text("")}))}, text("")},
      {"TEXTJOIN({\"-\",\"+\"}, FALSE, 1, 2, 3, 4)",
       {d(array(1, 2, {text("-"), text("+")})), d(boolean(false)), d(num(1)), d(num(2)), d(num(3)), d(num(4))},
       text("1-2+3-4")},
      {"TEXTJOIN(#N/A, TRUE, \"a\")", {d(err(CellError::NA)), d(boolean(true)), d(text("a"))},
       err(CellError::NA)},
      {"TEXTJOIN(\",\", \"x\", \"a\")", {d(text(",")), d(text("x")), d(text("a"))}, err(CellError::Value)},
      {"TEXTJOIN(\",\", TRUE, \"a\", #DIV/0!)",
       {d(text(",")), d(boolean(true)), d(text("a")), d(err(CellError::Div0))}, err(CellError::Div0)},
      {"TEXTJOIN(\"\", TRUE, 32,767 x, \"y\")",
       {d(text("")), d(boolean(true)), d(repeated("x", 32'767)), d(text("y"))}, err(CellError::Value)},
  });
}

// Half-width katakana stays as it is, a number still comes back as text, and an error passes
// through.
TEST(TextJoining, WidthConversionsLeaveTextAlone) {
  check({
      {"ASC(\"ｱ abc\")", {d(text("ｱ abc"))}, text("ｱ abc")},
      {"DBCS(12)", {d(num(12))}, text("12")},
      {"JIS(#N/A)", {d(err(CellError::NA))}, err(CellError::NA)},
      {"PHONETIC(\"x\")", {d(text("x"))}, text("x")},
  });
}

}  // namespace
}  // namespace tabulon::functions
