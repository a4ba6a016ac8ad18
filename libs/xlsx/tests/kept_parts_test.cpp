// Kept parts beside the model's own: the package thumbnail, the query table of a table, the
// theme override of a chart and custom sheet properties come back with their relationships,
// byte for byte, from the fixtures of tests/data/make_kept_parts_books.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "read_file.hpp"
#include "saved_package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

namespace tabulon::xlsx {
namespace {

// Keeps the raw bytes next to the workbook read from them, so that a saved part can be compared
// with the part it came from.
struct Fixture {
  std::string input;
  ImportedWorkbook imported;
};

Fixture load(std::string_view name) {
  Fixture fixture;
  fixture.input = testing::read_file(std::string(TABULON_TEST_DATA_DIR "/tests/data/") + std::string(name));
  auto read = read_xlsx(fixture.input);
  // gtest's ASSERT macros need a void function, so a failed read is recorded with EXPECT and
  // `imported` stays empty.
  EXPECT_TRUE(read) << (read ? "" : read.error().display());
  if (read) fixture.imported = std::move(*read);
  return fixture;
}

// Any failure gives an empty string, so callers assert that the result is not empty before they
// compare with it.
std::string original_part(const std::string& input, std::string_view name) {
  auto package = open_package(input);
  if (!package) return {};
  auto bytes = read_part_bytes(*package, name, 1u << 20);
  return bytes && *bytes ? **bytes : std::string();
}

bool contains(std::string_view text, std::string_view wanted) { return text.find(wanted) != std::string_view::npos; }

// Saving what a save wrote, read again, gives the same bytes: nothing kept is lost or doubled.
void expect_stable(const testing::SavedPackage& saved) {
  // The second write uses the Xlsx variant, so this holds only for packages that were saved as
  // one. An ASSERT that fails here leaves this helper, not the test that called it.
  auto again = read_xlsx(saved.bytes);
  ASSERT_TRUE(again);
  auto second = write_xlsx(again->workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->bytes == saved.bytes);
}

TEST(KeptParts, ThumbnailComesBackAsReadWithANote) {
  const Fixture f = load("kept_thumbnail.xlsx");
  const testing::SavedPackage saved = testing::save(f.imported.workbook);
  const std::string thumbnail = original_part(f.input, "docProps/thumbnail.jpeg");
  ASSERT_FALSE(thumbnail.empty());
  // Comparing inside EXPECT_TRUE keeps the bytes of the image out of a failure message, which
  // EXPECT_EQ would print.
  EXPECT_TRUE(saved.part("docProps/thumbnail.jpeg") == thumbnail);
  // The part alone is not enough: readers find the thumbnail through the package relationship and
  // learn its type from the content types, so all three are checked.
  EXPECT_TRUE(contains(saved.part("_rels/.rels"),
                       "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail\" "
                       "Target=\"/docProps/thumbnail.jpeg\""));
  EXPECT_TRUE(contains(saved.part("[Content_Types].xml"), "ContentType=\"image/jpeg\""));
  EXPECT_EQ(saved.warnings, std::vector<std::string>{"the kept thumbnail may not show the workbook as it is now"});
  expect_stable(saved);
}

TEST(KeptParts, QueryTableThemeOverrideAndCustomPropertiesComeBackWithTheirObjects) {
  const Fixture f = load("kept_object_parts.xlsx");
  const testing::SavedPackage saved = testing::save(f.imported.workbook);
  EXPECT_TRUE(saved.warnings.empty()) << ::testing::PrintToString(saved.warnings);
  for (std::string name : {"xl/queryTables/queryTable1.xml", "xl/theme/themeOverride1.xml", "xl/customProperty1.bin"}) {
    SCOPED_TRACE(name);
    const std::string original = original_part(f.input, name);
    ASSERT_FALSE(original.empty());
    EXPECT_TRUE(saved.part(name) == original);
  }
  // Each part is related from its owner: the table, the chart, the sheet's element.
  EXPECT_TRUE(contains(saved.part("xl/tables/_rels/table1.xml.rels"),
                       "relationships/queryTable\" Target=\"/xl/queryTables/queryTable1.xml\""));
  EXPECT_TRUE(contains(saved.part("xl/tables/table1.xml"), "tableType=\"queryTable\" connectionId=\"1\""));
  EXPECT_TRUE(contains(saved.part("xl/charts/_rels/chart1.xml.rels"),
                       "relationships/themeOverride\" Target=\"/xl/theme/themeOverride1.xml\""));
  const std::string& sheet = saved.part("xl/worksheets/sheet1.xml");
  // The `rId1` here must be the id in the sheet's relationships, checked below; the element finds
  // its binary part through that id alone.
  const std::size_t properties = sheet.find("<customPr name=\"ReviewState\" r:id=\"rId1\"/>");
  ASSERT_NE(properties, std::string::npos) << sheet;
  // The children of a worksheet have a fixed order in the file format, with custom properties
  // after the page setup and before the drawing.
  EXPECT_LT(sheet.find("<pageSetup"), properties);
  EXPECT_LT(properties, sheet.find("<drawing"));
  EXPECT_TRUE(contains(saved.part("xl/worksheets/_rels/sheet1.xml.rels"),
                       "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                       "customProperty\" Target=\"/xl/customProperty1.bin\""));
  expect_stable(saved);
}

TEST(KeptParts, ObjectPartsGoWithTheirObject) {
  // A table or chart deleted since the read takes its kept parts along: none is left behind
  // unrelated. The sheet's own kept part stays.
  const Fixture f = load("kept_object_parts.xlsx");
  // The fixture is const, so the edits go to a copy of the workbook.
  model::Workbook book = f.imported.workbook;
  book.sheet_mut(0)->tables.clear();
  book.sheet_mut(0)->charts.clear();
  const testing::SavedPackage saved = testing::save(book);
  EXPECT_TRUE(saved.warnings.empty()) << ::testing::PrintToString(saved.warnings);
  // The relationship parts are listed too, since one left behind would belong to an owner that is
  // gone.
  for (std::string name : {"xl/tables/_rels/table1.xml.rels", "xl/charts/_rels/chart1.xml.rels",
                           "xl/queryTables/queryTable1.xml", "xl/theme/themeOverride1.xml"}) {
    SCOPED_TRACE(name);
    // `part` answers with this marker when the package has no such part, so absence is tested by
    // comparing with it.
    EXPECT_EQ(saved.part(name), "<missing part>");
  }
  EXPECT_NE(saved.part("xl/customProperty1.bin"), "<missing part>");
}

// Rich values that are no pictures (the details of error values) are kept beside the cell
// pictures, in one set of rich-value parts; value metadata entry k is rich value k, so a
// cell's vm names its value.
TEST(KeptRichValues, ErrorDetailsComeBackBesidePicturesWhileTheirCellsAreUnchanged) {
  const Fixture f = load("kept_rich_values.xlsx");
  EXPECT_TRUE(f.imported.warnings.empty()) << ::testing::PrintToString(f.imported.warnings);
  // The cells hold #VALUE! as a stand-in; their details name the errors they are.
  EXPECT_EQ(f.imported.workbook.sheets[0]->value_at(0, 1), core::Value::error(core::CellError::Spill));
  EXPECT_EQ(f.imported.workbook.sheets[0]->value_at(3, 1), core::Value::error(core::CellError::Calc));
  const testing::SavedPackage saved = testing::save(f.imported.workbook);
  EXPECT_TRUE(saved.warnings.empty()) << ::testing::PrintToString(saved.warnings);
  // The `s` of each value is a zero-based index into the structures checked below, and its `v`
  // items follow the order of that structure's keys. The first value has s=1, so 0, 8, 1, 1 are
  // colOffset, errorType, rwOffset and subType. The last has s=2, with errorType 13 and subType 2.
  // The picture lies between them with s=0.
  EXPECT_TRUE(contains(saved.part("xl/richData/rdrichvalue.xml"),
                       "count=\"3\"><rv s=\"1\"><v>0</v><v>8</v><v>1</v><v>1</v></rv>"
                       "<rv s=\"0\"><v>0</v><v>5</v><v></v></rv><rv s=\"2\"><v>13</v><v>2</v></rv></rvData>"));
  EXPECT_TRUE(contains(saved.part("xl/richData/rdrichvaluestructure.xml"),
                       "count=\"3\"><s t=\"_localImage\">"));
  EXPECT_TRUE(contains(saved.part("xl/richData/rdrichvaluestructure.xml"),
                       "</s><s t=\"_error\"><k n=\"colOffset\" t=\"i\"/><k n=\"errorType\" t=\"i\"/><k n=\"rwOffset\" "
                       "t=\"i\"/><k n=\"subType\" t=\"i\"/></s><s t=\"_error\"><k n=\"errorType\" t=\"i\"/>"
                       "<k n=\"subType\" t=\"i\"/></s></rvStructures>"));
  EXPECT_TRUE(saved.part("xl/richData/rdRichValueTypes.xml") ==
              original_part(f.input, "xl/richData/rdRichValueTypes.xml"));
  EXPECT_TRUE(contains(saved.part("xl/_rels/workbook.xml.rels"), "relationships/rdRichValueTypes\""));
  const std::string& sheet = saved.part("xl/worksheets/sheet1.xml");
  // The cell was read as a #SPILL! error but is written as #VALUE! again; only the details reached
  // through `vm` name the real error.
  EXPECT_TRUE(contains(sheet, "<c r=\"B1\" cm=\"1\" vm=\"1\" t=\"e\"><f t=\"array\" ref=\"B1\">A1:A2</f><v>#VALUE!</v>"))
      << sheet;
  // `vm` counts from 1 in the order of the rich values: B1 has 1, the picture in C1 has 2 and B4
  // has 3.
  EXPECT_TRUE(contains(sheet, "<c r=\"C1\" t=\"e\" vm=\"2\">"));
  EXPECT_TRUE(contains(sheet, "<c r=\"B4\" t=\"e\" vm=\"3\">"));
  EXPECT_TRUE(contains(saved.part("xl/metadata.xml"), "<valueMetadata count=\"3\">"));
  expect_stable(saved);
}

TEST(KeptRichValues, ACellThatChangedDropsItsLinkAndTheRestStaysConsistent) {
  const Fixture f = load("kept_rich_values.xlsx");
  struct Case {
    const char* name;
    std::function<void(model::Sheet&)> edit;
    std::vector<std::string> wanted;
  };
  // Removing a value renumbers what follows. A number in B4 drops the third rich value, so both
  // counts fall from 3 to 2 and B4 loses its `vm`. Without the picture in C1 the `_localImage`
  // structure goes as well: the error structures move from 1 and 2 to 0 and 1, and B4 goes from
  // `vm` 3 to 2. After the new formula the value of B1 holds errorType 8 alone in place of its
  // four items.
  const std::vector<Case> cases = {
      {"a new value", [](model::Sheet& s) { s.put_value(3, 1, core::Value::number(4)); },
       {"<c r=\"B1\" cm=\"1\" vm=\"1\" t=\"e\">", "<c r=\"C1\" t=\"e\" vm=\"2\">", "<c r=\"B4\"><v>4</v>",
        "<rvData xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata\" count=\"2\">",
        "<valueMetadata count=\"2\">"}},
      // The new formula's #SPILL! drops the kept details and gets plain ones naming it.
      {"a new formula", [](model::Sheet& s) { s.set_cell(0, 1, testing::formula_cell("A1:A3", core::Value::error(core::CellError::Spill))); },
       {"<c r=\"B1\" cm=\"1\" vm=\"1\" t=\"e\">", "<c r=\"C1\" t=\"e\" vm=\"2\">", "<c r=\"B4\" t=\"e\" vm=\"3\">",
        "count=\"3\"><rv s=\"1\"><v>8</v></rv><rv s=\"0\"><v>0</v><v>5</v><v></v></rv><rv s=\"2\"><v>13</v><v>2</v></rv></rvData>"}},
      {"no picture left", [](model::Sheet& s) { s.put_value(0, 2, core::Value::number(1)); },
       {"<c r=\"B1\" cm=\"1\" vm=\"1\" t=\"e\">", "<c r=\"B4\" t=\"e\" vm=\"2\">",
        "count=\"2\"><rv s=\"0\"><v>0</v><v>8</v><v>1</v><v>1</v></rv><rv s=\"1\"><v>13</v><v>2</v></rv></rvData>",
        "<rvStructures xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata\" count=\"2\"><s t=\"_error\">"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the workbook as read; the second one still expects the details of B4
    // that the first one removed.
    model::Workbook book = f.imported.workbook;
    c.edit(*book.sheet_mut(0));
    const testing::SavedPackage saved = testing::save(book);
    // The four parts are joined so that a case can list its wanted pieces without saying which
    // part holds them.
    std::string all = saved.part("xl/worksheets/sheet1.xml") + saved.part("xl/richData/rdrichvalue.xml") +
                      saved.part("xl/richData/rdrichvaluestructure.xml") + saved.part("xl/metadata.xml");
    for (const std::string& wanted : c.wanted) EXPECT_TRUE(contains(all, wanted)) << wanted << "\n" << all;
    // The part with the picture relationships must be missing in exactly one case. That case is
    // recognised by its name, so the text here and in the table have to stay the same.
    EXPECT_EQ(saved.part("xl/richData/richValueRel.xml") == "<missing part>", std::string_view(c.name) == "no picture left");
  }
}

}  // namespace
}  // namespace tabulon::xlsx
