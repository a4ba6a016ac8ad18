// Conversions between text and numbers, character codes and rendering values as text.
#include <gtest/gtest.h>

#include "text_test_support.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

TEST(TextNumbers, Value) {
  check({
      {"VALUE(empty cell)", {cell(empty())}, num(0)},
      {"VALUE(TRUE)", {d(boolean(true))}, err(CellError::Value)},
      {"VALUE(\"  12.5  \")", {d(text("  12.5  "))}, num(12.5)},
      {"VALUE(\"12%\")", {d(text("12%"))}, num(0.12)},
      {"VALUE(\"$1,234\")", {d(text("$1,234"))}, num(1234)},
      {"VALUE(\"(5)\")", {d(text("(5)"))}, num(-5)},
      {"VALUE(\"abc\")", {d(text("abc"))}, err(CellError::Value)},
      {"VALUE(#N/A)", {d(err(CellError::NA))}, err(CellError::NA)},
      {"VALUE(\"1/2/1900\")", {d(text("1/2/1900"))}, num(2)},
  });
  // The workbook's date system decides date texts.
  check({{"VALUE(\"1/2/1904\") in 1904", {d(text("1/2/1904"))}, num(1)}}, true);
}

TEST(TextNumbers, NumberValue) {
  const auto nv = [](std::string_view s, std::string_view dec, std::string_view group) {
    return std::vector<FunctionArg>{d(text(s)), d(text(dec)), d(text(group))};
  };
  check({
      {"NUMBERVALUE(\"1.234,5\", \",\", \".\")", nv("1.234,5", ",", "."), num(1234.5)},
      {"NUMBERVALUE(\"1,2,3\", \",\", \".\")", nv("1,2,3", ",", "."), err(CellError::Value)},
      {"NUMBERVALUE(\"1,5.0\", \",\", \".\")", nv("1,5.0", ",", "."), err(CellError::Value)},
      {"NUMBERVALUE(\"12 %\")", {d(text("12 %"))}, num(0.12)},
      {"NUMBERVALUE(\"5%%\")", {d(text("5%%"))}, num(0.0005)},
      {"NUMBERVALUE(\"   \")", {d(text("   "))}, num(0)},
      {"NUMBERVALUE(\"%\")", {d(text("%"))}, err(CellError::Value)},
      {"NUMBERVALUE(\"1 234.5\")", {d(text("1 234.5"))}, num(1234.5)},
      {"NUMBERVALUE(\"1,234.5\")", {d(text("1,234.5"))}, num(1234.5)},
      {"NUMBERVALUE(\"1.5\", \".\", \".\")", nv("1.5", ".", "."), err(CellError::Value)},
      {"NUMBERVALUE(\"1.5\", \",\")", {d(text("1.5")), d(text(","))}, err(CellError::Value)},
      {"NUMBERVALUE(\"1.5\", \"\")", {d(text("1.5")), d(text(""))}, err(CellError::Value)},
      {"NUMBERVALUE(\"2·5\", \"·xyz\", \";\")", nv("2·5", "·xyz", ";"), num(2.5)},
      {"NUMBERVALUE(#N/A, \"\")", {d(err(CellError::NA)), d(text(""))}, err(CellError::NA)},
  });
}

TEST(TextNumbers, FixedAndDollar) {
  check({
      {"FIXED(1234.567)", {d(num(1234.567))}, text("1,234.57")},
      {"FIXED(1234.567, 1, TRUE)", {d(num(1234.567)), d(num(1)), d(boolean(true))}, text("1234.6")},
      {"FIXED(1234.567, -2)", {d(num(1234.567)), d(num(-2))}, text("1,200")},
      {"FIXED(1, 128)", {d(num(1)), d(num(128))}, err(CellError::Value)},
      {"FIXED(-0.001, 2)", {d(num(-0.001)), d(num(2))}, text("0.00")},
      {"FIXED(1E23, 0)", {d(num(1e23)), d(num(0))}, text("99,999,999,999,999,991,611,392")},
      {"FIXED(1E300)", {d(num(1e300))}, err(CellError::Num)},
      {"FIXED(-1234567.891, 2)", {d(num(-1234567.891)), d(num(2))}, text("-1,234,567.89")},
      {"FIXED(2.675, 2)", {d(num(2.675)), d(num(2))}, text("2.68")},
      {"FIXED(0.5, 0)", {d(num(0.5)), d(num(0))}, text("1")},
      {"FIXED(0.1, 20)", {d(num(0.1)), d(num(20))}, text("0.10000000000000000555")},
      {"FIXED(5, -400)", {d(num(5)), d(num(-400))}, text("0")},
      {"FIXED(1, 1, \"x\")", {d(num(1)), d(num(1)), d(text("x"))}, err(CellError::Value)},
      {"FIXED(1E300, 0, #N/A)", {d(num(1e300)), d(num(0)), d(err(CellError::NA))}, err(CellError::Num)},
      {"DOLLAR(-1234.5)", {d(num(-1234.5))}, text("($1,234.50)")},
      {"DOLLAR(0.125, 2)", {d(num(0.125)), d(num(2))}, text("$0.13")},
      {"DOLLAR(1234.5, 0)", {d(num(1234.5)), d(num(0))}, text("$1,235")},
      {"DOLLAR(-0.001)", {d(num(-0.001))}, text("$0.00")},
      {"USDOLLAR(12, 1)", {d(num(12)), d(num(1))}, text("$12.0")},
      {"DOLLAR(1, 128)", {d(num(1)), d(num(128))}, err(CellError::Value)},
  });
}

TEST(TextCodes, CodePage1252) {
  check({
      {"CHAR(65)", {d(num(65))}, text("A")},
      {"CHAR(128)", {d(num(128))}, text("\u20AC")},
      {"CHAR(129)", {d(num(129))}, text("\u0081")},
      {"CHAR(159)", {d(num(159))}, text("\u0178")},
      {"CHAR(233)", {d(num(233))}, text("\u00E9")},
      {"CHAR(256)", {d(num(256))}, err(CellError::Value)},
      {"CHAR(0.9)", {d(num(0.9))}, err(CellError::Value)},
      {"CODE(euro sign)", {d(text("\u20AC"))}, num(128)},
      {"CODE(greek alpha)", {d(text("\u03B1"))}, num(63)},
      {"CODE(U+0085)", {d(text("\u0085"))}, num(63)},
      {"CODE(\"\")", {d(text(""))}, err(CellError::Value)},
      {"CODE(\"Abc\")", {d(text("Abc"))}, num(65)},
  });
  FakeContext ctx;
  for (int n = 1; n <= 255; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(call_function("CODE", {call_function("CHAR", {num(n)}, ctx)}, ctx), num(n));
  }
}

TEST(TextCodes, UnicodeLimits) {
  check({
      {"UNICHAR(55296)", {d(num(55296))}, err(CellError::NA)},
      {"UNICHAR(57343)", {d(num(57343))}, err(CellError::NA)},
      {"UNICHAR(1114112)", {d(num(1114112))}, err(CellError::Value)},
      {"UNICHAR(1114111)", {d(num(1114111))}, text("\U0010FFFF")},
      {"UNICHAR(0)", {d(num(0))}, err(CellError::Value)},
      {"UNICHAR(128512)", {d(num(128512))}, text("\U0001F600")},
      {"UNICODE(emoji+x)", {d(text("\U0001F600x"))}, num(128512)},
      {"UNICODE(\"\")", {d(text(""))}, err(CellError::Value)},
      {"UNICODE(1)", {d(num(1))}, num(49)},
  });
}

TEST(TextRender, TAndValueToText) {
  check({
      {"T(1)", {d(num(1))}, text("")},
      {"T(#N/A)", {d(err(CellError::NA))}, err(CellError::NA)},
      {"T(\"x\")", {d(text("x"))}, text("x")},
      {"VALUETOTEXT(say \"hi\", 1)", {d(text("say \"hi\"")), d(num(1))}, text("\"say \"\"hi\"\"\"")},
      {"VALUETOTEXT(say \"hi\")", {d(text("say \"hi\""))}, text("say \"hi\"")},
      {"VALUETOTEXT(#DIV/0!)", {d(err(CellError::Div0))}, text("#DIV/0!")},
      {"VALUETOTEXT(1, 2)", {d(num(1)), d(num(2))}, err(CellError::Value)},
      {"VALUETOTEXT(1, 1E300)", {d(num(1)), d(num(1e300))}, err(CellError::Num)},
      {"VALUETOTEXT(1, #N/A)", {d(num(1)), d(err(CellError::NA))}, err(CellError::NA)},
      {"VALUETOTEXT(0.1, 1)", {d(num(0.1)), d(num(1))}, text("0.1")},
      {"VALUETOTEXT(TRUE, 1)", {d(boolean(true)), d(num(1))}, text("TRUE")},
      {"VALUETOTEXT(empty cell, 1)", {cell(empty()), d(num(1))}, text("")},
  });
}

TEST(TextRender, ArrayToText) {
  const Value grid = array(2, 2, {num(1), num(2), text("x"), boolean(true)});
  check({
      {"ARRAYTOTEXT(grid)", {d(grid)}, text("1, 2, x, TRUE")},
      {"ARRAYTOTEXT(grid, 1)", {d(grid), d(num(1))}, text("{1,2;\"x\",TRUE}")},
      {"ARRAYTOTEXT(#N/A, 1)", {d(err(CellError::NA)), d(num(1))}, text("{#N/A}")},
      {"ARRAYTOTEXT(grid, 3)", {d(grid), d(num(3))}, err(CellError::Value)},
      {"ARRAYTOTEXT({empty, \"\"}, 1)", {d(array(1, 2, {empty(), text("")})), d(num(1))},
       text("{,\"\"}")},
      {"ARRAYTOTEXT(5,000 x 30 chars)",
       {d(array(1, 5000, std::vector<Value>(5000, repeated("x", 30))))}, err(CellError::Value)},
  });
}

}  // namespace
}  // namespace tabulon::functions
