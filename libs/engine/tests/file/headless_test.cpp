#include "tabulon/engine/headless.hpp"

#include <gtest/gtest.h>

#include "tabulon/core/utf8.hpp"

namespace tabulon::engine {
namespace {

TEST(CliValueText, EachKindOfValue) {
  const struct {
    JsonValue value;
    std::string text;
  } cases[] = {
      {JsonValue(), ""},
      {JsonValue(true), "TRUE"},
      {JsonValue(2.5), "2.5"},
      {JsonValue(12.0), "12"},
      {JsonValue(-0.0), "0"},
      {JsonValue(1e15), "1000000000000000"},
      {JsonValue(1e20), "100000000000000000000"},
      {JsonValue(0.1), "0.1"},
      {JsonValue("x"), "x"},
      {JsonValue{{"error", "#N/A"}}, "#N/A"},
      {JsonValue::parse("[[1,2],[3,4]]"), "1\t2\n3\t4"},
      {JsonValue::parse(R"({"b":1,"a":[true]})"), R"({"a":[true],"b":1})"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli_value_text(c.value), c.text) << c.value.dump();
}

TEST(ParseJsonCommand, LineForms) {
  const JsonValue one = JsonValue::parse(R"({"sheet":1})");
  for (const char* line : {R"(sheet.activate={"sheet": 1})", R"(  sheet.activate {"sheet": 1}  )",
                           R"({"command": "sheet.activate", "params": {"sheet": 1}})",
                           R"({"id": "sheet.activate", "params": {"sheet": 1}})"}) {
    auto step = parse_json_command(line);
    ASSERT_TRUE(step && *step) << line;
    EXPECT_EQ((*step)->first, "sheet.activate") << line;
    EXPECT_EQ((*step)->second, one) << line;
  }
  auto bare = parse_json_command("edit.undo");
  ASSERT_TRUE(bare && *bare);
  EXPECT_EQ((*bare)->second, JsonValue::object());
  for (const char* comment : {"", "   ", "# note", "// note"}) {
    auto none = parse_json_command(comment);
    ASSERT_TRUE(none) << comment;
    EXPECT_FALSE(*none) << comment;
  }
  EXPECT_EQ(parse_json_command(R"({"params": {}})").error(),
            "JSON command needs a `command` field");
  EXPECT_EQ(parse_json_command(R"({"command": 3})").error(),
            "JSON command needs a `command` field");
  EXPECT_TRUE(parse_json_command("{oops").error().starts_with("bad JSON: "));
  EXPECT_TRUE(parse_json_command("a.b {oops").error().starts_with("a.b: bad JSON params: "));
}

// A script line may nest without end: the depth is checked while reading, so a line of
// hundreds of thousands of brackets fails with a sentence instead of exhausting the stack.
TEST(ParseJsonCommand, NestingIsBoundedWhileReading) {
  const auto brackets = [](std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  const auto object_line = [&](std::size_t levels) {
    return R"({"command":"cell.set","params":)" + brackets(levels) + "}";
  };
  const auto bare_line = [&](std::size_t levels) { return "cell.set " + brackets(levels); };
  for (std::size_t levels : {std::size_t{129}, std::size_t{55'000}, std::size_t{400'000}}) {
    SCOPED_TRACE(levels);
    EXPECT_EQ(parse_json_command(object_line(levels)).error(),
              "bad JSON: nested deeper than 129 levels");
    EXPECT_EQ(parse_json_command(bare_line(levels)).error(),
              "cell.set: bad JSON params: nested deeper than 128 levels");
  }
  for (const std::string& line : {object_line(kMaxParamNesting), bare_line(kMaxParamNesting)}) {
    auto step = parse_json_command(line);
    ASSERT_TRUE(step && *step);
    EXPECT_EQ((*step)->second.dump(), brackets(kMaxParamNesting));
  }
}

// A number past the double range is a read error with its place, never an escaping exception:
// every JSON entry point reads through here.
TEST(ParseJsonBounded, NumberOutOfRangeIsAnErrorWithItsPlace) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  constexpr Case kCases[] = {
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e999", "number out of range at line 1 column 6"},
      {R"({"id":1e400})", "number out of range at line 1 column 11"},
      {"[1,\n  2e308 ]", "number out of range at line 2 column 7"},
      {"[[[1e400]]]", "number out of range at line 1 column 8"},  // inside a skipped level too
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_json_bounded(c.text, 2);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), c.error);
  }
  // The edges of the range read, a magnitude too small becomes zero.
  auto edges = parse_json_bounded("[1.7976931348623157e308, -1e-400]", 4);
  ASSERT_TRUE(edges) << edges.error();
  EXPECT_EQ((*edges)[0].get<double>(), 1.7976931348623157e308);
  EXPECT_EQ((*edges)[1].get<double>(), 0.0);
  EXPECT_EQ(parse_json_command(R"({"id":"cell.set","params":{"value":1e400}})").error(),
            "bad JSON: number out of range at line 1 column 40");
  EXPECT_EQ(parse_json_command("cell.set {\"value\": -1e999}").error(),
            "cell.set: bad JSON params: number out of range at line 1 column 16");
}

// The parser's message quotes the bytes it stopped at; a character cut there, or bytes that
// are no UTF-8, must not reach a reply or a log as they are.
TEST(ParseJsonBounded, SyntaxErrorsAreWellFormedText) {
  for (std::string_view text : {std::string_view("[\xc5\xa2"), std::string_view("{\"a\":\xff}"),
                                std::string_view("\xe2\x82")}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    auto parsed = parse_json_bounded(text, 2);
    ASSERT_FALSE(parsed);
    EXPECT_TRUE(core::is_valid_utf8(parsed.error())) << parsed.error();
  }
}

// Every syntax error is worded in this program's own words, with its place; the JSON
// library's texts ("[json.exception…", "syntax error while parsing") never reach a user.
TEST(ParseJsonBounded, SyntaxErrorsInOwnWords) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case kCases[] = {
      {R"({"a":1)", "the text ends before the JSON value does at line 1 column 6"},
      {R"({"a":1}x)", "more text follows the JSON value at line 1 column 8"},
      {"{\n\"a\":tru}", "a word that is no JSON value (texts need double quotes; true, false and null are lower "
                        "case) at line 2 column 8"},
      {R"(["\u12"])", "a \\u escape without four hexadecimal digits at line 1 column 7"},
      {R"(["\q"])", "an unknown escape after \\ in a string at line 1 column 4"},
      {"[\"\x01\"]", "a control character in a string (write it as \\u00XX) at line 1 column 3"},
      {"[1,]", "a character where JSON has none at line 1 column 4"},
      // Nothing after a NUL is ever dropped unseen: the whole text is refused.
      {std::string_view("{\"a\":1}\0x", 9), "a NUL character, which JSON text never holds, at line 1 column 8"},
      {std::string_view("[\n\"a\0\"]", 7), "a NUL character, which JSON text never holds, at line 2 column 3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_json_bounded(c.text, 4);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), c.error);
  }
  // A stray library fault in a command is worded too.
  EXPECT_EQ(json_fault_text(JsonValue::type_error::create(302, "type must be string", nullptr)),
            "a JSON value of the wrong type");
}

}  // namespace
}  // namespace tabulon::engine
