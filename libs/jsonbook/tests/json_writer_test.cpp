// Number text, text escaping, layout and the printing of parsed values.
#include "tabulon/jsonbook/json_writer.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tabulon/jsonbook/json_value.hpp"

namespace tabulon::jsonbook {
namespace {

// The append functions add to the end of a string, so each helper starts with an empty one and
// returns the text of a single value.
std::string f64(double v) {
  std::string s;
  append_f64(s, v);
  return s;
}
std::string f32(float v) {
  std::string s;
  append_f32(s, v);
  return s;
}
std::string escaped(std::string_view text) {
  std::string s;
  append_escaped(s, text);
  return s;
}

TEST(NumberText, DoubleWindows) {
  struct Case {
    double value;
    std::string_view text;
  };
  // The plain form runs up to 1e15 and down to 0.00001; 1e16 and 0.000001 already take an
  // exponent. A whole number in plain form keeps ".0", so it is still seen as floating point when
  // read back. Positive exponents carry a plus sign. JSON has no NaN or infinity, so these become
  // null.
  const Case kCases[] = {{0.0, "0.0"},
                         {-0.0, "-0.0"},
                         {1.0, "1.0"},
                         {3.0, "3.0"},
                         {-2.5, "-2.5"},
                         {0.1, "0.1"},
                         {12.34, "12.34"},
                         {120.0, "120.0"},
                         {100000.0, "100000.0"},
                         {1e15, "1000000000000000.0"},
                         {1e16, "1e+16"},
                         {1.5e16, "1.5e+16"},
                         {1.2345678901234568e20, "1.2345678901234568e+20"},
                         {0.00001, "0.00001"},
                         {0.001234, "0.001234"},
                         {0.000001, "1e-6"},
                         {0.00000123, "1.23e-6"},
                         {5e-324, "5e-324"},
                         {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
                         {0.001, "0.001"},
                         {std::nan(""), "null"},
                         {std::numeric_limits<double>::infinity(), "null"},
                         {-std::numeric_limits<double>::infinity(), "null"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(f64(c.value), c.text);
  }
}

TEST(NumberText, FloatWindowsUseTheShortDigitsOfTheSingle) {
  struct Case {
    float value;
    std::string_view text;
  };
  // Singles have their own limits: 1e12 is plain and 1e13 is not, while 0.000001 stays plain,
  // unlike the same number as a double. Widening a single before writing would change both the
  // window and the digits, since 0.7f would no longer print as 0.7.
  const Case kCases[] = {{64.0f, "64.0"},   {15.0f, "15.0"},         {8.43f, "8.43"},   {0.7f, "0.7"},
                         {10.1f, "10.1"},   {1e12f, "1000000000000.0"}, {1e13f, "1e+13"}, {0.000001f, "0.000001"},
                         {1e-7f, "1e-7"},   {-0.0f, "-0.0"},         {std::nanf(""), "null"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(f32(c.value), c.text);
  }
}

// The result includes the surrounding quotes, so empty text gives two of them. The byte 0x7F, the
// slash and valid UTF-8 pass unchanged. A cut-off sequence is replaced byte by byte: the two bytes
// E2 82 give two replacement characters.
TEST(TextEscaping, OnlyQuotesBackslashesAndControlBytes) {
  EXPECT_EQ(escaped("\"\\\t\x1b\x7f/\xC3\xA9"), "\"\\\"\\\\\\t\\u001b\x7f/\xC3\xA9\"");
  EXPECT_EQ(escaped("\b\f\n\r\x01"), "\"\\b\\f\\n\\r\\u0001\"");
  EXPECT_EQ(escaped(""), "\"\"");
  // A stray byte would make the file unreadable: it becomes U+FFFD, the rest stays.
  EXPECT_EQ(escaped("a\xFFz\xE2\x82"), "\"a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(escaped("\xF0\x9F\x98\x80"), "\"\xF0\x9F\x98\x80\"");
}

TEST(JsonWriterLayout, PrettyAndCompact) {
  // The default layout indents by two spaces for each level.
  JsonWriter w;
  w.begin_object();
  w.key("list");
  w.begin_array();
  w.end_array();
  w.key("map");
  w.begin_object();
  w.end_object();
  w.key("pair");
  w.begin_array();
  // Inside an array each item needs this call before its value, since it writes the comma and the
  // line break. In an object the key does that work.
  w.element();
  w.u64(1);
  w.element();
  w.i64(-2);
  w.end_array();
  w.end_object();
  // Containers with nothing in them close on the same line, even in the indented layout.
  EXPECT_EQ(w.output(), "{\n  \"list\": [],\n  \"map\": {},\n  \"pair\": [\n    1,\n    -2\n  ]\n}");

  // An indent of -1 turns off line breaks and also the space after the colon.
  JsonWriter c(-1);
  c.begin_array();
  c.element();
  c.begin_object();
  c.key("a");
  c.f64(1.0);
  c.key("b");
  c.null();
  c.end_object();
  c.element();
  c.boolean(true);
  c.end_array();
  EXPECT_EQ(c.output(), "[{\"a\":1.0,\"b\":null},true]");
}

// Keys sort by byte value, not alphabetically: B is 66, _ is 95 and a is 97. The kind given at
// assignment decides the text, so 3u prints as 3 and 3.0 as 3.0.
TEST(JsonValueText, KeysInByteOrderAndNumbersKeepTheirKind) {
  JsonValue v = JsonValue::object();
  v["zeta"] = 1;
  v["b"] = 3.0;
  v["B"] = 3u;
  // The single is widened first, so its nearest double is printed with the digits
  // 0.699999988079071 and not as 0.7.
  v["a"] = static_cast<double>(0.7f);
  v["_x"] = -4;
  v["big"] = 1e16;
  v["small"] = 0.000001;
  EXPECT_EQ(json_text(v),
            R"({"B":3,"_x":-4,"a":0.699999988079071,"b":3.0,"big":1e+16,"small":1e-6,"zeta":1})");
  EXPECT_EQ(json_text(JsonValue::parse(R"({"k": [1, {"y": "\u001b"}]})"), 2),
            "{\n  \"k\": [\n    1,\n    {\n      \"y\": \"\\u001b\"\n    }\n  ]\n}");
  EXPECT_EQ(json_text(JsonValue(std::nan(""))), "null");
}

}  // namespace
}  // namespace tabulon::jsonbook
