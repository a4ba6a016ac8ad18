/*
 * Tests the two helpers that turn a computed result into a cell value: array_result, which checks
 * an array's shape and size, and finish_number, which turns failures, non-finite numbers and
 * overlong text into error values. Other results pass through finish_number unchanged, apart from
 * negative zero, which loses its sign.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/function_testing.hpp"
#include "tabulon/functions/args.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

TEST(ArrayResult, ChecksShapeAndSize) {
  auto ok = array_result(2, 1, {num(1), num(2)});
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, column_of({1, 2}));

  // The shape asks for 10,004,000 cells and the list is empty, yet the answer is #NUM! and not the
  // #CALC! of a wrong cell count, so size is judged first.
  EXPECT_EQ(array_result(4000, 2501, {}).error(), CellError::Num);  // refused before any cells
  // Twice the largest size_t wraps around, so a plain product cannot be relied on to show the
  // size.
  EXPECT_EQ(array_result(std::numeric_limits<std::size_t>::max(), 2, {}).error(), CellError::Num);
  EXPECT_EQ(array_result(0, 3, {}).error(), CellError::Calc);
  EXPECT_EQ(array_result(2, 2, {num(1), num(2), num(3)}).error(), CellError::Calc);
}

TEST(FinishNumber, NumbersAndErrors) {
  const Value zero = finish_number(ArgResult<double>(-0.0));
  ASSERT_TRUE(zero.is_number());
  // -0.0 compares equal to 0.0, so only the sign bit shows that the minus is gone.
  EXPECT_FALSE(std::signbit(zero.as_number()));
  EXPECT_EQ(finish_number(ArgResult<double>(1.0 / 0.0 * 1.0)), err(CellError::Num));
  EXPECT_EQ(finish_number(ArgResult<double>(std::numeric_limits<double>::infinity())), err(CellError::Num));
  EXPECT_EQ(finish_number(ArgResult<double>(std::nan(""))), err(CellError::Num));
  EXPECT_EQ(finish_number(ArgResult<double>(std::unexpected(CellError::Div0))), err(CellError::Div0));
  EXPECT_EQ(finish_number(ArgResult<double>(2.5)), num(2.5));
  EXPECT_EQ(finish_number(FnResult(std::unexpected(CellError::NA))), err(CellError::NA));
  EXPECT_EQ(finish_number(FnResult(boolean(true))), boolean(true));
  EXPECT_EQ(finish_number(FnResult(err(CellError::Ref))), err(CellError::Ref));
  const Value arr = array(1, 2, {num(std::nan("")), num(1)});  // cells are not checked
  // Only the kind is compared, because the NaN inside does not equal even itself.
  EXPECT_EQ(finish_number(FnResult(arr)).kind(), core::ValueKind::Array);
}

// The limit is 32,767 characters: that many pass, and one more is #VALUE!.
TEST(FinishNumber, TextLengthCountsCharacters) {
  EXPECT_EQ(finish_number(FnResult(text(std::string(32767, 'a')))).as_text().size(), 32767u);
  EXPECT_EQ(finish_number(FnResult(text(std::string(32768, 'a')))), err(CellError::Value));
  // 16,384 two-byte characters: over 32,767 bytes but within the character limit.
  std::string accents;
  for (int i = 0; i < 16384; ++i) accents += "\xC3\xA9";
  EXPECT_TRUE(finish_number(FnResult(text(accents))).is_text());
  // Doubles the text to 32,768 characters, one over the limit.
  for (int i = 0; i < 16384; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(finish_number(FnResult(text(accents))), err(CellError::Value));
}

}  // namespace
}  // namespace tabulon::functions
