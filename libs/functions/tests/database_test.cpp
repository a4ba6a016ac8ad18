// Computed criteria as the library sees them: which records it asks its context about, and
// in what order. The database functions themselves are formula cases in
// libs/calc/tests/cases/database.txt.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// Name | Age over (ann, 30), (bob, 40), (Anna, 50).
Value people() {
  return array(4, 2, {text("Name"), text("Age"), text("ann"), num(30), text("bob"), num(40), text("Anna"), num(50)});
}

Value criteria(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  return array(rows, cols, std::move(cells));
}

TEST(DatabaseFunctions, ComputedCriteria) {
  // An empty criteria header over a formula: the caller evaluates it for every record.
  const Value crit = criteria(2, 2, {empty(), text("Name"), text("=B2>35"), empty()});
  FakeContext ctx;
  std::vector<std::size_t> asked;
  ctx.criterion = [&asked](std::size_t row, std::size_t col, const Array& database,
                           std::size_t record) -> std::optional<bool> {
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(col, 0u);
    asked.push_back(record);
    return database.at(record, 1).as_number() > 35;
  };
  EXPECT_EQ(call_function("DSUM", {cell(people()), direct(text("Age")), cell(crit)}, ctx), num(90));
  EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2, 3}));

  // Without a criteria range the caller knows no formula: such a row selects nothing.
  FakeContext no_formulas;
  EXPECT_EQ(call_function("DCOUNT", {cell(people()), direct(empty()), direct(crit)}, no_formulas), num(0));
  EXPECT_EQ(no_formulas.criterion_calls, 3);

  // A computed condition after a failing field condition is not asked.
  const Value mixed = criteria(2, 2, {text("Age"), text("other"), text(">45"), text("x")});
  FakeContext counting;
  counting.criterion = [](std::size_t, std::size_t, const Array&, std::size_t) { return true; };
  EXPECT_EQ(call_function("DCOUNT", {cell(people()), direct(empty()), cell(mixed)}, counting), num(1));
  EXPECT_EQ(counting.criterion_calls, 1);
}

}  // namespace
}  // namespace tabulon::functions
