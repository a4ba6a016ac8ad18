// Decoding binary formula tokens into formula trees: the token cases, references resolved
// against the cell and the link tables, calls, array constants and the limits.
#include <gtest/gtest.h>

#include "biff_bytes.hpp"
#include "xls/biff_formula.hpp"

namespace tabulon::xlsx {
namespace {

using namespace testing;

// Encodes an integer operand as token 0x1E and a 16-bit little-endian value, so num(1) is the
// bytes 1E 01 00. Keep n within 65,535, since the token has no room for more.
std::string num(std::uint32_t n) { return byte(0x1E) + le16(n); }

// Globals with two sheets, a link table naming this workbook and an add-in, a name that
// decodes and one that was refused.
XlsGlobals sample_globals() {
  XlsGlobals g;
  g.sheet_names = {"Data", "Sum Up"};
  // Entry 0 is this workbook, entry 1 the add-in and entry 2 neither, which makes it another
  // workbook. Name tokens count from one within an entry: 1 in the add-in gives MYADDIN, and 2
  // gives IFERROR once the prefix is dropped.
  g.supbooks = {SupBook{{}, true, false}, SupBook{{"myaddin", "_xlfn.IFERROR"}, false, true},
                SupBook{{"x"}, false, false}};
  // Each row holds an index into supbooks, then the first and last sheet. Tokens pick rows by
  // position, so add new ones at the end: row 1 spans both sheets, row 2 is external, row 3
  // reaches the add-in, and 0xFFFE in row 4 decodes to #REF!.
  g.xti = {{0, 0, 0}, {0, 0, 1}, {2, 0, 0}, {1, 0, 0}, {0, 0xFFFE, 0xFFFE}};
  g.name_texts = {"Rate", "Broken"};
  // Runs parallel to name_texts. Name tokens are one-based, so 1 is Rate, 2 is the refused name
  // and 3 is past the end.
  g.name_refused = {false, true};
  return g;
}

struct FormulaCase {
  const char* what;
  std::string tokens;
  std::string expected;  // the formula text, or the refusal's reason
  // Zero-based position of the cell holding the formula. The ptgRefN case sits at row 4, column 2
  // (C5); its offsets 0xFFFF and 0xFF both mean -1, which gives B4.
  std::uint32_t row = 0, col = 0;
  XlsFormulaKind kind = XlsFormulaKind::Cell;
  // Data that follows the token stream. An array token carries just seven filler bytes; its size
  // and values come from here, with the size stored as columns minus one, then rows minus one.
  // Bytes 0 and 1 thus mean one column by two rows, {1;"a"}.
  std::string extra = {};
};

void check_cases(std::span<const FormulaCase> cases) {
  const XlsGlobals globals = sample_globals();
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoded = decode_biff8_formula(c.tokens, c.extra, c.row, c.col, c.kind, globals);
    // Text and refusal reason share one comparison, so an unexpected refusal shows its reason in
    // the failure, and the remaining cases still run.
    EXPECT_EQ(decoded ? decoded->to_text() : std::string(decoded.error()), c.expected);
  }
}

// Tokens are in postfix order. In a reference's column word the top two bits mark row and column
// as relative: 0xC001 is B1, while 0x0002 with row 4 is $C$5. A call through function 255 counts
// the name operand too, so MYADDIN(5) passes a count of 2.
TEST(BiffFormula, TokensOperatorsAndReferences) {
  const std::string add = num(1) + num(2) + byte(0x03);
  const FormulaCase kCases[] = {
      {"1+2", add, "1+2"},
      {"(1+2)", add + byte(0x15), "(1+2)"},
      {"ptgRef B1 relative", byte(0x44) + le16(0) + le16(0xC001), "B1"},
      {"ptgRef absolute", byte(0x24) + le16(4) + le16(0x0002), "$C$5"},
      {"ptgRefN at C5", byte(0x2C) + le16(0xFFFF) + le16(0xC0FF), "B4", 4, 2, XlsFormulaKind::Shared},
      {"whole columns B:C", byte(0x25) + le16(0) + le16(0xFFFF) + le16(0xC001) + le16(0xC002), "B:C"},
      {"whole rows 5:10", byte(0x25) + le16(4) + le16(9) + le16(0xC000) + le16(0xC0FF), "5:10"},
      {"text and unary minus", byte(0x17) + byte(2) + byte(0) + "ab" + num(3) + byte(0x13) + byte(0x08), "\"ab\"&-3"},
      {"ROUND", num(1) + num(2) + byte(0x21) + le16(27), "ROUND(1,2)"},
      {"SUM by count", num(1) + num(2) + byte(0x22) + byte(2) + le16(4), "SUM(1,2)"},
      {"attribute sum", byte(0x44) + le16(0) + le16(0xC000) + byte(0x19) + byte(0x10) + le16(0), "SUM(A1)"},
      {"space attribute", num(1) + byte(0x19) + byte(0x40) + le16(0x0101), "1"},
      {"choose jump table skipped", num(1) + byte(0x19) + byte(0x04) + le16(2) + zeros(6) + num(2) + num(3) +
                                        byte(0x22) + byte(3) + le16(100),
       "CHOOSE(1,2,3)"},
      {"GETTING_DATA", byte(0x1C) + byte(0x2B), "#GETTING_DATA"},
      {"3-D reference", byte(0x3A) + le16(0) + le16(0) + le16(0xC000), "Data!A1"},
      {"3-D span", byte(0x3B) + le16(1) + le16(0) + le16(1) + le16(0) + le16(1), "'Data:Sum Up'!$A$1:$B$2"},
      {"deleted sheet", byte(0x3A) + le16(4) + le16(0) + le16(0), "#REF!"},
      {"defined name", byte(0x23) + le32(1), "Rate"},
      {"add-in call through ptgNameX", byte(0x39) + le16(3) + le32(1) + num(5) + byte(0x22) + byte(2) + le16(255),
       "MYADDIN(5)"},
      {"newer function through its prefixed name",
       byte(0x39) + le16(3) + le32(2) + num(1) + num(2) + byte(0x22) + byte(3) + le16(255), "IFERROR(1,2)"},
      {"array constant", byte(0x40) + zeros(7), "{1;\"a\"}", 0, 0, XlsFormulaKind::Cell,
       byte(0) + le16(1) + byte(1) + le_f64(1) + byte(2) + le16(1) + byte(0) + "a"},
  };
  check_cases(kCases);
}

TEST(BiffFormula, Refusals) {
  // The number itself is the first level and each 0x15 wraps it in one more pair of parentheses,
  // so 255 wraps reach depth 256 and 256 wraps reach 257.
  std::string deep = num(1), too_deep = num(1);
  for (int i = 0; i < 255; ++i) deep += byte(0x15);
  for (int i = 0; i < 256; ++i) too_deep += byte(0x15);
  // Reasons are matched in full, so rewording one in the decoder breaks its case here. Token 0x21
  // carries no argument count, which is why SUM is refused through it while ROUND, with its fixed
  // two, fails just for the missing operand.
  const FormulaCase kCases[] = {
      {"ROUND with one operand", num(1) + byte(0x21) + le16(27), "malformed formula (argument missing)"},
      {"SUM through ptgFunc", num(1) + byte(0x21) + le16(4), "unknown function argument count"},
      {"call through a number", num(1) + byte(0x22) + byte(1) + le16(255), "function call through an expression"},
      {"unknown error", byte(0x1C) + byte(0x05), "unknown error constant"},
      {"256 x 257 array", byte(0x20) + zeros(7), "array constant too large", 0, 0, XlsFormulaKind::Cell,
       byte(255) + le16(256)},
      {"external 3-D reference", byte(0x3A) + le16(2) + le16(0) + le16(0),
       "references to other workbooks (external links)"},
      {"external name", byte(0x39) + le16(2) + le32(1), "names in other workbooks (external links)"},
      {"refused name in a cell", byte(0x23) + le32(2), "defined names Merrow Tessel skipped"},
      {"missing name", byte(0x23) + le32(3), "reference to a missing defined name"},
      {"depth 256", deep, ""},
      {"depth 257", too_deep, "formula nested too deeply"},
      {"16,385 bytes", std::string(16'385, '\x16'), "formula too long"},
      {"unused operands", num(1) + num(2), "malformed formula (unused operands)"},
      {"empty", "", "malformed formula (operand missing)"},
      {"truncated", byte(0x1F) + zeros(3), "truncated formula"},
      {"shared formula reference", byte(0x01) + le16(0) + le16(0), "nested shared or array formula reference"},
      {"unknown token", byte(0x1A), "unknown formula token"},
  };
  // The depth-256 case decodes; compare its text by building it.
  std::vector<FormulaCase> cases(std::begin(kCases), std::end(kCases));
  // The index is the position of the "depth 256" row in kCases; inserting or removing a row above
  // it means changing this number too.
  cases[9].expected = std::string(255, '(') + "1" + std::string(255, ')');
  check_cases(cases);
}

}  // namespace
}  // namespace tabulon::xlsx
