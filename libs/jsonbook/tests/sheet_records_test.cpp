// The sheet's records: required, optional and defaulted keys in both forms, the counts of
// short arrays, the eighteen conditional-format rules and the values a record starts from.
#include "tabulon/jsonbook/records.hpp"
#include "test_support.hpp"

namespace tabulon::jsonbook {
namespace {

using testing::failure;

constexpr std::string_view kStyle =
    R"({"font": ["Calibri", 11, false, false, "None", false, "Auto", "Baseline"],
        "fill": ["None", "Auto", "Auto"],
        "borders": [["None", "Auto"], ["None", "Auto"], ["None", "Auto"], ["None", "Auto"], ["None", "Auto"],
                    ["None", "Auto"]],
        "align": ["General", "Bottom", false, false, 0, 0], "num_fmt": "General", "protection": [true, false]})";

// "@S" in a case stands for a whole style record.
std::string with_style(std::string_view text) {
  std::string out(text);
  for (auto at = out.find("@S"); at != std::string::npos; at = out.find("@S", at)) out.replace(at, 2, kStyle);
  return out;
}

constexpr std::string_view kPrint16 =
    R"(["Landscape", "A4", [1, 1, 1, 1, 0.5, 0.5], null, [0, 1], null, 90, [1, 0], true, false, false, false,
        "&P", "", [10, 20], []])";

TEST(PrintSettings, ArrayFormNeedsItsFirstSixteenElements) {
  auto print = read_json<model::PrintSettings>(kPrint16);
  ASSERT_TRUE(print) << print.error().text();
  EXPECT_EQ(print->orientation, model::Orientation::Landscape);
  EXPECT_EQ(print->title_rows, (std::pair<std::uint32_t, std::uint32_t>{0, 1}));
  EXPECT_EQ(print->fit_to, (std::pair<std::uint16_t, std::uint16_t>{1, 0}));
  EXPECT_EQ(print->row_breaks, (std::vector<std::uint32_t>{10, 20}));
  EXPECT_FALSE(print->different_first);
  EXPECT_TRUE(print->hf_scale_with_doc);
  EXPECT_TRUE(print->hf_align_with_margins);
  EXPECT_EQ(print->first_header, "");

  std::string fifteen(kPrint16);
  fifteen.replace(fifteen.rfind(", []"), 4, "");
  EXPECT_EQ(failure<model::PrintSettings>(fifteen), "invalid length 15, expected struct PrintSettings with 26 elements at line 2 column 27");
  EXPECT_EQ(failure<model::PrintSettings>(R"(["Portrait", "A4"])"),
            "invalid length 2, expected struct PrintSettings with 26 elements at line 1 column 18");
  EXPECT_EQ(failure<model::PrintSettings>(R"(["Portrait", "A4", [1, 1, 1, 1, 1]])"),
            "invalid length 5, expected an array of length 6 at line 1 column 34");
}

// The page counts as a file stated them come back, 0 included and also while fitting is off.
TEST(PrintSettings, StatedFitCountsComeBack) {
  model::PrintSettings print;
  print.scale = 85;
  print.fit_width = 2;
  print.fit_height = 0;
  const std::string text = write_json(print, -1);
  EXPECT_NE(text.find("\"fit_width\":2,\"fit_height\":0"), std::string::npos) << text;
  auto back = read_json<model::PrintSettings>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, print);
  // Left out, they are not stated.
  auto old = read_json<model::PrintSettings>(kPrint16);
  ASSERT_TRUE(old) << old.error().text();
  EXPECT_FALSE(old->fit_width);
  EXPECT_FALSE(old->fit_height);
}

TEST(PrintSettings, ObjectFormNeedsTwelveKeys) {
  const std::string object = R"({"orientation": "Portrait", "paper": "Letter", "margins": [0.7, 0.7, 0.75, 0.75, 0.3, 0.3],
      "print_area": null, "scale": 100, "gridlines": false, "headings": false, "center_h": false,
      "center_v": false, "header": "", "footer": "", "row_breaks": [], "col_breaks": []})";
  auto print = read_json<model::PrintSettings>(object);
  ASSERT_TRUE(print) << print.error().text();
  EXPECT_EQ(*print, model::PrintSettings{});
  std::string no_header = object;
  no_header.replace(no_header.find(R"("header": "", )"), 14, "");
  EXPECT_EQ(failure<model::PrintSettings>(no_header), "missing field `header` at line 3 column 74");
}

TEST(SheetRecords, ShortArraysCountThePositionOfTheFirstRequiredElement) {
  const testing::FailureCase kCases[] = {
      {"[]", "invalid length 2, expected struct SheetProtection with 13 elements at line 1 column 2"},
      {R"(["Inputs", []])", "invalid length 2, expected struct EditRange with 4 elements at line 1 column 14"},
      {R"([1, "T", [[0, 0], [1, 1]], true, false, [], "S", false, false, false, false])",
       "invalid length 11, expected struct Table with 15 elements at line 1 column 76"},
      {R"(["Region", "None"])", "invalid length 2, expected struct TableColumn with 6 elements at line 1 column 18"},
      {R"([[0, 0], 1, 2, 3])", "invalid length 4, expected struct Anchor with 6 elements at line 1 column 17"},
      {R"([7, "Pie", [[0, 0], 0, 0, 100, 80], null, [], "None", false, true, 3, null, null, null])",
       "invalid length 12, expected struct Chart with 20 elements at line 1 column 87"},
      {R"(["Linear", null, 1, 0, null, false, false, null, null])",
       "invalid length 9, expected struct Trendline with 10 elements at line 1 column 54"},
      {R"([null, null, "B1:B3", null, null, false])",
       "invalid length 6, expected struct Series with 11 elements at line 1 column 40"},
      {R"(["x"])", "invalid length 1, expected struct Hyperlink with 3 elements at line 1 column 5"},
      {R"(["N", null, "1", ""])", "invalid length 4, expected struct DefinedName with 5 elements at line 1 column 20"},
      {R"([[], "CellIs"])", "invalid type: unit variant, expected struct variant at line 1 column 13"},
  };
  const auto check = [](std::string_view input) -> std::string {
    if (input == "[]") return failure<model::SheetProtection>(input);
    if (input.starts_with(R"(["Inputs")")) return failure<model::EditRange>(input);
    if (input.starts_with("[1,")) return failure<model::Table>(input);
    if (input.starts_with(R"(["Region")")) return failure<model::TableColumn>(input);
    if (input.starts_with("[[0, 0]")) return failure<model::Anchor>(input);
    if (input.starts_with("[7,")) return failure<model::Chart>(input);
    if (input.starts_with(R"(["Linear")")) return failure<model::Trendline>(input);
    if (input.starts_with("[null")) return failure<model::Series>(input);
    if (input.starts_with(R"(["x")")) return failure<model::Hyperlink>(input);
    if (input.starts_with(R"(["N")")) return failure<model::DefinedName>(input);
    return failure<model::CondFormat>(input);
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(check(c.input), c.message);
  }
  // Ten trend-line elements, the last one null, read.
  EXPECT_EQ(failure<model::Trendline>(R"(["Linear", null, 1, 0, null, false, false, null, null, null])"), "ok");
}

TEST(SheetRecords, AbsentKeysTakeTheirValues) {
  auto chart = read_json<model::Chart>(
      R"([7, "Pie", [[0, 0], 0, 0, 100, 80], null, [], "None", false, true, 3, null, null, null, false])");
  ASSERT_TRUE(chart) << chart.error().text();
  EXPECT_EQ(chart->pivot, std::nullopt);
  EXPECT_EQ(chart->anchor.mode, model::AnchorMode::MoveAndSize);

  auto shape = read_json<model::Shape>(R"([1, "Ellipse", [[0, 0], 0, 0, 1, 1], "Auto", "Auto", "hi"])");
  ASSERT_TRUE(shape) << shape.error().text();
  EXPECT_EQ(shape->format, std::nullopt);
  auto formatted = read_json<model::Shape>(R"([1, "Ellipse", [[0, 0], 0, 0, 1, 1], "Auto", "Auto", "", [false, 12, true]])");
  ASSERT_TRUE(formatted) << formatted.error().text();
  EXPECT_EQ(formatted->format->font_size, 12.0f);
  EXPECT_TRUE(formatted->format->bold);
  EXPECT_EQ(failure<model::Shape>(R"([1, "Ellipse", [[0, 0], 0, 0, 1, 1], "Auto", "Auto", "", null])"),
            "invalid type: null, expected struct ShapeFormat at line 1 column 61");

  auto pivot = read_json<model::PivotTable>(R"({"subtotals": false, "values": [{}]})");
  ASSERT_TRUE(pivot) << pivot.error().text();
  EXPECT_EQ(pivot->name, "PivotTable1");
  EXPECT_EQ(pivot->style, "PivotStyleLight16");
  EXPECT_TRUE(pivot->grand_totals_rows);
  EXPECT_FALSE(pivot->subtotals);
  EXPECT_EQ(pivot->values.at(0).func, model::PivotFunc::Sum);
  EXPECT_EQ(read_json<model::PivotTable>("[]").value(), model::PivotTable{});

  auto comment = read_json<model::Comment>(R"(["Ann", "hi", [["Bo", "ok"]], true, false, false])");
  ASSERT_TRUE(comment) << comment.error().text();
  EXPECT_TRUE(comment->dates.empty());
  EXPECT_EQ(failure<model::Comment>(R"(["Ann", "hi", [["Bo"]], true, false, false])"),
            "invalid length 1, expected a tuple of size 2 at line 1 column 21");

  auto name = read_json<model::DefinedName>(R"({"name": "N", "formula": "1", "comment": "", "hidden": false, "scope": 7})");
  ASSERT_TRUE(name) << name.error().text();
  EXPECT_EQ(name->scope, std::optional<std::size_t>(7));  // checked against the sheets later
  EXPECT_EQ(failure<model::CalcSettings>(R"(["Automatic", false, 100.0, 0.001, false])"),
            "invalid type: floating point `100.0`, expected u32 at line 1 column 26");
}

TEST(SheetRecords, SpinCountsAreKeptWithinWhatTheModelComputes) {
  auto protection = read_json<model::SheetProtection>(
      R"({"password": {"Iterated": {"algorithm": "SHA-512", "hash": "", "salt": "", "spin_count": 4000000000}},
          "select_locked": true, "select_unlocked": true, "format_cells": false, "format_columns": false,
          "format_rows": false, "insert_columns": false, "insert_rows": false, "delete_columns": false,
          "delete_rows": false, "sort": false, "autofilter": false})");
  ASSERT_TRUE(protection) << protection.error().text();
  const auto& iterated = std::get<model::PasswordHash::Iterated>(protection->password->kind);
  EXPECT_EQ(iterated.spin_count, model::kMaxSpinCount);
}

TEST(CfRule, ReadsEveryKindInBothPayloadForms) {
  using R = model::CfRule;
  struct Case {
    std::string_view input;
    std::size_t kind;
  };
  const Case kCases[] = {
      {R"({"CellIs": {"op": "Between", "a": "1", "b": "10", "style": @S}})", 0},
      {R"({"CellIs": ["Greater", "0", null, @S]})", 0},
      {R"({"Expression": {"formula": "A1>0", "style": @S}})", 1},
      {R"({"ContainsText": ["x", @S]})", 2},
      {R"({"NotContainsText": {"text": "x", "style": @S}})", 3},
      {R"({"BeginsWith": {"style": @S, "text": "x"}})", 4},
      {R"({"EndsWith": ["x", @S]})", 5},
      {R"({"Blanks": {"style": @S}})", 6},
      {R"({"NoBlanks": [@S]})", 7},
      {R"({"Errors": {"style": @S}})", 8},
      {R"({"NoErrors": [@S]})", 9},
      {R"({"Duplicate": {"style": @S}})", 10},
      {R"({"Unique": {"style": @S, "note": [1, {"a": 2}]}})", 11},
      {R"({"Top10": {"bottom": false, "percent": true, "rank": 10, "style": @S}})", 12},
      {R"({"AboveAverage": [true, false, 255, @S]})", 13},
      {R"({"TimePeriod": {"period": "today", "style": @S}})", 14},
      {R"({"ColorScale": {"stops": [["Min", {"Rgb": 255}], [{"Percentile": 50}, "Auto"], ["Max", {"Theme": [4, 0]}]]}})", 15},
      {R"({"DataBar": {"min": {"Number": 0}, "max": "Max", "color": {"Rgb": 99}, "gradient": true, "show_value": false}})", 16},
      {R"({"IconSet": ["3Arrows", [{"Percent": 33}, {"Formula": "A1"}], false, true]})", 17},
  };
  for (const auto& c : kCases) {
    const std::string input = with_style(c.input);
    SCOPED_TRACE(c.input);
    auto rule = read_json<R>(input);
    ASSERT_TRUE(rule) << rule.error().text();
    EXPECT_EQ(rule->kind.index(), c.kind);
  }
  auto cell_is = read_json<R>(with_style(R"({"CellIs": {"op": "Less", "a": "1", "b": null, "style": @S}})"));
  EXPECT_EQ(std::get<R::CellIs>(cell_is->kind).b, std::nullopt);
  auto scale = read_json<R>(R"({"ColorScale": [[]]})");
  EXPECT_TRUE(std::get<R::ColorScale>(scale->kind).stops.empty());
}

TEST(CfRule, Failures) {
  const testing::FailureCase kCases[] = {
      {R"("Blanks")", "invalid type: unit variant, expected struct variant at line 1 column 8"},
      {R"("Bogus")",
       "unknown variant `Bogus`, expected one of `CellIs`, `Expression`, `ContainsText`, `NotContainsText`, "
       "`BeginsWith`, `EndsWith`, `Blanks`, `NoBlanks`, `Errors`, `NoErrors`, `Duplicate`, `Unique`, `Top10`, "
       "`AboveAverage`, `TimePeriod`, `ColorScale`, `DataBar`, `IconSet` at line 1 column 7"},
      {R"({"Blanks": {}})", "missing field `style` at line 1 column 13"},
      {R"({"Blanks": []})", "invalid length 0, expected struct variant CfRule::Blanks with 1 element at line 1 column 13"},
      {R"({"CellIs": {"a": "1"}})", "missing field `op` at line 1 column 21"},
      {R"({"CellIs": ["Greater", "0"]})",
       "invalid length 2, expected struct variant CfRule::CellIs with 4 elements at line 1 column 27"},
      {R"({"Expression": 5})", "invalid type: integer `5`, expected struct variant CfRule::Expression at line 1 column 16"},
      {R"({"Top10": [false, false, 4294967296, {}]})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 35"},
      {R"({"AboveAverage": [true, false, 256, {}]})", "invalid value: integer `256`, expected u8 at line 1 column 34"},
      {R"({"DataBar": {"min": "Min", "max": "Max", "color": "Auto", "gradient": true}})",
       "missing field `show_value` at line 1 column 75"},
      {R"({"Blanks": {"style": @S}, "Unique": {"style": @S}})", "expected value at line 5 column X"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    const std::string input = with_style(c.input);
    std::string got = failure<model::CfRule>(input);
    if (c.message.ends_with("column X")) got = got.substr(0, got.rfind(' ') + 1) + "X";
    EXPECT_EQ(got, c.message);
  }
}

}  // namespace
}  // namespace tabulon::jsonbook
