/*
 * Writes packages and their supporting parts, then checks the result by searching the produced XML
 * or by opening the archive again with the package reader. PackageWriter collects parts, content
 * types and warnings in order, and finish consumes it and returns the archive bytes. The other
 * tests cover what goes into such parts: relationship lists, the shared string table and the
 * document properties. Much of what is checked is order, since archive entries, string indexes and
 * relationship ids all follow the sequence of calls.
 */
#include "package/package_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tabulon/xlsx/package.hpp"
#include "workbook/part_writers.hpp"

namespace tabulon::xlsx {
namespace {

// The first registration of png holds against the later image/other. The rels and xml defaults are
// there without being added, and a part given no content type gets no Override.
TEST(PackageWriter, ContentTypesSortDefaultsAndKeepTheFirstRegistration) {
  PackageWriter package;
  package.add_default("png", "image/png");
  package.add_default("jpeg", "image/jpeg");
  package.add_default("png", "image/other");
  package.add_part("xl/styles.xml", "type/styles", "<a/>");
  package.add_part("xl/worksheets/_rels/sheet1.xml.rels", std::nullopt, "<b/>");
  const std::string types = package.content_types_xml();
  const auto jpeg = types.find("Extension=\"jpeg\""), png = types.find("Extension=\"png\""),
             rels = types.find("Extension=\"rels\""), xml = types.find("Extension=\"xml\"");
  // find returns npos, the largest value, for a missing entry. Once xml is known to be found, the
  // rising chain below proves that the other three were found too.
  ASSERT_NE(xml, std::string::npos);
  EXPECT_TRUE(jpeg < png && png < rels && rels < xml);
  EXPECT_NE(types.find("<Default Extension=\"png\" ContentType=\"image/png\"/>"), std::string::npos);
  EXPECT_NE(types.find("<Override PartName=\"/xl/styles.xml\" ContentType=\"type/styles\"/>"),
            std::string::npos);
  EXPECT_EQ(types.find("sheet1.xml.rels"), std::string::npos);
}

// The fixed parts are pulled to the front in a set order whatever order they were added in, and
// the others follow as added. The match is on the exact name: xl/Workbook.xml differs in case and
// stays among the rest.
TEST(PackageWriter, ArchiveOrderPutsThePackageSkeletonFirstAndKeepsTheRest) {
  PackageWriter package;
  for (std::string name : {"xl/b.xml", "xl/Workbook.xml", "xl/_rels/workbook.xml.rels",
                           "docProps/core.xml", "xl/workbook.xml", "docProps/app.xml",
                           "xl/a.xml", "_rels/.rels"})
    package.add_part(name, std::nullopt, "<x/>");
  auto bytes = std::move(package).finish();
  ASSERT_TRUE(bytes);
  auto reader = open_package(*bytes);
  ASSERT_TRUE(reader);
  const std::vector<std::string_view> expected = {
      "[Content_Types].xml", "_rels/.rels",     "docProps/core.xml",
      "docProps/app.xml",    "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
      "xl/b.xml",            "xl/Workbook.xml", "xl/a.xml"};
  EXPECT_EQ(reader->part_names(), expected);
}

// Parts made later at two marks stand where they would had they been made then: in the
// archive, among the content types and among the warnings, whatever was added meanwhile.
TEST(PackageWriter, PartsAddedAtMarksTakeTheirPlaces) {
  PackageWriter package;
  package.add_part("xl/a.xml", "type/a", "<a/>");
  // Taken after a, so whatever is added here later must come before d.
  const PackageWriter::Mark first = package.mark();
  package.add_part("xl/d.xml", "type/d", "<d/>");
  package.warnings.push_back("d");
  // Taken when two parts were present. Adding b and c at the first mark puts two more in front of
  // this place, and the mark must still mean after d, not the old position.
  const PackageWriter::Mark second = package.mark();
  package.add_part("xl/g.xml", "type/g", "<g/>");
  package.warnings.push_back("g");
  package.add_at(first, [&] {
    package.add_part("xl/b.xml", "type/b", "<b/>");
    package.add_part("xl/c.xml", std::nullopt, "<c/>");
    package.warnings.push_back("b");
  });
  package.add_at(second, [&] {
    package.add_part("xl/e.xml", "type/e", "<e/>");
    package.warnings.push_back("e");
    package.add_part("xl/f.xml", std::nullopt, "<f/>");
    package.warnings.push_back("f");
  });
  // The warnings were pushed in the order d, g, b, e, f. The expected list shows them moved to
  // their marks along with the parts.
  EXPECT_EQ(package.warnings, (std::vector<std::string>{"b", "d", "e", "f", "g"}));
  const std::string types = package.content_types_xml();
  std::vector<std::size_t> at;
  // c and f are left out because they were added without a content type and so have no Override to
  // look for.
  for (std::string_view name : {"/xl/a.xml", "/xl/b.xml", "/xl/d.xml", "/xl/e.xml", "/xl/g.xml"}) {
    // The quotes make the search match a whole attribute value.
    at.push_back(types.find("\"" + std::string(name) + "\""));
    ASSERT_NE(at.back(), std::string::npos) << name;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << types;
  auto bytes = std::move(package).finish();
  ASSERT_TRUE(bytes);
  auto reader = open_package(*bytes);
  ASSERT_TRUE(reader);
  const std::vector<std::string_view> expected = {"[Content_Types].xml", "xl/a.xml", "xl/b.xml", "xl/c.xml",
                                                  "xl/d.xml",            "xl/e.xml", "xl/f.xml", "xl/g.xml"};
  EXPECT_EQ(reader->part_names(), expected);
}

TEST(PackageWriter, LargePartsDeflatedInPiecesReadBackWhole) {
  std::string big;
  std::uint32_t seed = 1;
  // The text must be large for its deflating to be split up; varied cell values keep it from being
  // one short repeat.
  while (big.size() < 3'500'000) {
    seed = seed * 1664525u + 1013904223u;
    big += "<c r=\"A" + std::to_string(seed % 100000) + "\"><v>" + std::to_string(seed) + "</v></c>";
  }
  // The package is built twice from the same text, since work split into pieces must still yield
  // identical archives from run to run.
  auto write = [&] {
    PackageWriter package;
    package.add_part("xl/worksheets/sheet1.xml", "type/sheet", big);
    return std::move(package).finish();
  };
  auto first = write();
  auto second = write();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(*first == *second);
  auto reader = open_package(*first);
  ASSERT_TRUE(reader);
  auto part = read_part_bytes(*reader, "xl/worksheets/sheet1.xml", 1u << 30);
  ASSERT_TRUE(part && *part);
  EXPECT_TRUE(**part == big);
}

// Internal and external targets share one sequence of ids. The kind selects the type address, and
// not all kinds have the same base: core-properties and vbaProject each have their own.
TEST(Relationships, NumbersEntriesAndEscapesTargets) {
  Relationships rels;
  EXPECT_EQ(rels.add_kind("worksheet", "worksheets/sheet1.xml"), "rId1");
  EXPECT_EQ(rels.add_kind("core-properties", "docProps/core.xml"), "rId2");
  EXPECT_EQ(rels.add_external_kind("hyperlink", "http://x/?a=1&b=2"), "rId3");
  const std::string xml = rels.to_xml();
  EXPECT_NE(xml.find("Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                     "metadata/core-properties\""),
            std::string::npos);
  EXPECT_NE(xml.find("Target=\"http://x/?a=1&amp;b=2\" TargetMode=\"External\"/>"),
            std::string::npos);
  EXPECT_EQ(relationship_type_for_kind("vbaProject"),
            "http://schemas.microsoft.com/office/2006/relationships/vbaProject");
}

// intern returns the index given at first use. Its four calls count as four references to three
// texts, as case makes a and A different.
TEST(SharedStrings, CountsReferencesAndKeepsFirstUseOrder) {
  SharedStrings strings;
  EXPECT_EQ(strings.intern("a"), 0u);
  EXPECT_EQ(strings.intern("b"), 1u);
  EXPECT_EQ(strings.intern("a"), 0u);
  EXPECT_EQ(strings.intern("A"), 2u);
  EXPECT_EQ(strings.references(), 4u);
  EXPECT_EQ(strings.texts().size(), 3u);
}

TEST(SharedStrings, ManyTextsKeepTheirIndexesAcrossGrowth) {
  SharedStrings strings;
  // A plain map serves as the model to compare with: it holds the index each text got when it was
  // first seen.
  std::map<std::string, std::uint32_t> expected;
  for (std::uint32_t i = 0; i < 200'000; ++i) {
    // Repeats, an empty text, texts one byte apart and texts with a zero byte inside.
    std::string text = i % 3 == 0 ? std::to_string(i / 7) : "t" + std::to_string(i % 50'000);
    // Every clearing after the first is a repeat of the same empty text, which must keep the index
    // it got at i = 1.
    if (i % 1000 == 1) text.clear();
    // The zero byte counts as part of the text, so a table that stopped at it would confuse this
    // text with the shorter one.
    if (i % 1000 == 2) text.push_back('\0');
    // The size is taken before the insertion, so a new text gets the next free index and a known
    // one keeps its own. For instance i = 21 and i = 24 both give the text 3.
    const auto [it, added] = expected.try_emplace(text, static_cast<std::uint32_t>(expected.size()));
    ASSERT_EQ(strings.intern(text), it->second) << i;
  }
  ASSERT_EQ(strings.texts().size(), expected.size());
  // A second pass after the last growth, because a correct index at the time of interning does not
  // show that the stored texts survived later additions.
  for (const auto& [text, index] : expected) EXPECT_EQ(strings.texts()[index], text);
  EXPECT_EQ(strings.references(), 200'000u);
}

TEST(DocumentProperties, WriteOnlyNonEmptyFieldsEscaped) {
  model::DocProps props;
  // Checked before any field is set: an empty company leaves out the element instead of writing an
  // empty one.
  EXPECT_EQ(write_app_properties(props).find("<Company>"), std::string::npos);
  props.title = "A & B";
  props.description = "line\nbreak\x01";
  props.author = "Ann";
  props.company = "Co";
  const std::string core = write_core_properties(props);
  EXPECT_NE(core.find("<dc:title>A &amp; B</dc:title>"), std::string::npos);
  // A control character has no XML 1.0 form, not even as a reference: it is dropped.
  EXPECT_NE(core.find("<dc:description>line&#10;break</dc:description>"), std::string::npos);
  EXPECT_NE(core.find("<dc:creator>Ann</dc:creator>"), std::string::npos);
  // The company belongs to the app properties, so it must be absent from the core part even when
  // it is set.
  EXPECT_EQ(core.find(">Co<"), std::string::npos);
  EXPECT_NE(write_app_properties(props).find("<Company>Co</Company>"), std::string::npos);
}

}  // namespace
}  // namespace tabulon::xlsx
