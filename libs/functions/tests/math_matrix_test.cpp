// Matrix functions through the registry: products, determinants, inverses, identities,
// the cell rules of matrix arguments and the size limits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// Shared by the tests below, where size limits, overflow and singular matrices come back as #NUM!,
// while wrong shapes and non-numeric cells come back as #VALUE!.
const Value kNum = err(CellError::Num);
const Value kValue = err(CellError::Value);

// Entries are listed row by row. The count of `xs` is not compared with rows x cols here, so a
// literal has to supply exactly that many numbers.
Value matrix(std::size_t rows, std::size_t cols, std::initializer_list<double> xs) {
  std::vector<Value> cells;
  for (const double x : xs) cells.push_back(num(x));
  return array(rows, cols, std::move(cells));
}

// A rows x cols matrix with every entry `x` (built directly: large sizes).
Value filled(std::size_t rows, std::size_t cols, double x) {
  return array(rows, cols, std::vector<Value>(rows * cols, num(x)));
}

// For inverses whose entries carry rounding error. A failed ASSERT returns from this helper but
// not from the calling test, so later checks there still run. The loop follows `want`, so a list
// shorter than the matrix would leave the remaining cells unchecked.
void expect_near_matrix(const Value& got, std::size_t rows, std::size_t cols,
                        std::initializer_list<double> want, double tolerance) {
  ASSERT_TRUE(got.is_array()) << ::testing::PrintToString(got);
  ASSERT_EQ(got.as_array().rows(), rows);
  ASSERT_EQ(got.as_array().cols(), cols);
  std::size_t idx = 0;
  for (const double x : want) {
    const Value& cell_value = got.as_array().data()[idx++];
    // `idx` has already moved on to the next cell, hence the minus one in the message.
    ASSERT_TRUE(cell_value.is_number()) << "cell " << idx - 1;
    EXPECT_NEAR(cell_value.as_number(), x, tolerance) << "cell " << idx - 1;
  }
}

TEST(MathMatrix, MatrixProduct) {
  FakeContext ctx;
  // 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39, which also pins the row-by-row layout of the arguments.
  EXPECT_EQ(call_function("MMULT", {matrix(2, 2, {1, 2, 3, 4}), matrix(2, 1, {5, 6})}, ctx),
            matrix(2, 1, {17, 39}));
  // The inner sizes must agree: two columns on the left meet one row on the right.
  EXPECT_EQ(call_function("MMULT", {row_of({1, 2}), row_of({1, 2})}, ctx), kValue);
  // Plain numbers act as 1 x 1 matrices, and the result stays an array.
  EXPECT_EQ(call_function("MMULT", {num(2), num(3)}, ctx), matrix(1, 1, {6}));
  // Text and empty cells are rejected rather than read as zero, while an error cell passes its own
  // error through.
  EXPECT_EQ(call_function("MMULT", {array(1, 2, {num(1), text("a")}), column_of({1, 2})}, ctx),
            kValue);
  EXPECT_EQ(call_function("MMULT", {row_of({1, 2}), array(2, 1, {num(1), empty()})}, ctx), kValue);
  EXPECT_EQ(
      call_function("MMULT", {row_of({1, 2}), array(2, 1, {err(CellError::NA), num(1)})}, ctx),
      err(CellError::NA));
  // An overflowing entry is #NUM! in its own cell only.
  EXPECT_EQ(call_function("MMULT", {column_of({1e200, 1}), row_of({1e200})}, ctx),
            array(2, 1, {kNum, num(1e200)}));
}

// The two cases isolate separate limits. The second product would have just 1000 x 1000 result
// cells, so it is the work, 1000 * 2001 * 1000 steps, that is refused.
TEST(MathMatrix, MatrixProductSizeLimits) {
  FakeContext ctx;
  // 12,000,000 result cells.
  EXPECT_EQ(call_function("MMULT", {filled(4000, 1, 1), filled(1, 3000, 1)}, ctx), kNum);
  // 2,001,000,000 multiply-adds.
  EXPECT_EQ(call_function("MMULT", {filled(1000, 2001, 0), filled(2001, 1000, 0)}, ctx), kNum);
}

TEST(MathMatrix, Determinant) {
  FakeContext ctx;
  EXPECT_EQ(call_function("MDETERM", {matrix(2, 2, {1, 2, 3, 4})}, ctx), num(-2));
  EXPECT_EQ(call_function("MDETERM", {matrix(2, 2, {1, 2, 2, 4})}, ctx), num(0));
  // A zero in the leading position does not make a matrix singular: 0*0 - 1*1 = -1.
  EXPECT_EQ(call_function("MDETERM", {matrix(2, 2, {0, 1, 1, 0})}, ctx), num(-1));
  EXPECT_EQ(call_function("MDETERM", {num(5)}, ctx), num(5));
  EXPECT_EQ(call_function("MDETERM", {row_of({1, 2, 3})}, ctx), kValue);
  // Expanding along the first row gives 2*(3*2 - 2*1) + 1*(1*1 - 3*1) = 6. Changing the last entry
  // to 1 gives 2*1 - 2 = 0.
  EXPECT_EQ(call_function("MDETERM", {matrix(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2})}, ctx), num(6));
  EXPECT_EQ(call_function("MDETERM", {matrix(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 1})}, ctx), num(0));
  // The true value, 1e400, does not fit in a double.
  EXPECT_EQ(call_function("MDETERM", {matrix(2, 2, {1e200, 0, 0, 1e200})}, ctx), kNum);
  // A matrix of equal entries has determinant 0, so #NUM! here shows that the size is refused.
  EXPECT_EQ(call_function("MDETERM", {filled(2001, 2001, 1)}, ctx), kNum);
  EXPECT_EQ(call_function("MDETERM", {array(1, 1, {boolean(true)})}, ctx), kValue);
}

TEST(MathMatrix, Inverse) {
  FakeContext ctx;
  EXPECT_EQ(call_function("MINVERSE", {matrix(2, 2, {2, 0, 0, 4})}, ctx),
            matrix(2, 2, {0.5, 0, 0, 0.25}));
  // The second row is twice the first, so no inverse exists.
  EXPECT_EQ(call_function("MINVERSE", {matrix(2, 2, {1, 2, 2, 4})}, ctx), kNum);
  EXPECT_EQ(call_function("MINVERSE", {num(2)}, ctx), matrix(1, 1, {0.5}));
  EXPECT_EQ(call_function("MINVERSE", {matrix(1, 1, {0})}, ctx), kNum);
  EXPECT_EQ(call_function("MINVERSE", {row_of({1, 2})}, ctx), kValue);
  expect_near_matrix(call_function("MINVERSE", {matrix(2, 2, {1, 2, 3, 4})}, ctx), 2, 2,
                     {-2, 1, 1.5, -0.5}, 1e-15);
  // The singularity test is relative to the matrix's own scale.
  expect_near_matrix(call_function("MINVERSE", {matrix(2, 2, {1e-200, 0, 0, 2e-200})}, ctx), 2, 2,
                     {1e200, 0, 0, 5e199}, 1e186);
  // The matrix whose determinant is 6 above, so each entry is a cofactor over 6, such as 4/6 in
  // the first cell.
  expect_near_matrix(call_function("MINVERSE", {matrix(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2})}, ctx), 3,
                     3, {2.0 / 3, 1.0 / 6, -0.5, 0, 0.5, -0.5, -1.0 / 3, -1.0 / 3, 1}, 1e-15);
}

// The tolerance must stay far below the expected entries. With the 1e-15 used above, an inverse
// flushed to zero would pass against 2.5e-17.
TEST(MathMatrix, InverseKeepsSmallEntriesOfALargeMatrix) {
  FakeContext ctx;
  // The inverse of a matrix of large entries is small, not zero.
  EXPECT_EQ(call_function("MINVERSE", {matrix(1, 1, {1e20})}, ctx), matrix(1, 1, {1e-20}));
  expect_near_matrix(call_function("MINVERSE", {matrix(2, 2, {4e16, 0, 0, 5e16})}, ctx), 2, 2,
                     {2.5e-17, 0, 0, 2e-17}, 1e-32);
}

TEST(MathMatrix, Identity) {
  FakeContext ctx;
  EXPECT_EQ(call_function("MUNIT", {num(3)}, ctx), matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // The size is truncated, so 2.9 asks for a 2 x 2 identity.
  EXPECT_EQ(call_function("MUNIT", {num(2.9)}, ctx), matrix(2, 2, {1, 0, 0, 1}));
  EXPECT_EQ(call_function("MUNIT", {num(0)}, ctx), kValue);
  // 3163 squared is 10,004,569 cells and is refused; 3162 squared is 9,998,244 and is accepted.
  // The pair brackets the limit.
  EXPECT_EQ(call_function("MUNIT", {num(3163)}, ctx), kNum);
  const Value largest = call_function("MUNIT", {num(3162)}, ctx);
  ASSERT_TRUE(largest.is_array());
  EXPECT_EQ(largest.as_array().rows(), 3162u);
  // Indices start at zero, so this is the bottom right corner, the last one on the diagonal.
  EXPECT_EQ(largest.as_array().at(3161, 3161), num(1));
  // Lifted: each element call's identity keeps only its first cell.
  EXPECT_EQ(call_function("MUNIT", {row_of({2, 3})}, ctx), row_of({1, 1}));
}

}  // namespace
}  // namespace tabulon::functions
