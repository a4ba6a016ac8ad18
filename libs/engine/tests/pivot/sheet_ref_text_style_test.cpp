// Style names read into palettes and table style families, and the texts of sheet-qualified
// references that PivotCharts and placement messages use.
#include <gtest/gtest.h>

#include "cmd/pivot/pivot_style.hpp"
#include "helpers/sheet_ref_text.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine {
namespace {

using model::Color;

TEST(PivotStyle, PaletteFromFamilyAndNumber) {
  struct Case {
    std::string_view name;
    pivot::PivotPalette palette;
  };
  // The three builders spell out the palette expected of each family for a theme colour index, so
  // that the cases need to name only a family and an index.
  const auto light = [](std::uint8_t i) {
    return pivot::PivotPalette{Color::theme(i, 800), Color::automatic(), Color::theme(i, 400), Color::theme(i, 800)};
  };
  const auto medium = [](std::uint8_t i) {
    return pivot::PivotPalette{Color::theme(i, 0), Color::theme(0, 0), Color::theme(i, 0), Color::theme(i, 800)};
  };
  const auto dark = [](std::uint8_t i) {
    return pivot::PivotPalette{Color::theme(1, 0), Color::theme(0, 0), Color::theme(i, 0), Color::theme(i, 600)};
  };
  // The indexes fit a cycle of seven: with k = (number - 1) mod 7, k = 0 gives 1 and any other k
  // gives k + 3. So 16 has k = 1 and gives 4, 7 gives 9, and 8 wraps to 1. A missing, negative or
  // too large number acts as light 16. An unknown family, or one in the wrong letter case, gives
  // the light palette as well.
  const Case kCases[] = {
      {"Fancy", light(4)},           {"PivotStyleLight16", light(4)},  {"PivotStyleLight", light(4)},
      {"PivotStyleLight+3", light(5)}, {"PivotStyleLight-3", light(4)}, {"PivotStyleLight0", light(1)},
      {"PivotStyleMedium9", medium(4)}, {"PivotStyleMedium2", medium(4)}, {"PivotStyleMedium7", medium(9)},
      {"PivotStyleDark1", dark(1)},  {"PivotStyleDark8", dark(1)},     {"PivotStyleDark2", dark(4)},
      {"Medium3", medium(5)},        {"pivotstylemedium3", light(4)},  {"PivotStyleLight99999999999", light(4)},
  };
  for (const Case& c : kCases) EXPECT_EQ(pivot::style_family(c.name), c.palette) << c.name;
}

TEST(TableStyleName, FamilyAndNumber) {
  struct Case {
    std::string_view name;
    std::string_view family;
    std::uint32_t number;
  };
  // The `TableStyle` prefix may be missing and a plus sign is accepted. Number 0 is raised to 1,
  // and a missing number reads as 2. An unknown family drops its own number too: `Fancy3` gives
  // Medium 2, not Medium 3.
  const Case kCases[] = {{"TableStyleMedium0", "Medium", 1}, {"TableStyleFancy3", "Medium", 2},
                         {"TableStyleLight9", "Light", 9},   {"TableStyleDark", "Dark", 2},
                         {"Dark+11", "Dark", 11},            {"TableStyleLight1", "Light", 1}};
  for (const Case& c : kCases) {
    const TableStyleName parsed = table_style_from_name(c.name);
    EXPECT_EQ(parsed.family, c.family) << c.name;
    EXPECT_EQ(parsed.number, c.number) << c.name;
  }
}

TEST(SheetRefs, QuotingAndAbsoluteRanges) {
  struct Case {
    std::string_view name;
    std::string_view quoted;
  };
  // Letters, accented ones included, digits, underscores and dots stand bare, but a name of digits
  // alone is quoted. A blank, hyphen or apostrophe forces quotes, and the empty name becomes a
  // pair of them.
  const Case kCases[] = {{"Sales", "Sales"},     {"Sales_2024", "Sales_2024"}, {"Q.1", "Q.1"},
                         {"Données", "Données"}, {"2024", "'2024'"},           {"My Data", "'My Data'"},
                         {"It's", "'It''s'"},    {"", "''"},                   {"a-b", "'a-b'"}};
  for (const Case& c : kCases) EXPECT_EQ(quote_sheet_name_for_ref(c.name), c.quoted) << c.name;
  EXPECT_EQ(absolute_range_text("Data", *core::RangeRef::parse_a1("A1:C9")), "Data!$A$1:$C$9");
  // A single cell is written with both corners, so the text always has the form of a range.
  EXPECT_EQ(absolute_range_text("My Data", *core::RangeRef::parse_a1("B2")), "'My Data'!$B$2:$B$2");
  EXPECT_EQ(sheet_range_text("Data", "PivotTable1"), "Data!PivotTable1");
}

TEST(SheetRefs, SplittingAndMatching) {
  using Split = std::optional<std::pair<std::string, std::string>>;
  struct Case {
    std::string_view text;
    Split split;
  };
  // A leading workbook part in brackets is dropped, and quotes are removed with doubled
  // apostrophes made single. The `!` inside `'a!b'` belongs to the name, so the split comes at the
  // one after the closing quote. If either side is empty there is no split.
  const Case kCases[] = {
      {"Data!A1", Split{{"Data", "A1"}}},
      {" [1]Sheet!A1 ", Split{{"Sheet", "A1"}}},
      {"[Book.xlsx]'It''s'!PivotTable1", Split{{"It's", "PivotTable1"}}},
      {"'a!b'!C3", Split{{"a!b", "C3"}}},
      {"A1", std::nullopt},
      {"Data!", std::nullopt},
      {"!A1", std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(split_sheet_reference(c.text), c.split) << c.text;
  }
  EXPECT_TRUE(reference_matches("data!pivottable1", "Data", "PivotTable1"));
  EXPECT_TRUE(reference_matches("[1]'My Data'!Pivot1", "my data", "PIVOT1"));
  EXPECT_FALSE(reference_matches("Data!PivotTable2", "Data", "PivotTable1"));
  // Names are compared whole: `Dat` is only the start of `Data` and must not match.
  EXPECT_FALSE(reference_matches("Data!PivotTable1", "Dat", "PivotTable1"));
}

TEST(SheetRefs, RegressionToolHelpers) {
  std::vector<std::string> headers{"Observation"};
  // The header is appended in place, after whatever the list already holds.
  push_standard_residuals_header(headers);
  EXPECT_EQ(headers, (std::vector<std::string>{"Observation", "Standard Residuals"}));
  EXPECT_EQ(default_y_range_name(), "Y");
}

}  // namespace
}  // namespace tabulon::engine
