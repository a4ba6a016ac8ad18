// The dependency index: how precedents are stored (edges, column intervals, wide
// rectangles), the dependents questions, and the bulk-rebuild thresholds of the intervals.
#include "tabulon/calc/dependency_graph.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tabulon::calc {
namespace {

// The parse result is dereferenced unchecked, so the text must be a valid A1 range. Single cells
// ("E5"), whole columns ("A:A") and whole rows ("1:1") all come through here.
Area area(std::string_view a1, std::size_t sheet = 0) {
  return Area::from_range(sheet, *core::RangeRef::parse_a1(a1));
}

CellKey cell_key(std::string_view a1, std::size_t sheet = 0) {
  const core::CellRef c = *core::CellRef::parse_a1(a1);
  return {sheet, c.row, c.col};
}

// Sheet 0 gives the bare address; other sheets get their index as a prefix, so row 4, column 4 on
// sheet 1 reads "1!E5".
std::string name(const CellKey& k) {
  const std::string a1 = core::CellRef{k.row, k.col}.to_a1();
  return k.sheet == 0 ? a1 : std::to_string(k.sheet) + "!" + a1;
}

// Names in the order the index listed them.
std::vector<std::string> names(const std::vector<CellKey>& keys) {
  std::vector<std::string> out;
  for (const CellKey& k : keys) out.push_back(name(k));
  return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Keeps the order in which the index lists the readers, and any repeats, so a test can check both.
std::vector<std::string> index_dependents(const DependencyIndex& index, std::string_view a1,
                                    std::size_t sheet = 0) {
  std::vector<CellKey> out;
  const CellKey k = cell_key(a1, sheet);
  index.dependents_of(k.sheet, k.row, k.col, out);
  return names(out);
}

// Sorted because the order of readers depends on which lookup the index chooses. Repeats survive
// the sort, so a reader listed twice still fails a comparison.
std::vector<std::string> range_dependents(const DependencyIndex& index, std::string_view a1,
                                          std::size_t sheet = 0) {
  std::vector<CellKey> out;
  index.dependents_of_range(sheet, *core::RangeRef::parse_a1(a1), out);
  return sorted(names(out));
}

using NameList = std::vector<std::string>;

// A multi-cell range of up to 64 columns gets one interval in each column it covers; a wider one
// becomes a single entry in the sheet's wide index. B2:BM2 spans exactly 64 columns and B2:BN2
// spans 65, which pins the limit from both sides.
TEST(DependencyIndex, RangesAreIntervalsNotCellEdges) {
  struct Case {
    const char* range;
    std::size_t column_indexes;
    bool wide;
  };
  const Case kCases[] = {
      {"B2:D9", 3, false}, {"A:A", 1, false}, {"B2:BM2", 64, false},
      {"B2:BN2", 0, true}, {"5:5", 0, true},  {"A1:XFD1048576", 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.range);
    DependencyIndex index;
    // The formula sits on sheet 1 while its range lies on sheet 0, so the checks below also show
    // that a range is filed under the sheet it reads, not the sheet of its reader.
    index.add_formula_cell(cell_key("A1", 1), {area(c.range)}, false);
    index.flush_interval_indexes();
    EXPECT_EQ(index.cell_edge_count(), 0u);
    EXPECT_EQ(index.column_index_count(), c.column_indexes);
    EXPECT_EQ(index.wide_index_stats(0).has_value(), c.wide);
  }
  DependencyIndex index;
  index.add_formula_cell(cell_key("Z1"), {area("A:A")}, false);
  index.flush_interval_indexes();
  const auto stats = index.column_index_stats(0, 0);
  ASSERT_TRUE(stats.has_value());
  // All 1,048,576 rows of the column cost one entry. The sum is checked because a flush may leave
  // so small an index pending instead of moving it to the sorted entries.
  EXPECT_EQ(stats->entries + stats->pending, 1u);
  EXPECT_EQ(index_dependents(index, "A1048576"), NameList{"Z1"});
}

TEST(DependencyIndex, DependentsOfOneCell) {
  DependencyIndex index;
  index.add_formula_cell(cell_key("B1"), {area("A:A")}, false);
  index.add_formula_cell(cell_key("A2"), {area("1:1")}, false);
  index.add_formula_cell(cell_key("C1"), {area("E5")}, false);
  // D1 reads column E on sheet 0 and E5 on sheet 1, so it must answer for E5 on both sheets, once
  // through an interval and once through an edge.
  index.add_formula_cell(cell_key("D1"), {area("E2:E5"), area("E5", 1)}, false);
  index.flush_interval_indexes();
  struct Case {
    const char* cell;
    std::size_t sheet;
    NameList expected;  // exact readers, then column ranges, then wide ranges
  };
  const Case kCases[] = {
      {"A1000000", 0, {"B1"}}, {"B5", 0, {}},           {"Z1", 0, {"A2"}}, {"Z2", 0, {}},
      {"A1", 0, {"B1", "A2"}}, {"E5", 0, {"C1", "D1"}}, {"E5", 1, {"D1"}}, {"E6", 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(index_dependents(index, c.cell, c.sheet), c.expected);
  }
}

// The two mentions of A1 collapse into one edge, while A1:A10 adds an interval. B1 is therefore
// listed twice: once as an exact reader and once as a range reader. Callers that need distinct
// cells must remove repeats themselves.
TEST(DependencyIndex, ReaderListedOncePerWayOfReading) {
  DependencyIndex index;
  index.add_formula_cell(cell_key("B1"), {area("A1"), area("A1:A10"), area("A1")}, false);
  index.flush_interval_indexes();
  EXPECT_EQ(index_dependents(index, "A1"), (NameList{"B1", "B1"}));
  EXPECT_EQ(index.cell_edge_count(), 1u);
}

TEST(DependencyIndex, PrecedentsAndRemoval) {
  DependencyIndex index;
  // One precedent for each kind of storage: an edge, a column interval, and a 78-column rectangle
  // on sheet 2. Removal has to undo all three.
  const std::vector<Area> precedents = {area("C3"), area("A1:A5"), area("A1:BZ1", 2)};
  index.add_formula_cell(cell_key("B1"), precedents, true);
  EXPECT_EQ(index.precedents_of(cell_key("B1")), precedents);
  EXPECT_TRUE(index.precedents_of(cell_key("B2")).empty());
  EXPECT_EQ(index.volatile_cells().size(), 1u);

  index.remove_formula_cell(cell_key("B2"));  // no record: nothing happens
  EXPECT_EQ(index.formula_count(), 1u);

  index.remove_formula_cell(cell_key("B1"));
  // The flush comes before the counts because an interval index with nothing live left in it is
  // dropped during a flush.
  index.flush_interval_indexes();
  EXPECT_FALSE(index.has_formula(cell_key("B1")));
  EXPECT_TRUE(index.volatile_cells().empty());
  EXPECT_EQ(index.cell_edge_count(), 0u);
  EXPECT_EQ(index.column_index_count(), 0u);
  EXPECT_FALSE(index.wide_index_stats(2).has_value());
  EXPECT_TRUE(index_dependents(index, "C3").empty());
  EXPECT_EQ(index.unflushed_index_count(), 0u);
}

// Adding and removing take effect at once for queries; a flush only reorganizes the storage.
// A1:CZ3 is 104 columns wide, so the two unflushed indexes are column A's and the wide one.
TEST(DependencyIndex, QueriesAreRightBeforeAFlush) {
  DependencyIndex index;
  index.add_formula_cell(cell_key("B1"), {area("A1:A10")}, false);
  index.add_formula_cell(cell_key("B2"), {area("A1:CZ3")}, false);
  EXPECT_EQ(index.unflushed_index_count(), 2u);
  EXPECT_EQ(index_dependents(index, "A2"), (NameList{"B1", "B2"}));
  index.flush_interval_indexes();
  // After the flush and the removal, the query must leave B1 out although no second flush has run.
  index.remove_formula_cell(cell_key("B1"));
  EXPECT_EQ(index_dependents(index, "A2"), NameList{"B2"});
  index.add_formula_cell(cell_key("B1"), {area("A1:A10")}, false);
  EXPECT_EQ(index_dependents(index, "A2"), (NameList{"B1", "B2"}));
}

TEST(DependencyIndex, RetypingRevivesRemovedEntries) {
  DependencyIndex index;
  for (std::uint32_t row = 0; row < 40; ++row) {
    // Forty formulas in column B, each reading ten rows of column A. Forty is more than the 32
    // entries that may stay pending, so the flush below moves them all to the sorted entries.
    index.add_formula_cell({0, row, 1}, {Area{row, 0, row + 9, 0, 0}}, false);
  }
  index.flush_interval_indexes();
  ASSERT_EQ(index.column_index_stats(0, 0)->entries, 40u);
  // Adding a formula to a cell that has one replaces it: the old interval is removed, then an
  // identical one is added. That must clear the removal mark; marking and adding separately would
  // leave one removed and one pending entry in the stats.
  index.add_formula_cell({0, 7, 1}, {Area{7, 0, 16, 0, 0}}, false);  // same formula again
  const auto stats = index.column_index_stats(0, 0);
  EXPECT_EQ(stats->entries, 40u);
  EXPECT_EQ(stats->removed, 0u);
  EXPECT_EQ(stats->pending, 0u);
}

// 100 formulas reading pieces of column A; removing some, then flushing.
TEST(DependencyIndex, RemovalsRebuildPastHalfTheEntries) {
  struct Case {
    std::uint32_t formulas, removed;
    std::size_t entries_after, marks_after, pending_after;  // after the second flush
    bool index_left;
  };
  const Case kCases[] = {
      {100, 51, 49, 0, 0, true},  // 51 > max(32, 50): rebuilt
      {100, 50, 100, 50, 0, true},
      {10, 10, 0, 0, 0, false},  // nothing live: the column's index goes
      {10, 5, 0, 0, 5, true},    // 10 new entries never left the pending set
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.formulas << " formulas, " << c.removed << " removed");
    DependencyIndex index;
    for (std::uint32_t row = 0; row < c.formulas; ++row) {
      index.add_formula_cell({0, row, 1}, {Area{row, 0, row + 2, 0, 0}}, false);
    }
    index.flush_interval_indexes();
    // Each removal of a sorted entry only marks it. With 100 formulas, 50 marks do not exceed half
    // the entries, so all 100 stay in place beside their marks; the 51st tips the balance and 49
    // entries remain.
    for (std::uint32_t row = 0; row < c.removed; ++row) index.remove_formula_cell({0, row, 1});
    index.flush_interval_indexes();
    const auto stats = index.column_index_stats(0, 0);
    ASSERT_EQ(stats.has_value(), c.index_left);
    if (!stats) continue;
    EXPECT_EQ(stats->entries, c.entries_after);
    EXPECT_EQ(stats->removed, c.marks_after);
    EXPECT_EQ(stats->pending, c.pending_after);
    // A100 is row index 99, read by the formulas on rows 97, 98 and 99, none of which is among
    // those removed. Ten formulas reach only row index 11, so there nothing reads it.
    EXPECT_EQ(index_dependents(index, "A100").size(), c.formulas == 100 ? 3u : 0u);
  }
}

// A flush leaves up to 32 pending entries where they are and rebuilds at 33. The column index and
// the wide index must follow the same rule, and answers must not depend on which side of it they
// are.
TEST(DependencyIndex, PendingEntriesRebuildPastThirtyTwo) {
  for (const std::uint32_t added : {32u, 33u}) {
    SCOPED_TRACE(added);
    DependencyIndex index;
    for (std::uint32_t row = 0; row < added; ++row) {
      index.add_formula_cell({0, row, 1}, {Area{row, 0, row + 1, 0, 0}}, false);
      // Columns 3 to 73 make 71 columns, past the 64-column limit, so this area goes to the wide
      // index.
      index.add_formula_cell({0, row, 2}, {Area{row, 3, row + 1, 3 + 70, 0}}, false);
    }
    index.flush_interval_indexes();
    const bool rebuilt = added > kIntervalRebuildSlack;
    for (const auto& stats : {index.column_index_stats(0, 0), index.wide_index_stats(0)}) {
      ASSERT_TRUE(stats.has_value());
      EXPECT_EQ(stats->pending, rebuilt ? 0u : added);
      EXPECT_EQ(stats->entries, rebuilt ? added : 0u);
    }
    // Row index 4 lies in the two-row areas that start at rows 3 and 4, whose formulas are on
    // sheet rows 4 and 5.
    EXPECT_EQ(sorted(index_dependents(index, "A5")), (NameList{"B4", "B5"}));
    EXPECT_EQ(sorted(index_dependents(index, "E5")), (NameList{"C4", "C5"}));
  }
}

// Both strategies of the rectangle question (probing each cell, or scanning the edge
// table; probing each column, or walking the column indexes) give the same readers.
TEST(DependencyIndex, DependentsOfRange) {
  DependencyIndex index;
  index.add_formula_cell(cell_key("AB1"), {area("Z200")}, false);
  index.add_formula_cell(cell_key("AB2"), {area("AA1")}, false);
  index.add_formula_cell(cell_key("AB3"), {area("D1000")}, false);
  index.add_formula_cell(cell_key("AB4"), {area("C5:C7")}, false);
  index.add_formula_cell(cell_key("AB5"), {area("E1:E3")}, false);
  index.add_formula_cell(cell_key("AB6"), {area("A300:ZZ300")}, false);
  // Same address as AB3's precedent but on sheet 1, so AB7 must be missing from every answer
  // below, even the one for the whole of sheet 0.
  index.add_formula_cell(cell_key("AB7"), {area("D1000", 1)}, false);
  index.add_formula_cell(cell_key("AB8"), {area("C5")}, false);
  index.flush_interval_indexes();
  struct Case {
    const char* range;
    NameList expected;
  };
  const Case kCases[] = {
      {"A1:Z200", {"AB1", "AB4", "AB5", "AB8"}},   // 5,200 cells: scans the edges
      {"A1:D1000", {"AB3", "AB4", "AB6", "AB8"}},  // 4,000 cells: probes each cell
      {"C6:C6", {"AB4"}},
      {"Z1:AA1", {"AB2"}},
      {"A:XFD", {"AB1", "AB2", "AB3", "AB4", "AB5", "AB6", "AB8"}},
      {"AC1:AC10", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(range_dependents(index, c.range), c.expected);
  }
}

// Coordinates at the top of the 32-bit range end every loop over rows and columns.
TEST(DependencyIndex, LargestCoordinatesStayBounded) {
  // At this value a loop written as "column <= last" would never end, since the increment wraps to
  // 0.
  constexpr std::uint32_t kMax = 0xFFFF'FFFF;
  DependencyIndex index;
  index.add_formula_cell(cell_key("A1"), {Area{kMax - 2, kMax - 3, kMax, kMax, 0}}, false);
  index.flush_interval_indexes();
  EXPECT_EQ(index.column_index_count(), 4u);
  std::vector<CellKey> out;
  index.dependents_of(0, kMax, kMax, out);
  // Both queries append to the same list without clearing it. The single cell gives A1 once; the
  // range gives it twice, because the reader has an interval in each of the two columns asked
  // about.
  index.dependents_of_range(0, {{kMax - 1, kMax - 1}, {kMax, kMax}}, out);
  EXPECT_EQ(names(out), (NameList{"A1", "A1", "A1"}));
}

TEST(DependencyIndex, CopiesAreIndependent) {
  DependencyIndex index;
  index.add_formula_cell(cell_key("B1"), {area("A1:A3")}, false);
  // The copy is taken while the interval is still pending, so pending entries must be copied too,
  // and removing from the copy must not reach the source.
  DependencyIndex copy = index;
  copy.remove_formula_cell(cell_key("B1"));
  copy.flush_interval_indexes();
  EXPECT_EQ(index_dependents(index, "A2"), NameList{"B1"});
  EXPECT_TRUE(index_dependents(copy, "A2").empty());

  DependencyIndex moved = std::move(index);
  EXPECT_EQ(index_dependents(moved, "A2"), NameList{"B1"});
  EXPECT_TRUE(index_dependents(index, "A2").empty());  // NOLINT: a moved-from index reads as empty
  // A moved-from index has to be usable again, not merely empty: a new formula is stored and found
  // as in a fresh one.
  index.add_formula_cell(cell_key("B1"), {area("A2")}, false);
  EXPECT_EQ(index_dependents(index, "A2"), NameList{"B1"});
}

}  // namespace
}  // namespace tabulon::calc
