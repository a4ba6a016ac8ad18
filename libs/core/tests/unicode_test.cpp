#include "tabulon/core/unicode.hpp"

#include <gtest/gtest.h>

namespace tabulon::core {
namespace {

TEST(CaseMapping, FullMappings) {
  struct Case {
    std::string_view input, upper, lower;
  };
  const Case kCases[] = {
      {"straße", "STRASSE", "straße"},
      {"İstanbul", "İSTANBUL", "i\u0307stanbul"},
      {"ΟΔΟΣ ΟΔΟΣ", "ΟΔΟΣ ΟΔΟΣ", "οδος οδος"},
      {"Hello, World", "HELLO, WORLD", "hello, world"},
      {"ﬁ", "FI", "ﬁ"},
      {"", "", ""},
      {"😀x", "😀X", "😀x"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(to_upper(c.input), c.upper);
    EXPECT_EQ(to_lower(c.input), c.lower);
  }
  // Per-character lowercase for ordering: no final-sigma context.
  EXPECT_EQ(lower_for_ordering("ΟΔΟΣ"), "οδοσ");
  EXPECT_EQ(lower_for_ordering("İ"), "i\u0307");
  EXPECT_EQ(lower_for_ordering("ABC"), "abc");
}

TEST(CaseMapping, InvalidUtf8BecomesReplacement) {
  EXPECT_EQ(to_upper("a\xffz"), "A\uFFFDZ");
  EXPECT_EQ(to_lower("\xc3"), "\uFFFD");
  EXPECT_EQ(lower_for_ordering("\xe2\x82"), "\uFFFD\uFFFD");
}

TEST(CharacterClasses, WhiteSpaceAndAlphabetic) {
  for (char32_t cp : {U' ', U'\t', U'\n', U'\u00A0', U'\u2003', U'\u3000', U'\u0085'}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(cp));
    EXPECT_TRUE(is_white_space(cp));
  }
  for (char32_t cp : {U'a', U'0', U'\u200B', U'\uFEFF'}) EXPECT_FALSE(is_white_space(cp));
  for (char32_t cp : {U'a', U'Z', U'é', U'ß', U'Ж', U'中'}) EXPECT_TRUE(is_alphabetic(cp));
  for (char32_t cp : {U'1', U' ', U'-', U'€'}) EXPECT_FALSE(is_alphabetic(cp));
}

TEST(CharacterClasses, CaseAndNumeric) {
  for (char32_t cp : {U'a', U'é', U'ß', U'ж'}) EXPECT_TRUE(is_lowercase(cp) && !is_uppercase(cp));
  for (char32_t cp : {U'A', U'É', U'Ж'}) EXPECT_TRUE(is_uppercase(cp) && !is_lowercase(cp));
  for (char32_t cp : {U'中', U'1', U'\''}) EXPECT_FALSE(is_lowercase(cp) || is_uppercase(cp));
  for (char32_t cp : {U'0', U'9', U'²', U'½', U'٣', U'Ⅻ'}) EXPECT_TRUE(is_numeric(cp));
  for (char32_t cp : {U'a', U'-', U'中'}) EXPECT_FALSE(is_numeric(cp));
}

TEST(Trim, UnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space("\u00A0 x y\u3000\t"), "x y");
  EXPECT_EQ(trim_white_space("   "), "");
  EXPECT_EQ(trim_white_space_start("  x "), "x ");
  EXPECT_EQ(trim_white_space_end("  x "), "  x");
  EXPECT_EQ(trim_white_space("\xa0x\xa0"), "\xa0x\xa0");  // stray continuation bytes are not spaces
}

TEST(Utf8, DecodeAndEncode) {
  struct Case {
    std::string_view bytes;
    char32_t cp;
    std::size_t advance;
  };
  const Case kCases[] = {
      {"A", U'A', 1},          {"é", U'é', 2},          {"€", U'€', 3},       {"😀", U'😀', 4},
      {"\xff", 0xFFFD, 1},     {"\xc0\x80", 0xFFFD, 1}, {"\xed\xa0\x80", 0xFFFD, 1},  // overlong, surrogate
      {"\xe2\x82", 0xFFFD, 1}, {"\xf4\x90\x80\x80", 0xFFFD, 1},                       // truncated, > U+10FFFF
  };
  for (const auto& c : kCases) {
    std::size_t pos = 0;
    EXPECT_EQ(decode_utf8(c.bytes, pos), c.cp);
    EXPECT_EQ(pos, c.advance);
  }
  std::string out;
  for (char32_t cp : {U'A', U'é', U'€', U'😀', char32_t{0xD800}}) append_utf8(out, cp);
  EXPECT_EQ(out, "Aé€😀\uFFFD");
  EXPECT_EQ(utf8_length("aé€😀"), 4u);
}

}  // namespace
}  // namespace tabulon::core
