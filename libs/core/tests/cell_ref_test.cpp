#include "tabulon/core/cell_ref.hpp"

#include <gtest/gtest.h>

namespace tabulon::core {
namespace {

TEST(ColumnLetters, RoundTrip) {
  struct Case {
    std::string_view letters;
    std::uint32_t column;
  };
  constexpr Case kCases[] = {{"A", 0}, {"Z", 25}, {"AA", 26}, {"AZ", 51}, {"ZZ", 701}, {"AAA", 702}, {"XFD", 16383}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.letters);
    EXPECT_EQ(column_letters(c.column), c.letters);
    EXPECT_EQ(parse_column(c.letters), c.column);
  }
  EXPECT_EQ(column_letters(16384), "XFE");  // the printer has no limit
  EXPECT_EQ(column_letters(UINT32_MAX), "MWLQKWV");
  EXPECT_EQ(parse_column("xfd"), 16383u);
  EXPECT_FALSE(parse_column("XFE"));
  EXPECT_FALSE(parse_column("AAAA"));
  EXPECT_FALSE(parse_column(""));
  EXPECT_FALSE(parse_column("A1"));
}

TEST(CellPrefix, Reads) {
  struct Case {
    std::string_view text;
    bool ok;
    std::uint32_t col = 0, row = 0;
    bool col_abs = false, row_abs = false;
    std::string_view rest = {};
  };
  const Case kCases[] = {
      {"A1", true, 0, 0},
      {"A1048576", true, 0, 1048575},
      {"XFD1048576", true, 16383, 1048575},
      {"a1b", true, 0, 0, false, false, "b"},
      {"$A$1", true, 0, 0, true, true},
      {"A$1", true, 0, 0, false, true},
      {"$B7:C9", true, 1, 6, true, false, ":C9"},
      {"A01", true, 0, 0},
      {"A0001000", true, 0, 999},
      {"XFE1", false},
      {"A1048577", false},
      {"A0", false},
      {"A12345678", false},
      {"A00000001", false},
      {"$", false},
      {"$$A1", false},
      {"ABCD1", false},
      {"1A", false},
      {"A", false},
      {"", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto p = parse_cell_prefix(c.text);
    ASSERT_EQ(p.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(p->col, c.col);
    EXPECT_EQ(p->row, c.row);
    EXPECT_EQ(p->col_abs, c.col_abs);
    EXPECT_EQ(p->row_abs, c.row_abs);
    EXPECT_EQ(p->rest, c.rest);
  }
}

TEST(CellRef, ParseAndPrint) {
  EXPECT_EQ(CellRef::parse_a1("B7"), (CellRef{6, 1}));
  EXPECT_EQ(CellRef::parse_a1("$b$7"), (CellRef{6, 1}));
  EXPECT_FALSE(CellRef::parse_a1("A1 "));  // not trimmed
  EXPECT_FALSE(CellRef::parse_a1("A1:B2"));
  EXPECT_EQ((CellRef{6, 1}).to_a1(), "B7");
  EXPECT_EQ((CellRef{kLastRow, kLastCol}).to_a1(), "XFD1048576");
}

TEST(RangeRef, Parse) {
  struct Case {
    std::string_view text;
    std::optional<RangeRef> expected;
  };
  const RangeRef a1{{0, 0}, {0, 0}};
  const RangeRef a1b2{{0, 0}, {1, 1}};
  const Case kCases[] = {
      {"A1", a1},
      {"  $A$1:B2 ", a1b2},
      {"\u00A0A1:B2\u3000", a1b2},
      {"B2:A1", a1b2},
      {"B1:A2", a1b2},
      {"A:C", RangeRef::whole_columns(0, 2)},
      {"$C:$A", RangeRef::whole_columns(0, 2)},
      {"c:c", RangeRef::whole_columns(2, 2)},
      {"3:5", RangeRef::whole_rows(2, 4)},
      {"$5:$3", RangeRef::whole_rows(2, 4)},
      {"+3:5", RangeRef::whole_rows(2, 4)},
      {"1:1048576", RangeRef::whole_sheet()},
      {"A:XFD", RangeRef::whole_sheet()},
      {"A1:XFD1048576", RangeRef::whole_sheet()},
      {"A1:B2:C3", std::nullopt},
      {"A1:C", std::nullopt},
      {"0:5", std::nullopt},
      {"A:XFE", std::nullopt},
      {"AAAA:B", std::nullopt},
      {"1:1048577", std::nullopt},
      {"+:5", std::nullopt},
      {"99999999999:1", std::nullopt},
      {":", std::nullopt},
      {"", std::nullopt},
      {"A1 :B2", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RangeRef::parse_a1(c.text), c.expected);
  }
}

TEST(RangeRef, Print) {
  struct Case {
    RangeRef range;
    std::string_view text;
  };
  const Case kCases[] = {
      {RangeRef::whole_rows(2, 4), "3:5"},
      {RangeRef::whole_rows(2, 2), "3:3"},
      {RangeRef::whole_columns(0, 2), "A:C"},
      {RangeRef::whole_columns(2, 2), "C:C"},
      {RangeRef::whole_sheet(), "A1:XFD1048576"},
      {RangeRef::single({6, 1}), "B7"},
      {{{0, 0}, {1, 1}}, "A1:B2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.range.to_a1(), c.text);
    EXPECT_EQ(RangeRef::parse_a1(c.range.to_a1()), c.range);
  }
}

TEST(RangeRef, Geometry) {
  const RangeRef a1b2{{0, 0}, {1, 1}};
  const RangeRef b2c3{{1, 1}, {2, 2}};
  EXPECT_EQ(RangeRef::intersect(a1b2, b2c3), (RangeRef{{1, 1}, {1, 1}}));
  EXPECT_FALSE(RangeRef::intersect(RangeRef{{0, 0}, {1, 0}}, RangeRef{{0, 1}, {1, 1}}));
  EXPECT_EQ(RangeRef::from_corners({5, 1}, {2, 7}), (RangeRef{{2, 1}, {5, 7}}));
  EXPECT_EQ((RangeRef{{5, 7}, {2, 1}}).normalized(), (RangeRef{{2, 1}, {5, 7}}));
  EXPECT_EQ(RangeRef::whole_rows(9, 3), RangeRef::whole_rows(3, 9));
  EXPECT_EQ(RangeRef::whole_sheet().cell_count(), std::uint64_t{kMaxRows} * kMaxCols);
}

TEST(CellRef, Offsets) {
  const CellRef a1{0, 0};
  const CellRef last{kLastRow, kLastCol};
  EXPECT_FALSE(a1.offset(-1, 0));
  EXPECT_EQ(a1.offset(2, 3), (CellRef{2, 3}));
  EXPECT_FALSE(last.offset(1, 0));
  EXPECT_FALSE(a1.offset(INT64_MAX, 0));
  EXPECT_FALSE(last.offset(INT64_MAX, 0));  // the sum overflows
  EXPECT_EQ(a1.offset_clamped(-1, -5), a1);
  EXPECT_EQ(last.offset_clamped(10, 10), last);
  EXPECT_EQ(last.offset_clamped(INT64_MAX, INT64_MAX), last);
  EXPECT_EQ(a1.offset_clamped(INT64_MIN, INT64_MIN), a1);
}

}  // namespace
}  // namespace tabulon::core
