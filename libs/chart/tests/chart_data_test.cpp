/*
 * Checks how the text stored in a chart's series becomes the numbers, names, categories, colours
 * and kinds that the layouts draw. Each test writes a small workbook with put, wraps series text
 * in a chart with series_of and chart_of, and passes both to build_chart_data along with the index
 * of the sheet that unqualified references belong to. The steps for values, plain references and
 * cell text are also called directly through series_numbers, resolve_range_text and value_text. A
 * recurring rule is that bad input gives a gap or an error text and does not stop the build.
 */
#include <gtest/gtest.h>

#include "chart_data_parts.hpp"
#include "chart_fixture.hpp"
#include "scene_ops.hpp"

namespace tabulon::chart::chart_data_test {
namespace {

using core::Value;
using model::ChartKind;
using testing::format_style;
using testing::put;
using Numbers = std::vector<std::optional<double>>;

// All three arguments are formula text, not data. An absent name or category text is nullopt,
// which differs from a blank string in the input even where both end in the same fallback.
model::Series series_of(std::string values, std::optional<std::string> name = std::nullopt,
                        std::optional<std::string> categories = std::nullopt) {
  model::Series s;
  s.values = std::move(values);
  s.name = std::move(name);
  s.categories = std::move(categories);
  return s;
}

model::Chart chart_of(ChartKind kind, std::vector<model::Series> series) {
  model::Chart chart;
  chart.kind = kind;
  chart.series = std::move(series);
  return chart;
}

// Sheet1 and Sheet2, with labels and numbers the name and value cases read.
model::Workbook names_book() {
  // A new workbook already has Sheet1 at index 0, so the second sheet goes in at 1. B1 holds
  // different text on each, which shows which sheet a reference was read from.
  model::Workbook wb;
  (void)wb.insert_sheet(1, "Sheet2");
  put(wb, "B1", "Revenue");
  put(wb, 1, "B1", Value::text_from_str("Costs"));
  put(wb, "A2", "North");
  put(wb, "C2", 2024);
  put(wb, 0, "D2", Value::boolean(true));
  // Ten words, two more than a series name takes from a range: the F1:F10 case ends at w7.
  for (int i = 0; i < 10; ++i) put(wb, "F" + std::to_string(i + 1), "w" + std::to_string(i));
  return wb;
}

TEST(ChartData, SeriesNames) {
  const model::Workbook wb = names_book();
  struct Case { std::optional<std::string> name; std::string expected; };
  // A leading equals sign makes the text a formula. Without one, it is read as a reference only if
  // it names a sheet, and quoted text loses its outer quotes and has doubled quotes halved. A
  // formula that fails shows its error as the name, while blank or empty results fall back to the
  // series' position, counted from one.
  const Case cases[] = {
      {std::nullopt, "Series3"},
      {"   ", "Series3"},
      {"\"\"", "Series3"},
      {"\"Say \"\"hi\"\"\"", "Say \"hi\""},
      {"B1", "B1"},                       // a bare reference stays literal text
      {"Sheet2!B1", "Costs"},
      {"sheet2!$B$1", "Costs"},
      {"=B1", "Revenue"},
      {"=A2:D2", "North 2024 TRUE"},      // the empty cell adds no space
      {"=F1:F10", "w0 w1 w2 w3 w4 w5 w6 w7"},
      {"=Nowhere!A1", "#REF!"},
      {"=1+", "#NAME?"},
      {"=Sheet2!Z9", "Series3"},          // an empty cell gives no text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.value_or("(none)"));
    const model::Chart chart =
        chart_of(ChartKind::Line, {series_of("{1}"), series_of("{2}"), series_of("{3}", c.name)});
    // The case under test is the third series, which is why the fallback reads "Series3".
    EXPECT_EQ(build_chart_data(wb, 0, chart).series[2].name, c.expected);
  }
}

// Cells without a number keep their place as nullopt. Dropping them would shift later values onto
// the wrong categories.
TEST(ChartData, ValuesKeepTheirGaps) {
  model::Workbook wb;
  put(wb, "B2", 1);
  // B3 is text, B4 is never written and B5 is an error, so B2:B6 passes through three sorts of gap
  // between 1 and 5.
  put(wb, "B3", "text");
  put(wb, 0, "B5", Value::error(core::CellError::NA));
  put(wb, "B6", 5);
  put(wb, "B7", 7);
  put(wb, "D2", 10);
  put(wb, "D3", 11);
  wb.names.push_back({"Recent", std::nullopt, "Sheet1!$B$6:$B$7", "", false});
  // Far past the array cells one formula may make: an error, so one gap, and no hang.
  wb.names.push_back({"Runaway", std::nullopt, "SEQUENCE(100000,100000)", "", false});
  struct Case { std::string text; Numbers expected; };
  // In the expected lists {{}} is one gap and {} is no values at all: text that fails to parse
  // gives the former, blank text the latter. Bracketed lists are joined in written order, nested
  // ones included, and arrays are read row by row.
  const Case cases[] = {
      {"Sheet1!B2:B6", {1, {}, {}, {}, 5}},
      {"=Sheet1!$B$6:$B$7", {5, 7}},
      {"(B2:B3,D2:D3)", {1, {}, 10, 11}},
      {"(B2:B3)", {1, {}}},
      {"((B2,B6),D3)", {1, 5, 11}},
      {"{1,2;3,\"x\"}", {1, 2, 3, {}}},
      {"SUM(D2:D3)", {21}},
      {"Recent", {5, 7}},
      {"=Runaway", {{}}},
      {"(", {{}}},
      {"Sheet1!B2:", {{}}},
      {"  ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(series_numbers(wb, 0, c.text), c.expected);
  }
}

TEST(ChartData, ReferenceValuesAreCapped) {
  model::Workbook wb;
  // Each row stores its own zero-based index, so a last value of 99,999 shows that the first
  // 100,000 rows were kept, and not some other selection.
  for (std::uint32_t row = 0; row < 100'010; ++row) {
    wb.sheet_mut(0)->set_cell(row, 0, model::Cell{.value = Value::number(row)});
  }
  const Numbers column = series_numbers(wb, 0, "A:A");
  ASSERT_EQ(column.size(), kMaxReferenceValues);
  EXPECT_EQ(column.back(), 99'999);
  // The cap also holds across the pieces of a list.
  EXPECT_EQ(series_numbers(wb, 0, "(A1:A99999,A1:A5)").size(), kMaxReferenceValues);
}

TEST(ChartData, ResolvesPlainReferences) {
  model::Workbook wb;
  (void)wb.insert_sheet(1, "Team's");
  using Place = std::optional<std::pair<std::size_t, core::RangeRef>>;
  // Dereferences the parse result unchecked, so it must be given valid A1 text.
  const auto range = [](std::string_view a1) { return *core::RangeRef::parse_a1(a1); };
  struct Case { std::string_view text; Place expected; };
  // Sheet names match without regard to case, and a doubled apostrophe inside quotes stands for
  // one. Leading equals signs, spaces and dollar signs make no difference. Unqualified text goes
  // to the sheet index passed in, here 0; an unknown sheet or a defined name is no plain range and
  // gives nullopt.
  const Case cases[] = {
      {"sheet1!A1:A3", Place{{0, range("A1:A3")}}},
      {"'Team''s'!A1:A3", Place{{1, range("A1:A3")}}},
      {" == 'team''s' ! $B$2 ", Place{{1, range("B2")}}},
      {"C:D", Place{{0, range("C:D")}}},
      {"Other!A1", std::nullopt},
      {"Sheet1!Total", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(resolve_range_text(wb.sheets, 0, c.text), c.expected);
  }
}

TEST(ChartData, CategoriesComeFromTheFirstSeriesThatHasThem) {
  model::Workbook wb;
  put(wb, "A1", "Q1");
  put(wb, "A2", "Q2");
  // An error value counts as having categories, so the search ends at the first series and never
  // reaches the valid A1:A2. Only text that yields no values, like the blank one below, is passed
  // over.
  const model::Chart from_second = chart_of(
      ChartKind::ColumnClustered, {series_of("{1,2}", {}, "Z1:Z0"), series_of("{1,2}", {}, "A1:A2"),
                                   series_of("{1,2}", {}, "{\"no\",\"no\"}")});
  // Z1:Z0 does not parse: one #NAME? value, which still labels the chart.
  EXPECT_EQ(build_chart_data(wb, 0, from_second).categories, (std::vector<std::string>{"#NAME?"}));

  const model::Chart skip_empty =
      chart_of(ChartKind::ColumnClustered, {series_of("{1,2}", {}, " "), series_of("{1,2}", {}, "A1:A2")});
  EXPECT_EQ(build_chart_data(wb, 0, skip_empty).categories, (std::vector<std::string>{"Q1", "Q2"}));

  // With no categories anywhere, positions are numbered from 1 up to the length of the longest
  // series, five here, not the first one's three.
  const model::Chart numbered =
      chart_of(ChartKind::ColumnClustered, {series_of("{1,2,3}"), series_of("{1,2,3,4,5}")});
  EXPECT_EQ(build_chart_data(wb, 0, numbered).categories, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(ChartData, CategoryLabelsFollowTheirCellsFormats) {
  model::Workbook wb;
  put(wb, 0, "A1", Value::number(0.125), format_style(wb, "0.0%"));
  put(wb, "A2", 0.125);
  // Serial 0 has no real date in the 1900 system and is shown as day 00. In the 1904 system the
  // same 0 is the first of January 1904.
  put(wb, 0, "A3", Value::number(0), format_style(wb, "yyyy-mm-dd"));
  put(wb, 0, "B1", Value::number(3), format_style(wb, "0.00"));
  put(wb, "B2", 4);
  const model::Chart chart = chart_of(ChartKind::Line, {series_of("{1}", {}, "A1:A3")});
  EXPECT_EQ(build_chart_data(wb, 0, chart).categories, (std::vector<std::string>{"12.5%", "0.125", "1900-01-00"}));
  // Two columns: the third value sits in the second row, first column.
  const model::Chart wide = chart_of(ChartKind::Line, {series_of("{1}", {}, "A1:B2")});
  EXPECT_EQ(build_chart_data(wb, 0, wide).categories, (std::vector<std::string>{"12.5%", "3.00", "0.125", "4"}));

  // The chart is unchanged and only the workbook differs, so the labels must be formatted anew
  // from the workbook's date system at each build.
  wb.date_system = core::DateSystem::D1904;
  EXPECT_EQ(build_chart_data(wb, 0, chart).categories[2], "1904-01-01");
}

TEST(ChartData, NumberFormatOfTheValuesTopLeftCell) {
  model::Workbook wb;
  put(wb, 0, "B2", Value::number(1), format_style(wb, "#,##0"));
  model::LineInfo row_style;
  row_style.style = format_style(wb, "0.00");
  // Row keys are zero-based, so 9 is row 10, the one C10 lies in.
  wb.sheet_mut(0)->rows[9] = row_style;
  struct Case { std::string values; std::string_view expected; };
  // The format is looked up for a single plain range. A list gives General even though its first
  // piece starts at B2, which has a format of its own.
  const Case cases[] = {
      {"Sheet1!$B$2:$B$5", "#,##0"},
      {"C10:C12", "0.00"},       // the row's style, no cell stored
      {"{1,2}", "General"},
      {"(B2:B3,B5)", "General"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    EXPECT_EQ(build_chart_data(wb, 0, chart_of(ChartKind::Line, {series_of(c.values)})).series[0].number_format,
              c.expected);
  }
}

TEST(ChartData, ColoursAndPointColours) {
  model::Workbook wb;
  std::vector<model::Series> series(7, series_of("{1,2,3}"));
  series[1].color = model::Color::rgb(0x123456);
  // The tint is in thousandths: -250 is the -0.25 passed to apply_tint below, applied to the theme
  // colour 0x156082.
  series[2].color = model::Color::theme(4, -250);
  model::Trendline own;
  own.color = model::Color::rgb(0xABCDEF);
  // The first trendline has no colour and takes that of its series; the second keeps its own.
  series[3].trendlines = {model::Trendline{}, own};
  const ChartData data = build_chart_data(wb, 0, chart_of(ChartKind::Line, series));
  EXPECT_EQ(data.series[0].color, rgb(0x156082));
  EXPECT_EQ(data.series[1].color, rgb(0x123456));
  const model::Rgb8 dark = model::apply_tint({0x15, 0x60, 0x82}, -0.25);
  EXPECT_EQ(data.series[2].color, (Rgba{dark.r, dark.g, dark.b, 255}));
  // The palette goes by the series' position, so the explicit colours of series 1 and 2 do not
  // shift those that come after.
  EXPECT_EQ(data.series[6].color, palette_color(6));
  ASSERT_EQ(data.series[3].trendlines.size(), 2U);
  EXPECT_EQ(data.series[3].trendlines[0].color, data.series[3].color);
  EXPECT_EQ(data.series[3].trendlines[1].color, rgb(0xABCDEF));
  EXPECT_EQ(data.point_colors.size(), 3U);

  const ChartData long_series = build_chart_data(wb, 0, chart_of(ChartKind::Pie, {series_of("ROW(A1:A200)")}));
  ASSERT_EQ(long_series.series[0].values.size(), 200U);
  // Point colours follow the number of values up to 36, so a long pie has fewer colours than
  // slices.
  ASSERT_EQ(long_series.point_colors.size(), 36U);
  EXPECT_EQ(long_series.point_colors[35], palette_color(35));
  EXPECT_TRUE(build_chart_data(wb, 0, chart_of(ChartKind::Pie, {})).point_colors.empty());
}

TEST(ChartData, KindsAndXValues) {
  model::Workbook wb;
  put(wb, "A1", 1);
  put(wb, "A2", "two");
  put(wb, "B1", 3);
  put(wb, "B2", 4);
  std::vector<model::Series> series = {series_of("{1,2}", {}, "B1:B2"), series_of("{1,2}", {}, "B1:B2"),
                                       series_of("{1,2}", {}, "A1:A2"), series_of("{1,2}")};
  series[1].kind = ChartKind::Scatter;
  // Combo describes a whole chart and cannot be drawn as a series, so it is treated as if no kind
  // were set.
  series[3].kind = ChartKind::Combo;
  const ChartData combo = build_chart_data(wb, 0, chart_of(ChartKind::Combo, series));
  // In a combo chart the first series without a usable kind becomes columns and the later ones
  // become lines.
  EXPECT_EQ(combo.series[0].kind, ChartKind::ColumnClustered);
  EXPECT_EQ(combo.series[1].kind, ChartKind::Scatter);
  EXPECT_EQ(combo.series[2].kind, ChartKind::Line);
  EXPECT_EQ(combo.series[3].kind, ChartKind::Line);
  EXPECT_FALSE(combo.series[0].x_values);  // numeric categories, but not a scatter series
  EXPECT_EQ(combo.series[1].x_values, (Numbers{3, 4}));

  const ChartData scatter = build_chart_data(wb, 0, chart_of(ChartKind::Scatter, series));
  EXPECT_EQ(scatter.series[0].kind, ChartKind::Scatter);
  // X values need both a scatter series and categories that are numbers throughout. One text cell,
  // like A2, discards the whole list, because a partial one would pair values with the wrong x.
  EXPECT_EQ(scatter.series[0].x_values, (Numbers{3, 4}));
  EXPECT_FALSE(scatter.series[2].x_values);  // a text category
  EXPECT_FALSE(scatter.series[3].x_values);  // no categories
  EXPECT_FALSE(scatter.series[3].bubble_sizes);
}

TEST(ChartData, ValueTexts) {
  // An array inside an array, each with one element, so the text must be found by unwrapping more
  // than one level.
  const Value nested = Value::from_array(core::Array::from_value(Value::from_array(core::Array::from_value(Value::number(2.5)))));
  struct Case { Value value; std::string_view expected; };
  const Case cases[] = {
      {Value(), ""},
      {Value::number(1.0 / 3), "0.333333333333333"},
      {Value::boolean(false), "FALSE"},
      {Value::error(core::CellError::Div0), "#DIV/0!"},
      {nested, "2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_text(c.value), c.expected);
}

TEST(ChartData, ASheetOutsideTheWorkbookGivesGaps) {
  const model::Workbook wb;
  // Sheet 5 does not exist. Even {1,2}, which reads no cell, then gives one gap, since there is no
  // sheet to evaluate it on.
  const ChartData data = build_chart_data(wb, 5, chart_of(ChartKind::Line, {series_of("{1,2}", "=A1", "A1:A2")}));
  EXPECT_EQ(data.series[0].values, (Numbers{std::nullopt}));
  EXPECT_EQ(data.series[0].name, "#REF!");
  EXPECT_EQ(data.series[0].number_format, "General");
}

}  // namespace
}  // namespace tabulon::chart::chart_data_test
