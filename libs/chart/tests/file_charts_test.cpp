// Charts as a file holds them: the records the reader makes, resolved against the workbook
// and laid out. The file is the reader's own fixture, written by its generator script.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

namespace tabulon::chart::file_charts_test {
namespace {

using testing::FixedMeasure;
using testing::items_of;
using Numbers = std::vector<std::optional<double>>;

std::string fixture_bytes() {
  std::ifstream in(TABULON_TEST_DATA_DIR "/../xlsx/tests/data/charts_pivots.xlsx", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

class FileCharts : public ::testing::Test {
 protected:
  void SetUp() override {
    auto imported = xlsx::read_xlsx(fixture_bytes());
    ASSERT_TRUE(imported) << imported.error().message;
    book_ = std::move(imported->workbook);
    const auto index = book_.sheet_index("Charts");
    ASSERT_TRUE(index);
    sheet_ = *index;
    ASSERT_GE(book_.sheets[sheet_]->charts.size(), 10U);
  }
  const model::Chart& chart(std::size_t i) const { return book_.sheets[sheet_]->charts.at(i); }
  ChartData data(std::size_t i) const { return build_chart_data(book_, sheet_, chart(i)); }

  model::Workbook book_;
  std::size_t sheet_ = 0;
};

std::vector<std::string> texts_of(const Scene& scene) {
  std::vector<std::string> texts;
  for (const Text& t : items_of<Text>(scene)) texts.push_back(t.text);
  return texts;
}

TEST_F(FileCharts, SeriesReadTheirCellsOnAnotherSheet) {
  const ChartData column = data(0);
  ASSERT_EQ(column.series.size(), 2U);
  EXPECT_EQ(column.series[0].name, "Units");
  EXPECT_EQ(column.series[1].name, "Amount");
  EXPECT_EQ(column.series[0].values, (Numbers{10, 4, 7, 3, 12, 9, 1, 6}));
  EXPECT_EQ(column.series[1].values.at(3), 33.25);
  EXPECT_EQ(column.categories,
            (std::vector<std::string>{"Apples", "Pears", "Pears", "Apples", "Apples", "Plums", "Plums", "Apples"}));

  const ChartData pie = data(3);
  EXPECT_EQ(pie.series.at(0).name, "Q1");  // a literal name, though it reads like an address
  EXPECT_EQ(pie.categories, (std::vector<std::string>{"1", "2", "3", "4"}));

  const ChartData scatter = data(6);
  EXPECT_EQ(scatter.series.at(0).x_values, (Numbers{10, 4, 7, 3, 12, 9, 1, 6}));
  const ChartData bubble = data(7);
  EXPECT_EQ(bubble.series.at(0).bubble_sizes, (Numbers{10, 4, 7, 3, 12, 9, 1, 6}));
}

TEST_F(FileCharts, LayoutsFromTheRecords) {
  const FixedMeasure measure;
  EXPECT_EQ(texts_of(layout_chart(chart(0), data(0), 480, 288, measure)),
            (std::vector<std::string>{"Units and amounts", "Units", "Amount", "Product", "Value", "0", "20", "40",
                                      "60", "80", "100", "120", "140", "160", "Apples", "Pears", "Pears", "Apples",
                                      "Apples", "Plums", "Plums", "Apples"}));
  // The scatter series names the chart, and its moving average has a legend entry.
  const std::vector<std::string> scatter = texts_of(layout_chart(chart(6), data(6), 900, 400, measure));
  EXPECT_NE(std::find(scatter.begin(), scatter.end(), "2 per. Mov. Avg. (Amount by units)"), scatter.end())
      << ::testing::PrintToString(scatter);
  // Every chart of the file lays out inside its box.
  for (std::size_t i = 0; i < book_.sheets[sheet_]->charts.size(); ++i) {
    SCOPED_TRACE(i);
    const Scene scene = layout_chart(chart(i), data(i), 300, 150, measure);
    ASSERT_FALSE(scene.empty());
    for (const Text& t : items_of<Text>(scene)) EXPECT_TRUE(t.x >= 0 && t.x <= 300 && t.y >= 0 && t.y <= 150);
  }
}

}  // namespace
}  // namespace tabulon::chart::file_charts_test
