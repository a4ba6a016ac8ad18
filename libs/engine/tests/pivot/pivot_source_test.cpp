// Source texts resolved to a sheet and rectangle, sources read into fields and records, and
// the distinct items of a field.
#include <gtest/gtest.h>

#include "cmd/pivot/pivot_source.hpp"
#include "pivot/pivot_fixture.hpp"

namespace tabulon::engine::pivot {
namespace {

using core::RangeRef;
using testing::book_of;

// The parse result is dereferenced unchecked, so pass only range texts that are known to parse.
RangeRef range(std::string_view a1) { return *RangeRef::parse_a1(a1); }

// Success and failure both come back as a text, "ok" or the error's message, so one comparison
// checks that a source fails and that it fails for the expected reason.
std::string error_of(const model::Workbook& book, std::string_view text, std::size_t sheet = 0) {
  auto resolved = resolve_source(book, text, sheet);
  return resolved ? std::string("ok") : resolved.error().message;
}

TEST(PivotSource, ResolvesRangeTexts) {
  model::Workbook book = book_of({{"a"}}, "Data");
  // The apostrophe makes this sheet's name need quotes, in which it is written twice: `'It''s'`.
  ASSERT_TRUE(book.insert_sheet(1, "It's"));
  struct Case {
    std::string_view text;
    std::size_t sheet;
    std::string_view range;
  };
  // Blanks and leading equals signs are dropped, dollar signs don't matter, and a text without a
  // sheet takes the current one, here index 0. The last case shows that a sheet name matches in
  // another letter case and, with its apostrophe, also unquoted.
  const Case kCases[] = {
      {"Data!A1:C10", 0, "A1:C10"},   {"=Data!A1:C10", 0, "A1:C10"},    {"  Data!A1:C10 \t", 0, "A1:C10"},
      {"== Data!$A$1:$C$10", 0, "A1:C10"}, {"A1:C10", 0, "A1:C10"},    {"'It''s'!A1:B3", 1, "A1:B3"},
      {"it's!A1:B3", 1, "A1:B3"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto resolved = resolve_source(book, c.text, 0);
    ASSERT_TRUE(resolved) << resolved.error().message;
    EXPECT_EQ(resolved->first, c.sheet);
    EXPECT_EQ(resolved->second, range(c.range));
  }
  // `Its` must not match `It's`, and a text that is empty once blanks and `=` are gone is a bad
  // reference, as is a quoted sheet with nothing after the `!`.
  for (std::string_view bad : {"Its!A1:B3", "", "  =  ", "Data!nonsense", "NoSuchName", "'It''s'!"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(error_of(book, bad), kBadReference);
  }
  EXPECT_EQ(error_of(book, "A1:B2", 7), kBadReference);  // no current sheet
}

TEST(PivotSource, TablesDropTheirTotalsRowAndNeedAHeader) {
  model::Workbook book = book_of({{"a"}});
  model::Table table;
  table.name = "Sales";
  table.range = range("A1:D11");
  // With a totals row the source ends one row earlier: A1:D11 becomes A1:D10, so the totals are
  // not read as a record. The lookup `=sales` also shows that table names ignore letter case.
  table.totals_row = true;
  model::sheet_make_mut(book.sheets[0]).tables.push_back(table);
  auto resolved = resolve_source(book, "=sales", 0);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->second, range("A1:D10"));

  model::sheet_make_mut(book.sheets[0]).tables[0].header_row = false;
  EXPECT_EQ(error_of(book, "Sales"), kTableWithoutHeader);
}

TEST(PivotSource, WholeColumnsAreCutToTheUsedRange) {
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  // This check has to come before the values are put in: with no used range there is nothing to
  // cut the columns to, and the reference fails.
  EXPECT_EQ(error_of(book, "A:C"), kBadReference);  // empty sheet
  sheet.put_value(1, 1, core::Value::number(1));    // B2
  sheet.put_value(8, 4, core::Value::number(2));    // E9
  auto resolved = resolve_source(book, "A:C", 0);
  ASSERT_TRUE(resolved);
  // B2 and E9 span the used range B2:E9. Columns A:C meet it in B2:C9, and rows 3:4 further down
  // meet it in B3:E4, so both axes are cut, at the start as well as the end.
  EXPECT_EQ(resolved->second, range("B2:C9"));
  resolved = resolve_source(book, "3:4", 0);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->second, range("B3:E4"));
}

TEST(PivotSource, DefinedNamesAreFollowedFourDeep) {
  model::Workbook book = book_of({{"a"}});
  book.names.push_back({"Src", std::nullopt, "=Data!A1:B5"});
  auto resolved = resolve_source(book, "src", 0);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->second, range("A1:B5"));

  // Link1 -> Link2 -> Link3 -> Link4 -> range resolves; one more link fails, and so does a ring.
  book.names.push_back({"Link4", std::nullopt, "=Data!A1:B2"});
  // Each name leads only to the next one, so the chain's length is set by where a lookup starts:
  // from Link1 four names are read, from Link0 five.
  book.names.push_back({"Link3", std::nullopt, "=Link4"});
  book.names.push_back({"Link2", std::nullopt, "=Link3"});
  book.names.push_back({"Link1", std::nullopt, "=Link2"});
  book.names.push_back({"Link0", std::nullopt, "=Link1"});
  book.names.push_back({"Ring", std::nullopt, "=Ring"});
  EXPECT_EQ(error_of(book, "Link1"), "ok");
  EXPECT_EQ(error_of(book, "Link0"), kBadReference);
  EXPECT_EQ(error_of(book, "Ring"), kBadReference);
}

TEST(PivotSource, ReadsFieldsFlagsAndRecords) {
  // Headers are trimmed and then made unique without regard to case. The second `Amount` becomes
  // `Amount2`; `amount` finds 2 taken and becomes `amount3`; the literal `Amount2` collides with
  // the made-up one and becomes `Amount22`.
  model::Workbook book = book_of({{" Amount ", "Amount", "amount", "Amount2", "Mixed", "Blank", "When"},
                                  {1, 1, 1, 1, 1, nullptr, 45000},
                                  {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                                  {2, 2, 2, 2, "x", nullptr, 45001},
                                  {3, 3, 3, 3, 3, nullptr, 45002}});
  // Column index 6 is `When`, and rows 1 to 4 are the ones below the header. Its values are plain
  // numbers, so the date flag below can come only from this format.
  testing::format_column(book, 6, 1, 4, "m/d/yyyy");
  auto source = read_source(book, "Data!A1:G5", 0);
  ASSERT_TRUE(source) << source.error().message;
  EXPECT_EQ(source->names,
            (std::vector<std::string>{"Amount", "Amount2", "amount3", "Amount22", "Mixed", "Blank", "When"}));
  EXPECT_EQ(source->record_count(), 3u);  // the blank row is dropped
  // Record 1 is sheet row 4, because the blank row 3 takes no record number.
  EXPECT_EQ(source->record(1)[4], core::Value::text_from_str("x"));
  // One text among numbers makes Mixed not numeric, and Blank, with no value at all, is not
  // numeric either; a date column counts as numeric too.
  EXPECT_EQ(source->numeric, (std::vector<bool>{true, true, true, true, false, false, true}));
  EXPECT_EQ(source->dates, (std::vector<bool>{false, false, false, false, false, false, true}));
  EXPECT_EQ(source->formats[6], "m/d/yyyy");
  EXPECT_EQ(source->formats[0], "General");

  // A header with no rows below is a valid source: no records, the format `General` and no numeric
  // flag for each field.
  auto header_only = read_source(book, "A1:C1", 0);
  ASSERT_TRUE(header_only);
  EXPECT_EQ(header_only->record_count(), 0u);
  EXPECT_EQ(header_only->formats, (std::vector<std::string>{"General", "General", "General"}));
  EXPECT_EQ(header_only->numeric, (std::vector<bool>{false, false, false}));
}

TEST(PivotSource, ReadFailures) {
  // The second header is a single blank, which trims to an empty name, and one such field refuses
  // the whole source.
  model::Workbook book = book_of({{"Region", " ", "Amount"}, {"East", 1, 2}});
  auto source = read_source(book, "A1:C2", 0);
  ASSERT_FALSE(source);
  EXPECT_EQ(source.error().message, kBadFieldName);

  // Ten columns of 1,000,000 rows are exactly the limit; one more row is too many.
  model::Workbook wide = book_of({{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, {1}});
  // The limit is on the rectangle's size, not on stored cells: 10 × 1,000,000 is 10,000,000 cells,
  // while one more row makes 10,000,010, though the sheet stores just eleven.
  EXPECT_TRUE(read_source(wide, "A1:J1000000", 0));
  source = read_source(wide, "A1:J1000001", 0);
  ASSERT_FALSE(source);
  EXPECT_EQ(source.error().message, kSourceTooLarge);
}

TEST(PivotSource, SpilledValuesAreRecords) {
  model::Workbook book = book_of({{"n"}});
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  // The value goes straight into the spill map, with no cell stored at A2. A3 stays empty, so
  // exactly one record must remain.
  sheet.spilled_values[{1, 0}] = core::Value::number(7);
  auto source = read_source(book, "A1:A3", 0);
  ASSERT_TRUE(source);
  ASSERT_EQ(source->record_count(), 1u);
  EXPECT_EQ(source->record(0)[0], core::Value::number(7));
}

// Sources short enough for one walk and long enough to be read in pieces side by side give
// the records a cell-by-cell read gives: shared texts, formula results (texts among them),
// arrays (their first value), blank rows left out.
TEST(PivotSource, RecordsAreTheCellsShownShortOrLong) {
  const core::Value shared[] = {core::Value::text_from_str("North"), core::Value::text_from_str("South")};
  for (const std::uint32_t rows : {1'000u, 40'000u}) {
    SCOPED_TRACE(rows);
    model::Workbook book = book_of({{"Region", "Result", "Amount"}});
    model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
    for (std::uint32_t row = 1; row <= rows; ++row) {
      // Blank rows shift records against sheet rows: 1,000 rows lose 10 and give 990 records,
      // 40,000 lose 412 and give 39,588.
      if (row % 97 == 0) continue;  // a blank row
      sheet.put_value(row, 0, shared[row % 2]);
      // The result is set by hand and no recalculation runs, so the stored value, and not what
      // `=A1` would give, has to appear in the record.
      model::Cell result = model::Cell::from_formula(model::Formula::parse("=A1"));
      result.value = row % 3 == 0 ? core::Value::number(row) : core::Value::text_from_str("r" + std::to_string(row % 5));
      sheet.set_cell(row, 1, std::move(result));
      if (row % 7 == 0) {
        sheet.put_value(row, 2, core::Value::from_array(core::Array::row_from_vec(
                                    {core::Value::text_from_str("a" + std::to_string(row)), core::Value::number(1)})));
      } else {
        sheet.put_value(row, 2, core::Value::number(row * 0.5));
      }
    }
    // The header takes sheet row 1, hence one row more than the data has.
    auto fields = read_source_fields(book, "A1:C" + std::to_string(rows + 1), 0);
    ASSERT_TRUE(fields);
    std::uint32_t row = 0;
    std::size_t records = 0;
    // The walk is checked against a row counter kept here. It steps over each multiple of 97, from
    // 96 to 98, so a record that is missing, doubled or out of order breaks the comparison;
    // `ordinal` must count records from 0 without gaps.
    for_each_record(book, *fields, [&](std::span<const core::Value> record, std::uint32_t ordinal) {
      EXPECT_EQ(ordinal, records++);
      if (++row % 97 == 0) ++row;
      for (std::uint32_t col = 0; col < 3; ++col) {
        const core::Value cell = sheet.value_at(row, col);
        EXPECT_EQ(record[col], cell.is_array() ? cell.to_scalar() : cell) << row << "," << col;
      }
      // After a first mismatch the callback returns false, so one wrong record does not bring tens
      // of thousands of messages.
      return !::testing::Test::HasFailure();
    });
    EXPECT_EQ(records, rows - rows / 97);
  }
}

TEST(PivotSource, DistinctItemsAreTheFirstInOrder) {
  model::Workbook book = book_of({{"n"}, {3}, {1}, {3}, {2}});
  auto source = read_source(book, "A1:A5", 0);
  ASSERT_TRUE(source);
  // Sorted and distinct, the column gives 1, 2, 3, and the limit of 2 cuts after sorting; cutting
  // first would have kept 3 and 1.
  EXPECT_EQ(distinct_field_items(book, *source, 0, model::DateGroup::None, 2), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(distinct_field_items(book, *source, 0, model::DateGroup::None, 0).empty());
  // Field index 5 does not exist in this one-column source, and the answer is an empty list, not a
  // failure.
  EXPECT_TRUE(distinct_field_items(book, *source, 5, model::DateGroup::None, 9).empty());
}

}  // namespace
}  // namespace tabulon::engine::pivot
