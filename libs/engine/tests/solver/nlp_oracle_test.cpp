// Smooth nonlinear models built as sheet formulas, solved by GRG Nonlinear through the sheet
// and compared with the local optima of data/nlp_cases.txt (made by data/make_lp_cases.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cmd/solver/simplex.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::solver {
namespace {

using Result = SolveOutcome::Result;

// The strings come first so that load_nlp_cases can fill them by position. `line` keeps the raw
// text for SCOPED_TRACE, which makes a failure name its case. `start`, `lower` and `upper` are
// indexed up to `n` by the test, so a data line must give at least that many starting numbers.
struct NlpCase {
  std::string line, goal, objective, status;
  std::size_t n = 0;
  std::vector<std::tuple<std::string, double, std::string>> rows;  // relation, rhs, formula
  std::vector<double> start, lower, upper;
  double optimum = 0;
};

// Cuts at each separator and keeps empty pieces, so field positions stay fixed. The tail after the
// last separator is pushed too, which means even an empty text gives one element.
std::vector<std::string> split_fields(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(sep, at)) != std::string::npos; at = next + sep.size()) {
    out.push_back(text.substr(at, next - at));
  }
  out.push_back(text.substr(at));
  return out;
}

// Each word goes through std::stod because it also accepts "inf" and "-inf", which reading a
// double straight from the stream does not.
std::vector<double> numbers_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> out;
  for (std::string word; in >> word;) out.push_back(std::stod(word));
  return out;
}

// "x1" .. "xn" become the variable cells A1 .. An.
std::string cell_formula(std::string text, std::size_t n) {
  for (std::size_t i = n; i >= 1; --i) {
    const std::string from = "x" + std::to_string(i);
    // The replacement starts with a capital A and holds no "x", so the search runs out of matches
    // and the loop ends.
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), "A" + std::to_string(i));
  }
  return "=" + text;
}

std::vector<NlpCase> load_nlp_cases() {
  std::ifstream in(std::filesystem::path(TABULON_TEST_DATA_DIR) / "tests" / "solver" / "data" / "nlp_cases.txt");
  std::vector<NlpCase> out;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = split_fields(line, " | ");
    // Lines without exactly ten fields, such as blank ones, are skipped silently. The test
    // therefore checks how many cases were loaded.
    if (f.size() != 10) continue;
    NlpCase c{line, f[1], f[3], f[8]};
    c.n = std::stoul(f[2]);
    if (f[4] != "-") {
      for (const std::string& row : split_fields(f[4], " ; ")) {
        // A row reads as relation, right side and formula, split at single spaces, so the formula
        // itself has to be written without spaces.
        const std::vector<std::string> w = split_fields(row, " ");
        c.rows.emplace_back(w[0], std::stod(w[1]), w[2]);
      }
    }
    c.start = numbers_of(f[5]);
    c.lower = numbers_of(f[6]);
    c.upper = numbers_of(f[7]);
    c.optimum = std::stod(f[9]);
    out.push_back(std::move(c));
  }
  return out;
}

TEST(NonlinearOracle, ReachesTheReferenceOptima) {
  const std::vector<NlpCase> cases = load_nlp_cases();
  // A file that cannot be opened gives an empty list, and the loop below would then pass without
  // having checked anything.
  ASSERT_GE(cases.size(), 30u);
  for (const NlpCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Variables in A1:An, the objective in B1, row k's left side in C(k+1).
    model::Workbook book;
    model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
    for (std::size_t i = 0; i < c.n; ++i) sheet.put_value(static_cast<std::uint32_t>(i), 0, core::Value::number(c.start[i]));
    sheet.set_cell(0, 1, model::Cell::from_formula(model::Formula::parse(cell_formula(c.objective, c.n))));
    std::vector<ConstraintRow> rows;
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      const auto& [rel, rhs, text] = c.rows[k];
      const auto row = static_cast<std::uint32_t>(k);
      sheet.set_cell(row, 2, model::Cell::from_formula(model::Formula::parse(cell_formula(text, c.n))));
      // A relation other than "le" or "ge" is taken as an equality.
      rows.push_back({{row, 2}, rhs, false, {}, rel == "le" ? RowRelation::Le : rel == "ge" ? RowRelation::Ge : RowRelation::Eq});
    }
    const Document doc(std::move(book), std::nullopt, "Book1");
    std::vector<core::CellRef> vars;
    for (std::size_t i = 0; i < c.n; ++i) vars.push_back({static_cast<std::uint32_t>(i), 0});
    SolverContext ctx{WhatIfSnapshot::from_document(doc), vars, rows, 0, core::CellRef{0, 1}, 0, 200000};
    const SolveOutcome o = solve(ctx, c.goal == "max" ? SolverGoal::Max : SolverGoal::Min, 0, SolverMethod::Grg,
                                 c.start, c.lower, c.upper, std::vector<std::uint8_t>(c.n, 0), 0);
    // An infeasible case has no point to compare, so it leaves the loop body before the checks on
    // the solution.
    if (c.status == "infeasible") {
      EXPECT_EQ(o.result, Result::Infeasible);
      continue;
    }
    ASSERT_EQ(o.result, Result::Solved);
    EXPECT_TRUE(o.completed);
    const std::optional<double> value = objective_at_point(ctx, o.point);
    ASSERT_TRUE(value);
    // The tolerance is relative for large optima and absolute for small ones: an optimum of 250
    // allows 0.0025, one of 0.01 allows 0.00001.
    EXPECT_NEAR(*value, c.optimum, 1e-5 * std::max(1.0, std::fabs(c.optimum)));
  }
}

}  // namespace
}  // namespace tabulon::engine::solver
