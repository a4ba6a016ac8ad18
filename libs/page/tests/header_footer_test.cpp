#include "tabulon/page/header_footer.hpp"

#include <gtest/gtest.h>

namespace tabulon::page {
namespace {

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
  for (const Case& c : {Case{"&14Big", 14, "Big"}, Case{"&0x", 1, "x"}, Case{"&1000", 100, "0"}, Case{"&500", 409, ""}}) {
    const auto s = render(c.text);
    EXPECT_TRUE(s[1].size_set) << c.text;
    EXPECT_FLOAT_EQ(s[1].size, c.size) << c.text;
    EXPECT_EQ(s[1].text, c.shown) << c.text;
  }
  EXPECT_FLOAT_EQ(hf_draw_size(render("&500")[1]), 72);
  EXPECT_FLOAT_EQ(hf_draw_size(render("x")[1]), 10);
}

TEST(HeaderFooterCodes, FieldNameConversions) {
  EXPECT_EQ(hf_codes_to_field_names("&p of &n &&"), "&[Page] of &[Pages] &&");
  EXPECT_EQ(hf_codes_to_field_names("&LA&Z&"), "&LA&[Path]");
  struct Case {
    std::string_view typed, codes;
  };
  for (const Case& c : {Case{"&[Page] of &[Pages]", "&P of &N"}, Case{"&[page]", "&[page]"}, Case{"Q&A", "Q&A"},
                        Case{"R&", "R&&"}, Case{"&&[Tab]", "&&[Tab]"}, Case{"&[Picture]&[Date]", "&G&D"}}) {
    EXPECT_EQ(hf_field_names_to_codes(c.typed), c.codes) << c.typed;
  }
}

TEST(HeaderFooterCodes, SplitAndJoin) {
  const auto parts = hf_split_sections("Title&RRight");
  EXPECT_EQ(parts, (std::array<std::string, 3>{"", "Title", "Right"}));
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
  EXPECT_EQ(lines.back(), "line\nline\nline\nline\nline\nline\n");
}

}  // namespace
}  // namespace tabulon::page
