// Function calls where formula text over a plain workbook cannot show the behaviour: what
// the evaluator asks of its context (arrays built, random draws, volatile marks), the
// injected clock and random state, the 1904 date system, hidden and filtered rows, and the
// nesting limit inside arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eval/evaluator.hpp"
#include "tabulon/calc/recalc.hpp"
#include "recalc/recalc_context.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;
using formula::Expr;
using testing::describe;

Expr parse_call(std::string_view text) {
  if (text.starts_with('=')) text.remove_prefix(1);
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  EXPECT_TRUE(tree.has_value()) << text;
  return tree ? std::move(*tree) : Expr();
}

void put_input(model::Workbook& wb, std::uint32_t row, std::uint32_t col, std::string_view input) {
  model::Sheet& sheet = *wb.sheet_mut(0);
  if (input.starts_with('=')) {
    sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(std::string(input))));
  } else {
    sheet.put_value(row, col, core::parse_cell_input(input, false).value);
  }
}

// A context over stored values that counts what the evaluator asks of it. With `stream`
// off it refuses for_each_cell, so every range is read as an array.
class CountingContext final : public EvalContext {
 public:
  CountingContext(const model::Workbook& wb, std::uint64_t seed = 7, double now = 45000.75)
      : rng_(seed), inner_(wb, {}, rng_, now) {}

  bool stream = true;
  int range_reads = 0;
  std::uint64_t range_cells = 0;
  int random_draws = 0;
  int volatile_marks = 0;
  std::uint64_t& rng() { return rng_; }

  const model::Workbook& workbook() const override { return inner_.workbook(); }
  Value cell_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) override {
    return inner_.cell_value(sheet, row, col);
  }
  double now() override { return inner_.now(); }
  double random() override {
    ++random_draws;
    return inner_.random();
  }
  void mark_volatile() override { ++volatile_marks; }
  std::optional<core::RangeRef> spill_range(std::size_t sheet, std::uint32_t row, std::uint32_t col) override {
    return inner_.spill_range(sheet, row, col);
  }
  std::vector<Value> range_values(std::size_t sheet, const core::RangeRef& rect) override {
    ++range_reads;
    std::vector<Value> out = inner_.range_values(sheet, rect);
    range_cells += out.size();
    return out;
  }
  std::optional<core::RangeRef> sheet_used_range(std::size_t sheet) override {
    return inner_.sheet_used_range(sheet);
  }
  bool for_each_cell(std::size_t sheet, const core::RangeRef& rect, CellVisitor visitor) override {
    return stream && inner_.for_each_cell(sheet, rect, visitor);
  }

 private:
  std::uint64_t rng_;
  RecalcContext inner_;
};

std::string eval_in(EvalContext& ctx, std::string_view text, std::uint32_t row = 0, std::uint32_t col = 25) {
  Evaluator ev(ctx, 0, row, col);
  ev.depth = 1;
  const Value v = to_value(ev, eval_node(ev, parse_call(text)));
  EXPECT_EQ(ev.depth, 1u) << text;
  return describe(v);
}

// xorshift64*, the documented generator behind RAND.
double next_random(std::uint64_t& x) {
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  return static_cast<double>((x * 0x2545F4914F6CDD1DULL) >> 11) * 0x1.0p-53;
}

TEST(StreamingSum, MillionStoredCellsBuildNoArray) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  constexpr std::uint32_t kCells = 1'000'000;
  for (std::uint32_t row = 0; row < kCells; ++row) sheet.put_value(row, 0, Value::number(row % 10));
  CountingContext ctx(wb);
  EXPECT_EQ(eval_in(ctx, "=SUM(A:A)"), "4500000");
  EXPECT_EQ(eval_in(ctx, "=COUNT(A:A)"), "1000000");
  EXPECT_EQ(eval_in(ctx, "=AVERAGE(A1:A1000000)"), "4.5");
  EXPECT_EQ(eval_in(ctx, "=SUM(A:A,B:B,A1:A10)"), "4500045");
  EXPECT_EQ(ctx.range_reads, 0);

  // The array road gives the same answers, reading every cell.
  ctx.stream = false;
  EXPECT_EQ(eval_in(ctx, "=SUM(A:A)"), "4500000");
  EXPECT_EQ(eval_in(ctx, "=AVERAGE(A1:A1000000)"), "4.5");
  EXPECT_EQ(ctx.range_cells, 2u * kCells);
}

TEST(StreamingSum, AgreesWithTheArrayRoadOnEveryCellKind) {
  model::Workbook wb;
  for (std::uint32_t row = 0; const char* input : {"1", "'2", "TRUE", "x", "=A1*4", "=\"7\"", "2.5"}) {
    put_input(wb, row++, 0, input);
  }
  put_input(wb, 0, 1, "10");
  put_input(wb, 2, 1, "#N/A");
  put_input(wb, 4, 1, "=1/0");
  CalcGraph graph(1);
  recalc_all(graph, wb);
  const char* formulas[] = {
      "=SUM(A1:A7)", "=COUNT(A1:A7)", "=AVERAGE(A1:A7)", "=SUM(A:A)", "=COUNT(A:B)",
      "=SUM(A1:B7)", "=AVERAGE(B:B)", "=COUNT(B:B)", "=SUM(A1:A7,\"3\",TRUE)",
      "=SUM((A1:A3,A5:A7))", "=COUNT((B1:B3,A1:A7),1/0)", "=SUM(A1:A7,B1:B2,B5)",
      "=AVERAGE(A2:A4)", "=SUM(C:C)",
  };
  CountingContext streaming(wb);
  CountingContext arrays(wb);
  arrays.stream = false;
  for (const char* formula : formulas) {
    EXPECT_EQ(eval_in(streaming, formula), eval_in(arrays, formula)) << formula;
  }
  EXPECT_EQ(streaming.range_reads, 0);
  EXPECT_GT(arrays.range_reads, 0);
  EXPECT_EQ(eval_in(streaming, "=SUM(A1:A7)"), "7.5");
  EXPECT_EQ(eval_in(streaming, "=COUNT(A:B)"), "4");
  EXPECT_EQ(eval_in(streaming, "=SUM(A1:B7)"), "#N/A");
}

// Arguments a form does not need are never evaluated: no random draw and no volatile
// mark comes from them.
TEST(FunctionCalls, UnevaluatedArgumentsDrawNothing) {
  model::Workbook wb;
  struct Case {
    const char* formula;
    const char* result;
    int draws;
  };
  const Case cases[] = {
      {"=MOD(RAND())", "#VALUE!", 0},  // count refused before any argument
      {"=MOD(1,2,RAND())", "#VALUE!", 0},
      {"=SUM()", "#VALUE!", 0},
      {"=IF(FALSE,RAND(),1)", "1", 0},
      {"=IF(TRUE,1,RAND())", "1", 0},
      {"=IF(TRUE,RAND()<1,1)", "TRUE", 1},
      {"=IF({TRUE,FALSE},1,RAND()<1)", "{1,TRUE}", 1},
      {"=IFS(TRUE,1,RAND()<1,2)", "1", 0},
      {"=IFERROR(1,RAND())", "1", 0},
      {"=IFNA(1/0,RAND())", "#DIV/0!", 0},
      {"=CHOOSE(2,RAND(),5,RAND())", "5", 0},
      {"=SWITCH(1,1,\"a\",RAND(),\"b\",RAND())", "\"a\"", 0},
      {"=SWITCH(2,1,RAND(),3,4,RAND()<1)", "TRUE", 1},
      {"=RANDBETWEEN(5,5)", "5", 1},
  };
  for (const Case& c : cases) {
    CountingContext ctx(wb);
    EXPECT_EQ(eval_in(ctx, c.formula), c.result) << c.formula;
    EXPECT_EQ(ctx.random_draws, c.draws) << c.formula;
    EXPECT_EQ(ctx.volatile_marks, c.draws) << c.formula;
  }
  CountingContext ctx(wb);
  for (const char* formula : {"=NOW()>0", "=TODAY()>0", "=SUM(RANDARRAY(1,1))<1"}) {
    EXPECT_EQ(eval_in(ctx, formula), "TRUE") << formula;
  }
  EXPECT_EQ(ctx.volatile_marks, 3);
}

// Each call node remembers its function; trees freed and parsed again, whose names may
// land at the same addresses, must still call their own functions (with few arguments or
// more than fit on the stack).
TEST(FunctionCalls, ReparsedTreesCallTheirOwnFunctions) {
  model::Workbook wb;
  struct Case {
    const char* formula;
    double expected;
  };
  constexpr Case kCases[] = {{"=SUM(-2,5)", 3}, {"=ABS(-2)", 2}, {"=MAX(-2,5)", 5}, {"=MIN(-2,5)", -2},
                             {"=IF(1,7,8)", 7}, {"=LEN(\"abc\")", 3}, {"=LEN(CONCAT(1,2,3,4,5,6,7,8,9))", 9}};
  for (int round = 0; round < 50; ++round) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.formula);
      EXPECT_EQ(describe(evaluate_formula_text(wb, 0, 0, 0, c.formula)), describe(Value::number(c.expected)));
    }
  }
}

TEST(FunctionCalls, ClockAndRandomComeFromTheContext) {
  model::Workbook wb;
  CountingContext ctx(wb, /*seed=*/12345, /*now=*/45000.75);
  EXPECT_EQ(eval_in(ctx, "=NOW()"), "45000.75");
  EXPECT_EQ(eval_in(ctx, "=TODAY()"), "45000");
  EXPECT_EQ(eval_in(ctx, "=NOW()=NOW()"), "TRUE");

  // Every draw advances the one shared state with xorshift64*.
  std::uint64_t expected_state = 12345;
  const double first = next_random(expected_state);
  const double second = next_random(expected_state);
  EXPECT_EQ(eval_in(ctx, "=RAND()"), describe(Value::number(first)));
  EXPECT_EQ(eval_in(ctx, "=RAND()"), describe(Value::number(second)));
  EXPECT_EQ(ctx.rng(), expected_state);
  EXPECT_EQ(eval_in(ctx, "=RAND()=RAND()"), "FALSE");

  // Two contexts from the same state draw the same numbers.
  CountingContext again(wb, 12345);
  EXPECT_EQ(eval_in(again, "=RAND()"), describe(Value::number(first)));
  // A one-off evaluation starts from its fixed state every time.
  std::uint64_t one_off = kOneOffRngState;
  const std::string one_off_first = describe(Value::number(next_random(one_off)));
  EXPECT_EQ(describe(evaluate_formula_text(wb, 0, 0, 0, "=RAND()")), one_off_first);
  EXPECT_EQ(describe(evaluate_formula_text(wb, 0, 0, 0, "=RAND()")), one_off_first);
}

TEST(FunctionCalls, DatesFollowTheWorkbookDateSystem) {
  model::Workbook wb;
  struct Case {
    const char* formula;
    const char* in1900;
    const char* in1904;
  };
  const Case cases[] = {
      {"=TEXT(1,\"yyyy-mm-dd\")", "\"1900-01-01\"", "\"1904-01-02\""},
      {"=TEXT({0,366},\"yyyy-mm-dd\")", "{\"1900-01-00\",\"1900-12-31\"}", "{\"1904-01-01\",\"1905-01-01\"}"},
      {"=TEXT(A1,\"d mmm yyyy\")", "\"1 Jan 1900\"", "\"2 Jan 1904\""},
      {"=YEAR(1)", "1900", "1904"},
  };
  put_input(wb, 0, 0, "1");
  for (const Case& c : cases) {
    wb.date_system = core::DateSystem::D1900;
    EXPECT_EQ(describe(evaluate_formula_text(wb, 0, 1, 1, c.formula)), c.in1900) << c.formula;
    wb.date_system = core::DateSystem::D1904;
    EXPECT_EQ(describe(evaluate_formula_text(wb, 0, 1, 1, c.formula)), c.in1904) << c.formula;
  }
}

// The nesting limit inside an argument makes that argument #CALC!; the call goes on.
TEST(FunctionCalls, TooDeepArgumentIsCalcError) {
  model::Workbook wb;
  const auto nested = [](int parens) {
    Expr e = Expr::number(7);
    for (int i = 0; i < parens; ++i) e = Expr::paren(std::move(e));
    return e;
  };
  const auto call = [&](const char* name, int parens) {
    std::vector<Expr> args;
    args.push_back(nested(parens));
    args.push_back(Expr::number(1));
    return describe(evaluate_in_context(wb, 0, 0, 0, Expr::call(name, std::move(args))));
  };
  // The root is level 1 and the argument level 2: 398 parentheses put the literal at 400.
  EXPECT_EQ(call("MAX", 398), "7");
  EXPECT_EQ(call("MAX", 399), "#CALC!");
  EXPECT_EQ(call("COUNTA", 399), "2");
  EXPECT_EQ(call("SUM", 398), "8");
  EXPECT_EQ(call("SUM", 399), "#CALC!");
  EXPECT_EQ(call("COUNT", 399), "1");
  EXPECT_EQ(call("IFERROR", 399), "1");
}

// Rows hidden by hand and rows hidden by a filter, as SUBTOTAL and AGGREGATE see them.
class HiddenRows : public ::testing::Test {
 protected:
  HiddenRows() {
    // A1 header, A2:A6 = 1, 2, 4, 8, 16 under an AutoFilter; A8 = 100 outside it.
    put_input(wb, 0, 0, "v");
    for (std::uint32_t i = 0; i < 5; ++i) put_input(wb, i + 1, 0, std::to_string(1u << i));
    put_input(wb, 7, 0, "100");
    model::Sheet& sheet = *wb.sheet_mut(0);
    sheet.autofilter = model::AutoFilter{*core::RangeRef::parse_a1("A1:A6"), {}};
    sheet.rows[2].hidden = true;  // A3 = 2
    sheet.rows[7].hidden = true;  // A8 = 100
  }
  void add_criterion() {
    model::FilterCriterion keep{model::FilterCriterion::Values{{"1"}, false}};
    wb.sheet_mut(0)->autofilter->criteria.push_back({0, keep});
  }
  std::string eval(const char* formula) { return describe(evaluate_formula_text(wb, 0, 0, 3, formula)); }

  model::Workbook wb;
};

TEST_F(HiddenRows, HiddenByHandCountsUnlessAskedNot) {
  // The AutoFilter has no criterion, so its hidden row is hidden by hand.
  EXPECT_EQ(eval("=SUBTOTAL(9,A2:A8)"), "131");
  EXPECT_EQ(eval("=SUBTOTAL(109,A2:A8)"), "29");
  EXPECT_EQ(eval("=SUBTOTAL(102,A:A)"), "4");
  EXPECT_EQ(eval("=SUBTOTAL(104,A2:A8,A3)"), "16");
  EXPECT_EQ(eval("=SUBTOTAL(109,{1,2})"), "3");  // values, not cells: nothing is hidden
  EXPECT_EQ(eval("=AGGREGATE(9,5,A2:A8)"), "29");
  EXPECT_EQ(eval("=AGGREGATE(9,4,A2:A8)"), "131");
  EXPECT_EQ(eval("=AGGREGATE(14,1,A2:A8,1)"), "16");
  EXPECT_EQ(eval("=SUM(A2:A8)"), "131");
}

TEST_F(HiddenRows, FilteredRowsLeaveSubtotalOnly) {
  add_criterion();
  EXPECT_EQ(eval("=SUBTOTAL(9,A2:A8)"), "129");  // A3 filtered out, A8 only hidden by hand
  EXPECT_EQ(eval("=SUBTOTAL(109,A2:A8)"), "29");
  EXPECT_EQ(eval("=AGGREGATE(9,4,A2:A8)"), "131");  // AGGREGATE keeps filtered rows
  EXPECT_EQ(eval("=AGGREGATE(9,5,A2:A8)"), "29");
}

TEST_F(HiddenRows, TableFiltersCoverTheDataRowsOnly) {
  // C10:C14 is a table with a header and a totals row: data rows C11:C13 = 1, 2, 4, total 8.
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 10; row <= 13; ++row) put_input(wb, row, 2, std::to_string(1u << (row - 10)));
  model::Table table;
  table.name = "T";
  table.range = *core::RangeRef::parse_a1("C10:C14");
  table.totals_row = true;
  table.columns.push_back({.name = "n"});
  table.filter.push_back({0, model::FilterCriterion{model::FilterCriterion::Values{{"1"}, false}}});
  sheet.tables.push_back(std::move(table));
  sheet.rows[12].hidden = true;  // C13 = 4, a data row
  sheet.rows[13].hidden = true;  // C14 = 8, the totals row: hidden by hand
  EXPECT_EQ(eval("=SUBTOTAL(9,C10:C14)"), "11");
  EXPECT_EQ(eval("=SUBTOTAL(109,C10:C14)"), "3");
  EXPECT_EQ(eval("=SUBTOTAL(9,C:C)"), "11");
}

}  // namespace
}  // namespace tabulon::calc
