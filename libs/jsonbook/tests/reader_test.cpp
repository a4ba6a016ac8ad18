// The text reader: syntax messages, positions, numbers, strings and value descriptions.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace tabulon::jsonbook {
namespace {
/// Arrays nested to any depth: a list of itself.
struct Nest {
  // A list of itself needs no scalar at the bottom, since an empty `[]` is already a complete
  // value. The member is legal while Nest is still incomplete because std::vector allows an
  // incomplete element type here.
  std::vector<Nest> inner;
};
}  // namespace

// An explicit specialization cannot be declared inside the unnamed namespace, so that namespace
// closes before this point and opens again after it.
template <>
struct Codec<Nest> {
  // The element type of the vector is Nest again, so each further `[` comes back through this
  // function. That recursion is what the nesting budget has to bound.
  static ReadStatus read(Reader& reader, Nest& out) { return Codec<std::vector<Nest>>::read(reader, out.inner); }
};

namespace {

using testing::FailureCase;
using testing::failure;

TEST(Reader, SyntaxMessagesAndPositions) {
  // Lines count from 1, and a column is the number of bytes taken on that line. A bad byte is
  // reported at its own column, so the `]` of `[1,]` gives 4. At the end of input the column is
  // that of the last byte read, so `[1` gives 2, and just after a newline it is 0.
  const FailureCase kCases[] = {
      {"\xEF\xBB\xBF[1]", "expected value at line 1 column 1"},
      {"\f[1]", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1]\n", "ok"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"[1]\n\n", "ok"},
      {"[01]", "invalid number at line 1 column 3"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"[1.e5]", "invalid number at line 1 column 4"},
      {"[-x]", "invalid number at line 1 column 3"},
      {"[1ex]", "invalid number at line 1 column 4"},
      {"[-", "EOF while parsing a value at line 1 column 2"},
      {"[1e", "EOF while parsing a value at line 1 column 3"},
      {"[1e-", "EOF while parsing a value at line 1 column 4"},
      {"[\n\t1\n]", "ok"},
      {"[1,\n\t\tx]", "expected value at line 2 column 3"},
      {"[1,\n", "EOF while parsing a value at line 2 column 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    // The element type is an unsigned integer, yet `[1.]` fails as an invalid number and not as a
    // wrong type: the syntax of a number is settled before its type is judged.
    EXPECT_EQ(failure<std::vector<std::uint32_t>>(c.input), c.message);
  }
}

TEST(Reader, ColumnsCountBytes) {
  // A two-byte letter before the bad byte moves it one column further than a tab.
  EXPECT_EQ(failure<std::vector<std::string>>("[\"a\",\n\"b\",\n\t\"c\" x]"), "expected `,` or `]` at line 3 column 6");
  // The unquoted letter cannot start a value, so reading stops at its first byte and never gets as
  // far as the `x`.
  EXPECT_EQ(failure<std::vector<std::string>>("[\"a\",\n\"b\",\n\xC3\xA9\"c\" x]"), "expected value at line 3 column 1");
  // Inside a string the letter counts as two columns: bracket 1, quote 2, letter 3 and 4, quote 5,
  // space 6, `x` 7.
  EXPECT_EQ(failure<std::vector<std::string>>("[\"\xC3\xA9\" x]"), "expected `,` or `]` at line 1 column 7");
}

TEST(Reader, Literals) {
  // A misspelled literal is reported at its first wrong byte, so the `x` of `[trux]` gives column
  // 5. A complete `null` is well formed, so it fails as a type instead, at its last byte. Literals
  // are case-sensitive, and `T` starts no value.
  const FailureCase kCases[] = {
      {"[true, false]", "ok"},
      {"[trux]", "expected ident at line 1 column 5"},
      {"[fals e]", "expected ident at line 1 column 6"},
      {"[nul", "EOF while parsing a value at line 1 column 4"},
      {"[null]", "invalid type: null, expected a boolean at line 1 column 5"},
      {"[True]", "expected value at line 1 column 2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure<std::vector<bool>>(c.input), c.message);
  }
}

TEST(Reader, Strings) {
  // The raw literal hands the escapes to the reader undecoded. The surrogates D83D and DE00 join
  // into one code point, 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes four UTF-8 bytes.
  auto text = read_json<std::string>(R"("a\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00z")");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80z");
  const FailureCase kCases[] = {
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {R"("\uD800x")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12G4")", "invalid escape at line 1 column 7"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {"\"a\xFF\"", "invalid unicode code point at line 1 column 4"},
      {"\"\xC3\xA9\"", "ok"},
      {"5", "invalid type: integer `5`, expected a string at line 1 column 1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure<std::string>(c.input), c.message);
  }
}

TEST(Reader, IntegerWidths) {
  // One input with the result expected for each of three target widths.
  struct Case {
    std::string_view input;
    std::string_view u8, i16, u64;
  };
  // An integer that does not fit is an invalid value, while a number read as floating point is an
  // invalid type, even a whole one such as `1e2`. `-0` counts as floating point because an integer
  // would lose its sign, and so does 2^64, one past the largest u64. Scalars are reported at their
  // last byte, but `[1]` at column 0, because a container is refused before its bracket is
  // consumed.
  const Case kCases[] = {
      {"255", "ok", "ok", "ok"},
      {"256", "invalid value: integer `256`, expected u8 at line 1 column 3", "ok", "ok"},
      {"-1", "invalid value: integer `-1`, expected u8 at line 1 column 2", "ok",
       "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"1.0", "invalid type: floating point `1.0`, expected u8 at line 1 column 3",
       "invalid type: floating point `1.0`, expected i16 at line 1 column 3",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 3"},
      {"1e2", "invalid type: floating point `100.0`, expected u8 at line 1 column 3",
       "invalid type: floating point `100.0`, expected i16 at line 1 column 3",
       "invalid type: floating point `100.0`, expected u64 at line 1 column 3"},
      {"-0", "invalid type: floating point `-0.0`, expected u8 at line 1 column 2",
       "invalid type: floating point `-0.0`, expected i16 at line 1 column 2",
       "invalid type: floating point `-0.0`, expected u64 at line 1 column 2"},
      {"32768", "invalid value: integer `32768`, expected u8 at line 1 column 5",
       "invalid value: integer `32768`, expected i16 at line 1 column 5", "ok"},
      {"-32768", "invalid value: integer `-32768`, expected u8 at line 1 column 6", "ok",
       "invalid value: integer `-32768`, expected u64 at line 1 column 6"},
      {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected u8 at line 1 column 20",
       "invalid value: integer `18446744073709551615`, expected i16 at line 1 column 20", "ok"},
      {"18446744073709551616",
       "invalid type: floating point `1.8446744073709552e19`, expected u8 at line 1 column 20",
       "invalid type: floating point `1.8446744073709552e19`, expected i16 at line 1 column 20",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20"},
      {"\"1\"", "invalid type: string \"1\", expected u8 at line 1 column 3",
       "invalid type: string \"1\", expected i16 at line 1 column 3",
       "invalid type: string \"1\", expected u64 at line 1 column 3"},
      {"[1]", "invalid type: sequence, expected u8 at line 1 column 0",
       "invalid type: sequence, expected i16 at line 1 column 0",
       "invalid type: sequence, expected u64 at line 1 column 0"},
      {"", "EOF while parsing a value at line 1 column 0", "EOF while parsing a value at line 1 column 0",
       "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure<std::uint8_t>(c.input), c.u8);
    EXPECT_EQ(failure<std::int16_t>(c.input), c.i16);
    EXPECT_EQ(failure<std::uint64_t>(c.input), c.u64);
  }
  // Usize has its own name in messages, so it must stay distinct from the u64 reader.
  EXPECT_EQ(failure<Usize>("-1"), "invalid value: integer `-1`, expected usize at line 1 column 2");
}

TEST(Reader, Floats) {
  // f32 values round straight from the decimal text, so only f32 refuses 1e39.
  EXPECT_EQ(failure<float>("1e39"), "number out of range at line 1 column 4");
  // The largest float is about 3.4e38 and the largest double about 1.8e308, so 1e39 fits only the
  // wider type and 1e309 fits neither.
  EXPECT_EQ(failure<double>("1e39"), "ok");
  EXPECT_EQ(failure<double>("1e309"), "number out of range at line 1 column 5");
  EXPECT_EQ(failure<double>("-1e309"), "number out of range at line 1 column 6");
  // Underflow is no error, unlike overflow: a number too small for the type becomes zero.
  EXPECT_EQ(*read_json<double>("1e-400"), 0.0);
  // The sign survives the underflow. It needs signbit, because -0.0 == 0.0 holds and a plain
  // comparison would pass without it.
  EXPECT_TRUE(std::signbit(*read_json<double>("-1e-400")));
  EXPECT_EQ(*read_json<float>("1e-50"), 0.0f);
  EXPECT_EQ(*read_json<float>("11"), 11.0f);
  EXPECT_EQ(*read_json<float>("10.5"), 10.5f);
  // 2^64 - 1 has no exact double, so the parsed text and the literal both round to 2^64.
  EXPECT_EQ(*read_json<double>("18446744073709551615"), 18446744073709551615.0);
  // The decimal text nearest to a float between two doubles rounds once, to the float.
  EXPECT_EQ(*read_json<float>("1.00000005960464477539062500001"), 1.00000011920928955078125f);
  EXPECT_EQ(failure<float>("true"), "invalid type: boolean `true`, expected f32 at line 1 column 4");
  // A non-finite number is written as null; a file reads it back as NaN.
  EXPECT_TRUE(std::isnan(*read_json<double>("null")));
  // NaN is unequal to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(*read_json<float>("null")));
}

TEST(Reader, FloatDescriptions) {
  struct Case {
    double value;
    std::string_view text;
  };
  // A whole number keeps `.0`, so it never looks like an integer. Exponents start at 1e16 upwards
  // and below 1e-5: 1e-5 is still written out, 9.9e-6 is not. The last literal is 2^53 + 1, which
  // the compiler already rounds to the even neighbour 2^53.
  const Case kCases[] = {
      {1.0, "1.0"},     {-0.0, "-0.0"},      {0.0, "0.0"},         {100.0, "100.0"},
      {1e20, "1e20"},   {1.5e-7, "1.5e-7"},  {1.8446744073709552e19, "1.8446744073709552e19"},
      {0.001234, "0.001234"}, {1e-5, "0.00001"}, {9.9e-6, "9.9e-6"}, {1e16, "1e16"},
      {1234.5, "1234.5"}, {-2.5, "-2.5"}, {9007199254740993.0, "9007199254740992.0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe_float(c.value), c.text);
  }
}

TEST(Reader, StringDescriptions) {
  EXPECT_EQ(describe_string("a\"b\\c"), R"("a\"b\\c")");
  // The explicit length of 8 keeps the final NUL, where a plain C string would end before it.
  EXPECT_EQ(describe_string(std::string("t\tr\rn\n0\0", 8)), R"("t\tr\rn\n0\0")");
  // Control characters without a short escape become lowercase hex in braces, without leading
  // zeros.
  EXPECT_EQ(describe_string("\x01 \x7F"), R"("\u{1} \u{7f}")");
  EXPECT_EQ(describe_string("e\xCC\x81"), R"("e\u{301}")");         // combining acute
  EXPECT_EQ(describe_string("\xC2\xA0"), R"("\u{a0}")");             // no-break space
  EXPECT_EQ(describe_string("\xC3\xA9\xE6\x97\xA5'"), "\"\xC3\xA9\xE6\x97\xA5'\"");  // letters stand
  // The JSON escape is decoded to a real tab first and then escaped again for the message. The
  // column still counts the six bytes of the input.
  EXPECT_EQ(failure<bool>(R"("x\ty")"), R"(invalid type: string "x\ty", expected a boolean at line 1 column 6)");
}

TEST(Reader, NestingBudget) {
  // 127 open containers read; the 128th fails at its own bracket.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(failure<Nest>(nested(127)), "ok");
  EXPECT_EQ(failure<Nest>(nested(128)), "recursion limit exceeded at line 1 column 128");
  // Greater depth does not move the error: reading stops at the 128th bracket, so the recursion
  // stays bounded whatever the input holds.
  EXPECT_EQ(failure<Nest>(nested(1000)), "recursion limit exceeded at line 1 column 128");
}

TEST(Reader, SkipValueIsIterative) {
  // A million open brackets under an unknown key: no recursion, no budget.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  Reader reader(deep);
  ASSERT_TRUE(reader.skip_value());
  // Finishing after the skip proves that the skip consumed the closing brackets too, since
  // leftover text would be trailing characters.
  EXPECT_TRUE(reader.finish());
  // Skipping checks the grammar but does not convert, so `1e999`, a lone surrogate and a byte that
  // is not UTF-8 all pass. Bad escape letters and misspelled literals still fail. A comma before
  // `]` reads `expected value` here, where the typed list reader says `trailing comma`.
  const FailureCase kCases[] = {
      {"[1,]", "expected value at line 1 column 4"},
      {R"({"a":1,})", "key must be a string at line 1 column 8"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"1e999", "ok"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {"[[[", "EOF while parsing a list at line 1 column 3"},
      {R"({"a":{)", "EOF while parsing an object at line 1 column 6"},
      {"\"\\uD800\"", "ok"},
      {"\"\xFF\"", "ok"},
      {"\"\\q\"", "invalid escape at line 1 column 3"},
      {"[nulx]", "expected ident at line 1 column 5"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    Reader r(c.input);
    auto ok = r.skip_value();
    // Only the skip itself is judged, as finish is not called in this loop.
    EXPECT_EQ(ok ? std::string("ok") : ok.error().text(), c.message);
  }
}

}  // namespace
}  // namespace tabulon::jsonbook
