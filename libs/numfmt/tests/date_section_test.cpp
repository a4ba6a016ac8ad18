#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tabulon/numfmt/number_format.hpp"
#include "tabulon/numfmt/section_render.hpp"

namespace tabulon::numfmt {
namespace {

std::optional<std::string> render(const std::string& code, double serial, bool date1904 = false) {
  const NumberFormatPtr f = NumberFormat::parse(code);
  EXPECT_EQ(f->sections.at(0).kind, SectionKind::DateTime);
  auto out = render_date_section(f->sections.at(0), serial, date1904);
  if (!out) return std::nullopt;
  return out->text;
}

struct DateCase {
  const char* code;
  double serial;
  std::optional<std::string> text;
};

TEST(DateSection, NamesAndNumbers) {
  const DateCase kCases[] = {
      {"yyyy-mm-dd", 45000, "2023-03-15"},
      {"dddd, mmmm d, yyyy", 45000, "Wednesday, March 15, 2023"},
      {"ddd d-mmm-yy", 45000, "Wed 15-Mar-23"},
      {"mmmmm", 45000, "M"},
      {"mmmmmm", 45000, "March"},
      {"m/d/y", 45000, "3/15/23"},
      {"yyy e", 45000, "2023 2023"},
      {"dd/mm", 45001.25, "16/03"},
      {"yyyy-mm-dd", 0, "1900-01-00"},
      {"yyyy-mm-dd", 60, "1900-02-29"},
      {"ddd yyyy-mm-dd", 2958465, "Fri 9999-12-31"},
      {"yyyy-mm-dd hh:mm:ss", 45366.5, "2024-03-15 12:00:00"},
      {"\"Day \"d", 45000, "Day 15"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.code << " with " << c.serial);
    EXPECT_EQ(render(c.code, c.serial), c.text);
  }
}

TEST(DateSection, ClockAmPmElapsedAndFractions) {
  const double noon_plus = 0.5 + 1.75 / 86400;
  const DateCase kCases[] = {
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"h:mm AM/PM", 0.5, "12:00 PM"},
      {"h:mm AM/PM", 0, "12:00 AM"},
      {"h:mm a/p", 0.75, "6:00 p"},
      {"h:mm A/P", 0.25, "6:00 A"},
      {"[h]:mm:ss", 1.5, "36:00:00"},
      {"[mm]", 1.5, "2160"},
      {"[s]", 0.5, "43200"},
      {"[hhh]:mm", 0.5, "012:00"},
      {"hh:mm:ss", noon_plus, "12:00:02"},
      {"hh:mm:ss.0", noon_plus, "12:00:01.8"},
      {"hh:mm:ss.00", noon_plus, "12:00:01.75"},
      {"ss.0000", noon_plus, "01.7500"},
      {"h:mm:ss", 0.99999999, "0:00:00"},
      {"yyyy-mm-dd h:mm:ss", 45000.99999999, "2023-03-16 0:00:00"},
      {"mm:ss.000", 1.0 / 86400 / 1000 * 1234, "00:01.234"},
      {"h:mm", 2958465.25, "6:00"},
      {"hhhhhhhhhhhhhhhhhhhhhhhhh", 0.5, "00000000000000000012"},  // 20 digits at most
      // "m" right after seconds is minutes, as after hours.
      {"s:m", 3.14159, "53:23"},
      {"ss:mm", 0.75 + 125.0 / 86400, "05:02"},
      // A plain unit after its elapsed form counts elapsed too; other units still wrap.
      {"[s] ss", 3.14159, "271433 271433"},
      {"[h] h:m", 3.14159, "75 75:23"},
      {"[m] m", 3.14159, "4523 4523"},
      {"[h]:mm:ss", 3.14159, "75:23:53"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.code << " with " << c.serial);
    EXPECT_EQ(render(c.code, c.serial), c.text);
  }
}

TEST(DateSection, RangesOfBothDateSystems) {
  EXPECT_EQ(render("yyyy", 2958466), std::nullopt);
  EXPECT_EQ(render("h:mm", 2958466), std::nullopt);
  EXPECT_EQ(render("yyyy", -1), std::nullopt);
  EXPECT_EQ(render("yyyy-mm-dd", 2958465.99999999), std::nullopt);  // rounds into day 2958466
  EXPECT_EQ(render("yyyy-mm-dd", 0, true), "1904-01-01");
  EXPECT_EQ(render("yyyy-mm-dd dddd", 2957003, true), "9999-12-31 Friday");
  EXPECT_EQ(render("yyyy-mm-dd", 2957004, true), std::nullopt);
  EXPECT_EQ(render("yyyy-mm-dd", 45000 - 1462, true), "2023-03-15");
}

TEST(DateSection, FillPosition) {
  const NumberFormatPtr f = NumberFormat::parse("d*.m");
  const auto out = render_date_section(f->sections.at(0), 45000, false);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->text, "153");
  EXPECT_EQ(out->fill_char, U'.');
  EXPECT_EQ(out->fill_pos, 2u);
}

}  // namespace
}  // namespace tabulon::numfmt
