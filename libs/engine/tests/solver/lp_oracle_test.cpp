// Random linear and integer programs built as sheet formulas, solved through the sheet and
// compared with the table data/lp_cases.txt (made by data/make_lp_cases.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "cmd/solver/simplex.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::solver {
namespace {

using Result = SolveOutcome::Result;

// Reads linear programs from a text table, lays each out as cells and formulas, has the solver
// work on those cells and checks its outcome against the table's status and optimum. load_cases
// fills the records with the help of split and numbers, and sheet_for turns a record into a
// document. The test then names variables, rows and objective by cell position, so it and
// sheet_for must keep the same layout.
struct LpCase {
  std::string line, kind, goal, status;
  std::vector<double> c, lower, upper;
  std::vector<std::pair<std::string, std::vector<double>>> rows;  // relation, rhs then coefficients
  std::vector<std::uint8_t> integer;
  double optimum = 0;
};

// Empty pieces are kept and the result has at least one entry: "a | b" split at " | " gives "a"
// and "b". The separator must not be empty, or the search would never move on.
std::vector<std::string> split(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(sep, at)) != std::string::npos; at = next + sep.size()) {
    out.push_back(text.substr(at, next - at));
  }
  out.push_back(text.substr(at));
  return out;
}

std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> out;
  for (std::string word; in >> word;) out.push_back(std::stod(word));  // takes "inf" and "-inf"
  return out;
}

// A file that cannot be opened gives an empty list, which the test's minimum of 50 cases turns
// into a failure.
std::vector<LpCase> load_cases() {
  std::ifstream in(std::filesystem::path(TABULON_TEST_DATA_DIR) / "tests" / "solver" / "data" / "lp_cases.txt");
  std::vector<LpCase> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const std::vector<std::string> f = split(line, " | ");
    if (f.size() != 10) continue;
    LpCase c{line, f[0], f[1], f[8]};
    c.c = numbers(f[3]);
    // A row is a relation word followed by numbers: "le 4 1 2" becomes le with 4 as its right side
    // and 1 and 2 as coefficients.
    for (const std::string& row : split(f[4], " ; ")) {
      std::istringstream rin(row);
      std::string rel;
      rin >> rel;
      std::string rest;
      std::getline(rin, rest);
      c.rows.emplace_back(rel, numbers(rest));
    }
    c.lower = numbers(f[5]);
    c.upper = numbers(f[6]);
    for (double v : numbers(f[7])) c.integer.push_back(v != 0 ? 1 : 0);
    // Read whatever the status is, so this field must hold a number even in a case without an
    // optimum.
    c.optimum = std::stod(f[9]);
    out.push_back(std::move(c));
  }
  return out;
}

// Variables in column A from row 1; objective coefficients in column B, row i's in the column
// after; the objective and each row's left side are SUMPRODUCTs in row 30.
Document sheet_for(const LpCase& c) {
  const std::size_t n = c.c.size();
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  const std::string vars = "$A$1:$A$" + std::to_string(n);
  // k = 0 is the objective in column B and k = 1 the first row in column C, hence k - 1 when
  // indexing the rows. Coefficients start at index 1, after the right side.
  for (std::size_t k = 0; k <= c.rows.size(); ++k) {
    const auto col = static_cast<std::uint32_t>(1 + k);
    for (std::size_t i = 0; i < n; ++i) {
      const double a = k == 0 ? c.c[i] : c.rows[k - 1].second[1 + i];
      sheet.put_value(static_cast<std::uint32_t>(i), col, core::Value::number(a));
    }
    const std::string letters = core::column_letters(col);
    // With two variables the objective becomes =SUMPRODUCT($A$1:$A$2,B1:B2).
    const std::string text = "=SUMPRODUCT(" + vars + "," + letters + "1:" + letters + std::to_string(n) + ")";
    // Index 29 is row 30, so at most 29 variables fit above the formulas.
    sheet.set_cell(29, col, model::Cell::from_formula(model::Formula::parse(text)));
  }
  for (std::size_t i = 0; i < n; ++i) sheet.put_value(static_cast<std::uint32_t>(i), 0, core::Value::number(0));
  return Document(std::move(book), std::nullopt, "Book1");
}

TEST(LinearOracle, MatchesTheReferenceTable) {
  const std::vector<LpCase> cases = load_cases();
  ASSERT_GE(cases.size(), 50u);
  for (const LpCase& c : cases) {
    SCOPED_TRACE(c.line);
    const Document doc = sheet_for(c);
    std::vector<ConstraintRow> rows;
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      const std::string& rel = c.rows[k].first;
      // Row k's formula is in column 2 + k, because columns 0 and 1 hold the variables and the
      // objective.
      rows.push_back({{29, static_cast<std::uint32_t>(2 + k)}, c.rows[k].second[0], false, {},
                      rel == "le" ? RowRelation::Le : rel == "ge" ? RowRelation::Ge : RowRelation::Eq});
    }
    std::vector<core::CellRef> vars;
    for (std::size_t i = 0; i < c.c.size(); ++i) vars.push_back({static_cast<std::uint32_t>(i), 0});
    SolverContext ctx{WhatIfSnapshot::from_document(doc), vars, rows, 0, core::CellRef{29, 1}};
    const std::vector<double> start(c.c.size(), 0.0);
    const SolveOutcome o = solve(ctx, c.goal == "max" ? SolverGoal::Max : SolverGoal::Min, 0, SolverMethod::Simplex,
                                 start, c.lower, c.upper, c.integer, 0);
    // Sums of products with fixed coefficients are linear, so this must hold whatever the status.
    EXPECT_FALSE(o.not_linear);
    if (c.status == "optimal") {
      ASSERT_EQ(o.result, Result::Solved);
      EXPECT_TRUE(o.completed);
      double value = 0;
      // The objective is worked out again from the returned point. The point itself is not
      // compared, since several points can share the same optimum.
      for (std::size_t i = 0; i < c.c.size(); ++i) value += c.c[i] * o.point[i];
      // The tolerance grows with the optimum: 2000 allows 2e-4, while anything up to 1 in size
      // allows 1e-7.
      EXPECT_NEAR(value, c.optimum, 1e-7 * std::max(1.0, std::fabs(c.optimum)));
      for (std::size_t i = 0; i < c.c.size(); ++i) {
        if (c.integer[i] != 0) {
          // Integer variables must be exactly whole, with no tolerance.
          EXPECT_EQ(o.point[i], std::round(o.point[i]));
        }
      }
    } else if (c.status == "infeasible") {
      EXPECT_EQ(o.result, Result::Infeasible);
    } else {
      // Any status other than the two named above is taken as unbounded.
      EXPECT_EQ(o.result, Result::Unbounded);
    }
  }
}

}  // namespace
}  // namespace tabulon::engine::solver
