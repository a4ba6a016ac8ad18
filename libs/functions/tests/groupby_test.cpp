/*
 * Calls GROUPBY through the function registry with small hand-made tables and compares the
 * resulting array, or the single error, with one written out by hand. Small helpers turn flat cell
 * lists into one- and two-column arrays, and a local lambda in most tests fills the argument list
 * up to the position under test. The shared keys and values run through the function, total,
 * filter and field relationship tests, so changing one of those cells moves expected results in
 * all of them. The other tests build their own tables for mixed types, errors, headers, sorting
 * and key identity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

Value column(std::vector<Value> cells) {
  // The size is read before the move, because the order in which call arguments are evaluated is
  // not fixed and a moved-from vector may already be empty.
  const std::size_t rows = cells.size();
  return array(rows, 1, std::move(cells));
}
// Takes the cells row by row as key, value, key, value, so the list must have an even length: the
// division drops a remainder.
Value rows2(std::vector<Value> cells) {
  const std::size_t rows = cells.size() / 2;
  return array(rows, 2, std::move(cells));
}

// The label GROUPBY puts in the key column of its total row.
const Value kTotal = text("Total");
// Keys b, a, A, b with the values 1, 2, 3, 4: a and A are one group, shown as a.
const Value kKeys = column({text("b"), text("a"), text("A"), text("b")});
// Both groups add up to 5 (a: 2 + 3, b: 1 + 4) and the total is 10, so a sum alone does not tell
// the groups apart; the key column has to match as well.
const Value kValues = column_of({1, 2, 3, 4});

// The third argument chooses the aggregate. Some bad choices fail the whole call with one error,
// while others keep the table and put an error in each aggregate cell.
TEST(GroupBy, FunctionAsCodeNameOrRegisteredFunction) {
  const Value sums = rows2({text("a"), num(5), text("b"), num(5), kTotal, num(10)});
  // Stops after the function argument, so headers, total depth and sort order take their defaults:
  // a total row at the end and keys ascending.
  const auto by = [](Value function) {
    return std::vector<FunctionArg>{direct(kKeys), direct(kValues), direct(std::move(function))};
  };
  // A fractional code is truncated (9.9 acts as 9) and an array gives its first element. Names
  // ignore case and may carry the _xlfn. prefix, but a leading space is not trimmed. SUMSQ gives 4
  // + 9 = 13 for a and 1 + 16 = 17 for b. The CONCAT total is 1234, so the total runs over the
  // source rows again; joining the group results would give 2314. SORT and LARGE are found by name
  // but yield no single value from one argument, so the error lands in the cells.
  check_calls({
      {"GROUPBY(K,V,9)", "GROUPBY", by(num(9)), sums},
      {"GROUPBY(K,V,109)", "GROUPBY", by(num(109)), sums},
      {"GROUPBY(K,V,9.9)", "GROUPBY", by(num(9.9)), sums},
      {"GROUPBY(K,V,\"sum\")", "GROUPBY", by(text("sum")), sums},
      {"GROUPBY(K,V,\"_xlfn.SUM\")", "GROUPBY", by(text("_xlfn.SUM")), sums},
      {"GROUPBY(K,V,SUM)", "GROUPBY", by(text("SUM")), sums},
      {"GROUPBY(K,V,{9,1})", "GROUPBY", by(row_of({9, 1})), sums},
      {"GROUPBY(K,V,SUMSQ)", "GROUPBY", by(text("SUMSQ")),
       rows2({text("a"), num(13), text("b"), num(17), kTotal, num(30)})},
      {"GROUPBY(K,V,CONCAT)", "GROUPBY", by(text("CONCAT")),
       rows2({text("a"), text("23"), text("b"), text("14"), kTotal, text("1234")})},
      {"GROUPBY(K,V,SORT)", "GROUPBY", by(text("SORT")),
       rows2({text("a"), err(CellError::Calc), text("b"), err(CellError::Calc), kTotal, err(CellError::Calc)})},
      {"GROUPBY(K,V,LARGE)", "GROUPBY", by(text("LARGE")),
       rows2({text("a"), err(CellError::Value), text("b"), err(CellError::Value), kTotal, err(CellError::Value)})},
      {"GROUPBY(K,V,112)", "GROUPBY", by(num(112)), err(CellError::Value)},
      {"GROUPBY(K,V,\"SUMX\")", "GROUPBY", by(text("SUMX")), err(CellError::Value)},
      {"GROUPBY(K,V,\" SUM\")", "GROUPBY", by(text(" SUM")), err(CellError::Value)},
      {"GROUPBY(K,V,\"_xlfn.\")", "GROUPBY", by(text("_xlfn.")), err(CellError::Value)},
      {"GROUPBY(K,V,TRUE)", "GROUPBY", by(boolean(true)), err(CellError::Value)},
      {"GROUPBY(K,V,#N/A)", "GROUPBY", by(err(CellError::NA)), err(CellError::NA)},
      {"GROUPBY(#REF!,V,9)", "GROUPBY", {direct(err(CellError::Ref)), direct(kValues), direct(num(9))},
       err(CellError::Ref)},
  });
}

// Runs the numeric codes over a mixed group, a single number and a group without numbers, which is
// where the aggregates differ.
TEST(GroupBy, Aggregations) {
  // Group x holds 2, 4, the text "t" and TRUE; group y holds a single 5; group z only texts.
  const Value keys = column({text("x"), text("x"), text("x"), text("x"), text("y"), text("z")});
  // TRUE and the texts sit in an array, so the numeric aggregates skip them: group x sums to 6,
  // not 7, and only code 3 counts all four of its cells.
  const Value values = column({num(2), num(4), text("t"), boolean(true), num(5), text("u")});
  // One function code with the aggregate it must give for each of the three groups.
  struct Case {
    double code;
    Value x, y, z;
  };
  const Value div0 = err(CellError::Div0);
  // For 2 and 4 the mean is 3 and the squared deviations add up to 2. Codes 7 and 10 divide by n -
  // 1 = 1, giving sqrt(2) and 2; codes 8 and 11 divide by n = 2, giving 1 and 1. With the single
  // 5, n - 1 is 0, hence #DIV/0! for 7 and 10 but 0 for 8 and 11. Without numbers, codes 4, 5 and
  // 6 give 0 while code 12 gives #NUM!.
  const Case cases[] = {
      {9, num(6), num(5), num(0)},         {1, num(3), num(5), div0},
      {2, num(2), num(1), num(0)},         {3, num(4), num(1), num(1)},
      {4, num(4), num(5), num(0)},         {5, num(2), num(5), num(0)},
      {6, num(8), num(5), num(0)},         {12, num(3), num(5), err(CellError::Num)},
      {7, num(std::sqrt(2.0)), div0, div0}, {8, num(1), num(0), div0},
      {10, num(2), div0, div0},            {11, num(1), num(0), div0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FakeContext ctx;
    // The two trailing zeros switch off headers and the total row, so the result is exactly the
    // three group rows.
    const Value result = call_function(
        "GROUPBY", {direct(keys), direct(values), direct(num(c.code)), direct(num(0)), direct(num(0))}, ctx);
    EXPECT_EQ(result, rows2({text("x"), c.x, text("y"), c.y, text("z"), c.z}));
  }
}

// An error among the keys is a key like others: the two #N/A rows form one group (3 + 4 = 7),
// listed after the text. An error among the values stays in its own group, where SUM passes it on,
// COUNT skips it and COUNTA counts it.
TEST(GroupBy, ErrorsInValuesAndKeys) {
  const Value keys = column({text("x"), text("x"), err(CellError::NA), err(CellError::NA)});
  const Value values = column({num(1), err(CellError::Div0), num(3), num(4)});
  check_calls({
      {"GROUPBY(K,V,SUM,0,0)", "GROUPBY", {direct(keys), direct(values), direct(text("SUM")), direct(num(0)), direct(num(0))},
       rows2({text("x"), err(CellError::Div0), err(CellError::NA), num(7)})},
      {"GROUPBY(K,V,COUNT,0,0)", "GROUPBY", {direct(keys), direct(values), direct(num(2)), direct(num(0)), direct(num(0))},
       rows2({text("x"), num(1), err(CellError::NA), num(2)})},
      {"GROUPBY(K,V,COUNTA,0,0)", "GROUPBY", {direct(keys), direct(values), direct(num(3)), direct(num(0)), direct(num(0))},
       rows2({text("x"), num(2), err(CellError::NA), num(2)})},
  });
}

// The fourth argument says whether the first row is a header and whether headers are shown.
TEST(GroupBy, HeadersDetectedGivenOrGenerated) {
  const Value keys = column({text("Region"), text("b"), text("a"), text("b")});
  const Value values = column({text("Sales"), num(1), num(2), num(3)});
  // Leaves the total depth at its default, so the successful cases end in a total row.
  const auto with_headers = [&](Value mode) {
    return std::vector<FunctionArg>{direct(keys), direct(values), direct(num(9)), direct(std::move(mode))};
  };
  // With the argument left out, Region and Sales are recognised as headers and shown. Mode 0
  // treats that row as data: Region becomes a group whose text value sums to 0 and sorts after b.
  // Mode 1 drops the header row without showing it, and mode 2 keeps it as data under generated
  // names. The last case pairs two key rows with four value rows.
  check_calls({
      {"detected", "GROUPBY", {direct(keys), direct(values), direct(num(9))},
       rows2({text("Region"), text("Sales"), text("a"), num(2), text("b"), num(4), kTotal, num(6)})},
      {"field_headers 0", "GROUPBY", with_headers(num(0)),
       rows2({text("a"), num(2), text("b"), num(4), text("Region"), num(0), kTotal, num(6)})},
      {"field_headers 1", "GROUPBY", with_headers(num(1)),
       rows2({text("a"), num(2), text("b"), num(4), kTotal, num(6)})},
      {"field_headers 2", "GROUPBY", with_headers(num(2)),
       rows2({text("Field 1"), text("Value 1"), text("a"), num(2), text("b"), num(4), text("Region"), num(0),
              kTotal, num(6)})},
      {"field_headers 4", "GROUPBY", with_headers(num(4)), err(CellError::Value)},
      {"field_headers -1", "GROUPBY", with_headers(num(-1)), err(CellError::Value)},
      {"field_headers \"x\"", "GROUPBY", with_headers(text("x")), err(CellError::Value)},
      {"rows differ", "GROUPBY", {direct(column_of({1, 2})), direct(kValues), direct(num(9))},
       err(CellError::Value)},
  });
}

TEST(GroupBy, TotalDepth) {
  const auto with_depth = [](Value depth) {
    // The empty fourth argument stands for an omitted one, so the depth can be given without
    // choosing a header mode.
    return std::vector<FunctionArg>{direct(kKeys), direct(kValues), direct(num(9)), direct(empty()),
                                    direct(std::move(depth))};
  };
  // The sign places the total: positive below the groups, negative above them. With one key column
  // there are no subtotals, so depth 2 gives the same table as the default. A number as large as
  // 1e16 is #NUM!, not #VALUE!.
  check_calls({
      {"total_depth 0", "GROUPBY", with_depth(num(0)), rows2({text("a"), num(5), text("b"), num(5)})},
      {"total_depth -1", "GROUPBY", with_depth(num(-1)), rows2({kTotal, num(10), text("a"), num(5), text("b"), num(5)})},
      {"total_depth 2", "GROUPBY", with_depth(num(2)), rows2({text("a"), num(5), text("b"), num(5), kTotal, num(10)})},
      {"total_depth 1e16", "GROUPBY", with_depth(num(1e16)), err(CellError::Num)},
  });
}

// The sort order is a one-based output column, negative for descending; here 1 and 2 are the keys
// and 3 is the aggregate. The four key pairs are distinct, so each source row becomes its own
// group.
TEST(GroupBy, SortOrders) {
  // Two key columns: (b,1) (a,2) (b,0) (a,1); values 10, 20, 30, 40.
  const Value keys = rows2({text("b"), num(1), text("a"), num(2), text("b"), num(0), text("a"), num(1)});
  const Value values = column_of({10, 20, 30, 40});
  const auto sorted = [&](double order) {
    return std::vector<FunctionArg>{direct(keys), direct(values), direct(num(9)), direct(num(0)),
                                    direct(num(0)), direct(num(order))};
  };
  // Rows are two keys and one aggregate, so the cell count must be a multiple of three.
  const auto table = [](std::vector<Value> cells) {
    const std::size_t rows = cells.size() / 3;
    return array(rows, 3, std::move(cells));
  };
  // Only the chosen column is reversed and ties fall back to ascending keys. Order -2 puts second
  // key 2 first, then the two rows with 1 as a before b, then 0. Column 5 lies past the three
  // output columns and leaves the plain key order.
  check_calls({
      {"sort 1", "GROUPBY", sorted(1),
       table({text("a"), num(1), num(40), text("a"), num(2), num(20), text("b"), num(0), num(30), text("b"), num(1), num(10)})},
      {"sort -1: ties ascending", "GROUPBY", sorted(-1),
       table({text("b"), num(0), num(30), text("b"), num(1), num(10), text("a"), num(1), num(40), text("a"), num(2), num(20)})},
      {"sort -2", "GROUPBY", sorted(-2),
       table({text("a"), num(2), num(20), text("a"), num(1), num(40), text("b"), num(1), num(10), text("b"), num(0), num(30)})},
      {"sort 3 by the aggregate", "GROUPBY", sorted(3),
       table({text("b"), num(1), num(10), text("a"), num(2), num(20), text("b"), num(0), num(30), text("a"), num(1), num(40)})},
      {"sort -3", "GROUPBY", sorted(-3),
       table({text("a"), num(1), num(40), text("b"), num(0), num(30), text("a"), num(2), num(20), text("b"), num(1), num(10)})},
      {"sort 5 keeps key order", "GROUPBY", sorted(5),
       table({text("a"), num(1), num(40), text("a"), num(2), num(20), text("b"), num(0), num(30), text("b"), num(1), num(10)})},
  });
}

// Grouping and sorting compare numbers differently: neighbouring doubles are separate groups, yet
// sort as equal.
TEST(GroupBy, EmptyKeysLastAndBitExactNumbers) {
  // The smallest double above 1.
  const double next_to_one = std::nextafter(1.0, 2.0);
  const Value keys = column({empty(), num(2), num(next_to_one), num(1)});
  const Value values = column_of({1, 2, 3, 4});
  const auto sorted = [&](double order) {
    return std::vector<FunctionArg>{direct(keys), direct(values), direct(num(9)), direct(num(0)),
                                    direct(num(0)), direct(num(order))};
  };
  // The neighbour of 1 comes before 1 in both directions because the two tie and keep their source
  // order; a strict comparison would put 1 first when ascending. The empty key stays last even
  // when descending.
  check_calls({
      {"ascending", "GROUPBY", sorted(1),
       rows2({num(next_to_one), num(3), num(1), num(4), num(2), num(2), empty(), num(1)})},
      {"descending", "GROUPBY", sorted(-1),
       rows2({num(2), num(2), num(next_to_one), num(3), num(1), num(4), empty(), num(1)})},
  });
}

TEST(GroupBy, KeyTextsWithSeparatorsStayApart) {
  // Joining each pair into one string would merge these rows: without a separator both read a, 01,
  // b, and with 01 as the separator both read a, 01, 01, b. The last literal is split because b is
  // a hex digit and would otherwise be absorbed into the escape.
  const Value keys = rows2({text("a\x01"), text("b"), text("a"), text("\x01" "b")});
  FakeContext ctx;
  const Value result = call_function(
      "GROUPBY", {direct(keys), direct(column_of({1, 2})), direct(num(9)), direct(num(0)), direct(num(0))}, ctx);
  // Stops the test here if the call gave a single error, since the next line reads the value as an
  // array.
  ASSERT_TRUE(result.is_array());
  EXPECT_EQ(result.as_array().rows(), 2u);
}

TEST(GroupBy, Filters) {
  // The filter is the seventh argument; the depth stays adjustable because the total row decides
  // what an empty selection returns.
  const auto filtered = [](Value filter, double depth = 1) {
    return std::vector<FunctionArg>{direct(kKeys), direct(kValues), direct(num(9)), direct(empty()),
                                    direct(num(depth)), direct(empty()), direct(std::move(filter))};
  };
  const Value none = column({boolean(false), boolean(false), boolean(false), boolean(false)});
  // Cells are read as logical values: 0 and an empty cell are false, the text TRUE is true, and
  // the text yes is an error. The first case keeps rows 1 and 3, and its group is labelled A
  // because the row spelled a was filtered out before grouping. Rows past the end of a short
  // filter are excluded. With nothing kept, the total row alone remains with 0; without it the
  // result would have no rows, hence #CALC!.
  check_calls({
      {"keeps rows 1 and 3", "GROUPBY", filtered(column({boolean(true), num(0), text("TRUE"), empty()})),
       rows2({text("A"), num(3), text("b"), num(1), kTotal, num(4)})},
      {"short filter", "GROUPBY", filtered(column({boolean(true), boolean(true)})),
       rows2({text("a"), num(2), text("b"), num(1), kTotal, num(3)})},
      {"excludes all", "GROUPBY", filtered(none), rows2({kTotal, num(0)})},
      {"excludes all, no total", "GROUPBY", filtered(none, 0), err(CellError::Calc)},
      {"text yes", "GROUPBY", filtered(column({boolean(true), text("yes"), boolean(true), boolean(true)})),
       err(CellError::Value)},
      {"filter error", "GROUPBY", filtered(err(CellError::Div0)), err(CellError::Div0)},
  });
}

TEST(GroupBy, FieldRelationshipChangesNothing) {
  FakeContext ctx;
  // The four arguments before the last are empty and take their defaults, so the expected table is
  // the one of the plain three-argument call.
  std::vector<FunctionArg> args{direct(kKeys), direct(kValues), direct(num(9)), direct(empty()),
                                direct(empty()), direct(empty()), direct(empty()), direct(num(1))};
  EXPECT_EQ(call_function("GROUPBY", args, ctx),
            rows2({text("a"), num(5), text("b"), num(5), kTotal, num(10)}));
}

}  // namespace
}  // namespace tabulon::functions
