// What the analysis scripts cannot show: the reports against numbers computed independently
// (the checked-in table of tests/data/analysis, made by gen_analysis_oracles.py), and the
// style step of the report's edit.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "cmd/analysis/analysis_tools.hpp"
#include "edit_support.hpp"

namespace tabulon::engine {
namespace {

using namespace edit_testing;

// The file is read and parsed on the first call and kept in a function-local static, so later
// tests share one table. It is handed out as const because a change by one test would reach the
// others.
const JsonValue& oracles() {
  static const JsonValue table = [] {
    std::ifstream in(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/analysis/analysis_oracles.json");
    std::stringstream text;
    text << in.rdbuf();
    return JsonValue::parse(text.str());
  }();
  return table;
}

// Columns of numbers as the rows range.setValues takes.
JsonValue rows_of(const std::vector<std::vector<double>>& columns) {
  // Columns may differ in length, but the rows must form a rectangle, so the short ones are padded
  // with null: {1, 2, 3} and {4} become [1, 4], [2, null], [3, null].
  std::size_t longest = 0;
  for (const auto& c : columns) longest = std::max(longest, c.size());
  JsonValue rows = JsonValue::array();
  for (std::size_t i = 0; i < longest; ++i) {
    JsonValue row = JsonValue::array();
    for (const auto& c : columns) row.push_back(i < c.size() ? JsonValue(c[i]) : JsonValue(nullptr));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<double> numbers(const JsonValue& list) { return list.get<std::vector<double>>(); }

// The report lands on a new sheet, the second one; (row, col) are offsets in it.
struct Report {
  // A reference, not a copy: the engine that holds the sheet has to outlive the Report, which is
  // why the tests keep both in the same scope.
  const model::Sheet& sheet;
  core::Value at(std::uint32_t row, std::uint32_t col) const { return sheet.value_at(row, col); }
};

// Reports agree to 1e-9 relative, the confidence bounds included (the table's t quantiles
// are polished on the tail, since the reference library's own quantile is not that close).
constexpr double kAgreement = 1e-9;

// `scale`: the size the error is measured against, when not the value itself (a bound
// b - t * se is measured against |b| + |t * se|).
void expect_close(const core::Value& got, const JsonValue& want, const std::string& what,
                  double tolerance = kAgreement, double scale = 0) {
  // A null in the table means there is no reference number for this figure, so the cell goes
  // unchecked. Callers that expect something definite in its place must test for null themselves,
  // as the smoothing test does.
  if (want.is_null()) return;
  // A failed ASSERT leaves this helper but not the calling test, so the remaining cells of the
  // report are still compared.
  ASSERT_TRUE(got.is_number()) << what << " is " << got.to_display_text();
  const double expected = want.get<double>();
  // The allowed error grows with the larger of |expected| and scale: for 200 it is 2e-7. With the
  // default scale of 0, an expected 0 must be met exactly. A NaN result fails, since comparisons
  // with NaN are false.
  EXPECT_LE(std::abs(got.as_number() - expected), tolerance * std::max(std::abs(expected), scale)) << what << ": " << got.as_number()
                                                                              << " against " << expected;
}

// Writes the columns from A1 of the first sheet, runs the tool and returns the sheet at index 1.
// That index is right only for an engine that starts with one sheet, so callers make a new engine
// for each run. `params` is taken by value because outputTo is added to it. The checks are EXPECT,
// since ASSERT cannot be used in a function that returns a value.
Report run_on_new_sheet(Engine& engine, const std::vector<std::vector<double>>& columns, JsonValue params) {
  JsonValue values{{"range", "A1"}, {"values", rows_of(columns)}};
  EXPECT_TRUE(engine.run("range.setValues", values).has_value());
  params["outputTo"] = "newSheet";
  auto done = engine.run("data.analysisToolPak", params);
  EXPECT_TRUE(done.has_value()) << (done ? "" : done.error());
  return Report{sheet_of(engine, 1)};
}

TEST(AnalysisOracles, RegressionAgreesWithAnIndependentFit) {
  const JsonValue& cases = oracles()["regression"];
  // A minimum number of cases, because an empty list would let the loop below pass without
  // comparing anything.
  ASSERT_GE(cases.size(), 10u);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const JsonValue& one = cases[c];
    SCOPED_TRACE("regression case " + std::to_string(c));
    Engine engine = engine_with_book();
    // y goes to column A and the predictors to B onwards, without a header row, so the ranges
    // start at row 1.
    std::vector<std::vector<double>> columns{numbers(one["y"])};
    for (const JsonValue& x : one["x"]) columns.push_back(numbers(x));
    const std::size_t n = columns[0].size();
    const std::size_t k = columns.size() - 1;
    const std::string last = std::to_string(n);
    // Works for one-letter columns, which means at most 25 predictors: k = 1 gives B, k = 3 gives
    // D and k = 25 gives Z.
    const std::string x_end = std::string(1, static_cast<char>('B' + k - 1));
    JsonValue params{{"tool", "regression"},
                     {"inputY", "A1:A" + last},
                     {"inputX", "B1:" + x_end + last},
                     {"constantZero", one["constantZero"]},
                     {"residuals", true}};
    const Report r = run_on_new_sheet(engine, columns, params);
    const JsonValue& e = one["expect"];
    expect_close(r.at(4, 1), e["rSquare"], "R Square");
    expect_close(r.at(5, 1), e["adjustedRSquare"], "Adjusted R Square");
    expect_close(r.at(6, 1), e["standardError"], "Standard Error");
    expect_close(r.at(11, 2), e["ssr"], "SS regression");
    expect_close(r.at(12, 2), e["sse"], "SS residual");
    expect_close(r.at(11, 4), e["f"], "F");
    expect_close(r.at(11, 5), e["significanceF"], "Significance F");
    // The bound is inclusive because there are k + 1 coefficient rows, the constant and one for
    // each predictor; they are read from row 16 even when constantZero is set.
    for (std::uint32_t i = 0; i <= k; ++i) {
      const std::string row = " of coefficient " + std::to_string(i);
      expect_close(r.at(16 + i, 1), e["coefficients"][i], "value" + row);
      expect_close(r.at(16 + i, 2), e["standardErrors"][i], "standard error" + row);
      expect_close(r.at(16 + i, 3), e["t"][i], "t" + row);
      expect_close(r.at(16 + i, 4), e["p"][i], "P-value" + row);
      // Checked here as well as in expect_close, because get<double>() below needs a number. A
      // bound near zero is the difference of two larger numbers and loses relative precision. With
      // b = 5 and a bound of 0.001 the scale is 5 + 4.999, which allows an error of about 1e-8
      // instead of 1e-12.
      if (!e["lower95"][i].is_null()) {
        const double b = e["coefficients"][i].get<double>();
        const double bound = e["lower95"][i].get<double>();
        expect_close(r.at(16 + i, 5), e["lower95"][i], "Lower 95%" + row, kAgreement,
                     std::abs(b) + std::abs(b - bound));
      }
    }
    // The residual block moves down with the number of coefficients: for k = 2 they end at row 18,
    // r0 is 22 and the first prediction is at row 25.
    const auto r0 = static_cast<std::uint32_t>(k + 20);
    for (std::uint32_t i = 0; i < n; ++i) expect_close(r.at(r0 + 3 + i, 1), e["predicted"][i], "predicted");
  }
}

TEST(AnalysisOracles, DescriptiveStatisticsAgreeWithAnIndependentSummary) {
  const JsonValue& cases = oracles()["descriptive"];
  ASSERT_GE(cases.size(), 10u);
  // The order is that of the report: entry i is at row 2 + i, from the mean at row 2 to the count
  // at row 14. The empty name holds the place of a row that is not compared; removing it would
  // shift the later names onto wrong rows.
  const char* const kRows[] = {"mean",     "standardError", "median",  "",        "standardDeviation",
                               "variance", "kurtosis",      "skewness", "range",  "minimum",
                               "maximum",  "sum",           "count"};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE("descriptive case " + std::to_string(c));
    Engine engine = engine_with_book();
    const std::vector<double> values = numbers(cases[c]["values"]);
    const JsonValue params{{"tool", "descriptive"},
                           {"range", "A1:A" + std::to_string(values.size())},
                           {"confidence", 95}};
    const Report r = run_on_new_sheet(engine, {values}, params);
    const JsonValue& e = cases[c]["expect"];
    for (std::uint32_t i = 0; i < std::size(kRows); ++i) {
      if (*kRows[i] != '\0') expect_close(r.at(2 + i, 1), e[kRows[i]], kRows[i]);
    }
    expect_close(r.at(15, 1), e["confidence95"], "confidence level");
  }
}

TEST(AnalysisOracles, AnovaAgreesWithAnIndependentOneWayTest) {
  const JsonValue& cases = oracles()["anova"];
  ASSERT_GE(cases.size(), 10u);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE("anova case " + std::to_string(c));
    Engine engine = engine_with_book();
    std::vector<std::vector<double>> groups;
    std::size_t longest = 0;
    for (const JsonValue& g : cases[c]["groups"]) {
      groups.push_back(numbers(g));
      longest = std::max(longest, groups.back().size());
    }
    // The range reaches down to the longest group, and shorter groups end in blank cells that must
    // not count as values. Three groups of at most 7 numbers give C7. One letter is enough for up
    // to 26 groups.
    const std::string corner = std::string(1, static_cast<char>('A' + groups.size() - 1)) + std::to_string(longest);
    const Report r = run_on_new_sheet(engine, groups, JsonValue{{"tool", "anovaSingle"}, {"range", "A1:" + corner}});
    const JsonValue& e = cases[c]["expect"];
    // Group rows start at 4, and the variance table below them shifts with the number of groups:
    // with 3 groups they fill rows 4 to 6, "between" is at row 11 and "within" at row 12.
    const auto a = static_cast<std::uint32_t>(groups.size());
    for (std::uint32_t g = 0; g < a; ++g) expect_close(r.at(4 + g, 4), e["variances"][g], "group variance");
    expect_close(r.at(a + 8, 1), e["ssb"], "SS between");
    expect_close(r.at(a + 9, 1), e["ssw"], "SS within");
    expect_close(r.at(a + 8, 4), e["f"], "F");
    expect_close(r.at(a + 8, 5), e["p"], "P-value");
    expect_close(r.at(a + 8, 6), e["fCrit"], "F crit");
  }
}

std::string column_letters(std::size_t index) {
  std::string out;
  // Column letters have no zero digit, hence the n - 1 in both the remainder and the quotient.
  // Index 25 gives Z and stops; index 26 gives n = 27, first A, then n = 1 and another A, so AA.
  for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

TEST(AnalysisOracles, HistogramCountsAgreeWithAnIndependentCount) {
  const JsonValue& cases = oracles()["histogram"];
  ASSERT_GE(cases.size(), 10u);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE("histogram case " + std::to_string(c));
    Engine engine = engine_with_book();
    const std::vector<double> values = numbers(cases[c]["values"]);
    JsonValue params{{"tool", "histogram"}, {"range", "A1:A" + std::to_string(values.size())}};
    std::vector<std::vector<double>> columns{values};
    // Without bins in the case the parameter is left out, so the boundaries the tool picks itself
    // are tested against the table too.
    if (!cases[c]["bins"].is_null()) {
      columns.push_back(numbers(cases[c]["bins"]));
      params["bins"] = "B1:B" + std::to_string(columns[1].size());
    }
    const Report r = run_on_new_sheet(engine, columns, params);
    const JsonValue& bounds = cases[c]["expect"]["bounds"];
    const JsonValue& counts = cases[c]["expect"]["counts"];
    // There is one more count than boundaries, for the values above the last one. With 3
    // boundaries the counts fill rows 1 to 4, and row 4 is labelled "More".
    ASSERT_EQ(counts.size(), bounds.size() + 1);
    for (std::uint32_t i = 0; i < counts.size(); ++i) {
      if (i < bounds.size()) expect_close(r.at(i + 1, 0), bounds[i], "boundary " + std::to_string(i));
      // Counts are whole numbers that a double holds exactly, so they are compared without a
      // tolerance.
      EXPECT_EQ(r.at(i + 1, 1), core::Value::number(counts[i].get<double>())) << "count " << i;
    }
    EXPECT_EQ(r.at(static_cast<std::uint32_t>(counts.size()), 0), core::Value::text_from_str("More"));
  }
}

TEST(AnalysisOracles, TwoSampleTestsAgreeWithAnIndependentTest) {
  const JsonValue& cases = oracles()["twoSample"];
  ASSERT_GE(cases.size(), 16u);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const JsonValue& one = cases[c];
    const std::string tool = one["tool"].get<std::string>();
    SCOPED_TRACE(tool + " case " + std::to_string(c));
    Engine engine = engine_with_book();
    const std::vector<double> x1 = numbers(one["x1"]), x2 = numbers(one["x2"]);
    const JsonValue params{{"tool", tool},
                           {"range1", "A1:A" + std::to_string(x1.size())},
                           {"range2", "B1:B" + std::to_string(x2.size())},
                           {"alpha", one["alpha"]},
                           {"hypothesizedDifference", one["h"]}};
    const Report r = run_on_new_sheet(engine, {x1, x2}, params);
    const JsonValue& e = one["expect"];
    expect_close(r.at(3, 1), e["mean1"], "mean 1");
    expect_close(r.at(3, 2), e["mean2"], "mean 2");
    expect_close(r.at(4, 1), e["var1"], "variance 1");
    expect_close(r.at(4, 2), e["var2"], "variance 2");
    // The F-test report has its own rows from 7 on and no t figures, so the case ends here before
    // the t-test rows are read.
    if (tool == "fTest") {
      expect_close(r.at(7, 1), e["f"], "F");
      expect_close(r.at(8, 1), e["p"], "P");
      expect_close(r.at(9, 1), e["fCrit"], "F critical");
      continue;
    }
    // The paired and equal-variance reports have an extra figure at row 6, so their degrees of
    // freedom are one row lower than in the unequal-variance report. The five rows after it are
    // counted from df_row for that reason.
    const std::uint32_t df_row = tool == "tTestUnequal" ? 7 : 8;
    if (tool == "tTestPaired") expect_close(r.at(6, 1), e["pearson"], "Pearson correlation");
    if (tool == "tTestEqual") expect_close(r.at(6, 1), e["pooled"], "pooled variance");
    EXPECT_EQ(r.at(df_row, 1), core::Value::number(e["df"].get<double>())) << "df";
    expect_close(r.at(df_row + 1, 1), e["t"], "t");
    expect_close(r.at(df_row + 2, 1), e["pOneTail"], "P one-tail");
    expect_close(r.at(df_row + 3, 1), e["tCritOneTail"], "t critical one-tail");
    expect_close(r.at(df_row + 4, 1), e["pTwoTail"], "P two-tail");
    expect_close(r.at(df_row + 5, 1), e["tCritTwoTail"], "t critical two-tail");
  }
}

TEST(AnalysisOracles, CorrelationAndCovarianceAgreeWithIndependentMatrices) {
  const JsonValue& cases = oracles()["matrix"];
  ASSERT_GE(cases.size(), 5u);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<std::vector<double>> columns;
    for (const JsonValue& col : cases[c]["columns"]) columns.push_back(numbers(col));
    // The height comes from the first column, so the columns of a case must be equally long.
    const std::string range = "A1:" + column_letters(columns.size() - 1) + std::to_string(columns[0].size());
    for (const char* tool : {"correlation", "covariance"}) {
      SCOPED_TRACE(std::string(tool) + " case " + std::to_string(c));
      // A new engine for each tool, not just for each case: a second report in the same workbook
      // would not be the sheet at index 1 by itself, and the first one's cells would be read
      // again.
      Engine engine = engine_with_book();
      const Report r = run_on_new_sheet(engine, columns, JsonValue{{"tool", tool}, {"range", range}});
      const JsonValue& want = cases[c]["expect"][tool];
      for (std::uint32_t d = 0; d < columns.size(); ++d) {
        // Row 0 and column 0 hold labels, hence the + 1. The matrix is compared up to and
        // including its diagonal.
        for (std::uint32_t j = 0; j <= d; ++j) expect_close(r.at(d + 1, j + 1), want[d][j], "cell " + std::to_string(d) + "," + std::to_string(j));
        // The cell just right of the diagonal must be empty, which shows that the symmetric half
        // is not written. The last row has no such cell within the matrix.
        if (d + 1 < columns.size()) {
          EXPECT_TRUE(r.at(d + 1, d + 2).is_empty()) << "above the diagonal";
        }
      }
    }
  }
}

TEST(AnalysisOracles, SmoothingAgreesWithADirectComputation) {
  const JsonValue& cases = oracles()["smoothing"];
  ASSERT_GE(cases.size(), 6u);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const std::string tool = cases[c]["tool"].get<std::string>();
    SCOPED_TRACE(tool + " case " + std::to_string(c));
    Engine engine = engine_with_book();
    const std::vector<double> values = numbers(cases[c]["values"]);
    JsonValue params{{"tool", tool}, {"range", "A1:A" + std::to_string(values.size())}, {"standardErrors", true}};
    // The same table field is passed under the name the tool reads: the interval of a moving
    // average, or the damping of the other tool.
    params[tool == "movingAverage" ? "interval" : "damping"] = cases[c]["parameter"];
    const Report r = run_on_new_sheet(engine, {values}, params);
    const JsonValue& e = cases[c]["expect"];
    for (std::uint32_t i = 0; i < values.size(); ++i) {
      const std::string row = " at row " + std::to_string(i);
      for (std::uint32_t col : {0u, 1u}) {
        const JsonValue& want = e[col == 0 ? "forecasts" : "standardErrors"][i];
        // Null here stands for a required #N/A, so it is handled before expect_close, which would
        // pass over it. The report has no header, and value i is at row i.
        if (want.is_null()) {
          EXPECT_EQ(r.at(i, col), core::Value::error(core::CellError::NA)) << "column " << col << row;
        } else {
          expect_close(r.at(i, col), want, (col == 0 ? "forecast" : "standard error") + row);
        }
      }
    }
  }
}

// An engine whose one sheet holds the numbers 1, 2, 3, … row by row over `rows` x `cols` cells.
Engine engine_with_numbers(std::uint32_t rows, std::uint32_t cols) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t col = 0; col < cols; ++col) {
      // The index is counted across the row first: with 11 columns, row 2 starts at 2 * 11 + 1 =
      // 23. Cells are appended directly to the sheet, without running a command for a million
      // inputs.
      sheet.cells.append(row, col, model::Cell{core::Value::number(row * cols + col + 1.0), nullptr, 0});
    }
  }
  Engine engine;
  engine.add_document(Document(std::move(workbook), std::nullopt, "Book1"));
  return engine;
}

TEST(Histogram, LargeInputsMeetTheirLimits) {
  {
    // Exactly the allowed number of cells. From 1 to 1,000,000 in 1000 steps the width is 999.999,
    // so the second boundary is 1000.999. The last step starts above 999,000.001 and takes in
    // 999,001 to 1,000,000, which is 1000 values, and nothing is left for "More".
    Engine engine = engine_with_numbers(1'000'000, 1);
    auto done = engine.run("data.analysisToolPak", JsonValue{{"tool", "histogram"}, {"range", "A1:A1000000"}});
    ASSERT_TRUE(done.has_value()) << done.error();
    // 1000 bins at most: 1001 boundaries, "More" and the header.
    EXPECT_EQ((*done)["rows"].get<std::uint32_t>(), 1003u);
    const model::Sheet& report = sheet_of(engine, 1);
    EXPECT_EQ(report.value_at(1, 0), core::Value::number(1));
    EXPECT_EQ(report.value_at(2, 0), core::Value::number(1000.999));
    EXPECT_EQ(report.value_at(1001, 0), core::Value::number(1'000'000));
    EXPECT_EQ(report.value_at(1001, 1), core::Value::number(1000));
    EXPECT_EQ(report.value_at(1002, 1), core::Value::number(0));
  }
  {
    // 11 columns of 100,000 rows are 1,100,000 cells, over the limit although no single column is.
    Engine engine = engine_with_numbers(100'000, 11);
    auto refused = engine.run("data.analysisToolPak", JsonValue{{"tool", "histogram"}, {"range", "A1:K100000"}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("the input range is too large (1000000 cells at most)"), std::string::npos);
  }
  {
    // One bin too many is refused, then the same engine accepts exactly 100,000, so both sides of
    // the limit are fixed and a refusal leaves the engine usable.
    Engine engine = engine_with_numbers(100'001, 2);
    auto refused = engine.run("data.analysisToolPak",
                              JsonValue{{"tool", "histogram"}, {"range", "A1:A10"}, {"bins", "B1:B100001"}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("too many bins (100000 at most)"), std::string::npos);
    EXPECT_TRUE(engine.run("data.analysisToolPak",
                           JsonValue{{"tool", "histogram"}, {"range", "A1:A10"}, {"bins", "B1:B100000"}})
                    .has_value());
  }
}

TEST(RankPercentile, AMillionOneCellVariablesMakeAReportTooLarge) {
  Engine engine = engine_with_numbers(1'000'000, 1);
  // Grouping by rows turns each cell into a variable of its own, so the report outgrows its limit;
  // the expected message names the report and not the input range.
  auto refused = engine.run("data.analysisToolPak",
                            JsonValue{{"tool", "rankPercentile"}, {"range", "A1:A1000000"}, {"groupedBy", "rows"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().find("the report is too large"), std::string::npos) << refused.error();
}

TEST(ReportGrid, NumbersThatAreNoNumbersLandAsErrors) {
  analysis::ReportGrid grid;
  // Negative zero equals zero in a comparison, so the sign bit is tested below. Infinity and NaN
  // become #NUM!, and an empty value adds no entry to the grid at all.
  analysis::report_put_number(grid, 0, 0, -0.0);
  analysis::report_put_number(grid, 0, 1, std::numeric_limits<double>::infinity());
  analysis::report_put_number(grid, 0, 2, std::nan(""));
  analysis::report_put_value(grid, 0, 3, core::Value());
  EXPECT_FALSE(std::signbit(grid.at({0, 0}).as_number()));
  EXPECT_EQ(grid.at({0, 1}), core::Value::error(core::CellError::Num));
  EXPECT_EQ(grid.at({0, 2}), core::Value::error(core::CellError::Num));
  EXPECT_FALSE(grid.contains({0, 3}));
}

TEST(WrittenCellStyles, TheLaterEntryForACellWins) {
  // Offset (2, 3) occurs twice, with styles 1 and 7. The later 7 is kept and mapped to 70, while
  // the single entry at (0, 0) gives 40.
  const analysis::WrittenCell cells[] = {{2, 3, 1}, {0, 0, 4}, {2, 3, 7}};
  const auto styles = analysis::written_cell_styles(cells, [](std::uint32_t s) { return s * 10; });
  const std::map<analysis::Offset, std::uint32_t> expected = {{{0, 0}, 40}, {{2, 3}, 70}};
  EXPECT_EQ(styles, expected);
}

}  // namespace
}  // namespace tabulon::engine
