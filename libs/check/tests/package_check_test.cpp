/*
 * Feeds hand-made zip packages, read from data/ or built in memory, to the package checker and
 * pins the texts it reports and their order. The first tests cover whole-package checks, the
 * middle ones the helpers for targets, relationship kinds, tags and part names, and the last two
 * compare an original package with a written one. Results carry either a value or an error text,
 * so a test asserts success before it reads the value and prints the error when that fails. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "tabulon/check/package_check.hpp"

namespace tabulon::check {
namespace {

using testing::data_file;
using testing::make_zip;

// The id rId1 occurs twice in the workbook's relationships. The second use gives the duplicate
// report and then still has its own target looked up, so the missing styles part is named after
// it.
TEST(CheckPackage, ReportsEachBrokenRule) {
  auto problems = check_package(data_file(TABULON_TEST_DATA_DIR, "integrity.xlsx"));
  ASSERT_TRUE(problems.has_value()) << problems.error();
  const std::vector<std::string> expected = {
      "part xl/media/image 1.png has no content type",
      "content type override for missing part /xl/foo.xml",
      "xl/_rels/workbook.xml.rels: rId1 (worksheet) targets missing part xl/worksheets/sheet1.xml",
      "xl/_rels/workbook.xml.rels: duplicate relationship id rId1",
      "xl/_rels/workbook.xml.rels: rId1 (styles) targets missing part xl/styles.xml",
      "xl/worksheets/_rels/sheet9.xml.rels describes missing part xl/worksheets/sheet9.xml",
  };
  // Comparing the whole vector fixes the order too: content types come first, then the
  // relationship parts. An extra problem fails the test as much as a missing one.
  EXPECT_EQ(*problems, expected);
}

// A missing types part is an ordinary problem, not an error: the check goes on and reports the
// remaining parts one by one, the .rels part included.
TEST(CheckPackage, WithoutContentTypesEveryPartLacksOne) {
  auto problems = check_package(data_file(TABULON_TEST_DATA_DIR, "no_content_types.xlsx"));
  ASSERT_TRUE(problems.has_value()) << problems.error();
  const std::vector<std::string> expected = {"no [Content_Types].xml", "part _rels/.rels has no content type",
                                             "part xl/workbook.xml has no content type"};
  EXPECT_EQ(*problems, expected);
}

// Damage that stops the check gives an error text in place of a list. Only the start of the text
// is compared, because further detail follows it.
TEST(CheckPackage, FatalErrorsReplaceTheProblems) {
  auto bad_rels = check_package(data_file(TABULON_TEST_DATA_DIR, "bad_rels.xlsx"));
  ASSERT_FALSE(bad_rels.has_value());
  EXPECT_TRUE(bad_rels.error().starts_with("xl/_rels/workbook.xml.rels: invalid XML: ")) << bad_rels.error();

  auto not_zip = check_package("a,b\n1,2\n");
  ASSERT_FALSE(not_zip.has_value());
  EXPECT_TRUE(not_zip.error().starts_with("not a zip package: ")) << not_zip.error();

  // The text ends inside the Default tag, so the types part exists but cannot be parsed. That is
  // an error, unlike the absent part above, and the text names the part.
  auto bad_types = check_package(make_zip({{"[Content_Types].xml", "<Types><Default"}}));
  ASSERT_FALSE(bad_types.has_value());
  EXPECT_TRUE(bad_types.error().starts_with("[Content_Types].xml: invalid XML: ")) << bad_types.error();
}

TEST(CheckPackage, SoundPackageHasNoProblems) {
  // The default for XML in capitals must cover the parts ending in .xml, so extensions are matched
  // without regard to case.
  const std::string types =
      R"(<Types><Default Extension="rels" ContentType="x"/><Default Extension="XML" ContentType="y"/></Types>)";
  // The target says xl/Workbook.xml while the zip entry is XL/workbook.xml. The two have to count
  // as the same part, or a missing target would be reported.
  const std::string rels =
      R"(<Relationships><Relationship Id="rId1" Type="a/officeDocument" Target="xl/Workbook.xml"/></Relationships>)";
  // A link to a place inside the document is a fragment, not a part.
  const std::string book_rels =
      R"(<Relationships><Relationship Id="rId1" Type="a/hyperlink" Target="#Notes!B2"/></Relationships>)";
  auto problems = check_package(make_zip({{"[Content_Types].xml", types},
                                          {"_rels/.rels", rels},
                                          {"XL/workbook.xml", "<w/>"},
                                          {"xl/_rels/workbook.xml.rels", book_rels}}));
  ASSERT_TRUE(problems.has_value()) << problems.error();
  // The streamed (*problems)[0] is evaluated only when the check fails, that is when the list has
  // a first element.
  EXPECT_TRUE(problems->empty()) << (*problems)[0];
}

TEST(ResolveRelationshipTarget, Table) {
  struct Case {
    std::string_view folder, target, part;
  };
  // A relative target starts from the folder: ../media/image1.png under xl/drawings drops drawings
  // and gives xl/media/image1.png. A leading slash starts at the package root instead. Fragments,
  // "." steps and empty steps vanish, and a surplus ".." stays at the root, so three of them under
  // xl still give a.xml. Valid escapes are decoded, %20 to a space and %4a to J, while %zz is no
  // hex pair and stays as written.
  constexpr Case kCases[] = {
      {"xl/drawings", "../media/image1.png", "xl/media/image1.png"},
      {"xl", "/xl/workbook.xml", "xl/workbook.xml"},
      {"xl/worksheets", "sheet%201.xml", "xl/worksheets/sheet 1.xml"},
      {"", "xl/./a//b.xml#part", "xl/a/b.xml"},
      {"xl", "../../../a.xml", "a.xml"},
      {"xl", "%zz%4a.xml", "xl/%zzJ.xml"},
  };
  for (const Case& c : kCases) {
    // Names the failing row in the output, since the rows share one EXPECT line.
    SCOPED_TRACE(std::string(c.folder) + " + " + std::string(c.target));
    EXPECT_EQ(resolve_relationship_target(c.folder, c.target), c.part);
  }
}

TEST(RelationshipTypes, LeavesOutKindsWithoutContent) {
  auto types = package_relationship_types(data_file(TABULON_TEST_DATA_DIR, "lost_rels.xlsx"));
  ASSERT_TRUE(types.has_value()) << types.error();
  EXPECT_EQ(types->count("customxml"), 1U);
  // Keys are lower case for lookup, while the mapped value keeps its capitals, here customXml.
  EXPECT_EQ(types->at("customxml"), "customXml");
  EXPECT_EQ(types->count("calcchain"), 1U);
  EXPECT_EQ(types->count("worksheet"), 1U);
  EXPECT_EQ(types->count("comments"), 0U) << "a comments part holding only its root";
  EXPECT_EQ(types->count("hyperlink"), 0U) << "a link to a place in the workbook";
  EXPECT_FALSE(package_relationship_types("plain text").has_value());
}

TEST(XmlTags, LocalNamesDecodedValuesAndRefusedDoctype) {
  // Start tags come back as a flat list in document order, with end tags and comments adding
  // nothing: index 0 is x:a, 1 is b and 2 is x:c. Names lose their prefix.
  auto tags = parse_xml_tags(R"(<x:a xmlns:x="u" v="1 &amp; 2"><b/><!-- c --><x:c w='&#65;'/></x:a>)");
  ASSERT_TRUE(tags.has_value()) << tags.error();
  ASSERT_EQ(tags->size(), 3U);
  EXPECT_EQ((*tags)[0].name, "a");
  EXPECT_EQ((*tags)[0].attr("v"), "1 & 2");
  EXPECT_EQ((*tags)[2].name, "c");
  // The character reference &#65; stands for A, and single quotes around a value are accepted like
  // double ones.
  EXPECT_EQ((*tags)[2].attr("w"), "A");

  auto unclosed = parse_xml_tags("<a><b></a>");
  ASSERT_FALSE(unclosed.has_value());
  EXPECT_TRUE(unclosed.error().starts_with("invalid XML: "));
  // The document type declaration alone gets the document refused, so the entity e is not
  // expanded. This message is compared in full, not just by its start.
  auto doctype = parse_xml_tags(R"(<!DOCTYPE a [<!ENTITY e "x">]><a>&e;</a>)");
  ASSERT_FALSE(doctype.has_value());
  EXPECT_EQ(doctype.error(), "invalid XML: document type declarations are not read");
}

TEST(PartNames, FoldersLeftOutAndKeysCompared) {
  // Entries ending in a slash or a backslash are folders and must not appear among the part names.
  // The literal "docProps\\" holds a single backslash.
  const std::string zip = make_zip({{"xl/", ""}, {"/XL/Workbook.xml", "<w/>"}, {"docProps\\", ""}});
  auto package = open_check_package(zip);
  ASSERT_TRUE(package.has_value()) << package.error();
  const std::vector<std::string> names = package_part_names(*package);
  EXPECT_EQ(names, std::vector<std::string>{"/XL/Workbook.xml"});
  // The comparison key drops leading slashes and lowers ASCII letters, while Ä keeps its case.
  EXPECT_EQ(normalise_part_name("//XL/Ä.xml"), "xl/Ä.xml");
  // The lookup compares keys but returns the name as stored, with its slash and capitals. A name
  // that is not found gives nullopt.
  EXPECT_EQ(find_part_name(names, "xl/workbook.xml"), "/XL/Workbook.xml");
  EXPECT_EQ(find_part_name(names, "xl/other.xml"), std::nullopt);
}


// Parts a save made again may be renamed; a part counts as lost only when neither its name nor
// its bytes come back and fewer parts of its kind do. Kept parts must keep their bytes.
TEST(ComparePackageParts, NamesLostAndChangedParts) {
  constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // Writes a relationships part from pairs of kind and target. Ids run from rId1 in list order,
  // and the kind is appended to kRel to form the full type.
  const auto rels = [&](const std::vector<std::pair<std::string, std::string>>& kinds) {
    std::string out = "<Relationships>";
    int id = 0;
    for (const auto& [kind, target] : kinds)
      out += "<Relationship Id=\"rId" + std::to_string(++id) + "\" Type=\"" + std::string(kRel) + kind +
             "\" Target=\"" + target + "\"/>";
    return out + "</Relationships>";
  };
  const std::string query = "<queryTable name=\"Q\"/>";
  const std::string original = make_zip({
      {"_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}, {"thumbnail", "docProps/thumbnail.jpeg"}})},
      {"docProps/thumbnail.jpeg", "\xFF\xD8 picture"},
      {"xl/workbook.xml", "<workbook/>"},
      {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "sheet.xml"}, {"styles", "s.xml"}})},
      {"xl/s.xml", "<styleSheet><fonts/></styleSheet>"},
      {"xl/sheet.xml", "<worksheet/>"},
      {"xl/_rels/sheet.xml.rels", rels({{"vmlDrawing", "drawings/vmlDrawing1.vml"}, {"comments", "c.xml"},
                                        {"queryTable", "queryTables/q.xml"}, {"image", "media/a.png"}})},
      {"xl/drawings/vmlDrawing1.vml", "<xml><v:shape id=\"b\"/></xml>"},
      {"xl/c.xml", "<comments><commentList/></comments>"},  // holds nothing: not written again
      {"xl/queryTables/q.xml", query},
      {"xl/media/a.png", "kept picture"},
  });
  // Three parts come back in another form and must not be reported: sheet.xml is renamed with the
  // same bytes, s.xml returns as styles.xml with other bytes but the styles count stays 1, and
  // a.png returns as kept1.png byte for byte. The thumbnail and the VML drawing have no
  // counterpart, and q.xml keeps its name but has other content.
  const std::string written = make_zip({
      {"_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", "<workbook/>"},
      {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/sheet1.xml"}, {"styles", "styles.xml"}})},
      {"xl/styles.xml", "<styleSheet/>"},
      {"xl/worksheets/sheet1.xml", "<worksheet/>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", rels({{"queryTable", "../queryTables/q.xml"},
                                                    {"image", "../media/kept1.png"}})},
      {"xl/queryTables/q.xml", "<queryTable name=\"Other\"/>"},
      {"xl/media/kept1.png", "kept picture"},
  });
  // Kept parts are listed under their names in the original, so a.png has to be found again in the
  // written package by its bytes.
  const std::vector<xlsx::KeptPartBytes> kept = {
      {"xl/queryTables/q.xml", std::make_shared<const std::string>(query)},
      {"xl/media/a.png", std::make_shared<const std::string>("kept picture")}};
  auto problems = compare_package_parts(original, written, kept);
  ASSERT_TRUE(problems) << problems.error();
  // The two lost parts drop from one of their kind to none. The query table is present but differs
  // from its kept bytes, so it is changed, not lost.
  const std::vector<std::string> expected = {"lost part docProps/thumbnail.jpeg",
                                             "lost part xl/drawings/vmlDrawing1.vml",
                                             "changed part xl/queryTables/q.xml"};
  EXPECT_EQ(*problems, expected);
  // A package compared with itself must give no problems, the kept bytes included.
  auto same = compare_package_parts(original, original, kept);
  ASSERT_TRUE(same) << same.error();
  EXPECT_TRUE(same->empty()) << ::testing::PrintToString(*same);
  EXPECT_TRUE(compare_package_parts("not a zip", written, kept).error().starts_with("not a zip package: "));
}

// Fit-to-page settings are compared as the packages state them, an absent one as its default.
TEST(CompareSheetParts, FitToPageSettingsAndRichValueCells) {
  // Wraps the given XML in a small workbook whose one sheet, Data, is reached through the
  // relationships. These comparisons do without a content types part.
  const auto package = [](const std::string& sheet) {
    return make_zip({
        {"_rels/.rels", R"(<Relationships><Relationship Id="rId1" Type="http://x/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="rId1" Type="http://x/worksheet" Target="sheet1.xml"/></Relationships>)"},
        {"xl/sheet1.xml", "<worksheet>" + sheet + "</worksheet>"},
    });
  };
  const std::string original =
      package(R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><pageSetup fitToHeight="0" scale="80"/>)");
  // The value "true" equals "1" for fitToPage, and scale is 80 on both sides. Only fitToHeight is
  // left out, which reads as its default 1, so the one difference is 0 to 1.
  const std::string written = package(R"(<sheetPr><pageSetUpPr fitToPage="true"/></sheetPr><pageSetup scale="80"/>)");
  auto differences = compare_fit_to_page(original, written);
  ASSERT_TRUE(differences) << differences.error();
  EXPECT_EQ(*differences, std::vector<std::string>{"Data: fitToHeight 0 \u2192 1"});
  // Stating a default outright, as with scale 100 and fitToWidth 1, equals leaving the element
  // out.
  auto defaults = compare_fit_to_page(package(R"(<pageSetup scale="100" fitToWidth="1"/>)"), package(""));
  ASSERT_TRUE(defaults) << defaults.error();
  EXPECT_TRUE(defaults->empty()) << ::testing::PrintToString(*defaults);

  // Cells linked to rich values are counted the same way (vm="0" links nothing).
  const std::string linked = package(R"(<sheetData><row r="1"><c r="A1" t="e" vm="1"/><c r="B1" vm="2"/>)"
                                     R"(<c r="C1" vm="0"/></row></sheetData>)");
  // Here only B1 has a nonzero vm, against A1 and B1 in the linked sheet, so the counts are 1 and
  // 2. The error type of A1 alone does not count.
  const std::string unlinked = package(R"(<sheetData><row r="1"><c r="A1" t="e"/><c r="B1" vm="1"/></row></sheetData>)");
  auto cells = compare_rich_value_cells(linked, unlinked);
  ASSERT_TRUE(cells) << cells.error();
  EXPECT_EQ(*cells, std::vector<std::string>{"Data: cells with rich values 2 \u2192 1"});
  auto same = compare_rich_value_cells(linked, linked);
  ASSERT_TRUE(same) << same.error();
  EXPECT_TRUE(same->empty());
}

}  // namespace
}  // namespace tabulon::check
