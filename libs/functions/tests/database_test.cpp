// The twelve database functions through the registry, with criteria ranges as arrays.
#include <gtest/gtest.h>

#include <cmath>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

const Value kValueError = Value::error(CellError::Value);

// Name | Age over (ann, 30), (bob, 40), (Anna, 50).
Value people() {
  return array(4, 2, {text("Name"), text("Age"), text("ann"), num(30), text("bob"), num(40), text("Anna"), num(50)});
}

Value criteria(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  return array(rows, cols, std::move(cells));
}

Value call(std::string_view name, const Value& field, const Value& crit) {
  FakeContext ctx;
  return call_function(name, {cell(people()), direct(field), cell(crit)}, ctx);
}

TEST(DatabaseFunctions, CriteriaRowsAreAlternatives) {
  const Value age = text("Age");
  struct Case { std::string_view note; Value crit; double count; };
  const Case kCases[] = {
      {"a plain text selects what begins with it", criteria(2, 1, {text("Name"), text("an")}), 2},
      {"=an is exact", criteria(2, 1, {text("Name"), text("=an")}), 0},
      {"=ann is exact", criteria(2, 1, {text("name "), text("=ann")}), 1},
      {"an empty text selects every text", criteria(2, 1, {text("Name"), text("")}), 3},
      {"rows are alternatives", criteria(3, 1, {age, text(">35"), text("<35")}), 3},
      {"cells of a row must all hold", criteria(2, 2, {age, age, text(">35"), text("<35")}), 0},
      {"two fields in a row", criteria(2, 2, {text("Name"), age, text("a"), text(">40")}), 1},
      {"a number criterion cell", criteria(2, 1, {age, num(40)}), 1},
      {"a header row alone selects every record", criteria(1, 1, {age}), 3},
      {"a row of empty cells selects every record", criteria(3, 1, {age, text(">45"), empty()}), 3},
      {"a criterion that reads as a number", criteria(2, 1, {age, text("40")}), 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.note));
    EXPECT_EQ(call("DCOUNT", age, c.crit), num(c.count));
  }
}

TEST(DatabaseFunctions, Fields) {
  const Value all = criteria(1, 1, {text("Age")});
  EXPECT_EQ(call("DSUM", num(2), all), num(120));
  EXPECT_EQ(call("DSUM", num(2.9), all), num(120));
  EXPECT_EQ(call("DSUM", text(" age "), all), num(120));
  EXPECT_EQ(call("DSUM", num(0), all), kValueError);
  EXPECT_EQ(call("DSUM", num(3.5), all), kValueError);
  EXPECT_EQ(call("DSUM", text("height"), all), kValueError);
  EXPECT_EQ(call("DSUM", boolean(true), all), kValueError);
  EXPECT_EQ(call("DSUM", err(CellError::NA), all), err(CellError::NA));
  EXPECT_EQ(call("DSUM", empty(), all), kValueError);
  EXPECT_EQ(call("DCOUNT", empty(), all), num(3));
  EXPECT_EQ(call("DCOUNT", text("Name"), all), num(0));
  EXPECT_EQ(call("DCOUNTA", text("Name"), all), num(3));
  EXPECT_EQ(call("DCOUNTA", empty(), criteria(2, 1, {text("Age"), text(">35")})), num(2));

  // Errors: the database first, then the criteria, then the field.
  FakeContext ctx;
  EXPECT_EQ(call_function("DSUM", {direct(err(CellError::Ref)), direct(err(CellError::NA)), direct(err(CellError::Div0))}, ctx),
            err(CellError::Ref));
  EXPECT_EQ(call_function("DSUM", {cell(people()), direct(err(CellError::NA)), direct(err(CellError::Div0))}, ctx),
            err(CellError::Div0));
}

TEST(DatabaseFunctions, Aggregates) {
  const Value all = criteria(1, 1, {text("Age")});
  const Value none = criteria(2, 1, {text("Age"), text(">99")});
  const Value one = criteria(2, 1, {text("Age"), num(30)});
  const Value age = text("Age");
  EXPECT_EQ(call("DSUM", age, all), num(120));
  EXPECT_EQ(call("DAVERAGE", age, all), num(40));
  EXPECT_EQ(call("DMAX", age, all), num(50));
  EXPECT_EQ(call("DMIN", age, all), num(30));
  EXPECT_EQ(call("DPRODUCT", age, all), num(60000));
  EXPECT_EQ(call("DVAR", age, all), num(100));
  EXPECT_EQ(call("DSTDEV", age, all), num(10));
  EXPECT_NEAR(call("DVARP", age, all).as_number(), 200.0 / 3.0, 1e-12);
  EXPECT_NEAR(call("DSTDEVP", age, all).as_number(), std::sqrt(200.0 / 3.0), 1e-12);
  for (std::string_view name : {"DSUM", "DPRODUCT", "DMAX", "DMIN"}) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(call(name, age, none), num(0));
  }
  EXPECT_EQ(call("DAVERAGE", age, none), err(CellError::Div0));
  EXPECT_EQ(call("DSTDEV", age, one), err(CellError::Div0));
  EXPECT_EQ(call("DVAR", age, one), err(CellError::Div0));
  EXPECT_EQ(call("DSTDEVP", age, one), num(0));
  EXPECT_EQ(call("DVARP", age, none), err(CellError::Div0));
  EXPECT_EQ(call("DGET", text("Name"), one), text("ann"));
  EXPECT_EQ(call("DGET", age, all), err(CellError::Num));
  EXPECT_EQ(call("DGET", age, none), kValueError);
  EXPECT_EQ(call("DGET", empty(), one), kValueError);
}

TEST(DatabaseFunctions, DgetPassesOverBlanks) {
  const Value db = array(4, 1, {text("x"), num(7), empty(), text("")});
  const Value all = array(1, 1, {text("x")});
  FakeContext ctx;
  EXPECT_EQ(call_function("DGET", {cell(db), direct(num(1)), cell(all)}, ctx), num(7));
  const Value two = array(3, 1, {text("x"), num(7), num(8)});
  EXPECT_EQ(call_function("DGET", {cell(two), direct(num(1)), cell(all)}, ctx), err(CellError::Num));
}

TEST(DatabaseFunctions, NumberHeaders) {
  const Value db = array(3, 2, {num(2024), text("k"), num(5), text("a"), num(6), text("b")});
  FakeContext ctx;
  EXPECT_EQ(call_function("DSUM", {cell(db), direct(text("2024")), cell(array(1, 1, {text("k")}))}, ctx), num(11));
  EXPECT_EQ(call_function("DSUM", {cell(db), direct(num(1)), cell(array(2, 1, {num(2024), text(">5")}))}, ctx), num(6));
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
