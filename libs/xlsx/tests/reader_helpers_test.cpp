/*
 * Checks the functions a workbook import leans on outside the cell grid: loading a part,
 * collecting warnings, naming sheets, reading print names, looking up XML children and
 * relationships, and turning cell text into numbers. Packages are built in memory and opened with
 * the ordinary package code, so part loading is tested through to its exact warning texts. The
 * tests share no state, and the pure functions are driven by tables of input and expected result,
 * with a trace naming the failing row.
 */
#include "workbook/reader_helpers.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "xml/text_numbers.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

// The result has two layers: the outer one fails only for an error that must stop the import,
// while an empty inner value means the part was skipped and a warning added. Hence the missing and
// malformed parts are checked through one dereference, and the oversized one on the outer result.
TEST(ReadPartXmlOrWarn, WarnsOnceForMissingAndDamagedPartsAndStopsOnSizeLimits) {
  std::string zip = testing::make_zip({{"xl/styles.xml", "<styleSheet/>"},
                                       {"xl/bad.xml", "<a>\xFF</a>"},
                                       {"xl/big.xml", std::string(600, ' ')}});
  // Room for each part's tree as it is read, and for the bytes of the first two, not the third.
  PackageLimits limits;
  limits.budget = 500;
  auto package = open_package(zip, limits);
  ASSERT_TRUE(package);
  std::vector<std::string> warnings;
  auto styles = read_part_xml_or_warn(*package, "xl/styles.xml", warnings);
  ASSERT_TRUE(styles && *styles);
  EXPECT_EQ((*styles)->name, "styleSheet");
  EXPECT_FALSE(*read_part_xml_or_warn(*package, "xl/Missing.xml", warnings));
  // Asking again for the same missing part must leave the list unchanged: the expected warnings
  // below name it once.
  EXPECT_FALSE(*read_part_xml_or_warn(*package, "xl/Missing.xml", warnings));
  EXPECT_FALSE(*read_part_xml_or_warn(*package, "xl/bad.xml", warnings));
  auto big = read_part_xml_or_warn(*package, "xl/big.xml", warnings);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().kind, XlsxErrorKind::TooLarge);
  EXPECT_EQ(
      warnings,
      (std::vector<std::string>{
          "missing part xl/Missing.xml",
          "skipped xl/bad.xml: the file contains invalid XML: xl/bad.xml: cannot decode input "
          "using UTF-8: invalid byte 0xFF at byte index 3"}));
}

// The content is plain ASCII, so the declared encoding alone makes the part unreadable. This too
// counts as a skipped part, not as a failed import.
TEST(ReadPartXmlOrWarn, AnUnsupportedEncodingIsSkippedWithAWarning) {
  std::string zip = testing::make_zip(
      {{"xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><sst/>"}});
  auto package = open_package(zip);
  std::vector<std::string> warnings;
  EXPECT_FALSE(*read_part_xml_or_warn(*package, "xl/sharedStrings.xml", warnings));
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "skipped xl/sharedStrings.xml: the file contains invalid XML: "
                          "xl/sharedStrings.xml: unsupported encoding \"EUC-JP\""}));
}

TEST(AddWarning, KeepsEachTextOnceAndAtMostAThousand) {
  std::vector<std::string> warnings;
  // The remainder gives 1200 different texts, then w0 to w299 again. The first thousand are kept
  // in order, so w1000 to w1199 are dropped and the last one held is w999.
  for (int i = 0; i < 1500; ++i) add_warning(warnings, "w" + std::to_string(i % 1200));
  EXPECT_EQ(warnings.size(), kMaxWarnings);
  EXPECT_EQ(warnings.front(), "w0");
  EXPECT_EQ(warnings.back(), "w999");
}

TEST(UniqueSheetName, CleansTruncatesAndNumbers) {
  const std::vector<std::string> existing = {"DATA", "data (2)", "Sheet3"};
  struct Case {
    std::string_view proposed;
    std::size_t position;
    std::string_view name;
  };
  // A blank proposal becomes "Sheet" plus the zero-based position plus one. Names clash regardless
  // of case: "Data" meets "DATA", then "data (2)", and so ends as "Data (3)". The length limit is
  // 31 characters, not bytes: the last case cuts 32 two-byte letters to 31, which is 62 bytes.
  const Case kCases[] = {
      {"Q1/Q2 [plan]", 0, "Q1Q2 plan"},
      {"1234567890123456789012345678901234567890", 0, "1234567890123456789012345678901"},
      {"   ", 1, "Sheet2"},
      {"   ", 2, "Sheet3 (2)"},
      {"Data", 0, "Data (3)"},
      {" padded ", 0, " padded "},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9",
       0,
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.proposed);
    EXPECT_EQ(unique_sheet_name(existing, c.proposed, c.position), c.name);
  }
}

TEST(PrintAreaAndTitles, ReadTheFirstAreaAndBothTitleKinds) {
  EXPECT_EQ(parse_print_area_ranges("Sheet1!$A$1:$D$20,Sheet1!$F$1:$G$5")->to_a1(), "A1:D20");
  EXPECT_EQ(parse_print_area_ranges("'My Sheet'!$A$1:$D$20")->to_a1(), "A1:D20");
  EXPECT_EQ(parse_print_area_ranges("Sheet1!$A:$C")->to_a1(), "A:C");
  EXPECT_FALSE(parse_print_area_ranges(""));
  EXPECT_FALSE(parse_print_area_ranges("#REF!"));

  using Pair = std::pair<std::uint32_t, std::uint32_t>;
  struct Case {
    std::string_view formula;
    // Zero-based, both ends included: $1:$2 is {0, 1}.
    std::optional<Pair> rows, columns;
  };
  // Reversed spans, row 0 and columns past XFD give nothing instead of being swapped or clamped.
  // When two areas of one kind appear, the later wins, so $1:$2,$5:$6 yields {4, 5}. A comma
  // inside a quoted sheet name does not separate areas, and column letters may be lower case.
  const Case kCases[] = {
      {"Sheet1!$1:$2,Sheet1!$A:$B", Pair{0, 1}, Pair{0, 1}},
      {"$3:$2", std::nullopt, std::nullopt},
      {"$AAAA:$B", std::nullopt, std::nullopt},
      {"$B:$A", std::nullopt, std::nullopt},
      {"$1:$1048576", Pair{0, 1048575}, std::nullopt},
      {"$0:$1", std::nullopt, std::nullopt},
      {"$1:$2,$5:$6", Pair{4, 5}, std::nullopt},
      {"'a,b'!$C:$xfd", std::nullopt, Pair{2, 16383}},
      {"$A:$XFE", std::nullopt, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.formula);
    PrintTitles titles = parse_print_titles(c.formula);
    EXPECT_EQ(titles.rows, c.rows);
    EXPECT_EQ(titles.columns, c.columns);
  }
}

TEST(FindHelpers, UniqueChildAndRelationshipByType) {
  auto shape = parse_xml("<spPr><xfrm/><ln/><ln/></spPr>");
  ASSERT_TRUE(shape);
  EXPECT_EQ(find_unique_child(*shape, "xfrm"), &shape->children[0]);
  // Two children share this name, so the lookup answers null instead of picking the first.
  EXPECT_EQ(find_unique_child(*shape, "ln"), nullptr);
  EXPECT_EQ(find_unique_child(*shape, "solidFill"), nullptr);
  const std::vector<Relationship> rels = {{"rId1", "Styles", "a", false},
                                          {"rId2", "styles", "b", false}};
  // The type is matched by exact case, so "Styles" in the first entry is passed over.
  EXPECT_EQ(find_relationship_by_type(rels, "styles"), &rels[1]);
  EXPECT_EQ(find_relationship_by_type(rels, "theme"), nullptr);
}


// Cell numbers take a quick path for short plain decimals; every text must read exactly as the
// full parser reads it, and the forms the quick path leaves alone still read.
TEST(ReadFinite, AgreesWithTheFullParser) {
  // The reference result: the entire text must be consumed and the value finite, so "12a" and
  // "1e400" give nothing. std::from_chars accepts neither leading blanks nor a plus sign, which is
  // why those forms have a table of their own at the end.
  const auto full = [](std::string_view text) -> std::optional<double> {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
  };
  // Includes digit counts on both sides of 15 and 9007199254740993, which is 2^53 + 1 and has no
  // exact double, so rounding must agree as well.
  std::vector<std::string> texts = {"0",     "-0",     "007",   "0.1",    "-0.30000000000000004",
                                    "1.5e3", ".5",     "5.",    "-",      "1..2",
                                    "1e400", "123456789012345", "1234567890123456", "0.000000000000001",
                                    "9007199254740993", "2.2250738585072014e-308", "12a", "--1"};
  // A fixed seed yields the same texts on every run, so a failure can be reproduced.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string t = (random() & 1) ? "-" : "";
    const std::string digits = std::to_string(random() % 1'000'000'000'000'000ull);
    // With digits "12345", point 2 gives "12.345" and point 5 the whole integer. Point 0 leaves an
    // empty text or a lone "-", which both parsers must refuse.
    const std::size_t point = random() % (digits.size() + 1);
    t += digits.substr(0, point);
    if (point > 0 && point < digits.size()) t += "." + digits.substr(point);
    texts.push_back(t);
  }
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const auto quick = read_finite(text);
    const auto expected = full(text);
    ASSERT_EQ(quick.has_value(), expected.has_value());
    if (expected) {
      EXPECT_EQ(*quick, *expected);
      // -0.0 compares equal to 0.0, so a lost minus sign would pass the check above.
      EXPECT_EQ(std::signbit(*quick), std::signbit(*expected));
    }
  }
  // Trimmed at either end alone too, plus sign allowed.
  const std::pair<std::string_view, std::optional<double>> kTrimmed[] = {
      {" +2.5 ", 2.5}, {" 7", 7.0}, {"7\t", 7.0}, {"\n-1.25\r", -1.25}, {" ", std::nullopt}, {"+", std::nullopt}};
  for (const auto& [text, expected] : kTrimmed) EXPECT_EQ(read_finite(text), expected) << text;
}

}  // namespace
}  // namespace tabulon::xlsx
