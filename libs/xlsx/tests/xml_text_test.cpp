/*
 * Pins down how the xlsx library turns XML text into values and back: attribute accessors, child
 * lookup, shared-string text, `_xHHHH_` escapes, number formatting and XML escaping. Most tests
 * run a table of inputs and expected outputs through one or more functions, with a trace naming
 * the failing row. The reading tests build an element directly or parse a small document, while
 * the writing tests compare exact output strings. No state is shared between tests, so a row can
 * be added without affecting another test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {
namespace {

XmlElement with_attr(std::string value) {
  return XmlElement{"a", {{"v", std::move(value)}}, {}, {}};
}

// Each row goes through all four accessors, so it also fixes what the other types must refuse. For
// example, "4294967296" is one past the 32-bit maximum: attr_u32 gives nullopt while attr_i64 and
// attr_f64 still read it. "4e2" is a whole number, yet only attr_f64 accepts an exponent.
// Surrounding spaces are ignored, and boolean words are case-sensitive.
TEST(XmlAccessors, ReadNumbersAndBooleansStrictly) {
  struct Case {
    std::string value;
    std::optional<std::uint32_t> u32;
    std::optional<std::int64_t> i64;
    std::optional<double> f64;
    std::optional<bool> boolean;
  };
  const Case kCases[] = {
      {" 42 ", 42, 42, 42.0, std::nullopt},
      {"+7", 7, 7, 7.0, std::nullopt},
      {"-1", std::nullopt, -1, -1.0, std::nullopt},
      {"4294967295", 4294967295u, 4294967295, 4294967295.0, std::nullopt},
      {"4294967296", std::nullopt, 4294967296, 4294967296.0, std::nullopt},
      {"4e2", std::nullopt, std::nullopt, 400.0, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"-9223372036854775808", std::nullopt, std::numeric_limits<std::int64_t>::min(),
       -9223372036854775808.0, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt, 9223372036854775808.0, std::nullopt},
      {" 2.5 ", std::nullopt, std::nullopt, 2.5, std::nullopt},
      {".5", std::nullopt, std::nullopt, 0.5, std::nullopt},
      {"5.", std::nullopt, std::nullopt, 5.0, std::nullopt},
      {"+1e3", std::nullopt, std::nullopt, 1000.0, std::nullopt},
      {"1e400", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"NaN", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"1e", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"1", 1, 1, 1.0, true},
      {"0", 0, 0, 0.0, false},
      {" on ", std::nullopt, std::nullopt, std::nullopt, true},
      {"t", std::nullopt, std::nullopt, std::nullopt, true},
      {"off", std::nullopt, std::nullopt, std::nullopt, false},
      {"TRUE", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"yes", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : kCases) {
    // The quotes make the empty string and surrounding spaces visible in a failure message.
    SCOPED_TRACE("\"" + c.value + "\"");
    XmlElement e = with_attr(c.value);
    EXPECT_EQ(e.attr_u32("v"), c.u32);
    EXPECT_EQ(e.attr_i64("v"), c.i64);
    EXPECT_EQ(e.attr_f64("v"), c.f64);
    EXPECT_EQ(e.attr_bool("v"), c.boolean);
  }
  XmlElement e = with_attr("1");
  EXPECT_FALSE(e.attr_u32("missing"));
  EXPECT_TRUE(e.attr_bool_or("missing", true));
  // Underflow reads as zero, whereas overflow ("1e400" in the table) yields no value.
  EXPECT_EQ(with_attr("1e-400").attr_f64("v"), 0.0);
}

TEST(XmlAccessors, FindChildrenByLocalName) {
  auto root = parse_xml("<a><b val=\"1\"/><c><d>x</d></c><b val=\"2\"/><e/><e val=\"3\"/></a>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->child_val("b"), "1");
  EXPECT_EQ(root->child_val("e"),
            std::nullopt);  // the first e has no val; later ones are not asked
  EXPECT_EQ(root->children_named("b").size(), 2u);
  EXPECT_EQ(root->children_named_cloned("b")[1].attr_raw("val"), "2");
  const std::string_view path[] = {"c", "d"};
  ASSERT_NE(root->child_path(path), nullptr);
  EXPECT_EQ(root->child_path(path)->text, "x");
  const std::string_view broken[] = {"c", "x"};
  EXPECT_EQ(root->child_path(broken), nullptr);
  // An empty path yields the starting element itself; comparing addresses shows it is not a copy.
  EXPECT_EQ(root->child_path({}), &*root);
}

TEST(StringItemText, JoinsRunsThenDecodesEscapes) {
  // The `t` inside `rPh` adds nothing to the result, so "x" is absent from "abA".
  auto si = parse_xml("<si><t>a</t><r><t>b</t></r><rPh><t>x</t></rPh><t>_x0041_</t></si>");
  ASSERT_TRUE(si);
  EXPECT_EQ(string_item_text(*si), "abA");
  // Neither run holds a whole escape; "_x00" and "41_" become "_x0041_" only once joined, so
  // decoding run by run would miss it.
  auto split = parse_xml("<si><r><t>_x00</t></r><r><t>41_</t></r></si>");
  EXPECT_EQ(string_item_text(*split), "A");
  EXPECT_EQ(string_item_text(XmlElement{"si", {}, {}, {}}), "");
}

TEST(XstringEscapes, DecodeAndEncode) {
  struct Case {
    std::string_view in, out;
  };
  // An escape needs exactly four hex digits and a closing underscore, and a lone surrogate such as
  // D83D stays as written. Decoded output is not scanned again: "_x005F_" becomes "_", and the
  // following "x0041_" is then plain text, giving "_x0041_" rather than "A".
  const Case kDecode[] = {
      {"a_x000D_b", "a\rb"},    {"_x00e9_", "\xC3\xA9"},      {"_xD83D_", "_xD83D_"},
      {"_x41_", "_x41_"},       {"_x005F_x0041_", "_x0041_"}, {"plain", "plain"},
      {"_x0041__x0042_", "AB"}, {"_x004", "_x004"},
  };
  for (const auto& c : kDecode) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(decode_xstring_escapes(c.in), c.out);
  }
  // An underscore is escaped only where it would start something readable as an escape, so "_xZZ_"
  // passes through unchanged.
  const Case kEncode[] = {
      {"a\x01z", "a_x0001_z"},
      {"_x0041_", "_x005F_x0041_"},
      {"_xZZ_", "_xZZ_"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr_x000D_"},  // a raw carriage return would read back as a line feed
      {"\x7F", "_x007F_"},
      {"\xC2\x85", "_x0085_"},
      {"\xEF\xBF\xBE", "_xFFFE_"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"_x000D\x01", "_x005F_x000D_x0001_"},  // the escape of U+0001 must not close "_x000D"
  };
  for (const auto& c : kEncode) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(encode_xstring_escapes(c.in), c.out);
    // Encoding must be undone exactly by decoding, including for input that already looks like an
    // escape.
    EXPECT_EQ(decode_xstring_escapes(encode_xstring_escapes(c.in)), c.in);
  }
}

TEST(XmlNumber, ShortestRoundTripText) {
  struct Case {
    double value;
    std::string_view text;
  };
  // Plain digits give way to an exponent at 1e16 and below 0.0001. 1e15 carries a trailing ".0"
  // but 999999999999999 does not. Negative zero loses its sign, and NaN and infinity are written
  // as 0.
  const Case kCases[] = {
      {3.0, "3"},
      {-7.0, "-7"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {0.0001, "0.0001"},
      {1e15, "1000000000000000.0"},
      {1e16, "1E16"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {2.5e20, "2.5E20"},
      {-0.5, "-0.5"},
      {1234567890123456.5, "1234567890123456.5"},
      {999999999999999.0, "999999999999999"},
      {6172.5, "6172.5"},
      {-0.001, "-0.001"},
      {0.30000000000000004, "0.30000000000000004"},
      {std::nan(""), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(xml_number(c.value), c.text);
    // The existing prefix must survive, as the number is appended rather than assigned.
    std::string appended = "<v>";
    append_xml_number(appended, c.value);
    EXPECT_EQ(appended, "<v>" + std::string(c.text));
  }
}

TEST(XmlEscaping, TextAttributesAndTElements) {
  EXPECT_EQ(xml_escape_text("a<b>&\"'\x01\t\n\xEF\xBF\xBF"), "a&lt;b&gt;&amp;\"'\t\n");
  EXPECT_EQ(xml_escape_text("a\rb"), "a&#13;b");  // a raw one reads back as a line feed
  // Tabs and line breaks become character references here, though text leaves tab and line feed
  // raw. Control characters XML cannot hold, such as U+000B, are dropped.
  EXPECT_EQ(xml_escape_attr("a\nb\t\r\"'<&\x0B"), "a&#10;b&#9;&#13;&quot;'&lt;&amp;");
  struct Case {
    std::string_view text, element;
  };
  // A leading or trailing space or a line feed brings in xml:space, but an inner tab does not.
  // U+0001 is kept as "_x0001_" here, where xml_escape_text drops it.
  const Case kCases[] = {
      {" lead", "<t xml:space=\"preserve\"> lead</t>"},
      {"trail ", "<t xml:space=\"preserve\">trail </t>"},
      {"a\nb", "<t xml:space=\"preserve\">a\nb</t>"},
      {"a\tb", "<t>a\tb</t>"},
      {"", "<t></t>"},
      {"a<b", "<t>a&lt;b</t>"},
      {"\x01", "<t>_x0001_</t>"},
      {"Item 42 (plain)", "<t>Item 42 (plain)</t>"},
      {"a_x0041_b", "<t>a_x005F_x0041_b</t>"},
      {"a_b", "<t>a_b</t>"},
      {"caf\xC3\xA9", "<t>caf\xC3\xA9</t>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(write_t_element(c.text), c.element);
  }
}

}  // namespace
}  // namespace tabulon::xlsx
