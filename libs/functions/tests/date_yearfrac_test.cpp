// YEARFRAC's symmetry in its two dates over random spans, and the 1904 date system; its
// bases are formula cases in libs/calc/tests/cases/yearfrac.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/function_testing.hpp"
#include "tabulon/core/date_serial.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;


// The basis is passed on every call, so the function's default for it is not exercised here.
Value yearfrac(double start, double end, double basis, FakeContext& ctx) {
  return call_function("YEARFRAC", {num(start), num(end), num(basis)}, ctx);
}

TEST(Yearfrac, SymmetricInItsDates) {
  FakeContext ctx;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> day(1, 2'958'465);
  std::uniform_int_distribution<int> near(-800, 800);
  for (int round = 0; round < 2000; ++round) {
    const double a = day(rng);
    // Even rounds pair two unrelated dates, mostly far apart; odd rounds stay within 800 days to
    // reach short spans. The clamp keeps b a valid serial: a = 100 with an offset of -300 becomes
    // 1, not -200.
    const double b = round % 2 == 0 ? day(rng) : std::clamp(a + near(rng), 1.0, 2'958'465.0);
    for (int basis = 0; basis <= 4; ++basis) {
      SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b) + " basis " + std::to_string(basis));
      const Value forward = yearfrac(a, b, basis, ctx);
      ASSERT_TRUE(forward.is_number());
      EXPECT_EQ(forward, yearfrac(b, a, basis, ctx));
      EXPECT_GE(forward.as_number(), 0.0);
    }
  }
}

TEST(Yearfrac, NineteenOFourSystem) {
  FakeContext ctx;
  ctx.uses_1904 = true;
  EXPECT_EQ(yearfrac(d(2024, 1, 1) - 1462, d(2025, 1, 1) - 1462, 1, ctx), num(1));
  // The last 1904 serial is 2,958,465 - 1,462 = 2,957,003, so this end date is one day too far.
  EXPECT_EQ(yearfrac(0, 2'957'004, 0, ctx), err(CellError::Num));
}

}  // namespace
}  // namespace tabulon::functions
