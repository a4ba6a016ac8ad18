// The format layer: extensions, delimited text out and in, the password flow with a fake
// decryptor, the formats whose readers are not built.
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "cmd/file/file_format.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/style_table.hpp"
#include "tabulon/xlsx/zip_writer.hpp"

namespace tabulon::engine {
namespace {

std::string csv_of(const model::Workbook& workbook, std::uint8_t delimiter = ',') {
  auto text = write_delimited_text(*workbook.sheets[0], delimiter, kDelimitedTextLimit, workbook);
  EXPECT_TRUE(text.has_value()) << text.error().display();
  return text ? *text : std::string();
}

TEST(FileFormatFromPath, ExtensionOfTheFileNameOnly) {
  const std::pair<const char*, std::optional<FileFormat>> cases[] = {
      {"Report.XLSM", FileFormat::Xlsx}, {"Data.TXT", FileFormat::Tsv},   {"archive.tar.csv", FileFormat::Csv},
      {"dir.csv/.csv", std::nullopt},    {"csv", std::nullopt},           {"file.", std::nullopt},
      {"a/b.qxjson", FileFormat::Json},  {"page.htm", FileFormat::Html},  {"old.xlt", FileFormat::Xls},
      {"x.ods", FileFormat::Ods},        {"x.xlsb", FileFormat::Xlsb},    {"x.pdf", std::nullopt},
  };
  for (const auto& [path, format] : cases) EXPECT_EQ(file_format_from_path(path), format) << path;
}

TEST(WorkbookBytes, RefusalsAndUnknownFormatsNameThemselves) {
  const model::Workbook workbook;
  const std::pair<const char*, const char*> cases[] = {
      {"dir/x.pdf", "x.pdf: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."},
      {"x.xls", "Legacy 97-2003 (.xls) files can't be written. Save as .xlsx or another supported export format."},
      {"x.xlsb", "XLSB files can't be written. Save as .xlsx or another supported export format."},
      {"x.ods", "ODS files can't be written. Save as .xlsx or another supported export format."},
  };
  for (const auto& [path, message] : cases) {
    const auto bytes = workbook_bytes_for_path(workbook, path);
    ASSERT_FALSE(bytes) << path;
    EXPECT_EQ(bytes.error().text(), message);
  }
  EXPECT_EQ(workbook_bytes_for_path(workbook, "empty.csv")->bytes, "");
}

TEST(DelimitedText, FieldsQuotingAndNumbers) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  // C5:D7 only: the used range starts there.
  sheet.put_value(4, 2, core::Value::number(0.1 + 0.2));
  sheet.put_value(4, 3, core::Value::text_from_str("a,b"));
  sheet.put_value(5, 2, core::Value::text_from_str("say \"hi\"\nthere"));
  sheet.put_value(5, 3, core::Value::number(1e21));
  sheet.put_value(6, 2, core::Value::number(-0.0));
  sheet.put_value(6, 3, core::Value::text_from_str("=1+1\ttab"));
  EXPECT_EQ(csv_of(workbook),
            "0.30000000000000004,\"a,b\"\r\n"
            "\"say \"\"hi\"\"\nthere\",1000000000000000000000\r\n"
            "-0,=1+1\ttab\r\n");
  EXPECT_EQ(csv_of(workbook, '\t'),
            "0.30000000000000004\ta,b\r\n"
            "\"say \"\"hi\"\"\nthere\"\t1000000000000000000000\r\n"
            "-0\t\"=1+1\ttab\"\r\n");
}

TEST(DelimitedText, FormattedNumbersUseTheirDisplayText) {
  model::Workbook workbook;
  model::Style two_places = workbook.styles.get(0);
  two_places.num_fmt = model::make_format_code("0.00");
  const std::uint32_t style = workbook.styles.intern(two_places);
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.put_value(0, 0, core::Value::number(3.14159));
  sheet.set_style_at(0, 0, style);
  sheet.put_value(0, 1, core::Value::number(3.14159));
  sheet.put_value(0, 2, core::Value::number(1e-7));
  EXPECT_EQ(csv_of(workbook), "3.14,3.14159,0.0000001\r\n");
}

// A text shows as itself under the General format only: a format with a text section, or one
// whose name merely differs in case, is the cell's shown text all the same. Each format's
// line holds the texts "plain" and "a,b".
TEST(DelimitedText, TextsShowUnderTheirFormat) {
  const std::map<std::string_view, std::string_view> lines = {
      {"General", "plain,\"a,b\"\r\n"},
      {"GENERAL", "plain,\"a,b\"\r\n"},
      {"@", "plain,\"a,b\"\r\n"},
      {"0;0;0;\"<\"@\">\"", "<plain>,\"<a,b>\"\r\n"},
      {"0;0;0;@\", kept\"", "\"plain, kept\",\"a,b, kept\"\r\n"},
  };
  for (const auto& [code, line] : lines) {
    SCOPED_TRACE(code);
    model::Workbook workbook;
    model::Style style = workbook.styles.get(0);
    style.num_fmt = model::make_format_code(code);
    const std::uint32_t index = workbook.styles.intern(style);
    model::Sheet& sheet = *workbook.sheet_mut(0);
    for (const std::uint32_t col : {0u, 1u}) {
      sheet.put_value(0, col, core::Value::text_from_str(col == 0 ? "plain" : "a,b"));
      sheet.set_style_at(0, col, index);
    }
    EXPECT_EQ(csv_of(workbook), line);
  }
}

// Every finite number has its whole decimal text, the largest and the smallest too.
TEST(DelimitedText, VeryLargeAndSmallNumbersKeepTheirDigits) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.put_value(0, 0, core::Value::number(9.99999999999999e307));
  sheet.put_value(0, 1, core::Value::number(-4.9406564584124654e-324));
  const std::string csv = csv_of(workbook);
  const std::size_t comma = csv.find(',');
  ASSERT_NE(comma, std::string::npos);
  EXPECT_EQ(std::stod(csv.substr(0, comma)), 9.99999999999999e307);
  EXPECT_EQ(csv.substr(0, 16), "9999999999999990");
  EXPECT_TRUE(csv.substr(comma + 1).starts_with("-0.000")) << csv.substr(comma + 1, 20);
  EXPECT_TRUE(csv.ends_with("0005\r\n")) << csv;
  EXPECT_EQ(csv.find('\0'), std::string::npos);
}

// The text written a band column at a time is each position's shown text, joined: across
// band edges, past empty bands, with styles, formula results (one not yet calculated),
// style-only cells, row and column styles, and spilled values.
TEST(DelimitedText, EveryPositionShowsItsCellText) {
  model::Workbook workbook;
  model::Style two_places = workbook.styles.get(0);
  two_places.num_fmt = model::make_format_code("0.00");
  const std::uint32_t fixed = workbook.styles.intern(two_places);
  model::Style percent = workbook.styles.get(0);
  percent.num_fmt = model::make_format_code("0%");
  const std::uint32_t pct = workbook.styles.intern(percent);
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.cols[4].style = fixed;  // E: a column style does not reach stored cells with style 0
  for (std::uint32_t row = 60; row < 140; row += 3) {
    sheet.put_value(row, 1, core::Value::number(row + 0.125));
    sheet.put_value(row + 1, 3, core::Value::text_from_str(row % 2 ? "odd, row" : "even \"row\""));
    if (row % 9 == 0) sheet.set_style_at(row, 1, row % 2 ? fixed : pct);
  }
  sheet.put_value(70, 4, core::Value::number(2.5));
  sheet.set_style_at(71, 4, pct);  // a style alone shows nothing
  model::Cell sum = model::Cell::from_formula(model::Formula::parse("=B61*2"));
  sum.value = core::Value::number(121.25);
  sheet.set_cell(61, 2, sum);
  sheet.set_cell(62, 2, model::Cell::from_formula(model::Formula::parse("=1/0")));  // not calculated
  sheet.put_value(62, 5, core::Value::boolean(true));
  sheet.put_value(63, 5, core::Value::error(core::CellError::Div0));
  sheet.put_value(300, 1, core::Value::number(-7));  // after three empty bands

  const auto shown = [&] {
    const core::RangeRef used = *sheet.used_range();
    std::string text;
    for (std::uint32_t row = used.start.row; row <= used.end.row; ++row) {
      for (std::uint32_t col = used.start.col; col <= used.end.col; ++col) {
        if (col != used.start.col) text += ',';
        std::string field = display::cell_text(workbook, sheet, row, col);
        if (field.find_first_of(",\"") != std::string::npos) {
          std::string quoted = "\"";
          for (const char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
          field = quoted + "\"";
        }
        text += field;
      }
      text += "\r\n";
    }
    return text;
  };
  const std::string csv = csv_of(workbook);
  EXPECT_EQ(csv, shown());
  EXPECT_TRUE(csv.starts_with("60.125,,,,\r\n,121.25,\"even \"\"row\"\"\",,\r\n")) << csv.substr(0, 60);
  EXPECT_NE(csv.find(",,TRUE\r\n"), std::string::npos);

  sheet.spill_areas[{0, 1}] = *core::RangeRef::parse_a1("B1:B2");
  sheet.spilled_values[{1, 1}] = core::Value::number(4);
  const std::string spilled = csv_of(workbook);
  EXPECT_TRUE(spilled.starts_with(",,,,\r\n4,,,,\r\n")) << spilled.substr(0, 40);
  EXPECT_EQ(spilled, shown());
}

// A long sheet is written in runs of bands side by side: joined, the text is the one a cell by
// cell reading gives (first row inside a band, empty bands, rows without the last columns), and
// past the limit it still stops at the row that crossed it.
TEST(DelimitedText, LongSheetsWrittenInPiecesReadAsOneText) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  constexpr std::uint32_t kFirst = 37, kLast = 70'000;
  for (std::uint32_t row = kFirst; row <= kLast; ++row) {
    if (row / 64 % 97 == 5) continue;  // whole bands left empty
    if (row % 3 != 0) sheet.put_value(row, 1, core::Value::number(row * 0.5));
    if (row % 5 == 0) sheet.put_value(row, 3, core::Value::text_from_str(row % 2 ? "a,b" : "t"));
  }
  sheet.put_value(kLast, 4, core::Value::number(-1));
  std::string expected;
  for (std::uint32_t row = kFirst; row <= kLast; ++row) {
    for (std::uint32_t col = 1; col <= 4; ++col) {
      if (col != 1) expected += ',';
      std::string field = display::cell_text(workbook, sheet, row, col);
      expected += field.find(',') != std::string::npos ? "\"" + field + "\"" : field;
    }
    expected += "\r\n";
  }
  const auto text = write_delimited_text(sheet, ',', kDelimitedTextLimit, workbook);
  ASSERT_TRUE(text);
  EXPECT_TRUE(*text == expected);
  const auto stopped = write_delimited_text(sheet, ',', expected.size() - 1, workbook);
  ASSERT_FALSE(stopped);
  EXPECT_NE(stopped.error().message.find("(stopped at row " + std::to_string(kLast + 1) + ")"), std::string::npos)
      << stopped.error().message;
}

// A long sheet's text is handed on in order as its runs are written: joined, it is the whole
// text; past the limit it is refused as a whole text is, having handed on only what came
// before; a refusal to take a piece stops it.
TEST(DelimitedText, LongSheetsAreHandedOnInOrder) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  constexpr std::uint32_t kLast = 80'000;
  for (std::uint32_t row = 3; row <= kLast; ++row) {
    if (row / 64 % 89 == 7) continue;  // whole bands left empty
    sheet.put_value(row, 0, core::Value::number(row * 0.25));
    if (row % 4 == 0) sheet.put_value(row, 2, core::Value::text_from_str(row % 8 ? "x,y" : "z"));
  }
  const auto whole = write_delimited_text(sheet, ';', kDelimitedTextLimit, workbook);
  ASSERT_TRUE(whole);
  struct Case {
    std::string_view name;
    std::uint64_t limit;
    std::size_t refuse_at;  // the piece `take` refuses
  };
  const Case cases[] = {
      {"all", kDelimitedTextLimit, SIZE_MAX},
      {"past the limit", whole->size() - 1, SIZE_MAX},
      {"refused", kDelimitedTextLimit, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string taken;
    std::size_t pieces = 0;
    const auto handed = write_delimited_in_order(sheet, ';', c.limit, workbook, [&](std::string_view piece) {
      if (pieces++ == c.refuse_at) return false;
      taken += piece;
      return true;
    });
    EXPECT_TRUE(whole->starts_with(taken));
    if (c.limit < whole->size()) {
      ASSERT_FALSE(handed);
      EXPECT_NE(handed.error().message.find("(stopped at row " + std::to_string(kLast + 1) + ")"), std::string::npos)
          << handed.error().message;
      EXPECT_LE(taken.size(), c.limit);
    } else {
      ASSERT_TRUE(handed);
      EXPECT_EQ(*handed, c.refuse_at == SIZE_MAX);
      if (c.refuse_at == SIZE_MAX) EXPECT_TRUE(taken == *whole);
      else EXPECT_TRUE(taken.empty());
    }
  }
}

TEST(DelimitedText, OversizedSheetsFailAtTheEstimate) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.put_value(0, 0, core::Value::number(1));
  sheet.put_value(1'048'575, 599, core::Value::number(1));
  for (const std::uint8_t delimiter : {std::uint8_t{','}, std::uint8_t{'\t'}}) {
    const auto text = sheet_delimited_text(workbook, sheet, delimiter);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().text(),
              "the file is too large: the CSV would be at least 601 MiB (1048576 rows by 600 columns), over the "
              "limit of 512 MiB; export a smaller range");
  }
  // Past the limit while writing: stopped at the row that crossed it.
  model::Workbook small;
  small.sheet_mut(0)->put_value(0, 0, core::Value::text_from_str(std::string(40, 'x')));
  small.sheet_mut(0)->put_value(1, 0, core::Value::text_from_str(std::string(40, 'x')));
  const auto stopped = write_delimited_text(*small.sheets[0], ',', 50, small);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().message, "the CSV would be more than 0 MiB (stopped at row 2), over the limit of 0 MiB; "
                                     "export a smaller range");
}

struct Imported {
  model::Workbook workbook;
  std::uint32_t delimiter;
};

Imported import(std::string_view bytes, std::uint8_t delimiter = 0) {
  auto result = import_csv(bytes, CsvImportOptions{0, 1, delimiter, 0});
  EXPECT_TRUE(result.has_value()) << result.error().display();
  return {std::move(result->workbook), result->delimiter};
}

TEST(CsvImport, SplitsQuotesLineEndsAndTypes) {
  const auto [wb, delimiter] = import("a,\"b,\"\"c\"\"\",3\r\n\r\n\"multi\nline\"x,TRUE,50%\rlast");
  const model::Sheet& sheet = *wb.sheets[0];
  EXPECT_EQ(delimiter, U',');
  EXPECT_EQ(sheet.value_at(0, 0).as_text(), "a");
  EXPECT_EQ(sheet.value_at(0, 1).as_text(), "b,\"c\"");
  EXPECT_EQ(sheet.value_at(0, 2).as_number(), 3);
  EXPECT_TRUE(sheet.value_at(1, 0).is_empty());  // the empty line keeps its row
  EXPECT_EQ(sheet.value_at(2, 0).as_text(), "multi\nlinex");
  EXPECT_TRUE(sheet.value_at(2, 1).is_bool());
  EXPECT_EQ(sheet.value_at(2, 2).as_number(), 0.5);
  EXPECT_EQ(wb.styles.get(sheet.cells.get(2, 2)->style).number_format(), "0%");
  EXPECT_EQ(sheet.value_at(3, 0).as_text(), "last");
  EXPECT_EQ(sheet.used_range()->end.row, 3u);
  EXPECT_EQ(wb.csv_delimiter, std::optional<std::uint8_t>(','));
}

TEST(CsvImport, DetectsTheDelimiterAndDecodesEncodings) {
  const std::pair<const char*, char32_t> delimiters[] = {
      {"a;b;c\n1;2;3\n", U';'}, {"a\tb\n1\t2", U'\t'}, {"x\ny\n", U','}, {"\"a;b\",c\n\"d;e\",f", U','},
      {"a,b;c;d\ne,f;g;h", U';'},
  };
  for (const auto& [text, expected] : delimiters) EXPECT_EQ(import(text).delimiter, expected) << text;

  const std::pair<std::string, std::string> encodings[] = {
      {"\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xC3\xA9"},
      {std::string("\xFF\xFE" "c\0\xE9\0", 6), "c\xC3\xA9"},
      {std::string("\xFE\xFF\0c\0\xE9", 6), "c\xC3\xA9"},
      {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},  // not UTF-8: windows-1252
      // UTF-16 without a byte order mark, told by its zero bytes.
      {std::string("c\0a\0f\0\xE9\0,\0x\0", 12), "caf\xC3\xA9"},
      {std::string("\0c\0a\0f\0\xE9\0,\0x", 12), "caf\xC3\xA9"},
  };
  for (const auto& [bytes, text] : encodings) EXPECT_EQ(import(bytes).workbook.sheets[0]->value_at(0, 0).as_text(), text);
}

TEST(CsvImport, RefusesQuoteEqualToDelimiterAndDropsPastTheGrid) {
  const auto refused = import_csv("a\"b", CsvImportOptions{0, 1, '"', 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "the file is not a valid spreadsheet: the delimiter and quote character must differ");

  std::string wide(16'385, ',');
  wide += "\n";
  auto result = import_csv("x" + wide, CsvImportOptions{});
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->fields_dropped);
  EXPECT_FALSE(result->rows_dropped);

  // Past the last column nothing is kept, however long the line: a field of 40,000
  // characters there neither lands in a cell nor counts as a cut text.
  auto past = import_csv("x" + wide + std::string(16'390, ',') + std::string(40'000, 'y') + "\n2",
                         CsvImportOptions{});
  ASSERT_TRUE(past);
  EXPECT_TRUE(past->fields_dropped);
  EXPECT_FALSE(past->texts_cut);
  EXPECT_EQ(past->workbook.sheets[0]->used_range()->end.col, 0u);
  EXPECT_EQ(past->workbook.sheets[0]->value_at(2, 0).as_number(), 2);

  // Empty lines keep their rows, so a line feed per row reaches the last one cheaply.
  auto tall = import_csv(std::string(1'048'575, '\n') + "last\ndropped\n", CsvImportOptions{});
  ASSERT_TRUE(tall);
  EXPECT_TRUE(tall->rows_dropped);
  EXPECT_EQ(tall->workbook.sheets[0]->value_at(1'048'575, 0).as_text(), "last");
}

// A text read from a file is held to a cell's 32,767 characters (counted as characters, so
// a multi-byte character is never split), quoted or not, and the import says so.
TEST(CsvImport, CutsTextsLongerThanACellHolds) {
  const std::string e_acute = "\xC3\xA9";
  std::string long_text;
  for (int i = 0; i < 32'770; ++i) long_text += e_acute;
  std::string kept;
  for (int i = 0; i < 32'767; ++i) kept += e_acute;
  for (const std::string& field : {long_text, "\"" + long_text + "\""}) {
    auto result = import_csv(field + ",next\nshort", CsvImportOptions{});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->texts_cut);
    const model::Sheet& sheet = *result->workbook.sheets[0];
    EXPECT_EQ(sheet.value_at(0, 0).as_text(), kept);
    EXPECT_EQ(sheet.value_at(0, 1).as_text(), "next");
    EXPECT_EQ(sheet.value_at(1, 0).as_text(), "short");
  }
  auto exact = import_csv(kept, CsvImportOptions{});
  ASSERT_TRUE(exact);
  EXPECT_FALSE(exact->texts_cut);
  auto opened = open_workbook_bytes("long.csv", long_text, std::nullopt);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->warnings, std::vector<std::string>{"Texts longer than 32,767 characters were cut to their first 32,767."});
}

// A fake cipher: "ENC:" + password + ":" + plain bytes, carried inside a compound file.
class FakeDecryptor final : public Decryptor {
 public:
  std::optional<DecryptFailure> check(std::string_view) const override {
    if (unsupported) return UnsupportedEncryption{"RC4"};
    return std::nullopt;
  }
  std::variant<std::string, DecryptFailure> decrypt(std::string_view, std::string_view password) const override {
    if (password != "right") return WrongPassword{};
    return plain;
  }
  bool unsupported = false;
  std::string plain = "a,b\n1,2\n";
};

TEST(OpenWorkbookBytes, PasswordFlowThroughTheDecryptorSeam) {
  FakeDecryptor fake;
  const Decryptor* previous = set_decryptor(&fake);
  // A compound file whose directory names an encrypted package stream.
  std::string encrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  encrypted.append(504, '\0');
  for (const char c : std::string_view("EncryptedPackage")) encrypted += std::string{c, '\0'};
  ASSERT_EQ(detect_kind(encrypted), xlsx::FileKind::EncryptedOoxml);
  auto ask = open_workbook_bytes("secret.xlsx", encrypted, std::nullopt);
  ASSERT_FALSE(ask);
  EXPECT_EQ(ask.error().text(), "'secret.xlsx' is password-protected. Enter its password to open it.");
  EXPECT_EQ(open_workbook_bytes("secret.xlsx", encrypted, "wrong").error().text(),
            "The password is incorrect. Check that Caps Lock is off and try again.");
  auto opened = open_workbook_bytes("secret.xlsx", encrypted, "right");
  ASSERT_TRUE(opened) << opened.error().text();
  // The fake's plain bytes are text, which a package's name does not hide.
  EXPECT_EQ(opened->warnings, (std::vector<std::string>{std::string(kPasswordNote),
                                                        "'secret.xlsx' is not a workbook package; it was read as text."}));
  EXPECT_EQ(opened->workbook.sheets[0]->value_at(1, 1).as_number(), 2);

  fake.plain = encrypted;
  EXPECT_EQ(open_workbook_bytes("secret.xlsx", encrypted, "right").error().text(),
            "We can't open 'secret.xlsx': the encrypted file is damaged (it holds another encrypted file).");
  fake.unsupported = true;
  EXPECT_EQ(open_workbook_bytes("secret.xlsx", encrypted, std::nullopt).error().text(),
            "'secret.xlsx' uses RC4 encryption, which Merrow Tessel can't open yet. Remove the password in the "
            "program that made it and try again.");
  EXPECT_EQ(decryption_error_text("b.xlsx", DamagedEncryption{"bad header"}).text(),
            "We can't open 'b.xlsx': the encrypted file is damaged (bad header).");
  set_decryptor(previous);
}

TEST(OpenWorkbookBytes, OpenDocumentWithoutItsMimetypeSaysSo) {
  const auto zip = [](std::vector<std::pair<std::string, std::string>> entries) {
    xlsx::ZipWriter writer;
    for (const auto& [name, data] : entries) EXPECT_TRUE(writer.add(name, data));
    return std::move(writer).finish();
  };
  const std::string content = "<office:document-content/>";
  const std::string kCases[] = {
      zip({{"content.xml", content}}),
      zip({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}}),
  };
  for (const std::string& bytes : kCases) {
    auto opened = open_workbook_bytes("dir/book.ods", bytes, std::nullopt);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text(),
              "We can't import 'dir/book.ods': the file is not a valid spreadsheet: missing or invalid ODS mimetype");
  }
  // A workbook package named as OpenDocument still opens as what it is.
  auto saved = workbook_bytes(model::Workbook(), "book.xlsx", FileFormat::Xlsx);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(open_workbook_bytes("book.ods", saved->bytes, std::nullopt));
}

TEST(OpenWorkbookBytes, TextByNameAndSheetNamedAfterTheFile) {
  const std::pair<const char*, const char*> names[] = {
      {"dir/Q3: sales [final].csv", "Q3 sales final"}, {"History.csv", "Sheet1"}, {"''.csv", "Sheet1"},
      {"sheet.xlsx", "sheet"}, {"'quoted'.tsv", "quoted"},
  };
  for (const auto& [name, sheet] : names) {
    auto opened = open_workbook_bytes(name, "a\tb\n", std::nullopt);
    ASSERT_TRUE(opened) << name;
    EXPECT_EQ(opened->workbook.sheets[0]->name, sheet) << name;
  }
  // TSV by name: the tab, even where a comma would be detected.
  auto tsv = open_workbook_bytes("Data.TXT", "a,b\tc\n", std::nullopt);
  EXPECT_EQ(tsv->workbook.sheets[0]->value_at(0, 0).as_text(), "a,b");
  EXPECT_EQ(tsv->workbook.csv_delimiter, std::optional<std::uint8_t>('\t'));
  EXPECT_EQ(open_workbook_bytes("data.json", "{}", std::nullopt).error().text(),
            "not a Merrow Tessel JSON workbook: missing field `sheets` at line 1 column 2");
  // Text under a workbook's name is read, and the reader is told.
  auto named = open_workbook_bytes("dir/sheet.xlsx", "a,b\n", std::nullopt);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->warnings, std::vector<std::string>{"'sheet.xlsx' is not a workbook package; it was read as text."});
  auto legacy = open_workbook_bytes("old.xls", "a,b\n", std::nullopt);
  ASSERT_TRUE(legacy);
  EXPECT_EQ(legacy->warnings, std::vector<std::string>{"'old.xls' is not a workbook package; it was read as text."});
  EXPECT_TRUE(open_workbook_bytes("sheet.csv", "a,b\n", std::nullopt)->warnings.empty());
}

TEST(OpenWorkbookBytes, PicturesDocumentsAndProgramsAreRefusedWhateverTheirName) {
  const std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  const std::string pdf = "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n";
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"dir/picture.png", png}, {"picture.xlsx", png}, {"scan.csv", pdf}, {"report.pdf.json", pdf},
  };
  for (const auto& [name, bytes] : kCases) {
    auto opened = open_workbook_bytes(name, bytes, std::nullopt);
    ASSERT_FALSE(opened) << name;
    const std::string kind = bytes == png ? "a PNG image" : "a PDF document";
    EXPECT_EQ(opened.error().text(), "'" + std::string(file_name_part(name)) + "' is " + kind +
                                         ", not a workbook. Merrow Tessel can't open it.");
  }
}

}  // namespace
std::string json_fixture(std::string_view name) {
  std::ifstream in(std::string(TABULON_TEST_DATA_DIR) + "/../jsonbook/tests/data/" + std::string(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OpenWorkbookBytes, JsonWorkbooksAreReadCheckedAndTheirDamagedStoresKept) {
  auto opened = open_workbook_bytes("book.qxjson", json_fixture("full.json"), std::nullopt);
  ASSERT_TRUE(opened) << opened.error().text();
  const model::Workbook& book = opened->workbook;
  ASSERT_EQ(book.sheet_count(), 2u);
  EXPECT_EQ(book.sheets[0]->name, "Data");  // not named after the file
  EXPECT_EQ(book.sheets[0]->value_at(1, 1), core::Value::number(120.5));
  ASSERT_EQ(opened->warnings.size(), 1u);
  EXPECT_TRUE(opened->warnings[0].starts_with("The store in the hidden name `_qx_scenarios` can't be read")) << opened->warnings[0];
  EXPECT_EQ(book.names.at(2).formula, "[{\"name\": \"Base\"");

  std::string hostile = json_fixture("minimal.json");
  hostile.replace(hostile.find("\"active_sheet\": 0"), 17, "\"active_sheet\": 3");
  EXPECT_EQ(open_workbook_bytes("book.json", hostile, std::nullopt).error().text(),
            "not a Merrow Tessel JSON workbook: `active_sheet`: sheet 3 is asked for, but the workbook has 1 sheet");

  std::string no_sheets = json_fixture("minimal.json");
  no_sheets.replace(no_sheets.find("\"sheets\": ["), 11, "\"sheets\": [], \"x\": [");
  auto fresh = open_workbook_bytes("book.json", no_sheets, std::nullopt);
  ASSERT_TRUE(fresh) << fresh.error().text();
  EXPECT_EQ(fresh->workbook.sheet_count(), 1u);
  EXPECT_EQ(fresh->workbook.sheets[0]->name, "Sheet1");
}

// A JSON workbook holds what a workbook file can: names no formula could use and names given
// twice in one scope are dropped, cut texts and the rest said as warnings.
TEST(OpenWorkbookBytes, JsonWorkbooksKeepOnlyWhatAFileCanHold) {
  model::Workbook book;
  book.sheets.push_back(model::CowPtr<model::Sheet>(model::Sheet("Two")));
  const auto name = [](std::string text, std::optional<std::size_t> scope) {
    return model::DefinedName{std::move(text), scope, "1", "", false};
  };
  book.names = {name("Total", std::nullopt), name("A1", std::nullopt),      name("TOTAL", std::nullopt),
                name("Total", 1),            name("has space", std::nullopt), name("total", 1),
                name("R1C1", 0),             name("Rate_2", 0)};
  book.sheet_mut(0)->put_value(0, 0, core::Value::text_from_string(std::string(33'000, 'x')));
  auto opened = open_workbook_bytes("book.json", *whole_bytes(*workbook_bytes(book, "book.json", FileFormat::Json)),
                                    std::nullopt);
  ASSERT_TRUE(opened) << opened.error().text();
  std::vector<std::pair<std::string, std::optional<std::size_t>>> kept;
  for (const model::DefinedName& each : opened->workbook.names) kept.emplace_back(each.name, each.scope);
  EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::optional<std::size_t>>>{
                      {"Total", std::nullopt}, {"Total", 1}, {"Rate_2", 0}}));
  EXPECT_EQ(opened->workbook.sheets[0]->value_at(0, 0).as_text().size(), 32'767u);
  EXPECT_EQ(opened->warnings,
            (std::vector<std::string>{"some texts were longer than the 32,767 characters a cell holds and were cut",
                                      "some defined names were not valid names and were dropped",
                                      "some defined names were given twice in one scope; the later ones were dropped"}));
}

TEST(OpenWorkbookBytes, DamagedStoresOfAPackageAreKeptAndReported) {
  model::Workbook book;
  book.names.push_back({"_qx_watch", std::nullopt, R"(="{""cells"": [")", "", true});
  auto saved = workbook_bytes(book, "book.xlsx", FileFormat::Xlsx);
  ASSERT_TRUE(saved) << saved.error().text();
  auto opened = open_workbook_bytes("book.xlsx", saved->bytes, std::nullopt);
  ASSERT_TRUE(opened) << opened.error().text();
  ASSERT_EQ(opened->warnings.size(), 1u);
  EXPECT_TRUE(opened->warnings[0].starts_with("The store in the hidden name `_qx_watch` can't be read")) << opened->warnings[0];
  EXPECT_EQ(opened->workbook.names.at(0).formula, book.names[0].formula.substr(1));
}

}  // namespace tabulon::engine

namespace tabulon::engine {
namespace {

// A JSON workbook holds what the model holds: content an opened package kept beside it (custom
// XML, connections, links, controls, embedded objects, printer settings, chart sheets) is
// named in the save's warnings, and a workbook without any saves with none.
TEST(WorkbookBytes, JsonSavesNameTheKeptContentTheyLeaveOut) {
  std::ifstream in(std::string(TABULON_TEST_DATA_DIR) + "/../xlsx/tests/data/passthrough.xlsx", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto opened = open_workbook_bytes("passthrough.xlsx", bytes.str(), std::nullopt);
  ASSERT_TRUE(opened) << opened.error().text();
  auto saved = workbook_bytes(opened->workbook, "out.json", FileFormat::Json);
  ASSERT_TRUE(saved) << saved.error().text();
  EXPECT_EQ(saved->warnings,
            std::vector<std::string>{"what a JSON workbook cannot hold was left out: custom document properties, "
                                     "custom XML, data connections, links to external workbooks, chart sheets, "
                                     "query tables, printer settings, background pictures, embedded objects, controls"});
  auto plain = workbook_bytes(model::Workbook(), "out.json", FileFormat::Json);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->warnings.empty());
}

// Bold or coloured words inside a cell's text have no place in a JSON cell: the save keeps
// the text and says the runs' fonts were left out.
TEST(WorkbookBytes, JsonSavesSayTextRunsBecomePlain) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  model::Font bold;
  bold.bold = true;
  auto rich = model::share_rich_text({{"Total ", std::nullopt}, {"due", bold}});
  sheet.cells.set(0, 0, model::Cell{core::Value::text_from_string(rich->text()), nullptr, 0, rich});
  auto saved = workbook_bytes(workbook, "out.json", FileFormat::Json);
  ASSERT_TRUE(saved) << saved.error().text();
  EXPECT_EQ(saved->warnings, std::vector<std::string>{"what a JSON workbook cannot hold was left out: text runs in "
                                                      "fonts of their own (saved as plain text)"});
}

}  // namespace
}  // namespace tabulon::engine
