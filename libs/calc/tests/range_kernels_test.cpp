// The range kernels against the array road: MIN, MAX and SUMPRODUCT over ranges read from
// number runs must give exactly what the registered functions give over the same cells read
// as arrays (VSTACK of one range hands a function the range's array), and element-wise
// operators over ranges exactly what the operator gives cell by cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "tabulon/calc/evaluate.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::CellError;
using core::Value;
using testing::describe;

// Mostly numbers (so whole 64-row bands are plain runs), with every other kind of cell mixed
// in at `mixed` per mille.
void fill_random(model::Workbook& wb, std::uint32_t rows, std::uint32_t cols, int mixed, std::uint32_t seed) {
  // A fixed seed gives the same sheet on every run, so a failure can be repeated from the traced
  // mixed and seed values.
  std::mt19937 rng(seed);
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t col = 0; col < cols; ++col) {
      const int pick = static_cast<int>(rng() % 1000);
      // pick runs from 0 to 999, so mixed = 0 makes every cell a plain number and 400 makes about
      // 40% of them something else.
      if (pick >= mixed) {
        // Gives multiples of 1/8 from -125 to 125. The cast to int comes before the subtraction,
        // because an unsigned remainder below 1000 would wrap instead of going negative.
        sheet.put_value(row, col, Value::number(static_cast<double>(static_cast<int>(rng() % 2001) - 1000) / 8));
        continue;
      }
      // The last digit of pick chooses the kind, so a small mixed reaches only the first cases:
      // with 5, picks 0 to 4 give an empty cell, "abc", "5", TRUE and #N/A. The % 20 tests split a
      // case in two, as 3 gives TRUE and 13 FALSE.
      switch (pick % 10) {
        case 0: break;  // empty
        case 1: sheet.put_value(row, col, Value::text_from_str("abc")); break;
        case 2: sheet.put_value(row, col, Value::text_from_str("5")); break;
        case 3: sheet.put_value(row, col, Value::boolean(pick % 20 == 3)); break;
        case 4: sheet.put_value(row, col, Value::error(pick % 20 == 4 ? CellError::NA : CellError::Div0)); break;
        case 5: sheet.put_value(row, col, Value::number(1e300)); break;
        case 6: sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse("=ROW()*-0.25"))); break;
        case 7: sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse("=\"t\""))); break;
        case 8: sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse("=1/0"))); break;
        default: sheet.put_value(row, col, Value::number(0.0)); break;
      }
    }
  }
  // Formula cells were stored without results; this run computes them before a test reads the
  // ranges.
  CalcGraph graph(seed);
  recalc_all(graph, wb);
}

// Turns zero-based positions into A1 text: (5, 2, 10, 2) gives C6:D15. Columns must stay within A
// to Z, as one letter is written, and rows and cols must be at least 1 or the unsigned end
// position wraps.
std::string range_text(std::uint32_t top, std::uint32_t left, std::uint32_t rows, std::uint32_t cols) {
  const auto cell = [](std::uint32_t row, std::uint32_t col) {
    return std::string(1, static_cast<char>('A' + col)) + std::to_string(row + 1);
  };
  return cell(top, left) + ":" + cell(top + rows - 1, left + cols - 1);
}

// Both formulas are evaluated as if in U1, to the right of the cells the tests fill. Values are
// compared with ==, without tolerance; describe only serves the failure message.
void expect_kernel_same(const model::Workbook& wb, const std::string& kernel, const std::string& array_road) {
  const Value a = evaluate_formula_text(wb, 0, 0, 20, kernel);
  const Value b = evaluate_formula_text(wb, 0, 0, 20, array_road);
  EXPECT_TRUE(a == b) << kernel << " gave " << describe(a) << ", " << array_road << " gave " << describe(b);
}

TEST(RangeKernels, AgreeWithTheArrayRoadOnRandomRanges) {
  for (const int mixed : {0, 5, 60, 400}) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(::testing::Message() << "mixed " << mixed << " seed " << seed);
      model::Workbook wb;
      fill_random(wb, 400, 6, mixed, seed);
      std::mt19937 rng(seed * 7919);
      for (int round = 0; round < 8; ++round) {
        // Takes 2 to 301 rows. With a start index of at most 89, the last row index is at most
        // 389, inside the 400 rows filled.
        const std::uint32_t rows = 2 + rng() % 300;
        const std::uint32_t cols = 1 + rng() % 2;
        // The three ranges share one shape, as SUMPRODUCT requires, but start at rows of their
        // own, so their cells seldom line up within the bands. Starting at columns A, C and E with
        // at most two columns, they never overlap.
        const std::string r1 = range_text(rng() % 90, 0, rows, cols);
        const std::string r2 = range_text(rng() % 90, 2, rows, cols);
        const std::string r3 = range_text(rng() % 90, 4, rows, cols);
        for (const char* fn : {"MIN", "MAX"}) {
          const std::string f = fn;
          expect_kernel_same(wb, "=" + f + "(" + r1 + ")", "=" + f + "(VSTACK(" + r1 + "))");
          // Mixes ranges with arguments typed into the call. -3000 lies below anything the fill
          // writes, and the typed "2" counts as a number although texts inside a range are
          // skipped.
          expect_kernel_same(wb, "=" + f + "(" + r1 + ",-3000,\"2\"," + r2 + ")",
                      "=" + f + "(VSTACK(" + r1 + "),-3000,\"2\",VSTACK(" + r2 + "))");
        }
        expect_kernel_same(wb, "=SUMPRODUCT(" + r1 + ")", "=SUMPRODUCT(VSTACK(" + r1 + "))");
        expect_kernel_same(wb, "=SUMPRODUCT(" + r1 + "," + r2 + ")",
                    "=SUMPRODUCT(VSTACK(" + r1 + "),VSTACK(" + r2 + "))");
        expect_kernel_same(wb, "=SUMPRODUCT(" + r1 + "," + r2 + "," + r3 + ")",
                    "=SUMPRODUCT(VSTACK(" + r1 + "),VSTACK(" + r2 + "),VSTACK(" + r3 + "))");
      }
    }
  }
}

TEST(RangeKernels, EdgesOfTheFunctions) {
  model::Workbook wb;
  fill_random(wb, 200, 2, 0, 3);
  // The sheet holds constants only, since mixed is 0, so these later writes need no recalculation.
  // They put #REF! in A71, #N/A in B6 and #NUM! in B131.
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.put_value(0, 3, Value::text_from_str("x"));
  sheet.put_value(1, 3, Value::boolean(true));
  sheet.put_value(70, 0, Value::error(CellError::Ref));
  sheet.put_value(5, 1, Value::error(CellError::NA));
  sheet.put_value(130, 1, Value::error(CellError::Num));
  // 1e300 squared exceeds the range of a double. In plain arithmetic infinity times 0 is not a
  // number, so the case with D1:D3 as third factor shows that a zero factor still gives 0.
  for (std::uint32_t row = 0; row < 3; ++row) sheet.put_value(row, 4, Value::number(row == 0 ? 1e300 : 2.0));
  struct Case {
    const char* formula;
    const char* expected;
  };
  // B6 comes before A71 in row order, so ranges over both columns give #N/A; starting at row 72
  // leaves only #NUM! in B131. B1:B11 also contains #N/A, yet the unequal shapes are reported
  // first.
  const Case kCases[] = {
      {"=MIN(D1:D5)", "0"},                    // no numbers
      {"=MAX(D1:D5,-2)", "-2"},                // texts and logicals from cells skipped
      {"=MIN(A1:A200)", "#REF!"},              // the first error in row order
      {"=MAX(A1:B200)", "#N/A"},
      {"=SUMPRODUCT(A1:A200,B1:B200)", "#N/A"},   // first error by position wins
      {"=SUMPRODUCT(A72:A200,B72:B200)", "#NUM!"},
      {"=SUMPRODUCT(A1:A10,B1:B11)", "#VALUE!"},  // shapes must agree
      {"=SUMPRODUCT(D1:D2,D1:D2)", "0"},          // texts and logicals in ranges count as 0
      {"=SUMPRODUCT(E1:E3,E1:E3,D1:D3)", "0"},    // even after a product overflowed
      {"=SUMPRODUCT(E1:E3,E1:E3)", "#NUM!"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(describe(evaluate_formula_text(wb, 0, 0, 20, c.formula)), c.expected);
  }
}

TEST(RangeKernels, ElementWiseOperatorsMatchTheScalarOperator) {
  for (const int mixed : {0, 300}) {
    SCOPED_TRACE(mixed);
    model::Workbook wb;
    fill_random(wb, 150, 2, mixed, 11);
    // Must agree with the 150 written into the formula texts. At 64 rows a band, this covers two
    // full bands and 22 rows of a third.
    constexpr std::uint32_t kRows = 150;
    for (const char* op : {"+", "-", "*", "/", "^", "=", "<>", "<", ">=", "&"}) {
      // "B" is a marker for the range B1:B150; the other two are literals set against every row.
      // The text "5" is converted by the arithmetic operators but stays text for comparisons and
      // &.
      for (const std::string right : {"B", "2", "\"5\""}) {
        const bool is_range = right == "B";
        const std::string rhs = is_range ? "B1:B150" : right;
        const Value array = evaluate_formula_text(wb, 0, 0, 20, "=A1:A150" + std::string(op) + rhs);
        // These two checks stop the test at once, because the loop below reads 150 rows from the
        // result as an array.
        ASSERT_TRUE(array.is_array()) << op << right;
        ASSERT_EQ(array.as_array().rows(), kRows);
        for (std::uint32_t row = 0; row < kRows; ++row) {
          // Builds the one-cell form of the same operation, such as =A1+B1 for the first row or
          // =A1+2 with a literal, so each array element is checked against its own scalar result,
          // errors included.
          const std::string scalar = "=A" + std::to_string(row + 1) + op +
                                     (is_range ? "B" + std::to_string(row + 1) : right);
          const Value expected = evaluate_formula_text(wb, 0, 0, 20, scalar);
          const Value& got = array.as_array().at(row, 0);
          EXPECT_TRUE(got == expected) << scalar << ": " << describe(got) << " vs " << describe(expected);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tabulon::calc
