/*
 * Checks how function arguments and single values become lists of numbers, and how values are read
 * as grids of cells. The argument collectors run through one table helper, which takes the
 * collector as a function pointer, so both are held to the same comparison. A collector answers
 * with either its numbers in reading order or one error, and the cases pin down which inputs are
 * skipped, converted or refused. The strict collectors and the view tests work on ArrayView, whose
 * lifetime rules are checked partly at compile time.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/function_testing.hpp"
#include "tabulon/functions/args.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;
using Numbers = std::vector<double>;

struct CollectCase {
  std::string name;
  std::vector<FunctionArg> args;
  // Holds either the full list in reading order or the single error that ends collection; no case
  // expects both.
  ArgResult<Numbers> expected;
};

void expect_collects(const std::vector<CollectCase>& cases,
                     ArgResult<Numbers> (*collect)(std::span<const FunctionArg>)) {
  for (const CollectCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = collect(c.args);
    // ASSERT rather than EXPECT, because the dereferences below need both sides to agree. A
    // mismatch leaves this helper, so the later cases of the same table do not run.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    } else {
      EXPECT_EQ(got.error(), c.expected.error());
    }
  }
}

// Returning std::unexpected instead of a finished result lets a table row mix it with plain
// Numbers for the same field.
std::unexpected<CellError> error_of(CellError::Code code) { return std::unexpected(CellError(code)); }

TEST(CollectNumbers, DirectValuesCountCellTextsAndLogicalsDoNot) {
  // Where a value comes from decides its fate: the text "5" in a cell is skipped, typed directly
  // it gives 5, and a typed TRUE gives 1, hence {5, 1}. An array constant follows the cell rule
  // even when typed, so {1, "2", TRUE} leaves only 1.
  const std::vector<CollectCase> cases = {
      {"cell text, typed text, typed logical",
       {cell(text("5")), direct(text("5")), direct(boolean(true))}, Numbers{5, 1}},
      {"array constant keeps only numbers",
       {direct(array(1, 3, {num(1), text("2"), boolean(true)}))}, Numbers{1}},
      {"cell logical and empty skipped", {cell(boolean(true)), direct(empty()), cell(empty())},
       Numbers{}},
      {"typed text that is no number", {direct(text("abc"))}, error_of(CellError::Value)},
      {"range with an error after numbers", {cell(column_of({1, 2})), cell(array(3, 1, {num(1), num(2), err(CellError::Div0)}))},
       error_of(CellError::Div0)},
      {"errors in reading order",
       {direct(num(1)), direct(err(CellError::NA)), cell(array(1, 1, {err(CellError::Div0)}))},
       error_of(CellError::NA)},
      {"first error inside an array", {direct(array(1, 3, {num(1), err(CellError::Ref), err(CellError::NA)}))},
       error_of(CellError::Ref)},
      {"nested array cell skipped", {direct(array(1, 2, {row_of({9}), num(4)}))}, Numbers{4}},
  };
  expect_collects(cases, collect_numbers);
}

TEST(CollectNumbersA, TextsAndLogicalsCountEverywhere) {
  // Texts inside cells and arrays count as 0 here and logicals as 0 or 1, so {1, "x", TRUE} adds
  // 1, 0, 1. A directly typed text must still read as a number, and empties are still skipped
  // rather than counted as 0.
  const std::vector<CollectCase> cases = {
      {"cell text, cell logical, mixed array",
       {cell(text("abc")), cell(boolean(true)), direct(array(1, 3, {num(1), text("x"), boolean(true)}))},
       Numbers{0, 1, 1, 0, 1}},
      {"typed text reads as a number", {direct(text(" 2 "))}, Numbers{2}},
      {"typed text that is no number", {direct(text("x"))}, error_of(CellError::Value)},
      {"empties skipped", {cell(empty()), direct(array(1, 2, {empty(), num(3)}))}, Numbers{3}},
      {"error cell stops", {cell(array(1, 3, {text("a"), err(CellError::Num), num(1)}))},
       error_of(CellError::Num)},
  };
  expect_collects(cases, collect_numbers_a);
}

TEST(CollectNumbersInValue, OneDataSet) {
  struct ValueCase {
    std::string name;
    Value value;
    ArgResult<Numbers> expected;
  };
  // A lone text or logical is converted like a typed argument, while an array keeps only its
  // numbers. Empty gives an empty list, not a zero.
  const std::vector<ValueCase> cases = {
      {"empty", empty(), Numbers{}},
      {"number", num(3), Numbers{3}},
      {"text", text(" 4 "), Numbers{4}},
      {"bad text", text("x"), error_of(CellError::Value)},
      {"logical", boolean(true), Numbers{1}},
      {"error", err(CellError::NA), error_of(CellError::NA)},
      {"array numbers only", array(1, 5, {num(1), text("2"), boolean(true), empty(), num(3)}),
       Numbers{1, 3}},
      {"array error", array(1, 2, {num(1), err(CellError::Div0)}), error_of(CellError::Div0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = collect_numbers_in_value(c.value);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) EXPECT_EQ(*got, *c.expected);
    else EXPECT_EQ(got.error(), c.expected.error());
  }
}

TEST(CollectStrict, EveryCellMustBeANumber) {
  // Reading order decides the error: row 1 meets "x" before #N/A and gives Value, while column 2
  // holds 3 and then #N/A and gives NA.
  const Value grid = array(2, 3, {num(1), num(2), num(3),  //
                                  num(4), text("x"), err(CellError::NA)});
  const ArrayView view(grid);
  EXPECT_EQ(*collect_row_numbers(view, 0), (Numbers{1, 2, 3}));
  EXPECT_EQ(collect_row_numbers(view, 1).error(), CellError::Value);  // text before the error
  EXPECT_EQ(*collect_column_numbers(view, 0), (Numbers{1, 4}));
  EXPECT_EQ(collect_column_numbers(view, 2).error(), CellError::NA);
  EXPECT_EQ(collect_numbers_until_error(view.cells()).error(), CellError::Value);

  // An empty cell is an error for the strict collectors, where the others pass over it.
  const Value blanks = array(1, 2, {num(1), empty()});
  const ArrayView blanks_view(blanks);
  EXPECT_EQ(collect_numbers_until_error(blanks_view.cells()).error(), CellError::Value);
  // The view needs a name because cells() cannot be called on a temporary view.
  const ArrayView logical_view(boolean(true));
  EXPECT_EQ(collect_numbers_until_error(logical_view.cells()).error(), CellError::Value);
  const ArrayView scalar_view(num(8));
  EXPECT_EQ(*collect_numbers_until_error(scalar_view.cells()), (Numbers{8}));
}

// A scalar's cell lives inside its view, so iterating a temporary view reads freed memory.
template <typename View>
concept CellsOfTemporary = requires { std::declval<View>().cells(); };
static_assert(!CellsOfTemporary<ArrayView>);
// Shows that the assertion above fails on the temporary alone, not because cells() is unusable
// altogether.
static_assert(CellsOfTemporary<const ArrayView&>);

TEST(FlattenArgValues, ArraysGiveTheirCellsInOrder) {
  const std::vector<FunctionArg> args = {direct(num(1)), cell(array(2, 2, {num(2), text("a"), empty(), err(CellError::NA)})),
                                         direct(empty()), direct(err(CellError::Div0))};
  // Nothing is filtered: errors and empties keep their places, so four arguments give 1 + 4 + 1 +
  // 1 = 7 values.
  const std::vector<Value> expected = {num(1), num(2), text("a"), empty(), err(CellError::NA), empty(),
                                       err(CellError::Div0)};
  EXPECT_EQ(flatten_arg_values(args), expected);
}

TEST(ArrayViewTest, ReadsArraysInPlaceAndScalarsAsOneCell) {
  const Value grid = array(2, 2, {num(1), num(2), num(3), num(4)});
  // The view points into grid's own storage, so grid must outlive it. Positions outside the 2x2
  // shape read as empty instead of running past the cells.
  const ArrayView view = as_array_view(grid);
  EXPECT_EQ(view.rows(), 2u);
  EXPECT_EQ(view.cols(), 2u);
  EXPECT_EQ(view.cells().data(), grid.as_array().data().data());  // no copy
  EXPECT_EQ(view.at(1, 0), num(3));
  EXPECT_TRUE(view.at(2, 0).is_empty());
  EXPECT_TRUE(view.at(0, 5).is_empty());

  // A copied scalar view must not point into the original it was copied from.
  auto original = std::make_unique<ArrayView>(text("only"));
  const ArrayView copy = *original;
  original.reset();
  EXPECT_EQ(copy.rows(), 1u);
  EXPECT_EQ(copy.cells().size(), 1u);
  EXPECT_EQ(copy.at(0, 0), text("only"));
}

}  // namespace
}  // namespace tabulon::functions
