// The statistical family's registry rows: older names share the current implementation and
// sit under Compatibility; parameter kinds decide what is lifted.
#include <gtest/gtest.h>

#include <string>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// An older name has to point at the very same function as its current name, which rules out
// different results for the same arguments. What sets the two rows apart is the category.
TEST(StatRows, OlderNamesShareTheCurrentImplementation) {
  struct Pair { std::string_view older; std::string_view current; };
  constexpr Pair kPairs[] = {
      {"MODE", "MODE.SNGL"},       {"STDEV", "STDEV.S"},         {"STDEVP", "STDEV.P"},
      {"VAR", "VAR.S"},            {"VARP", "VAR.P"},            {"RANK", "RANK.EQ"},
      {"PERCENTILE", "PERCENTILE.INC"}, {"QUARTILE", "QUARTILE.INC"},
      {"PERCENTRANK", "PERCENTRANK.INC"}, {"COVAR", "COVARIANCE.P"},
      {"FORECAST", "FORECAST.LINEAR"}, {"NORMDIST", "NORM.DIST"}, {"NORMINV", "NORM.INV"},
      {"NORMSINV", "NORM.S.INV"},  {"TINV", "T.INV.2T"},       {"TTEST", "T.TEST"},
      {"CHIDIST", "CHISQ.DIST.RT"}, {"CHIINV", "CHISQ.INV.RT"}, {"CHITEST", "CHISQ.TEST"},
      {"FDIST", "F.DIST.RT"},      {"FINV", "F.INV.RT"},         {"FTEST", "F.TEST"},
      {"BINOMDIST", "BINOM.DIST"}, {"CRITBINOM", "BINOM.INV"},   {"POISSON", "POISSON.DIST"},
      {"EXPONDIST", "EXPON.DIST"}, {"GAMMADIST", "GAMMA.DIST"},  {"GAMMAINV", "GAMMA.INV"},
      {"BETAINV", "BETA.INV"},     {"LOGINV", "LOGNORM.INV"},    {"WEIBULL", "WEIBULL.DIST"},
      {"CONFIDENCE", "CONFIDENCE.NORM"}, {"ZTEST", "Z.TEST"},
  };
  // The table is walked one pair at a time, so a new alias needs one more entry here and no new
  // code.
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(std::string(pair.older));
    const FunctionSpec& older = spec_of(pair.older);
    const FunctionSpec& current = spec_of(pair.current);
    // Comparing the function itself is stronger than comparing sample results, since two separate
    // copies could agree on the samples and drift apart later.
    EXPECT_EQ(older.func, current.func);
    EXPECT_EQ(older.category, FunctionCategory::Compatibility);
    EXPECT_EQ(current.category, FunctionCategory::Statistical);
    // Equal functions do not imply equal limits: the counts belong to the registry row, so they
    // are compared separately.
    EXPECT_EQ(older.min_args, current.min_args);
    EXPECT_EQ(older.max_args, current.max_args);
  }
}

// These older forms lack the cumulative flag, so they accept one argument fewer than the function
// they share. The shared function has to cope with the flag being absent: LOGNORMDIST then gives
// the cumulative value, NEGBINOMDIST the single probability.
TEST(StatRows, OlderNamesWithoutTheFlagShareTheImplementation) {
  struct Pair { std::string_view older; std::string_view current; std::uint64_t older_max; };
  constexpr Pair kPairs[] = {{"NORMSDIST", "NORM.S.DIST", 1}, {"LOGNORMDIST", "LOGNORM.DIST", 3},
                             {"HYPGEOMDIST", "HYPGEOM.DIST", 4},
                             {"NEGBINOMDIST", "NEGBINOM.DIST", 3}};
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(std::string(pair.older));
    EXPECT_EQ(spec_of(pair.older).func, spec_of(pair.current).func);
    EXPECT_EQ(spec_of(pair.older).category, FunctionCategory::Compatibility);
    EXPECT_EQ(spec_of(pair.older).max_args, pair.older_max);
    // The current name has room for exactly one more argument, the flag; NORMSDIST takes 1 and
    // NORM.S.DIST 2.
    EXPECT_EQ(spec_of(pair.current).max_args, pair.older_max + 1);
  }
  // These two cannot share a function by counting arguments: with four of them the last is the
  // lower bound A for BETADIST but the flag for BETA.DIST.
  EXPECT_NE(spec_of("BETADIST").func, spec_of("BETA.DIST").func);
  EXPECT_EQ(spec_of("GAMMALN").func, spec_of("GAMMALN.PRECISE").func);
  // Although it shares its function with a newer name, GAMMALN stays in the statistical category,
  // which is why it is missing from the pairs above.
  EXPECT_EQ(spec_of("GAMMALN").category, FunctionCategory::Statistical);
}

// Pins the argument limits and the kinds of the first three parameters. A scalar parameter is
// lifted over an array, an array parameter receives it whole, so a wrong kind changes the shape of
// a result.
TEST(StatRows, CountsAndKinds) {
  struct Case {
    std::string_view name;
    std::uint64_t min_args, max_args;
    ParamKind first, second, third;
  };
  constexpr auto A = ParamKind::Array;
  constexpr auto S = ParamKind::Scalar;
  // Three kinds are listed even for functions with fewer parameters. Past the last parameter the
  // row is expected to repeat that parameter's kind, as LARGE does with A, S, S.
  constexpr Case kCases[] = {
      {"MIN", 0, kUnbounded, A, A, A},       {"MAX", 1, kUnbounded, A, A, A},
      {"AVERAGE", 1, kUnbounded, A, A, A},   {"COUNTBLANK", 1, 1, A, A, A},
      {"LARGE", 2, 2, A, S, S},              {"TRIMMEAN", 2, 2, A, S, S},
      {"RANK.AVG", 2, 3, S, A, S},           {"PERCENTRANK.EXC", 2, 3, A, S, S},
      {"STANDARDIZE", 3, 3, S, S, S},        {"FREQUENCY", 2, 2, A, A, A},
      {"MODE.MULT", 1, kUnbounded, A, A, A}, {"CORREL", 2, 2, A, A, A},
      {"FORECAST.LINEAR", 3, 3, S, A, A},    {"T.TEST", 4, 4, A, A, S},
      {"PROB", 3, 4, A, A, S},               {"Z.TEST", 2, 3, A, S, S},
      {"CHISQ.TEST", 2, 2, A, A, A},         {"BETA.DIST", 4, 6, S, S, S},
      {"BETADIST", 3, 5, S, S, S},           {"BINOM.DIST.RANGE", 3, 4, S, S, S},
      {"LINEST", 1, 4, A, A, A},             {"GROWTH", 1, 4, A, A, A},
      {"FORECAST.ETS", 3, 6, S, A, A},       {"FORECAST.ETS.CONFINT", 3, 7, S, A, A},
      {"FORECAST.ETS.SEASONALITY", 2, 4, A, A, S}, {"FORECAST.ETS.STAT", 3, 6, A, A, S},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name));
    const FunctionSpec& spec = spec_of(c.name);
    EXPECT_EQ(spec.min_args, c.min_args);
    EXPECT_EQ(spec.max_args, c.max_args);
    EXPECT_EQ(spec.kind_of(0), c.first);
    EXPECT_EQ(spec.kind_of(1), c.second);
    EXPECT_EQ(spec.kind_of(2), c.third);
    EXPECT_FALSE(spec.is_volatile);
  }
}

// A call with too few or too many arguments ends in #VALUE!, whatever the values are. MIN is the
// exception at the low end: its minimum is 0 arguments, and the empty call gives 0.
TEST(StatRows, ArgumentCountsAreCheckedFirst) {
  FakeContext ctx;
  EXPECT_EQ(call_function("MIN", {}, ctx), num(0));
  EXPECT_EQ(call_function("MINA", {}, ctx), err(CellError::Value));
  EXPECT_EQ(call_function("LARGE", {num(1)}, ctx), err(CellError::Value));
  EXPECT_EQ(call_function("RANK.EQ", {num(1), num(1), num(0), num(0)}, ctx),
            err(CellError::Value));
  // The prefix that workbook files put before newer function names is ignored in the lookup, so
  // both calls must reach the same function.
  EXPECT_EQ(call_function("_xlfn.STDEV.S", {num(1), num(3)}, ctx),
            call_function("STDEV", {num(1), num(3)}, ctx));
}

}  // namespace
}  // namespace tabulon::functions
