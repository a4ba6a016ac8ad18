// Criteria functions and exact lookups answered from a recalculation's indexes of a large
// range must equal the plain scan of the same formula, for every kind of value.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tabulon/calc/evaluate.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;
using testing::describe;

// Keep this count even: EditOfTheRangeIsSeen fills alternate rows with two texts and expects 3000
// cells of each.
constexpr std::uint32_t kIndexRows = 6'000;  // large enough to be kept and indexed

// Cells of every kind, with the near-equal numbers, case, padding and wildcard
// characters the criteria rules treat specially.
Value random_cell(std::mt19937& rng) {
  static const std::vector<Value> kCells = {
      Value(), Value::number(0), Value::number(-0.0), Value::number(1), Value::number(1 + 1e-16),
      Value::number(2), Value::number(2.5), Value::number(-3), Value::number(1e300),
      Value::text_from_str("a"), Value::text_from_str("A"), Value::text_from_str("ab"),
      Value::text_from_str("b"), Value::text_from_str("a*"), Value::text_from_str("1"),
      Value::text_from_str(" 2 "), Value::text_from_str(""), Value::text_from_str("TRUE"),
      Value::text_from_str("~"), Value::text_from_str("?x"), Value::boolean(true), Value::boolean(false),
      Value::error(core::CellError::NA), Value::error(core::CellError::Div0)};
  // One draw per call. With 24 entries, a column of 6000 rows holds each value about 250 times;
  // adding an entry changes which value the later draws pick.
  return kCells[rng() % kCells.size()];
}

// Entries are formula source, pasted in as the criterion argument. Those with inner quotes reach
// the function as text, while 1, TRUE and A1 stand for a number, a logical and a reference to
// whatever the fill put in the first cell.
const char* const kCriteria[] = {
    "\"a\"",   "\"A\"",    "\"a*\"",  "\"<>a\"",  "\"<>\"",     "\"=\"",     "\"\"",     "\">b\"",  "\"<=a\"",
    "\"<2\"",  "\">=1\"",  "1",       "2",        "\"2\"",      "\"=1\"",    "TRUE",     "FALSE",   "\"<>TRUE\"",
    "\"#N/A\"", "\"<>#N/A\"", "\"?\"", "\"~*\"",   "\"?x\"",     "\"<>*\"",   "\"<\"",    "\">\"",   "0",
    "\"<>0\"", "A1",      "\"*\""};

// No expected values are written down: recalc_all computes each formula in its cell,
// evaluate_formula_text then computes the same text at the same position, and the two results must
// be described alike.
TEST(CriteriaIndexTest, EqualsTheScanForEveryCriterionKind) {
  std::mt19937 rng(7);
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < kIndexRows; ++row) {
    s.put_value(row, 0, random_cell(rng));
    s.put_value(row, 1, random_cell(rng));
    // Four rows in five hold multiples of 1/8 from 0 to 124.875, which doubles store exactly.
    // Every fifth row may hold any kind of cell, so the summed range also contains texts,
    // logicals, errors and gaps.
    s.put_value(row, 2, row % 5 == 0 ? random_cell(rng) : Value::number(static_cast<double>(rng() % 1000) / 8));
  }
  const std::string a = "$A$1:$A$" + std::to_string(kIndexRows);
  const std::string b = "$B$1:$B$" + std::to_string(kIndexRows);
  const std::string c = "$C$1:$C$" + std::to_string(kIndexRows);
  std::vector<std::string> formulas;
  for (const char* k : kCriteria) {
    // Pairs each criterion with a second one. Eight formulas are added per pass, so the index
    // moves on by 56: the first criterion meets itself, the second meets entry 56 % 30 = 26, the
    // bare 0.
    const std::string k2 = kCriteria[(formulas.size() * 7) % std::size(kCriteria)];
    formulas.push_back("=COUNTIF(" + a + "," + k + ")");
    formulas.push_back("=SUMIF(" + a + "," + k + "," + c + ")");
    formulas.push_back("=AVERAGEIF(" + a + "," + k + "," + c + ")");
    formulas.push_back("=COUNTIFS(" + a + "," + k + "," + b + "," + k2 + ")");
    // SUMIFS, AVERAGEIFS, MAXIFS and MINIFS take the value range first, where SUMIF and AVERAGEIF
    // take it last.
    formulas.push_back("=SUMIFS(" + c + "," + a + "," + k + "," + b + "," + k2 + ")");
    formulas.push_back("=AVERAGEIFS(" + c + "," + a + "," + k + ")");
    formulas.push_back("=MAXIFS(" + c + "," + b + "," + k + ")");
    formulas.push_back("=MINIFS(" + c + "," + a + "," + k + "," + b + "," + k2 + ")");
  }
  for (std::uint32_t i = 0; i < formulas.size(); ++i) {
    // Column F lies outside the three input columns, so no result feeds a criteria range or a
    // summed range.
    s.set_cell(i, 5, model::Cell::from_formula(model::Formula::parse(formulas[i])));
  }
  CalcGraph graph(7);
  recalc_all(graph, wb);
  for (std::uint32_t i = 0; i < formulas.size(); ++i) {
    const Value scanned = evaluate_formula_text(wb, 0, i, 5, formulas[i]);
    EXPECT_EQ(describe(wb.sheet(0)->value_at(i, 5)), describe(scanned)) << formulas[i];
  }
}

// Exact VLOOKUP, HLOOKUP, MATCH, and XLOOKUP and XMATCH in every mode the index helps with
// (first or last equal, next smaller or larger), over a column of near-equal numbers, texts differing in
// case, texts beyond ASCII (the Kelvin sign lower-cases to "k") and other kinds.
TEST(LookupIndexTest, EqualsTheScan) {
  std::mt19937 rng(11);
  // Neighbouring doubles stand side by side here: 0.1 + 0.2 and 0.3 differ in their last bits. The
  // byte escapes end their literal before b or B because both are hex digits and would otherwise
  // be read as part of the escape.
  const std::vector<Value> kCells = {
      Value(), Value::number(0), Value::number(-0.0), Value::number(1), Value::number(1 + 1e-15),
      Value::number(1.0000000000000002), Value::number(0.1 + 0.2), Value::number(0.3), Value::number(2),
      Value::text_from_str("k"), Value::text_from_str("K"), Value::text_from_str("\u212A"),
      Value::text_from_str("\xC3\x84" "b"), Value::text_from_str("\xC3\xA4" "B"), Value::text_from_str("a*"),
      Value::text_from_str("1"), Value::boolean(true), Value::error(core::CellError::NA)};
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  constexpr std::uint32_t kTable = 300;
  for (std::uint32_t row = 0; row < kTable; ++row) {
    // The first rows hold nothing found later, so first matches are spread out.
    s.put_value(row, 0, row < 100 ? Value::number(1000 + row) : kCells[rng() % kCells.size()]);
    // Column B holds the row index, so a VLOOKUP or XLOOKUP result tells which row was matched:
    // 1099 gives 99.
    s.put_value(row, 1, Value::number(row));
    s.put_value(row, 4, row < 100 ? Value::number(1000 + row) : kCells[rng() % kCells.size()]);
  }
  // Puts the Kelvin sign in the first row after the unique numbers, ahead of any drawn "k" or "K".
  // This must come before the copy into the lookup row below, which takes its values from column
  // A.
  s.put_value(100, 0, Value::text_from_str("\u212A"));
  s.put_value(100, 4, Value::text_from_str("\u212A"));
  for (std::uint32_t col = 0; col < kTable; ++col) s.put_value(kTable + 1, col, s.value_at(col, 0));
  // These too are formula source, so 0.1+0.2 and 1+1E-15 are worked out by the formula itself. In
  // "a~*" the tilde makes the star an ordinary character where wildcards apply.
  const char* const kLookups[] = {"0", "-0", "1", "1+1E-15", "0.3", "0.1+0.2", "2", "1.00000000000001", "\"k\"",
                                  "\"K\"", "\"\u212A\"", "\"\xC3\xA4" "b\"", "\"a*\"", "\"a~*\"", "\"1\"", "TRUE",
                                  "1099", "7", "\"zz\""};
  const std::string table = "$A$1:$B$" + std::to_string(kTable);
  const std::string col = "$E$1:$E$" + std::to_string(kTable);
  // The row with index 301 is row 302 in A1 text, and KN is column 11 * 26 + 14 = 300. Changing
  // kTable therefore means changing the column letters as well.
  const std::string row = "$A$" + std::to_string(kTable + 2) + ":$KN$" + std::to_string(kTable + 2);
  std::vector<std::string> formulas;
  for (const char* k : kLookups) {
    formulas.push_back(std::string("=VLOOKUP(") + k + "," + table + ",2,FALSE)");
    formulas.push_back(std::string("=MATCH(") + k + "," + col + ",0)");
    // The range is one row high, so row 1 returns the matched cell itself and shows which spelling
    // or near-equal number was found.
    formulas.push_back(std::string("=HLOOKUP(") + k + "," + row + ",1,FALSE)");
    // Match mode, then search mode: 0 is exact, -1 exact or next smaller, 1 exact or next larger,
    // 2 wildcard; the second number searches from the first cell (1) or from the last (-1).
    for (const char* modes : {"0,1", "0,-1", "-1,1", "1,-1", "2,1"}) {
      formulas.push_back(std::string("=XMATCH(") + k + "," + col + "," + modes + ")");
      formulas.push_back(std::string("=XLOOKUP(") + k + "," + col + ",$B$1:$B$" + std::to_string(kTable) + ",\"none\"," +
                         modes + ")");
      formulas.push_back(std::string("=XMATCH(") + k + "," + row + "," + modes + ")");
    }
  }
  for (std::uint32_t i = 0; i < formulas.size(); ++i) {
    s.set_cell(i, 8, model::Cell::from_formula(model::Formula::parse(formulas[i])));
  }
  CalcGraph graph(7);
  recalc_all(graph, wb);
  for (std::uint32_t i = 0; i < formulas.size(); ++i) {
    const Value scanned = evaluate_formula_text(wb, 0, i, 8, formulas[i]);
    EXPECT_EQ(describe(wb.sheet(0)->value_at(i, 8)), describe(scanned)) << formulas[i];
  }
}

// An edit of the criteria range between recalculations is seen: the index lives for one.
TEST(CriteriaIndexTest, EditOfTheRangeIsSeen) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  // Odd row indexes get "x" and even ones "y", 3000 of each.
  for (std::uint32_t row = 0; row < kIndexRows; ++row) s.put_value(row, 0, Value::text_from_str(row % 2 ? "x" : "y"));
  const std::string a = "$A$1:$A$" + std::to_string(kIndexRows);
  s.set_cell(0, 2, model::Cell::from_formula(model::Formula::parse("=COUNTIF(" + a + ",\"x\")")));
  s.set_cell(1, 2, model::Cell::from_formula(model::Formula::parse("=COUNTIF(" + a + ",\"y\")")));
  CalcGraph graph(7);
  recalc_all(graph, wb);
  EXPECT_EQ(describe(wb.sheet(0)->value_at(0, 2)), "3000");
  // Row 0 held "y", so this one write moves a cell from one count to the other: 3001 and 2999.
  wb.sheet_mut(0)->put_value(0, 0, Value::text_from_str("x"));
  const CellKey changed[] = {{0, 0, 0}};
  // The same graph is used again on purpose: an index left over from the first run would still
  // answer 3000. The changed list has to name the edited cell, since this run starts from the
  // cells it is given.
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(describe(wb.sheet(0)->value_at(0, 2)), "3001");
  EXPECT_EQ(describe(wb.sheet(0)->value_at(1, 2)), "2999");
}

}  // namespace
}  // namespace tabulon::calc
