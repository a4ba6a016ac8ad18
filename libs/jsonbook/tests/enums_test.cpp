// Enumerations: both forms, name lists in messages, variants with data.
#include "test_support.hpp"

#include "tabulon/model/drawing.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/print_settings.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::jsonbook {
namespace {

using testing::FailureCase;
using testing::failure;

TEST(UnitEnums, Forms) {
  for (const std::string_view text : {R"("Hidden")", R"({"Hidden": null})", " { \"Hidden\" : null } ", R"("H\u0069dden")"}) {
    SCOPED_TRACE(text);
    auto v = read_json<model::Visibility>(text);
    ASSERT_TRUE(v.has_value()) << v.error().text();
    EXPECT_EQ(*v, model::Visibility::Hidden);
  }
  // "None" is an ordinary variant name here. It is not the same as null, which stands for an
  // absent value in an optional field.
  EXPECT_EQ(*read_json<model::PivotSort>(R"("None")"), model::PivotSort::None);
  // The JSON name need not be the C++ name: this enumeration uses "pageLayout" in files, and the
  // capitalised spelling is refused in the messages test.
  EXPECT_EQ(*read_json<model::ViewMode>(R"("pageLayout")"), model::ViewMode::PageLayout);
}

TEST(UnitEnums, Messages) {
  // The order of the checks shows in the messages. The name is looked up as soon as its string
  // ends, so "Hiddn" without a colon is reported as unknown, while "Hidden" without one reports
  // the colon. After the null only a closing brace may follow, hence the failure on the comma in
  // column 16. Names match exactly, including case and trailing spaces.
  const FailureCase kCases[] = {
      {R"("hidden")", "unknown variant `hidden`, expected one of `Visible`, `Hidden`, `VeryHidden` at line 1 column 8"},
      {R"("Hidden ")", "unknown variant `Hidden `, expected one of `Visible`, `Hidden`, `VeryHidden` at line 1 column 9"},
      {R"({"Hidden": 1})", "invalid type: integer `1`, expected unit at line 1 column 12"},
      {R"({"Hidden": nul})", "expected ident at line 1 column 15"},
      {R"({"Hidden": null, "Visible": null})", "expected value at line 1 column 16"},
      {"{}", "expected value at line 1 column 2"},
      {R"({"Hiddn" 1})", "unknown variant `Hiddn`, expected one of `Visible`, `Hidden`, `VeryHidden` at line 1 column 8"},
      {R"({"Hidden" 1})", "expected `:` at line 1 column 11"},
      {"{1: null}", "key must be a string at line 1 column 2"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"Hidden": null)", "EOF while parsing an object at line 1 column 15"},
      {R"({"Hidden": )", "EOF while parsing a value at line 1 column 11"},
      {"null", "expected value at line 1 column 1"},
      {"1", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure<model::Visibility>(c.input), c.message);
  }
  // With two names the message joins them by "or"; with three or more it says "one of" and lists
  // them.
  EXPECT_EQ(failure<model::Orientation>(R"("Auto")"), "unknown variant `Auto`, expected `Portrait` or `Landscape` at line 1 column 6");
  EXPECT_EQ(failure<model::ViewMode>(R"("PageLayout")"),
            "unknown variant `PageLayout`, expected one of `normal`, `pageLayout`, `pageBreakPreview` at line 1 column 12");
  // An optional holder takes null as no value.
  auto align = read_json<std::optional<model::TextAlign>>("null");
  // Two layers are tested: the outer one says that reading succeeded, the inner one that the value
  // is absent. Both hold for null.
  ASSERT_TRUE(align.has_value());
  EXPECT_FALSE(align->has_value());
}

TEST(UnitEnums, ObjectFormTakesANestingUnit) {
  // With one unit of the budget left the object form fails while the bare name still reads.
  Reader reader(R"({"Hidden": null} "Hidden")");
  while (reader.budget() > 1) ASSERT_TRUE(reader.enter());
  // The variant reader is called directly because the budget has to be spent first, which
  // read_json gives no way to do. Only the first of the two values in the text is reached.
  auto object = read_unit_variant(reader, EnumOf<model::Visibility>::spec);
  ASSERT_FALSE(object.has_value());
  // The failure is placed at the opening brace, before the name is looked at.
  EXPECT_EQ(object.error().text(), "recursion limit exceeded at line 1 column 1");
  Reader bare(R"("Hidden")");
  while (bare.budget() > 1) ASSERT_TRUE(bare.enter());
  // The result is the variant's place in the name list, not a flag: Visible is 0 and Hidden is 1.
  EXPECT_EQ(read_unit_variant(bare, EnumOf<model::Visibility>::spec), 1u);
}

// Auto has no data and takes both unit forms, while Rgb and Theme need an object with the variant
// name as its one key. Rgb holds one number, and Theme a list of exactly two.
TEST(DataEnums, Colors) {
  EXPECT_EQ(*read_json<model::Color>(R"("Auto")"), model::Color::automatic());
  EXPECT_EQ(*read_json<model::Color>(R"({"Auto": null})"), model::Color::automatic());
  // 16711680 is 255 * 65536, the same number as 0xFF0000.
  EXPECT_EQ(*read_json<model::Color>(R"({"Rgb": 16711680})"), model::Color::rgb(0xFF0000));
  EXPECT_EQ(*read_json<model::Color>(R"({"Theme": [4, -250]})"), model::Color::theme(4, -250));
  // These are the largest values the two parts can hold, an unsigned byte and a signed 16-bit
  // number. The cases 256 and 40000 below lie beyond them.
  EXPECT_EQ(*read_json<model::Color>(R"({"Theme": [255, 32767]})"), model::Color::theme(255, 32767));
  // Numbers are not converted to fit: a fraction, a negative value or digits in a string is
  // refused for an unsigned field. In a list that is too short the length is reported at the
  // closing bracket. In one that is too long, reading stops at the first surplus element, column
  // 18 for [4, 0, 1]. A comma before the bracket has its own message.
  const FailureCase kCases[] = {
      {R"("auto")", "unknown variant `auto`, expected one of `Auto`, `Rgb`, `Theme` at line 1 column 6"},
      {R"("Rgb")", "invalid type: unit variant, expected newtype variant at line 1 column 5"},
      {R"("Theme")", "invalid type: unit variant, expected tuple variant at line 1 column 7"},
      {R"({"Auto": 0})", "invalid type: integer `0`, expected unit at line 1 column 10"},
      {R"({"Rgb": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 10"},
      {R"({"Rgb": 1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 11"},
      {R"({"Rgb": "FF0000"})", "invalid type: string \"FF0000\", expected u32 at line 1 column 16"},
      {R"({"Theme": [256, 0]})", "invalid value: integer `256`, expected u8 at line 1 column 14"},
      {R"({"Theme": [4, 40000]})", "invalid value: integer `40000`, expected i16 at line 1 column 19"},
      {R"({"Theme": [4]})", "invalid length 1, expected tuple variant Color::Theme with 2 elements at line 1 column 13"},
      {R"({"Theme": []})", "invalid length 0, expected tuple variant Color::Theme with 2 elements at line 1 column 12"},
      {R"({"Theme": [4, 0, 1]})", "trailing characters at line 1 column 18"},
      {R"({"Theme": [4, 0,]})", "trailing comma at line 1 column 17"},
      {R"({"Theme": 4})", "invalid type: integer `4`, expected tuple variant Color::Theme at line 1 column 11"},
      {R"({"Rgb": 1, "Auto": null})", "expected value at line 1 column 10"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure<model::Color>(c.input), c.message);
  }
}

TEST(DataEnums, ThresholdsTrendlinesAndPasswords) {
  auto number = read_json<model::CfValue>(R"({"Number": 5})");
  ASSERT_TRUE(number.has_value());
  // The threshold is stored as a double, so the integer 5 in the text reads as 5.0.
  EXPECT_EQ(std::get<model::CfValue::Number>(number->kind).value, 5.0);
  // The helper returns "ok" when reading succeeds, which lets it state acceptance as well as a
  // message.
  EXPECT_EQ(failure<model::CfValue>(R"({"Number": null})"), "ok");  // a number written as null, kept as NaN
  EXPECT_EQ(failure<model::CfValue>(R"("Percent")"), "invalid type: unit variant, expected newtype variant at line 1 column 9");
  EXPECT_EQ(failure<model::CfValue>(R"({"Max": null})"), "ok");
  // The result of read_json is a temporary that lives until the end of this statement. The text
  // has to be compared here; a reference kept for later would dangle.
  EXPECT_EQ(std::get<model::CfValue::Formula>(read_json<model::CfValue>(R"({"Formula": "=A1*2"})")->kind).text, "=A1*2");
  // A colour-scale stop is a pair of a threshold and a colour.
  using Stop = std::pair<model::CfValue, model::Color>;
  // A pair is written as a list of two, and each half is read by the rules of its own type.
  EXPECT_EQ(failure<Stop>(R"([{"Number": 50}, {"Theme": [4, -250]}])"), "ok");
  EXPECT_EQ(failure<Stop>(R"([{"Number": 50}])"), "invalid length 1, expected a tuple of size 2 at line 1 column 16");

  // The payload is an unsigned byte, so 255 is the last value that fits.
  EXPECT_EQ(failure<model::TrendlineKind>(R"({"Polynomial": 256})"), "invalid value: integer `256`, expected u8 at line 1 column 18");
  // Reading checks the type and not the meaning: a moving average with a period of 0 is accepted.
  EXPECT_EQ(failure<model::TrendlineKind>(R"({"MovingAverage": 0})"), "ok");
  EXPECT_EQ(failure<model::TrendlineKind>(R"("Power")"), "ok");

  // 65535 is the top of the unsigned 16-bit range, and the next number is refused.
  EXPECT_EQ(failure<model::PasswordHash>(R"({"Legacy": 65535})"), "ok");
  EXPECT_EQ(failure<model::PasswordHash>(R"({"Legacy": 65536})"), "invalid value: integer `65536`, expected u16 at line 1 column 16");
  EXPECT_EQ(failure<model::PasswordHash>(R"("Legacy")"), "invalid type: unit variant, expected newtype variant at line 1 column 8");
  // A bare name for a variant with data fails, and the message names the kind of payload: a
  // newtype for Legacy, a struct for Iterated.
  EXPECT_EQ(failure<model::PasswordHash>(R"("Iterated")"), "invalid type: unit variant, expected struct variant at line 1 column 10");
  EXPECT_EQ(failure<model::PasswordHash>(R"("Sha")"), "unknown variant `Sha`, expected `Legacy` or `Iterated` at line 1 column 5");
  // The payload has named fields, and the unknown "x" is skipped instead of failing the read.
  auto hash = read_json<model::PasswordHash>(
      R"({"Iterated": {"algorithm": "SHA-512", "hash": "aGFzaA==", "salt": "c2FsdA==", "spin_count": 100000, "x": 1}})");
  ASSERT_TRUE(hash.has_value());
  EXPECT_EQ(std::get<model::PasswordHash::Iterated>(hash->kind).spin_count, 100000u);
  // The same payload as a list depends on position: algorithm, hash, salt, spin count.
  EXPECT_EQ(failure<model::PasswordHash>(R"({"Iterated": ["SHA-512", "aA==", "cw==", 7]})"), "ok");
  // The missing salt is noticed when the inner object closes, at column 66. In the list form,
  // which has no names, the same kind of gap is reported as a wrong length.
  EXPECT_EQ(failure<model::PasswordHash>(R"({"Iterated": {"algorithm": "SHA-512", "hash": "", "spin_count": 1}})"),
            "missing field `salt` at line 1 column 66");
  EXPECT_EQ(failure<model::PasswordHash>(R"({"Iterated": ["SHA-512", "", ""]})"),
            "invalid length 3, expected struct variant PasswordHash::Iterated with 4 elements at line 1 column 32");
  EXPECT_EQ(failure<model::PasswordHash>(R"({"Iterated": 5})"),
            "invalid type: integer `5`, expected struct variant PasswordHash::Iterated at line 1 column 14");
}

}  // namespace
}  // namespace tabulon::jsonbook
