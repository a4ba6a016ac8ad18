// The order statistics checked against a plain sort on random lists full of ties; the
// cases of MEDIAN, LARGE, SMALL, percentiles, quartiles and TRIMMEAN are formula cases in
// libs/calc/tests/cases/stat_order.txt.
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

FunctionArg k(double x) { return direct(num(x)); }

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
