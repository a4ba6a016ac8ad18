/*
 * Feeds small helpers of the UI fixed inputs and compares what comes back, in two tests through a
 * table of cases run in a loop. There the input is put in the trace, so a failure names its row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

// The cut falls after the first backtick, colon and space, so "a `b`: c `d`: e" keeps its second
// colon. A closing hint goes too, while the unfinished "or pass `x" stays whole.
TEST(ErrorDetail, ReasonAfterTheCommandId) {
  using engine::EngineError;
  struct Case {
    std::string text;
    std::string detail;
  };
  const Case kCases[] = {
      {EngineError::invalid_params("cell.set", "missing `cell`").text(), "missing `cell`"},
      {EngineError::no_workbook().text(), "no workbook open"},
      {"a `b`: c `d`: e", "c `d`: e"},
      {"", ""},
      // A hint naming a parameter is for a control client, not for the person reading.
      {"command `insert.pivotTable`: The reference isn't valid. Select a cell in a range with labeled columns, or "
       "pass `source`.",
       "The reference isn't valid. Select a cell in a range with labeled columns."},
      {"Select a cell inside a table first, or pass `table`.", "Select a cell inside a table first."},
      {"select a cell in a PivotTable (or pass `pivot`)", "select a cell in a PivotTable"},
      {"or pass `x", "or pass `x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_detail(c.text), c.detail);
  }
}

// 124.5 rounds up to 125 and 124.4 down to 124; results are held within 75 to 200. Infinity and
// NaN give no value instead of the nearest limit.
TEST(ScaleFromNumber, RoundsAndClamps) {
  struct Case {
    double x;
    std::optional<std::uint16_t> scale;
  };
  const Case kCases[] = {{100.0, 100},  {124.5, 125}, {124.4, 124}, {250.0, 200}, {50.0, 75},
                         {-3.0, 75},    {std::numeric_limits<double>::infinity(), std::nullopt},
                         {std::nan(""), std::nullopt}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(scale_from_number(c.x), c.scale);
  }
}

// Letter case and the region after the hyphen don't matter; an unmatched code gives nullopt, not a
// default language.
TEST(Language, FromCode) {
  EXPECT_EQ(language_from_code("ja"), Language::Japanese);
  EXPECT_EQ(language_from_code("pt-BR"), Language::Portuguese);
  EXPECT_EQ(language_from_code("SR"), Language::Serbian);
  EXPECT_EQ(language_from_code("it"), std::nullopt);
  EXPECT_EQ(language_from_code("english"), std::nullopt);
  EXPECT_EQ(language_code(Language::Czech), "cs");
}

TEST(Translate, TextAfterTheBar) {
  EXPECT_EQ(tr("Home"), "Home");
  EXPECT_EQ(tr("Ready"), "Ready");
  EXPECT_EQ(tr("a|b|c"), "c");  // the part after the last bar
}

TEST(UnixTime, AfterThisCodeWasWritten) {
  EXPECT_GT(unix_time_ms(), 1.7e12);
}

}  // namespace
}  // namespace tabulon::ui
