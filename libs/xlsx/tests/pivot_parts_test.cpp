// Pivot parts: the cache built from the source cells, the cache and table definitions as
// saved, what a save leaves out (and says so), and pivot parts of other programs with their
// damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "package/zip_reader.hpp"
#include "workbook/records/pivot_parts.hpp"
#include "model_print.hpp"
#include "saved_package.hpp"
#include "read_file.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

using core::Value;
using testing::save;

// Checks pivot tables from two ends. Some tests call build_pivot_cache or resolve_pivot_source
// directly and compare fields, items and records; others pass a workbook through save and
// read_xlsx, then look at the XML parts, the warnings and the model read back. Many start from
// sales_book and sales_pivot, whose row order fixes the item indexes named in the expected XML, so
// changing a cell there shifts expectations in several tests. Packages typed out in pivot_book and
// fixture files stand for input from other writers, and small package helpers compare parts before
// and after a save.
bool contains_text(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

bool has_warning(const std::vector<std::string>& warnings, std::string_view text) {
  return std::find(warnings.begin(), warnings.end(), text) != warnings.end();
}

// Writes the values from column 0 rightwards. An empty value still uses up its column but writes
// nothing, so a cell already there keeps its content and has to be removed separately.
void put_row(model::Sheet& s, std::uint32_t row, std::initializer_list<Value> values) {
  std::uint32_t col = 0;
  for (const Value& v : values) {
    if (!v.is_empty()) s.put_value(row, col, v);
    ++col;
  }
}

Value t(std::string_view text) { return Value::text_from_str(text); }
Value n(double x) { return Value::number(x); }

// "Data": Region, Product, Date, Amount over six rows, one of them blank.
// The records part's body, its pieces joined.
std::string joined(const std::vector<std::string>& pieces) {
  // The records come as a list of pieces. Joining them lets a test compare the whole body without
  // depending on where one piece ends and the next begins.
  std::string out;
  for (const std::string& piece : pieces) out += piece;
  return out;
}

// Row 3 is left blank on purpose, so A1:D7 gives five records from six rows. By first appearance,
// ignoring case, Region lists North 0, south 1, East 2 and Product lists Apples 0, Pears 1, Plums
// 2; expected XML elsewhere relies on these indexes. The dates are serial numbers: 45292 is 1
// January 2024, 45323 is 1 February 2024 and 45658 is 1 January 2025.
model::Workbook sales_book() {
  model::Workbook wb;
  (void)wb.rename_sheet(0, "Data");
  model::Sheet& s = *wb.sheet_mut(0);
  put_row(s, 0, {t("Region"), t("Product"), t("Date"), t("Amount")});
  put_row(s, 1, {t("North"), t("Apples"), n(45292), n(10)});
  put_row(s, 2, {t("south"), t("Pears"), n(45323), n(2.5)});
  // Negative zero must end up as the same item as the plain 0 in the next row and be written as
  // "0", without a sign.
  put_row(s, 4, {t("North"), t("Pears"), n(45658), n(-0.0)});
  put_row(s, 5, {t("East"), t("APPLES"), n(45352), n(0)});
  put_row(s, 6, {t("South"), t("Plums"), n(45383), n(7)});
  return wb;
}

model::PivotTable sales_pivot() {
  model::PivotTable p;
  p.name = "Sales";
  p.source = "Data!$A$1:$D$7";
  // Row and column count from zero, so this is cell G3, to the right of the source columns A to D.
  p.anchor = {2, 6};
  p.rows.push_back({"Region"});
  p.values.push_back({"Amount", model::PivotFunc::Sum, "Total"});
  return p;
}

// A table of the sum of Amount by one row field, over `source`.
model::PivotTable amount_by(std::string name, std::string row, std::string source, core::CellRef anchor) {
  model::PivotTable p;
  p.name = std::move(name);
  p.source = std::move(source);
  p.anchor = anchor;
  p.rows.push_back({std::move(row)});
  p.values.push_back({"Amount", model::PivotFunc::Sum, "Total"});
  return p;
}

// The header row is replaced with awkward names to show how field names are made unique. "region"
// clashes with "Region" when case is ignored and becomes "region2"; the later "Region2" then
// clashes with that one and becomes "Region22". A missing header is named after its position
// counted from one, here "Column3".
TEST(PivotCache, FieldsItemsAndRecordsFromTheSourceCells) {
  model::Workbook wb = sales_book();
  model::Sheet& s = *wb.sheet_mut(0);
  put_row(s, 0, {t("Region"), t("region"), Value(), t("Region2")});
  // put_row skipped the empty value, so the old "Date" header is still in this cell. Without the
  // removal the third field would be called "Date" and the unnamed case would not be reached.
  s.remove_cell(0, 2);
  auto cache = build_pivot_cache(wb, sales_pivot(), 0);
  ASSERT_TRUE(cache);
  ASSERT_EQ(cache->fields.size(), 4u);
  EXPECT_EQ(cache->fields[0].name, "Region");
  EXPECT_EQ(cache->fields[1].name, "region2");
  EXPECT_EQ(cache->fields[2].name, "Column3");
  EXPECT_EQ(cache->fields[3].name, "Region22");
  EXPECT_EQ(cache->record_count, 5u);  // the blank row is no record
  // Texts differing only in case are one item, the first met; so are 0 and -0.
  ASSERT_EQ(cache->fields[0].items.size(), 3u);
  // The first copy met is row 2's "south"; row 6's "South" joins it instead of adding a fourth
  // item or changing the spelling.
  EXPECT_EQ(cache->fields[0].items[1], t("south"));
  EXPECT_TRUE(cache->fields[1].list_items);  // texts always list their items
  EXPECT_EQ(cache->fields[1].items.size(), 3u);
  EXPECT_FALSE(cache->fields[3].list_items);  // numbers off the axes are written inline
  // The column holds 10, 2.5, -0, 0 and 7, so the least value is 0 and 2.5 alone sets the fraction
  // flag.
  EXPECT_EQ(cache->fields[3].stats.min, 0);
  EXPECT_TRUE(cache->fields[3].stats.has_fraction);
  // 52 is the length of the expected first record, so only that record is compared. The texts
  // appear as item indexes in x elements, while the date and the amount appear as numbers in n
  // elements.
  EXPECT_EQ(joined(*cache->records).substr(0, 52), "<r><x v=\"0\"/><x v=\"0\"/><n v=\"45292\"/><n v=\"10\"/></r>");
}

// Inline numbers are written as the cache item text writes them, whatever their size or
// fraction, and listed items by their index, row after row.
TEST(PivotCache, RecordsWriteEveryRowsItemsAndNumbers) {
  model::Workbook wb = sales_book();
  // The values cover a binary fraction, very small and very large magnitudes, a negative and a
  // half just above 1e15, where number formatting is most likely to differ between two writers.
  const double numbers[] = {0.1, 1e-5, 1e20, 123456.789, -2.5, 1e15 + 0.5, 0.00012};
  model::Sheet& s = *wb.sheet_mut(0);
  std::string expected;
  for (std::uint32_t i = 0; i < std::size(numbers); ++i) {
    // These rows follow directly on the last sales row, filling rows 7 to 13. West and Figs are
    // each the fourth distinct text in their field, hence index 3 in both x elements.
    put_row(s, 7 + i, {t("West"), t("Figs"), n(45292), n(numbers[i])});
    // The expected number text comes from cache_item_xml itself, so this comparison proves that
    // the two agree, not what the text looks like. The "1E-5" check at the end of the test pins
    // one literal form.
    expected += "<r><x v=\"3\"/><x v=\"3\"/><n v=\"45292\"/>" + cache_item_xml(n(numbers[i]), false, false) + "</r>";
  }
  model::PivotTable p = sales_pivot();
  // Widened to row 14, counted from one, so that the seven added rows fall inside the source.
  p.source = "Data!$A$1:$D$14";
  auto cache = build_pivot_cache(wb, p, 0);
  ASSERT_TRUE(cache && cache->records);
  // The five sales rows written out by hand: "APPLES" gives index 0 and "South" gives index 1
  // since case is ignored, the blank row leaves no record, and -0 is written as 0.
  const std::string first =
      "<r><x v=\"0\"/><x v=\"0\"/><n v=\"45292\"/><n v=\"10\"/></r>"
      "<r><x v=\"1\"/><x v=\"1\"/><n v=\"45323\"/><n v=\"2.5\"/></r>"
      "<r><x v=\"0\"/><x v=\"1\"/><n v=\"45658\"/><n v=\"0\"/></r>"
      "<r><x v=\"2\"/><x v=\"0\"/><n v=\"45352\"/><n v=\"0\"/></r>"
      "<r><x v=\"1\"/><x v=\"2\"/><n v=\"45383\"/><n v=\"7\"/></r>";
  EXPECT_EQ(joined(*cache->records), first + expected);
  EXPECT_NE(joined(*cache->records).find("<n v=\"1E-5\"/>"), std::string::npos);
}

// A long source is read in stretches side by side: its items still come in the order first
// met down the rows (a text keeps the case of its first copy, wherever that lies), a field
// of numbers that meets a text late lists the numbers before it too, and each record points
// at its own items.
TEST(PivotCache, LongSourceListsItemsInTheOrderFirstMet) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  put_row(s, 0, {t("Name"), t("Code"), t("Amount")});
  const std::uint32_t rows = 60'000;
  for (std::uint32_t r = 1; r <= rows; ++r) {
    if (r == 20'000) continue;  // a blank row: no record
    // A name's case changes from stretch to stretch; a few names first show up late.
    const std::uint32_t k = r < 45'000 ? (r * 7919) % 40 : (r * 7919) % 55;
    std::string name = "Name " + std::to_string(k);
    // Case flips every 9,000 rows. Rows 45,000 to 53,999 are in an odd block (45,000 / 9,000 = 5),
    // so the late names are first met in capitals and must be listed that way, while the names met
    // in the opening rows keep their mixed case.
    if ((r / 9'000) % 2 == 1) std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    // Numbers 0 to 12, a blank on each 17th row and a single text at row 50,000. That one text
    // obliges the field to list its items, so the records of all the rows before it must use
    // indexes as well.
    const Value code = r == 50'000 ? t("late") : r % 17 == 0 ? Value() : n(r % 13);
    put_row(s, r, {t(name), code, n(r * 0.25)});
  }
  // One row is added for the header, so the range ends at row 60,001.
  auto cache = build_pivot_cache(wb, amount_by("Long", "Name", "Sheet1!$A$1:$C$" + std::to_string(rows + 1), {0, 5}), 0);
  ASSERT_TRUE(cache && cache->records);

  // What one reading down the rows gives.
  std::vector<Value> items[2];
  std::map<std::string, std::uint32_t> index[2];
  std::string records;
  for (std::uint32_t r = 1; r <= rows; ++r) {
    if (r == 20'000) continue;
    records += "<r>";
    for (std::uint32_t c = 0; c < 2; ++c) {
      const Value v = s.value_at(r, c);
      // The prefix keeps the kinds apart, so a number, a blank and a text can never share a key.
      // Texts are lowered because items ignore case; the value stored in items keeps its own
      // spelling.
      const std::string key = v.is_number() ? "n" + std::to_string(v.as_number())
                              : v.is_empty() ? "b"
                                             : "t" + core::to_lower(v.as_text());
      // The current item count is offered as the index and is taken only if the key is new;
      // otherwise the earlier index stays. For Code, row 1 holds 1 and gets index 0, row 13 holds
      // 0 and gets index 12, and the first blank, at row 17, gets index 13.
      const auto [at, fresh] = index[c].try_emplace(key, static_cast<std::uint32_t>(items[c].size()));
      if (fresh) items[c].push_back(v);
      records += "<x v=\"" + std::to_string(at->second) + "\"/>";
    }
    // Amount holds nothing but numbers and is on no axis, so it is written inline and needs no
    // index map.
    records += cache_item_xml(s.value_at(r, 2), false, false) + "</r>";
  }
  // One fewer than the rows filled, for the blank row 20,000.
  EXPECT_EQ(cache->record_count, rows - 1);
  EXPECT_EQ(cache->fields[0].items, items[0]);
  EXPECT_EQ(cache->fields[1].items, items[1]);
  EXPECT_TRUE(cache->fields[1].list_items);
  EXPECT_FALSE(cache->fields[2].list_items);
  EXPECT_EQ(joined(*cache->records), records);
}

// Past the cells a cache keeps as records, none are written, yet every row is counted and
// typed and its items listed.
TEST(PivotCache, SourcePastTheRecordLimitListsItemsWithoutRecords) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  s.put_value(0, 0, t("Key"));
  s.put_value(0, 1, t("Amount"));
  // With two columns this is the smallest row count whose cells exceed the limit. It follows the
  // constant, so the test still crosses the limit if that value is changed.
  const std::uint32_t rows = static_cast<std::uint32_t>(kMaxPivotRecordCells / 2) + 1;
  for (std::uint32_t r = 1; r <= rows; ++r) {
    s.put_value(r, 0, t(r % 3 == 0 ? "c" : r % 3 == 1 ? "a" : "b"));
    s.put_value(r, 1, n(r * 0.5));
  }
  auto cache = build_pivot_cache(wb, amount_by("Big", "Key", "Sheet1!$A$1:$B$" + std::to_string(rows + 1), {0, 4}), 0);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->record_count, rows);
  // No records at all, as opposed to an empty list. Code that reads the records has to test for
  // this first, as the other tests do before calling joined.
  EXPECT_FALSE(cache->records);
  EXPECT_EQ(cache->fields[0].items, (std::vector<Value>{t("a"), t("b"), t("c")}));
  // The largest amount is in the last row, so a scan that stopped at the record limit would report
  // a smaller maximum.
  EXPECT_EQ(cache->fields[1].stats.max, rows * 0.5);
  EXPECT_TRUE(cache->fields[1].stats.has_fraction);
}

// Checks both results of resolving a source text: the cell range to read, and the worksheetSource
// element to save. The element uses a name only where the name alone finds the cells again;
// otherwise it spells out the range and the sheet.
TEST(PivotCache, SourcesResolveThroughSheetsTablesAndNames) {
  model::Workbook wb = sales_book();
  wb.sheets.emplace_back(model::Sheet("My 'Data'"));  // a name files may carry
  wb.sheet_mut(1)->put_value(0, 0, t("H"));
  wb.sheet_mut(1)->put_value(3, 1, n(1));
  model::Table sales;
  sales.name = "SalesTable";
  sales.range = *core::RangeRef::parse_a1("A1:D7");
  // A totals row is not data, so this table resolves to A1:D6 although its range runs to row 7.
  sales.totals_row = true;
  model::Table short_name = sales;
  // "T1" is also a valid cell address, column T row 1. It is still found as a table, but it is
  // written as a range with its sheet so that the saved text cannot be taken for the cell.
  short_name.name = "T1";
  short_name.totals_row = false;
  wb.sheet_mut(0)->tables = {sales};
  wb.sheet_mut(1)->tables = {short_name};
  wb.names.push_back({.name = "Book", .formula = "Data!$A$1:$B$3"});
  // The same cells as "Book", but the name is scoped to sheet 0. It resolves from that sheet, yet
  // the saved source gives range and sheet rather than the name.
  wb.names.push_back({.name = "Local", .scope = 0, .formula = "Data!$A$1:$B$3"});
  struct Case {
    std::string text;
    std::optional<std::string> range;
    std::string xml;
  };
  // Whole columns are cut to the filled rows, so A:D becomes A1:D7, and a leading equals sign is
  // accepted. An explicit range is kept as given: A1:B5 stays although that sheet's last filled
  // row is row 4. A range without a sheet is taken from the sheet passed in, and a table is found
  // whatever the case and written in its stored spelling. A row without a range expects the lookup
  // to fail.
  const Case kCases[] = {
      {"=Data!$A:$D", "A1:D7", "<worksheetSource ref=\"A1:D7\" sheet=\"Data\"/>"},
      {"'My ''Data'''!A1:B5", "A1:B5", "<worksheetSource ref=\"A1:B5\" sheet=\"My 'Data'\"/>"},
      {"B2:C3", "B2:C3", "<worksheetSource ref=\"B2:C3\" sheet=\"Data\"/>"},
      {"salestable", "A1:D6", "<worksheetSource name=\"SalesTable\"/>"},
      {"T1", "A1:D7", "<worksheetSource ref=\"A1:D7\" sheet=\"My 'Data'\"/>"},
      {"Book", "A1:B3", "<worksheetSource name=\"Book\"/>"},
      {"Local", "A1:B3", "<worksheetSource ref=\"A1:B3\" sheet=\"Data\"/>"},
      {"Nowhere!A1:B2", std::nullopt, ""},
      {"NoSuchName", std::nullopt, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto source = resolve_pivot_source(wb, c.text, 0);
    ASSERT_EQ(source.has_value(), c.range.has_value());
    if (!source) continue;
    EXPECT_EQ(source->range.to_a1(), *c.range);
    EXPECT_EQ(source->source_xml, c.xml);
  }
  // Whole columns on a sheet with no cells have no filled rows to be cut to, so there is no
  // source.
  model::Workbook empty;
  EXPECT_FALSE(resolve_pivot_source(empty, "Sheet1!$A:$C", 0));
}

// Grouping one date column at two levels turns the column's own field into the lower level,
// months, and appends a field for the upper one, years, after the four source fields. The months
// field names the years field as its parent by index.
TEST(PivotCache, DateGroupsMakeAGroupFieldPerLevel) {
  model::Workbook wb = sales_book();
  model::PivotTable p = sales_pivot();
  p.rows = {{"Date", model::PivotSort::Asc, model::DateGroup::Months}};
  p.columns = {{"Date", model::PivotSort::Asc, model::DateGroup::Years}};
  auto cache = build_pivot_cache(wb, p, 0);
  ASSERT_TRUE(cache);
  ASSERT_EQ(cache->fields.size(), 5u);
  const FieldGroup& months = *cache->fields[2].group;
  EXPECT_EQ(months.group_by, model::DateGroup::Months);
  EXPECT_EQ(months.parent, 4u);
  EXPECT_EQ(months.items.front(), "<1/1/2024");
  // Twelve months plus an entry for dates before the range and another for dates after it.
  EXPECT_EQ(months.items.size(), 14u);
  EXPECT_EQ(cache->fields[4].name, "Years");
  EXPECT_FALSE(cache->fields[4].is_database);
  // The dates run from 1/1/2024 to 1/1/2025. The closing entry names the day after the last date,
  // hence 1/2/2025 rather than 1/1/2025.
  EXPECT_EQ(cache->fields[4].group->items, (std::vector<std::string>{"<1/1/2024", "2024", "2025", ">1/2/2025"}));
  // One index for each axis field, rows before columns: field 2 holds the months on the rows,
  // field 4 the years on the columns.
  EXPECT_EQ(cache->area_fields, (std::vector<std::optional<std::size_t>>{2, 4}));
  // A text among the dates: no grouping, the values listed as they are.
  wb.sheet_mut(0)->put_value(3, 2, t("soon"));
  // The row was blank until now; with a region and a text date it becomes a record. A single value
  // that is not a date is enough to give up grouping for the whole column, and the appended years
  // field goes with it.
  wb.sheet_mut(0)->put_value(3, 0, t("West"));
  cache = build_pivot_cache(wb, p, 0);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->fields.size(), 4u);
  EXPECT_FALSE(cache->fields[2].group);
  EXPECT_TRUE(cache->fields[2].list_items);
}

// One pivot carries as many settings as possible so that a single save and read covers them
// together. The saved text is checked first, then the model read back, and last that saving this
// model gives the identical table part.
TEST(PivotParts, SavedDefinitionsAskForARefreshAndReadBackTheSame) {
  model::Workbook wb = sales_book();
  model::PivotTable p = sales_pivot();
  p.layout = model::PivotLayout::Tabular;
  p.rows.push_back({"Product", model::PivotSort::Desc, model::DateGroup::None, {"Pears"}});
  p.values.push_back({"Amount", model::PivotFunc::Average, "", model::ShowAs::Rank, "0.00"});
  // The same function on the same column, also unnamed. Both would be called "Average of Amount",
  // so the second one gets the suffix 2.
  p.values.push_back({"Amount", model::PivotFunc::Average, ""});
  p.values_on_rows = true;
  p.values_position = 0;
  // Region is a row field, so this filter hides items instead of becoming a page field. The
  // spellings differ in case from the cells on purpose; read back, the filter lists the cache's
  // "North" and "south".
  p.filters.push_back({"Region", std::vector<std::string>{"north", "South"}});
  // Date is on no axis, so this filter becomes the page field. A chosen date is given as the text
  // of its serial number.
  p.filters.push_back({"Date", std::vector<std::string>{"45323"}});
  // The saved formula attribute drops the leading equals sign, and reading puts it back, so the
  // model compares equal afterwards.
  p.calculated_fields.push_back({"Double", "=Amount*2"});
  p.last_range = *core::RangeRef::parse_a1("G3:K12");
  p.style = "PivotStyleMedium2";
  wb.sheet_mut(0)->pivots.push_back(p);
  const auto saved = save(wb);
  EXPECT_TRUE(saved.warnings.empty());
  const std::string cache = saved.part("xl/pivotCache/pivotCacheDefinition1.xml");
  EXPECT_TRUE(contains_text(cache, " r:id=\"rId1\" recordCount=\"5\" refreshOnLoad=\"1\""));
  EXPECT_TRUE(contains_text(cache, "<worksheetSource ref=\"A1:D7\" sheet=\"Data\"/>"));
  EXPECT_TRUE(contains_text(cache, "<cacheField name=\"Double\" numFmtId=\"0\" formula=\"Amount*2\" databaseField=\"0\"></cacheField>"));
  EXPECT_TRUE(contains_text(saved.part("xl/pivotCache/pivotCacheRecords1.xml"), "count=\"5\"><r><x v=\"0\"/>"));
  EXPECT_TRUE(contains_text(saved.part("xl/workbook.xml"), "<pivotCaches><pivotCache cacheId=\"1\" r:id=\""));
  EXPECT_TRUE(contains_text(saved.part("xl/worksheets/_rels/sheet1.xml.rels"), "Target=\"../pivotTables/pivotTable1.xml\""));
  const std::string table = saved.part("xl/pivotTables/pivotTable1.xml");
  // In the tabular layout each row field takes a column of its own. The values field, Region and
  // Product make three, and the single page field gives the two page counts of 1.
  EXPECT_TRUE(contains_text(table, "<location ref=\"G3:K12\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"3\" "
                         "rowPageCount=\"1\" colPageCount=\"1\"/>"));
  // Index -2 is the file format's mark for the values field. It comes first because
  // values_position is 0.
  EXPECT_TRUE(contains_text(table, "<rowFields count=\"3\"><field x=\"-2\"/><field x=\"0\"/><field x=\"1\"/></rowFields>"));
  // "0.00" is the built-in number format 2, so no custom format is needed. The ranking is not
  // among the display modes of the base format and travels in the extension list.
  EXPECT_TRUE(contains_text(table, "<dataField name=\"Average of Amount\" fld=\"3\" subtotal=\"average\" baseField=\"0\" "
                         "baseItem=\"0\" numFmtId=\"2\"><extLst>"));
  EXPECT_TRUE(contains_text(table, "name=\"Average of Amount2\""));
  EXPECT_TRUE(contains_text(table, "<item x=\"2\" h=\"1\"/>"));  // East is hidden
  EXPECT_TRUE(contains_text(table, "<item x=\"1\" sd=\"0\"/>"));  // Pears collapsed
  // 45323 is the second date met in the source, so its item is 1.
  EXPECT_TRUE(contains_text(table, "<pageField fld=\"2\" item=\"1\" hier=\"-1\"/>"));

  auto back = read_xlsx(saved.bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->workbook.sheet(0)->pivots.size(), 1u);
  const model::PivotTable& read = back->workbook.sheet(0)->pivots[0];
  EXPECT_EQ(read.source, "Data!$A$1:$D$7");
  EXPECT_EQ(read.rows, p.rows);
  EXPECT_EQ(read.layout, p.layout);
  EXPECT_EQ(read.values_on_rows, true);
  EXPECT_EQ(read.values_position, 0u);
  EXPECT_EQ(read.values.at(1).name, "Average of Amount");
  EXPECT_EQ(read.values.at(1).show_as, model::ShowAs::Rank);
  EXPECT_EQ(read.values.at(1).number_format, "0.00");
  EXPECT_EQ(read.calculated_fields, p.calculated_fields);
  EXPECT_EQ(read.style, p.style);
  EXPECT_TRUE(read.refreshable);
  ASSERT_EQ(read.filters.size(), 2u);
  EXPECT_EQ(read.filters[0].source_col, "Date");  // page fields first
  EXPECT_EQ(read.filters[0].selected, std::vector<std::string>{"45323"});
  EXPECT_EQ(read.filters[1].selected, (std::vector<std::string>{"North", "south"}));
  // Saving what was read gives the same parts again.
  EXPECT_EQ(save(back->workbook).part("xl/pivotTables/pivotTable1.xml"), table);
}

// The table definition of the second pivot on the data sheet (the first is a plain one).
std::string table_xml(const model::PivotTable& p) {
  model::Workbook wb = sales_book();
  wb.sheet_mut(0)->pivots = {sales_pivot(), p};
  return save(wb).part("xl/pivotTables/pivotTable2.xml");
}

TEST(PivotParts, TableDefinitionForms) {
  model::PivotTable p = sales_pivot();
  // A name of only blanks counts as no name, and the table is called after its number instead.
  p.name = " ";
  std::string xml = table_xml(p);
  EXPECT_TRUE(contains_text(xml, "name=\"PivotTable2\""));
  // The closing bracket directly after firstDataCol shows that the page counts are left out when
  // there is no page field.
  EXPECT_TRUE(contains_text(xml, "firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>"));
  EXPECT_TRUE(contains_text(xml, "<rowFields count=\"1\"><field x=\"0\"/></rowFields>"));
  EXPECT_FALSE(contains_text(xml, "<colFields"));

  p = sales_pivot();
  // With no row fields and two usable values, the values field (-2) goes on the columns. The
  // single value above it needed no column fields at all.
  p.rows.clear();
  p.values.push_back({"Amount", model::PivotFunc::Max, ""});
  p.values.push_back({"Gone", model::PivotFunc::Sum, ""});  // no such column: left out
  xml = table_xml(p);
  EXPECT_TRUE(contains_text(xml, "<colFields count=\"1\"><field x=\"-2\"/></colFields>"));
  EXPECT_TRUE(contains_text(xml, "firstDataRow=\"1\""));
  EXPECT_TRUE(contains_text(xml, "<dataFields count=\"2\">"));

  p = sales_pivot();
  p.rows.push_back({"Product"});
  p.layout = model::PivotLayout::Tabular;
  // Two row fields take two columns in the tabular layout but share one in the compact layout,
  // which is why the first data column moves from 2 to 1.
  EXPECT_TRUE(contains_text(table_xml(p), "firstDataCol=\"2\""));
  p.layout = model::PivotLayout::Compact;
  EXPECT_TRUE(contains_text(table_xml(p), "firstDataCol=\"1\""));

  // A page filter of two items hides the others; a row filter matching nothing hides nothing.
  p = sales_pivot();
  // The filter on Product leaves Pears, item 1, hidden. The item count of 4 is one above the three
  // products, and since more than one item is chosen the page field names no single item.
  p.filters = {{"Product", std::vector<std::string>{"apples", "Plums"}}, {"Region", std::vector<std::string>{"Nowhere"}}};
  xml = table_xml(p);
  EXPECT_TRUE(contains_text(xml, "<pivotField axis=\"axisPage\" multipleItemSelectionAllowed=\"1\" showAll=\"0\"><items "
                       "count=\"4\"><item x=\"0\"/><item x=\"1\" h=\"1\"/><item x=\"2\"/>"));
  EXPECT_TRUE(contains_text(xml, "<pageField fld=\"1\" hier=\"-1\"/>"));
  // Region is field 0 and is written before the page field Product, so the text ahead of
  // "axisPage" covers Region's items and must hold no hidden one.
  EXPECT_FALSE(contains_text(xml.substr(0, xml.find("axisPage")), "h=\"1\""));
}

TEST(PivotParts, PivotsLeftOutOfASaveAreReported) {
  model::Workbook wb = sales_book();
  model::PivotTable lost = sales_pivot();
  lost.source = "Nowhere!A1:B2";
  model::PivotTable huge = sales_pivot();
  huge.name = "Huge";
  huge.source = "Data!A1:J1000001";  // 10,000,010 cells
  // This is J1000001, the last cell of the range, so the source is filled as far as it claims to
  // reach. Ten columns by 1,000,001 rows is just over the limit named in the warning.
  wb.sheet_mut(0)->put_value(1'000'000, 9, n(1));
  model::PivotTable external = sales_pivot();
  external.name = "Linked";
  // A table that cannot be refreshed is reported as having its source in another workbook, even
  // though its source text here names cells of this one.
  external.refreshable = false;
  wb.sheet_mut(0)->pivots = {lost, huge, external, sales_pivot()};
  const auto saved = save(wb);
  // Warnings follow the order of the tables on the sheet, and each gives its own reason.
  const std::vector<std::string> expected = {
      "PivotTable \"Sales\" on sheet \"Data\" was left out (its source \"Nowhere!A1:B2\" does not name cells of this "
      "workbook); its cells were saved as plain cells",
      "PivotTable \"Huge\" on sheet \"Data\" was left out (its source holds more than 10,000,000 cells); its cells were "
      "saved as plain cells",
      "PivotTable \"Linked\" on sheet \"Data\" was left out (its source is in another workbook); its cells were saved as "
      "plain cells"};
  EXPECT_EQ(saved.warnings, expected);
  // The one good table takes the first numbers.
  EXPECT_TRUE(contains_text(saved.part("xl/pivotTables/pivotTable1.xml"), "cacheId=\"1\""));
  // Tables left out use up no number: the fourth pivot is saved as table 1 with cache 1.
  EXPECT_EQ(saved.parts.count("xl/pivotTables/pivotTable2.xml"), 0u);
}

// Caches are built while the sheets are written: each sheet's cache parts and its own part
// still stand in sheet order, a sheet without tables between two with them.
TEST(PivotParts, CachesOfSeveralSheetsKeepTheirPlaceInThePackage) {
  model::Workbook wb = sales_book();
  // Inserting at 0 moves "Data" to position 1, so the sheet between the two with tables is the
  // source sheet itself, which holds none.
  ASSERT_TRUE(wb.insert_sheet(0, "First"));
  ASSERT_TRUE(wb.insert_sheet(2, "Last"));
  wb.sheet_mut(0)->pivots = {amount_by("One", "Region", "Data!$A$1:$D$7", {0, 0})};
  wb.sheet_mut(2)->pivots = {amount_by("Two", "Product", "Data!$A$1:$D$7", {0, 0}),
                             amount_by("Lost", "Region", "Nowhere!A1:B2", {0, 0})};
  const auto saved = save(wb);
  const std::vector<std::string> warnings = {
      "PivotTable \"Lost\" on sheet \"Last\" was left out (its source \"Nowhere!A1:B2\" does not name cells of this "
      "workbook); its cells were saved as plain cells"};
  EXPECT_EQ(saved.warnings, warnings);
  std::vector<std::string> overrides;
  const std::string& types = saved.part("[Content_Types].xml");
  for (std::size_t at = types.find("PartName=\"/xl/"); at != std::string::npos; at = types.find("PartName=\"/xl/", at + 1)) {
    // Eleven characters cover PartName, the equals sign, the quote and the leading slash, so the
    // name starts at "xl/" and runs to the next quote.
    const std::size_t first = at + 11;
    const std::string name = types.substr(first, types.find('"', first) - first);
    if (name.starts_with("xl/worksheets/") || name.starts_with("xl/pivotCache/")) overrides.push_back(name);
  }
  // Within a cache the records are declared before the definition, and a sheet's cache before the
  // sheet. Both tables read the same range, yet each of the two sheets gets a cache of its own.
  const std::vector<std::string> expected = {
      "xl/pivotCache/pivotCacheRecords1.xml", "xl/pivotCache/pivotCacheDefinition1.xml", "xl/worksheets/sheet1.xml",
      "xl/worksheets/sheet2.xml",             "xl/pivotCache/pivotCacheRecords2.xml",
      "xl/pivotCache/pivotCacheDefinition2.xml", "xl/worksheets/sheet3.xml"};
  EXPECT_EQ(overrides, expected);
  std::vector<std::string> parts;
  // The order in the archive differs from the order of the type declarations: relationship parts
  // are interleaved with the sheets, and the table definitions follow after all of them.
  for (const std::string& name : saved.order)
    if (name.starts_with("xl/worksheets/") || name.starts_with("xl/pivot")) parts.push_back(name);
  const std::vector<std::string> archive = {"xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels",
                                            "xl/pivotCache/pivotCacheRecords1.xml",
                                            "xl/pivotCache/pivotCacheDefinition1.xml",
                                            "xl/pivotTables/_rels/pivotTable1.xml.rels",
                                            "xl/worksheets/sheet1.xml",
                                            "xl/worksheets/_rels/sheet1.xml.rels",
                                            "xl/worksheets/sheet2.xml",
                                            "xl/pivotCache/_rels/pivotCacheDefinition2.xml.rels",
                                            "xl/pivotCache/pivotCacheRecords2.xml",
                                            "xl/pivotCache/pivotCacheDefinition2.xml",
                                            "xl/pivotTables/_rels/pivotTable2.xml.rels",
                                            "xl/worksheets/sheet3.xml",
                                            "xl/worksheets/_rels/sheet3.xml.rels",
                                            "xl/pivotTables/pivotTable1.xml",
                                            "xl/pivotTables/pivotTable2.xml"};
  EXPECT_EQ(parts, archive);
  EXPECT_TRUE(contains_text(saved.part("xl/pivotCache/pivotCacheDefinition2.xml"), "<cacheField name=\"Product\""));
}

// A sheet whose relationships are mostly external links: every link and the pivot table with
// its cache are read back, none crowded out by the others.
TEST(PivotParts, ASheetWithManyLinksKeepsThemAllAndItsPivot) {
  model::Workbook wb = sales_book();
  model::Sheet& sheet = *wb.sheet_mut(0);
  // The links start at row 10 in column 12, clear of the source cells, and the last one is at row
  // kLinks + 9, which is the one looked up after reading.
  constexpr std::uint32_t kLinks = 20'000;
  for (std::uint32_t row = 0; row < kLinks; ++row)
    sheet.hyperlinks[{row + 10, 12}] = model::Hyperlink{"https://example.com/" + std::to_string(row), std::nullopt, true};
  sheet.pivots.push_back(sales_pivot());
  const auto saved = save(wb);
  EXPECT_TRUE(saved.warnings.empty());
  auto back = read_xlsx(saved.bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->warnings, std::vector<std::string>{});
  const model::Sheet& read = *back->workbook.sheet(0);
  EXPECT_EQ(read.hyperlinks.size(), kLinks);
  EXPECT_EQ(read.hyperlinks.at({kLinks + 9, 12}).target, "https://example.com/" + std::to_string(kLinks - 1));
  ASSERT_EQ(read.pivots.size(), 1u);
  EXPECT_EQ(read.pivots[0].source, "Data!$A$1:$D$7");
}

// One sheet "S" with a pivot table part and, when given, its cache part.
std::string pivot_book(std::string_view table_rels, std::string_view cache, std::string_view workbook_tail = "") {
  // The sheet lists the same table part under two relationships, so an accepted table is read
  // twice. The workbook always has the relationship rId9 to the cache, but the cache part is added
  // only when its text is given, and the table's own link to it only when table_rels is given; the
  // tests combine these to reach each way of finding or missing the cache.
  testing::Entries entries = {
      {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets>" + std::string(workbook_tail) +
                              "</workbook>"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId9" Type="x/pivotCacheDefinition" Target="pivotCache/pivotCacheDefinition1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/pivotTable" Target="../pivotTables/pivotTable1.xml"/><Relationship Id="rId2" Type="x/pivotTable" Target="../pivotTables/pivotTable1.xml"/></Relationships>)"},
      {"xl/pivotTables/pivotTable1.xml",
       R"(<pivotTableDefinition name=" " cacheId="4"><location ref="$C$5:$D$9"/><pivotFields><pivotField axis="axisRow"><items><item x="0"/><item x="1"/></items></pivotField><pivotField dataField="1"/></pivotFields><rowFields><field x="0"/></rowFields><pageFields><pageField fld="0"/></pageFields><dataFields><dataField fld="1" subtotal="distinctCount"/></dataFields></pivotTableDefinition>)"}};
  if (!table_rels.empty())
    entries.emplace_back("xl/pivotTables/_rels/pivotTable1.xml.rels",
                         "<Relationships>" + std::string(table_rels) + "</Relationships>");
  if (!cache.empty()) entries.emplace_back("xl/pivotCache/pivotCacheDefinition1.xml", std::string(cache));
  return testing::make_zip(entries);
}

// The direct route from table to cache. Without it the reader must go by the table's cacheId 4
// through the workbook's list of caches.
constexpr std::string_view kCacheRel =
    R"(<Relationship Id="rId1" Type="x/pivotCacheDefinition" Target="../pivotCache/pivotCacheDefinition1.xml"/>)";
// Region mixes a text and a date among its shared items and Amount lists none, two forms the
// reader has to accept. The table's field indexes 0 and 1 refer to these fields in this order.
constexpr std::string_view kFields =
    R"(<cacheFields><cacheField name="Region"><sharedItems><s v="N"/><d v="2024-01-01T00:00:00"/></sharedItems></cacheField><cacheField name="Amount"/></cacheFields>)";

std::string cache_with(std::string_view source) {
  return "<pivotCacheDefinition>" + std::string(source) + std::string(kFields) + "</pivotCacheDefinition>";
}

TEST(PivotParts, OtherProgramsPivotsAndTheirDamage) {
  const std::string good = cache_with(R"(<cacheSource type="worksheet"><worksheetSource ref="$A$1:$B$9"/></cacheSource>)");
  {
    // Two tables share one cache, parsed once; the cache is found through the workbook's list.
    auto book = read_xlsx(pivot_book("", good, R"(<pivotCaches><pivotCache cacheId="4" r:id="rId9"/></pivotCaches>)"));
    ASSERT_TRUE(book);
    const auto& pivots = book->workbook.sheet(0)->pivots;
    // Two relationships to the same table part give two tables with their own ids. The part's name
    // is blank, so the first one is called after its number.
    ASSERT_EQ(pivots.size(), 2u);
    EXPECT_EQ(pivots[0].name, "PivotTable1");
    EXPECT_EQ(pivots[1].id, 2u);
    // The cache gives no sheet, so the sheet holding the table is used.
    EXPECT_EQ(pivots[0].source, "S!$A$1:$B$9");
    EXPECT_EQ(pivots[0].anchor, (core::CellRef{4, 2}));
    // The location in the part is C5:D9. With a page field above the table the range read starts
    // two rows higher, at row 3, while the anchor stays at C5.
    EXPECT_EQ(pivots[0].last_range, core::RangeRef::parse_a1("C3:D9"));
    ASSERT_EQ(pivots[0].values.size(), 1u);
    // The unsupported function falls back to Sum, and the data field has no name, so the default
    // name is built from the function actually used.
    EXPECT_EQ(pivots[0].values[0].name, "Sum of Amount");
    EXPECT_TRUE(has_warning(book->warnings, "PivotTable function distinctCount is not supported; using Sum"));
  }
  struct Case {
    std::string name;
    std::string rels, cache;
    std::string warning;
    bool kept;
  };
  // Each row damages one link in the chain from table to cache to source and expects its own
  // warning. Only the last one keeps the tables: a source in another workbook is still described,
  // but it cannot be refreshed.
  const Case kCases[] = {
      {"no cache", "", "", "PivotTable in xl/pivotTables/pivotTable1.xml has no cache; kept as plain cells", false},
      {"missing cache part", std::string(kCacheRel), "", "missing part xl/pivotCache/pivotCacheDefinition1.xml", false},
      {"external cache type", std::string(kCacheRel), cache_with(R"(<cacheSource type="external" connectionId="1"/>)"),
       "PivotTables with a external data source are not supported; kept as plain cells", false},
      {"no fields", std::string(kCacheRel),
       R"(<pivotCacheDefinition><cacheSource><worksheetSource ref="A1:B2"/></cacheSource></pivotCacheDefinition>)",
       "a PivotTable's cache has no fields; kept as plain cells", false},
      {"bad reference", std::string(kCacheRel), cache_with(R"(<cacheSource><worksheetSource ref="nowhere"/></cacheSource>)"),
       "a PivotTable's source reference is missing or invalid; kept as plain cells", false},
      {"other workbook", std::string(kCacheRel),
       cache_with(R"(<cacheSource type="worksheet"><worksheetSource ref="A1:B9" sheet="Far" r:id="rId3"/></cacheSource>)"),
       "a PivotTable's source is in another workbook; it was kept as read and will not be refreshed", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto book = read_xlsx(pivot_book(c.rels, c.cache));
    ASSERT_TRUE(book);
    EXPECT_TRUE(has_warning(book->warnings, c.warning));
    const auto& pivots = book->workbook.sheet(0)->pivots;
    // Either both copies of the table are kept or neither is, since both come from the same part.
    EXPECT_EQ(pivots.size(), c.kept ? 2u : 0u);
    if (!c.kept) continue;
    // The sheet name comes from the cache although this workbook has no such sheet, and the
    // reference is made absolute.
    EXPECT_EQ(pivots[0].source, "Far!$A$1:$B$9");
    EXPECT_FALSE(pivots[0].refreshable);
  }
}

TEST(PivotParts, FixtureOfAnotherProgramReadsAsItsLayout) {
  auto book = read_xlsx(testing::read_file(TABULON_TEST_DATA_DIR "/tests/data/charts_pivots.xlsx"));
  ASSERT_TRUE(book);
  const auto& pivots = book->workbook.sheet(0)->pivots;
  ASSERT_EQ(pivots.size(), 1u);
  const model::PivotTable& p = pivots[0];
  EXPECT_EQ(p.name, "Sales by region");
  EXPECT_EQ(p.source, "Data!$A$1:$D$9");
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_EQ(p.rows[0].sort, model::PivotSort::Desc);
  EXPECT_EQ(p.rows[0].collapsed_items, std::vector<std::string>{"South"});
  ASSERT_EQ(p.filters.size(), 2u);
  // Filters come with the page field's first, and each lists the items that stay selected rather
  // than those hidden.
  EXPECT_EQ(p.filters[0].selected, std::vector<std::string>{"Apples"});  // the page field's one item
  EXPECT_EQ(p.filters[1].selected, (std::vector<std::string>{"North", "South", "West"}));
  ASSERT_EQ(p.values.size(), 2u);
  EXPECT_EQ(p.values[1].func, model::PivotFunc::Average);
  EXPECT_EQ(p.values[1].number_format, "#,##0.00");
  EXPECT_FALSE(p.values_on_rows);
  EXPECT_EQ(p.style, "PivotStyleMedium9");
  EXPECT_EQ(p.last_range, core::RangeRef::parse_a1("G3:I11"));
}


// Row items laid out by hand keep their order through a save: the saved field lists them in
// it, and reading the save gives it again. The page field's hidden date stays hidden.
TEST(PivotParts, ItemsInAnOrderOfTheirOwnAndAHiddenDateSurviveASave) {
  auto book = read_xlsx(testing::read_file(TABULON_TEST_DATA_DIR "/tests/data/pivot_page_items.xlsx"));
  ASSERT_TRUE(book);
  const std::vector<std::string> own{"z", "y", "x"};
  // Run on the workbook as first read and again after a save, so both must satisfy the same
  // expectations. A failed ASSERT inside the lambda leaves only the lambda; the test itself goes
  // on.
  const auto check = [&](const model::Workbook& workbook) {
    const auto& pivots = workbook.sheet(1)->pivots;
    ASSERT_EQ(pivots.size(), 1u);
    ASSERT_EQ(pivots[0].rows.size(), 1u);
    EXPECT_EQ(pivots[0].rows[0].sort, model::PivotSort::None);
    EXPECT_EQ(pivots[0].rows[0].item_order, own);
    ASSERT_EQ(pivots[0].filters.size(), 1u);
    EXPECT_EQ(pivots[0].filters[0].selected, std::vector<std::string>{"45292"});  // 1/1/2024
  };
  check(book->workbook);
  const testing::SavedPackage saved = testing::save(book->workbook);
  // The cache lists the items as the source meets them: x, z, y.
  const std::string& cache = saved.part("xl/pivotCache/pivotCacheDefinition1.xml");
  EXPECT_NE(cache.find(R"(<cacheField name="Item" numFmtId="0"><sharedItems count="3"><s v="x"/><s v="z"/><s v="y"/>)"),
            std::string::npos) << cache;
  const std::string& table = saved.part("xl/pivotTables/pivotTable1.xml");
  // The numbers are positions in the cache's list x 0, z 1, y 2, so the order z, y, x is written
  // as 1, 2, 0.
  EXPECT_NE(table.find(R"(<pivotField axis="axisRow" showAll="0"><items count="4"><item x="1"/><item x="2"/><item x="0"/>)"),
            std::string::npos) << table;
  auto back = read_xlsx(saved.bytes);
  ASSERT_TRUE(back);
  check(back->workbook);

  // A date chosen by the label the report shows is saved as that date's item.
  model::Workbook chosen = back->workbook;
  // The filter normally holds a serial number; here it holds the text shown in the report. The
  // save must find the matching date, the second item, and reading gives the serial 45293, one day
  // after 45292.
  chosen.sheet_mut(1)->pivots[0].filters[0].selected = std::vector<std::string>{"1/2/2024"};
  const testing::SavedPackage by_label = testing::save(chosen);
  EXPECT_NE(by_label.part("xl/pivotTables/pivotTable1.xml").find(R"(<pageField fld="0" item="1" hier="-1"/>)"),
            std::string::npos) << by_label.part("xl/pivotTables/pivotTable1.xml");
  auto again = read_xlsx(by_label.bytes);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->workbook.sheet(1)->pivots[0].filters[0].selected, std::vector<std::string>{"45293"});
}
// Every part of a package by name.
std::map<std::string, std::string> parts_of(const std::string& bytes) {
  // Returns an empty map if the package does not open, and leaves out a part that cannot be read,
  // so callers look for the parts they need instead of taking their presence for granted.
  std::map<std::string, std::string> out;
  auto package = open_package(bytes);
  if (!package) return out;
  for (std::string_view name : package->part_names())
    if (auto part = read_part_bytes(*package, name, 1u << 30); part && *part) out[std::string(name)] = **part;
  return out;
}

// A table definition without its cache id, which a save numbers anew.
std::string without_cache_id(std::string xml) {
  // The search text is 10 characters long, so the closing quote is looked for after it. The
  // leading space goes too, leaving the neighbouring attributes one space apart.
  const std::size_t at = xml.find(" cacheId=\"");
  if (at != std::string::npos) xml.erase(at, xml.find('"', at + 10) + 1 - at);
  return xml;
}

// The pivot tables of a package, in part order: (definition without its cache id, its cache
// definition), and how many caches they use.
std::pair<std::vector<std::pair<std::string, std::string>>, std::size_t> pivot_parts(
    const std::map<std::string, std::string>& parts) {
  std::vector<std::pair<std::string, std::string>> tables;
  std::vector<std::string> caches;
  // Table parts are numbered from 1, and the walk stops at the first missing number. A table
  // without its relationship part makes at throw, which fails the test.
  for (std::size_t t = 1; parts.contains("xl/pivotTables/pivotTable" + std::to_string(t) + ".xml"); ++t) {
    const std::string name = "pivotTable" + std::to_string(t) + ".xml";
    const std::string& rels = parts.at("xl/pivotTables/_rels/" + name + ".rels");
    const std::size_t at = rels.find("../pivotCache/");
    // The 14 characters of "../pivotCache/" are skipped and the file name up to the closing quote
    // is kept, so "../pivotCache/pivotCacheDefinition1.xml" becomes
    // "xl/pivotCache/pivotCacheDefinition1.xml".
    const std::string cache = at == std::string::npos ? "" : "xl/pivotCache/" + rels.substr(at + 14, rels.find('"', at) - at - 14);
    // Caches are counted by part name, so two tables on one cache count once. Comparing contents
    // alone could not tell a shared cache from two equal copies.
    if (std::find(caches.begin(), caches.end(), cache) == caches.end()) caches.push_back(cache);
    tables.emplace_back(without_cache_id(parts.at("xl/pivotTables/" + name)),
                        parts.contains(cache) ? parts.at(cache) : "<no cache>");
  }
  return {tables, caches.size()};
}

// A report and cache as read are saved as read: the page field's items in the report's order
// with their number format, the cache's date items, a cache two reports share, groups; read
// back, the records are those read from the original. A report changed by an edit is written
// anew, and the one that shared its cache keeps the cache as read.
TEST(PivotParts, AReportAsReadIsSavedAsRead) {
  for (const char* fixture : {"pivot_page_items.xlsx", "pivot_grand_totals.xlsx", "pivot_groups.xlsx"}) {
    SCOPED_TRACE(fixture);
    const std::string original = testing::read_file(std::string(TABULON_TEST_DATA_DIR "/tests/data/") + fixture);
    auto book = read_xlsx(original);
    ASSERT_TRUE(book);
    const testing::SavedPackage saved = testing::save(book->workbook);
    const auto [tables, caches] = pivot_parts(parts_of(original));
    const auto [saved_tables, saved_caches] = pivot_parts(saved.parts);
    // Guards against an empty comparison: two packages without tables would otherwise compare
    // equal.
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(saved_tables, tables);
    EXPECT_EQ(saved_caches, caches);
    auto back = read_xlsx(saved.bytes);
    ASSERT_TRUE(back);
    for (std::size_t sheet = 0; sheet < book->workbook.sheets.size(); ++sheet) {
      const auto& read = book->workbook.sheet(sheet)->pivots;
      const auto& again = back->workbook.sheet(sheet)->pivots;
      ASSERT_EQ(again.size(), read.size());
      for (std::size_t i = 0; i < read.size(); ++i) {
        // The parts remembered from the file are set against the pivot of the first read, so the
        // saved package must describe the same report as the original.
        ASSERT_NE(again[i].file_parts.get(), nullptr);
        EXPECT_TRUE(again[i].file_parts.get()->describes(read[i])) << read[i].name;
      }
    }
  }

  auto book = read_xlsx(testing::read_file(TABULON_TEST_DATA_DIR "/tests/data/pivot_grand_totals.xlsx"));
  ASSERT_TRUE(book);
  const auto [tables, caches] = pivot_parts(parts_of(testing::read_file(TABULON_TEST_DATA_DIR "/tests/data/pivot_grand_totals.xlsx")));
  // Any edit to the model makes the remembered definition unusable for this table. It gets a new
  // definition and a new cache, while the untouched table keeps the old cache, which makes two.
  book->workbook.sheet_mut(0)->pivots[0].grand_totals_rows = true;
  const auto [saved_tables, saved_caches] = pivot_parts(testing::save(book->workbook).parts);
  ASSERT_EQ(saved_tables.size(), 2u);
  EXPECT_NE(saved_tables[0].first, tables[0].first);
  EXPECT_EQ(saved_tables[1], tables[1]);
  EXPECT_EQ(saved_caches, 2u);
  // Both changed, over the one source: they share the one cache built for them.
  book->workbook.sheet_mut(0)->pivots[1].style = "PivotStyleMedium2";
  const auto [both_tables, both_caches] = pivot_parts(testing::save(book->workbook).parts);
  ASSERT_EQ(both_tables.size(), 2u);
  EXPECT_NE(both_tables[1].first, tables[1].first);
  EXPECT_EQ(both_tables[0].second, both_tables[1].second);
  EXPECT_EQ(both_caches, 1u);

  // A source that no longer gives the cache's items (a region renamed): the cache is built anew.
  auto edited = read_xlsx(testing::read_file(TABULON_TEST_DATA_DIR "/tests/data/pivot_grand_totals.xlsx"));
  ASSERT_TRUE(edited);
  // Only a source cell is edited, no pivot setting, yet the remembered cache no longer matches the
  // cells and must not be written back.
  edited->workbook.sheet_mut(0)->put_value(1, 0, t("Central"));
  const auto [rebuilt, rebuilt_caches] = pivot_parts(testing::save(edited->workbook).parts);
  ASSERT_EQ(rebuilt.size(), 2u);
  EXPECT_NE(rebuilt[0].second, tables[0].second);
  EXPECT_TRUE(contains_text(rebuilt[0].second, "<s v=\"Central\"/>")) << rebuilt[0].second;

  // A table written anew after its page field's choice changed keeps the dates as dates and
  // the page field's date format.
  auto paged = read_xlsx(testing::read_file(TABULON_TEST_DATA_DIR "/tests/data/pivot_page_items.xlsx"));
  ASSERT_TRUE(paged);
  // Changing the filter has the table written anew. The dates must still be saved as d elements,
  // not as bare serial numbers, and keep number format 14, the built-in short date.
  paged->workbook.sheet_mut(1)->pivots[0].filters[0].selected = std::vector<std::string>{"1/2/2024"};
  const testing::SavedPackage rewritten = testing::save(paged->workbook);
  const std::string& cache = rewritten.part("xl/pivotCache/pivotCacheDefinition1.xml");
  EXPECT_TRUE(contains_text(cache, R"(<cacheField name="Date" numFmtId="14"><sharedItems containsSemiMixedTypes="0" )"
                                   R"(containsNonDate="0" containsDate="1")")) << cache;
  EXPECT_TRUE(contains_text(cache, R"(<d v="2024-01-01T00:00:00"/><d v="2024-01-02T00:00:00"/>)")) << cache;
  const std::string& table = rewritten.part("xl/pivotTables/pivotTable1.xml");
  EXPECT_TRUE(contains_text(table, R"(<pivotField axis="axisPage" numFmtId="14")")) << table;

  // The page field's items in the report's order, the later date first, stay so when the table
  // is written anew.
  std::map<std::string, std::string> parts = parts_of(testing::read_file(TABULON_TEST_DATA_DIR "/tests/data/pivot_page_items.xlsx"));
  // A reference into the map, so the replacement below changes the part that is zipped again.
  std::string& definition = parts["xl/pivotTables/pivotTable1.xml"];
  const std::string in_cache_order = R"(<item x="0"/><item x="1" h="1"/>)";
  // Must hold before the replacement: if the text were not found, the position would be past the
  // end and replace would throw.
  ASSERT_TRUE(contains_text(definition, in_cache_order));
  definition.replace(definition.find(in_cache_order), in_cache_order.size(), R"(<item x="1" h="1"/><item x="0"/>)");
  auto reordered = read_xlsx(testing::make_zip(testing::Entries(parts.begin(), parts.end())));
  ASSERT_TRUE(reordered) << reordered.error().display();
  // Choosing the other date drops the hidden mark, since the page field now names its single item,
  // but the order of the items has to stay as in the edited part.
  reordered->workbook.sheet_mut(1)->pivots[0].filters[0].selected = std::vector<std::string>{"1/2/2024"};
  const std::string page = testing::save(reordered->workbook).part("xl/pivotTables/pivotTable1.xml");
  EXPECT_TRUE(contains_text(page, R"(<pivotField axis="axisPage" numFmtId="14" showAll="0"><items count="3"><item x="1"/><item x="0"/>)")) << page;
}


// An entry's deflated stream as the archive holds it, or "<not deflated>".
std::string deflated_stream(const std::string& zip, std::string_view name) {
  // An archive that does not open, an entry that is not there and an entry without a deflated
  // stream all give the same marker text.
  auto archive = detail::ZipArchive::open(zip, 1000);
  if (!archive) return "<not deflated>";
  for (const detail::ZipEntry& entry : archive->entries())
    if (entry.name == name)
      if (auto packed = archive->deflated_data(entry)) return std::string(*packed);
  return "<not deflated>";
}

// A re-save writes the cache parts its file held, a deflated records part byte for byte as
// held, while the table and the cells of its source are as read; any change to those cells, however small, has the
// cache built again from them.
TEST(PivotParts, ACacheIsWrittenAsReadWhileItsSourceStandsAsRead) {
  model::Workbook wb = sales_book();
  wb.sheet_mut(0)->pivots.push_back(sales_pivot());
  const std::string deflated = save(wb).bytes;
  std::map<std::string, std::string> parts = parts_of(deflated);
  // The same parts without compression. Such a file has no deflated stream to carry over, so only
  // the content of its parts can be compared after a save.
  const std::string stored = testing::make_zip(testing::Entries(parts.begin(), parts.end()), ZipWriter::Method::Stored);
  constexpr std::string_view kRecords = "xl/pivotCache/pivotCacheRecords1.xml";
  constexpr std::string_view kDefinition = "xl/pivotCache/pivotCacheDefinition1.xml";

  struct Case {
    const char* what;
    std::function<void(model::Workbook&)> change;
    const char* rebuilt_records_show;  ///< null when the parts are kept
  };
  // The first five changes leave the cells of A1:D7 holding the same values: edits beside or below
  // the range, a sheet inserted before it, or a cell set to the value it already had. What counts
  // is therefore the values, not whether a cell was touched or where the sheet stands. The last
  // two change a value inside the range.
  const Case cases[] = {
      {"nothing changed", [](model::Workbook&) {}, nullptr},
      {"a cell beside the source, in its rows", [](model::Workbook& b) { b.sheet_mut(0)->put_value(1, 10, n(99)); }, nullptr},
      {"a cell below the source", [](model::Workbook& b) { b.sheet_mut(0)->put_value(200, 0, t("West")); }, nullptr},
      {"a sheet put before the source's",
       [](model::Workbook& b) { ASSERT_TRUE(b.insert_sheet(0, "First")); }, nullptr},
      {"a source cell set again to what it held", [](model::Workbook& b) { b.sheet_mut(0)->put_value(1, 3, n(10)); }, nullptr},
      // The items each field lists stay the same: only the records tell this change.
      {"an amount in the source", [](model::Workbook& b) { b.sheet_mut(0)->put_value(1, 3, n(11)); }, "<n v=\"11\"/>"},
      {"a blank source row filled", [](model::Workbook& b) { put_row(*b.sheet_mut(0), 3, {t("East"), t("Pears"), n(45400), n(1)}); },
       "count=\"6\""},
  };
  for (const auto& [file, name] : {std::pair{deflated, "deflated"}, std::pair{stored, "stored"}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      auto book = read_xlsx(file);
      ASSERT_TRUE(book);
      c.change(book->workbook);
      const testing::SavedPackage saved = save(book->workbook);
      if (c.rebuilt_records_show == nullptr) {
        EXPECT_EQ(saved.part(std::string(kRecords)), parts.at(std::string(kRecords)));
        // Equal content could also come from unpacking and packing again; comparing the compressed
        // bytes shows that the stream itself was carried over.
        if (file == deflated) {
          EXPECT_EQ(deflated_stream(saved.bytes, kRecords), deflated_stream(file, kRecords));
        }
        EXPECT_EQ(saved.part(std::string(kDefinition)), parts.at(std::string(kDefinition)));
      } else {
        EXPECT_TRUE(contains_text(saved.part(std::string(kRecords)), c.rebuilt_records_show))
            << saved.part(std::string(kRecords));
      }
    }
  }
}

}  // namespace
}  // namespace tabulon::xlsx

namespace tabulon::xlsx {
namespace {

// Files for checking by other programs (not run in CI): with TABULON_WRITE_INTEROP_FILES set
// to a folder, writes a workbook of every chart kind and one whose first sheet holds a pivot
// table with the cells its refresh should give.
TEST(InteropFiles, WrittenWhenAsked) {
  const char* folder = std::getenv("TABULON_WRITE_INTEROP_FILES");
  // The skip leaves the test here, so folder is not null below. The folder must already exist,
  // since std::ofstream creates the file but not its directory.
  if (folder == nullptr) GTEST_SKIP() << "TABULON_WRITE_INTEROP_FILES is not set";
  model::Workbook pivots;
  (void)pivots.rename_sheet(0, "Report");
  ASSERT_TRUE(pivots.insert_sheet(1, "Data"));
  model::Sheet& data = *pivots.sheet_mut(1);
  put_row(data, 0, {t("Region"), t("Product"), t("Amount")});
  const char* regions[] = {"North", "South", "East", "North", "South", "North"};
  const char* products[] = {"Apples", "Pears", "Apples", "Plums", "Apples", "Pears"};
  const double amounts[] = {10, 2.5, 4, 7, 1.5, 3};
  for (std::uint32_t r = 0; r < 6; ++r) put_row(data, r + 1, {t(regions[r]), t(products[r]), n(amounts[r])});
  model::PivotTable p;
  p.name = "ByRegion";
  p.source = "Data!$A$1:$C$7";
  p.anchor = {0, 0};
  p.layout = model::PivotLayout::Tabular;
  p.rows.push_back({"Region"});
  p.values.push_back({"Amount", model::PivotFunc::Sum, "Total"});
  p.last_range = *core::RangeRef::parse_a1("A1:B4");
  // No grand total: its caption is each program's own.
  p.grand_totals_rows = p.grand_totals_cols = false;
  model::Sheet& report = *pivots.sheet_mut(0);
  // The report cells are written by hand and must agree with the data: North is 10 + 7 + 3 = 20,
  // South 2.5 + 1.5 = 4 and East 4, in ascending order. With the header they fill A1:B4, the
  // pivot's last range.
  put_row(report, 0, {t("Region"), t("Total")});
  put_row(report, 1, {t("East"), n(4)});
  put_row(report, 2, {t("North"), n(20)});
  put_row(report, 3, {t("South"), n(4)});
  report.pivots.push_back(p);
  auto saved = write_xlsx(pivots, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  std::ofstream(std::string(folder) + "/pivot.xlsx", std::ios::binary) << saved->bytes;

  model::Workbook charts;
  model::Sheet& s = *charts.sheet_mut(0);
  put_row(s, 0, {t("Label"), t("One"), t("Two"), t("Three"), t("Four")});
  // The second column alternates sign, giving -1, 4, -3, 8 and so on, so the charts show values
  // below zero. The factor -1.0 makes the product a double; negating the unsigned r directly would
  // wrap to a large number.
  for (std::uint32_t r = 1; r <= 6; ++r)
    put_row(s, r, {t("L" + std::to_string(r)), n(r), n(r % 2 ? -1.0 * r : 2.0 * r), n(r + 3), n(10 - r)});
  // The kinds are walked by their numeric value, so each number from 0 to Combo has to be a valid
  // kind. A kind numbered after Combo would not be written.
  for (int k = 0; k <= static_cast<int>(model::ChartKind::Combo); ++k) {
    model::Chart c;
    c.id = static_cast<std::uint32_t>(k + 1);
    c.kind = static_cast<model::ChartKind>(k);
    c.title = "Kind " + std::to_string(k);
    // Three charts to a row, 8 columns apart, with rows of charts 16 cells apart starting below
    // the data. Kind 4, for example, is placed at row 24, column 8.
    c.anchor.cell = {static_cast<std::uint32_t>(8 + 16 * (k / 3)), static_cast<std::uint32_t>(8 * (k % 3))};
    c.anchor.width = 400;
    c.anchor.height = 280;
    // A stock chart gets four series, which use all the columns B to E, a pie gets one, and the
    // other kinds get two.
    const int series = c.kind == model::ChartKind::Stock ? 4 : c.kind == model::ChartKind::Pie ? 1 : 2;
    for (int i = 0; i < series; ++i) {
      const std::string col(1, static_cast<char>('B' + i));
      model::Series one;
      // The first series takes its name from a header cell and the later ones from plain text, so
      // both forms of a series name are in the file.
      one.name = i == 0 ? "Sheet1!$" + col + "$1" : "Q" + std::to_string(i);
      one.categories = "Sheet1!$A$2:$A$7";
      one.values = "Sheet1!$" + col + "$2:$" + col + "$7";
      if (c.kind == model::ChartKind::Combo && i == 1) one.secondary = true;
      c.series.push_back(one);
    }
    s.charts.push_back(c);
  }
  saved = write_xlsx(charts, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  std::ofstream(std::string(folder) + "/charts.xlsx", std::ios::binary) << saved->bytes;
}

}  // namespace
}  // namespace tabulon::xlsx
