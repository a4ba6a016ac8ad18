// Buttons and form controls of a macro workbook's legacy drawings: kept as read through a save,
// sharing one legacy drawing with the notes of their sheet, their twins in the sheet's drawing
// part kept beside them, and left out, said, once a sheet they are linked to is gone.
#include <gtest/gtest.h>

#include <algorithm>

#include "passthrough/passthrough.hpp"
#include "read_file.hpp"
#include "saved_package.hpp"
#include "tabulon/xlsx/kept_content.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

using testing::read_file;

std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The `v:shape` elements of a VML text that are not notes, as text.
std::vector<std::string> control_shapes(std::string_view vml) {
  std::vector<std::string> out;
  for (const auto& [start, end] : vml_shape_ranges(vml)) {
    std::string shape(vml.substr(start, end - start));
    if (shape.find("ObjectType=\"Note\"") == std::string::npos) out.push_back(std::move(shape));
  }
  return out;
}

// The name of the part a sheet's relationship of that kind leads to, or "".
std::string related_part(const testing::SavedPackage& saved, const std::string& sheet_part, std::string_view kind) {
  auto package = open_package(saved.bytes);
  if (!package) return {};
  auto rels = read_kept_relationships(*package, sheet_part);
  if (!rels) return {};
  for (const Relationship& rel : *rels)
    if (relationship_kind(rel.type) == kind) return rel.target;
  return {};
}

class LegacyControls : public ::testing::Test {
 protected:
  void SetUp() override {
    input = read_file(TABULON_TEST_DATA_DIR "/tests/data/legacy_controls.xlsm");
    auto read = read_xlsx(input);
    ASSERT_TRUE(read) << read.error().display();
    imported = std::move(*read);
    auto package = open_package(input);
    ASSERT_TRUE(package);
    for (std::string name : {"xl/drawings/vmlDrawing1.vml", "xl/drawings/vmlDrawing2.vml", "xl/drawings/drawing1.xml",
                             "xl/ctrlProps/ctrlProp1.xml"}) {
      auto bytes = read_part_bytes(*package, name, 1u << 20);
      ASSERT_TRUE(bytes && *bytes) << name;
      original[name] = **bytes;
    }
  }
  std::string input;
  ImportedWorkbook imported;
  std::map<std::string, std::string> original;
};

TEST_F(LegacyControls, SaveKeepsEveryShapeAsRead) {
  const testing::SavedPackage saved = testing::save(imported.workbook, XlsxVariant::Xlsm);
  EXPECT_TRUE(saved.warnings.empty()) << ::testing::PrintToString(saved.warnings);
  EXPECT_EQ(saved.part("xl/ctrlProps/ctrlProp1.xml"), original["xl/ctrlProps/ctrlProp1.xml"]);
  EXPECT_NE(saved.part("xl/vbaProject.bin").find("macros kept as read"), std::string::npos);

  // A sheet whose buttons only its legacy drawing knows keeps that drawing byte for byte.
  const std::string& keys = saved.part("xl/worksheets/sheet2.xml");
  EXPECT_EQ(count_of(keys, "<legacyDrawing "), 1u) << keys;
  const std::string keys_vml = related_part(saved, "xl/worksheets/sheet2.xml", "vmlDrawing");
  ASSERT_FALSE(keys_vml.empty());
  EXPECT_EQ(saved.part(keys_vml), original["xl/drawings/vmlDrawing2.vml"]);

  // Controls and the note share one legacy drawing; every control shape is as read.
  const std::string& calc = saved.part("xl/worksheets/sheet1.xml");
  EXPECT_EQ(count_of(calc, "<legacyDrawing "), 1u) << calc;
  const std::size_t drawing = calc.find("<drawing ");
  const std::size_t legacy = calc.find("<legacyDrawing ");
  const std::size_t controls = calc.find("<controls");
  ASSERT_NE(drawing, std::string::npos) << calc;
  EXPECT_TRUE(drawing < legacy && legacy < controls) << calc;
  const std::string& calc_vml = saved.part(related_part(saved, "xl/worksheets/sheet1.xml", "vmlDrawing"));
  EXPECT_EQ(control_shapes(calc_vml), control_shapes(original["xl/drawings/vmlDrawing1.vml"]));
  EXPECT_EQ(control_shapes(calc_vml).size(), 3u);
  EXPECT_EQ(count_of(calc_vml, "ObjectType=\"Note\""), 1u) << calc_vml;
  EXPECT_EQ(imported.workbook.sheet(0)->comments.size(), 1u);
  // No two shapes of the workbook share an id: the note takes a block no drawing uses.
  std::vector<std::string> ids;
  for (const auto& [name, text] : saved.parts) {
    if (!name.ends_with(".vml")) continue;
    for (const auto& [start, end] : vml_shape_ranges(text)) {
      const std::string_view shape = std::string_view(text).substr(start, end - start);
      const std::size_t at = shape.find(" id=\"");
      ids.emplace_back(shape.substr(at + 5, shape.find('"', at + 5) - at - 5));
    }
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids.size(), 7u);
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << ::testing::PrintToString(ids);
  EXPECT_NE(calc_vml.find("data=\"1,3\""), std::string::npos) << calc_vml;

  // The controls' twins in the drawing part stay, with their links to the legacy shapes.
  const std::string& twins = saved.part(related_part(saved, "xl/worksheets/sheet1.xml", "drawing"));
  for (std::string_view spid : {"_x0000_s1025", "_x0000_s1026", "_x0000_s1027"})
    EXPECT_EQ(count_of(twins, "<a14:compatExt spid=\"" + std::string(spid) + "\"/>"), 1u) << spid << "\n" << twins;
  EXPECT_NE(twins.find("macro=\"[0]!Calculate\""), std::string::npos);
}

// A JSON save, which holds the model only, names what it leaves out.
TEST_F(LegacyControls, KeptKindsNameTheControlsAndTheLegacyButtons) {
  EXPECT_EQ(kept_content_kinds(imported.workbook),
            (std::vector<std::string>{"controls", "buttons and shapes of legacy drawings"}));
}

TEST_F(LegacyControls, ReadingTheSaveKeepsTheSameAndSavesTheSame) {
  auto saved = write_xlsx(imported.workbook, XlsxVariant::Xlsm);
  ASSERT_TRUE(saved);
  auto second = read_xlsx(saved->bytes);
  ASSERT_TRUE(second) << second.error().display();
  for (std::size_t index : {0u, 1u}) {
    SCOPED_TRACE(index);
    const KeptContent* a = kept_content(imported.workbook.sheet(index)->passthrough);
    const KeptContent* b = kept_content(second->workbook.sheet(index)->passthrough);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(a->vml_drawing && b->vml_drawing);
    EXPECT_EQ(control_shapes(*a->vml_drawing->data), control_shapes(*b->vml_drawing->data));
  }
  auto again = write_xlsx(second->workbook, XlsxVariant::Xlsm);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->bytes == saved->bytes);
}

// A control linked to a sheet that is gone would point at nothing: the sheet's controls are
// left out, said, while the other sheets keep theirs and the notes stay.
TEST_F(LegacyControls, ControlsLinkedToASheetThatIsGoneAreLeftOutAndSaid) {
  for (const bool rename : {true, false}) {
    SCOPED_TRACE(rename ? "renamed" : "removed");
    model::Workbook book = imported.workbook;
    ASSERT_TRUE(rename ? book.rename_sheet(2, "Options") : book.remove_sheet(2));
    const testing::SavedPackage saved = testing::save(book, XlsxVariant::Xlsm);
    EXPECT_EQ(saved.warnings, std::vector<std::string>{"sheet \"Calc\": form controls and embedded objects were left "
                                                       "out: they refer to a sheet that no longer exists"});
    const std::string& calc = saved.part("xl/worksheets/sheet1.xml");
    EXPECT_EQ(calc.find("<controls"), std::string::npos) << calc;
    EXPECT_EQ(count_of(calc, "<legacyDrawing "), 1u);
    const std::string& calc_vml = saved.part(related_part(saved, "xl/worksheets/sheet1.xml", "vmlDrawing"));
    EXPECT_TRUE(control_shapes(calc_vml).empty()) << calc_vml;
    EXPECT_EQ(count_of(calc_vml, "ObjectType=\"Note\""), 1u);
    EXPECT_EQ(saved.part("xl/ctrlProps/ctrlProp1.xml"), "<missing part>");
    EXPECT_EQ(related_part(saved, "xl/worksheets/sheet1.xml", "drawing"), "");
    EXPECT_EQ(saved.part(related_part(saved, "xl/worksheets/sheet2.xml", "vmlDrawing")),
              original["xl/drawings/vmlDrawing2.vml"]);
  }
}

// A sheet whose legacy drawing is its only kept content: kept when it holds more than notes,
// and its loss said whenever it held or may have held more.
TEST(LegacyDrawingRead, ALegacyDrawingAloneIsKeptOrItsLossSaid) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string button = "<xml><v:shape id=\"_x0000_s1025\"><x:ClientData ObjectType=\"Button\"/></v:shape></xml>";
  const std::string note = "<xml><v:shape id=\"_x0000_s1025\"><x:ClientData ObjectType=\"Note\"/></v:shape></xml>";
  struct Case {
    std::string_view name;
    std::optional<std::string> vml;
    bool kept;
    std::string warning;
  };
  const Case kCases[] = {
      {"button", button, true, "sheet \"S\": embedded objects and form controls are not shown; they are kept for saving"},
      {"notes alone", note, false, ""},
      {"missing", std::nullopt, false, ""},
      {"button, not UTF-8", "<xml><v:shape><x:ClientData ObjectType=\"Button\"><x:FmlaMacro>\xff</x:FmlaMacro>"
                            "</x:ClientData></v:shape></xml>",
       false, "sheet \"S\": controls and embedded objects were dropped: the VML drawing is not UTF-8"},
      {"notes alone, not UTF-8", "<xml><v:shape><x:ClientData ObjectType=\"Note\"/>\xff</v:shape></xml>", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::Entries entries = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/></Types>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                        "</Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                       "relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                       "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                         "\"><sheetData/><legacyDrawing r:id=\"rId1\"/></worksheet>"},
        {"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                                                "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                                "/vmlDrawing\" Target=\"../drawings/d.vml\"/></Relationships>"}};
    if (c.vml) entries.push_back({"xl/drawings/d.vml", *c.vml});
    auto read = read_xlsx(testing::make_zip(entries));
    ASSERT_TRUE(read) << read.error().display();
    const KeptContent* kept = kept_content(read->workbook.sheet(0)->passthrough);
    EXPECT_EQ(kept != nullptr && kept->vml_drawing.has_value(), c.kept);
    // The package has no styles part, which is said too.
    std::vector<std::string> said = read->warnings;
    std::erase(said, "no styles part");
    EXPECT_EQ(said, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
  }
}

// Notes belong to the notes writer under any prefix; anything else with sheet data is kept.
TEST(LegacyDrawingText, NotesAloneAreNotLegacyShapesWhateverTheirPrefix) {
  struct Case {
    std::string_view name;
    std::string vml;
    bool legacy;
  };
  const std::string note = "<x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row></x:ClientData>";
  const Case kCases[] = {
      {"v prefix", "<xml><v:shapetype id=\"t\"/><v:shape id=\"a\">" + note + "</v:shape></xml>", false},
      {"other prefix", "<xml><ns0:shape id=\"a\"><ns2:ClientData ObjectType=\"Note\"/></ns0:shape></xml>", false},
      {"button", "<xml><v:shape id=\"a\">" + note + "</v:shape><v:shape id=\"b\"><x:ClientData ObjectType=\"Button\"/>"
                 "</v:shape></xml>", true},
      {"drawn shape", "<xml><v:rect id=\"r\"><x:ClientData ObjectType=\"Rect\"/></v:rect></xml>", true},
      {"shape types only", "<xml><v:shapetype id=\"t\"><v:path/></v:shapetype></xml>", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string stripped = strip_note_shapes(c.vml);
    EXPECT_EQ(stripped.find("\"Note\""), std::string::npos) << stripped;
    EXPECT_EQ(has_legacy_shapes(stripped), c.legacy);
  }
}

TEST(LegacyDrawingText, ControlTwinsAreTheAlternateContentNamingALegacyShape) {
  const std::string drawing =
      "<xdr:wsDr xmlns:xdr=\"urn:xdr\" xmlns:a=\"urn:a\" xmlns:c=\"urn:c\" xmlns:mc=\"urn:mc\" xmlns:x14=\"urn:x14\">"
      "<xdr:twoCellAnchor><xdr:sp><a:compatExt spid=\"_x0000_s1\"/></xdr:sp></xdr:twoCellAnchor>"
      "<mc:AlternateContent><mc:Choice Requires=\"x14\"><xdr:sp/></mc:Choice></mc:AlternateContent>"
      "<mc:AlternateContent><mc:Choice Requires=\"x14\"><xdr:sp><a:compatExt spid=\"_x0000_s2\"/></xdr:sp>"
      "</mc:Choice></mc:AlternateContent></xdr:wsDr>";
  auto twins = control_twin_anchors(drawing);
  ASSERT_TRUE(twins);
  // Only the declarations the twin uses, a prefix named in Requires among them.
  EXPECT_EQ(*twins, std::vector<std::string>{"<mc:AlternateContent xmlns:xdr=\"urn:xdr\" xmlns:a=\"urn:a\" "
                                             "xmlns:mc=\"urn:mc\" xmlns:x14=\"urn:x14\"><mc:Choice Requires=\"x14\">"
                                             "<xdr:sp><a:compatExt spid=\"_x0000_s2\"/></xdr:sp></mc:Choice>"
                                             "</mc:AlternateContent>"});
  EXPECT_FALSE(control_twin_anchors("<xdr:wsDr><mc:AlternateContent a=\"1></xdr:wsDr>"));
}

}  // namespace
}  // namespace tabulon::xlsx
