// Binary and OpenDocument workbooks written by others (our .xlsb writer, two independent
// programs' .ods) open with the values and merges of their sources: each first sheet is
// compared cell by cell with program A's CSV of the same file.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "read_file.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/xlsx/ods_reader.hpp"
#include "tabulon/xlsx/xlsb_reader.hpp"

namespace tabulon::xlsx {
namespace {

// Runs over the text once with a single `quoted` flag. It starts with one row of one empty field,
// so `rows.back().back()` exists before the first character is read. The text `a,"b,""c"""` gives
// the two fields `a` and `b,"c"`; commas and line breaks between quotes stay in the field.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote inside a quoted field stands for one quote. This test has to come before
      // the closing-quote branch, and the extra `++i` skips the second quote so that it does not
      // end the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        rows.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        rows.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else if (c != '\r') {
      rows.back().back() += c;
    }
  }
  // The line break that ends the last line has already opened a new row with one empty field,
  // which is dropped here. An empty text ends with no rows in the same way.
  if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return rows;
}

// The number a CSV field shows: plain, a percentage, an ISO date, or a logical kept as a number
// (one program saves TRUE as the number 1 shown as a logical).
std::optional<double> shown_number(const std::string& field) {
  if (field == "TRUE" || field == "FALSE") return field == "TRUE" ? 1.0 : 0.0;
  std::string_view text = field;
  double scale = 1;
  if (text.ends_with('%')) {
    text.remove_suffix(1);
    scale = 0.01;
  }
  // The length is tested first, so positions 4 and 7 exist when they are read.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-')
    return core::date_to_serial(false, std::stoi(field.substr(0, 4)), std::stoi(field.substr(5, 2)),
                                std::stoi(field.substr(8, 2)));
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be a number: `12 kg` gives nullopt, not 12, and so does an empty field.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value * scale;
}

// The type of the cell's value decides how the CSV field is read. The loops follow the CSV, so
// cells beyond its rows and columns are not compared.
void expect_sheet_matches(const model::Sheet& sheet, const std::vector<std::vector<std::string>>& csv) {
  for (std::uint32_t row = 0; row < csv.size(); ++row) {
    for (std::uint32_t col = 0; col < csv[row].size(); ++col) {
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
      const std::string& field = csv[row][col];
      const auto cell = sheet.cells.get(row, col);
      const core::Value value = cell ? cell->value : core::Value();
      if (field.empty()) {
        // A CSV field cannot tell an absent value from an empty text, so both are accepted.
        EXPECT_TRUE(value.is_empty() || value.as_text().empty());
      } else if (value.is_number()) {
        const auto shown = shown_number(field);
        ASSERT_TRUE(shown) << field;
        // The tolerance is relative above 1 and absolute below it: 2,000,000 may differ by 0.002,
        // while 0.5 may differ by 1e-9.
        EXPECT_NEAR(value.as_number(), *shown, 1e-9 * std::max(1.0, std::abs(*shown)));
      } else if (value.is_bool()) {
        EXPECT_TRUE(field == (value.as_bool() ? "TRUE" : "FALSE") || field == (value.as_bool() ? "1" : "0"))
            << field;
      } else {
        EXPECT_EQ(value.to_display_text(), field);
      }
    }
  }
}

TEST(ForeignFiles, OpenAsTheirSourcesShowThem) {
  struct Case {
    const char* file;
    const char* csv;
    core::RangeRef merge;
    std::size_t sheets;
  };
  const Case cases[] = {
      {"xlsb/values.xlsb", "xlsb/values.csv", {{6, 0}, {7, 2}}, 2},
      {"ods/source_a.ods", "ods/source_a.csv", {{5, 0}, {6, 2}}, 2},
      {"ods/source_b.ods", "ods/source_b.csv", {{5, 0}, {6, 2}}, 2},
      {"ods/repeats.ods", "ods/repeats.csv", {{2, 0}, {3, 1}}, 1},
  };
  const std::string data = std::string(TABULON_TEST_DATA_DIR) + "/tests/data/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = testing::read_file(data + c.file);
    ASSERT_FALSE(bytes.empty());
    auto read = std::string_view(c.file).ends_with(".xlsb") ? read_xlsb(bytes) : read_ods(bytes);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_EQ(read->workbook.sheets.size(), c.sheets);
    const model::Sheet& first = *read->workbook.sheets[0];
    expect_sheet_matches(first, read_csv(testing::read_file(data + c.csv)));
    // Only the presence of the expected merge is checked; its position in the list and further
    // merges do not matter.
    EXPECT_NE(std::find(first.merges.begin(), first.merges.end(), c.merge), first.merges.end());
  }
}

}  // namespace
}  // namespace tabulon::xlsx
