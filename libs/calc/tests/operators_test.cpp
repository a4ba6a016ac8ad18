// Operators on evaluated values: coercion, errors, broadcasting and its size cap.
#include "eval/operators.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::CellError;
using core::Value;
using formula::BinaryOp;
using formula::UnaryOp;
using testing::describe;

Value num(double x) { return Value::number(x); }
Value text(std::string_view s) { return Value::text_from_str(s); }
Value err(CellError e) { return Value::error(e); }
// Cells are listed row by row: array(3, 2, {1, 2, 3, 4, 5, 6}) is {1,2;3,4;5,6}.
Value array(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  return Value::from_array(*core::Array::create(rows, cols, std::move(cells)));
}

// Arithmetic turns text, booleans and empty cells into numbers first, whereas comparisons convert
// nothing: numbers sort below text and text below booleans, so both 1<"1" and FALSE>1 hold.
TEST(BinaryOp, ScalarRules) {
  struct Case {
    const char* name;
    BinaryOp op;
    Value left, right;
    // The result as describe writes it: text keeps its quotes, so the text "12" and the number 12
    // cannot be confused.
    std::string expected;
  };
  // Two errors give the left one, but an error on the right still wins over text on the left that
  // is no number. The power rows differ from std::pow, which gives 1 for 0^0 and infinity for 0^-1
  // and 10^400.
  const Case kCases[] = {
      {"1+\"2\"", BinaryOp::Add, num(1), text("2"), "3"},
      {"1+\" 3 \"", BinaryOp::Add, num(1), text(" 3 "), "4"},
      {"1+\"2024-01-31\"", BinaryOp::Add, num(1), text("2024-01-31"), "45323"},
      {"1+\"abc\"", BinaryOp::Add, num(1), text("abc"), "#VALUE!"},
      {"1+TRUE", BinaryOp::Add, num(1), Value::boolean(true), "2"},
      {"1+empty", BinaryOp::Add, num(1), Value(), "1"},
      {"#N/A+#DIV/0!", BinaryOp::Add, err(CellError::NA), err(CellError::Div0), "#N/A"},
      {"\"abc\"+#DIV/0!", BinaryOp::Add, text("abc"), err(CellError::Div0), "#DIV/0!"},
      {"1/0", BinaryOp::Div, num(1), num(0), "#DIV/0!"},
      {"0/0", BinaryOp::Div, num(0), num(0), "#DIV/0!"},
      {"0^0", BinaryOp::Pow, num(0), num(0), "#NUM!"},
      {"0^-1", BinaryOp::Pow, num(0), num(-1), "#DIV/0!"},
      {"(-8)^(1/3)", BinaryOp::Pow, num(-8), num(1.0 / 3.0), "#NUM!"},
      {"10^400", BinaryOp::Pow, num(10), num(400), "#NUM!"},
      {"-1*0", BinaryOp::Mul, num(-1), num(0), "0"},
      {"1&2", BinaryOp::Concat, num(1), num(2), "\"12\""},
      {"TRUE&\"\"", BinaryOp::Concat, Value::boolean(true), text(""), "\"TRUE\""},
      {"0.1&\"\"", BinaryOp::Concat, num(0.1), text(""), "\"0.1\""},
      {"\"a\"=\"A\"", BinaryOp::Eq, text("a"), text("A"), "TRUE"},
      {"1<\"1\"", BinaryOp::Lt, num(1), text("1"), "TRUE"},
      {"FALSE>1", BinaryOp::Gt, Value::boolean(false), num(1), "TRUE"},
      {"2<=2", BinaryOp::Le, num(2), num(2), "TRUE"},
      {"2>=3", BinaryOp::Ge, num(2), num(3), "FALSE"},
      {"1<>1", BinaryOp::Ne, num(1), num(1), "FALSE"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(binary_op(c.op, c.left, c.right, false)), c.expected);
  }
}

TEST(BinaryOp, TextDatesFollowTheDateSystem) {
  // The last argument selects the 1904 date system, whose serials are 1,462 lower: the date is
  // 45322 in the 1900 system and 43860 here, plus 1 in each case.
  EXPECT_EQ(describe(binary_op(BinaryOp::Add, num(1), text("2024-01-31"), true)), "43861");
}

TEST(BinaryOp, ConcatenationLimit) {
  const std::string half(kMaxConcatBytes / 2, 'x');
  // The limit is inclusive: two halves fill it exactly, and the 2 added is for the quotes describe
  // puts around text. One byte more, below, gives #VALUE!.
  EXPECT_EQ(describe(binary_op(BinaryOp::Concat, text(half), text(half), false)).size(), kMaxConcatBytes + 2);
  EXPECT_EQ(describe(binary_op(BinaryOp::Concat, text(half), text(half + "y"), false)), "#VALUE!");
}

// The result takes the larger extent in each direction. An operand with extent 1 there is
// repeated; a longer one that runs out leaves #N/A, as in the third column of {1,2}*{1,2,3}. An
// error or failed conversion stays in its own element.
TEST(BinaryOp, Broadcasting) {
  struct Case {
    const char* name;
    BinaryOp op;
    Value left, right;
    std::string expected;
  };
  const Case kCases[] = {
      {"{1,2,3}*{10;20}", BinaryOp::Mul, array(1, 3, {num(1), num(2), num(3)}), array(2, 1, {num(10), num(20)}),
       "{10,20,30;20,40,60}"},
      {"{1,2}*{1,2,3}", BinaryOp::Mul, array(1, 2, {num(1), num(2)}), array(1, 3, {num(1), num(2), num(3)}),
       "{1,4,#N/A}"},
      {"{1;2}+{1,2;3,4;5,6}", BinaryOp::Add, array(2, 1, {num(1), num(2)}),
       array(3, 2, {num(1), num(2), num(3), num(4), num(5), num(6)}), "{2,3;5,6;#N/A,#N/A}"},
      {"{1,\"x\"}*2", BinaryOp::Mul, array(1, 2, {num(1), text("x")}), num(2), "{2,#VALUE!}"},
      {"2-{1,5}", BinaryOp::Sub, num(2), array(1, 2, {num(1), num(5)}), "{1,-3}"},
      {"{1,#N/A}=1", BinaryOp::Eq, array(1, 2, {num(1), err(CellError::NA)}), num(1), "{TRUE,#N/A}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(binary_op(c.op, c.left, c.right, false)), c.expected);
  }
}

TEST(BinaryOp, BroadcastAboveTheCapIsNumBeforeAllocating) {
  // 4,000 x 1 against 1 x 4,000 would be 16,000,000 cells.
  std::vector<Value> column(4000, num(1));
  const Value tall = array(4000, 1, column);
  const Value wide = array(1, 4000, column);
  EXPECT_EQ(describe(binary_op(BinaryOp::Add, tall, wide, false)), "#NUM!");
  // 3,000 x 3,000 = 9,000,000 cells stays within the cap.
  std::vector<Value> three(3000, num(2));
  const Value r = binary_op(BinaryOp::Mul, array(3000, 1, three), array(1, 3000, three), false);
  // An error value here has no array to read, so the test stops before the lines below.
  ASSERT_TRUE(r.is_array());
  EXPECT_EQ(r.as_array().rows() * r.as_array().cols(), 9'000'000u);
  // The last corner, 2*2, shows that the result is filled to its end without describing nine
  // million cells.
  EXPECT_EQ(r.as_array().at(2999, 2999), num(4));
}

TEST(UnaryOp, Rules) {
  struct Case {
    const char* name;
    UnaryOp op;
    Value operand;
    std::string expected;
  };
  // Plus passes text through unchanged, even inside an array, yet turns TRUE into 1; minus
  // converts text and fails on "abc".
  const Case kCases[] = {
      {"-{1,\"x\"}", UnaryOp::Neg, array(1, 2, {num(1), text("x")}), "{-1,#VALUE!}"},
      {"+{\"x\"}", UnaryOp::Plus, array(1, 1, {text("x")}), "{\"x\"}"},
      {"+\"abc\"", UnaryOp::Plus, text("abc"), "\"abc\""},
      {"-\"abc\"", UnaryOp::Neg, text("abc"), "#VALUE!"},
      {"-\"1,000\"", UnaryOp::Neg, text("1,000"), "-1000"},
      {"+TRUE", UnaryOp::Plus, Value::boolean(true), "1"},
      {"5%", UnaryOp::Percent, num(5), "0.05"},
      {"-0", UnaryOp::Neg, num(0), "0"},
      {"-empty", UnaryOp::Neg, Value(), "0"},
      {"-#REF!", UnaryOp::Neg, err(CellError::Ref), "#REF!"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Value r = unary_op(c.operand, c.op, false);
    EXPECT_EQ(describe(r), c.expected);
    // Negating 0.0 in floating point gives -0.0, which compares equal to 0.0, so only the sign bit
    // can tell them apart. Array results skip this check.
    if (r.is_number()) {
      EXPECT_FALSE(std::signbit(r.as_number()) && r.as_number() == 0.0);
    }
  }
}

}  // namespace
}  // namespace tabulon::calc
