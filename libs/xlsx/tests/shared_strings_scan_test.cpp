// The shared-strings scan against the element tree: the same strings, runs and warnings for
// every shape of item, damaged ones included, whether the scan reads them or leaves the rest
// of the part to the tree, in one pass and on several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "workbook/read_context.hpp"
#include "workbook/shared_strings_scan.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"9\" uniqueCount=\"9\">";

struct ItemCase {
  const char* name;
  std::string items;  // between plain items, or (`ends`) closing the part itself
  bool ends = false;  // the part ends with these bytes, without its own end tag
};

std::string nested(int depth, std::string_view inner) {
  std::string out;
  for (int level = 0; level < depth; ++level) out += "<a>";
  out += inner;
  for (int level = 0; level < depth; ++level) out += "</a>";
  return out;
}

const std::vector<ItemCase>& item_cases() {
  static const std::vector<ItemCase> kCases = {
      {"plain and kept white space", "<si><t>abc</t></si><si><t xml:space=\"preserve\">  two  </t></si>"},
      {"references", "<si><t>a &amp; b &lt;c&gt; &quot;&apos; &#65;&#x42; &#x1F600;</t></si>"},
      {"references that name nothing", "<si><t>x &nbsp; y &#0; &#xD800; &#X41; &bogus z &</t></si>"},
      {"line ends and escapes", "<si><t>a\r\nb\rc\n_x000D__x005F_x_x0041_ _xD800_</t></si>"},
      {"text past ASCII", "<si><t>caf\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80</t></si>"},
      {"empty items", "<si><t></t></si><si><t/></si><si/><si></si>"},
      {"rich runs",
       "<si><r><rPr><b/><i/><sz val=\"14\"/><color rgb=\"FFFF0000\"/><rFont val=\"Arial\"/></rPr><t>bold</t></r>"
       "<r><t xml:space=\"preserve\"> plain</t></r><r><rPr><color indexed=\"10\"/></rPr><t>red</t></r></si>"},
      {"runs without fonts and text beside runs", "<si><t>lead</t><r><t>one</t></r><r><t>two</t></r></si>"},
      {"phonetic parts", "<si><t>\xE6\xBC\xA2</t><rPh sb=\"0\" eb=\"1\"><t>kan</t></rPh><phoneticPr fontId=\"1\"/></si>"},
      {"nested unknown elements", "<si><foo a='1'><bar><t>hidden</t></bar></foo><t>seen</t><baz/></si>"},
      {"an item inside an item", "<si><si><t>inner</t></si><t>outer</t></si>"},
      {"attributes and prefixes", "<si id=\"3\"><t>a</t></si><x:si><x:t>b</x:t></x:si>"},
      {"white space inside tags", "<si ><t >a</t ></si ><si>\n  <t>b</t>\n</si>"},
      {"a huge string", "<si><t>" + std::string(700'000, 'h') + "</t></si><si><t>after</t></si>"},
      {"deep nesting", "<si>" + nested(100, "<t>deep</t>") + "</si>"},
      {"CDATA", "<si><t><![CDATA[a<b&amp;]]></t></si>"},
      {"a comment", "<si><t>a<!-- c --></t></si>"},
      {"a processing instruction", "<si><?pi x?><t>b</t></si>"},
      {"an unmatched end tag", "<si><t>a</si><si><t>b</t></si></t>"},
      {"a stray end tag and text between items", "</t>junk<si><t>c</t></si>"},
      {"an unquoted attribute and a bare one", "<si><r><rPr><b val=1/><i val/></rPr><t>x</t></r></si>"},
      {"markup in an attribute", "<si><r><rPr><rFont val=\"<si>\"/></rPr><t>x</t></r></si>"},
      {"bytes that are not UTF-8", "<si><t>ok</t></si><si><t>bad \xFF byte</t></si>"},
      {"an item cut off", "<si><t>cut off", true},
      {"a part without its end tag", "<si><t>last</t></si>", true},
      {"an element after the end", "<si><t>last</t></si></sst><si><t>gone</t></si>", true},
  };
  return kCases;
}

std::string numbered_items(int from, int count) {
  std::string out;
  for (int k = from; k < from + count; ++k) out += "<si><t>item " + std::to_string(k) + " of the list</t></si>";
  return out;
}

// A part of `before` plain items, the case's items, then plain items after.
std::string strings_part(const ItemCase& c, int before) {
  std::string part(kHead);
  part += numbered_items(0, before) + "\n" + c.items;
  if (!c.ends) part += numbered_items(before, 50) + "</sst>\n";
  return part;
}

// A workbook whose one sheet names string k in row k + 1, past the last string too.
std::string book_with(const std::string& strings, int cells) {
  std::string sheet = "<worksheet><sheetData>";
  for (int k = 0; k < cells; ++k)
    sheet += "<row r=\"" + std::to_string(k + 1) + "\"><c r=\"A" + std::to_string(k + 1) + "\" t=\"s\"><v>" +
             std::to_string(k) + "</v></c></row>";
  sheet += "</sheetData></worksheet>";
  return testing::make_zip({
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", sheet},
      {"xl/sharedStrings.xml", strings},
  });
}

struct ReadStrings {
  std::vector<model::Cell> cells;
  std::vector<std::string> warnings;
};

ReadStrings read_strings(const std::string& book, int cells, unsigned threads) {
  ReadOptions options;
  options.threads = threads;
  auto imported = read_xlsx(book, options);
  EXPECT_TRUE(imported.has_value()) << imported.error().display();
  ReadStrings out;
  if (!imported) return out;
  for (int k = 0; k < cells; ++k) {
    const auto cell = imported->workbook.sheets[0]->cell(static_cast<std::uint32_t>(k), 0);
    out.cells.push_back(cell.value_or(model::Cell{}));
  }
  out.warnings = std::move(imported->warnings);
  return out;
}

bool same_text(const model::Cell& a, const model::Cell& b) {
  if (a.value != b.value) return false;
  if (!a.rich || !b.rich) return !a.rich && !b.rich;
  return *a.rich == *b.rich;
}

// Byte positions in warnings moved back by `by` bytes.
std::vector<std::string> moved_back(std::vector<std::string> warnings, std::size_t by) {
  constexpr std::string_view kAt = "byte index ";
  for (std::string& warning : warnings) {
    const std::size_t at = warning.find(kAt);
    if (at == std::string::npos) continue;
    const std::size_t digits = at + kAt.size();
    std::size_t end = digits;
    while (end < warning.size() && warning[end] >= '0' && warning[end] <= '9') ++end;
    const std::size_t position = std::stoul(warning.substr(digits, end - digits));
    warning.replace(digits, end - digits, std::to_string(position - by));
  }
  return warnings;
}

// A comment before the root is read by the tree alone: the scan reads no part that starts so.
TEST(SharedStringsScan, ReadsEveryShapeAsTheTreeDoes) {
  constexpr std::string_view kTreeOnly = "<!-- read by the tree -->";
  for (const ItemCase& c : item_cases()) {
    // Items at the start, then past several pieces handed to the table before the case's.
    for (const int before : {0, 30'000}) {
      SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(before));
      const std::string part = strings_part(c, before);
      const int cells = before + 60;
      const std::string tree_part = std::string(kTreeOnly) + part;
      for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const ReadStrings scanned = read_strings(book_with(part, cells), cells, threads);
        const ReadStrings tree = read_strings(book_with(tree_part, cells), cells, threads);
        ASSERT_EQ(scanned.cells.size(), tree.cells.size());
        std::size_t first_difference = 0;
        while (first_difference < tree.cells.size() && same_text(scanned.cells[first_difference], tree.cells[first_difference]))
          ++first_difference;
        EXPECT_EQ(first_difference, tree.cells.size())
            << (first_difference < tree.cells.size() ? tree.cells[first_difference].value.to_display_text().substr(0, 80) : "");
        EXPECT_EQ(scanned.warnings, moved_back(tree.warnings, kTreeOnly.size()));
      }
    }
  }
}

// The usual shapes are read by the scan itself, and what it cannot vouch for is refused.
TEST(SharedStringsScan, ReadsTheUsualShapesItself) {
  const std::string empty_book = testing::make_zip({{"xl/workbook.xml", "<workbook/>"}});
  auto package = open_package(empty_book);
  ASSERT_TRUE(package.has_value());
  WorkbookReadContext ctx(*package);
  struct Case {
    const char* items;
    std::vector<std::string> texts;  // empty: refused
    bool rich = false;
  };
  const Case kCases[] = {
      {"<si><t>a</t></si> \n<si><t xml:space=\"preserve\"> b </t></si>", {"a", " b "}},
      {"<si><t>&lt;&amp;&#x41;&#66;&nbsp;</t></si><si><t>x_x000A_y</t></si>", {"<&AB&nbsp;", "x\ny"}},
      {"<si><r><rPr><b/></rPr><t>bo</t></r><r><t>ld</t></r></si>", {"bold"}, true},
      {"<si><t>\xE6\xBC\xA2</t><rPh sb=\"0\" eb=\"1\"><t>kan</t></rPh><phoneticPr fontId=\"1\"/></si>", {"\xE6\xBC\xA2"}},
      {"<si><t><![CDATA[a]]></t></si>", {}},
      {"<si><t>a<!-- c --></t></si>", {}},
      {"<si><t>a</si>", {}},
      {"<si><t>cut", {}},
      {"<si><t>\xFF</t></si>", {}},
      {"text<si><t>a</t></si>", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.items);
    std::vector<SharedString> strings;
    std::vector<std::string> warnings;
    const bool read = scan_string_items(c.items, ctx, strings, warnings);
    ASSERT_EQ(read, !c.texts.empty());
    if (!read) continue;
    ASSERT_EQ(strings.size(), c.texts.size());
    for (std::size_t k = 0; k < strings.size(); ++k) EXPECT_EQ(strings[k].text.as_text(), c.texts[k]);
    EXPECT_EQ(strings.back().rich != nullptr, c.rich);
  }
}

// Where a part's items start (past the declaration and the start tag) and end (at the end tag,
// nothing but white space after it); nothing for a part of another shape.
TEST(SharedStringsScan, FindsWhereTheItemsStartAndEnd) {
  struct Bounds {
    std::string_view part;
    std::optional<std::size_t> first, last;
  };
  const Bounds kParts[] = {
      {"<?xml version=\"1.0\"?>\r\n<sst count=\"1\" a='>'><si><t>a</t></si></sst>\r\n", 44, 61},
      {"<sst></sst>", 5, 5},
      {"  <sst\n><si/></sst><x/>", 8, std::nullopt},
      {"<sst/>", std::nullopt, std::nullopt},
      {"<!-- c --><sst></sst>", std::nullopt, 15},
      {"<x:sst></x:sst>", std::nullopt, std::nullopt},
      {"<sstx><si/>", std::nullopt, std::nullopt},
      {"<sst count=\"1\"", std::nullopt, std::nullopt},
  };
  for (const Bounds& b : kParts) {
    SCOPED_TRACE(b.part);
    EXPECT_EQ(string_items_start(b.part), b.first);
    EXPECT_EQ(string_items_end(b.part), b.last);
  }
}

// A lookup that would wait does the help first, on its own thread, as long as the help finds
// work; an offer wakes it to try again; it ends with its string, and no help runs once unset.
TEST(SharedStringTable, AWaitingLookupHelpsUntilItsStringComes) {
  SharedStringTable table;
  table.open();
  std::atomic<int> calls = 0, with_work = 3;
  std::atomic<std::thread::id> helper;
  table.set_help(std::make_shared<const SharedStringTable::Help>([&] {
    helper = std::this_thread::get_id();
    calls.fetch_add(1);
    return with_work.fetch_sub(1) > 0;
  }));
  std::thread::id finder;
  std::string found;
  std::thread lookup([&] {
    finder = std::this_thread::get_id();
    const SharedString* text = table.find(0);
    found = text != nullptr ? text->text.as_text() : "(none)";
  });
  const auto wait_for_calls = [&](int count) {
    while (calls.load() < count) std::this_thread::yield();
  };
  wait_for_calls(4);  // three with work, then one that found none: the lookup sleeps
  with_work = 1;
  table.offer_help();
  wait_for_calls(6);
  table.push({core::Value::text_from_string("first"), nullptr});
  table.finish();
  lookup.join();
  EXPECT_EQ(found, "first");
  EXPECT_EQ(helper.load(), finder);
  EXPECT_EQ(calls.load(), 6);

  SharedStringTable unhelped;
  unhelped.open();
  unhelped.set_help(std::make_shared<const SharedStringTable::Help>([&] { return calls.fetch_add(1) < 0; }));
  unhelped.set_help(nullptr);
  std::thread late([&] { EXPECT_EQ(unhelped.find(1), nullptr); });
  unhelped.push({core::Value::text_from_string("only"), nullptr});
  unhelped.finish();
  late.join();
  EXPECT_EQ(calls.load(), 6);
}

// A large table read beside a sheet whose cells wait for its strings, on many threads: the
// waiting threads scan pieces of the table, and every cell names the same string as in one pass.
TEST(SharedStringsScan, ManyThreadsReadALargeTableAsOneDoes) {
  constexpr int kItems = 120'000;  // a few megabytes: several pieces per thread
  const std::string part = std::string(kHead) + numbered_items(0, kItems) + "</sst>";
  const std::string book = book_with(part, kItems);
  const ReadStrings one = read_strings(book, kItems, 1);
  const ReadStrings many = read_strings(book, kItems, 12);
  ASSERT_EQ(one.cells.size(), static_cast<std::size_t>(kItems));
  ASSERT_EQ(many.cells.size(), one.cells.size());
  EXPECT_EQ(one.cells.back().value.as_text(), "item " + std::to_string(kItems - 1) + " of the list");
  for (std::size_t k = 0; k < one.cells.size(); ++k) ASSERT_TRUE(same_text(many.cells[k], one.cells[k])) << k;
  EXPECT_EQ(many.warnings, one.warnings);
}

}  // namespace
}  // namespace tabulon::xlsx
