// Content the model does not hold: gathered when a package is read (within its budgets),
// written back under names apart from the writer's own, with relationship ids renamed, the
// kept drawing merged with the notes drawing, kept chart sheets placed among the worksheets,
// and external links rebased for the folder a save writes to.
#include <gtest/gtest.h>

#include <algorithm>

#include "passthrough/passthrough.hpp"
#include "read_file.hpp"
#include "saved_package.hpp"
#include "tabulon/xlsx/external_links.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

using testing::Entries;
using testing::make_zip;
using testing::read_file;

// The trailing slash lets rels_xml append a short type name such as "image". read_sheet_with cuts
// that last character off to get the namespace URI bound to the r prefix.
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Compares whole strings, so a warning has to match word for word; a part of one does not count.
bool listed(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Each item is id, type and target. A type without a slash is a short name and gets kRel in front;
// one with a slash is taken as a full URI. `extra` goes into every Relationship tag, and nothing
// is escaped, so callers pass text that is already valid in an attribute.
std::string rels_xml(const std::vector<std::tuple<std::string, std::string, std::string>>& items,
                     std::string_view extra = "") {
  std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, type, target] : items)
    out += "<Relationship Id=\"" + id + "\" Type=\"" + (type.find('/') == std::string::npos ? std::string(kRel) + type : type) +
           "\" Target=\"" + target + "\"" + std::string(extra) + "/>";
  return out + "</Relationships>";
}

// The odd spellings matter: the extension is "BIN" while the test part ends in ".bin", and the
// Override names "/A/Odd" while the walk asks for "a/odd". A name without an extension matches
// neither a Default nor the Override.
const std::string kTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"BIN\" ContentType=\"application/octet-stream\"/>"
    "<Override PartName=\"/A/Odd\" ContentType=\"text/odd\"/></Types>";

// ---- The fixture: every kind of kept content, saved and read again ----

class PassthroughFixture : public ::testing::Test {
 protected:
  // Runs before each test in the class, so every test starts from a fresh read. A failed ASSERT
  // here also keeps the test body from running, which is why the bodies use `imported` without
  // checking it.
  void SetUp() override {
    input = read_file(TABULON_TEST_DATA_DIR "/tests/data/passthrough.xlsx");
    auto read = read_xlsx(input);
    ASSERT_TRUE(read) << read.error().display();
    imported = std::move(*read);
  }
  // The package bytes stay at hand so that a test can open the source again and compare its parts
  // with the saved ones.
  std::string input;
  ImportedWorkbook imported;
};

TEST_F(PassthroughFixture, ReadKeepsWhatTheModelDoesNotHold) {
  const auto& w = imported.warnings;
  EXPECT_TRUE(listed(w, "links to external workbooks were kept; they are not followed or refreshed"));
  EXPECT_TRUE(listed(w, "sheet \"Data\": embedded objects and form controls are not shown; they are kept for saving"));
  // A search by substring, unlike `listed`: no warning of whatever wording may speak of dropped
  // content.
  EXPECT_FALSE(std::any_of(w.begin(), w.end(), [](const std::string& s) { return s.find("dropped") != std::string::npos; }))
      << ::testing::PrintToString(w);
  // The package has three tabs, but the chart sheet is kept content and not a model sheet, so the
  // model counts two.
  ASSERT_EQ(imported.workbook.sheet_count(), 2u);
  const KeptContent* book = kept_content(imported.workbook.passthrough);
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->chart_sheets.size(), 1u);
  EXPECT_EQ(book->chart_sheets[0].name, "Chart1");
  // Positions count from 0 among all tabs: Data is 0, Chart1 is 1, Other is 2.
  EXPECT_EQ(book->chart_sheets[0].position, 1u);
  EXPECT_EQ(book->package_relationships.size(), 1u);
  std::vector<std::string> keys;
  for (const KeptElement& e : book->elements) keys.push_back(e.key);
  // This is the order of the kept list, not of the saved file: the save puts fileVersion straight
  // after the workbook tag and externalReferences after the sheets.
  EXPECT_EQ(keys, (std::vector<std::string>{"externalReferences", "fileVersion", "ext"}));
  const KeptContent* data = kept_content(imported.workbook.sheet(0)->passthrough);
  ASSERT_NE(data, nullptr);
  keys.clear();
  for (const KeptElement& e : data->elements) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"pageSetup", "picture", "oleObjects", "controls"}));
  ASSERT_TRUE(data->vml_drawing);
  // The note lives in the model as a comment, checked below, so its shape is taken out of the kept
  // drawing; otherwise a save would write the note twice. The checkbox shape has no place in the
  // model and stays.
  EXPECT_EQ(data->vml_drawing->data->find("ObjectType=\"Note\""), std::string::npos);
  EXPECT_NE(data->vml_drawing->data->find("ObjectType=\"Checkbox\""), std::string::npos);
  EXPECT_EQ(imported.workbook.sheet(0)->comments.size(), 1u);
  // A sheet with nothing to keep has a null passthrough, not an empty KeptContent, so code that
  // reads it must allow for null.
  EXPECT_EQ(imported.workbook.sheet(1)->passthrough, nullptr);
}

TEST_F(PassthroughFixture, SaveWritesKeptPartsBackByteForByte) {
  const testing::SavedPackage saved = testing::save(imported.workbook);
  EXPECT_TRUE(saved.warnings.empty()) << ::testing::PrintToString(saved.warnings);
  auto source = open_package(input);
  ASSERT_TRUE(source);
  // Parts of the keep-name folders come back under their own names, unchanged.
  for (std::string name : {"docProps/custom.xml", "customXml/item1.xml", "customXml/itemProps1.xml",
                           "xl/connections.xml", "xl/externalLinks/externalLink1.xml",
                           "xl/printerSettings/printerSettings1.bin", "xl/embeddings/oleObject1.bin",
                           "xl/ctrlProps/ctrlProp1.xml", "xl/activeX/activeX1.xml", "xl/activeX/activeX1.bin",
                           "xl/queryTables/queryTable1.xml"}) {
    SCOPED_TRACE(name);
    auto original = read_part_bytes(*source, name, 1u << 20);
    // Two levels are checked because the result is dereferenced twice below: the read itself has
    // to succeed, and it has to hold the part's bytes.
    ASSERT_TRUE(original && *original);
    EXPECT_TRUE(saved.part(name) == **original);
  }
  // Others get a "kept" name in their folder; their bytes are the same.
  auto image = read_part_bytes(*source, "xl/media/image1.png", 1u << 20);
  // The rest of a "kept" name is left open, so a part counts as found when one entry has both the
  // prefix and the exact bytes.
  auto kept_named = [&](std::string_view prefix, const std::string& bytes) {
    return std::any_of(saved.parts.begin(), saved.parts.end(),
                       [&](const auto& entry) { return entry.first.starts_with(prefix) && entry.second == bytes; });
  };
  EXPECT_TRUE(kept_named("xl/media/kept", **image));
  EXPECT_TRUE(kept_named("xl/chartsheets/kept", **read_part_bytes(*source, "xl/chartsheets/sheet1.xml", 1u << 20)));
  EXPECT_TRUE(kept_named("xl/charts/kept", **read_part_bytes(*source, "xl/charts/chart1.xml", 1u << 20)));

  const std::string& book = saved.part("xl/workbook.xml");
  // The search text runs from the workbook tag through fileVersion without a gap, so it also
  // proves that nothing is written between them.
  EXPECT_NE(book.find("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                      "<fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"27425\"/>"),
            std::string::npos);
  // The chart sheet stands where it stood; the worksheet after it moves up one place.
  const std::size_t data = book.find("<sheet name=\"Data\" sheetId=\"1\"");
  const std::size_t chart = book.find("<sheet name=\"Chart1\" sheetId=\"2\" r:id=\"rId");
  const std::size_t other = book.find("<sheet name=\"Other\" sheetId=\"3\"");
  // Must come before the comparison below: npos is the largest size_t, so `data < chart` would
  // hold for a chart sheet that was not written.
  ASSERT_NE(chart, std::string::npos) << book;
  EXPECT_TRUE(data < chart && chart < other);
  // activeTab and localSheetId count tabs from 0 with chart sheets included. Other is sheet 1 in
  // the model, but Chart1 stands before it, so both are written as 2.
  EXPECT_NE(book.find("activeTab=\"2\""), std::string::npos);
  EXPECT_NE(book.find("<definedName name=\"Local\" localSheetId=\"2\">"), std::string::npos);
  // The kept fragment brings its own xmlns:r declaration, so its prefix is bound wherever the
  // element is placed.
  EXPECT_NE(book.find("</sheets><externalReferences xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships\"><externalReference r:id=\"rId"),
            std::string::npos);
  // What was kept is the single ext element, under the key "ext"; the save puts the extLst around
  // it.
  EXPECT_NE(book.find("<extLst><ext uri=\"{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}\""), std::string::npos);
  // Kept workbook relationships take the first ids; kept package relationships follow the writer's.
  const std::string& book_rels = saved.part("xl/_rels/workbook.xml.rels");
  // The target starts with a slash, so it is read from the package root and does not depend on the
  // folder of the part that refers to it.
  EXPECT_NE(book_rels.find("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                           "customXml\" Target=\"/customXml/item1.xml\""),
            std::string::npos);
  // The writer's own package relationships use rId1 to rId3, so the one kept relationship becomes
  // rId4.
  EXPECT_NE(saved.part("_rels/.rels").find("Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                           "relationships/custom-properties\" Target=\"/docProps/custom.xml\""),
            std::string::npos);
  // An external target is no part of the package, so it gets neither a leading slash nor a new
  // name.
  EXPECT_NE(saved.part("xl/externalLinks/_rels/externalLink1.xml.rels")
                .find("Target=\"prices/other.xlsx\" TargetMode=\"External\""),
            std::string::npos);

  const std::string& sheet = saved.part("xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("orientation=\"landscape\" r:id=\"rId"), std::string::npos);
  const std::size_t legacy = sheet.find("<legacyDrawing");
  const std::size_t picture = sheet.find("<picture");
  const std::size_t objects = sheet.find("<oleObjects");
  const std::size_t controls = sheet.find("<controls");
  ASSERT_NE(controls, std::string::npos) << sheet;
  // The worksheet schema fixes this order of elements. Only `controls` is compared with npos, and
  // that is enough: if one of the other three were missing, its npos would break the chain of
  // comparisons.
  EXPECT_TRUE(legacy < picture && picture < objects && objects < controls);
  EXPECT_NE(sheet.find("<mc:AlternateContent"), std::string::npos);

  // The notes drawing carries the kept control shapes; the note moves to a block of its own.
  const std::string& vml = saved.part("xl/drawings/vmlDrawing1.vml");
  // VML shape numbers come in blocks of 1024, and idmap lists the blocks in use. The kept control
  // has 1026 = 1 * 1024 + 2 and holds block 1, so the note moves to the next block and becomes 2 *
  // 1024 + 1 = 2049.
  EXPECT_NE(vml.find("data=\"1,2\""), std::string::npos) << vml;
  EXPECT_NE(vml.find("_x0000_s1026"), std::string::npos);
  EXPECT_NE(vml.find("id=\"_x0000_s2049\""), std::string::npos);
  // The merged drawing also takes over the kept drawing's relationships, pointed at the image's
  // new name.
  EXPECT_NE(saved.part("xl/drawings/_rels/vmlDrawing1.vml.rels").find("Target=\"/xl/media/kept"), std::string::npos);
}

// A name into a kept link is saved with that link, so the save has nothing to say about it;
// a name into a link the package does not hold still is reported.
TEST_F(PassthroughFixture, NamesIntoKeptLinksAreSavedWithThem) {
  // A copy, so that the added names do not reach the imported workbook.
  model::Workbook book = imported.workbook;
  book.names.push_back({"Rate", std::nullopt, "[1]Prices!$A$1", "", false});
  const testing::SavedPackage linked = testing::save(book);
  EXPECT_TRUE(linked.warnings.empty()) << ::testing::PrintToString(linked.warnings);
  EXPECT_NE(linked.part("xl/workbook.xml").find("<definedName name=\"Rate\">[1]Prices!$A$1</definedName>"),
            std::string::npos);
  // Rate is still in the book, so the exact comparison below shows two things: the single warning
  // comes from [2], for which no link is kept, and a link reference is found inside a function
  // call as well.
  book.names.push_back({"Elsewhere", std::nullopt, "SUM([2]Prices!$A$1:$A$3)", "", false});
  EXPECT_EQ(testing::save(book).warnings,
            std::vector<std::string>{"names that refer to other workbooks were saved without the links to those workbooks"});
}

TEST_F(PassthroughFixture, ReadingTheSaveKeepsTheSameAndSavesTheSame) {
  auto saved = write_xlsx(imported.workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  auto second = read_xlsx(saved->bytes);
  ASSERT_TRUE(second);
  const KeptContent* a = kept_content(imported.workbook.passthrough);
  const KeptContent* b = kept_content(second->workbook.passthrough);
  ASSERT_NE(b, nullptr);
  // Counts are enough at this point; the byte comparison at the end covers names, ids and
  // contents.
  EXPECT_EQ(a->parts.size(), b->parts.size());
  EXPECT_EQ(b->chart_sheets.size(), 1u);
  const KeptContent* sa = kept_content(imported.workbook.sheet(0)->passthrough);
  const KeptContent* sb = kept_content(second->workbook.sheet(0)->passthrough);
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(sa->parts.size(), sb->parts.size());
  EXPECT_EQ(sa->elements.size(), sb->elements.size());
  auto again = write_xlsx(second->workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(again);
  // Equal bytes for the whole zip mean that a second round trip changes nothing: kept names are
  // not renamed again, ids do not drift, entries keep their order and no time of saving gets in.
  // Anything in the writer that varies between runs breaks this test.
  EXPECT_TRUE(again->bytes == saved->bytes);
}

TEST_F(PassthroughFixture, ChartSheetLeftOutOnceTheModelNoLongerSuitsItIsSaid) {
  // Renaming the sheet the chart reads leaves the chart sheet out, with its parts.
  model::Workbook renamed = imported.workbook;
  // Sheet 0 is Data, the sheet the chart's formulas name. Those formulas are kept text and do not
  // follow the rename, so they now point at nothing.
  ASSERT_TRUE(renamed.rename_sheet(0, "Numbers"));
  testing::SavedPackage saved = testing::save(renamed);
  EXPECT_TRUE(listed(saved.warnings,
                  "chart sheet \"Chart1\" was left out: its charts refer to a sheet that no longer exists"));
  EXPECT_EQ(saved.part("xl/workbook.xml").find("Chart1"), std::string::npos);
  for (const std::string& name : saved.order) EXPECT_FALSE(name.starts_with("xl/chartsheets/")) << name;
  // With the chart sheet gone, Other moves back from tab 2 to tab 1, and activeTab has to follow.
  EXPECT_NE(saved.part("xl/workbook.xml").find("activeTab=\"1\""), std::string::npos);

  // A worksheet of the same name, in any letter case, takes its place.
  model::Workbook clash = imported.workbook;
  // Starts from the imported workbook again, so the chart's source sheet still exists and the name
  // clash is the only reason to leave the chart sheet out.
  ASSERT_TRUE(clash.rename_sheet(1, "CHART1"));
  saved = testing::save(clash);
  EXPECT_TRUE(listed(saved.warnings, "chart sheet \"Chart1\" was left out: a worksheet has its name"));
}

// ---- Gathering rules, on hand-made packages ----

struct Walk {
  // Declared before `package`, so the bytes are destroyed after the reader that was opened on
  // them.
  std::string zip;
  std::optional<PackageReader> package;
  GatherContext gather;
  KeptContent owner;
  // Like `owner` and the budgets in `gather`, this carries over from one run to the next, so later
  // runs on the same Walk see what earlier ones kept and spent.
  std::unordered_set<std::string> visited;

  // `declared`: an uncompressed size the first entry claims, for the size limits.
  explicit Walk(Entries entries, std::optional<std::uint32_t> declared = std::nullopt) {
    // Goes in last, so that entry 0 is the caller's first part, the one declare_size changes.
    entries.emplace_back("[Content_Types].xml", kTypes);
    zip = make_zip(entries);
    if (declared) testing::declare_size(zip, 0, *declared);
    auto opened = open_package(zip);
    EXPECT_TRUE(opened);
    package.emplace(std::move(*opened));
    gather = read_gather_context(*package);
  }
  // Walks from a single internal relationship. Returns nullopt when everything it reached was
  // kept, or else the reason for the refusal as text.
  std::optional<std::string> run(const std::string& target, std::string type = "customXml") {
    Relationship start{"rId1", std::string(kRel) + type, target, false};
    return walk_kept_parts(gather, *package, owner, std::span<const Relationship>(&start, 1), visited);
  }
};

TEST(PassthroughWalk, FollowsRelationshipsOnceAndRefusesModelledKinds) {
  // A cycle keeps each part once.
  Walk cycle({{"a.xml", "<a/>"}, {"_rels/a.xml.rels", rels_xml({{"r1", "x", "b.xml"}})},
              {"b.xml", "<b/>"}, {"_rels/b.xml.rels", rels_xml({{"r1", "x", "a.xml"}})}});
  EXPECT_EQ(cycle.run("a.xml"), std::nullopt);
  ASSERT_EQ(cycle.owner.parts.size(), 2u);
  // Parts are listed in the order the walk reaches them, the starting part first.
  EXPECT_EQ(cycle.owner.parts[1].name, "b.xml");
  // The owner holds only the relationship the walk started from. The links between a.xml and b.xml
  // belong to the parts themselves.
  EXPECT_EQ(cycle.owner.relationships.size(), 1u);
  // Each part kept costs one: 4096 less two parts. A part counted again on its second visit would
  // leave less.
  EXPECT_EQ(cycle.gather.parts_budget, 4094u);

  // A part that leads to a worksheet is refused, and nothing of the walk stays.
  Walk modelled({{"a.xml", "<a/>"}, {"_rels/a.xml.rels", rels_xml({{"r1", "worksheet", "s.xml"}})}});
  // s.xml is not in the package, yet the reason is not that it is missing: the relationship type
  // is judged before the target is looked up.
  EXPECT_EQ(modelled.run("a.xml"), "it refers to worksheet");
  // `visited` has to be emptied along with the rest, or a later walk would take a.xml for a part
  // already kept.
  EXPECT_TRUE(modelled.owner.parts.empty() && modelled.owner.relationships.empty() && modelled.visited.empty());

  // Content types: Defaults in any case, Overrides by part key, none for a name without one.
  Walk types({{"x/data.bin", "1"}, {"A/Odd", "2"}, {"plain", "3"}});
  EXPECT_EQ(types.run("x/data.bin"), std::nullopt);
  EXPECT_EQ(types.owner.parts[0].content_type, "application/octet-stream");
  EXPECT_EQ(types.run("a/odd"), std::nullopt);
  // Index 1, because the part from the run before is still in `owner`.
  EXPECT_EQ(types.owner.parts[1].content_type, "text/odd");
  EXPECT_EQ(types.run("plain"), "plain has no content type");
  // The name has a content type through the xml Default, so what fails here is finding the part
  // itself.
  EXPECT_EQ(types.run("gone.xml"), "gone.xml is missing");
}

TEST(PassthroughWalk, LimitsDepthRelationshipCountAndBudgets) {
  // A chain of 17 parts is kept; an 18th is too deep.
  auto chain = [](int length) {
    Entries entries;
    for (int i = 0; i < length; ++i) {
      const std::string name = "p" + std::to_string(i) + ".xml";
      entries.emplace_back(name, "<p/>");
      if (i + 1 < length)
        entries.emplace_back("_rels/" + name + ".rels", rels_xml({{"r", "x", "p" + std::to_string(i + 1) + ".xml"}}));
    }
    return entries;
  };
  EXPECT_EQ(Walk(chain(17)).run("p0.xml"), std::nullopt);
  EXPECT_EQ(Walk(chain(18)).run("p0.xml"), "its relationships are nested too deeply");

  // Many relationships are read whole: their count is bounded by the part's bytes alone.
  {
    std::vector<std::tuple<std::string, std::string, std::string>> many;
    // The targets are external, so they are not followed and cost no parts; 30,000 of them would
    // not fit in the parts budget of 4096.
    for (std::size_t i = 0; i < 30'000; ++i) many.emplace_back("r" + std::to_string(i), "x", "http://e/" + std::to_string(i));
    Walk walk({{"a.xml", "<a/>"}, {"_rels/a.xml.rels", rels_xml(many, " TargetMode=\"External\"")}});
    EXPECT_EQ(walk.run("a.xml"), std::nullopt);
  }

  // A part over 64 MiB is refused with the reader's own reason.
  auto big = Walk({{"big.xml", "<a/>"}}, 67'108'865).run("big.xml");
  // 67,108,865 is 64 MiB plus one byte. The entry only claims that size and really holds four
  // bytes, so the refusal rests on the declared size.
  ASSERT_TRUE(big);
  EXPECT_NE(big->find("big.xml expands to 67108865 bytes"), std::string::npos) << *big;
  // At exactly 64 MiB the limit lets the part through, but the claimed size still does not match
  // its four bytes, so the run may fail for another reason. Only the size reason is ruled out;
  // value_or covers a run that succeeds.
  EXPECT_EQ(Walk({{"big.xml", "<a/>"}}, 67'108'864).run("big.xml").value_or("").find("expands to"), std::string::npos);

  // Spent budgets refuse later walks before anything is read.
  Walk budget({{"a.xml", "<a/>"}, {"b.xml", "<bb/>"}});
  budget.gather.parts_budget = 1;
  EXPECT_EQ(budget.run("a.xml"), std::nullopt);
  EXPECT_EQ(budget.run("b.xml"), "it has too many parts");
  // Raised so that the parts budget no longer stands in the way and the next refusal can only come
  // from the bytes.
  budget.gather.parts_budget = 10;
  budget.gather.bytes_budget = 3;
  // b.xml has five bytes and three are left. It can be tried a second time because its refused
  // walk did not leave it marked as visited.
  EXPECT_EQ(budget.run("b.xml"), "it is too large");
}

TEST(PassthroughGather, StrictPackagesAndMissingContentTypesKeepNothing) {
  const std::string strict_rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/></Relationships>";
  // There is no workbook part in this package: the relationship type in _rels/.rels alone decides
  // that it is Strict.
  std::string zip = make_zip({{"_rels/.rels", strict_rels}, {"[Content_Types].xml", kTypes}});
  auto package = open_package(zip);
  ASSERT_TRUE(package);
  GatherContext strict = read_gather_context(*package);
  EXPECT_TRUE(strict.strict);
  EXPECT_FALSE(strict.enabled);

  std::string upper = strict_rels;
  upper.replace(upper.find("http://purl.oclc.org"), 20, "HTTP://PURL.OCLC.ORG");
  zip = make_zip({{"_rels/.rels", upper}, {"[Content_Types].xml", kTypes}});
  package = open_package(zip);
  EXPECT_FALSE(read_gather_context(*package).strict);

  zip = make_zip({{"_rels/.rels", rels_xml({})}});
  package = open_package(zip);
  GatherContext none = read_gather_context(*package);
  // Gathering is off here as it is for a Strict package, but for a different reason: without
  // content types no kept part could be given one. `strict` therefore stays false.
  EXPECT_FALSE(none.enabled);
  EXPECT_FALSE(none.strict);
}

// A sheet part with the given children after its data, and its relationships.
ImportedWorkbook read_sheet_with(const std::string& children, const std::string& sheet_rels,
                                 Entries extra = {}) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // The smallest package that reads as a workbook, with one sheet named S. Sheet relationship
  // targets are relative to xl/worksheets, so "../media/p.bin" means xl/media/p.bin.
  Entries entries = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
       "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/></Types>"},
      {"_rels/.rels", rels_xml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + std::string(kRel).substr(0, kRel.size() - 1) +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels_xml({{"rId1", "worksheet", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" +
                                       std::string(kRel).substr(0, kRel.size() - 1) + "\"><sheetData/>" + children +
                                       "</worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", sheet_rels}};
  for (auto& e : extra) entries.push_back(std::move(e));
  // The zip is a temporary that is gone after this statement, so the workbook read from it has to
  // own whatever it keeps.
  auto read = read_xlsx(make_zip(entries));
  EXPECT_TRUE(read);
  // A failed read is recorded above, and the caller gets a default workbook so that its own checks
  // can still run.
  return read ? std::move(*read) : ImportedWorkbook{};
}

TEST(PassthroughGather, SheetElementsAndTheirFailures) {
  // Controls without a legacy drawing: dropped, said; the picture stays.
  auto read = read_sheet_with("<picture r:id=\"rId1\"/><controls><control r:id=\"rId2\"/></controls>",
                              rels_xml({{"rId1", "image", "../media/p.bin"}, {"rId2", "ctrlProp", "../c.xml"}}),
                              {{"xl/media/p.bin", "PIC"}, {"xl/c.xml", "<c/>"}});
  // The control's relationship and its part are both present, which leaves the missing drawing as
  // the only cause.
  EXPECT_TRUE(listed(read.warnings, "sheet \"S\": controls and embedded objects were dropped: the sheet has no VML drawing"));
  const KeptContent* kept = kept_content(read.workbook.sheet(0)->passthrough);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->elements.size(), 1u);
  EXPECT_EQ(kept->elements[0].key, "picture");
  EXPECT_FALSE(kept->vml_drawing);

  // An id that names no relationship drops the element.
  read = read_sheet_with("<legacyDrawing r:id=\"rId1\"/><oleObjects><oleObject r:id=\"rId9\"/></oleObjects>",
                         rels_xml({{"rId1", "vmlDrawing", "../d.vml"}, {"rId2", "oleObject", "../o.bin"}}),
                         {{"xl/d.vml", "<xml></xml>"}, {"xl/o.bin", "OLE"}});
  EXPECT_TRUE(listed(read.warnings, "sheet \"S\": oleObjects were dropped: it refers to a missing relationship"));
  // The kept drawing is there for the sake of controls and embedded objects. Once oleObjects is
  // dropped nothing needs it, so either there is no kept content at all or it has no drawing.
  EXPECT_FALSE(read.workbook.sheet(0)->passthrough && kept_content(read.workbook.sheet(0)->passthrough)->vml_drawing);

  // An element over 4 MiB is not kept, and that is said.
  read = read_sheet_with("<picture r:id=\"rId1\"><x>" + std::string(4'194'304, 'a') + "</x></picture>",
                         rels_xml({{"rId1", "image", "../media/p.bin"}}), {{"xl/media/p.bin", "PIC"}});
  // The text alone is 4,194,304 bytes, exactly 4 MiB, so the tags around it carry the element over
  // the limit.
  EXPECT_TRUE(listed(read.warnings, "sheet \"S\": picture were dropped: it is too large"));
}

// ---- Writing rules ----

TEST(PassthroughWrite, NamesThatCannotBeStoredAreRefusedWithAWarning) {
  auto kept = std::make_shared<KeptContent>();
  // Makes a part with no relationships of its own and "x" as its content, so each part differs by
  // name alone.
  auto part = [](std::string name) {
    return KeptPart{std::move(name), "application/octet-stream", {}, std::make_shared<const std::string>("x")};
  };
  kept->parts = {part("customXml/a:b.xml"), part(std::string("customXml/c\x01.xml")), part("customXml/ok.xml")};
  kept->relationships = {{"rId1", std::string(kRel) + "customXml", "customXml/a:b.xml", false},
                         {"rId2", std::string(kRel) + "customXml", "customXml/ok.xml", false}};
  model::Workbook workbook;
  workbook.passthrough = kept;
  const testing::SavedPackage saved = testing::save(workbook);
  EXPECT_TRUE(listed(saved.warnings, "the kept part customXml/a:b.xml was left out: its name cannot be stored in a package"));
  // The control character is shown as a question mark, so the warning stays printable.
  EXPECT_TRUE(listed(saved.warnings, "the kept part customXml/c?.xml was left out: its name cannot be stored in a package"));
  EXPECT_EQ(saved.part("customXml/ok.xml"), "x");
  const std::string& rels = saved.part("xl/_rels/workbook.xml.rels");
  EXPECT_EQ(rels.find("a:b"), std::string::npos);
  // ok.xml had rId2 when it was kept and is now rId1: ids are given out after the refused parts
  // are gone, so their relationships leave no gap.
  EXPECT_NE(rels.find("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                      "customXml\" Target=\"/customXml/ok.xml\""),
            std::string::npos);
  for (const std::string& name : saved.order) EXPECT_EQ(name.find(':'), std::string::npos);
}

TEST(PassthroughWrite, AnElementWhoseIdHasNoNewValueIsDroppedWithAWarning) {
  auto kept = std::make_shared<KeptContent>();
  // No part of this name is in `kept->parts`, so the save has nothing to write for it and rId1
  // gets no new value.
  kept->relationships = {{"rId1", std::string(kRel) + "image", "xl/media/gone.png", false}};
  kept->elements = {{"picture", "<picture xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                "relationships\" r:id=\"rId1\"/>"}};
  model::Workbook workbook;
  workbook.sheet_mut(0)->passthrough = kept;
  const testing::SavedPackage saved = testing::save(workbook);
  EXPECT_TRUE(listed(saved.warnings, "sheet \"Sheet1\": kept picture were left out: a part they refer to could not be written"));
  // The element has to go as a whole, since an r:id that names no relationship would damage the
  // sheet.
  EXPECT_EQ(saved.part("xl/worksheets/sheet1.xml").find("<picture"), std::string::npos);
}

TEST(PassthroughWrite, RelationshipIdsAreRewrittenInKeptFragments) {
  const std::map<std::string, std::string> ids = {{"rId7", "rId2"}, {"a&b", "rId3"}};
  // An id that is not in the table gives nullopt, which is how the rewrite learns that the
  // fragment cannot be saved.
  const RelationshipIdMap map = [&](std::string_view old) -> std::optional<std::string> {
    auto it = ids.find(std::string(old));
    return it == ids.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  // A declaration after the attribute in the same tag counts; single quotes become double.
  EXPECT_EQ(rewrite_relationship_ids("<c  r:id='rId7' xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                     "relationships\" name='a\"b'>t<d/></c>",
                                     map),
            "<c r:id=\"rId2\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "name=\"a&quot;b\">t<d/></c>");
  // Any prefix bound to the Strict URI; the default namespace binds no prefix.
  EXPECT_EQ(rewrite_relationship_ids("<c xmlns:q=\"http://purl.oclc.org/ooxml/officeDocument/relationships\" q:id=\"rId7\"/>", map),
            "<c xmlns:q=\"http://purl.oclc.org/ooxml/officeDocument/relationships\" q:id=\"rId2\"/>");
  // An attribute without a prefix is in no namespace, so this id is plain data. rId9 has no new
  // value, so treating it as a relationship id would make the call fail instead of returning the
  // text unchanged.
  EXPECT_EQ(rewrite_relationship_ids("<c xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                                     "id=\"rId9\"/>",
                                     map),
            "<c xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" id=\"rId9\"/>");
  // One id without a new value fails the whole fragment.
  EXPECT_EQ(rewrite_relationship_ids("<c xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                     "<d r:id=\"rId7\"/><d r:id=\"rId8\"/></c>",
                                     map),
            std::nullopt);
  // 256 open elements are fine, 257 are not; damage fails.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
  };
  // These fragments hold no ids, so the map plays no part and only the nesting depth or the
  // damaged quote decides.
  EXPECT_TRUE(rewrite_relationship_ids(nested(256), map));
  EXPECT_FALSE(rewrite_relationship_ids(nested(257), map));
  EXPECT_FALSE(rewrite_relationship_ids("<a b=\"c></a>", map));
}

TEST(PassthroughWrite, FormulaSheetNames) {
  // Names come out in the order they appear, without their quotes and with a doubled quote read as
  // one. A reference with a [n] prefix belongs to another workbook and gives no name, quoted or
  // not. Without a closing quote there is no name either.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"Sheet1!$B$2:$B$5", {"Sheet1"}},
      {"(Sheet1!$A$1,'Q1 ''23'!$A$1)", {"Sheet1", "Q1 '23"}},
      {"[1]Data!$A$1", {}},
      {"'[2]Other'!$A$1", {}},
      {"SUM(A1:A3)", {}},
      {"'unclosed!A1", {}},
  };
  for (const auto& [formula, names] : cases) EXPECT_EQ(formula_sheet_names(formula), names) << formula;
}

TEST(PassthroughWrite, NoteShapesAreStrippedAndMergedIntoTheirOwnBlock) {
  const std::string kept_vml =
      "<xml><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
      "<v:shapetype id=\"_x0000_t201\"/>"
      "<v:shape id=\"_x0000_s1025\"><x:ClientData ObjectType=\"Note\"/></v:shape>"
      "<v:shape id=\"_x0000_s1027\"><x:ClientData ObjectType=\"Checkbox\"/></v:shape>"
      "<v:shape id=\"_x0000_s2050\"/></xml>";
  // Only the shape marked as a Note goes. The shape type and the shape without ClientData are
  // still there, so a shape is removed on a positive match alone.
  const std::string stripped = strip_note_shapes(kept_vml);
  EXPECT_EQ(stripped.find("Note"), std::string::npos);
  EXPECT_NE(stripped.find("_x0000_t201"), std::string::npos);
  EXPECT_NE(stripped.find("_x0000_s2050"), std::string::npos);

  KeptContent content;
  content.vml_drawing = KeptPart{"xl/drawings/vmlDrawing1.vml", "", {}, std::make_shared<const std::string>(stripped)};
  KeptPartsContext context;
  // The context holds a pointer, so `content` must outlive it, and the new drawing data set
  // further down is seen by the second merge.
  context.kept = &content;
  PackageWriter package;
  // Built as if there were no kept drawing: the notes sit in block 1, which the kept shapes use as
  // well, so their numbers have to move before the two can share a file.
  const std::string notes =
      "<xml><o:idmap v:ext=\"edit\" data=\"1\"/><v:shapetype id=\"_x0000_t202\"><v:path/></v:shapetype>"
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"/></v:shape>"
      "<v:shape id=\"_x0000_s1026\"><x:ClientData ObjectType=\"Note\"/></v:shape></xml>";
  const std::string merged = build_comments_vml(context, notes, "xl/drawings/vmlDrawing1.vml", package);
  // Numbers reach 2050, so the notes take block 3.
  EXPECT_NE(merged.find("data=\"1,3\""), std::string::npos) << merged;
  // The highest kept number is 2050, and 2050 / 1024 is 2, so block 3 is free. Its first number is
  // 3 * 1024 + 1 = 3073, so 1025 becomes 3073 and 1026 becomes 3074. The shape type keeps its id,
  // so the type="#_x0000_t202" references still match.
  EXPECT_NE(merged.find("<v:shapetype id=\"_x0000_t202\"><v:path/></v:shapetype><v:shape id=\"_x0000_s3073\" "
                        "type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"/></v:shape><v:shape id=\"_x0000_s3074\">"
                        "<x:ClientData ObjectType=\"Note\"/></v:shape></xml>"),
            std::string::npos)
      << merged;
  // Merging what a save wrote, in the next save, does not list the block again.
  content.vml_drawing->data = std::make_shared<const std::string>(strip_note_shapes(merged));
  PackageWriter next_save;
  EXPECT_NE(build_comments_vml(context, notes, "n.vml", next_save).find("data=\"1,3\""), std::string::npos);
}

// ---- Links to other workbooks, rebased for the folder saved to ----

model::Workbook linked_book(std::string source, std::string target) {
  auto kept = std::make_shared<KeptContent>();
  // The path to the other workbook is held in the part's external relationship, not in its XML, so
  // the content can be a bare element.
  kept->parts.push_back(KeptPart{"xl/externalLinks/externalLink1.xml", "t",
                                 {{"rId1", std::string(kRel) + "externalLinkPath", std::move(target), true}},
                                 std::make_shared<const std::string>("<x/>")});
  model::Workbook book;
  book.passthrough = kept;
  // The folder of this path is what the relative target is resolved against.
  book.source_path = std::move(source);
  return book;
}

TEST(PassthroughRebase, RelativeTargetsFollowTheFileOnlyWithinTheSavedFolderTree) {
  // `warned` says whether the rebase has to report that the link could not be made to follow.
  struct Case {
    std::string source, target, destination, result;
    bool warned;
  };
  // Traced for the first case: ../data/b%20c.xlsx seen from /a/w is /a/data/b%20c.xlsx, which from
  // /a is data/b%20c.xlsx, with the escape left alone. Folder names taken from the source path are
  // encoded, as in My%20Docs. Backslashes become slashes, "." and empty segments vanish, and drive
  // letters match in either case. From /c the same kind of target would need "../a/", which is not
  // written.
  const std::vector<Case> cases = {
      // Saved to a parent folder: the link now names the folder it came from.
      {"/a/w/book.xlsx", "../data/b%20c.xlsx", "/a/q.xlsx", "data/b%20c.xlsx", false},
      {"/home/My Docs/book.xlsx", "b.xlsx", "/home/x.xlsx", "My%20Docs/b.xlsx", false},
      {"C:\\a\\book.xlsx", "sub\\b.xlsx", "C:\\new.xlsx", "a/sub/b.xlsx", false},
      {"C:\\A\\book.xlsx", "./sub//b.xlsx", "c:\\x.xlsx", "A/sub/b.xlsx", false},
      // Climbing out of the folder saved to, or another drive: kept as read, said.
      {"/a/book.xlsx", "b.xlsx", "/c/new.xlsx", "b.xlsx", true},
      {"C:\\a\\book.xlsx", "b.xlsx", "D:\\x\\y.xlsx", "b.xlsx", true},
      // Not relative, or not resolvable: unchanged, nothing said.
      {"/a/book.xlsx", "file:///C:/b.xlsx", "/c/new.xlsx", "file:///C:/b.xlsx", false},
      {"/a/book.xlsx", "/abs/b.xlsx", "/c/new.xlsx", "/abs/b.xlsx", false},
      {"/book.xlsx", "../b.xlsx", "/c/new.xlsx", "../b.xlsx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + c.target + " -> " + c.destination);
    const model::Workbook book = linked_book(c.source, c.target);
    const RebasedLinks rebased = rebase_external_links(book, c.destination);
    // `workbook` is empty when no target changed, and then the workbook passed in is the one to
    // write.
    const model::Workbook& written = rebased.workbook ? *rebased.workbook : book;
    EXPECT_EQ(kept_content(written.passthrough)->parts[0].relationships[0].target, c.result);
    EXPECT_EQ(!rebased.warnings.empty(), c.warned);
    // The document's own workbook keeps its targets.
    EXPECT_EQ(kept_content(book.passthrough)->parts[0].relationships[0].target, c.target);
  }
  // Same folder, or no source: nothing to do.
  EXPECT_FALSE(rebase_external_links(linked_book("/a/book.xlsx", "b.xlsx"), "/a/copy.xlsx").workbook);
  model::Workbook from_bytes = linked_book("/a/book.xlsx", "b.xlsx");
  // Without a source path, as for a workbook read from bytes, there is no folder to resolve the
  // target against.
  from_bytes.source_path.reset();
  EXPECT_FALSE(rebase_external_links(from_bytes, "/c/x.xlsx").workbook);
  // Takes one raw folder or file name, so a slash is encoded too. The percent sign is encoded as
  // well, so a name that already has escapes would be encoded twice. Letters outside ASCII stay as
  // they are.
  EXPECT_EQ(encode_link_segment("a b#%/é"), "a%20b%23%25%2F\u00e9");
}

}  // namespace
}  // namespace tabulon::xlsx
