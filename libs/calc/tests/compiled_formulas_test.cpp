// A formula cell's tree may run as what it compiles to (a program of operators and IFs, or
// a prepared call) instead of through the evaluator: for every formula and every mix of
// inputs both roads must give the same value to the bit, and a tree the compiled road
// cannot take must be left to the evaluator.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eval/evaluator.hpp"
#include "recalc/recalc_context.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc::compiled_test {
namespace {

using core::CellError;
using core::Value;
using testing::describe;

bool identical(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  if (a.is_number()) return std::bit_cast<std::uint64_t>(a.as_number()) == std::bit_cast<std::uint64_t>(b.as_number());
  return describe(a) == describe(b);
}

// Every kind of value a cell holds, with the texts arithmetic coerces or refuses.
std::vector<Value> input_values() {
  return {Value(),
          Value::number(0),
          Value::number(1),
          Value::number(-2.5),
          Value::number(0.1),
          Value::number(3),
          Value::number(1e308),
          Value::number(-1e308),
          Value::number(4.9e-324),
          Value::number(45000.5),
          Value::text_from_str("1"),
          Value::text_from_str(" 1 "),
          Value::text_from_str("$1,000"),
          Value::text_from_str("abc"),
          Value::text_from_str("ABC"),
          Value::text_from_str(""),
          Value::text_from_str("1/2/2020"),
          Value::text_from_str("TRUE"),
          Value::text_from_str("50%"),
          Value::text_from_str("1e3"),
          Value::boolean(true),
          Value::boolean(false),
          Value::error(CellError::Div0),
          Value::error(CellError::NA),
          Value::error(CellError::Value)};
}

// Row r of sheet "Main" holds one pair of inputs in A and B and a third in C; "Data" holds
// the same in its first columns and a lookup table in C:D.
model::Workbook book() {
  model::Workbook wb;
  EXPECT_TRUE(wb.rename_sheet(0, "Main"));
  const std::size_t data_at = *wb.insert_sheet(1, "Data");
  EXPECT_TRUE(wb.insert_sheet(2, "Other Sheet"));
  const std::vector<Value> values = input_values();
  const std::size_t n = values.size();
  for (model::Sheet* sheet : {wb.sheet_mut(0), wb.sheet_mut(data_at)}) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        const auto row = static_cast<std::uint32_t>(i * n + j);
        if (!values[i].is_empty()) sheet->put_value(row, 0, values[i]);
        if (!values[j].is_empty()) sheet->put_value(row, 1, values[j]);
        const Value& third = values[(i * 7 + j * 3) % n];
        if (!third.is_empty()) sheet->put_value(row, 2, third);
      }
    }
  }
  model::Sheet& data = *wb.sheet_mut(data_at);
  for (std::uint32_t row = 0; row < 20; ++row) {
    data.put_value(row, 3, row == 4 ? Value::text_from_str("four") : Value::number(1000 + row));
  }
  wb.sheet_mut(2)->put_value(0, 0, Value::text_from_str("x"));
  return wb;
}

struct Case {
  const char* formula;  // written at row 1 and read at every row's offset
  bool compiles;        // the compiled road takes it at every row, else never
};

// Arithmetic, comparison and concatenation over every pair of inputs (coercions, errors of
// either side, overflow, powers), unary operators, IF in every form, references to other
// sheets and off the sheet, library calls, and trees the compiled road must leave alone.
const Case kCases[] = {
    {"=A1+B1", true},
    {"=A1-B1", true},
    {"=A1*B1", true},
    {"=A1/B1", true},
    {"=A1^B1", true},
    {"=A1&B1", true},
    {"=A1=B1", true},
    {"=A1<>B1", true},
    {"=A1<B1", true},
    {"=A1>B1", true},
    {"=A1<=B1", true},
    {"=A1>=B1", true},
    {"=-A1", true},
    {"=+A1", true},
    {"=A1%", true},
    {"=-A1^2", true},
    {"=--A1&\"\"", true},
    {"=A1", true},
    {"=\"1\"+A1", true},
    {"=A1*1E+308", true},
    {"=A1^0.5", true},
    {"=0^0+A1*0", true},
    {"=(-8)^(1/3)", true},
    {"=2^1024", true},
    {"=A1/0", true},
    {"=A1&1.5&(1/3)&0.1+0.2", true},
    {"=TRUE+A1", true},
    {"=A1&TRUE", true},
    {"=A1+B1*C1-A1/2", true},
    {"=(A1+B1)*(C1-1)", true},
    {"=A1=\"abc\"", true},
    {"=\"1\"&2=\"12\"", true},
    {"=#N/A+A1", true},
    {"=IF(A1,B1,C1)", true},
    {"=IF(A1,B1)", true},
    {"=IF(A1,,C1)", true},
    {"=IF(A1,B1,)", true},
    {"=IF(A1,B1,C1)+0", true},
    {"=IF(A1,B1,C1)&\"\"", true},
    {"=IF(A1>B1,A1-B1,B1-A1)", true},
    {"=IF(A1=B1,\"same\",A1&B1)", true},
    {"=IF(IF(A1,B1,C1),1,2)", true},
    {"=IF(A1,IF(B1,1,2),IF(C1,3,4))", true},
    {"=if(b1=\"abc\",1,0)", true},
    {"=IF(A1,A1/B1,B1/A1)*2", true},
    {"=IF(\"x\",1,2)", true},
    {"=IF(\"true\",1,2)", true},
    {"=IF(#DIV/0!,1,2)", true},
    {"=IF(A1,#NUM!,1)", true},
    {"=IF(A1<0,-A1,A1)^C1", true},
    {"=IF(C1>2,A1*C1,A1*C1*0.9)+C1", true},
    {"=IF(A1,B1,A1048576)", true},
    {"=Data!A1+B1", true},
    {"=IF(Data!A1>0,Data!B1,A1)", true},
    {"='Other Sheet'!A1&B1", true},
    {"=data!$A$5*A1", true},
    {"=Gone!A1+1", true},
    {"=IF(A1,Gone!A1,B1)", true},
    {"=ROUND(A1,2)", true},
    {"=ABS(A1)", true},
    {"=LEN(B1)", true},
    {"=ISBLANK(A1)", true},
    {"=AND(A1,B1)", true},
    {"=CONCAT(A1,B1)", true},
    {"=VALUE(B1)", true},
    {"=VLOOKUP(A1,Data!$C$1:$D$20,2,FALSE)", true},
    {"=VLOOKUP(B1,Data!$C$1:$D$20,2)", true},
    {"=VLOOKUP(A1,Data!$C$1:$D$20,C1,0)", true},
    {"=MATCH(B1,Data!$C$1:$C$20,0)", true},
    {"=ABS(A1048576)", true},
    // Left to the evaluator: ranges and arrays (an IF picking cell by cell), 3-D and
    // moving ranges, names, functions by form or streamed, sums of rectangles, a call
    // in an operator or over an operator.
    {"=IF(A1:B1>0,1,2)", false},
    {"=A1:B1+1", false},
    {"=IF({1,0},A1,B1)", false},
    {"=SUM(A1:B1)", false},
    {"=SUM(A1:B1)+IF(A1,1,2)", false},
    {"=Main:Data!A1+1", false},
    {"=IF(A1,SUM(Main:Data!A1),1)", false},
    {"=ROUND(A1,2)+1", false},
    {"=ROUND(A1/7,C1)", false},
    {"=TEXT(A1,\"0.00\")", false},
    {"=MAX(A1,B1,C1)", false},
    {"=VLOOKUP(A1,Data!C1:D20,2,0)", false},
    {"=IF(A1)", false},
    {"=IF(A1,1,2,3)", false},
    {"=IFERROR(A1/B1,0)", false},
    {"=ROUND(A1)", false},
    {"=SUMIF(A1:B1,\">0\")", false},
    {"=unknown_name+A1", false},
};

TEST(CompiledFormulas, AgreeWithTheEvaluator) {
  model::Workbook wb = book();
  const std::size_t rows = input_values().size() * input_values().size();
  // A context keeps what each tree compiled to: the trees outlive it.
  std::vector<model::Formula> formulas;
  for (const Case& c : kCases) formulas.push_back(model::Formula::parse(c.formula));
  for (const core::DateSystem system : {core::DateSystem::D1900, core::DateSystem::D1904}) {
    wb.date_system = system;
    std::uint64_t rng = 1;
    RecalcContext ctx(wb, {}, rng, 46000.25);
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
      const Case& c = kCases[i];
      SCOPED_TRACE(c.formula);
      ASSERT_NE(formulas[i].cached, nullptr);
      const formula::Expr& tree = *formulas[i].cached;
      std::size_t mismatches = 0;
      std::size_t wrong_roads = 0;
      for (std::uint32_t row = 0; row < rows; ++row) {
        const auto evaluator_at = [&] {
          auto ev = std::make_unique<Evaluator>(ctx, 0, row, 3);
          ev->depth = 1;
          ev->ref_dr = static_cast<std::int32_t>(row);
          return ev;
        };
        const auto compiled_ev = evaluator_at();
        const std::optional<Value> compiled = eval_compiled(*compiled_ev, tree);
        const auto plain_ev = evaluator_at();
        const Value expected = to_value(*plain_ev, eval_node(*plain_ev, tree));
        if (compiled.has_value() != c.compiles && ++wrong_roads == 1) {
          ADD_FAILURE() << "row " << row << (c.compiles ? ": left to the evaluator" : ": compiled");
        }
        if (compiled && !identical(*compiled, expected) && ++mismatches <= 3) {
          ADD_FAILURE() << "row " << row << ": compiled " << describe(*compiled) << ", evaluator "
                        << describe(expected);
        }
      }
    }
  }
}

// A reference to another sheet is found by name in each context, whatever the same tree
// found in an earlier one: after an insert moved the sheet, a rename gave its name to
// another, or the sheet went.
TEST(CompiledFormulas, OtherSheetsFoundAfresh) {
  const model::Formula program = model::Formula::parse("=Data!A1*2");
  const model::Formula call = model::Formula::parse("=ABS(Data!A1)");
  const model::Formula evaluated = model::Formula::parse("=SUM(Data!A1,Data!A1)");
  const model::Formula indirect = model::Formula::parse("=INDIRECT(\"Data!A1\")&INDIRECT(\"Spare!A1\")");
  model::Workbook wb;
  const auto put = [&](std::size_t sheet, double x) { wb.sheet_mut(sheet)->put_value(0, 0, Value::number(x)); };
  ASSERT_TRUE(wb.insert_sheet(1, "Data"));
  ASSERT_TRUE(wb.insert_sheet(2, "Spare"));
  put(0, 1);
  put(1, -5);
  put(2, 7);
  const auto results = [&] {
    std::uint64_t rng = 1;
    RecalcContext ctx(wb, {}, rng, 46000.25);
    std::string out;
    for (const model::Formula* f : {&program, &call, &evaluated, &indirect}) {
      Evaluator ev(ctx, 0, 0, 1);
      ev.depth = 1;
      const std::optional<Value> compiled = eval_compiled(ev, *f->cached);
      Evaluator plain(ctx, 0, 0, 1);
      plain.depth = 1;
      const Value expected = to_value(plain, eval_node(plain, *f->cached));
      if (compiled) {
        EXPECT_TRUE(identical(*compiled, expected)) << describe(*compiled) << " " << describe(expected);
      }
      out += describe(expected) + " ";
    }
    return out;
  };
  EXPECT_EQ(results(), "-10 5 -10 \"-57\" ");
  ASSERT_TRUE(wb.insert_sheet(1, "Front"));  // Data moves to 2
  put(1, 100);
  EXPECT_EQ(results(), "-10 5 -10 \"-57\" ");
  ASSERT_TRUE(wb.rename_sheet(2, "Old"));
  ASSERT_TRUE(wb.rename_sheet(3, "Data"));  // the spare sheet now bears the name
  EXPECT_EQ(results(), "14 7 14 #REF! ");
  ASSERT_TRUE(wb.remove_sheet(3));
  EXPECT_EQ(results(), "#REF! #REF! #REF! #REF! ");
  ASSERT_TRUE(wb.rename_sheet(1, "DATA"));
  EXPECT_EQ(results(), "200 100 200 #REF! ");
}

}  // namespace
}  // namespace tabulon::calc::compiled_test
