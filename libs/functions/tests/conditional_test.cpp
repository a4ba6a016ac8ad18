// SUMIF, COUNTIF, AVERAGEIF and the multi-criteria aggregates through the registry.
#include <gtest/gtest.h>

#include <string>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


Value col(std::vector<Value> cells) {
  // Taken before the call, since the order in which arguments are evaluated is unspecified and the
  // vector could already be moved from when its size is read.
  const std::size_t n = cells.size();
  return array(n, 1, std::move(cells));
}

// Positions in the criteria range pair with positions in the value range. With ">1" over {1, 2,
// 3}, positions 2 and 3 match, but B1:B2 = {10, 20} has no third cell, so the sum is 20. An
// omitted value range differs from a reference to an empty cell: the first sums the criteria range
// itself and gives 6, the second gives 0.
TEST(ConditionalAggregates, SumIfKeepsItsValueRange) {
  const Value one_to_three = column_of({1, 2, 3});
  // Errors in the value range count only where the criterion holds: 2 selects the #N/A in the
  // second position, while 3 passes over the one in the first. A criterion given as an array
  // yields one result per element, in the criterion's shape.
  check_calls({
      {"SUMIF({1;2;3;\"4\"}, \">2\")", "SUMIF", {cell(col({num(1), num(2), num(3), text("4")})), direct(text(">2"))}, num(3)},
      {"SUMIF(A1:A3, 2, B1:B3)", "SUMIF", {cell(one_to_three), direct(num(2)), cell(column_of({10, 20, 30}))}, num(20)},
      {"SUMIF(A1:A3, \">1\", B1:B2) passes over the third position", "SUMIF",
       {cell(one_to_three), direct(text(">1")), cell(column_of({10, 20}))}, num(20)},
      {"SUMIF(A1:A3, \">0\", ) sums the range itself", "SUMIF", {cell(one_to_three), direct(text(">0")), direct(empty())}, num(6)},
      {"SUMIF(A1:A3, \">0\", B1) with B1 empty", "SUMIF", {cell(one_to_three), direct(text(">0")), cell(empty())}, num(0)},
      {"SUMIF(A1:A3, \">0\", B1) with B1 = 5 reads only B1", "SUMIF", {cell(one_to_three), direct(text(">0")), cell(num(5))}, num(5)},
      {"SUMIF(A1:A3, \">5\")", "SUMIF", {cell(one_to_three), direct(text(">5"))}, num(0)},
      {"SUMIF with #N/A where a criterion holds", "SUMIF",
       {cell(one_to_three), direct(num(2)), cell(col({num(1), kNA, num(3)}))}, kNA},
      {"SUMIF with #N/A where no criterion holds", "SUMIF",
       {cell(one_to_three), direct(num(3)), cell(col({kNA, num(2), num(3)}))}, num(3)},
      {"SUMIF skips texts and logicals in the value range", "SUMIF",
       {cell(one_to_three), direct(text(">0")), cell(col({text("5"), boolean(true), num(3)}))}, num(3)},
      {"SUMIF(A1:A3, {1, 3}) lifts the criterion", "SUMIF", {cell(one_to_three), direct(row_of({1, 3}))}, row_of({1, 3})},
      {"SUMIF with a 300-character criterion", "SUMIF", {cell(one_to_three), direct(text(std::string(300, 'x')))}, kValue},
  });
}

TEST(ConditionalAggregates, CountIfAndAverageIf) {
  // One cell of each sort, to separate criteria that look alike: "" takes the empty cell and the
  // empty text (2), "=" only the empty cell (1), and "<>" everything but the empty cell (4), the
  // error included.
  const Value mixed = col({num(1), empty(), text(""), text("x"), kNA});
  // Equality allows for rounding: 0.1 + 0.2 is not the same double as 0.3 yet counts, while 0.31
  // does not. Averages divide by the number of matches, so ">1" over {1, 2, 4} gives (2 + 4) / 2 =
  // 3, and no match at all gives #DIV/0!.
  check_calls({
      {"COUNTIF(r, \"\") counts empty cells and empty texts", "COUNTIF", {cell(mixed), direct(text(""))}, num(2)},
      {"COUNTIF(r, \"=\") counts only empty cells", "COUNTIF", {cell(mixed), direct(text("="))}, num(1)},
      {"COUNTIF(r, \"<>\") counts the rest", "COUNTIF", {cell(mixed), direct(text("<>"))}, num(4)},
      {"COUNTIF(r, \"<>1\") counts #N/A too", "COUNTIF", {cell(mixed), direct(text("<>1"))}, num(4)},
      {"COUNTIF(r, #N/A)", "COUNTIF", {cell(mixed), direct(kNA)}, num(1)},
      {"COUNTIF(A1:A5, {1, \"x\"})", "COUNTIF", {cell(mixed), direct(array(1, 2, {num(1), text("x")}))}, row_of({1, 1})},
      {"COUNTIF over 0.1+0.2 with 0.3", "COUNTIF", {cell(column_of({0.1 + 0.2, 0.3, 0.31})), direct(num(0.3))}, num(2)},
      {"COUNTIF(r, \"a*\") with wildcards", "COUNTIF", {cell(col({text("Apple"), text("bat"), text("a")})), direct(text("a*"))}, num(2)},
      {"AVERAGEIF(A1:A3, \">1\")", "AVERAGEIF", {cell(column_of({1, 2, 4})), direct(text(">1"))}, num(3)},
      {"AVERAGEIF(A1:A3, \">9\")", "AVERAGEIF", {cell(column_of({1, 2, 4})), direct(text(">9"))}, err(CellError::Div0)},
      {"AVERAGEIF(A1:A3, \"b\", B1:B3)", "AVERAGEIF",
       {cell(col({text("a"), text("b"), text("B")})), direct(text("b")), cell(column_of({1, 2, 6}))}, num(4)},
  });
}

TEST(ConditionalAggregates, MultiCriteria) {
  const Value amounts = column_of({10, 20, 30, 40});
  // "east" and "East" differ only in case and must both match, so the sum for "east" is 10 + 30 =
  // 40.
  const Value regions = col({text("east"), text("west"), text("East"), text("north")});
  const Value units = column_of({1, 5, 3, 7});
  // The value range comes first here, not last as in SUMIF, and a position counts only if all its
  // pairs hold: "<>east" with units ">2" leaves 20 and 40, so 60. Shapes must agree, not just cell
  // counts, so 1x3 against 3x1 is refused. With no match MAXIFS and MINIFS give 0, but AVERAGEIFS
  // gives #DIV/0!. Criteria {1, 5, 9} from a range give one sum each: 10, 20 and 0.
  check_calls({
      {"SUMIFS(amounts, regions, \"east\")", "SUMIFS", {cell(amounts), cell(regions), direct(text("east"))}, num(40)},
      {"SUMIFS(amounts, regions, \"<>east\", units, \">2\")", "SUMIFS",
       {cell(amounts), cell(regions), direct(text("<>east")), cell(units), direct(text(">2"))}, num(60)},
      {"AVERAGEIFS(amounts, units, \">2\")", "AVERAGEIFS", {cell(amounts), cell(units), direct(text(">2"))}, num(30)},
      {"AVERAGEIFS with no match", "AVERAGEIFS", {cell(amounts), cell(units), direct(text(">99"))}, err(CellError::Div0)},
      {"MAXIFS(amounts, regions, \"east\")", "MAXIFS", {cell(amounts), cell(regions), direct(text("east"))}, num(30)},
      {"MINIFS(amounts, units, \">2\")", "MINIFS", {cell(amounts), cell(units), direct(text(">2"))}, num(20)},
      {"MAXIFS with no match", "MAXIFS", {cell(amounts), cell(units), direct(text(">99"))}, num(0)},
      {"MINIFS with no match", "MINIFS", {cell(amounts), cell(units), direct(text(">99"))}, num(0)},
      {"COUNTIFS(units, \">1\", units, \"<5\")", "COUNTIFS", {cell(units), direct(text(">1")), cell(units), direct(text("<5"))}, num(1)},
      {"COUNTIFS with 3x1 and 4x1 ranges", "COUNTIFS",
       {cell(column_of({1, 2, 3})), direct(text(">0")), cell(units), direct(text(">0"))}, kValue},
      {"SUMIFS with a 1x3 value range and a 3x1 criteria range", "SUMIFS",
       {cell(row_of({1, 2, 3})), cell(column_of({1, 2, 3})), direct(text(">0"))}, kValue},
      {"SUMIFS with a criteria range and no criterion", "SUMIFS",
       {cell(amounts), cell(units), direct(text(">0")), cell(units)}, kValue},
      {"SUMIFS(amounts, units, B1:B3) gives a 3x1 array", "SUMIFS",
       {cell(amounts), cell(units), cell(column_of({1, 5, 9}))}, column_of({10, 20, 0})},
      {"SUMIFS where a matching amount is an error", "SUMIFS",
       {cell(col({num(1), err(CellError::Div0)})), cell(column_of({1, 2})), direct(text(">0"))}, err(CellError::Div0)},
      {"COUNTIFS ignores errors in criteria ranges except as values", "COUNTIFS",
       {cell(col({kNA, num(2)})), direct(text(">0"))}, num(1)},
  });
}

// The number of pairs changes the treatment of an overlong criterion: a single pair gives #VALUE!,
// while two pairs shorten it and go on.
TEST(ConditionalAggregates, LongCriteriaAreRefusedAloneAndCutInPairs) {
  const std::string long_text(300, 'x');
  // The first text is exactly as long as the shortened criterion, so it matches only if the cut
  // falls at 255. "<>z" holds for both texts, which leaves the first position alone and a sum of
  // 1.
  const Value texts = col({text(std::string(255, 'x')), text("y")});
  check_calls({
      {"SUMIFS with one pair and a 300-character criterion", "SUMIFS",
       {cell(column_of({1, 2})), cell(texts), direct(text(long_text))}, kValue},
      {"SUMIFS with two pairs cuts the criterion to 255", "SUMIFS",
       {cell(column_of({1, 2})), cell(texts), direct(text(long_text)), cell(texts), direct(text("<>z"))}, num(1)},
      {"COUNTIFS with one pair refuses it", "COUNTIFS", {cell(texts), direct(text(long_text))}, kValue},
  });
}

}  // namespace
}  // namespace tabulon::functions
