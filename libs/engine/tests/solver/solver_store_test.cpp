/*
 * Saves solver models as hidden defined names in a workbook and reads them back as JSON
 * parameters. The round trip runs from parameters through the parser to a model, then into names,
 * and back through the parser again, so what loading produces must be something the parser
 * accepts. Other tests write the names by hand, to show what loading tolerates, or turn a model
 * directly into parameters.
 */
#include "cmd/solver/solver_store.hpp"

#include <gtest/gtest.h>

#include "cmd/solver/solver_params.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::solver {
namespace {

// The formula in B10 is needed because the parser refuses an objective cell without one.
model::Workbook stored_book(const char* first_sheet = "Sheet1") {
  model::Workbook b;
  EXPECT_TRUE(b.rename_sheet(0, first_sheet));
  model::Sheet& sheet = model::sheet_make_mut(b.sheets[0]);
  sheet.set_cell(9, 1, model::Cell::from_formula(model::Formula::parse("=SUM(B2:B4)")));
  return b;
}

// On a parse error the test is marked as failed but goes on with an empty model, so later checks
// may fail as a consequence.
SolverModel parsed(const model::Workbook& b, const JsonValue& params) {
  auto m = parse_params_in(b, params);
  EXPECT_TRUE(m) << m.error().text();
  return m ? *m : SolverModel{};
}

// Looks the name up in the scope of sheet 0, where save_model puts the names.
std::optional<std::string> name(const model::Workbook& b, std::string_view n) { return named_text(b.names, 0, n); }

TEST(SolverStore, SavesOneSetAndRoundTrips) {
  model::Workbook b = stored_book("My Sheet");
  // The blank piece in "B2:B4, ,D1" is skipped. Both the sheet name with a space and the four
  // kinds of constraint matter to the names checked below.
  const JsonValue params = {{"objective", "B10"}, {"goal", "value"}, {"value", 7.5}, {"variables", "B2:B4, ,D1"},
                            {"method", "evolutionary"}, {"populationSize", 40}, {"convergence", 0.5},
                            {"constraints", {"B2 int", "B2:B4 >= C2:C4", "B3 <= 10", "B4 bin"}}};
  save_model(b, parsed(b, params));
  EXPECT_EQ(name(b, "solver_opt"), "'My Sheet'!$B$10");
  EXPECT_EQ(name(b, "solver_typ"), "3");
  EXPECT_EQ(name(b, "solver_val"), "7.5");
  EXPECT_EQ(name(b, "solver_adj"), "'My Sheet'!$B$2:$B$4,'My Sheet'!$D$1");
  // An integer constraint has no right side of its own, so the word "integer", in quotes, is
  // stored in its place.
  EXPECT_EQ(name(b, "solver_rel1"), "4");
  EXPECT_EQ(name(b, "solver_rhs1"), "\"integer\"");
  EXPECT_EQ(name(b, "solver_rhs2"), "'My Sheet'!$C$2:$C$4");
  EXPECT_EQ(name(b, "solver_ssz"), "40");
  EXPECT_TRUE(std::ranges::all_of(b.names, [](const model::DefinedName& d) { return d.hidden && d.scope == 0u; }));

  const auto loaded = load_model(b, 0);
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)["objective"], "B10");
  EXPECT_EQ((*loaded)["constraints"], JsonValue({"B2 int", "B2:B4 >= C2:C4", "B3 <= 10", "B4 bin"}));
  // Compares parsed models instead of JSON, since the two parameter sets may spell the same model
  // differently.
  SolverModel again = parsed(b, *loaded);
  SolverModel first = parsed(b, params);
  EXPECT_EQ(again.goal, first.goal);
  EXPECT_EQ(again.target, first.target);
  EXPECT_EQ(again.variables, first.variables);
  EXPECT_EQ(again.constraints.size(), first.constraints.size());
  EXPECT_EQ(again.evolutionary.population_size, 40u);
  EXPECT_EQ(again.evolutionary.convergence, 0.0001);  // not stored

  // A second, smaller Max model replaces the whole set.
  save_model(b, parsed(b, {{"objective", "B10"}, {"variables", "B2"}, {"constraints", {"B2 <= 3"}}}));
  EXPECT_EQ(name(b, "solver_typ"), "1");
  EXPECT_EQ(name(b, "solver_val"), "0");
  // The first set had four constraints and this one has a single one, so the names numbered 2 and
  // up must be removed, as must the population size.
  EXPECT_EQ(name(b, "solver_lhs2"), std::nullopt);
  EXPECT_EQ(name(b, "solver_ssz"), std::nullopt);
  EXPECT_EQ(std::ranges::count_if(b.names, [](const auto& d) { return d.name == "solver_opt"; }), 1);
}

TEST(SolverStore, LoadingIsLenient) {
  // Writes the names straight into the workbook, scoped to sheet 0 and hidden, so that sets
  // save_model would not write can be tried.
  const auto load_with = [](std::vector<std::pair<std::string, std::string>> names) {
    model::Workbook b = stored_book();
    for (auto& [n, f] : names) b.names.push_back({n, 0, f, "", true});
    return load_model(b, 0);
  };
  EXPECT_FALSE(load_with({{"solver_typ", "1"}}));
  // The count of 5000 is far above the entries present. Entry 2 has an unknown relation and no
  // right side and is skipped, as are the gaps up to entry 1000, which is still read. Relation 5
  // needs no right side.
  const auto many = load_with({{"solver_opt", "Sheet1!$B$10"}, {"solver_num", "5000"}, {"solver_lhs1", "$B$2"},
                               {"solver_rel1", "1"}, {"solver_rhs1", "$C$5"}, {"solver_lhs2", "B3"},
                               {"solver_rel2", "12"}, {"solver_lhs3", "B4"}, {"solver_rel3", "3"},
                               {"solver_rhs3", "10%"}, {"solver_lhs1000", "B5"}, {"solver_rel1000", "5"}});
  ASSERT_TRUE(many);
  EXPECT_EQ((*many)["constraints"], JsonValue({"B2 <= C5", "B4 >= 10%", "B5 bin"}));
  EXPECT_EQ((*many)["goal"], "max");
  EXPECT_EQ((*many)["method"], "grg");
  EXPECT_EQ((*many)["nonNegative"], true);
  // A negative count means no constraints, even though entry 1 is complete.
  const auto none = load_with({{"solver_opt", "B10"}, {"solver_num", "-5"}, {"solver_lhs1", "B2"}, {"solver_rel1", "1"}});
  EXPECT_TRUE((*none)["constraints"].empty());

  EXPECT_EQ(unqualify_refs("Sheet1!$B$2:$B$4,'My Sheet'!$C$3"), "B2:B4,C3");
  // A whole column is written out with its first and last row.
  EXPECT_EQ(qualify_refs("Sheet1", "A:A"), "Sheet1!$A$1:$A$1048576");
  // Very small and very large numbers are written in plain digits, without an exponent.
  EXPECT_EQ(number_text(0.0000001), "0.0000001");
  EXPECT_EQ(number_text(1e21), "1000000000000000000000");
}

TEST(SolverStore, ParameterForm) {
  for (const auto& [sheet, objective] : std::vector<std::pair<const char*, const char*>>{
           {"Sheet1", "Sheet1!B10"}, {"My Sheet", "'My Sheet'!B10"}}) {
    model::Workbook b = stored_book(sheet);
    // Here the objective keeps its sheet name, while load_model returns a bare "B10". A constraint
    // given as an object comes back in the string form.
    const JsonValue p = model_to_params(
        b, parsed(b, {{"objective", "B10"}, {"variables", "B2"},
                      {"constraints", {{{"lhs", "B2"}, {"op", ">="}, {"rhs", 1}}}}}));
    EXPECT_EQ(p["objective"], objective);
    EXPECT_EQ(p["constraints"], JsonValue({"B2 >= 1"}));
    EXPECT_FALSE(p.contains("populationSize"));
  }
}

}  // namespace
}  // namespace tabulon::engine::solver
