// Approximate and binary lookups that search a large range in place must give exactly what the
// function gives over the range read as an array: sorted and unsorted lines, ties, mixed
// kinds, errors, blanks, ranges cut at the used range, and cells that are computed formulas
// or spilled values.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tabulon/calc/evaluate.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/functions/function_spec.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;
using testing::describe;

constexpr std::uint32_t kLine = 300;  // long enough to be searched in place

enum class Layout { Sorted, Descending, Unsorted, MixedSorted, MostlyText };

Value cell_for(Layout layout, std::uint32_t i, std::mt19937& rng) {
  static const std::vector<Value> kOthers = {
      Value(), Value::text_from_str("m"), Value::text_from_str("A"), Value::boolean(true),
      Value::boolean(false), Value::error(core::CellError::NA), Value::text_from_str("")};
  switch (layout) {
    case Layout::Sorted:  // ties every third step, a few blanks
      return i % 37 == 5 ? Value() : Value::number(static_cast<double>(i / 3));
    case Layout::Descending:
      return Value::number(static_cast<double>((kLine - i) / 2));
    case Layout::Unsorted:
      return rng() % 3 == 0 ? kOthers[rng() % kOthers.size()] : Value::number(static_cast<double>(rng() % 120));
    case Layout::MixedSorted:  // ascending numbers with other kinds between them
      return i % 4 == 1 ? kOthers[rng() % kOthers.size()] : Value::number(static_cast<double>(i / 2));
    case Layout::MostlyText:  // a few numbers among thousands of texts
      return i % 2000 == 7 ? Value::number(static_cast<double>(i)) : Value::text_from_str("t");
  }
  return Value();
}

// A lookup value as formula text and as the value the function receives.
struct Wanted {
  std::string text;
  Value value;
  bool from_ref = false;
};

std::vector<Wanted> wanted_values() {
  std::vector<Wanted> out;
  for (const double x : {-1.0, 0.0, 7.0, 7.5, 50.0, 99.0, 149.0, 150.0, 1e6}) {
    out.push_back({std::to_string(x), Value::number(x)});
  }
  out.push_back({"\"m\"", Value::text_from_str("m")});
  out.push_back({"\"B\"", Value::text_from_str("B")});
  out.push_back({"TRUE", Value::boolean(true)});
  out.push_back({"FALSE", Value::boolean(false)});
  out.push_back({"\"A*\"", Value::text_from_str("A*")});
  out.push_back({"$ZZ$9", Value(), true});  // an empty cell
  return out;
}

// The function called directly with the range read whole, as the evaluator reads it.
Value oracle(const model::Workbook& wb, std::string_view name, const Wanted& wanted, const std::string& range,
             std::vector<Value> rest) {
  std::vector<functions::FunctionArg> slots;
  slots.push_back({wanted.value, wanted.from_ref});
  slots.push_back({evaluate_formula_text(wb, 0, 0, 30, "=" + range), true});
  for (Value& v : rest) slots.push_back({std::move(v), false});
  functions::ConstantContext ctx;
  return functions::FunctionSpec::lookup(name)->call(slots, ctx);
}

struct Check {
  std::string formula;
  Value expected;
};

// Every approximate form over a vertical and a horizontal copy of the line.
std::vector<Check> checks(const model::Workbook& wb, std::uint32_t rows) {
  const std::string n = std::to_string(rows);
  const std::string col = "$A$1:$A$" + n;
  const std::string table = "$A$1:$B$" + n;
  const std::string wide = "$A$1:$B$200000";  // cut at the used range before reading
  const std::string across = "$D$1:$KQ$2";  // the line copied across from D1
  std::vector<Check> out;
  for (const Wanted& w : wanted_values()) {
    const std::string x = w.text;
    out.push_back({"VLOOKUP(" + x + "," + table + ",2)", oracle(wb, "VLOOKUP", w, table, {Value::number(2)})});
    out.push_back({"VLOOKUP(" + x + "," + table + ",1,TRUE)",
                   oracle(wb, "VLOOKUP", w, table, {Value::number(1), Value::boolean(true)})});
    out.push_back({"VLOOKUP(" + x + "," + wide + ",2,1)",
                   oracle(wb, "VLOOKUP", w, wide, {Value::number(2), Value::number(1)})});
    out.push_back({"VLOOKUP(" + x + "," + table + ",3)", oracle(wb, "VLOOKUP", w, table, {Value::number(3)})});
    out.push_back({"VLOOKUP(" + x + "," + table + ",\"2\")",
                   oracle(wb, "VLOOKUP", w, table, {Value::text_from_str("2")})});
    out.push_back({"MATCH(" + x + "," + col + ")", oracle(wb, "MATCH", w, col, {})});
    out.push_back({"MATCH(" + x + "," + col + ",-1)", oracle(wb, "MATCH", w, col, {Value::number(-1)})});
    out.push_back({"LOOKUP(" + x + "," + table + ")", oracle(wb, "LOOKUP", w, table, {})});
    for (const int match : {0, -1, 1, 2}) {
      for (const int search : {2, -2}) {
        const std::string modes = std::to_string(match) + "," + std::to_string(search);
        const Value m = Value::number(match);
        const Value k = Value::number(search);
        out.push_back({"XMATCH(" + x + "," + col + "," + modes + ")", oracle(wb, "XMATCH", w, col, {m, k})});
        const std::string results = "$B$1:$B$" + n;
        out.push_back({"XLOOKUP(" + x + "," + col + "," + results + ",\"none\"," + modes + ")",
                       oracle(wb, "XLOOKUP", w, col,
                              {evaluate_formula_text(wb, 0, 0, 30, "=" + results), Value::text_from_str("none"), m, k})});
      }
    }
    if (rows <= kLine) {
      out.push_back({"XMATCH(" + x + ",$D$1:$KQ$1,1,2)",
                     oracle(wb, "XMATCH", w, "$D$1:$KQ$1", {Value::number(1), Value::number(2)})});
      out.push_back({"HLOOKUP(" + x + "," + across + ",2)", oracle(wb, "HLOOKUP", w, across, {Value::number(2)})});
      out.push_back({"MATCH(" + x + ",$D$1:$KQ$1,1)", oracle(wb, "MATCH", w, "$D$1:$KQ$1", {Value::number(1)})});
      out.push_back({"LOOKUP(" + x + "," + across + ")", oracle(wb, "LOOKUP", w, across, {})});
    }
  }
  return out;
}

TEST(SortedLookupTest, EqualsTheFunctionOverTheWholeRange) {
  const Layout kLayouts[] = {Layout::Sorted, Layout::Descending, Layout::Unsorted, Layout::MixedSorted,
                             Layout::MostlyText};
  for (const Layout layout : kLayouts) {
    SCOPED_TRACE(static_cast<int>(layout));
    std::mt19937 rng(11 + static_cast<int>(layout));
    const std::uint32_t rows = layout == Layout::MostlyText ? 6'000 : kLine;
    model::Workbook wb;
    model::Sheet& s = *wb.sheet_mut(0);
    for (std::uint32_t i = 0; i < rows; ++i) {
      const Value v = cell_for(layout, i, rng);
      s.put_value(i, 0, v);
      s.put_value(i, 1, Value::number(1000 + i));
      if (rows > kLine) continue;
      s.put_value(0, 3 + i, v);  // the same line across row 1 from D1, results in row 2
      s.put_value(1, 3 + i, Value::number(1000 + i));
    }
    for (const Check& c : checks(wb, rows)) {
      EXPECT_EQ(describe(evaluate_formula_text(wb, 0, 0, 30, "=" + c.formula)), describe(c.expected)) << c.formula;
    }
  }
}

// Inside a recalculation the searched cells may be formulas still to compute or values
// spilled by another formula: the probed cells read what the whole range would hold.
TEST(SortedLookupTest, ReadsComputedAndSpilledCells) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  const auto put = [&s](std::uint32_t row, std::uint32_t col, const std::string& text) {
    s.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
  };
  for (std::uint32_t i = 0; i < kLine; ++i) {
    put(i, 0, "=ROW()*2");
    s.put_value(i, 1, Value::number(i));
  }
  put(0, 3, "=SEQUENCE(" + std::to_string(kLine) + ",1,0,3)");
  const std::string n = std::to_string(kLine);
  put(0, 5, "=VLOOKUP(101,$A$1:$B$" + n + ",2)");
  put(1, 5, "=MATCH(100,$D$1:$D$" + n + ")");
  put(2, 5, "=MATCH(-1,$D$1:$D$" + n + ")");
  put(3, 5, "=LOOKUP(599,$A$1:$B$" + n + ")");
  CalcGraph graph(7);
  recalc_all(graph, wb);
  const model::Sheet& done = *wb.sheet(0);
  EXPECT_EQ(describe(done.value_at(0, 5)), describe(Value::number(49)));   // A50 = 100 <= 101
  EXPECT_EQ(describe(done.value_at(1, 5)), describe(Value::number(34)));   // D34 = 99
  EXPECT_EQ(describe(done.value_at(2, 5)), describe(Value::error(core::CellError::NA)));
  EXPECT_EQ(describe(done.value_at(3, 5)), describe(Value::number(298)));  // A299 = 598
}

// A formula inside the searched range that reads the lookup closes a cycle even where the
// search would never probe it: the cycle is found as when the range is read whole.
TEST(SortedLookupTest, CycleThroughAnUnprobedCellIsFound) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t i = 0; i < kLine; ++i) s.put_value(i, 0, Value::number(i));
  s.set_cell(kLine - 2, 0, model::Cell::from_formula(model::Formula::parse("=C1+1000")));
  s.set_cell(0, 2, model::Cell::from_formula(model::Formula::parse("=MATCH(5,$A$1:$A$" + std::to_string(kLine) + ")")));
  CalcGraph graph(7);
  recalc_all(graph, wb);
  EXPECT_FALSE(graph.circular_cells.empty());
}

}  // namespace
}  // namespace tabulon::calc
