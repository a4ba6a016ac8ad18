#include <gtest/gtest.h>

#include "fixture.hpp"
#include "tabulon/check/package_check.hpp"

namespace tabulon::check {
namespace {

using testing::data_file;
using testing::make_zip;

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
  EXPECT_EQ(*problems, expected);
}

TEST(CheckPackage, WithoutContentTypesEveryPartLacksOne) {
  auto problems = check_package(data_file(TABULON_TEST_DATA_DIR, "no_content_types.xlsx"));
  ASSERT_TRUE(problems.has_value()) << problems.error();
  const std::vector<std::string> expected = {"no [Content_Types].xml", "part _rels/.rels has no content type",
                                             "part xl/workbook.xml has no content type"};
  EXPECT_EQ(*problems, expected);
}

TEST(CheckPackage, FatalErrorsReplaceTheProblems) {
  auto bad_rels = check_package(data_file(TABULON_TEST_DATA_DIR, "bad_rels.xlsx"));
  ASSERT_FALSE(bad_rels.has_value());
  EXPECT_TRUE(bad_rels.error().starts_with("xl/_rels/workbook.xml.rels: invalid XML: ")) << bad_rels.error();

  auto not_zip = check_package("a,b\n1,2\n");
  ASSERT_FALSE(not_zip.has_value());
  EXPECT_TRUE(not_zip.error().starts_with("not a zip package: ")) << not_zip.error();

  auto bad_types = check_package(make_zip({{"[Content_Types].xml", "<Types><Default"}}));
  ASSERT_FALSE(bad_types.has_value());
  EXPECT_TRUE(bad_types.error().starts_with("[Content_Types].xml: invalid XML: ")) << bad_types.error();
}

TEST(CheckPackage, SoundPackageHasNoProblems) {
  const std::string types =
      R"(<Types><Default Extension="rels" ContentType="x"/><Default Extension="XML" ContentType="y"/></Types>)";
  const std::string rels =
      R"(<Relationships><Relationship Id="rId1" Type="a/officeDocument" Target="xl/Workbook.xml"/></Relationships>)";
  auto problems =
      check_package(make_zip({{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"XL/workbook.xml", "<w/>"}}));
  ASSERT_TRUE(problems.has_value()) << problems.error();
  EXPECT_TRUE(problems->empty());
}

TEST(ResolveRelationshipTarget, Table) {
  struct Case {
    std::string_view folder, target, part;
  };
  constexpr Case kCases[] = {
      {"xl/drawings", "../media/image1.png", "xl/media/image1.png"},
      {"xl", "/xl/workbook.xml", "xl/workbook.xml"},
      {"xl/worksheets", "sheet%201.xml", "xl/worksheets/sheet 1.xml"},
      {"", "xl/./a//b.xml#part", "xl/a/b.xml"},
      {"xl", "../../../a.xml", "a.xml"},
      {"xl", "%zz%4a.xml", "xl/%zzJ.xml"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + std::string(c.target));
    EXPECT_EQ(resolve_relationship_target(c.folder, c.target), c.part);
  }
}

TEST(RelationshipTypes, LeavesOutKindsWithoutContent) {
  auto types = package_relationship_types(data_file(TABULON_TEST_DATA_DIR, "lost_rels.xlsx"));
  ASSERT_TRUE(types.has_value()) << types.error();
  EXPECT_EQ(types->count("customxml"), 1U);
  EXPECT_EQ(types->at("customxml"), "customXml");
  EXPECT_EQ(types->count("calcchain"), 1U);
  EXPECT_EQ(types->count("worksheet"), 1U);
  EXPECT_EQ(types->count("comments"), 0U) << "a comments part holding only its root";
  EXPECT_EQ(types->count("hyperlink"), 0U) << "a link to a place in the workbook";
  EXPECT_FALSE(package_relationship_types("plain text").has_value());
}

TEST(XmlTags, LocalNamesDecodedValuesAndRefusedDoctype) {
  auto tags = parse_xml_tags(R"(<x:a xmlns:x="u" v="1 &amp; 2"><b/><!-- c --><x:c w='&#65;'/></x:a>)");
  ASSERT_TRUE(tags.has_value()) << tags.error();
  ASSERT_EQ(tags->size(), 3U);
  EXPECT_EQ((*tags)[0].name, "a");
  EXPECT_EQ((*tags)[0].attr("v"), "1 & 2");
  EXPECT_EQ((*tags)[2].name, "c");
  EXPECT_EQ((*tags)[2].attr("w"), "A");

  auto unclosed = parse_xml_tags("<a><b></a>");
  ASSERT_FALSE(unclosed.has_value());
  EXPECT_TRUE(unclosed.error().starts_with("invalid XML: "));
  auto doctype = parse_xml_tags(R"(<!DOCTYPE a [<!ENTITY e "x">]><a>&e;</a>)");
  ASSERT_FALSE(doctype.has_value());
  EXPECT_EQ(doctype.error(), "invalid XML: document type declarations are not read");
}

TEST(PartNames, FoldersLeftOutAndKeysCompared) {
  const std::string zip = make_zip({{"xl/", ""}, {"/XL/Workbook.xml", "<w/>"}, {"docProps\\", ""}});
  auto package = open_check_package(zip);
  ASSERT_TRUE(package.has_value()) << package.error();
  const std::vector<std::string> names = package_part_names(*package);
  EXPECT_EQ(names, std::vector<std::string>{"/XL/Workbook.xml"});
  EXPECT_EQ(normalise_part_name("//XL/Ä.xml"), "xl/Ä.xml");
  EXPECT_EQ(find_part_name(names, "xl/workbook.xml"), "/XL/Workbook.xml");
  EXPECT_EQ(find_part_name(names, "xl/other.xml"), std::nullopt);
}

}  // namespace
}  // namespace tabulon::check
