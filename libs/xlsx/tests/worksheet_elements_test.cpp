// The worksheet's element table: what a save writes of each worksheet stands where the table
// puts it, and every element the table gives a writer, or keeps, is written by some save.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "read_file.hpp"
#include "saved_package.hpp"
#include "workbook/worksheet_elements.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {
namespace {

std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The table's row of a worksheet child as written; kept alternate content stands for the
// element its first choice holds. Null for a child the table does not know.
const WorksheetElement* row_of(const XmlElement& child) {
  if (local_name(child.name) != "AlternateContent") return find_worksheet_element(local_name(child.name));
  for (const XmlElement& choice : child.children)
    if (local_name(choice.name) == "Choice" && !choice.children.empty())
      return find_worksheet_element(local_name(choice.children.front().name));
  return nullptr;
}

TEST(WorksheetElements, SavesWriteEachElementWhereTheTablePutsIt) {
  struct Case {
    std::string_view fixture;
    XlsxVariant variant;
  };
  constexpr Case kCases[] = {{"sheet_records.xlsx", XlsxVariant::Xlsx},
                             {"charts_pivots.xlsx", XlsxVariant::Xlsx},
                             {"kept_object_parts.xlsx", XlsxVariant::Xlsx},
                             {"passthrough.xlsx", XlsxVariant::Xlsx},
                             {"legacy_controls.xlsm", XlsxVariant::Xlsm}};
  const std::span<const WorksheetElement> table = worksheet_elements();
  std::set<std::string_view> written;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fixture);
    auto read = read_xlsx(testing::read_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/" +
                                             std::string(c.fixture)));
    ASSERT_TRUE(read) << read.error().display();
    model::Workbook& workbook = read->workbook;
    if (c.fixture == "sheet_records.xlsx") {
      // What no fixture holds.
      model::Sheet& sheet = *workbook.sheet_mut(0);
      sheet.edit_ranges.push_back({"Input", {*core::RangeRef::parse_a1("A1:B2")}, std::nullopt, std::nullopt});
      sheet.sparklines.push_back({{0, 6}, "A1:E1", model::SparklineKind::Line, {}, false});
      model::LineInfo wide;
      wide.size = 120.0f;
      sheet.cols[3] = wide;
    }
    const testing::SavedPackage saved = testing::save(workbook, c.variant);
    for (const auto& [name, text] : saved.parts) {
      if (!name.starts_with("xl/worksheets/sheet")) continue;
      SCOPED_TRACE(name);
      auto root = parse_xml(text);
      ASSERT_TRUE(root);
      std::size_t last = 0;
      for (const XmlElement& child : root->children) {
        const WorksheetElement* element = row_of(child);
        ASSERT_NE(element, nullptr) << child.name;
        EXPECT_TRUE(element->write != nullptr || element->kept) << element->name;
        const auto at = static_cast<std::size_t>(element - table.data());
        EXPECT_GE(at, last) << element->name << " written after " << table[last].name;
        last = at;
        written.insert(element->name);
      }
    }
  }
  for (const WorksheetElement& element : table) {
    if (element.write == nullptr && !element.kept) continue;
    EXPECT_TRUE(written.contains(element.name)) << element.name;
  }
}

}  // namespace
}  // namespace tabulon::xlsx
