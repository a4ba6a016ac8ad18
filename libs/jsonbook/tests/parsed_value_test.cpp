// Reading records from parsed values: members by key order, no positions, and the
// parsed-value messages of enumerations and array forms.
#include "test_support.hpp"

namespace tabulon::jsonbook {
namespace {

using testing::parsed_failure;

// The base record spells out the defaults of a style, so it must read as equal to a default-built
// one. The failure cases then each change one member of it, which leaves that member as the only
// cause.
TEST(ParsedValue, StyleRecords) {
  const JsonValue base = JsonValue::parse(R"({"font": {"name": "Calibri", "size": 11, "bold": false, "italic": false,
      "underline": "None", "strike": false, "color": "Auto", "vert": "Baseline"},
    "fill": {"pattern": "None", "fg": "Auto", "bg": "Auto"},
    "borders": {"left": ["None", "Auto"], "right": ["None", "Auto"], "top": ["None", "Auto"],
      "bottom": ["None", "Auto"], "diag_down": ["None", "Auto"], "diag_up": ["None", "Auto"]},
    "align": {"h": "General", "v": "Bottom", "wrap": false, "shrink": false, "indent": 0, "rotation": 0},
    "num_fmt": "General", "protection": {"locked": true, "hidden": false}})");
  auto style = read_parsed<model::Style>(base);
  ASSERT_TRUE(style.has_value()) << style.error().text();
  EXPECT_EQ(*style, model::Style{});
  // Works on a copy of the base, so no change carries over to the next case. The path is a JSON
  // pointer: "/font/size" replaces the size inside the font. The result is "ok" or the message,
  // which has no line or column because a parsed value keeps none.
  auto with = [&](std::string_view path, const JsonValue& value) {
    JsonValue merged = base;
    merged[JsonValue::json_pointer(std::string(path))] = value;
    auto read = read_parsed<model::Style>(merged);
    return read ? std::string("ok") : read.error().text();
  };
  EXPECT_EQ(with("/fill", nullptr), "invalid type: null, expected struct Fill");
  EXPECT_EQ(with("/font/size", "11"), "invalid type: string \"11\", expected f32");
  // The kind of the number counts and not only its value: 12.0 is refused for an integer field
  // although it is whole.
  EXPECT_EQ(with("/align/indent", 12.0), "invalid type: floating point `12.0`, expected u8");
  EXPECT_EQ(with("/align/indent", 256), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(with("/align/rotation", 32768), "invalid value: integer `32768`, expected i16");
  // A parsed enumeration must be a string or a map with exactly one key. An empty map and one with
  // two keys give the same message, and it comes before the names are looked at.
  EXPECT_EQ(with("/font/underline", 1), "invalid type: integer `1`, expected string or map");
  EXPECT_EQ(with("/font/underline", JsonValue::parse(R"({"Single": null, "Double": null})")),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(with("/font/underline", JsonValue::object()), "invalid value: map, expected map with a single key");
  EXPECT_EQ(with("/font/color", JsonValue::parse(R"({"Rgb": 1, "Theme": [4, 0]})")),
            "invalid value: map, expected map with a single key");
  // The list length leads to three different messages: an empty list is reported as a null, a list
  // of one as too short, and a list of three as having too many elements.
  EXPECT_EQ(with("/font/color", JsonValue::parse(R"({"Theme": []})")), "invalid type: null, expected tuple variant Color::Theme");
  EXPECT_EQ(with("/font/color", JsonValue::parse(R"({"Theme": [3]})")),
            "invalid length 1, expected tuple variant Color::Theme with 2 elements");
  EXPECT_EQ(with("/font/color", JsonValue::parse(R"({"Theme": [3, -250, 0]})")),
            "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(with("/font/color", JsonValue::parse(R"({"Theme": "x"})")), "invalid type: string \"x\", expected tuple variant");
  EXPECT_EQ(with("/font/color", JsonValue::parse(R"({"Auto": 0})")), "invalid type: integer `0`, expected unit");
  EXPECT_EQ(with("/font/color", JsonValue::parse(R"({"Rgb": -1})")), "invalid value: integer `-1`, expected u32");
  // Members are read in key order: `bold` is found wrong before `size`.
  JsonValue font = base["font"];
  font["size"] = "11";
  // Both members are made wrong to show which is met first. The JSON text lists size before bold,
  // but the parsed object is ordered by key.
  font["bold"] = 1;
  EXPECT_EQ(read_parsed<model::Font>(font).error().text(), "invalid type: integer `1`, expected a boolean");
  JsonValue no_name = base["font"];
  no_name.erase("name");
  no_name.erase("vert");
  // Two fields are missing and only one is reported, since reading stops at the first.
  EXPECT_EQ(read_parsed<model::Font>(no_name).error().text(), "missing field `name`");
  // Array forms: short and long.
  JsonValue six = JsonValue::array({base["font"], base["fill"], base["borders"], base["align"], "General", base["protection"]});
  EXPECT_TRUE(read_parsed<model::Style>(six).has_value());
  // The five-element list is a copy without its last entry, the protection record. Too short names
  // the record and its 6 elements, while too long only asks for fewer.
  JsonValue five = six;
  five.erase(five.size() - 1);
  EXPECT_EQ(read_parsed<model::Style>(five).error().text(), "invalid length 5, expected struct Style with 6 elements");
  JsonValue seven = six;
  seven.push_back(1);
  EXPECT_EQ(read_parsed<model::Style>(seven).error().text(), "invalid length 7, expected fewer elements in array");
  EXPECT_EQ(parsed_failure<model::Style>("null"), "invalid type: null, expected struct Style");
}

TEST(ParsedValue, FloatFieldsRoundFromTheParsedDouble) {
  // 1e39 is above the largest single, about 3.4e38. It becomes infinity and is not an error.
  EXPECT_EQ(*read_parsed<float>(JsonValue(1e39)), std::numeric_limits<float>::infinity());
  // An integer is accepted for a floating-point field.
  EXPECT_EQ(*read_parsed<float>(JsonValue(11)), 11.0f);
}

}  // namespace
}  // namespace tabulon::jsonbook

namespace tabulon::jsonbook {
namespace {

using testing::failure;

TEST(FreeValue, ReadsAnyValueWithinTheBudget) {
  // The repeated key "k" is no failure for a free value: the last one wins and leaves 2. The dump
  // lists "a" before "b" because objects are ordered by key, not by input.
  auto value = read_json<JsonValue>(R"({"b": [1, -2, 1.5, "x", true, null, {}], "a": {"k": 1, "k": 2}})");
  ASSERT_TRUE(value.has_value()) << value.error().text();
  EXPECT_EQ(value->dump(), R"({"a":{"k":2},"b":[1,-2,1.5,"x",true,null,{}]})");
  // The sign decides the integer kind: 1 is kept as unsigned, -2 as signed.
  EXPECT_TRUE((*value)["b"][0].is_number_unsigned());
  EXPECT_TRUE((*value)["b"][1].is_number_integer());
  // The limit allows 127 nested lists. The 128th fails at its own opening bracket, so column 128
  // is reached before any closing bracket is read.
  EXPECT_EQ(failure<JsonValue>(std::string(127, '[') + std::string(127, ']')), "ok");
  EXPECT_EQ(failure<JsonValue>(std::string(128, '[') + std::string(128, ']')),
            "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(failure<JsonValue>(R"({"a": 1,})"), "trailing comma at line 1 column 9");
  EXPECT_EQ(failure<JsonValue>(R"({"a" 1})"), "expected `:` at line 1 column 6");
  EXPECT_EQ(failure<JsonValue>("[1, 2"), "EOF while parsing a list at line 1 column 5");
  // DC00 is the second half of a surrogate pair and cannot stand first. It is refused at its last
  // hex digit, column 7, before the closing quote.
  EXPECT_EQ(failure<JsonValue>("\"\\uDC00\""), "lone leading surrogate in hex escape at line 1 column 7");
}

}  // namespace
}  // namespace tabulon::jsonbook
