// The sample workbooks: what the command scripts cannot see (the model's records, the log of
// a broken script, the saved package and the JSON form).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sample/sample.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/warn_log.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace tabulon::engine {
namespace {

struct LogRecord {
  std::string target, message;
};

// Collects the warn-level records while it lives.
class CapturedWarnings {
 public:
  CapturedWarnings()
      : previous_(set_warn_log([this](std::string_view target, std::string_view message) {
          records.push_back({std::string(target), std::string(message)});
        })) {}
  ~CapturedWarnings() { set_warn_log(std::move(previous_)); }
  std::vector<LogRecord> records;

 private:
  WarnLog previous_;
};

model::Workbook built(std::string_view name) {
  std::optional<model::Workbook> book = sample::build(name);
  EXPECT_TRUE(book.has_value()) << name;
  return book ? std::move(*book) : model::Workbook();
}

core::CellRef at(std::string_view a1) { return core::CellRef::parse_a1(a1).value(); }

// A rename elsewhere must fail here, naming the command, not at a user's start-up.
TEST(Samples, EveryScriptStepIsARegisteredCommandWithObjectParameters) {
  for (std::string_view name : sample::names()) {
    const std::optional<sample::Script> script = sample::script(name);
    ASSERT_TRUE(script.has_value()) << name;
    for (const sample::Step& step : script->steps) {
      if (step.edit) continue;
      EXPECT_NE(command_spec_by_id(step.id), nullptr) << name << ": `" << step.id << "` is not registered";
      EXPECT_TRUE(step.params.is_object()) << name << ": " << step.id << " " << step.params.dump();
    }
  }
}

TEST(Samples, NamesTitlesAndFirstSheets) {
  struct Case {
    std::string_view name, sheet, title;
  };
  constexpr Case kCases[] = {{"budget", "Budget", "Household Budget"},
                             {"sales", "Sales", "Quarterly Sales Dashboard"},
                             {"grades", "Grades", "Gradebook"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const model::Workbook book = built(c.name);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0]->name, c.sheet);
    EXPECT_EQ(book.active_sheet, 0u);
    EXPECT_EQ(book.sheets[0]->view_active, core::CellRef{});
    EXPECT_EQ(sample::title(c.name), c.title);
  }
  for (std::string_view other : {"Budget", "SALES", " grades", "", "sales "}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(sample::build(other).has_value());
    EXPECT_EQ(sample::title(other), "Sample");
  }
}

// One broken command: nothing is handed out, and the log names exactly that command.
TEST(Samples, AFailingStepGivesNothingAndOneWarningNamingIt) {
  sample::Script script = *sample::script("budget");
  auto chart = std::find_if(script.steps.begin(), script.steps.end(),
                            [](const sample::Step& step) { return step.id == "insert.chart"; });
  ASSERT_NE(chart, script.steps.end());
  chart->id = "insert.chartRetired";
  CapturedWarnings log;
  EXPECT_FALSE(sample::build_script(script).has_value());
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(log.records[0].target, "tabulon_engine::sample");
  EXPECT_EQ(log.records[0].message, "sample: insert.chartRetired failed: unknown command `insert.chartRetired`");
  // The intact script logs nothing.
  log.records.clear();
  EXPECT_TRUE(sample::build("budget").has_value());
  EXPECT_TRUE(log.records.empty());
}

TEST(Samples, BudgetRecords) {
  const model::Workbook book = built("budget");
  const model::Sheet& sheet = *book.sheets[0];
  ASSERT_EQ(sheet.charts.size(), 1u);
  const model::Chart& chart = sheet.charts[0];
  EXPECT_EQ(chart.title, "Budget vs Actual");
  EXPECT_EQ(chart.anchor.cell, at("H3"));
  EXPECT_EQ(chart.anchor.width, 440.0f);
  EXPECT_EQ(chart.anchor.height, 300.0f);
  EXPECT_EQ(sheet.freeze, (std::pair<std::uint32_t, std::uint32_t>{4, 0}));
  ASSERT_EQ(sheet.cond_formats.size(), 2u);
  // The newer rule comes first.
  EXPECT_NE(std::get_if<model::CfRule::ColorScale>(&sheet.cond_formats[0].rule.kind), nullptr);
  const auto* less = std::get_if<model::CfRule::CellIs>(&sheet.cond_formats[1].rule.kind);
  ASSERT_NE(less, nullptr);
  EXPECT_EQ(less->op, model::ValidationOp::Less);
  EXPECT_EQ(less->a, "0");
  EXPECT_EQ(sheet.col_width(1), 130.0f);
  EXPECT_EQ(sheet.col_width(4), 90.0f);
}

TEST(Samples, SalesRecords) {
  const model::Workbook book = built("sales");
  const model::Sheet& sheet = *book.sheets[0];
  ASSERT_EQ(sheet.tables.size(), 1u);
  const model::Table& table = sheet.tables[0];
  EXPECT_TRUE(table.totals_row);
  using F = model::TotalsFunc;
  const std::vector<F> kTotals = {F::None, F::Sum, F::Sum, F::Sum, F::Sum, F::Sum, F::Average, F::None};
  ASSERT_EQ(table.columns.size(), kTotals.size());
  for (std::size_t col = 0; col < kTotals.size(); ++col) {
    SCOPED_TRACE(table.columns[col].name);
    EXPECT_EQ(table.columns[col].totals, kTotals[col]);
  }
  ASSERT_EQ(sheet.charts.size(), 2u);
  EXPECT_EQ(sheet.charts[0].title, "Revenue by Region");
  EXPECT_EQ(sheet.charts[0].anchor.cell, at("K3"));
  const model::Chart& pie = sheet.charts[1];
  EXPECT_EQ(pie.title, "Share of Annual Total");
  EXPECT_EQ(pie.kind, model::ChartKind::Pie);
  const std::vector<model::Series> kPieSeries = {
      {.name = "Sales!$G$4", .categories = "Sales!$B$5:$B$10", .values = "Sales!$G$5:$G$10"}};
  EXPECT_EQ(pie.series, kPieSeries);
  ASSERT_EQ(sheet.sparklines.size(), 6u);
  for (std::uint32_t r = 5; r <= 10; ++r) {
    const std::string row = std::to_string(r);
    const auto found = std::find_if(sheet.sparklines.begin(), sheet.sparklines.end(),
                                    [&](const model::Sparkline& s) { return s.cell == at("I" + row); });
    ASSERT_NE(found, sheet.sparklines.end()) << row;
    EXPECT_TRUE(found->markers);
    EXPECT_NE(found->source.find("C" + row + ":") , std::string::npos) << found->source;
  }
  ASSERT_EQ(sheet.comments.count(at("H4")), 1u);
  EXPECT_EQ(sheet.comments.at(at("H4")).text, "Q4 vs Q1 growth for each region.");
  EXPECT_FALSE(sheet.comments.at(at("H4")).threaded);
}

TEST(Samples, GradesNamesAscend) {
  const model::Workbook book = built("grades");
  const model::Sheet& sheet = *book.sheets[0];
  std::vector<std::string> names;
  for (std::uint32_t row = 1; row <= 8; ++row) names.push_back(std::string(sheet.value_at(row, 0).as_text()));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names.front();
  EXPECT_EQ(names[3], "Luc\xC3\xAD" "a Ferrante");
}

// Saved and read again, each sample keeps its records; the JSON form gives the same workbook.
TEST(Samples, PackageAndJsonRoundTrips) {
  for (std::string_view name : sample::names()) {
    SCOPED_TRACE(name);
    const model::Workbook book = built(name);
    auto saved = xlsx::write_xlsx(book, xlsx::XlsxVariant::Xlsx);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->warnings.empty()) << saved->warnings.front();
    auto read = xlsx::read_xlsx(saved->bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->warnings.empty()) << read->warnings.front();
    const model::Sheet& before = *book.sheets[0];
    const model::Sheet& after = *read->workbook.sheets[0];
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.freeze, before.freeze);
    EXPECT_EQ(after.tables, before.tables);
    // Icon-set thresholds come back written out and sparkline sources sheet-qualified: the
    // same rules, so compare what they apply to and what kind they are.
    ASSERT_EQ(after.cond_formats.size(), before.cond_formats.size());
    for (std::size_t i = 0; i < before.cond_formats.size(); ++i) {
      EXPECT_EQ(after.cond_formats[i].ranges, before.cond_formats[i].ranges);
      EXPECT_EQ(after.cond_formats[i].rule.kind.index(), before.cond_formats[i].rule.kind.index());
    }
    ASSERT_EQ(after.sparklines.size(), before.sparklines.size());
    for (std::size_t i = 0; i < before.sparklines.size(); ++i) {
      EXPECT_EQ(after.sparklines[i].cell, before.sparklines[i].cell);
      EXPECT_EQ(after.sparklines[i].markers, before.sparklines[i].markers);
      EXPECT_TRUE(after.sparklines[i].source.ends_with(before.sparklines[i].source)) << after.sparklines[i].source;
    }
    EXPECT_EQ(after.comments.size(), before.comments.size());
    ASSERT_EQ(after.charts.size(), before.charts.size());
    for (std::size_t i = 0; i < before.charts.size(); ++i) {
      EXPECT_EQ(after.charts[i].kind, before.charts[i].kind);
      EXPECT_EQ(after.charts[i].title, before.charts[i].title);
      EXPECT_EQ(after.charts[i].series, before.charts[i].series);
      EXPECT_EQ(after.charts[i].anchor.cell, before.charts[i].anchor.cell);
    }
    for (std::uint32_t col = 0; col < 12; ++col) EXPECT_EQ(after.col_width(col), before.col_width(col)) << col;

    const std::string json = jsonbook::serialize_workbook_json(book);
    auto parsed = jsonbook::parse_workbook_json(json);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(jsonbook::serialize_workbook_json(*parsed), json);
  }
}

}  // namespace
}  // namespace tabulon::engine
