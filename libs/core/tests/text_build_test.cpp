// Texts built by characters: limits count characters, filters run before cutting, and the
// digit readers take only ASCII digits.
#include "tabulon/core/text_build.hpp"


#include <gtest/gtest.h>

namespace tabulon::core {
namespace {

// In UTF-8 "ñ" takes two bytes and "€" three, so cutting at three bytes would give "añ" instead of
// "añb". A limit past the end returns the whole text.
TEST(TextBuild, CutsCountCharactersNotBytes) {
  EXPECT_EQ(take_chars("añb€c", 3), "añb");
  EXPECT_EQ(take_chars("añb€c", 10), "añb€c");
  EXPECT_EQ(take_chars("añb€c", 0), "");
  EXPECT_EQ(take_chars("😀x", 1), "😀");
  EXPECT_EQ(string_from_first_chars(U"&[Page] of", 7), "&[Page]");
  EXPECT_EQ(string_from_first_chars(U"ab", 12), "ab");
}

TEST(TextBuild, SheetNameCharactersAreDroppedBeforeCutting) {
  EXPECT_EQ(strip_invalid_sheet_name_chars("Q1/Q2: [final]?", 31), "Q1Q2 final");
  // 40 characters, 10 of them forbidden: 30 remain under a limit of 31.
  const std::string forty = std::string(30, 'x') + "*/:?[\\]*/:";
  EXPECT_EQ(strip_invalid_sheet_name_chars(forty, 31), std::string(30, 'x'));
  // Cutting first would leave "é*" and then a single "é"; filtering first lets both places go to
  // characters that stay.
  EXPECT_EQ(strip_invalid_sheet_name_chars("é*é*é", 2), "éé");
  EXPECT_EQ(strip_invalid_sheet_name_chars("[]", 31), "");
}

TEST(TextBuild, KeepsOnlyAsciiLettersAndDigits) {
  EXPECT_EQ(keep_ascii_alphanumeric("t-Test: Paired Two Sample"), "tTestPairedTwoSample");
  // Letters outside ASCII are dropped whole, not turned into a plain "o" or "ss".
  EXPECT_EQ(keep_ascii_alphanumeric("Größe"), "Gre");
  EXPECT_EQ(keep_ascii_alphanumeric("١٢3"), "3");
}

TEST(TextBuild, DigitAndQuoteReaders) {
  EXPECT_EQ(take_leading_digits(U"12a", 6), "12");
  EXPECT_EQ(take_leading_digits(U"1234567", 6), "123456");
  EXPECT_EQ(take_leading_digits(U"a1", 6), "");
  EXPECT_EQ(take_leading_digits(U"-1", 6), "");
  EXPECT_EQ(take_leading_digits(U"\u0661\u0662", 6), "");  // digits of another script end the run
  // The first argument is a digit already read, and it counts toward the limit: '1' with "234" and
  // a limit of 3 gives "123".
  EXPECT_EQ(collect_digit_run(U'1', U"0pt", 3), "10");
  EXPECT_EQ(collect_digit_run(U'1', U"234", 3), "123");
  // The quote ends the text and is not part of it; without one, everything is taken.
  EXPECT_EQ(read_chars_until_quote(U"Arial,Bold\"&12"), "Arial,Bold");
  EXPECT_EQ(read_chars_until_quote(U"Arial"), "Arial");
}

TEST(TextBuild, CharacterListsBackToText) {
  const std::u32string chars = chars_of("aé€😀");
  EXPECT_EQ(chars, U"aé€😀");
  EXPECT_EQ(string_from_chars(chars), "aé€😀");
  // Both calls append, so the "x" already there stays in front.
  std::string text = "x";
  string_push_chars(text, U"ñ");
  string_extend_char_array(text, U"SS");
  EXPECT_EQ(text, "xñSS");
  // A mapped character may need more bytes than the one it replaces, here three for one.
  EXPECT_EQ(collect_mapped_chars(U"abc", [](char32_t c) { return c == U'b' ? U'€' : c; }), "a€c");
}

}  // namespace
}  // namespace tabulon::core
