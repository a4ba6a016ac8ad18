// The information functions through the registry, as a formula would call them.
#include <gtest/gtest.h>

#include <string>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// The direct helper passes a value as if typed into the formula, and cell passes it as if read
// from a reference.
TEST(InfoFunctions, TypeTests) {
  const Value na = err(CellError::NA);
  // An empty text is still a text, so ISBLANK accepts only a truly empty cell, and it answers per
  // cell over a range. ISERR leaves out #N/A, which ISERROR includes. ISEVEN and ISODD truncate
  // first, so 2.9 counts as 2, and they convert numeric text but refuse a logical value.
  // 18014398509481984 is 2^54, above the range in which a double holds each integer, and gives
  // #NUM!.
  check_calls({
      {"ISBLANK of an empty text", "ISBLANK", {direct(text(""))}, boolean(false)},
      {"ISBLANK of an empty cell", "ISBLANK", {cell(empty())}, boolean(true)},
      {"ISBLANK over a range", "ISBLANK", {cell(array(2, 1, {empty(), num(0)}))},
       array(2, 1, {boolean(true), boolean(false)})},
      {"ISNONTEXT of an empty cell", "ISNONTEXT", {cell(empty())}, boolean(true)},
      {"ISERR of #N/A", "ISERR", {direct(na)}, boolean(false)},
      {"ISERR of #REF!", "ISERR", {direct(err(CellError::Ref))}, boolean(true)},
      {"ISERROR of #N/A", "ISERROR", {direct(na)}, boolean(true)},
      {"ISNA of #N/A", "ISNA", {direct(na)}, boolean(true)},
      {"ISNUMBER of the text 1", "ISNUMBER", {direct(text("1"))}, boolean(false)},
      {"ISTEXT of a text", "ISTEXT", {direct(text("x"))}, boolean(true)},
      {"ISLOGICAL of FALSE", "ISLOGICAL", {direct(boolean(false))}, boolean(true)},
      {"ISEVEN of an empty cell", "ISEVEN", {cell(empty())}, boolean(true)},
      {"ISEVEN(-3)", "ISEVEN", {direct(num(-3))}, boolean(false)},
      {"ISODD(-3)", "ISODD", {direct(num(-3))}, boolean(true)},
      {"ISODD(2.9)", "ISODD", {direct(num(2.9))}, boolean(false)},
      {"ISEVEN(TRUE)", "ISEVEN", {direct(boolean(true))}, err(CellError::Value)},
      {"ISEVEN(\"4\")", "ISEVEN", {direct(text("4"))}, boolean(true)},
      {"ISEVEN(\"x\")", "ISEVEN", {direct(text("x"))}, err(CellError::Value)},
      {"ISEVEN(2^54)", "ISEVEN", {direct(num(18014398509481984.0))}, err(CellError::Num)},
      {"ISODD(#DIV/0!)", "ISODD", {direct(err(CellError::Div0))}, err(CellError::Div0)},
  });
}

// Whether an argument came from a reference changes the answer, so the same one-cell shape appears
// in both forms.
TEST(InfoFunctions, TypeOfReferencesAndArrays) {
  // A one-cell range reports the type of its content, here 4 for a logical value, while the
  // constant {1} reports 64 as an array. A range of two cells also reports 64. An empty cell
  // counts as a number, and an error is described by 16 instead of being passed on.
  check_calls({
      {"TYPE of a one-cell reference holding text", "TYPE", {cell(text("a"))}, num(2)},
      {"TYPE of a one-cell range read as an array", "TYPE", {cell(array(1, 1, {boolean(true)}))}, num(4)},
      {"TYPE of the constant {1}", "TYPE", {direct(array(1, 1, {num(1)}))}, num(64)},
      {"TYPE of a two-cell range", "TYPE", {cell(array(1, 2, {num(1), num(2)}))}, num(64)},
      {"TYPE of an empty cell", "TYPE", {cell(empty())}, num(1)},
      {"TYPE of an error", "TYPE", {direct(err(CellError::Ref))}, num(16)},
  });
}

// ERROR.TYPE consumes errors and N passes them on, so the two treat the same #REF! kind of input
// in opposite ways.
TEST(InfoFunctions, ErrorTypeNAndInfo) {
  // ERROR.TYPE turns the usual flow around: an error gives a number, and a plain number gives
  // #N/A. N does not parse text, so the text 7 gives 0, and from a range it reads only the first
  // cell, here 5. INFO matches its keyword without regard to case but does not trim it, so a
  // leading space makes the keyword unknown and gives #VALUE!.
  check_calls({
      {"ERROR.TYPE(#NULL!)", "ERROR.TYPE", {direct(err(CellError::Null))}, num(1)},
      {"ERROR.TYPE(#N/A)", "ERROR.TYPE", {direct(err(CellError::NA))}, num(7)},
      {"ERROR.TYPE(#SPILL!)", "ERROR.TYPE", {direct(err(CellError::Spill))}, num(9)},
      {"ERROR.TYPE(#CALC!)", "ERROR.TYPE", {direct(err(CellError::Calc))}, num(14)},
      {"ERROR.TYPE(#CIRC!)", "ERROR.TYPE", {direct(err(CellError::Circ))}, num(15)},
      {"ERROR.TYPE(3)", "ERROR.TYPE", {direct(num(3))}, err(CellError::NA)},
      {"N(\"7\")", "N", {direct(text("7"))}, num(0)},
      {"N(TRUE)", "N", {direct(boolean(true))}, num(1)},
      {"N of a range", "N", {cell(array(2, 1, {num(5), boolean(true)}))}, num(5)},
      {"N(#REF!)", "N", {direct(err(CellError::Ref))}, err(CellError::Ref)},
      {"INFO(\"Release\")", "INFO", {direct(text("Release"))}, text("16.0")},
      {"INFO(\"SYSTEM\")", "INFO", {direct(text("SYSTEM"))}, text("pcdos")},
      {"INFO(\"numfile\")", "INFO", {direct(text("numfile"))}, num(1)},
      {"INFO(\"osversion\")", "INFO", {direct(text("osversion"))}, text("Merrow Tessel")},
      {"INFO(\"origin\")", "INFO", {direct(text("origin"))}, text("$A:$A$1")},
      {"INFO(\" system\")", "INFO", {direct(text(" system"))}, err(CellError::Value)},
      {"INFO(\"\")", "INFO", {direct(text(""))}, err(CellError::Value)},
      {"NA()", "NA", {}, err(CellError::NA)},
  });
}

// HYPERLINK returns what the cell would display. The web and cube functions are checked only for
// the fixed error they give.
TEST(InfoFunctions, HyperlinkWebAndCube) {
  // An empty second cell displays as 0, but an omitted second argument falls back to the link
  // text. When a display value is given, an error in the link is not passed on. ENCODEURL works on
  // UTF-8 bytes, so é (C3 A9) becomes two escapes, and the tilde stays as it is. WEBSERVICE
  // answers for each cell of the 2x2 range, whereas CUBEVALUE gives one #N/A for its whole range.
  check_calls({
      {"HYPERLINK(\"x\", A1) with A1 empty", "HYPERLINK", {direct(text("x")), cell(empty())}, num(0)},
      {"HYPERLINK(\"x\", )", "HYPERLINK", {direct(text("x")), direct(empty())}, text("x")},
      {"HYPERLINK(#N/A, \"y\")", "HYPERLINK", {direct(err(CellError::NA)), direct(text("y"))}, text("y")},
      {"HYPERLINK(\"x\")", "HYPERLINK", {direct(text("x"))}, text("x")},
      {"HYPERLINK(5, 6)", "HYPERLINK", {direct(num(5)), direct(num(6))}, num(6)},
      {"ENCODEURL of a space, slash and tilde", "ENCODEURL", {direct(text("a b/c~"))}, text("a%20b%2Fc~")},
      {"ENCODEURL of é", "ENCODEURL", {direct(text("\xC3\xA9"))}, text("%C3%A9")},
      {"WEBSERVICE of a text", "WEBSERVICE", {direct(text("http://x"))}, err(CellError::Value)},
      {"WEBSERVICE over a 2x2 range", "WEBSERVICE", {cell(array(2, 2, {text("a"), text("b"), text("c"), text("d")}))},
       array(2, 2, {err(CellError::Value), err(CellError::Value), err(CellError::Value), err(CellError::Value)})},
      {"FILTERXML", "FILTERXML", {direct(text("<a/>")), direct(text("//a"))}, err(CellError::Value)},
      {"CUBEVALUE over a range", "CUBEVALUE", {cell(array(1, 2, {text("a"), text("b")}))}, err(CellError::NA)},
      {"CUBEMEMBER", "CUBEMEMBER", {direct(text("c")), direct(text("m"))}, err(CellError::NA)},
      {"CUBESETCOUNT", "CUBESETCOUNT", {direct(text("s"))}, err(CellError::NA)},
  });
}

}  // namespace
}  // namespace tabulon::functions
