// The graph's private building blocks against brute force: the interval index under random
// inserts, removals and rebuilds, the dense hash table under colliding keys, and the whole
// index's dependents questions under random edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "graph/dense_table.hpp"
#include "graph/interval_index.hpp"
#include "tabulon/calc/dependency_graph.hpp"

namespace tabulon::calc {
namespace {

// Both bounds are inclusive. The index reports pending entries before sorted ones, so the result
// is sorted here to match the order of a std::set; an entry reported twice would still show.
std::vector<ColumnRangeEntry> queried(const IntervalIndex<ColumnRangeEntry>& index,
                                      std::uint32_t lo, std::uint32_t hi) {
  std::vector<ColumnRangeEntry> out;
  index.query(lo, hi, [&](const ColumnRangeEntry& e) { out.push_back(e); });
  std::sort(out.begin(), out.end());
  return out;
}

TEST(IntervalIndex, MatchesBruteForceUnderRandomEdits) {
  std::mt19937 rng(12345);
  const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  IntervalIndex<ColumnRangeEntry> index;
  std::set<ColumnRangeEntry> live;
  const auto random_entry = [&] {
    const std::uint32_t start = pick(200);
    // Three draws in four give at most 5 rows, the rest up to 150. The few long intervals reach
    // far past their start, so a search that looked only at start rows near the query would miss
    // them.
    const std::uint32_t length = pick(4) == 0 ? pick(150) : pick(5);
    return ColumnRangeEntry{start, start + length, CellKey{0, pick(40), 1}};
  };
  for (int step = 0; step < 4000; ++step) {
    const ColumnRangeEntry entry = random_entry();
    // The entry is freshly drawn, so removals often name something absent and inserts can repeat a
    // live entry. Both must leave the index as the set has it.
    if (pick(3) == 0) {
      index.remove(entry);
      live.erase(entry);
    } else {
      index.insert(entry);
      live.insert(entry);
    }
    // Rebuilds come about once in 50 steps, so most queries meet a mix of sorted, pending and
    // removed entries.
    if (pick(50) == 0) index.rebuild();
    if (step % 20 != 0) continue;
    const std::uint32_t lo = pick(400);
    const std::uint32_t hi = lo + pick(3) * pick(50);
    std::vector<ColumnRangeEntry> expected;
    for (const ColumnRangeEntry& e : live) {
      // Two inclusive ranges overlap when each starts no later than the other ends: rows 5 to 9
      // meet a query for 9 to 12, but not one for 10 to 12.
      if (e.start_row <= hi && e.end_row >= lo) expected.push_back(e);
    }
    ASSERT_EQ(queried(index, lo, hi), expected) << "step " << step << " rows " << lo << ".." << hi;
    ASSERT_EQ(index.is_empty(), live.empty());
  }
}

TEST(IntervalIndex, SortedEntriesComeInOrderAfterPendingOnes) {
  // The entries are given out of order on purpose. Sorted by start row 0, 2, 5 they belong to cell
  // rows 2, 3, 1, and the pending entry of cell row 4 is visited before them.
  IntervalIndex<ColumnRangeEntry> index({{5, 9, {0, 1, 1}}, {0, 3, {0, 2, 1}}, {2, 20, {0, 3, 1}}});
  index.insert({1, 1, {0, 4, 1}});
  std::vector<std::uint32_t> rows;
  index.query(0, 100, [&](const ColumnRangeEntry& e) { rows.push_back(e.cell.row); });
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{4, 2, 3, 1}));
  const IntervalIndexStats stats = index.stats();
  EXPECT_EQ(stats.entries, 3u);
  EXPECT_EQ(stats.pending, 1u);
}

// Every key lands in one of four home slots, so probe runs are long and erasing has to
// shift later members back.
struct CollidingTraits {
  using Key = int;
  static const int& key(const int& item) noexcept { return item; }
  static std::uint64_t hash(const int& key) noexcept { return static_cast<std::uint64_t>(key % 4); }
};

TEST(DenseTable, MatchesStdSetUnderCollisions) {
  std::mt19937 rng(7);
  DenseTable<int, CollidingTraits> table;
  std::set<int> expected;
  for (int step = 0; step < 20000; ++step) {
    const int value = static_cast<int>(rng() % 300);
    if (rng() % 2 == 0) {
      // The return values are compared too: insert reports true only for a value not yet held, and
      // erase only for one that was.
      ASSERT_EQ(table.insert(value), expected.insert(value).second);
    } else {
      ASSERT_EQ(table.erase(value), expected.erase(value) == 1);
    }
    if (step % 97 == 0) {
      // Probes all 300 possible values, so a member lost from its probe run and an erased one
      // still found both fail.
      for (int probe = 0; probe < 300; ++probe)
        ASSERT_EQ(table.contains(probe), expected.count(probe) == 1) << probe;
      // The table's items follow no key order that the test could rely on, so they are sorted
      // before the comparison with the set.
      std::vector<int> items(table.items().begin(), table.items().end());
      std::sort(items.begin(), items.end());
      ASSERT_EQ(items, std::vector<int>(expected.begin(), expected.end()));
    }
  }
}

// The whole index under random formula edits, against the areas the formulas read.
TEST(DependencyIndex, MatchesBruteForceUnderRandomEdits) {
  std::mt19937 rng(99);
  const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  DependencyIndex index;
  std::map<CellKey, std::vector<Area>> formulas;
  const auto random_area = [&] {
    const std::uint32_t row = pick(60);
    const std::uint32_t col = pick(80);
    const std::uint32_t kind = pick(3);
    const std::uint32_t rows = kind == 0 ? 0 : pick(20);
    // Kind 0 is a single cell, kind 1 spans 1 to 4 columns, and kind 2 spans 61 to 80, which falls
    // on both sides of the 64-column limit between column intervals and the wide index.
    const std::uint32_t cols = kind == 0 ? 0 : kind == 1 ? pick(4) : 60 + pick(20);
    return Area{row, col, row + rows, col + cols, pick(2)};
  };
  for (int step = 0; step < 3000; ++step) {
    // Only 250 cells can hold a formula, so over 3,000 steps many are replaced or removed
    // repeatedly. Removing a cell that has no formula is allowed.
    const CellKey cell{0, 100 + pick(50), pick(5)};
    if (pick(4) == 0) {
      index.remove_formula_cell(cell);
      formulas.erase(cell);
    } else {
      std::vector<Area> areas;
      for (std::uint32_t n = 1 + pick(3); n > 0; --n) areas.push_back(random_area());
      // Adding replaces whatever the cell read before, just as the assignment to the map does.
      index.add_formula_cell(cell, areas, false);
      formulas[cell] = areas;
    }
    if (pick(10) == 0) index.flush_interval_indexes();
    if (step % 10 != 0) continue;
    const std::size_t sheet = pick(2);
    const core::RangeRef rect =
        core::RangeRef::from_corners({pick(90), pick(170)}, {pick(90), pick(170)});
    std::set<CellKey> point_expected, range_expected;
    for (const auto& [formula, areas] : formulas) {
      for (const Area& a : areas) {
        if (a.sheet != sheet) continue;
        if (a.contains(rect.start.row, rect.start.col)) point_expected.insert(formula);
        if (core::RangeRef::intersect(a.range(), rect)) range_expected.insert(formula);
      }
    }
    std::vector<CellKey> point, range;
    index.dependents_of(sheet, rect.start.row, rect.start.col, point);
    index.dependents_of_range(sheet, rect, range);
    // Compared as sets because a formula is listed once per way of reading, and its random areas
    // may overlap.
    ASSERT_EQ(std::set<CellKey>(point.begin(), point.end()), point_expected) << "step " << step;
    ASSERT_EQ(std::set<CellKey>(range.begin(), range.end()), range_expected) << "step " << step;
  }
}

}  // namespace
}  // namespace tabulon::calc
