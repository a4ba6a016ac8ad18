/*
 * Feeds JSON solver parameters to the parser and checks either the exact refusal text or the model
 * that comes out. The two parser tests build a fresh two-sheet workbook per call and start from a
 * small valid parameter set, of which a case overrides only the keys it is about. Separate checks
 * cover the evolutionary options, the report list and the run limits, where the out-of-range
 * numbers tried here give a usable value instead of an error.
 */
#include "cmd/solver/solver_params.hpp"

#include <gtest/gtest.h>

#include "tabulon/model/formula.hpp"

namespace tabulon::engine::solver {
namespace {

// Sheet1 and Sheet2; B10 of each holds a formula, B5 too, B2:B300 constants.
model::Workbook book() {
  // A new workbook already has a first sheet, so inserting at index 1 puts Sheet2 behind it and
  // the loop can index sheets 0 and 1.
  model::Workbook b;
  (void)b.insert_sheet(1, "Sheet2");
  for (std::size_t s = 0; s < 2; ++s) {
    model::Sheet& sheet = model::sheet_make_mut(b.sheets[s]);
    // Rows and columns count from zero: (9, 1) is B10, (4, 2) is C5 and (1, 1) is B2. The refusal
    // cases depend on this layout: B2 fails as an objective because it holds a number, and C5
    // fails as a variable because it holds a formula.
    sheet.set_cell(9, 1, model::Cell::from_formula(model::Formula::parse("=SUM(B2:B4)")));
    sheet.set_cell(4, 2, model::Cell::from_formula(model::Formula::parse("=B2")));
    sheet.put_value(1, 1, core::Value::number(1));
  }
  return b;
}

JsonValue with(JsonValue extra) {
  JsonValue p = {{"objective", "B10"}, {"variables", "B2:B4"}};
  // A key in `extra` replaces the base value of the same name, so a case with only `variables`
  // still has B10 as its objective. with({}) gives the base set alone.
  for (auto& [k, v] : extra.items()) p[k] = v;
  return p;
}

// Returns an empty string when the parameters are accepted, so comparing with "" is the test for
// success.
std::string error_of(const JsonValue& params) {
  auto m = parse_params_in(book(), params);
  return m ? "" : m.error().text();
}

TEST(SolverParams, Refusals) {
  const std::string inv = "invalid parameters for `data.solver`: ";
  // The size cases sit just past a limit or add up to it: B2:B202 is 201 cells against 200, and
  // two constraints of 600 cells each make 1200 against 1000. The goal is quoted with its leading
  // space, so it is not trimmed, while "EA" is reported in lower case. A sheet that does not exist
  // gets the same message as an objective of several cells.
  const struct {
    JsonValue params;
    std::string message;
  } cases[] = {
      {with({{"objective", "B10,B10"}}), "The objective must be a single cell."},
      {with({{"objective", "B10:B11"}}), "The objective must be a single cell."},
      {with({{"objective", "B2"}}), "The objective cell must contain a formula."},
      {with({{"goal", " max"}}), inv + "unknown goal ` max` (max, min or value)"},
      {with({{"goal", "value"}}), inv + "goal `value` needs a number in `value`"},
      {with({{"method", "EA"}}), inv + "unknown method `ea` (grg, simplex or evolutionary)"},
      {with({{"variables", "B2:B202"}}), "Too many variable cells (at most 200)."},
      {with({{"variables", "A:A"}}), "Too many variable cells (at most 200)."},
      {with({{"variables", "x y"}}), "The variable cells must be a reference like B2:B4."},
      {with({{"variables", "Sheet2!B2"}}), "The variable cells must be on the objective cell's sheet."},
      {with({{"variables", "C5"}}), "Variable cells must hold constants, not formulas."},
      {with({{"constraints", "B5 <= 1"}}), inv + "`constraints` must be an array"},
      {with({{"constraints", {"B5 < 10"}}}), inv + "not a constraint: `B5 < 10`"},
      {with({{"constraints", {"C5 int"}}}), "Integer and binary constraints must be on variable cells."},
      {with({{"constraints", {"B2:B4 <= C1:C2"}}}),
       "The constraint's two sides must be the same size (or the right side one cell)."},
      {with({{"constraints", {"B2:B601 <= 1", "C2:C601 <= 1"}}}), "Too many constraints (at most 1000 cells)."},
      {with({{"constraints", {{{"lhs", "B2"}, {"op", "<"}, {"rhs", 1}}}}}), inv + "unknown constraint relation `<`"},
      {with({{"constraints", {{{"lhs", "B2"}, {"op", "<="}}}}}), inv + "missing the constraint's right side"},
      {with({{"constraints", {5}}}), inv + "a constraint is a string like \"B5 <= 10\" or {lhs, op, rhs}"},
      {with({{"objective", "Nope!B10"}}), "The objective must be a single cell."},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.params), c.message) << c.params.dump();

  JsonValue many = with({});
  many["constraints"] = JsonValue::array();
  // These 1001 one-cell constraints also cover more than 1000 cells, so the expected text shows
  // that the number of constraints is reported first.
  for (int i = 0; i < 1001; ++i) many["constraints"].push_back("B2 <= 1");
  EXPECT_EQ(error_of(many), "Too many constraints (at most 1000).");
  // Dropping one leaves exactly 1000 constraints over 1000 cells, which shows that both limits are
  // inclusive.
  many["constraints"].erase(many["constraints"].size() - 1);
  EXPECT_EQ(error_of(many), "");
}

TEST(SolverParams, AcceptedForms) {
  // The unqualified variables and constraints are taken on the objective's sheet, here Sheet2. The
  // workbook is a temporary that is gone after this statement, so the model must own all that the
  // checks below read.
  auto m = parse_params_in(book(), with({{"objective", "Sheet2!B10"}, {"goal", "value"}, {"value", "1,000"},
                                         {"variables", "B2:B4,B3"}, {"method", "Simplex LP"},
                                         {"constraints", {"B5 => 10", "B5 =< 10", "B5 = =C6", "B2int",
                                                          {{"lhs", "B3"}, {"op", "="}, {"rhs", 3}}}}}));
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->sheet, 1u);
  EXPECT_EQ(m->goal, SolverGoal::ValueOf);
  EXPECT_EQ(m->target, 1000);
  EXPECT_EQ(m->method, SolverMethod::Simplex);
  ASSERT_EQ(m->variables.size(), 3u);
  // Rows are zero-based, so 2 is B3. The second mention of B3 in "B2:B4,B3" is dropped, which
  // leaves three variables.
  EXPECT_EQ(m->variables[1].row, 2u);  // B2, B3, B4
  EXPECT_EQ(m->variables[2].row, 3u);
  ASSERT_EQ(m->constraints.size(), 5u);
  EXPECT_EQ(m->constraints[0].relation, ConstraintRelation::Ge);
  EXPECT_EQ(m->constraints[1].relation, ConstraintRelation::Le);
  EXPECT_EQ(m->constraints[2].relation, ConstraintRelation::Eq);
  // The extra "=" in "B5 = =C6" is stripped from the text, and the right side becomes a list of
  // cells instead of a number.
  EXPECT_EQ(m->constraints[2].rhs_text, "C6");
  EXPECT_TRUE(std::holds_alternative<std::vector<core::CellRef>>(m->constraints[2].rhs));
  EXPECT_EQ(m->constraints[3].relation, ConstraintRelation::Int);
  EXPECT_EQ(m->constraints[3].lhs_text, "B2");
  EXPECT_EQ(m->constraints[4].rhs_text, "3");

  for (const char* method : {"GRG-Nonlinear", "Evolutionary"}) {
    EXPECT_TRUE(parse_params_in(book(), with({{"method", method}}))) << method;
  }
  // D2:D201 is exactly 200 cells, the largest count allowed. The cells are empty, which is
  // accepted because only formulas are refused.
  EXPECT_TRUE(parse_params_in(book(), with({{"variables", "D2:D201"}})));

  // Nothing is refused here: 5 becomes 10, -3 becomes 0, 2 becomes 1, and text that is no number
  // leaves the convergence at 0.0001.
  EvolutionaryOptions o = parse_evolutionary_options(
      {{"populationSize", 5}, {"randomSeed", -3}, {"mutationRate", 2}, {"convergence", "abc"}});
  EXPECT_EQ(o.population_size, 10u);
  EXPECT_EQ(o.random_seed, 0u);
  EXPECT_EQ(o.mutation_rate, 1);
  EXPECT_EQ(o.convergence, 0.0001);
}

TEST(SolverParams, Reports) {
  auto r = parse_reports("data.solver", {{"reports", {"Answer", "answer", "limits"}}});
  // The outer check is for a parse error, the inner one for a list being present. "Answer" and
  // "answer" count as one report, and the order of first mention is kept.
  ASSERT_TRUE(r && *r);
  EXPECT_EQ(**r, (std::vector<SolverReportKind>{SolverReportKind::Answer, SolverReportKind::Limits}));
  EXPECT_EQ(parse_reports("data.solver", {{"reports", {"sensitivity"}}}).error().text(),
            "invalid parameters for `data.solver`: unknown report \"sensitivity\" (answer or limits)");
  EXPECT_EQ(parse_reports("data.solver", {{"reports", "answer"}}).error().text(),
            "invalid parameters for `data.solver`: `reports` must be an array of answer and limits");
  // Leaving out `reports` is a success that holds no list, which differs from an error.
  EXPECT_FALSE(*parse_reports("data.solver", JsonValue::object()));
}

TEST(SolverParams, RunOptionClamps) {
  // An evaluation limit below 1 falls back to 20000, a huge one is cut to 200000, and 77.9 is
  // truncated to 77. The optimality is given in percent and returned as a fraction held within 0
  // and 1, so 12.5 gives 0.125 and 150 gives 1. Numbers written as text are ignored here, unlike
  // the "1,000" accepted for `value`.
  const struct {
    JsonValue params;
    std::uint64_t evaluations;
    double optimality;
  } cases[] = {
      {JsonValue::object(), 20000, 0},
      {{{"maxEvaluations", 0.5}, {"integerOptimality", 150}}, 20000, 1},
      {{{"maxEvaluations", 1e9}, {"integerOptimality", -5}}, 200000, 0},
      {{{"maxEvaluations", 77.9}, {"integerOptimality", 12.5}}, 77, 0.125},
      {{{"maxEvaluations", "500"}, {"integerOptimality", "5"}}, 20000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_EQ(evaluation_limit_param(c.params), c.evaluations);
    EXPECT_DOUBLE_EQ(integer_optimality_param(c.params), c.optimality);
  }
}

}  // namespace
}  // namespace tabulon::engine::solver
