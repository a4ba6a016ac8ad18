// The special functions and the distributions against reference values computed at 50
// digits (statistical/make_stat_oracle.py writes statistical/stat_oracle.inc).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// Checks numerical routines and worksheet functions against a table of reference values, each row
// carrying its own relative error budget. The test walks the rows, and evaluate() picks the route
// by the case of the name's first letter: lower case goes to the table of internal routines,
// anything else through the function registry. Both routes turn a missing result into NaN, which
// fails the budget comparison, so an unknown name or an error value cannot pass unnoticed.
struct OracleRow {
  std::string_view name;
  std::vector<double> args;
  double expected;
  double budget;  // the relative error allowed
};

const std::vector<OracleRow>& oracle_rows() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<OracleRow> kRows = {
#include "statistical/stat_oracle.inc"
  };
  return kRows;
}

// The internal routines by name; worksheet functions go through the registry.
double internal(std::string_view name, const std::vector<double>& a) {
  // A lower-case name in the reference table needs an entry here, with its arguments in table
  // order.
  static const std::map<std::string_view, std::function<double(const std::vector<double>&)>>
      kRoutines = {
          {"ln_gamma", [](const auto& v) { return ln_gamma(v[0]); }},
          {"gamma_fn", [](const auto& v) { return gamma_fn(v[0]); }},
          {"ln_beta", [](const auto& v) { return ln_beta(v[0], v[1]); }},
          {"gamma_inc_lower", [](const auto& v) { return gamma_inc_lower(v[0], v[1]); }},
          {"gamma_inc_upper", [](const auto& v) { return gamma_inc_upper(v[0], v[1]); }},
          {"beta_inc", [](const auto& v) { return beta_inc(v[0], v[1], v[2]); }},
          {"erf", [](const auto& v) { return erf(v[0]); }},
          {"erfc", [](const auto& v) { return erfc(v[0]); }},
          {"norm_s_cdf", [](const auto& v) { return norm_s_cdf(v[0]); }},
          {"norm_s_inv", [](const auto& v) { return norm_s_inv(v[0]); }},
      };
  const auto found = kRoutines.find(name);
  return found == kRoutines.end() ? std::nan("") : found->second(a);
}

double evaluate(const OracleRow& row) {
  // The name must not be empty. The cast is needed because islower is undefined for negative char
  // values.
  if (std::islower(static_cast<unsigned char>(row.name[0]))) return internal(row.name, row.args);
  std::vector<FunctionArg> args;
  for (double x : row.args) args.push_back(direct(num(x)));
  FakeContext ctx;
  const Value result = call_function(row.name, std::move(args), ctx);
  return result.is_number() ? result.as_number() : std::nan("");
}

TEST(StatOracle, RelativeErrorWithinBudget) {
  std::map<std::string, double> worst;
  for (const OracleRow& row : oracle_rows()) {
    const double got = evaluate(row);
    // The expected value must be nonzero, since the error is measured relative to it.
    const double rel = std::fabs(got - row.expected) / std::fabs(row.expected);
    std::string label(row.name);
    label += '(';
    for (double x : row.args) label += std::to_string(x) + ",";
    label += ')';
    SCOPED_TRACE(label);
    EXPECT_LE(rel, row.budget) << "got " << got << " expected " << row.expected;
    // A new entry starts at 0, so the first row with a positive error replaces it.
    double& w = worst[std::string(row.name)];
    if (!(rel <= w)) w = rel;
  }
  // The worst error per function, for tuning: TABULON_ORACLE_REPORT=1 functions_tests.
  if (std::getenv("TABULON_ORACLE_REPORT") == nullptr) return;
  for (const auto& [name, w] : worst) std::printf("%-18s %.3g\n", name.c_str(), w);
}

}  // namespace
}  // namespace tabulon::functions
