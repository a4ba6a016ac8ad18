// Evaluator behaviour that formula text cannot reach: trees deeper than the parser allows,
// literals it refuses, lambdas, and the trim-mode argument.
#include "eval/evaluator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "eval/operators.hpp"
#include "recalc/recalc_context.hpp"
#include "tabulon/formula/parser.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::CellError;
using core::Value;
using formula::Expr;
using testing::describe;

Expr ref(std::uint32_t row, std::uint32_t col, formula::SheetPrefix sheet = formula::NoSheet{}) {
  return Expr::ref({std::move(sheet), formula::CellArea{{row, col}}});
}

Expr parse(std::string_view text) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  EXPECT_TRUE(tree.has_value()) << text;
  return tree ? std::move(*tree) : Expr();
}

// A one-off evaluation over a small workbook.
class EvaluatorTest : public ::testing::Test {
 protected:
  EvaluatorTest() {
    model::Sheet& sheet = *workbook.sheet_mut(0);
    sheet.put_value(0, 0, Value::number(1));  // A1
    sheet.put_value(1, 0, Value::number(2));  // A2
    EXPECT_TRUE(workbook.insert_sheet(1, "Sheet2"));
  }
  std::string eval(const Expr& tree) { return describe(evaluate_in_context(workbook, 0, 0, 0, tree)); }

  model::Workbook workbook;
};

TEST_F(EvaluatorTest, NestingLimitIsExactly400Levels) {
  // The root counts one level and each parenthesis one more: 399 parentheses around a
  // literal put it at level 400, the last one allowed.
  const auto nested = [](int parens) {
    Expr e = Expr::number(7);
    for (int i = 0; i < parens; ++i) e = Expr::paren(std::move(e));
    return e;
  };
  EXPECT_EQ(eval(nested(399)), "7");
  EXPECT_EQ(eval(nested(400)), "#CALC!");
  // The error is the value of the sub-expression that crossed the limit and flows on.
  EXPECT_EQ(eval(Expr::binary(formula::BinaryOp::Add, Expr::number(1), nested(400))), "#CALC!");
  EXPECT_EQ(eval(Expr::binary(formula::BinaryOp::Add, Expr::number(1), nested(398))), "8");
}

TEST_F(EvaluatorTest, LongOperatorChainsUseOneLevel) {
  std::string text = "=1";
  for (int i = 0; i < 1000; ++i) text += "+1";
  EXPECT_EQ(eval(parse(text)), "1001");
  // Each right operand still sits one level below its chain: 398 parentheses fit.
  Expr e = Expr::number(1);
  for (int i = 0; i < 500; ++i) {
    Expr right = Expr::number(1);
    for (int p = 0; p < 398; ++p) right = Expr::paren(std::move(right));
    e = Expr::binary(formula::BinaryOp::Add, std::move(e), std::move(right));
  }
  EXPECT_EQ(eval(e), "501");
}

TEST_F(EvaluatorTest, LiteralsTheParserRefuses) {
  EXPECT_EQ(eval(Expr::number(std::numeric_limits<double>::infinity())), "#NUM!");
  EXPECT_EQ(eval(Expr::number(std::nan(""))), "#NUM!");
  std::vector<std::vector<Expr>> ragged;
  ragged.emplace_back();
  ragged.back().push_back(Expr::number(1));
  ragged.back().push_back(Expr::number(2));
  ragged.emplace_back();
  ragged.back().push_back(Expr::number(3));
  EXPECT_EQ(eval(Expr::array(std::move(ragged))), "#VALUE!");
  // An element that is a reference reads its cell; one of several areas gives #VALUE!.
  std::vector<std::vector<Expr>> refs(1);
  refs[0].push_back(ref(1, 0));
  refs[0].push_back(Expr::binary(formula::BinaryOp::Union, ref(0, 0), ref(1, 0)));
  EXPECT_EQ(eval(Expr::array(std::move(refs))), "{2,#VALUE!}");
}

TEST_F(EvaluatorTest, SpillReferenceOfWhatIsNotOneCell) {
  const auto spill = [](Expr operand) { return Expr::unary(formula::UnaryOp::Spill, std::move(operand)); };
  EXPECT_EQ(eval(spill(Expr::number(5))), "#REF!");
  EXPECT_EQ(eval(spill(parse("=1/0"))), "#DIV/0!");
  EXPECT_EQ(eval(spill(parse("=A1:A2"))), "#REF!");
  EXPECT_EQ(eval(spill(ref(0, 0))), "#REF!");  // A1 holds a plain value
}

TEST_F(EvaluatorTest, RangeOperatorAcrossSheets) {
  const Expr across = Expr::binary(formula::BinaryOp::Range, ref(0, 0, formula::SingleSheet{"Sheet1"}),
                                   ref(1, 1, formula::SingleSheet{"Sheet2"}));
  EXPECT_EQ(eval(across), "#VALUE!");
  const Expr same = Expr::binary(formula::BinaryOp::Range, ref(0, 0, formula::SingleSheet{"sheet1"}), ref(1, 0));
  EXPECT_EQ(eval(same), "{1;2}");
}

TEST_F(EvaluatorTest, LambdasApplyInTheirOwnScope) {
  // f = LAMBDA(x, x + a) made where a = 10, called where a = 20.
  auto fn = std::make_shared<Lambda>();
  fn->params = {"x"};
  fn->captured = {{"a", Value::number(10)}};
  fn->body = parse("=x+a");
  std::uint64_t rng = kOneOffRngState;
  RecalcContext ctx(workbook, {}, rng, 0.0);
  Evaluator ev(ctx, 0, 0, 0);
  ev.bindings = {{"A", Value::number(20)}, {"F", EvalResult::lambda(fn)}};

  std::vector<Expr> args;
  args.push_back(Expr::number(1));
  EXPECT_EQ(describe(to_value(ev, eval_node(ev, Expr::call("F", std::move(args))))), "11");
  std::vector<Expr> computed;
  computed.push_back(Expr::number(2));
  const Expr call = Expr::call_expr(Expr::name("f"), std::move(computed));
  EXPECT_EQ(describe(to_value(ev, eval_node(ev, call))), "12");
  EXPECT_EQ(describe(to_value(ev, eval_node(ev, Expr::call("F", {})))), "10");  // x omitted: Empty
  std::vector<Expr> two;
  two.push_back(Expr::number(1));
  two.push_back(Expr::number(2));
  EXPECT_EQ(describe(to_value(ev, eval_node(ev, Expr::call("F", std::move(two))))), "#VALUE!");
  EXPECT_EQ(ev.bindings.size(), 2u);  // restored after every call
  // A lambda where a value is needed, and a name bound to a number called like a function.
  EXPECT_EQ(describe(to_value(ev, eval_node(ev, Expr::name("F")))), "#CALC!");
  EXPECT_EQ(describe(to_value(ev, eval_node(ev, Expr::call("A", {})))), "#NAME?");
  // A registered function wins over a binding of the same name.
  ev.bindings.push_back({"ABS", EvalResult::lambda(fn)});
  std::vector<Expr> neg;
  neg.push_back(Expr::number(-3));
  EXPECT_EQ(describe(to_value(ev, eval_node(ev, Expr::call("ABS", std::move(neg))))), "3");
}

TEST_F(EvaluatorTest, TrimModeArgument) {
  std::uint64_t rng = kOneOffRngState;
  RecalcContext ctx(workbook, {}, rng, 0.0);
  Evaluator ev(ctx, 0, 0, 0);
  struct Case {
    const char* text;
    std::string expected;
  };
  const Case kCases[] = {{"0", "00"}, {"1", "10"}, {"2", "01"}, {"3", "11"}, {"\" 2 \"", "01"},
                         {"TRUE", "10"}, {"2.9", "01"}, {"{1,3}", "10"}, {"4", "#VALUE!"},
                         {"\"x\"", "#VALUE!"}, {"1/0", "#DIV/0!"}, {"-1", "#VALUE!"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::vector<Expr> args;
    args.push_back(Expr::missing());
    args.push_back(parse(c.text));
    const auto mode = trim_mode_arg(ev, args, 1);
    const std::string got = mode ? std::string{mode->first ? '1' : '0', mode->second ? '1' : '0'}
                                 : std::string(mode.error().text());
    EXPECT_EQ(got, c.expected);
  }
  std::vector<Expr> none;
  none.push_back(Expr::missing());
  EXPECT_EQ(trim_mode_arg(ev, none, 0), (std::pair{true, true}));
  EXPECT_EQ(trim_mode_arg(ev, none, 3), (std::pair{true, true}));
}

TEST_F(EvaluatorTest, TrimmingArraysKeepsEmptyTexts) {
  EvalResult array = Value::from_array(*core::Array::create(
      2, 3, {Value::text_from_str(""), Value(), Value::number(1), Value::text_from_str(""), Value(), Value()}));
  std::uint64_t rng = kOneOffRngState;
  RecalcContext ctx(workbook, {}, rng, 0.0);
  auto trimmed = trim_range(ctx, array, TrimFlags::from_mode(formula::TrimMode::All));
  ASSERT_TRUE(trimmed.has_value());
  EXPECT_EQ(describe(trimmed->as_value()), "{\"\",empty,1;\"\",empty,empty}");
  EXPECT_EQ(trim_range(ctx, Value(), TrimFlags::from_mode(formula::TrimMode::All)).error(), CellError::Calc);
  EXPECT_EQ(describe(trim_range(ctx, Value(), TrimFlags{})->as_value()), "empty");
  const EvalResult two_areas = EvalResult::refs({Area{}, Area{1, 1, 1, 1, 0}});
  EXPECT_EQ(trim_range(ctx, two_areas, TrimFlags{}).error(), CellError::Value);
}

}  // namespace
}  // namespace tabulon::calc
