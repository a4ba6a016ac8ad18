// BESSELJ, BESSELY, BESSELI and BESSELK: accuracy against an independent table, and the
// argument rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// The rows in the included table are positional, so the field order here must match theirs. The
// order comes before x, the reverse of the worksheet functions' arguments and of Case further
// down.
struct BesselRow {
  // The letter that is appended to "BESSEL" to form the function name.
  char kind;
  int order;
  double x;
  double value;
};

constexpr BesselRow kOracle[] = {
#include "bessel_oracle.inc"
};

// The error is relative, so a reference value of 0.5 allows a miss of 5e-13. The division needs
// every reference value to be nonzero: an exact zero would give 0/0, a NaN, and the comparison
// would fail even for a correct result.
TEST(Bessel, AgreesWithReferenceToTwelveDigits) {
  FakeContext ctx;
  for (const BesselRow& row : kOracle) {
    const std::string name = std::string("BESSEL") + row.kind;
    SCOPED_TRACE(name + "(" + std::to_string(row.x) + ", " + std::to_string(row.order) + ")");
    const Value got = call_function(name, {num(row.x), num(row.order)}, ctx);
    ASSERT_TRUE(got.is_number()) << ::testing::PrintToString(got);
    const double error = std::fabs(got.as_number() - row.value) / std::fabs(row.value);
    EXPECT_LE(error, 1e-12) << "got " << got.as_number() << " want " << row.value;
  }
}

// The true values to 1e-15 (relative above 1, absolute below), taken at high precision. Some programs save Bessel values off in
// the ninth or tenth digit; where a saved workbook's cached value disagrees with these, the
// cached value is the less accurate one and we keep ours.
TEST(Bessel, KeepsTheTrueValueToFifteenDigits) {
  struct Case {
    std::string_view name;
    double x;
    int order;
    double value;
  };
  constexpr Case kCases[] = {
      {"BESSELJ", 2.5, 0, -0.048383776468197996327}, {"BESSELJ", 1.5, 1, 0.55793650791009964199},
      {"BESSELJ", 10.0, 2, 0.25463031368512062253},  {"BESSELJ", 0.5, 3, 0.0025637299945872440754},
      {"BESSELY", 2.5, 0, 0.49807035961523188783},   {"BESSELY", 1.5, 1, -0.41230862697391129595},
      {"BESSELI", 2.5, 0, 3.2898391440501230357},    {"BESSELI", 1.5, 1, 0.98166642857790758565},
      {"BESSELK", 2.5, 0, 0.062347553200366186029},  {"BESSELK", 1.5, 1, 0.27738780045684381609},
  };
  FakeContext ctx;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ", " + std::to_string(c.order) + ")");
    const Value got = call_function(c.name, {num(c.x), num(c.order)}, ctx);
    ASSERT_TRUE(got.is_number()) << ::testing::PrintToString(got);
    // The bound is relative above 1 and absolute below. For BESSELI(2.5, 0), about 3.29, it allows
    // 3.29e-15; for BESSELJ(0.5, 3), about 0.0026, it allows 1e-15.
    EXPECT_LE(std::fabs(got.as_number() - c.value), 1e-15 * std::fmax(1.0, std::fabs(c.value)));
  }
}

// Orders and values where the methods meet, far out, or past what a double holds.
TEST(Bessel, EdgesOfTheRange) {
  const Value kNum = err(CellError::Num);
  // Overflow is an error but underflow is a plain 0. Near zero Y of order 0 follows (2/pi) *
  // (ln(x/2) + 0.5772): at 1e-300 the bracket is -690.891, which gives -439.835, and K of order 0
  // is the bracket with its sign turned. BESSELK(700, 1200) is about 7.5e76, but scaled by e^700,
  // about 1e304, it would pass the largest double, near 1.8e308, so a method that carries the
  // scaled value through the recurrence cannot reach it. BESSELI(1000, 0) is itself beyond that
  // limit.
  check_calls({
      {"BESSELJ(0, 0)", "BESSELJ", {direct(num(0)), direct(num(0))}, num(1)},
      {"BESSELJ(0, 3)", "BESSELJ", {direct(num(0)), direct(num(3))}, num(0)},
      {"BESSELJ(1, 2.9) uses order 2", "BESSELJ", {direct(num(1)), direct(num(2.9))},
       num(0.114903484931900), 1e-12},
      {"BESSELJ(-1, 1)", "BESSELJ", {direct(num(-1)), direct(num(1))},
       num(-0.440050585744933), 1e-12},
      {"BESSELJ(1e7, 3)", "BESSELJ", {direct(num(1e7)), direct(num(3))},
       num(-2.36899205577099444e-4), 1e-16},
      {"BESSELJ(1, -1)", "BESSELJ", {direct(num(1)), direct(num(-1))}, kNum},
      {"BESSELJ(1, 100001)", "BESSELJ", {direct(num(1)), direct(num(100001))}, kNum},
      {"BESSELJ(1, 100000) underflows to 0", "BESSELJ", {direct(num(1)), direct(num(100000))},
       num(0)},
      {"BESSELY(0, 0)", "BESSELY", {direct(num(0)), direct(num(0))}, kNum},
      {"BESSELY(-1, 0)", "BESSELY", {direct(num(-1)), direct(num(0))}, kNum},
      {"BESSELY(1e-300, 0)", "BESSELY", {direct(num(1e-300)), direct(num(0))},
       num(-439.835163622765332), 1e-15},
      {"BESSELY(1e-9, 0)", "BESSELY", {direct(num(1e-9)), direct(num(0))},
       num(-13.2666450749383865), 1e-15},
      {"BESSELY(1e-9, 1)", "BESSELY", {direct(num(1e-9)), direct(num(1))},
       num(-636619772.367581310), 1e-15},
      {"BESSELY(1e-20, 1)", "BESSELY", {direct(num(1e-20)), direct(num(1))},
       num(-63661977236758137799.2), 1e-15},
      {"BESSELK(1e-300, 0)", "BESSELK", {direct(num(1e-300)), direct(num(0))},
       num(690.891459413872118), 1e-14},
      {"BESSELY(0.001, 200) overflows", "BESSELY", {direct(num(0.001)), direct(num(200))}, kNum},
      {"BESSELI(0, 0)", "BESSELI", {direct(num(0)), direct(num(0))}, num(1)},
      {"BESSELI(0, 3)", "BESSELI", {direct(num(0)), direct(num(3))}, num(0)},
      {"BESSELI(-1, 1)", "BESSELI", {direct(num(-1)), direct(num(1))},
       num(-0.565159103992485), 1e-12},
      {"BESSELI(1000, 0) overflows", "BESSELI", {direct(num(1000)), direct(num(0))}, kNum},
      {"BESSELK(0, 0)", "BESSELK", {direct(num(0)), direct(num(0))}, kNum},
      {"BESSELK(700, 1200): e^x K_n overflows, K_n does not", "BESSELK",
       {direct(num(700)), direct(num(1200))}, num(7.50775631683662646e76), 1e-12},
      {"BESSELK(100000, 99999) underflows to 0", "BESSELK",
       {direct(num(100000)), direct(num(99999))}, num(0)},
      {"BESSELK(1, 1)", "BESSELK", {direct(num(1)), direct(num(1))},
       num(0.601907230197235), 1e-12},
      {"BESSELK(\"x\", 1)", "BESSELK", {direct(text("x")), direct(num(1))},
       err(CellError::Value)},
      {"BESSELK(1, #N/A)", "BESSELK", {direct(num(1)), direct(err(CellError::NA))},
       err(CellError::NA)},
  });
}

}  // namespace
}  // namespace tabulon::functions
