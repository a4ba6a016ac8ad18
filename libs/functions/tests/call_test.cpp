// The calling convention, exercised through small rows defined here (the real families
// register their own).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/function_testing.hpp"
#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"
#include "tabulon/functions/rounding.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// What the spy saw on each call.
struct SpyLog {
  int calls = 0;
  std::vector<FunctionArg> last;
};
thread_local SpyLog spy;

Value spy_impl(std::span<const FunctionArg> args, FunctionContext&) {
  ++spy.calls;
  spy.last.assign(args.begin(), args.end());
  return num(static_cast<double>(args.size()));
}

Value abs_impl(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return finish_number(std::fabs(x));
}

Value round_impl(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const std::int64_t digits, arg_int(args, 1));
  return finish_number(round_decimal(x, static_cast<std::int32_t>(std::clamp<std::int64_t>(digits, -400, 400))));
}

// Gives its first argument back, so a test sees what each element call received.
Value first_impl(std::span<const FunctionArg> args, FunctionContext&) { return args[0].value; }

// An n x n identity matrix: an array result per element call.
Value munit_impl(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::int64_t n, arg_int(args, 0));
  std::vector<Value> cells;
  for (std::int64_t r = 0; r < n; ++r)
    for (std::int64_t c = 0; c < n; ++c) cells.push_back(num(r == c ? 1 : 0));
  return finish_number(array_result(static_cast<std::size_t>(n), static_cast<std::size_t>(n), std::move(cells)));
}

Value rand_impl(std::span<const FunctionArg>, FunctionContext& ctx) { return num(ctx.random()); }

constexpr FunctionSpec kSpyArray{"SPYARRAY", kArrayKinds, "SPYARRAY(value, ...)", "", 1, kUnbounded, spy_impl};
constexpr FunctionSpec kSpyScalar{"SPYSCALAR", kScalarKinds, "SPYSCALAR(value, ...)", "", 0, kUnbounded, spy_impl};
constexpr FunctionSpec kSpyNoKinds{"SPYNOKINDS", {}, "SPYNOKINDS(value)", "", 1, 1, spy_impl};
constexpr FunctionSpec kSpyMixed{"SPYMIXED", kArrayThenScalarKinds, "SPYMIXED(data, k, ...)", "", 2, kUnbounded, spy_impl};
constexpr FunctionSpec kTwoToThree{"TWOTOTHREE", kScalarKinds, "TWOTOTHREE(a, b, [c])", "", 2, 3, spy_impl};
constexpr FunctionSpec kAbs{"ABS", kScalarKinds, "ABS(number)", "", 1, 1, abs_impl};
constexpr FunctionSpec kRound{"ROUND", kScalarKinds, "ROUND(number, num_digits)", "", 2, 2, round_impl};
constexpr FunctionSpec kFirst{"FIRST", kScalarKinds, "FIRST(a, b)", "", 2, 2, first_impl};
constexpr FunctionSpec kMunit{"MUNIT", kScalarKinds, "MUNIT(dimension)", "", 1, 1, munit_impl};
constexpr FunctionSpec kRand{"RANDLIKE", kScalarKinds, "RANDLIKE(x)", "", 1, 1, rand_impl};

std::vector<FunctionArg> numbers(std::size_t count) {
  return std::vector<FunctionArg>(count, direct(num(1)));
}

TEST(Call, RefusedArgumentCountGivesValueWithoutCalling) {
  struct Case { const FunctionSpec* spec; std::size_t nargs; bool accepted; };
  const Case kCases[] = {
      {&kTwoToThree, 1, false}, {&kTwoToThree, 2, true},  {&kTwoToThree, 3, true},
      {&kTwoToThree, 4, false}, {&kSpyArray, 0, false},   {&kSpyArray, 255, true},
      {&kSpyArray, 256, false},  // no maximum, but never more than 255
      {&kSpyScalar, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.spec->name) + " with " + std::to_string(c.nargs));
    spy = {};
    FakeContext ctx;
    const Value result = c.spec->call(numbers(c.nargs), ctx);
    EXPECT_EQ(c.spec->accepts_arg_count(c.nargs), c.accepted);
    EXPECT_EQ(spy.calls, c.accepted ? 1 : 0);
    EXPECT_EQ(result, c.accepted ? num(static_cast<double>(c.nargs)) : err(CellError::Value));
  }
}

TEST(Call, CountCheckComesBeforeAnyLifting) {
  // An oversized array in a refused call: #VALUE!, not #NUM!, and nothing evaluated.
  spy = {};
  FakeContext ctx;
  std::vector<FunctionArg> args = {direct(column_of({1, 2, 3})), direct(num(1)), direct(num(1)), direct(num(1))};
  EXPECT_EQ(kTwoToThree.call(args, ctx), err(CellError::Value));
  EXPECT_EQ(spy.calls, 0);
}

TEST(Call, LiftsElementWise) {
  FakeContext ctx;
  const Value squareish = array(2, 2, {num(-1), num(2), num(-3), num(4)});
  EXPECT_EQ(kAbs.call(std::vector{direct(squareish)}, ctx), array(2, 2, {num(1), num(2), num(3), num(4)}));
  // A one-by-one array gives the plain number.
  EXPECT_EQ(kAbs.call(std::vector{direct(row_of({-7}))}, ctx), num(7));
  // Errors stay per element.
  const Value mixed = array(1, 2, {text("x"), num(-2)});
  EXPECT_EQ(kAbs.call(std::vector{direct(mixed)}, ctx), array(1, 2, {err(CellError::Value), num(2)}));
}

TEST(Call, BroadcastsRowsAgainstColumns) {
  FakeContext ctx;
  const Value result =
      kRound.call(std::vector{direct(row_of({1.255, 2.5, 3.14159})), direct(column_of({0, 1, 2}))}, ctx);
  EXPECT_EQ(result, array(3, 3, {num(1), num(3), num(3),  //
                                 num(1.3), num(2.5), num(3.1),  //
                                 num(1.26), num(2.5), num(3.14)}));
}

TEST(Call, ShorterSideReadsNotAvailable) {
  FakeContext ctx;
  const Value two_by_three = array(2, 3, {num(1), num(2), num(3), num(4), num(5), num(6)});
  const Value result = kFirst.call(std::vector{direct(two_by_three), direct(column_of({7, 8, 9}))}, ctx);
  const Value na = err(CellError::NA);
  EXPECT_EQ(result, array(3, 3, {num(1), num(2), num(3), num(4), num(5), num(6), na, na, na}));
}

TEST(Call, ElementResultsKeepTheirFirstCell) {
  FakeContext ctx;
  EXPECT_EQ(kMunit.call(std::vector{direct(row_of({2, 3}))}, ctx), row_of({1, 1}));
  // Not lifted: the whole identity comes back.
  EXPECT_EQ(kMunit.call(std::vector{direct(num(2))}, ctx), array(2, 2, {num(1), num(0), num(0), num(1)}));
  // An element that is itself an array stands for its first cell.
  const Value nested = array(1, 2, {row_of({-5, 6}), num(-1)});
  EXPECT_EQ(kAbs.call(std::vector{direct(nested)}, ctx), row_of({5, 1}));
}

TEST(Call, ArrayKindsPassWholeAndFlagsAreKept) {
  FakeContext ctx;
  const Value range = column_of({1, 2});
  spy = {};
  EXPECT_EQ(kSpyArray.call(std::vector{cell(range)}, ctx), num(1));
  EXPECT_EQ(spy.calls, 1);
  EXPECT_EQ(spy.last[0].value, range);

  spy = {};
  EXPECT_EQ(kSpyNoKinds.call(std::vector{cell(range)}, ctx), num(1));  // empty kinds: not lifted
  EXPECT_EQ(spy.calls, 1);

  // Array then scalar: the data passes whole to each element call, k is lifted, flags stay.
  spy = {};
  const Value result = kSpyMixed.call(std::vector{cell(range), cell(row_of({1, 2, 3})), direct(num(9))}, ctx);
  EXPECT_EQ(result, row_of({3, 3, 3}));
  EXPECT_EQ(spy.calls, 3);
  ASSERT_EQ(spy.last.size(), 3u);
  EXPECT_EQ(spy.last[0].value, range);
  EXPECT_TRUE(spy.last[0].from_ref);
  EXPECT_EQ(spy.last[1].value, num(3));
  EXPECT_TRUE(spy.last[1].from_ref);
  EXPECT_EQ(spy.last[2].value, num(9));
  EXPECT_FALSE(spy.last[2].from_ref);
}

TEST(Call, ContextReachesEveryElementCallInRowOrder) {
  FakeContext ctx;
  ctx.draws = {0.1, 0.2, 0.3, 0.4};
  const Value result = kRand.call(std::vector{direct(array(2, 2, {num(0), num(0), num(0), num(0)}))}, ctx);
  EXPECT_EQ(result, array(2, 2, {num(0.1), num(0.2), num(0.3), num(0.4)}));
  EXPECT_EQ(ctx.random_calls, 4);
}

TEST(Call, LiftedShapeIsCappedBeforeAllocating) {
  FakeContext ctx;
  std::vector<Value> tall(4000, num(1));
  std::vector<Value> wide(3000, num(1));
  const Value column = array(tall.size(), 1, tall);
  const Value row = array(1, wide.size(), wide);
  spy = {};
  EXPECT_EQ(kSpyScalar.call(std::vector{direct(column), direct(row)}, ctx), err(CellError::Num));
  EXPECT_EQ(spy.calls, 0);

  // Just above the cap: 3163 x 3163 = 10,004,569 cells.
  const Value side = array(3163, 1, std::vector<Value>(3163, num(1)));
  const Value across = array(1, 3163, std::vector<Value>(3163, num(1)));
  EXPECT_EQ(kSpyScalar.call(std::vector{direct(side), direct(across)}, ctx), err(CellError::Num));
  EXPECT_EQ(spy.calls, 0);
}

TEST(Call, ExactlyTenMillionCellsAreComputed) {
  FakeContext ctx;
  const Value column = array(10'000, 1, std::vector<Value>(10'000, num(-1)));
  const Value row = array(1, 1'000, std::vector<Value>(1'000, num(0)));
  const Value result = kFirst.call(std::vector{direct(column), direct(row)}, ctx);
  ASSERT_TRUE(result.is_array());
  EXPECT_EQ(result.as_array().rows(), 10'000u);
  EXPECT_EQ(result.as_array().cols(), 1'000u);
  EXPECT_EQ(result.as_array().at(9'999, 999), num(-1));
}

}  // namespace
}  // namespace tabulon::functions
