/*
 * Checks the text form of model records, floats and strings character by character. Records print
 * as a type name with named fields, with nested records inline and optional values as None or
 * Some. The values are built in memory, so no package is read.
 */
#include <gtest/gtest.h>

#include "tabulon/check/record_text.hpp"

namespace tabulon::check {
namespace {

using namespace std::string_view_literals;

TEST(RecordText, Examples) {
  EXPECT_EQ(record_text(core::RangeRef{{0, 0}, {9, 2}}),
            "RangeRef { start: CellRef { row: 0, col: 0 }, end: CellRef { row: 9, col: 2 } }");
  EXPECT_EQ(record_text(model::Color::theme(4, -250)), "Theme(4, -250)");
  EXPECT_EQ(record_text(model::Color::theme(0)), "Theme(0, 0)");
  model::CfRule scale{model::CfRule::ColorScale{
      {{model::CfValue{model::CfValue::Min{}}, model::Color::rgb(0xFF0000)},
       {model::CfValue{model::CfValue::Max{}}, model::Color::automatic()}}}};
  // The colour 0xFF0000 prints in decimal, 255 * 65536 = 16711680, and a stop prints as a pair of
  // value and colour.
  EXPECT_EQ(record_text(scale), "ColorScale { stops: [(Min, Rgb(16711680)), (Max, Auto)] }");
  model::CfRule icons{model::CfRule::IconSet{"3Arrows", {}, false, true}};
  EXPECT_EQ(record_text(icons), "IconSet { set: \"3Arrows\", thresholds: [], reverse: false, show_value: true }");
}

TEST(RecordText, CellIsBoundAndStyle) {
  model::CfRule::CellIs rule;
  rule.op = model::ValidationOp::Between;
  rule.a = "1";
  const std::string style =
      "Style { font: Font { name: \"Calibri\", size: 11.0, bold: false, italic: false, underline: None, "
      "strike: false, color: Auto, vert: Baseline }, fill: Fill { pattern: None, fg: Auto, bg: Auto }, "
      "borders: Borders { left: BorderLine { style: None, color: Auto }, right: BorderLine { style: None, "
      "color: Auto }, top: BorderLine { style: None, color: Auto }, bottom: BorderLine { style: None, color: "
      "Auto }, diag_down: BorderLine { style: None, color: Auto }, diag_up: BorderLine { style: None, color: "
      "Auto } }, align: Alignment { h: General, v: Bottom, wrap: false, shrink: false, indent: 0, rotation: 0 "
      "}, num_fmt: NumFmt(\"General\"), protection: Protection { locked: true, hidden: false } }";
  // An unset b prints as None and a set one as Some(...). A style left at its defaults is still
  // written out in full.
  EXPECT_EQ(record_text(model::CfRule{rule}), "CellIs { op: Between, a: \"1\", b: None, style: " + style + " }");
  rule.b = "10";
  EXPECT_TRUE(record_text(model::CfRule{rule}).starts_with("CellIs { op: Between, a: \"1\", b: Some(\"10\"), style: "));
  model::Font font;
  // 10.5 is exact in binary, so the float prints without stray digits.
  font.size = 10.5f;
  EXPECT_TRUE(record_text(font).starts_with("Font { name: \"Calibri\", size: 10.5, "));
}

TEST(RecordText, FloatsAndTexts) {
  struct Case {
    double value;
    std::string_view text;
  };
  // Whole numbers keep a ".0". Very large and very small values switch to an exponent: 0.0001 is
  // still plain, 1.5e-5 and 1e16 are not.
  constexpr Case kCases[] = {{11.0, "11.0"}, {0.25, "0.25"}, {-3.5, "-3.5"}, {1e16, "1e16"},
                             {1.5e-5, "1.5e-5"}, {0.0, "0.0"}, {0.0001, "0.0001"}, {123456789.125, "123456789.125"}};
  for (const Case& c : kCases) EXPECT_EQ(record_float(c.value), c.text) << c.value;
  // The sv suffix keeps the literal's full length, so the text does not end at \0. The single
  // quote stays unescaped.
  EXPECT_EQ(record_quote("a\"b\\c\td\ne\r\0f'"sv), "\"a\\\"b\\\\c\\td\\ne\\r\\0f'\"");
  // The space after \x01 ends the hex escape, which would otherwise take in the e. The combining
  // accent and the zero width space are escaped, while the single character é prints as it is.
  EXPECT_EQ(record_quote("\x01 e\u0301 \u200b \u00e9"), "\"\\u{1} e\\u{301} \\u{200b} \u00e9\"");
  const std::string names[] = {"Sheet1", "My \"Q\""};
  EXPECT_EQ(record_text(std::span<const std::string>(names)), "[\"Sheet1\", \"My \\\"Q\\\"\"]");
  EXPECT_EQ(chart_kind_name(model::ChartKind::Combo), "Combo");
}

}  // namespace
}  // namespace tabulon::check
