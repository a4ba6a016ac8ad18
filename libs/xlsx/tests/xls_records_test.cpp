// The BIFF8 record layer, the workbook globals and the worksheet records of legacy
// workbooks, over record bytes built in the tests.
#include <gtest/gtest.h>

#include <cmath>

#include "biff_bytes.hpp"
#include "tabulon/core/threads.hpp"
#include "tabulon/model/formula.hpp"
#include "xls/xls_globals.hpp"
#include "xls/xls_sheet.hpp"

namespace tabulon::xlsx {
namespace {

using namespace testing;

// Collects records until the stream ends or faults. A fault stops the loop but keeps the records
// already read, and its error goes to `error` when the caller gave one. On a clean end `error` is
// left untouched, so a default XlsxError passed in still has an empty message.
std::vector<BiffRecord> all_records(std::string_view bytes, XlsxError* error = nullptr) {
  BiffStream stream{bytes};
  std::vector<BiffRecord> out;
  while (true) {
    BiffRecord record;
    auto more = next_biff_record(stream, record);
    if (!more) {
      if (error) *error = more.error();
      break;
    }
    if (!*more) break;
    out.push_back(std::move(record));
  }
  return out;
}

TEST(BiffRecords, StreamEndsAreReportedByKind) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  // The header takes 4 bytes, so this record is 18 bytes long. Adding 1 or 3 bytes leaves less
  // than a second header, while cutting at 10 bytes keeps the header and 6 of the 14 payload
  // bytes, which gives the other message.
  const std::string whole = biff_record(0x0203, zeros(14));
  const Case kCases[] = {
      {"empty stream", "", ""},
      {"one byte after a record", whole + zeros(1), "XLS: truncated record header"},
      {"three bytes after a record", whole + zeros(3), "XLS: truncated record header"},
      {"ends inside a payload", whole.substr(0, 10), "XLS: truncated record"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    XlsxError error;
    // The records returned are dropped on purpose: three of the cases do hold a whole or partial
    // record, but the way the stream ends is what is compared.
    all_records(c.bytes, &error);
    EXPECT_EQ(error.message, c.error);
    // After a clean end the error is still the default one, so its kind is compared just for the
    // cases that expect a message.
    if (!c.error.empty()) {
      EXPECT_EQ(error.kind, XlsxErrorKind::Spreadsheet);
    }
  }
}

TEST(BiffRecords, ContinueRecordsJoinUpToTheFragmentLimit) {
  std::string bytes = biff_record(0x00FC, "a");
  // Empty CONTINUE payloads still count as fragments. The first record takes its own payload plus
  // 65,535 of them, 65,536 in all, and the other 4,465 of the 70,000 are left over.
  for (int i = 0; i < 70'000; ++i) bytes += biff_record(kBiffContinue, "");
  const auto records = all_records(bytes);
  // The CONTINUE records left over come back as one record of their own, joined in turn.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fragments.size(), kMaxBiffFragments);
  EXPECT_EQ(records[1].number, kBiffContinue);
  EXPECT_EQ(records[1].fragments.size(), 70'000u - 65'535u);
}

// A record whose payload pieces are given, each after the first in a CONTINUE record.
BiffRecord joined(std::initializer_list<std::string> pieces, std::string& storage) {
  // The bytes live in the caller's string, and each call overwrites them. The tests therefore
  // finish reading one record before they build the next in the same storage.
  storage.clear();
  bool first = true;
  for (const std::string& piece : pieces) {
    storage += biff_record(first ? 0x00FC : kBiffContinue, piece);
    first = false;
  }
  // at() throws if the bytes gave no record, where plain indexing would be undefined.
  return all_records(storage).at(0);
}

TEST(BiffCursor, ReadsAcrossJoins) {
  std::string storage;
  // A u16 split over two fragments with an empty one between them.
  BiffRecord split = joined({"\x34", "", "\x12"}, storage);
  // The low byte 0x34 comes from the first fragment and the high byte 0x12 from the third, so the
  // read must step over the empty fragment and keep little-endian order. The read after it finds
  // nothing left and reports an error instead of a zero.
  BiffCursor u16(split);
  EXPECT_EQ(*u16.read_u16(), 0x1234);
  EXPECT_EQ(u16.read_u8().error().message, "XLS: record is shorter than its contents");

  // An 8-bit string continued in 16-bit form: the CONTINUE starts with option byte 1.
  BiffRecord wide = joined({le16(3) + byte(0) + "ab", std::string("\x01\x00\xD8", 3)}, storage);
  // The header promises 3 characters and the first fragment holds 2. The third is the 16-bit unit
  // 0xD800 after the new option byte. The piece is built with an explicit length because its zero
  // byte would end a C string literal early.
  BiffCursor lone(wide);
  EXPECT_EQ(*lone.read_string(), "ab\xEF\xBF\xBD");  // a lone high surrogate reads as U+FFFD

  // The opposite switch: the first fragment holds the 16-bit unit 0x0041, then option byte 0 makes
  // the second character a single byte. The "z" after it shows that the string stops at its 2
  // characters and leaves the cursor on the next byte.
  BiffRecord switched = joined({le16(2) + byte(1) + le16(0x41), std::string("\x00\xE9", 2) + "z"}, storage);
  BiffCursor narrow(switched);
  EXPECT_EQ(*narrow.read_string(), "A\xC3\xA9");  // 0xE9 read as U+00E9 after switching to 8-bit
  EXPECT_EQ(*narrow.read_u8(), 'z');

  // A string ending with its fragment leaves the next fragment's first byte to the next read.
  BiffRecord ends = joined({le16(2) + byte(0) + "hi", "\x07"}, storage);
  BiffCursor after(ends);
  EXPECT_EQ(*after.read_string(), "hi");
  EXPECT_EQ(*after.read_u8(), 7);
}

TEST(BiffCursor, RichStringsSkipTheirFormatting) {
  std::string storage;
  // Option byte 0x0C announces both kinds of trailing data: a count of 2 formatting runs and a
  // size of 10 further bytes, both stored ahead of the text. At 4 bytes a run, 2 × 4 + 10 = 18
  // bytes follow "xy" and have to be skipped.
  const std::string head = le16(2) + byte(0x0C) + le16(2) + le32(10) + "xy";
  BiffRecord whole = joined({head + zeros(18) + "!"}, storage);
  BiffCursor c(whole);
  EXPECT_EQ(*c.read_rich_string(), "xy");
  EXPECT_EQ(*c.read_u8(), '!');
  // One byte less than the 18 declared is refused, although the text itself is complete.
  BiffRecord shorter = joined({head + zeros(17)}, storage);
  BiffCursor d(shorter);
  EXPECT_EQ(d.read_rich_string().error().message, "XLS: string formatting runs past the end of the record");
}

TEST(BiffText, Utf16BecomesUtf8) {
  struct Case {
    std::vector<std::uint16_t> units;
    std::string_view utf8;
  };
  const Case kCases[] = {
      {{'a', 0xE9, 0x20AC}, "a\xC3\xA9\xE2\x82\xAC"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},                       // a pair is one code point
      {{0xD83D, 'x', 0xDE00}, "\xEF\xBF\xBDx\xEF\xBF\xBD"},       // lone halves are U+FFFD
      {{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    // The output starts out non-empty to show that the conversion appends and leaves the text
    // already there alone.
    std::string out = "<";
    append_utf16_as_utf8(out, c.units);
    EXPECT_EQ(out, "<" + std::string(c.utf8));
  }
}

TEST(XlsLimits, CellAndTextLimitsAreInclusive) {
  XlsLimits limits;
  // Starting one below the limit avoids counting millions of cells. The first call brings the
  // count up to the limit and passes; the second would go over it and is refused. The counter
  // lives in `limits`, so both calls must share the same object.
  limits.cells = kMaxXlsCells - 1;
  EXPECT_TRUE(count_xls_cell(limits));
  auto over = count_xls_cell(limits);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), XlsxError::too_large("XLS: more than 4 million cells"));

  XlsLimits text;
  // The whole text budget may be used in one call, after which a single byte more is refused.
  EXPECT_TRUE(add_xls_text(text, kMaxXlsTextBytes));
  auto more = add_xls_text(text, 1);
  ASSERT_FALSE(more);
  EXPECT_EQ(more.error(), XlsxError::too_large("XLS: more than 256 MB of text"));
}

// Each call starts with fresh limits, so counts from one stream never carry over to another.
// Warnings go to the caller's vector, which lets a test check them next to the result or the
// error.
XlsxResult<XlsGlobals> globals_of(const std::string& records, std::vector<std::string>& warnings) {
  BiffStream stream{records};
  XlsLimits limits;
  return read_xls_globals(stream, limits, warnings);
}

// The record stores the state before the kind, while the parameters take the kind first, so a call
// such as bound_sheet(100, "Data", 0, 1) makes a sheet of kind 0 in state 1.
std::string bound_sheet(std::uint32_t position, const std::string& name, std::uint32_t kind = 0,
                        std::uint32_t state = 0) {
  return biff_record(0x0085, le32(position) + byte(state) + byte(kind) + biff_short_string(name));
}

TEST(XlsGlobals, RefusalsEndTheRead) {
  struct Case {
    const char* what;
    std::string records;
    XlsxError error;
  };
  std::string many_sheets;
  // Each sheet gets its own position, 1000 + i. With a repeated position the read would end on the
  // "same substream" error before the sheet count mattered.
  for (std::uint32_t i = 0; i < 4097; ++i) many_sheets += bound_sheet(1000 + i, "S" + std::to_string(i));
  const Case kCases[] = {
      {"encrypted", biff_record(0x002F, zeros(6)) + bound_sheet(10, "A"), xls_error(kXlsEncryptedMessage)},
      {"two sheets at one position", bound_sheet(10, "A") + bound_sheet(10, "B"),
       xls_error("two sheets point at the same substream")},
      {"4,097 sheets", many_sheets, XlsxError::too_large("XLS: too many sheets")},
      // The count is refused before any string is read: there are none here.
      {"SST claiming 4,000,001 strings", biff_record(0x00FC, le32(4'000'001) + le32(4'000'001)),
       XlsxError::too_large("XLS: too many shared strings")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> warnings;
    // The EOF closes the stream in each case, so the error comes from the records under test and
    // not from a stream that stops short.
    auto read = globals_of(c.records + biff_eof(), warnings);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.error);
  }
}

TEST(XlsGlobals, ReadsSheetsStringsNamesAndFormats) {
  // The table declares 3 uses of 2 distinct strings, and 2 are expected back. The second string
  // has 3 characters: "b" in 8-bit form here, then U+03B1 and "c" in 16-bit form after the option
  // byte of the CONTINUE.
  const std::string sst = biff_record(0x00FC, le32(3) + le32(2) + le16(1) + byte(0) + "a" + le16(3) + byte(0) + "b") +
                          biff_record(kBiffContinue, byte(1) + le16(0x3B1) + le16('c'));
  // A one-character name with flag 0x20. Character 0x06 reads as Print_Area; `other_name` has the
  // same flag with character 0x14 and keeps that raw character. The 1 before the four zero bytes
  // is what comes back as the name's sheet.
  const std::string print_area_name = le16(0x20) + byte(0) + byte(1) + le16(0) + le16(0) + le16(1) + zeros(4) +
                                      byte(0) + "\x06";
  const std::string other_name = le16(0x20) + byte(0) + byte(1) + le16(0) + le16(0) + le16(0) + zeros(4) + byte(0) +
                                 "\x14";
  // Declares 20 characters but holds the 10 of "0.00;[Red]". The record is sent twice below while
  // one warning is expected, so the notice must not repeat for each short format.
  const std::string short_format = biff_record(0x041E, le16(170) + le16(20) + byte(0) + "0.00;[Red]");
  std::vector<std::string> warnings;
  // The order matters at the end: the 0x0022 record before the EOF sets the 1904 date system, and
  // the one after it would clear it again if it were read.
  auto read = globals_of(bound_sheet(100, "Data", 0, 1) + bound_sheet(200, "Chart", 2) + sst +
                             biff_record(0x0018, print_area_name) + biff_record(0x0018, other_name) + short_format +
                             short_format + biff_record(0x0022, le16(1)) + biff_record(0x00E0, le16(0) + le16(14)) +
                             biff_eof() + biff_record(0x0022, le16(0)),
                         warnings);
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->sheets.size(), 2u);
  EXPECT_EQ(read->sheets[0].visibility, model::Visibility::Hidden);
  EXPECT_EQ(read->sheets[1].kind, 2);
  ASSERT_EQ(read->shared_strings.size(), 2u);
  EXPECT_EQ(read->shared_strings[1].as_text(), "b\xCE\xB1" "c");  // widened across the CONTINUE
  EXPECT_EQ(read->name_texts, (std::vector<std::string>{"Print_Area", "\x14"}));
  EXPECT_EQ(read->names[0].sheet, 1);
  EXPECT_EQ(read->num_fmts.at(170), "0.00;[Red]");
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Some number formats were shorter than their declared length; the characters present were "
                          "kept."}));
  EXPECT_TRUE(read->date1904);  // records after EOF are not read
  // The record holds 0 and then 14, and the second number is the one kept as the format.
  EXPECT_EQ(read->xf_formats, (std::vector<std::uint16_t>{14}));
}

TEST(XlsGlobals, SharedStringsSpreadOverManyContinueRecordsReadInOnePass) {
  // One entry per fragment: the bytes left are known without walking the fragments again.
  std::string sst = biff_record(0x00FC, le32(65'536) + le32(65'536) + le16(1) + byte(0) + "a");
  // Starts at 1 because the SST record itself holds the first string. With 65,535 CONTINUE records
  // the total is 65,536 fragments, exactly the most that join into one record. Each string begins
  // with its fragment, so the fragment opens with the string's length and not with an option byte.
  for (int i = 1; i < 65'536; ++i) sst += biff_record(kBiffContinue, le16(1) + byte(0) + "b");
  std::vector<std::string> warnings;
  auto read = globals_of(sst + biff_eof(), warnings);
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->shared_strings.size(), 65'536u);
  EXPECT_EQ(read->shared_strings.back().as_text(), "b");
}

// Outcome of one sheet read. Either `result` or `error` is set, never both, and `warnings` holds
// whatever was noted up to that point, also when the read failed.
struct SheetRead {
  std::optional<XlsSheetResult> result;
  std::vector<std::string> warnings;
  std::optional<XlsxError> error;
};

// Wraps the given records in a worksheet BOF and an EOF, so tests list just the records between
// them. The limits are taken by value: a test can start the counters near a limit without
// affecting the next read.
SheetRead sheet_of(const std::string& records, const XlsGlobals& globals = {},
                   std::vector<std::uint32_t> styles = {}, XlsLimits limits = {}) {
  const std::string stream = worksheet_bof() + records + biff_eof();
  SheetRead out;
  BoundSheet entry{"Sheet1", 0, model::Visibility::Visible, 0};
  auto read = read_xls_sheet(stream, entry, out.warnings, limits, styles, globals);
  if (!read) {
    out.error = read.error();
  } else {
    out.result = std::move(*read);
  }
  return out;
}

// Needs a read that succeeded: `result` is dereferenced without a check, so tests assert it first.
core::Value value_at(const SheetRead& read, std::uint32_t row, std::uint32_t col) {
  return read.result->sheet.cells.value_at(row, col);
}

// Gives "" both for a missing cell and for a cell without a formula. A shared formula is one
// object for many cells, so its text is worked out for the position asked for: the formula A1*2
// held at B1 reads as A10*2 at B10. Like value_at, it needs a successful read.
std::string formula_at(const SheetRead& read, std::uint32_t row, std::uint32_t col) {
  auto cell = read.result->sheet.cells.get(row, col);
  if (!cell || !cell->formula) return "";
  return model::formula_for_cell(cell->formula, row, col)->text;
}

TEST(XlsSheet, NumbersFromRkNumberAndMulrk) {
  struct Case {
    std::uint32_t rk;
    double value;
  };
  // The two low bits of an RK are flags: bit 1 marks a 30-bit signed integer and bit 0 a division
  // by 100. 0x0000000F has both set with integer 3, giving 0.03. 0x3FF00000 has neither and holds
  // the top bits of the double 1.0; with bit 0 set it becomes 0.01.
  constexpr Case kCases[] = {{0x00000002, 0}, {0xFFFFFFFE, -1}, {0x0000000F, 0.03}, {0x3FF00000, 1}, {0x3FF00001, 0.01}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rk);
    EXPECT_DOUBLE_EQ(decode_rk(c.rk), c.value);
  }
  // Edge values, one per cell. A NaN becomes #NUM! and a negative zero loses its sign. The MULRK
  // gives columns 2 and 3 of row 1 from one record. Error code 0x2B reads as #GETTING_DATA, and
  // 0x05, which is no known code, as #N/A. Column 300 lies past the 256 columns of the format and
  // is skipped with a warning.
  const SheetRead read = sheet_of(biff_record(0x0203, rcx(0, 0) + le_f64(std::nan(""))) +
                                  biff_record(0x0203, rcx(0, 1) + le_f64(-0.0)) +
                                  biff_record(0x00BD, le16(1) + le16(2) + le16(0) + le32(0x3FF00000) + le16(0) +
                                                          le32(0xFFFFFFFE) + le16(3)) +
                                  biff_record(0x0205, rcx(2, 0) + byte(0x2B) + byte(1)) +
                                  biff_record(0x0205, rcx(2, 1) + byte(0x05) + byte(1)) +
                                  biff_record(0x0203, rcx(3, 300) + le_f64(1)));
  ASSERT_TRUE(read.result);
  EXPECT_EQ(value_at(read, 0, 0), core::Value::error(core::CellError::Num));
  // The sign bit is checked directly because -0.0 == 0.0 holds, so comparing the values would not
  // tell them apart.
  EXPECT_FALSE(std::signbit(value_at(read, 0, 1).as_number()));
  EXPECT_EQ(value_at(read, 1, 2), core::Value::number(1));
  EXPECT_EQ(value_at(read, 1, 3), core::Value::number(-1));
  EXPECT_EQ(value_at(read, 2, 0), core::Value::error(core::CellError::GettingData));
  EXPECT_EQ(value_at(read, 2, 1), core::Value::error(core::CellError::NA));
  EXPECT_EQ(read.warnings, (std::vector<std::string>{"1 cells outside the grid were skipped."}));
}

// FORMULA record fields: cached result bytes, then the tokens.
std::string formula_record(std::uint32_t row, std::uint32_t col, const std::string& result, const std::string& tokens) {
  // The result must be exactly 8 bytes, the size of a double, because the fields after it are
  // found by position. The token length is taken from the tokens, so it cannot disagree with them.
  return biff_record(0x0006, rcx(row, col) + result + le16(0) + zeros(4) + le16(static_cast<std::uint32_t>(tokens.size())) +
                                 tokens);
}
// Final bytes FF FF with a first byte of 0 mean that the result is text, carried by a STRING
// record after the formula. The explicit length keeps the zero bytes in the string.
std::string text_result() { return std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8); }
// Stands in for a cell's own tokens and names the anchor cell of the shared or array formula to
// use instead.
std::string exp_token(std::uint32_t row, std::uint32_t col) { return byte(0x01) + le16(row) + le16(col); }

TEST(XlsSheet, FormulaResultsAndTextFromString) {
  // The high bits in 0xC000 make both row and column relative, which is why this reads as A1. The
  // array test below leaves them clear and gets $A$1:$A$2.
  const std::string ref_a1 = byte(0x44) + le16(0) + le16(0xC000);
  // Four formulas in column B. The first is followed at once by its text. The second has a LABEL
  // in between, so "lost" belongs to no formula. The last two use token 0x02, which is refused as
  // a data table: their numbers 4 and 5 stay as plain values, and the two refusals give one
  // warning.
  const SheetRead read = sheet_of(
      formula_record(0, 1, text_result(), ref_a1) + biff_record(0x0207, biff_string("cached")) +
      formula_record(1, 1, text_result(), ref_a1) + biff_record(0x0204, rcx(5, 5) + biff_string("x")) +
      biff_record(0x0207, biff_string("lost")) + formula_record(2, 1, le_f64(4), byte(0x02) + le16(0) + le16(0)) +
      formula_record(3, 1, le_f64(5), byte(0x02) + le16(0) + le16(0)));
  ASSERT_TRUE(read.result);
  EXPECT_EQ(value_at(read, 0, 1).as_text(), "cached");
  EXPECT_EQ(formula_at(read, 0, 1), "A1");
  EXPECT_TRUE(value_at(read, 1, 1).is_empty());  // a LABEL came between the FORMULA and its STRING
  EXPECT_EQ(value_at(read, 2, 1), core::Value::number(4));  // refused: the saved result stays
  EXPECT_EQ(formula_at(read, 2, 1), "");
  EXPECT_EQ(read.warnings,
            (std::vector<std::string>{"Some formulas use what-if data tables; their saved results were kept as values."}));
}

TEST(XlsSheet, SharedAndArrayFormulas) {
  // B1 = A1*2 shared down ten rows: ptgRefN with a relative row offset 0 and column offset -1.
  const std::string shared_tokens = byte(0x4C) + le16(0) + le16(0xC0FF) + byte(0x1E) + le16(2) + byte(0x05);
  std::string records;
  for (std::uint32_t row = 0; row < 10; ++row) {
    // Each of the ten cells, the anchor included, holds just a pointer to row 0, column 1. The
    // shared tokens come right after the anchor's own record, before the other nine cells are
    // read.
    records += formula_record(row, 1, le_f64(0), exp_token(0, 1));
    if (row == 0) records += biff_record(0x04BC, zeros(8) + le16(static_cast<std::uint32_t>(shared_tokens.size())) + shared_tokens);
  }
  // B12:C13 hold one array formula {=A1:A2*3}, anchored at B12.
  const std::string array_tokens = byte(0x65) + le16(0) + le16(1) + le16(0) + le16(0) + byte(0x1E) + le16(3) + byte(0x05);
  // The array record gives its range as rows 11 to 12 and columns 1 to 2, counted from zero, which
  // is B12:C13. Like the shared formula, it follows the formula of its anchor cell.
  records += formula_record(11, 1, le_f64(7), exp_token(11, 1)) +
             biff_record(0x0221, le16(11) + le16(12) + byte(1) + byte(2) + zeros(6) +
                                     le16(static_cast<std::uint32_t>(array_tokens.size())) + array_tokens);
  // The other three cells of the range carry a saved 7 and point at the anchor. They should leave
  // no cells behind, since the array formula supplies their values.
  for (auto [row, col] : {std::pair{11u, 2u}, {12u, 1u}, {12u, 2u}})
    records += formula_record(row, col, le_f64(7), exp_token(11, 1));
  // No record defines a formula anchored at row 30, so both cells keep the saved 9 and lose the
  // formula. Two such cells still make one warning.
  records += formula_record(20, 0, le_f64(9), exp_token(30, 0)) + formula_record(21, 0, le_f64(9), exp_token(30, 0));
  const SheetRead read = sheet_of(records);
  ASSERT_TRUE(read.result);
  for (std::uint32_t row = 0; row < 10; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(formula_at(read, row, 1), "A" + std::to_string(row + 1) + "*2");
  }
  // The ten cells share one formula object.
  EXPECT_EQ(read.result->sheet.cells.formula_at(0, 1).formula, read.result->sheet.cells.formula_at(9, 1).formula);
  auto anchor = read.result->sheet.cells.get(11, 1);
  ASSERT_TRUE(anchor && anchor->formula);
  // The formula keeps the absolute references its tokens give, without the braces; the range it
  // fills is held separately in `array`.
  EXPECT_EQ(anchor->formula->text, "$A$1:$A$2*3");
  EXPECT_EQ(anchor->formula->array, core::RangeRef::parse_a1("B12:C13"));
  EXPECT_FALSE(read.result->sheet.cells.get(12, 2).has_value());  // covered cells lose their saved values
  EXPECT_EQ(value_at(read, 20, 0), core::Value::number(9));
  EXPECT_EQ(read.warnings, (std::vector<std::string>{"Some formulas use a shared formula that is missing from the "
                                                     "file; their saved results were kept as values."}));
}

// A long run of cell records is read in pieces on several threads, cut where a band of the
// store begins: whatever a piece meets, the sheet or the fault read is the one a single pass
// reads.
TEST(XlsSheet, PiecesReadAsOnePass) {
  const std::string shared_tokens = byte(0x4C) + le16(0) + le16(0xC0FF) + byte(0x1E) + le16(2) + byte(0x05);
  const std::string shrfmla = biff_record(0x04BC, zeros(8) + le16(static_cast<std::uint32_t>(shared_tokens.size())) + shared_tokens);
  const std::string ref_a1 = byte(0x44) + le16(0) + le16(0xC000);
  // About 2 MB of rows: numbers, shared strings (one missing), a shared formula anchored in
  // the first row, formulas with their text in a STRING record at every band's last row.
  // `odd` replaces the records of the rows it names.
  const auto records = [&](std::uint32_t rows, const std::vector<std::pair<std::uint32_t, std::string>>& odd) {
    std::string out;
    for (std::uint32_t row = 0; row < rows; ++row) {
      std::string line = biff_record(0x00BD, le16(row) + le16(0) + le16(0) + le32((row << 2) | 2) + le16(15) +
                                                 le32(0x3FF00000) + le16(2));
      line += biff_record(0x0203, rcx(row, 2) + le_f64(row + 0.25));
      // Rows 999, 1999 and so on ask for string 9 of a table that has two entries, so these cells
      // are missing from the sheet. The other rows alternate between "a" and "b".
      line += biff_record(0x00FD, rcx(row, 3) + le32(row % 1000 == 999 ? 9 : row % 2));
      line += formula_record(row, 4, le_f64(row), exp_token(0, 4));
      if (row == 0) line += shrfmla;
      if (row % 64 == 63) line += formula_record(row, 5, text_result(), ref_a1) + biff_record(0x0207, biff_string("t"));
      for (const auto& [at, replaced] : odd)
        if (at == row) line = replaced;
      out += line;
    }
    return out;
  };
  XlsGlobals globals;
  globals.shared_strings = {core::Value::text_from_str("a"), core::Value::text_from_str("b")};
  // Reads the body with a given number of threads and turns the outcome into one string, either
  // the fault's message or a digest of the sheet, so two runs compare with a plain EXPECT_EQ. The
  // thread count is put back to 0 right after the read, before any return.
  const auto outcome = [&](const std::string& body, unsigned threads, XlsLimits limits) {
    core::set_work_threads(threads);
    const SheetRead read = sheet_of(body, globals, {0, 3}, limits);
    core::set_work_threads(0);
    if (read.error) return "fault: " + read.error->message;
    const model::Sheet& sheet = read.result->sheet;
    const model::FormulaPtr first = sheet.cells.formula_at(0, 4).formula;
    // Every cell, row and notice, told by a digest of their dump so that a difference stays short.
    std::string dump;
    for (const auto& [row, col, cell] : sheet.cells.iter()) {
      dump += std::to_string(row) + "," + std::to_string(col) + " " + cell.value.to_display_text() + " s" +
              std::to_string(cell.style) + " " + formula_at(read, row, col);
      // Compares formula pointers and not texts: if each piece made its own copy of the shared
      // formula, the texts would still match and just this mark would differ.
      if (col == 4) dump += sheet.cells.formula_at(row, col).formula == first ? " shared" : " own";
      dump += "\n";
    }
    for (const auto& [row, info] : sheet.rows) dump += "row " + std::to_string(row) + "\n";
    for (const std::string& warning : read.warnings) dump += warning + "\n";
    // std::hash need not give the same number in another run of the program, so digests are
    // compared with each other and never with a stored constant.
    return std::to_string(sheet.cells.size()) + " cells, digest " + std::to_string(std::hash<std::string>{}(dump));
  };
  constexpr std::uint32_t kRows = 20'000;
  // Row 6,400 is 100 × 64, the first row of a band, so these row settings may sit right where a
  // piece is cut.
  const std::string row_record = biff_record(0x0208, le16(6400) + zeros(4) + le16(600) + zeros(4) + le32(0x40));
  struct Case {
    const char* name;
    std::string body;
    XlsLimits limits;
  };
  // Bands are 64 rows, so 12,799 ends one and 12,800 = 200 × 64 begins the next. In the cell limit
  // case 1,000 cells remain, used up near row 200 at about five a row; that error must win over
  // the broken record at row 17,000, even if another thread meets it first. The record limit of
  // 50,000 falls past row 12,000, at four records a row and two more in every 64th.
  const Case cases[] = {
      {"intact", records(kRows, {}), {}},
      // A NUMBER begins a piece, and the SHRFMLA after it belongs to the last formula before.
      {"a shared formula after a piece's first record",
       records(kRows, {{12'799, formula_record(12'799, 4, le_f64(1), byte(0x02) + le16(0) + le16(0))},
                       {12'800, biff_record(0x0203, rcx(12'800, 0) + le_f64(1)) + shrfmla},
                       {12'801, formula_record(12'801, 4, le_f64(2), exp_token(12'799, 4))}}),
       {}},
      {"row settings and a cell beyond the grid", records(kRows, {{6'400, row_record + biff_record(0x0203, rcx(6'400, 300) + le_f64(1))}}), {}},
      {"a cut off record in a late piece",
       records(kRows, {{17'000, biff_record(0x0204, rcx(17'000, 0) + le16(50) + byte(0) + "abc")}}), {}},
      {"a row out of order", records(kRows, {{15'000, biff_record(0x0203, rcx(5, 9) + le_f64(1))}}), {}},
      {"a feature record midway", records(kRows, {{9'000, biff_record(0x001C, zeros(8))}}), {}},
      {"the cell limit reached before a later fault",
       records(kRows, {{17'000, biff_record(0x0204, rcx(17'000, 0) + le16(50) + byte(0) + "abc")}}),
       XlsLimits{.cells = kMaxXlsCells - 1'000}},
      {"the record limit", records(kRows, {}), XlsLimits{.max_records = 50'000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The single-threaded read is the reference, so a case needs no expected text of its own,
    // whether it ends in a sheet or in a fault.
    const std::string one_pass = outcome(c.body, 1, c.limits);
    EXPECT_EQ(outcome(c.body, 4, c.limits), one_pass);
  }
  // Guards against both runs agreeing on a wrong or empty sheet. 20,000 rows with 5 cells make
  // 100,000; the 312 full bands add one text formula each, and the 20 missing shared strings take
  // one cell each away: 100,292.
  EXPECT_EQ(outcome(cases[0].body, 4, {}).substr(0, 13), "100292 cells,");
}

TEST(XlsSheet, ColumnsRowsAndMerges) {
  // Widths are in 1/256 of a character, at 7 pixels a character: 2560 is 10 characters or 70
  // pixels, 2340 rounds to 64, and 256 gives 7. Each record names its first and last column, so
  // 250 to 300 is cut to end at 255 and 300 to 301 drops out whole.
  const std::string colinfo = biff_record(0x007D, le16(0) + le16(0) + le16(2560) + le16(0) + le16(0)) +
                              biff_record(0x007D, le16(1) + le16(1) + le16(2340) + le16(0) + le16(0)) +
                              biff_record(0x007D, le16(2) + le16(2) + le16(0) + le16(0) + le16(0)) +
                              biff_record(0x007D, le16(250) + le16(300) + le16(256) + le16(0) + le16(0)) +
                              biff_record(0x007D, le16(300) + le16(301) + le16(256) + le16(0) + le16(0));
  // Heights are in twentieths of a point: 300 is 15 points or 20 pixels. Row 0 matches the default
  // and makes no entry, while row 1 has the same height with flag 0x40 set and is kept. Record
  // 0x0225 then lowers the default to 255, which is 17 pixels, so row 2 differs from it and is
  // kept without the flag. The result depends on this order.
  const std::string rows = biff_record(0x0208, le16(0) + zeros(4) + le16(300) + zeros(4) + le32(0)) +
                           biff_record(0x0208, le16(1) + zeros(4) + le16(300) + zeros(4) + le32(0x40)) +
                           biff_record(0x0225, le16(0) + le16(255)) +
                           biff_record(0x0208, le16(2) + zeros(4) + le16(300) + zeros(4) + le32(0));
  // Three ranges are declared and one survives: the second covers a single cell, and the third has
  // its first row, 5, after its last row, 4.
  const std::string merges = biff_record(0x00E5, le16(3) + le16(0) + le16(1) + le16(0) + le16(1) + le16(4) + le16(4) +
                                                     le16(4) + le16(4) + le16(5) + le16(4) + le16(0) + le16(0));
  const SheetRead read = sheet_of(colinfo + rows + merges);
  ASSERT_TRUE(read.result);
  const model::Sheet& sheet = read.result->sheet;
  EXPECT_EQ(sheet.cols.at(0).size, 70.0f);
  EXPECT_FALSE(sheet.cols.contains(1));  // 64 pixels: the default
  EXPECT_EQ(sheet.cols.at(2).size, 0.0f);
  EXPECT_EQ(sheet.cols.at(255).size, 7.0f);
  // Columns 0 and 2, plus the six columns 250 to 255.
  EXPECT_EQ(sheet.cols.size(), 2u + 6u);
  EXPECT_FALSE(sheet.rows.contains(0));
  EXPECT_EQ(sheet.rows.at(1).size, 20.0f);
  EXPECT_EQ(sheet.rows.at(2).size, 20.0f);  // the default is now 17 pixels
  EXPECT_EQ(sheet.merges, (std::vector<core::RangeRef>{*core::RangeRef::parse_a1("A1:B2")}));
}

TEST(XlsSheet, TooManyMergedRanges) {
  std::string records;
  std::uint32_t made = 0;
  while (made <= kMaxXlsMerges) {
    // Goes one range past the limit, split over several records. With 8 bytes a range, 8,000 of
    // them and the count take 64,002 bytes, which still fits the 16-bit length of a record.
    const std::uint32_t in_record = std::min<std::uint32_t>(8000, kMaxXlsMerges + 1 - made);
    std::string payload = le16(in_record);
    // Each range spans columns 0 and 1, so it is a real merge and not a single cell, which would
    // be dropped.
    for (std::uint32_t i = 0; i < in_record; ++i, ++made) payload += le16(made) + le16(made) + le16(0) + le16(1);
    records += biff_record(0x00E5, payload);
  }
  const SheetRead read = sheet_of(records);
  ASSERT_TRUE(read.error);
  EXPECT_EQ(*read.error, XlsxError::too_large("XLS: too many merged ranges"));
}

TEST(XlsSheet, RecordLimitCountsEveryRecordAfterTheBof) {
  const std::string two = biff_record(0x0203, rcx(0, 0) + le_f64(1)) + biff_record(0x0203, rcx(0, 1) + le_f64(2));
  EXPECT_TRUE(sheet_of(two, {}, {}, XlsLimits{.max_records = 3}).result);  // two cells and the EOF
  // Both cells fit within 2 records here; it is the EOF that goes over.
  const SheetRead over = sheet_of(two, {}, {}, XlsLimits{.max_records = 2});
  ASSERT_TRUE(over.error);
  EXPECT_EQ(*over.error, XlsxError::too_large("XLS: too many records"));
}

TEST(XlsSheet, EmbeddedSubstreamsAndFeatureWarnings) {
  // A whole BOF to EOF block sits between two records of the sheet. Its number must not land in
  // A1, and its EOF must not end the sheet, or the calculation settings after it would be lost.
  const SheetRead read = sheet_of(biff_record(0x001C, zeros(8)) + worksheet_bof() +
                                  biff_record(0x0203, rcx(0, 0) + le_f64(1)) + biff_eof() +
                                  biff_record(0x001C, zeros(8)) + biff_record(0x000D, le16(0xFFFF)) +
                                  biff_record(0x000C, le16(40'000)));
  ASSERT_TRUE(read.result);
  EXPECT_TRUE(read.result->sheet.cells.empty());
  // The mode was written as 0xFFFF, which is -1 as a signed 16-bit number.
  EXPECT_EQ(read.result->calc.mode, model::CalcMode::AutomaticExceptTables);
  // The 40,000 written is cut to the largest count allowed.
  EXPECT_EQ(read.result->calc.max_iterations, 32'767u);
  // The 0x001C record occurs on both sides of the embedded block, yet the notice appears once.
  EXPECT_EQ(read.warnings, (std::vector<std::string>{"Cell comments in .xls files are not imported yet."}));
}

}  // namespace
}  // namespace tabulon::xlsx
