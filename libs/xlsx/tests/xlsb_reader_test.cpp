// The binary-workbook reader: record framing and strings, the package metadata, the sheet
// list and shared strings, and worksheet values, each with the faults that end an import.
#include <gtest/gtest.h>

#include "tabulon/core/threads.hpp"

#include <cmath>

#include "tabulon/xlsx/xlsb_reader.hpp"
#include "xlsb/xlsb_package.hpp"
#include "xlsb/xlsb_parts.hpp"
#include "xlsb/xlsb_record.hpp"
#include "xlsb_bytes.hpp"

namespace tabulon::xlsx {
namespace {

using namespace testing;

// Every record of a part, or the error that stopped the reading.
XlsxResult<std::vector<std::uint16_t>> record_types(const std::string& part, std::vector<std::string>& warnings) {
  // One reader runs over the whole part, so what it tracks between calls, such as blocks still
  // open, carries from record to record.
  XlsbRecordReader reader(part);
  std::vector<std::uint16_t> types;
  for (;;) {
    auto record = reader.next_record(warnings);
    // A fault discards the types gathered so far, so a case that expects an error has nothing else
    // to compare.
    if (!record) return std::unexpected(record.error());
    // The result is two layers deep: the outer one tells a fault from success, the inner one is
    // empty once the part has no more records. An empty part takes this return on the first call
    // and gives an empty list.
    if (!*record) return types;
    types.push_back((*record)->record_type);
  }
}

// Opens `depth` blocks before closing the first, so they sit inside one another instead of side by
// side: nested(2) is the records 35, 35, 36, 36. Each opening record carries four payload bytes
// and each closing one none.
std::string nested(int depth) {
  std::string out;
  for (int i = 0; i < depth; ++i) out += xlsb_record(35, le32(0));
  for (int i = 0; i < depth; ++i) out += xlsb_record(36);
  return out;
}

// Each case is a raw run of bytes with either the record types that come out of it or the fault
// that stops the reading. Records inside an extension block are expected to be left out of the
// types.
TEST(XlsbRecords, FramingAndExtensionBlocks) {
  struct Case {
    const char* name;
    std::string part;
    std::vector<std::uint16_t> types;
    std::string error;  // empty: the types above are read
    // Counted only for parts that read to their end. It is one notice for a reading, not one for a
    // block: the part with two separate groups of blocks still expects 1.
    std::size_t warnings = 0;
  };
  // Byte strings holding a zero are built with an explicit length, as a plain literal would stop
  // at the first zero. A two-byte type joins seven bits of each byte: 80 01 gives 0 + (1 << 7) =
  // 128, and 81 81 gives 1 + (1 << 7) = 129. In "blocks in order" record 7 lies inside block 37
  // and is dropped, while record 9 lies between two blocks and is kept. The 64 and 65 deep cases
  // stand on either side of the nesting limit.
  const Case cases[] = {
      {"empty part", "", {}, ""},
      {"two-byte type", std::string("\x80\x01\x00", 3), {128}, ""},
      {"second byte's high bit ignored", std::string("\x81\x81\x00", 3), {129}, ""},
      {"zero second byte", std::string("\x80\x00\x00", 3), {}, "XLSB: invalid two-byte record type"},
      {"second byte high bit only", std::string("\x80\x80\x00", 3), {}, "XLSB: invalid two-byte record type"},
      // Four size bytes with their high bits set end the size: the next byte starts a record.
      {"no fifth size byte", std::string("\x01\x80\x80\x80\x80\x02\x00", 7), {1, 2}, ""},
      {"size past the part", std::string("\x01\xFF\xFF\xFF\xFF", 5), {}, "XLSB: truncated record or string"},
      {"only a complete block", nested(1), {}, "", 1},
      {"blocks in order", xlsb_record(37, le16(1) + le32(0)) + xlsb_record(35, le32(0)) + xlsb_record(7) +
                              xlsb_record(36) + xlsb_record(38) + xlsb_record(9) + nested(2),
       {9}, "", 1},
      {"blocks closed out of order", xlsb_record(37, le16(1) + le32(0)) + xlsb_record(35, le32(0)) + xlsb_record(38),
       {}, "XLSB: mismatched extension block end"},
      {"end without a block", xlsb_record(36), {}, "XLSB: mismatched extension block end"},
      {"64 nested blocks", nested(64), {}, "", 1},
      {"65 nested blocks", nested(65), {}, "XLSB: extension blocks nested too deeply"},
      {"version list too long", xlsb_record(37, le16(1) + zeros(8)) + xlsb_record(38), {},
       "XLSB: unexpected bytes after record payload"},
      {"empty version list", xlsb_record(37, le16(0)), {}, "XLSB: empty alternate-content version list"},
      {"unterminated block", xlsb_record(35, le32(0)), {}, "XLSB: unterminated extension block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, since the reader appends to it and the count is compared exactly.
    std::vector<std::string> warnings;
    auto types = record_types(c.part, warnings);
    if (c.error.empty()) {
      ASSERT_TRUE(types) << types.error().message;
      EXPECT_EQ(*types, c.types);
      EXPECT_EQ(warnings.size(), c.warnings);
    } else {
      // Reading error() from a result that holds a value is undefined, so the check has to be
      // fatal and come first.
      ASSERT_FALSE(types);
      EXPECT_EQ(types.error().message, c.error);
    }
  }
}

TEST(XlsbRecords, LargestSizeIsFourSevenBitGroups) {
  // Four size bytes of FF give 4 × 7 = 28 one bits, and 2^28 - 1 = 268,435,455. The payload really
  // is that long, because a shorter part would be refused as truncated, so this test needs over
  // 256 MiB of memory.
  std::string part = std::string("\x01\xFF\xFF\xFF\xFF", 5) + std::string(268'435'455, '\0');
  std::vector<std::string> warnings;
  XlsbRecordReader reader(part);
  auto record = reader.next_record(warnings);
  ASSERT_TRUE(record && *record);
  EXPECT_EQ((*record)->payload.size(), 268'435'455u);
}

TEST(XlsbRecords, NothingButBlocksAfterThePartEnd) {
  std::vector<std::string> warnings;
  // The first two entries pass and the third fails, which is what `i < 2` below relies on. Keep
  // the accepted ones in front when adding more.
  const std::string after[] = {"", nested(1), xlsb_record(5)};
  for (std::size_t i = 0; i < 3; ++i) {
    XlsbRecordReader reader(after[i]);
    auto end = reader.expect_part_end(false, warnings);
    EXPECT_EQ(end.has_value(), i < 2) << i;
    if (!end) {
      EXPECT_EQ(end.error().message, "XLSB: records after part end");
    }
  }
  // With the flag set the call fails even though no bytes are left, so the flag alone is enough to
  // refuse the end.
  XlsbRecordReader reader("");
  EXPECT_FALSE(reader.expect_part_end(true, warnings));
}

TEST(XlsbStrings, WideAndRichStrings) {
  // Writes the count in UTF-16 units, not characters, so a surrogate pair counts as 2. Unlike
  // xlsb_wstr it takes the units as they are, which allows sequences that are not valid text.
  auto utf16 = [](std::initializer_list<std::uint16_t> units) {
    std::string out = le32(static_cast<std::uint32_t>(units.size()));
    for (auto u : units) out += le16(u);
    return out;
  };
  {
    // The bytes of each cursor here sit in a named string that outlives it. A temporary would be
    // gone by the time of the read if the cursor only points at its input.
    const std::string cursor_bytes = le32(0);
    XlsbCursor cursor(cursor_bytes);
    auto text = cursor.read_wide_string(kXlsbCellTextUnits, false);
    ASSERT_TRUE(text && *text);
    // A length of zero is a string that is present and empty, which differs from the absent string
    // of the next block.
    EXPECT_EQ(**text, "");
  }
  {
    const std::string nullable_bytes = le32(0xFFFFFFFF);
    XlsbCursor nullable(nullable_bytes);
    // With the last argument true, a length of FFFFFFFF stands for no string at all: the read
    // succeeds and the inner value is empty.
    auto absent = nullable.read_wide_string(kXlsbRelIdUnits, true);
    ASSERT_TRUE(absent);
    EXPECT_FALSE(*absent);
    const std::string plain_bytes = le32(0xFFFFFFFF);
    XlsbCursor plain(plain_bytes);
    // The same four bytes with the argument false are an ordinary length of 4,294,967,295 units.
    // The limit is what refuses it, so the error is one of size and not of truncation, though no
    // text follows.
    auto refused = plain.read_wide_string(kXlsbCellTextUnits, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), XlsxError::too_large("XLSB string length exceeds its limit"));
    // 32 units is too long for a sheet name. All the text is there, so only the limit can refuse
    // it.
    const std::string long_name_bytes = xlsb_wstr(std::string(32, 'a'));
    XlsbCursor long_name(long_name_bytes);
    EXPECT_EQ(long_name.read_wide_string(kXlsbSheetNameUnits, false).error().kind, XlsxErrorKind::TooLarge);
  }
  {
    // D83D and DE00 combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes in
    // UTF-8.
    const std::string pair_bytes = utf16({0xD83D, 0xDE00});
    XlsbCursor pair(pair_bytes);
    EXPECT_EQ(**pair.read_wide_string(10, false), "\xF0\x9F\x98\x80");
    // The three ways to break a pair: a low half alone, a high half at the end of the string, and
    // a high half followed by an ordinary letter.
    for (const std::string& bad : {utf16({0xDE00}), utf16({0xD83D}), utf16({0xD83D, 0x41})}) {
      XlsbCursor cursor(bad);
      auto text = cursor.read_wide_string(10, false);
      ASSERT_FALSE(text);
      EXPECT_EQ(text.error().message, "XLSB: invalid UTF-16 string");
    }
  }
  {
    // Phonetic data ends the string's record, stray bytes and all; without it they are a fault.
    const std::string phonetic = byte(3) + xlsb_wstr("ab") + le32(1) + zeros(4) + xlsb_wstr("x") + le32(0) + zeros(5);
    XlsbCursor with(phonetic);
    EXPECT_EQ(*with.read_rich_string(), "ab");
    EXPECT_TRUE(with.expect_end());
    // The leading byte says what follows the text. In 3, bit 1 announces a count of formatting
    // runs of four bytes each, and bit 2 the phonetic part. With 0 the string ends at its last
    // unit, so the same five stray bytes are left over for expect_end to refuse.
    const std::string without_bytes = byte(0) + xlsb_wstr("ab") + zeros(5);
    XlsbCursor without(without_bytes);
    EXPECT_EQ(*without.read_rich_string(), "ab");
    EXPECT_EQ(without.expect_end().error().message, "XLSB: unexpected bytes after record payload");
  }
  {
    // The low half of the double comes first, so the exponent bits are in the second word:
    // 7FF80000 there makes a NaN.
    const std::string nan_bytes = le32(0) + le32(0x7FF80000);
    XlsbCursor nan(nan_bytes);
    EXPECT_EQ(nan.read_f64().error().message, "XLSB: nonfinite numeric value");
  }
}

// A workbook part in the same frame that xlsb_package writes, but with the sheet entries chosen by
// the test. This allows entries that match no worksheet part, or that have a null relationship.
std::string book_with(const std::string& sheet_entries) {
  return xlsb_record(131) + xlsb_record(143) + sheet_entries + xlsb_record(144) + xlsb_record(132);
}

TEST(XlsbPackage, MetadataIsReadStrictly) {
  const std::string data = xlsb_sheet(xlsb_row(0) + xlsb_cell(5, 0, le_f64(1)));
  const std::string ns = kXlsbContentTypesNs;
  // Spells the workbook's part name in another case and has no override for the worksheet, which
  // gets its type only from the default for "BIN". The import can succeed only if both names and
  // extensions are matched without regard to case.
  const std::string good_types = "<Types xmlns=\"" + ns +
                                 "\"><Default Extension=\"rels\" ContentType=\"x\"/><Default Extension=\"BIN\" "
                                 "ContentType=\"application/vnd.ms-excel.worksheet\"/><Override "
                                 "PartName=\"/XL/Workbook.BIN\" ContentType=\"application/vnd.ms-excel.main\"/></Types>";
  struct Case {
    const char* name;
    // Put in place of the built entry of that name, so the rest of the package stays intact and
    // the outcome depends on this entry alone.
    Entries replace;
    std::string error;  // empty: the package imports
  };
  // Relationship ids are compared exactly, unlike part names: rId1 and RID1 are two ids, while
  // rId1 twice is a fault even when both lead to the same target. The missing part is reported
  // through its content type, because the built types have an override for sheet1.bin and none for
  // nowhere.bin.
  const Case cases[] = {
      {"names in any case, a default by extension", {{"[Content_Types].xml", good_types}}, ""},
      {"comments and a line break around the root", {{"[Content_Types].xml", "<!-- a -->" + good_types + "\n<?pi x?>"}}, ""},
      {"doctype", {{"[Content_Types].xml", "<!DOCTYPE Types>" + good_types}},
       "XLSB: DOCTYPE in package metadata is unsupported"},
      {"root without its namespace", {{"[Content_Types].xml", "<Types/>"}}, "XLSB: invalid package metadata root"},
      {"root in lower case", {{"[Content_Types].xml", "<types xmlns=\"" + ns + "\"/>"}},
       "XLSB: invalid package metadata root"},
      {"letter after the root", {{"[Content_Types].xml", good_types + "x"}}, "XLSB: text outside package metadata"},
      {"no content types", {{"[Content_Types].xml", ""}}, "XLSB: incomplete package metadata"},
      {"duplicate ids",
       {{"xl/_rels/workbook.bin.rels", xlsb_rels_xml({{"rId1", "worksheet", "worksheets/sheet1.bin"},
                                                      {"rId1", "worksheet", "worksheets/sheet1.bin"}})}},
       "XLSB: duplicate relationship ID"},
      {"ids differing in case",
       {{"xl/_rels/workbook.bin.rels", xlsb_rels_xml({{"rId1", "worksheet", "worksheets/sheet1.bin"},
                                                      {"RID1", "worksheet", "worksheets/sheet1.bin"}})}},
       ""},
      {"missing part",
       {{"xl/_rels/workbook.bin.rels", xlsb_rels_xml({{"rId1", "worksheet", "worksheets/nowhere.bin"}})}},
       "XLSB: wrong or missing content type for xl/worksheets/nowhere.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_xlsb(xlsb_package({{"Data", data}}, nullptr, nullptr, c.replace));
    if (c.error.empty()) {
      ASSERT_TRUE(read) << read.error().message;
      // Looking at the cell shows that the worksheet was found through the changed metadata, and
      // not merely that no fault was raised.
      EXPECT_EQ(read->workbook.sheets[0]->cells.get(0, 0)->value, core::Value::number(1));
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.error);
    }
  }
}

TEST(XlsbPackage, ContentTypeOverridesAndTheMacroWorkbook) {
  // The body has to be well formed, as the result is dereferenced without a check.
  auto types = [](const std::string& body) {
    return *read_package_metadata("<Types xmlns=\"" + kXlsbContentTypesNs + "\">" + body + "</Types>", "Types",
                                  kXlsbContentTypesNs);
  };
  const auto macro = types("<Override PartName=\"/xl/workbook.bin\" "
                           "ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/>");
  // The match works one way only. A macro-enabled workbook is accepted where the plain type is
  // wanted, but the plain type is refused below where the macro type is asked for by name.
  EXPECT_TRUE(check_content_type(macro, "xl/workbook.bin", kXlsbWorkbookType));
  const auto plain = types("<Override PartName=\"/xl/workbook.bin\" ContentType=\"application/vnd.ms-excel.main\"/>");
  EXPECT_FALSE(check_content_type(plain, "xl/workbook.bin", "application/vnd.ms-excel.sheet.binary.macroEnabled.main"));
  // An override naming the part wins over every default, even without a type.
  const auto both = types("<Default Extension=\"bin\" ContentType=\"application/vnd.ms-excel.main\"/>"
                          "<Override PartName=\"/xl/workbook.bin\"/>");
  EXPECT_EQ(check_content_type(both, "xl/workbook.bin", kXlsbWorkbookType).error().message,
            "XLSB: wrong or missing content type for xl/workbook.bin");
}

TEST(XlsbPackage, DetectionNeedsOneBinaryMainDocument) {
  const std::string data = xlsb_sheet("");
  EXPECT_TRUE(package_is_xlsb(xlsb_package({{"Data", data}})));
  // Both relationships lead to the same valid part, so it is their number that rules the package
  // out.
  const std::string two_documents = xlsb_rels_xml({{"rId1", "officeDocument", "xl/workbook.bin"},
                                                   {"rId2", "officeDocument", "xl/workbook.bin"}});
  EXPECT_FALSE(package_is_xlsb(xlsb_package({{"Data", data}}, nullptr, nullptr, {{"_rels/.rels", two_documents}})));
  EXPECT_FALSE(package_is_xlsb(xlsb_package({{"Data", data}}, nullptr, nullptr, {{"[Content_Types].xml", "junk"}})));
  EXPECT_FALSE(package_is_xlsb(make_zip({{"xl/workbook.bin", "x"}})));
  // Detection answers with a plain false for input it can't read, be it junk metadata, missing
  // metadata or bytes that aren't a zip at all.
  EXPECT_FALSE(package_is_xlsb("not a zip"));
}

TEST(XlsbImport, CellValues) {
  const std::vector<std::string> strings = {"shared"};
  struct Case {
    const char* name;
    std::string record;
    core::Value value;
  };
  // The two low bits of an RK value say how to read it: bit 0 divides by 100 and bit 1 marks an
  // integer held in the upper 30 bits. 0x1EF is 495, both bits are set, 495 >> 2 = 123, and 123 /
  // 100 = 1.23. Without bit 1 the value is the top of a double: 3FF00000 is 1.0, and 3FF00001 is
  // 1.0 / 100 = 0.01. Records 8 to 11 hold a formula's saved result followed by its tokens.
  const Case cases[] = {
      {"RK integer over 100", xlsb_cell(2, 0, le32(0x000001EF)), core::Value::number(1.23)},
      {"RK double", xlsb_cell(2, 0, le32(0x3FF00000)), core::Value::number(1.0)},
      {"RK double over 100", xlsb_cell(2, 0, le32(0x3FF00001)), core::Value::number(0.01)},
      {"error", xlsb_cell(3, 0, byte(0x2B)), core::Value::error(core::CellError::GettingData)},
      {"logical", xlsb_cell(4, 0, byte(1)), core::Value::boolean(true)},
      {"real", xlsb_cell(5, 0, le_f64(-2.5)), core::Value::number(-2.5)},
      {"inline text", xlsb_cell(6, 0, xlsb_wstr("abc")), core::Value::text_from_str("abc")},
      {"shared text", xlsb_cell(7, 0, le32(0)), core::Value::text_from_str("shared")},
      {"formula text", xlsb_cell(8, 0, xlsb_wstr("f") + xlsb_formula_tail()), core::Value::text_from_str("f")},
      {"formula number", xlsb_cell(9, 0, le_f64(5) + xlsb_formula_tail()), core::Value::number(5)},
      {"formula logical", xlsb_cell(10, 0, byte(0) + xlsb_formula_tail()), core::Value::boolean(false)},
      {"formula error", xlsb_cell(11, 0, byte(0x07) + xlsb_formula_tail()), core::Value::error(core::CellError::Div0)},
      {"rich text", xlsb_cell(62, 0, byte(1) + xlsb_wstr("rt") + le32(1) + zeros(4)), core::Value::text_from_str("rt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shared strings go into every package, though only the "shared text" case refers to them.
    // Row 3 instead of row 0 shows that the row header sets the position.
    auto read = read_xlsb(xlsb_package({{"Data", xlsb_sheet(xlsb_row(3) + c.record)}}, &strings));
    ASSERT_TRUE(read) << read.error().message;
    const auto cell = read->workbook.sheets[0]->cells.get(3, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->value, c.value);
    // Holds for the formula records too: they come in as their saved results, with no formula
    // attached.
    EXPECT_FALSE(cell->formula);
  }
}

TEST(XlsbImport, WorksheetFaultsEndTheImport) {
  struct Case {
    const char* name;
    std::string part;
    std::string error;
  };
  // Most cases put their fault right after this valid header, so the row itself can't be what is
  // refused.
  const std::string row = xlsb_row(0);
  // Columns and rows must strictly rise, so an equal one is a fault as well, and a blank cell
  // takes up its column although it stores nothing. 16,384 is one past the last column, 16,383.
  // The NaN has a low word of 1: with 0 there the same high word would be infinity. The
  // repeated-text cases show that a text equal to the one before still has its column and its
  // trailing bytes checked.
  const Case cases[] = {
      {"unknown error byte", xlsb_sheet(row + xlsb_cell(3, 0, byte(0x01))), "XLSB: unknown cell error code"},
      {"same column twice", xlsb_sheet(row + xlsb_cell(5, 1, le_f64(1)) + xlsb_cell(5, 1, le_f64(2))),
       "XLSB: column is out of bounds or unordered"},
      {"blank then the same column", xlsb_sheet(row + xlsb_cell(1, 1) + xlsb_cell(5, 1, le_f64(2))),
       "XLSB: column is out of bounds or unordered"},
      {"column past the grid", xlsb_sheet(row + xlsb_cell(5, 16'384, le_f64(1))),
       "XLSB: column is out of bounds or unordered"},
      {"rows out of order", xlsb_sheet(xlsb_row(2) + xlsb_row(2)), "XLSB: row is out of bounds or unordered"},
      {"zero token length", xlsb_sheet(row + xlsb_cell(9, 0, le_f64(5) + xlsb_formula_tail(0))),
       "XLSB: invalid formula token length"},
      {"NaN", xlsb_sheet(row + xlsb_cell(5, 0, le32(1) + le32(0x7FF00000))), "XLSB: nonfinite numeric value"},
      {"RK infinity", xlsb_sheet(row + xlsb_cell(2, 0, le32(0x7FF00000))), "XLSB: nonfinite RK number"},
      {"RK with a trailing byte", xlsb_sheet(row + xlsb_cell(2, 0, le32(0x06) + byte(0))),
       "XLSB: unexpected bytes after record payload"},
      {"a repeated text with a trailing byte",
       xlsb_sheet(row + xlsb_cell(6, 0, xlsb_wstr("a")) + xlsb_cell(6, 1, xlsb_wstr("a") + byte(0))),
       "XLSB: unexpected bytes after record payload"},
      {"a repeated text a column back",
       xlsb_sheet(row + xlsb_cell(6, 2, xlsb_wstr("a")) + xlsb_cell(6, 1, xlsb_wstr("a"))),
       "XLSB: column is out of bounds or unordered"},
      {"a blank cut short", xlsb_sheet(row + xlsb_record(1, le32(0))), "XLSB: truncated record or string"},
      {"logical 2", xlsb_sheet(row + xlsb_cell(4, 0, byte(2))), "XLSB: invalid boolean value"},
      {"no shared strings", xlsb_sheet(row + xlsb_cell(7, 0, le32(0))), "XLSB: shared-string index is out of bounds"},
      {"cell before a row", xlsb_sheet(xlsb_cell(5, 0, le_f64(1))), "XLSB: cell before row header"},
      {"trailing bytes", xlsb_sheet(row + xlsb_cell(5, 0, le_f64(1) + byte(0))),
       "XLSB: unexpected bytes after record payload"},
      {"no sheet data", xlsb_record(129) + xlsb_record(130), "XLSB: incomplete worksheet data"},
      {"record after the end", xlsb_sheet("") + xlsb_record(5), "XLSB: records after part end"},
      {"payload on the end", xlsb_record(129) + xlsb_record(145) + xlsb_record(146) + xlsb_record(130, byte(0)),
       "XLSB: records after part end"},
      {"merge inside the data", xlsb_sheet(xlsb_record(176, le32(0) + le32(1) + le32(0) + le32(1))),
       "XLSB: merge inside worksheet data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_xlsb(xlsb_package({{"Data", c.part}}));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, c.error);
  }
}

// An inline text repeated down a column shares one value; a formula's text between the
// repeats is its own, and the text after it is the repeated one again.
TEST(XlsbImport, RepeatedInlineTextsKeepTheirOwnValues) {
  std::string data;
  // "=b" is a marker for this test, not cell text: the loop turns it into a formula record whose
  // saved result is "b".
  const char* const texts[] = {"a", "a", "=b", "a", "\xc3\xa9", "a", "a"};
  for (std::uint32_t row = 0; row < std::size(texts); ++row) {
    const std::string text = texts[row];
    data += xlsb_row(row);
    if (text == "=b") {
      data += xlsb_cell(8, 0, xlsb_wstr("b") + xlsb_formula_tail());
    } else if (text == "\xc3\xa9") {
      // xlsb_wstr would write the two UTF-8 bytes C3 and A9 as two separate units, so the single
      // unit E9 is written by hand with a count of 1.
      data += xlsb_cell(6, 0, le32(1) + le16(0xE9));  // one UTF-16 unit past ASCII
    } else {
      data += xlsb_cell(6, 0, xlsb_wstr(text));
    }
  }
  auto read = read_xlsb(xlsb_package({{"Data", xlsb_sheet(data)}}));
  ASSERT_TRUE(read) << read.error().message;
  const auto& cells = read->workbook.sheets[0]->cells;
  // Matches the list above except at row 2, where the formula's result stands without its marker.
  const char* const shown[] = {"a", "a", "b", "a", "\xc3\xa9", "a", "a"};
  for (std::uint32_t row = 0; row < std::size(shown); ++row)
    EXPECT_EQ(cells.value_at(row, 0), core::Value::text_from_str(shown[row])) << "row " << row;
}

TEST(XlsbImport, SheetsMergesAndNotices) {
  // The four numbers are first row, last row, first column, last column. The second range runs
  // from row 5 back to row 4 and is skipped with a notice. The third covers a single cell and is
  // kept.
  const std::string merges = xlsb_record(176, le32(0) + le32(1) + le32(0) + le32(2)) +
                             xlsb_record(176, le32(5) + le32(4) + le32(0) + le32(0)) +
                             xlsb_record(176, le32(7) + le32(7) + le32(3) + le32(3));
  const std::string data = xlsb_sheet(xlsb_row(0) + xlsb_cell(6, 0, xlsb_wstr("x")), merges);
  auto read = read_xlsb(xlsb_package({{"Hidden", xlsb_sheet(""), 1}, {"Shown", data}, {"Chart", "", 0, "chartsheet"}}));
  ASSERT_TRUE(read) << read.error().message;
  const model::Workbook& book = read->workbook;
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0]->visibility, model::Visibility::Hidden);
  // The first sheet is hidden, so the active one is the first that can be seen, at index 1.
  EXPECT_EQ(book.active_sheet, 1u);
  const std::vector<core::RangeRef> kept = {{{0, 0}, {1, 2}}, {{7, 3}, {7, 3}}};
  EXPECT_EQ(book.sheets[1]->merges, kept);
  // The first notice is copied from the result, so comparing the lists checks the number, the
  // order and the other two texts. Its own wording is checked only by the prefix below.
  const std::vector<std::string> notices = {
      read->warnings[0], "Invalid XLSB merged ranges were skipped.", "XLSB non-worksheet sheets were skipped."};
  EXPECT_TRUE(read->warnings[0].starts_with("XLSB data-only import: formulas become their saved results"));
  EXPECT_EQ(read->warnings, notices);

  // Skipping sheets is a notice only while a worksheet remains. With none left the import fails
  // instead of giving an empty workbook.
  auto charts_only = read_xlsb(xlsb_package({{"Chart", "", 0, "chartsheet"}, {"Macro", "", 0, "xlMacrosheet"}}));
  ASSERT_FALSE(charts_only);
  EXPECT_EQ(charts_only.error().message, "XLSB: no supported worksheets");
  // Sheet names that differ only in case count as the same name.
  auto twice = read_xlsb(xlsb_package({{"Data", xlsb_sheet("")}, {"DATA", xlsb_sheet("")}}));
  EXPECT_EQ(twice.error().message, "XLSB: That name is already taken. Try a different one.");
}

TEST(XlsbImport, WorkbookPartAndSharedStrings) {
  const std::string sheet = xlsb_sheet("");
  const std::string id = "rId1";
  // An entry with a null relationship and state 2, which is skipped with a notice. The same null
  // in an entry of state 0 ends the import, as `null_visible` shows further down.
  const std::string module = xlsb_sheet_entry(2, 2, nullptr, "Module");
  std::string book = book_with(xlsb_sheet_entry(0, 1, &id, "Data") + module);
  // Goes right behind the opening record, ahead of the sheet list. The 1 in its first four bytes
  // is what selects the 1904 date system.
  book.insert(xlsb_record(131).size(), xlsb_record(153, le32(1) + le32(0) + xlsb_wstr("")));
  auto read = read_xlsb(xlsb_package({{"Data", sheet}}, nullptr, &book));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->workbook.date_system, core::DateSystem::D1904);
  EXPECT_EQ(read->warnings.back(), "XLSB module sheets were skipped.");

  std::string entries;
  // All 1025 entries share the one relationship, so the package needs a single worksheet part to
  // go one past the limit of 1024.
  for (std::uint32_t i = 1; i <= 1025; ++i) entries += xlsb_sheet_entry(0, i, &id, "S" + std::to_string(i));
  const std::string too_many = book_with(entries);
  auto many = read_xlsb(xlsb_package({{"Data", sheet}}, nullptr, &too_many));
  EXPECT_EQ(many.error(), XlsxError::too_large("XLSB exceeds 1024 sheets"));
  const std::string null_visible = book_with(xlsb_sheet_entry(0, 1, nullptr, "Data"));
  EXPECT_EQ(read_xlsb(xlsb_package({{"Data", sheet}}, nullptr, &null_visible)).error().message,
            "XLSB: worksheet relationship is null");

  struct Case {
    const char* name;
    std::string part;
    XlsxError error;
  };
  const std::string item = xlsb_record(19, byte(0) + xlsb_wstr("a"));
  // The opening record holds the total count and then the unique count, and it is the unique one
  // that the items must match. Declaring 1,000,001 with no items gives the mismatch error, so a
  // count of that size isn't refused for itself. Three items against a declared two fail as too
  // many, and one against two fails as a mismatch.
  const Case cases[] = {
      {"unique above total", xlsb_record(159, le32(2) + le32(3)) + xlsb_record(160),
       XlsxError::too_large("invalid or oversized shared-string count")},
      {"more declared than the part holds", xlsb_record(159, le32(2'000'000) + le32(1'000'001)) + xlsb_record(160),
       xlsb_error("shared-string count does not match records")},
      {"an item too many", xlsb_record(159, le32(2) + le32(2)) + item + item + item + xlsb_record(160),
       xlsb_error("too many shared-string items")},
      {"an item short", xlsb_record(159, le32(2) + le32(2)) + item + xlsb_record(160),
       xlsb_error("shared-string count does not match records")},
      {"another record", xlsb_record(159, le32(1) + le32(1)) + xlsb_record(5) + xlsb_record(160),
       xlsb_error("unexpected shared-string record")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> warnings;
    auto strings = read_xlsb_shared_strings(c.part, warnings);
    ASSERT_FALSE(strings);
    EXPECT_EQ(strings.error(), c.error);
  }
  std::vector<std::string> warnings;
  // The block between the two items adds a notice but isn't counted as an item, so the declared
  // count of 2 still holds.
  auto both = read_xlsb_shared_strings(xlsb_record(159, le32(2) + le32(2)) + item + nested(1) + item + xlsb_record(160),
                                       warnings);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->size(), 2u);
  EXPECT_EQ(warnings.size(), 1u);
}

// The cells are bounded by the bytes of their parts, as for .xlsx: a whole column opens, and
// so do more than a million cells over two sheets.
// A long run of rows is read in pieces on several threads, cut at rows that begin a band of
// the store: whatever a piece meets, the sheet or the fault read is the one a single pass reads.
TEST(XlsbImport, PiecesReadAsOnePass) {
  const std::vector<core::Value> strings = {core::Value::text_from_str("shared")};
  // Rows of varied cells, about 2.5 MB; `at` rows get `odd` in place of their last cell.
  const auto sheet = [](std::uint32_t rows, const std::vector<std::pair<std::uint32_t, std::string>>& odd,
                        const std::string& after_data = {}) {
    std::string data;
    for (std::uint32_t row = 0; row < rows; ++row) {
      data += xlsb_row(row);
      // `row << 2 | 2` is an RK integer: row 5 gives 22, whose bit 1 marks an integer and whose
      // upper bits give 5 back.
      data += xlsb_cell(2, 0, le32(row << 2 | 2)) + xlsb_cell(5, 1, le_f64(row + 0.5)) + xlsb_cell(7, 2, le32(0));
      data += xlsb_cell(6, 3, xlsb_wstr("inline " + std::to_string(row % 7))) + xlsb_cell(1, 4);
      data += xlsb_cell(9, 5, le_f64(row * 2.0) + xlsb_formula_tail()) + xlsb_cell(4, 6, byte(row & 1));
      std::string last = xlsb_cell(3, 7, byte(0x07));
      // The replacement is inserted as raw bytes, so it may be several records or something that
      // isn't a cell. If a row is listed twice, the later entry wins.
      for (const auto& [at, record] : odd)
        if (at == row) last = record;
      data += last;
    }
    return xlsb_sheet(data, after_data);
  };
  // Boils a reading down to one string, so that a fault and a sheet can be compared in the same
  // way whatever the number of threads.
  const auto outcome = [&](const std::string& part, unsigned threads) {
    std::vector<std::string> warnings;
    auto read = read_xlsb_worksheet(part, "Data", strings, warnings, threads);
    if (!read) return "fault: " + read.error().message;
    // Every cell, merge and notice, told by a digest of their dump so that a difference stays short.
    std::string dump;
    // The quote before a text keeps it apart from a number that displays the same, so a cell read
    // with the wrong type changes the digest.
    for (const auto& [row, col, cell] : read->cells.iter())
      dump += std::to_string(row) + "," + std::to_string(col) + (cell.value.is_text() ? " '" : " ") + cell.value.to_display_text() + "\n";
    for (const core::RangeRef& merge : read->merges) dump += merge.to_a1() + "\n";
    for (const std::string& warning : warnings) dump += warning + "\n";
    return std::to_string(read->cells.size()) + " cells, " + std::to_string(read->merges.size()) + " merges, digest " +
           std::to_string(std::hash<std::string>{}(dump));
  };
  constexpr std::uint32_t kRows = 20'000;
  const std::string merge = xlsb_record(176, le32(0) + le32(1) + le32(0) + le32(1));
  struct Case {
    const char* name;
    std::string part;
  };
  std::vector<std::pair<std::uint32_t, std::string>> long_texts;  // records whose size takes two bytes
  // Every 97th row from row 3 on. The payload is 8 + 4 + 200 = 212 bytes, more than the 127 that
  // one size byte can hold.
  for (std::uint32_t row = 3; row < kRows; row += 97) long_texts.emplace_back(row, xlsb_cell(6, 7, xlsb_wstr(std::string(100, 'x'))));
  // The odd rows lie deep in the part, away from its start. The cell at row 9,001 repeats column
  // 6, already taken by the logical before it. The block at row 10,000 is followed by the usual
  // last cell, so only the notice differs from an intact sheet. The last case has no closing
  // records and stops in the middle of a record.
  const Case cases[] = {
      {"intact, merges after the data", sheet(kRows, {}, merge)},
      {"long texts among the cells", sheet(kRows, long_texts)},
      {"a bad cell in a late piece", sheet(kRows, {{17'000, xlsb_cell(3, 7, byte(0x01))}})},
      {"a cell in the same column twice", sheet(kRows, {{9'001, xlsb_cell(5, 6, le_f64(1))}})},
      {"an extension block midway", sheet(kRows, {{10'000, nested(2) + xlsb_cell(3, 7, byte(0x07))}})},
      {"a merge inside the data", sheet(kRows, {{12'345, merge}})},
      {"a cut off record", sheet(kRows, {}).substr(0, 1'700'000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reading on one thread sets the expected outcome, so the cases don't spell out their
    // faults.
    const std::string one_pass = outcome(c.part, 1);
    EXPECT_EQ(outcome(c.part, 4), one_pass);
  }
  // Rows out of order where a piece may begin: a band's first row after a later one, at
  // every band start. Rows are long, so that a piece holds only a few bands.
  std::string rows;
  // 100 cells of 18 bytes make a row about 1.8 kB long, or about 116 kB for a band of 64 rows.
  // Dividing by 128 keeps each value exact in binary.
  for (std::uint32_t row = 0; row < 700; ++row) {
    rows += xlsb_row(row);
    for (std::uint32_t col = 0; col < 100; ++col) rows += xlsb_cell(5, col, le_f64(row + col / 128.0));
  }
  // Runs through the band starts 64, 128 and so on up to 640.
  for (std::uint32_t band_row = 64; band_row < 700; band_row += 64) {
    SCOPED_TRACE(band_row);
    std::string swapped = rows;
    const std::string before = xlsb_row(band_row - 1), later = xlsb_row(band_row + 1);
    const std::size_t at = swapped.find(before);
    ASSERT_NE(at, std::string::npos);
    // Both headers have the same length, so nothing behind them moves. For band 64 the rows then
    // read 62, 65, 64: the 65 is still in order, and the fault appears only at the band's first
    // row. A piece that starts there has to be checked against the row before it.
    swapped.replace(at, later.size(), later);  // the row before the band's first says a later row
    const std::string part = xlsb_sheet(swapped);
    // The fault is written out here, as comparing the two outcomes alone wouldn't show that the
    // changed row is refused.
    EXPECT_EQ(outcome(part, 4), "fault: XLSB: row is out of bounds or unordered");
    EXPECT_EQ(outcome(part, 1), "fault: XLSB: row is out of bounds or unordered");
  }
}

TEST(XlsbImport, MillionsOfCellsOpenAsFromXlsx) {
  auto sheet_of = [](std::uint32_t cells) {
    std::string data;
    for (std::uint32_t row = 0; row < cells / 10 + 1; ++row) {
      // The loop bound allows one row more than a multiple of ten needs. For 600,000 cells row
      // 60,000 would hold no values, so it is left out. For 400,001 cells row 40,000 is written
      // with a single cell.
      if (row * 10 >= cells) break;
      data += xlsb_row(row);
      for (std::uint32_t col = 0; col < 10 && row * 10 + col < cells; ++col) data += xlsb_cell(2, col, le32(0x06));
      data += xlsb_cell(1, 10);  // blank records count for nothing
    }
    return xlsb_sheet(data);
  };
  // 600,000 + 400,001 makes 1,000,001 cells, just past a million over the two sheets and well
  // below it in each.
  auto both = read_xlsb(xlsb_package({{"A", sheet_of(600'000)}, {"B", sheet_of(400'001)}}));
  ASSERT_TRUE(both) << both.error().message;
  EXPECT_EQ(both->workbook.sheets[1]->cells.size(), 400'001u);
  std::string column;
  // 1,048,576 rows is the full height of the grid, so the last cell sits at row 1,048,575. The RK
  // value 0x06 is the integer 1, as 6 >> 2 = 1.
  for (std::uint32_t row = 0; row < 1'048'576; ++row) column += xlsb_row(row) + xlsb_cell(2, 0, le32(0x06));
  auto whole = read_xlsb(xlsb_package({{"A", xlsb_sheet(column)}}));
  ASSERT_TRUE(whole) << whole.error().message;
  EXPECT_EQ(whole->workbook.sheets[0]->cells.size(), 1'048'576u);
  EXPECT_EQ(whole->workbook.sheets[0]->cells.get(1'048'575, 0)->value, core::Value::number(1));
}

// A large worksheet part is inflated into a buffer mapped ahead on the pool: whatever its
// entry says, what it reads (or the fault it names) is what the whole read of one thread gives.
TEST(XlsbImport, LargeSheetPartsReadAsAWholeRead) {
  std::string data, late_fault;
  for (std::uint32_t row = 0; row < 300'000; ++row) {
    const std::string cells = xlsb_row(row) + xlsb_cell(5, 0, le_f64(row + 0.5)) + xlsb_cell(6, 1, xlsb_wstr(row % 3 ? "x" : "y"));
    data += cells;
    // Row 250,000 holds a real number with four of its eight bytes. The rows before it are the
    // same as in `data`, and the later ones follow it unchanged.
    late_fault += row == 250'000 ? xlsb_row(row) + xlsb_cell(5, 0, le32(1)) : cells;
  }
  const std::string part = xlsb_sheet(data);
  // More than a mebibyte of records nothing reads before the sheet data.
  std::string head;
  while (head.size() < (std::size_t{3} << 19)) head += xlsb_record(400, std::string(1000, 'h'));
  // Stops the test if the rows are ever cut down so far that the part is no longer a large one. As
  // built, a row takes 53 bytes, which makes almost 16 MB in all.
  ASSERT_GT(part.size(), std::size_t{8} << 20);
  const std::string intact = xlsb_package({{"Data", part}});
  // The position of the sheet in the package: xlsb_package writes the content types, the root
  // relationships, the workbook and its relationships first, as entries 0 to 3. It has to change
  // if entries are added before the sheets.
  const std::size_t sheet_entry = 4;
  const auto declaring = [&](std::uint32_t size) {
    std::string zip = intact;
    declare_size(zip, sheet_entry, size);
    return zip;
  };
  // Takes the file by value, so the callers' packages stay as they are and the change can be put
  // on top of a false size.
  const auto wrong_crc = [&](std::string zip) {
    const std::size_t central = central_record(zip, sheet_entry);
    // A zip file stores the CRC twice, at offset 16 of the central record and at offset 14 of the
    // local header. Both get the same wrong value, so they agree with each other and only the data
    // contradicts them.
    put32_at(zip, central + 16, 0x12345678);
    // The central record keeps the position of the local header at offset 42, in four bytes with
    // the lowest first. The casts to an unsigned byte stop a value of 0x80 or more from being
    // extended with sign bits.
    const std::uint32_t local = static_cast<std::uint8_t>(zip[central + 42]) |
                                static_cast<std::uint8_t>(zip[central + 43]) << 8 |
                                static_cast<std::uint8_t>(zip[central + 44]) << 16 |
                                static_cast<std::uint32_t>(static_cast<std::uint8_t>(zip[central + 45])) << 24;
    put32_at(zip, local + 14, 0x12345678);
    return zip;
  };
  const std::string bad_crc = wrong_crc(intact);
  const std::string late_fault_zip = xlsb_package({{"Data", xlsb_sheet(late_fault)}});
  const auto outcome = [](const std::string& file, unsigned threads) {
    core::set_work_threads(threads);
    auto read = read_xlsb(file);
    // The thread count is shared by the whole process, so it is set back before either return.
    // Otherwise the last count would carry over into later tests.
    core::set_work_threads(0);
    if (!read) return "fault: " + read.error().message;
    const model::Sheet& sheet = *read->workbook.sheets[0];
    return std::to_string(sheet.cells.size()) + " cells, last " + sheet.cells.value_at(299'999, 0).to_display_text() +
           " " + sheet.cells.value_at(299'999, 1).to_display_text();
  };
  struct Case {
    const char* name;
    std::string file;
  };
  // The false sizes are off by 100,000 bytes in each direction, with the data itself unchanged.
  // Two cases combine faults, to show that the number of threads doesn't decide which one is
  // named. In the long head the sheet data begins only after 1.5 MiB of other records.
  const Case cases[] = {
      {"intact", intact},
      {"declaring less than it holds", declaring(static_cast<std::uint32_t>(part.size() - 100'000))},
      {"declaring more than it holds", declaring(static_cast<std::uint32_t>(part.size() + 100'000))},
      {"a wrong CRC", bad_crc},
      {"a wrong CRC declaring more than it holds", wrong_crc(declaring(static_cast<std::uint32_t>(part.size() + 100'000)))},
      {"a fault in a late row", late_fault_zip},
      {"a fault in a late row and a wrong CRC", wrong_crc(late_fault_zip)},
      {"a long head", xlsb_package({{"Data", xlsb_record(129) + head + xlsb_record(145) + data + xlsb_record(146) +
                                                 xlsb_record(130)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(c.file, 4), outcome(c.file, 1));
  }
  // 300,000 rows of two cells make 600,000. The last row is 299,999, whose remainder by 3 is 2, so
  // its text is "x" and not "y".
  EXPECT_EQ(outcome(intact, 4), "600000 cells, last 299999.5 x");
  // The package's fault is named before the sheet's, however the part was checked.
  EXPECT_EQ(outcome(bad_crc, 4), "fault: xl/worksheets/sheet1.bin: CRC mismatch");
  // This file also has the cut-off number in row 250,000, which would be the fault named if its
  // CRC were right.
  EXPECT_EQ(outcome(wrong_crc(late_fault_zip), 4), "fault: xl/worksheets/sheet1.bin: CRC mismatch");
}

}  // namespace
}  // namespace tabulon::xlsx
