/*
 * Checks how header and footer codes become text, styles and placed lines. The code tests work on
 * plain strings: rendering into three sections, converting between codes and field names, and
 * splitting and joining sections. The time tests pin the clock or pass a serial, so their texts
 * don't depend on the day they run. The placement tests go through a whole print layout and
 * compare positions in points, measured down from the top of the page.
 */
#include "tabulon/page/header_footer.hpp"

#include <gtest/gtest.h>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/page/pagination.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::page {
namespace {

// Renders on page 3 of 9 of a sheet named Data. The result holds the left, centre and right
// sections in that order.
std::array<HeaderFooterSection, 3> render(std::string_view text, std::int64_t page = 3) {
  HeaderFooterContext context;
  context.page = page;
  context.pages = 9;
  context.sheet_name = "Data";
  return hf_render_runs(text, context);
}

TEST(HeaderFooterCodes, SectionsAndSubstitutions) {
  struct Case {
    std::string_view text, left, centre, right;
  };
  // Text before any section code goes to the centre, and a repeated section code appends to its
  // section. In `&P+1000007` the offset takes six digits: 3 + 100000 is 100003, and the remaining
  // 7 follows as text. An ampersand with an unknown character after it vanishes together with that
  // character.
  for (const Case& c : {
           Case{"Page &P of &N", "", "Page 3 of 9", ""},
           Case{"&LLeft&CMid&RRight&LMore", "LeftMore", "Mid", "Right"},
           Case{"&P+2", "", "5", ""},
           Case{"&P-5", "", "-2", ""},
           Case{"&P+", "", "3+", ""},
           Case{"&P+1000007", "", "1000037", ""},
           Case{"&KFF0000Red", "", "Red", ""},
           Case{"&GLogo", "", "Logo", ""},
           Case{"A & B", "", "A B", ""},
           Case{"Q&&A &a", "", "Q&A Data", ""},
           Case{"end&", "", "end", ""},
       }) {
    const auto s = render(c.text);
    EXPECT_EQ(s[0].text, c.left) << c.text;
    EXPECT_EQ(s[1].text, c.centre) << c.text;
    EXPECT_EQ(s[2].text, c.right) << c.text;
  }
}

TEST(HeaderFooterCodes, SectionStyles) {
  // The code toggles, so a second one turns bold off again.
  EXPECT_FALSE(render("&B&BBold")[1].bold);
  const auto fonted = render("&\"Arial,Bold Italic\"x");
  EXPECT_TRUE(fonted[1].bold);
  EXPECT_TRUE(fonted[1].italic);
  EXPECT_EQ(fonted[1].text, "x");
  EXPECT_FALSE(render("&\"Arial\"x")[1].bold);

  struct Case {
    std::string_view text;
    float size;
    std::string_view shown;
  };
  // A size takes at most three digits, so `&1000` is size 100 followed by the text 0. The value is
  // then held between 1 and 409.
  for (const Case& c : {Case{"&14Big", 14, "Big"}, Case{"&0x", 1, "x"}, Case{"&1000", 100, "0"}, Case{"&500", 409, ""}}) {
    const auto s = render(c.text);
    EXPECT_TRUE(s[1].size_set) << c.text;
    EXPECT_FLOAT_EQ(s[1].size, c.size) << c.text;
    EXPECT_EQ(s[1].text, c.shown) << c.text;
  }
  // The stored size stays 409, but drawing stops at 72. Text without a size code draws at 10.
  EXPECT_FLOAT_EQ(hf_draw_size(render("&500")[1]), 72);
  EXPECT_FLOAT_EQ(hf_draw_size(render("x")[1]), 10);
}

TEST(HeaderFooterCodes, FieldNameConversions) {
  EXPECT_EQ(hf_codes_to_field_names("&p of &n &&"), "&[Page] of &[Pages] &&");
  EXPECT_EQ(hf_codes_to_field_names("&LA&Z&"), "&LA&[Path]");
  struct Case {
    std::string_view typed, codes;
  };
  // Field names match only in their exact case. A lone ampersand at the end is doubled, since a
  // section code joined after it would otherwise read as an escaped ampersand and a plain letter.
  for (const Case& c : {Case{"&[Page] of &[Pages]", "&P of &N"}, Case{"&[page]", "&[page]"}, Case{"Q&A", "Q&A"},
                        Case{"R&", "R&&"}, Case{"&&[Tab]", "&&[Tab]"}, Case{"&[Picture]&[Date]", "&G&D"}}) {
    EXPECT_EQ(hf_field_names_to_codes(c.typed), c.codes) << c.typed;
  }
}

TEST(HeaderFooterCodes, SplitAndJoin) {
  const auto parts = hf_split_sections("Title&RRight");
  EXPECT_EQ(parts, (std::array<std::string, 3>{"", "Title", "Right"}));
  // The centre gets an explicit code on joining even though the source had none, and empty
  // sections write nothing.
  EXPECT_EQ(hf_join_sections(parts[0], parts[1], parts[2]), "&CTitle&RRight");
  EXPECT_EQ(hf_join_sections("", "", ""), "");
  // An ampersand inside a font code is no section code.
  EXPECT_EQ(hf_split_sections("&L&\"Arial,&Rold\"x&B")[0], "&\"Arial,&Rold\"x&B");
}

TEST(HeaderFooterCodes, AtMostTwentyLines) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "line\n";
  const auto lines = hf_section_lines(text);
  ASSERT_EQ(lines.size(), 20u);
  // The first 19 lines are split off and the twentieth keeps the rest unsplit, 25 - 19 = 6 lines
  // with their newlines.
  EXPECT_EQ(lines.back(), "line\nline\nline\nline\nline\nline\n");
}

TEST(HeaderFooterTimes, DateAndTimeTexts) {
  const double at = 46372.0 + (14 * 60 + 5) / 1440.0;  // 16 December 2026, 14:05
  // The same serial gives the same texts under both date systems, so callers pass it without
  // shifting it for the workbook.
  for (const bool date1904 : {false, true}) {
    const HeaderFooterTimes times = hf_date_time_text_at(at, date1904);
    EXPECT_EQ(times.date_text, "12/16/2026") << date1904;
    EXPECT_EQ(times.time_text, "2:05 PM") << date1904;
  }
  // Without a time the texts are fixed ones, not the current day.
  EXPECT_EQ(hf_date_time_text_at(std::nullopt, false).date_text, "10/7/2026");
  EXPECT_EQ(hf_date_time_text_at(std::nullopt, false).time_text, "12:00 PM");

  // The clock is read as TODAY() reads it, so a header printed just before midnight shows
  // the day it is printed on.
  const core::ScopedFixedClock clock((at - 25569.0) * 86'400'000.0);
  model::Workbook book;
  EXPECT_EQ(hf_date_time_text(book).date_text, "12/16/2026");
  book.date_system = core::DateSystem::D1904;
  EXPECT_EQ(hf_date_time_text(book).time_text, "2:05 PM");
}

// Margins are left, right, top and bottom, in points. The page size is left at its default, which
// the placement tests expect to be 612 by 792.
PrintLayout letter_layout() {
  PrintLayout layout;
  layout.margins = {50.4f, 50.4f, 54, 54};
  layout.header = 21.6f;
  layout.footer = 21.6f;
  return layout;
}

TEST(HeaderFooterPlacement, SectionsAlignAndLinesStack) {
  PrintLayout layout = letter_layout();
  layout.settings.header = "&LLeft&C  &RRight\nTwo";
  layout.settings.footer = "&B&12Page &P\nof &N";
  HeaderFooterContext context;
  context.page = 2;
  context.pages = 4;
  const std::vector<HeaderFooterLine> lines = hf_place(layout, context, false);
  ASSERT_EQ(lines.size(), 5u);  // the blank centre is not drawn

  EXPECT_EQ(lines[0].text, "Left");
  EXPECT_FLOAT_EQ(lines[0].x, 50.4f);
  // The first baseline is 0.8 of the size 10 below the header distance, and each further line adds
  // 1.2 of the size, here 12.
  EXPECT_FLOAT_EQ(lines[0].y, 21.6f + 8);
  EXPECT_EQ(lines[0].font_index, 0);
  EXPECT_EQ(lines[2].text, "Two");
  EXPECT_FLOAT_EQ(lines[2].x, 612 - 50.4f - pdf::text_width(0, 10, "Two"));
  EXPECT_FLOAT_EQ(lines[2].y, 21.6f + 8 + 12);

  const float size = 12;
  EXPECT_EQ(lines[3].text, "Page 2");
  EXPECT_EQ(lines[3].font_index, 1);
  EXPECT_FLOAT_EQ(lines[3].size, size);
  EXPECT_FLOAT_EQ(lines[3].x, (612 - pdf::text_width(1, size, "Page 2")) / 2);
  // Footers stack upwards: the last line sits at 792 - 21.6 - 2.64 = 767.76 and the line before it
  // 14.4 higher, at 753.36.
  EXPECT_FLOAT_EQ(lines[3].y, 792 - 21.6f - 0.22f * size - 1.2f * size);
  EXPECT_EQ(lines[4].text, "of 4");
  EXPECT_FLOAT_EQ(lines[4].y, 792 - 21.6f - 0.22f * size);
}

TEST(HeaderFooterPlacement, FirstAndEvenPagesTakeTheirOwnTexts) {
  PrintLayout layout = letter_layout();
  layout.settings.header = "odd";
  layout.settings.even_header = "even";
  layout.settings.first_header = "first";
  layout.settings.different_first = true;
  layout.settings.different_odd_even = true;
  struct Case {
    std::int64_t page;
    bool first_of_sheet;
    std::string_view drawn;
  };
  // Page 4 with the flag set shows that the flag, not the page number, selects the first-page
  // text, and that it beats the even one.
  for (const Case& c : {Case{1, true, "first"}, Case{4, true, "first"}, Case{2, false, "even"}, Case{3, false, "odd"}}) {
    HeaderFooterContext context;
    context.page = c.page;
    const std::vector<HeaderFooterLine> lines = hf_place(layout, context, c.first_of_sheet);
    ASSERT_EQ(lines.size(), 1u) << c.page;
    EXPECT_EQ(lines[0].text, c.drawn) << c.page;
  }
  layout.settings.different_first = false;
  // Odd and even texts still differ here, so the cleared text must not fall back to the odd
  // header.
  layout.settings.even_header.clear();
  HeaderFooterContext even;
  even.page = 2;
  EXPECT_TRUE(hf_place(layout, even, true).empty());  // an empty even header draws nothing
}

}  // namespace
}  // namespace tabulon::page
