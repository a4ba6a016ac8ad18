// The financial functions against values computed independently by make_oracle_cases.py
// (50-digit arithmetic from the textbook definitions). Each line of oracle_cases.txt is
//   NAME arg1 {a,b,c} ... -> expected tolerance
// where {..} is a one-row array and the tolerance is relative (absolute below 1; 0 exact).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

Value parse_arg(const std::string& token) {
  if (!token.starts_with("{")) return num(std::stod(token));
  std::vector<Value> cells;
  std::stringstream items(token.substr(1, token.size() - 2));
  for (std::string item; std::getline(items, item, ',');) cells.push_back(num(std::stod(item)));
  const std::size_t count = cells.size();
  return array(1, count, std::move(cells));
}

TEST(FinancialOracle, MatchesIndependentValues) {
  std::ifstream in(TABULON_TEST_DATA_DIR "/tests/financial/oracle_cases.txt");
  ASSERT_TRUE(in) << "oracle_cases.txt not found";
  FakeContext ctx;
  int line_number = 0;
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (line.empty() || line.starts_with("#")) continue;
    SCOPED_TRACE("oracle_cases.txt:" + std::to_string(line_number) + ": " + line);
    std::stringstream words(line);
    std::string name;
    words >> name;
    std::vector<FunctionArg> args;
    for (std::string token; words >> token && token != "->";)
      args.push_back(direct(parse_arg(token)));
    double expected = 0;
    double tolerance = 0;
    words >> expected >> tolerance;
    const Value got = call_function(name, std::move(args), ctx);
    ASSERT_TRUE(got.is_number()) << ::testing::PrintToString(got);
    if (tolerance == 0) {
      EXPECT_EQ(got.as_number(), expected);
    } else {
      EXPECT_NEAR(got.as_number(), expected, tolerance * std::max(1.0, std::fabs(expected)));
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace tabulon::functions
