// What the what-if scripts cannot show: the search at its step limits and on known roots,
// the scenario store as kept in the workbook, data tables against inputs set by hand, and
// the table and chart records of a forecast sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cmd/whatif/whatif_commands.hpp"
#include "edit_support.hpp"
#include "helpers/hidden_store.hpp"

namespace tabulon::engine {
namespace {

using namespace edit_testing;
using whatif::goal_seek_search;

struct RootCase {
  const char* what;
  std::function<double(double)> f;
  double start;
  double root;
};

TEST(GoalSeekSearch, FindsKnownRoots) {
  const double kNaN = std::nan("");
  const RootCase cases[] = {
      {"x^2 - 2 from 1", [](double x) { return x * x - 2; }, 1.0, std::sqrt(2.0)},
      {"x^3 - x - 2 from 0", [](double x) { return x * x * x - x - 2; }, 0.0, 1.5213797068045676},
      {"(x - 3)(x + 1) from 5", [](double x) { return (x - 3) * (x + 1); }, 5.0, 3.0},
      {"(x - 3)(x + 1) from -4", [](double x) { return (x - 3) * (x + 1); }, -4.0, -1.0},
      {"x^5 - 1000 from 1", [](double x) { return std::pow(x, 5) - 1000; }, 1.0, std::pow(1000.0, 0.2)},
      // NPV of -100, 60, 60 at the rate x: zero at the internal rate of return.
      {"NPV = 0", [](double r) { return -100 + 60 / (1 + r) + 60 / ((1 + r) * (1 + r)); }, 0.0,
       1.0 / ((-1 + std::sqrt(1 + 20.0 / 3)) / 2) - 1},
      // No number below zero: the search still reaches the root from the right.
      {"sqrt(x) - 3 from 1", [kNaN](double x) { return x < 0 ? kNaN : std::sqrt(x) - 3; }, 1.0, 9.0},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = goal_seek_search(c.start, c.f, 100, 1e-9);
    EXPECT_TRUE(out.converged);
    EXPECT_LE(std::abs(c.f(out.x)), 1e-9);
    EXPECT_NEAR(out.x, c.root, 1e-6);
  }
}

TEST(GoalSeekSearch, KeepsToItsStepLimits) {
  int calls = 0;
  const auto never = [&](double) {
    ++calls;
    return std::nan("");
  };
  for (const std::uint32_t limit : {0u, 1u}) {
    calls = 0;
    const auto out = goal_seek_search(2.0, never, limit, 0.001);
    EXPECT_EQ(out.iterations, 1u);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(out.converged);
  }
  calls = 0;
  const auto capped = goal_seek_search(2.0, never, 50'000, 0.001);
  EXPECT_EQ(capped.iterations, 10'000u);
  EXPECT_EQ(calls, 10'001);
  EXPECT_EQ(capped.x, 2.0);

  // A tolerance of 0 or below means 0.001.
  for (const double change : {0.0, -1.0, std::nan("")}) {
    const auto out = goal_seek_search(1.0009, [](double x) { return x - 1; }, 100, change);
    EXPECT_EQ(out.iterations, 0u);
    EXPECT_TRUE(out.converged);
  }
  // A sign change without a root ends at the machine-precision bracket, not converged; no
  // trial is nearer the target than the start, which is kept.
  const auto jump = goal_seek_search(-3.0, [](double x) { return x < 0.5 ? -1.0 : 1.0; }, 10'000, 0.001);
  EXPECT_FALSE(jump.converged);
  EXPECT_LT(jump.iterations, 200u);
  EXPECT_EQ(jump.x, -3.0);
}

TEST(GoalSeek, SolvesAnNpvFormulaInTheSheet) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "range.setValues", R"j({"range":"A1","values":[[0.05],["=NPV(A1,60,60)-100"]]})j"));
  auto out = run(engine, "data.goalSeek", R"({"set":"A2","to":0,"changing":"A1"})");
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_TRUE((*out)["converged"].get<bool>());
  EXPECT_NEAR(sheet_of(engine).value_at(0, 0).as_number(), 0.1306623863, 1e-4);
}

const model::DefinedName* store(Engine& engine, std::string_view name) {
  return find_hidden_store(doc(engine).workbook->names, name);
}

TEST(ScenarioStore, AnUnreadableStoreIsKeptApartAndSaid) {
  Engine engine = engine_with_book();
  model::DefinedName broken{.name = "_QX_SCENARIOS", .formula = "\"[{not json\"", .hidden = true};
  workbook_make_mut(doc(engine).workbook).names.push_back(broken);
  auto listed = run(engine, "data.scenarioManager");
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ((*listed)["scenarios"], JsonValue::array());
  auto added = run(engine, "data.scenarioAdd", R"({"name":"Best","changing":"A1","values":[1]})");
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_EQ((*added)["warning"],
            "The stored `_qx_scenarios` could not be read; its text was kept as `_qx_scenarios_unreadable` and a new "
            "one was started.");
  ASSERT_NE(store(engine, "_qx_scenarios_unreadable"), nullptr);
  EXPECT_EQ(store(engine, "_qx_scenarios_unreadable")->formula, "\"[{not json\"");
  EXPECT_EQ(store(engine, "_QX_SCENARIOS"), nullptr);
  ASSERT_NE(store(engine, "_qx_scenarios"), nullptr);
  // Undo brings the old store back as it was.
  ASSERT_TRUE(run(engine, "edit.undo"));
  EXPECT_EQ(store(engine, "_QX_SCENARIOS")->formula, "\"[{not json\"");
  EXPECT_EQ(store(engine, "_qx_scenarios_unreadable"), nullptr);
}

TEST(ScenarioStore, SurvivesASaveAndReopenAndGoesWithTheLastScenario) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "data.scenarioAdd", R"({"name":"Best","changing":"A1:A2","comment":"say \"hi\""})"));
  const model::DefinedName* kept = store(engine, "_qx_scenarios");
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->hidden);
  EXPECT_FALSE(kept->scope);
  EXPECT_EQ(kept->comment, "Merrow Tessel Scenario Manager data");
  EXPECT_EQ(kept->formula,
            R"("[{""name"":""Best"",""sheet"":""Sheet1"",""changing"":""A1,A2"",""values"":[null,null],""comment"":""say \""hi\""""}]")");
  auto saved = run(engine, "file.saveBytes", R"({"format":"xlsx"})");
  ASSERT_TRUE(saved.has_value()) << saved.error();
  const JsonValue open{{"name", "again.xlsx"}, {"base64", (*saved)["base64"]}};
  ASSERT_TRUE(run(engine, "file.open", open.dump()).has_value());
  auto listed = run(engine, "data.scenarioManager");
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ((*listed)["scenarios"][0]["comment"], "say \"hi\"");
  ASSERT_TRUE(run(engine, "data.scenarioDelete", R"({"name":"best"})"));
  EXPECT_EQ(store(engine, "_qx_scenarios"), nullptr);
}

// A small model over two inputs B1 and B2, with a dependent chain and a condition.
constexpr std::string_view kModel =
    R"j({"range":"A1","values":[["r",1],["c",2],["x","=B1*B2+1"],["y","=IF(B3>10,B3/B1,-B3)"],["z","=ROUND(B4^2,3)"]]})j";

TEST(DataTable, EveryResultIsWhatTheInputsSetByHandGive) {
  Engine engine = engine_with_book();
  ASSERT_TRUE(run(engine, "range.setValues",
                  kModel));
  ASSERT_TRUE(run(engine, "range.setValues",
                  R"({"range":"D1","values":[["=B5",-2,0.5,3,"t"],[1],[4.5],[-1],[""]]})"));
  auto out = run(engine, "data.dataTable", R"({"range":"D1:H5","rowInput":"B1","columnInput":"B2"})");
  ASSERT_TRUE(out.has_value()) << out.error();
  std::vector<core::Value> table;
  for (std::uint32_t r = 1; r <= 4; ++r) {
    for (std::uint32_t c = 4; c <= 7; ++c) table.push_back(sheet_of(engine).value_at(r, c));
  }
  std::size_t k = 0;
  for (std::uint32_t r = 1; r <= 4; ++r) {
    for (std::uint32_t c = 4; c <= 7; ++c, ++k) {
      Engine by_hand = engine_with_book();
      ASSERT_TRUE(run(by_hand, "range.setValues",
                      kModel));
      const JsonValue row_in = value_to_json(sheet_of(engine).value_at(0, c));
      const JsonValue col_in = value_to_json(sheet_of(engine).value_at(r, 3));
      for (const auto& [cell, v] : {std::pair{"B1", row_in}, std::pair{"B2", col_in}}) {
        JsonValue p{{"cell", cell}};
        p["value"] = v.is_null() ? JsonValue("") : v;
        ASSERT_TRUE(run(by_hand, "cell.set", p.dump()));
      }
      SCOPED_TRACE((core::CellRef{r, c}.to_a1()));
      EXPECT_EQ(table[k], sheet_of(by_hand).value_at(4, 1));
    }
  }
}

// A history of 24 months with a header, on the second of two sheets.
Engine engine_with_history() {
  Engine engine = engine_with_book(2);
  JsonValue values = JsonValue::array({JsonValue::array({"Month", "Sales"})});
  for (int i = 1; i <= 24; ++i) values.push_back(JsonValue::array({i, 50 + i * 3 + (i % 3) * 4}));
  EXPECT_TRUE(run(engine, "sheet.activate", R"({"sheet":1})"));
  EXPECT_TRUE(run(engine, "range.setValues", JsonValue{{"range", "A1"}, {"values", values}}.dump()));
  return engine;
}

TEST(ForecastSheet, WritesTheTableAndChartRecords) {
  Engine engine = engine_with_history();
  auto out = run(engine, "data.forecastSheet", R"({"range":"A1:B25","periods":8,"statistics":true})");
  ASSERT_TRUE(out.has_value()) << out.error();
  const model::Workbook& book = *doc(engine).workbook;
  ASSERT_EQ(book.sheet_count(), 3u);
  EXPECT_EQ(book.active_sheet, 1u);  // before the sheet that was active
  const model::Sheet& sheet = *book.sheets[1];
  EXPECT_EQ(sheet.name, "Sheet3");
  ASSERT_EQ(sheet.tables.size(), 1u);
  const model::Table& table = sheet.tables[0];
  EXPECT_EQ(table.name, "Table1");
  EXPECT_EQ(table.range.to_a1(), "A1:E33");
  EXPECT_EQ(table.style, "TableStyleMedium2");
  EXPECT_TRUE(table.header_row && table.banded_rows && table.filter_button);
  EXPECT_FALSE(table.totals_row || table.banded_cols || table.first_col || table.last_col);
  ASSERT_EQ(table.columns.size(), 5u);
  EXPECT_EQ(table.columns[4].name, "Upper Confidence Bound(Sales)");
  ASSERT_EQ(sheet.charts.size(), 1u);
  const model::Chart& chart = sheet.charts[0];
  EXPECT_EQ(chart.id, (*out)["chart"].get<std::uint32_t>());
  EXPECT_EQ(table.id, chart.id + 1);
  EXPECT_EQ(chart.kind, model::ChartKind::Line);
  EXPECT_EQ(chart.anchor.cell.to_a1(), "J2");
  EXPECT_EQ(chart.anchor.width, 480.0F);
  EXPECT_EQ(chart.anchor.height, 288.0F);
  EXPECT_EQ(chart.legend, model::LegendPos::Bottom);
  EXPECT_EQ(chart.style, 1u);
  ASSERT_EQ(chart.series.size(), 4u);
  EXPECT_EQ(chart.series[0].name, "Sheet3!$B$1");
  EXPECT_EQ(chart.series[0].categories, "Sheet3!$A$2:$A$33");
  EXPECT_EQ(chart.series[3].values, "Sheet3!$E$2:$E$33");
  for (const model::Series& s : chart.series) EXPECT_FALSE(s.kind.has_value());
  EXPECT_EQ(sheet.col_width(0), 90.0F);
  EXPECT_EQ(sheet.col_width(2), 130.0F);
  EXPECT_EQ(sheet.col_width(4), 230.0F);
  // Every forecast is a number the function library computed.
  for (std::uint32_t row = 25; row < 33; ++row) EXPECT_TRUE(sheet.value_at(row, 2).is_number()) << row;
  EXPECT_TRUE(sheet.value_at(1, 7).is_number());  // alpha
}

TEST(ForecastSheet, ColumnChartWithoutBoundsSitsBesideTheThreeColumns) {
  Engine engine = engine_with_history();
  ASSERT_TRUE(run(engine, "formulas.defineName", R"({"name":"Rate","refersTo":"=Sheet2!$B$2","scope":"Sheet2"})"));
  auto out = run(engine, "data.forecastSheet", R"({"range":"A1:B25","confidenceInterval":false,"chart":"column"})");
  ASSERT_TRUE(out.has_value()) << out.error();
  const model::Workbook& book = *doc(engine).workbook;
  const model::Chart& chart = book.sheets[1]->charts.at(0);
  EXPECT_EQ(chart.kind, model::ChartKind::ColumnClustered);
  EXPECT_EQ(chart.anchor.cell.to_a1(), "E2");
  EXPECT_EQ(chart.series.size(), 2u);
  EXPECT_EQ(book.sheets[1]->tables.at(0).range.to_a1(), "A1:C33");
  // The sheet-scoped name still belongs to the sheet it was made on.
  for (const model::DefinedName& name : book.names) {
    if (name.name == "Rate") {
      EXPECT_EQ(book.sheets[*name.scope]->name, "Sheet2");
    }
  }

  auto with_bounds = run(engine, "data.forecastSheet", R"({"range":"Sheet2!A1:B25","chart":"column"})");
  ASSERT_TRUE(with_bounds.has_value()) << with_bounds.error();
  const model::Chart& combo = doc(engine).workbook->sheets[1]->charts.at(0);
  ASSERT_EQ(combo.series.size(), 4u);
  EXPECT_FALSE(combo.series[0].kind.has_value());
  EXPECT_FALSE(combo.series[1].kind.has_value());
  EXPECT_EQ(combo.series[2].kind, model::ChartKind::Line);
  EXPECT_EQ(combo.series[3].kind, model::ChartKind::Line);
}

}  // namespace
}  // namespace tabulon::engine
