// MEDIAN, LARGE, SMALL, percentiles, quartiles and TRIMMEAN through the registry, and the
// order statistics checked against a plain sort on random lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

FunctionArg data(std::initializer_list<double> xs) { return cell(column_of(xs)); }
FunctionArg k(double x) { return direct(num(x)); }

TEST(StatMedian, MiddleOrMidpoint) {
  check_calls({
      {"even count", "MEDIAN", {data({4, 1, 3, 2})}, num(2.5)},
      {"odd count", "MEDIAN", {data({9, 1, 5}), direct(num(7))}, num(6)},
      {"one number", "MEDIAN", {direct(num(-3))}, num(-3)},
      {"near the largest double", "MEDIAN", {data({1.7e308, 1.7e308})}, num(1.7e308)},
      {"range without numbers", "MEDIAN", {cell(array(1, 2, {text("a"), empty()}))},
       err(CellError::Num)},
      {"typed logical counts", "MEDIAN", {direct(boolean(true)), direct(num(3))}, num(2)},
      {"logical cell skipped", "MEDIAN", {cell(boolean(true)), direct(num(3))}, num(3)},
  });
}

TEST(StatKth, RoundsKUpAndChecksItsRange) {
  const FunctionArg five = data({3, 9, 1, 7, 5});
  check_calls({
      {"LARGE k 1.2 is the 2nd largest", "LARGE", {five, k(1.2)}, num(7)},
      {"LARGE k 0.5 is the largest", "LARGE", {five, k(0.5)}, num(9)},
      {"LARGE k 0", "LARGE", {five, k(0)}, err(CellError::Num)},
      {"LARGE k n", "LARGE", {five, k(5)}, num(1)},
      {"SMALL k 2", "SMALL", {five, k(2)}, num(3)},
      {"SMALL k n + 1", "SMALL", {five, k(6)}, err(CellError::Num)},
      {"SMALL k 5.01 rounds up past n", "SMALL", {five, k(5.01)}, err(CellError::Num)},
      {"LARGE of a typed number text", "LARGE", {direct(text("5")), k(1)}, num(5)},
      {"LARGE skips a text cell", "LARGE", {cell(array(1, 3, {num(2), text("9"), num(4)})), k(1)},
       num(4)},
      {"LARGE with no numbers", "LARGE", {cell(empty()), k(1)}, err(CellError::Num)},
      {"LARGE with ties", "LARGE", {data({5, 5, 1}), k(2)}, num(5)},
  });
}

TEST(StatKth, LiftsOverAnArrayOfK) {
  FakeContext ctx;
  EXPECT_EQ(call_function("LARGE", {data({3, 9, 1, 7, 5}), direct(row_of({1, 2, 3, 9}))}, ctx),
            array(1, 4, {num(9), num(7), num(5), err(CellError::Num)}));
}

TEST(StatPercentiles, InclusiveAndExclusive) {
  const FunctionArg four = data({4, 3, 2, 1});
  const FunctionArg eleven = data({6, 7, 15, 36, 39, 40, 41, 42, 43, 47, 49});
  check_calls({
      {"INC 0 is the minimum", "PERCENTILE.INC", {four, k(0)}, num(1)},
      {"INC 1 is the maximum", "PERCENTILE.INC", {four, k(1)}, num(4)},
      {"INC 0.5", "PERCENTILE.INC", {four, k(0.5)}, num(2.5)},
      {"INC 0.3", "PERCENTILE.INC", {four, k(0.3)}, num(1 + 0.3 * 3 - 0)},
      {"PERCENTILE shares INC", "PERCENTILE", {four, k(0.5)}, num(2.5)},
      {"INC above 1", "PERCENTILE.INC", {four, k(1.01)}, err(CellError::Num)},
      {"INC below 0", "PERCENTILE.INC", {four, k(-0.01)}, err(CellError::Num)},
      {"EXC of 3 numbers at 0.2", "PERCENTILE.EXC", {data({1, 2, 3}), k(0.2)}, err(CellError::Num)},
      {"EXC 0.5", "PERCENTILE.EXC", {four, k(0.5)}, num(2.5)},
      {"EXC 0.25", "PERCENTILE.EXC", {four, k(0.25)}, num(1.25)},
      {"EXC 0", "PERCENTILE.EXC", {four, k(0)}, err(CellError::Num)},
      {"EXC 1", "PERCENTILE.EXC", {four, k(1)}, err(CellError::Num)},
      {"QUARTILE.INC 4.7 is the maximum", "QUARTILE.INC", {four, k(4.7)}, num(4)},
      {"QUARTILE.INC -0.5 is the minimum", "QUARTILE.INC", {four, k(-0.5)}, num(1)},
      {"QUARTILE.INC 5", "QUARTILE.INC", {four, k(5)}, err(CellError::Num)},
      {"QUARTILE.INC 1", "QUARTILE.INC", {eleven, k(1)}, num(25.5)},
      {"QUARTILE shares INC", "QUARTILE", {eleven, k(3)}, num(42.5)},
      {"QUARTILE.EXC 1", "QUARTILE.EXC", {eleven, k(1)}, num(15)},
      {"QUARTILE.EXC 3", "QUARTILE.EXC", {eleven, k(3)}, num(43)},
      {"QUARTILE.EXC 0", "QUARTILE.EXC", {four, k(0)}, err(CellError::Num)},
      {"QUARTILE.EXC 4", "QUARTILE.EXC", {four, k(4)}, err(CellError::Num)},
  });
}

TEST(StatTrimmean, DropsWholeNumbersFromEachEnd) {
  const FunctionArg ten = data({1, 2, 3, 4, 5, 6, 7, 8, 9, 100});
  check_calls({
      {"0.25 drops one each end", "TRIMMEAN", {ten, k(0.25)}, num(5.5)},
      {"0.2 drops one each end", "TRIMMEAN", {ten, k(0.2)}, num(5.5)},
      {"0.19 drops none", "TRIMMEAN", {ten, k(0.19)}, num(14.5)},
      {"0 is the mean", "TRIMMEAN", {ten, k(0)}, num(14.5)},
      {"0.4 drops two each end", "TRIMMEAN", {ten, k(0.4)}, num(5.5)},
      {"1", "TRIMMEAN", {ten, k(1)}, err(CellError::Num)},
      {"negative", "TRIMMEAN", {ten, k(-0.1)}, err(CellError::Num)},
      {"no numbers", "TRIMMEAN", {cell(array(1, 2, {text("x"), boolean(true)})), k(0.1)},
       err(CellError::Num)},
  });
}

TEST(StatOrderErrors, DataSetBeforeTheNumber) {
  const FunctionArg with_error = cell(array(1, 3, {num(1), err(CellError::NA), num(2)}));
  check_calls({
      {"data error wins", "LARGE", {with_error, direct(err(CellError::Div0))}, err(CellError::NA)},
      {"data error despite a good k", "PERCENTILE.INC", {with_error, k(0.5)}, err(CellError::NA)},
      {"k error", "SMALL", {data({1, 2}), direct(err(CellError::Ref))}, err(CellError::Ref)},
      {"k text", "SMALL", {data({1, 2}), direct(text("x"))}, err(CellError::Value)},
      {"typed data text", "QUARTILE.INC", {direct(text("abc")), k(1)}, err(CellError::Value)},
      {"MEDIAN's first error", "MEDIAN", {direct(num(1)), direct(err(CellError::Num)), with_error},
       err(CellError::Num)},
  });
}

// The statistics picked without a full sort agree with a plain sort on lists full of ties.
TEST(StatOrderCores, AgreeWithASortedCopy) {
  std::mt19937 rng(7);
  FakeContext ctx;
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = 1 + rng() % 40;
    std::vector<Value> cells;
    std::vector<double> sorted;
    for (std::size_t idx = 0; idx < n; ++idx) {
      const double x = static_cast<double>(static_cast<int>(rng() % 15) - 7) * 0.5;
      cells.push_back(num(x));
      sorted.push_back(x);
    }
    std::sort(sorted.begin(), sorted.end());
    const FunctionArg list = cell(array(n, 1, cells));
    SCOPED_TRACE("round " + std::to_string(round));

    const double mid = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) * 0.5;
    EXPECT_EQ(call_function("MEDIAN", {list}, ctx), num(mid));
    const std::size_t rank = 1 + rng() % n;
    EXPECT_EQ(call_function("LARGE", {list, k(static_cast<double>(rank))}, ctx),
              num(sorted[n - rank]));
    EXPECT_EQ(call_function("SMALL", {list, k(static_cast<double>(rank))}, ctx),
              num(sorted[rank - 1]));
    for (double p : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) {
      const double h = p * static_cast<double>(n - 1);
      const auto i = static_cast<std::size_t>(std::floor(h));
      const double f = h - std::floor(h);
      const double want =
          f > 0 && i + 1 < n ? sorted[i] + f * (sorted[i + 1] - sorted[i]) : sorted[i];
      EXPECT_EQ(call_function("PERCENTILE.INC", {list, k(p)}, ctx), num(want)) << p;
    }
  }
}

}  // namespace
}  // namespace tabulon::functions
