// The position index of a wave's formula cells: every cell is found at its first slot and
// no other cell is found, whatever the list's shape (a block the list starts with, the rest
// apart from it or in its columns, repeats, a list out of key order).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "recalc/recalc_internal.hpp"

namespace tabulon::calc {
namespace {

using Keys = std::vector<CellKey>;

// The cells of a block `width` wide and `height` tall from (row, col), listed row by row.
void add_block(Keys& out, std::size_t sheet, std::uint32_t row, std::uint32_t col, std::uint32_t width,
               std::uint32_t height) {
  for (std::uint32_t r = row; r < row + height; ++r) {
    for (std::uint32_t c = col; c < col + width; ++c) out.push_back({sheet, r, c});
  }
}

void expect_finds(const Keys& cells, FormulaList::Layout layout) {
  const RecalcContext::KeyTable table(cells, layout);
  std::map<CellKey, std::uint32_t> first;
  for (std::uint32_t i = 0; i < cells.size(); ++i) first.try_emplace(cells[i], i);
  for (const auto& [cell, slot] : first) {
    const auto found = table.find(cell);
    ASSERT_TRUE(found.has_value()) << cell.sheet << "!" << cell.row << "," << cell.col;
    EXPECT_EQ(*found, slot) << cell.sheet << "!" << cell.row << "," << cell.col;
  }
  // Around every cell listed: what is not listed is not found.
  for (const auto& [cell, slot] : first) {
    for (const CellKey probe : {CellKey{cell.sheet, cell.row + 1, cell.col}, CellKey{cell.sheet, cell.row, cell.col + 1},
                                CellKey{cell.sheet + 1, cell.row, cell.col}}) {
      if (!first.contains(probe)) {
        EXPECT_FALSE(table.find(probe).has_value()) << probe.row << "," << probe.col;
      }
    }
  }
}

TEST(KeyTable, FindsEachCellAtItsFirstSlot) {
  struct Case {
    const char* name;
    std::uint32_t block_rows;  // of a block E2:F(n+1) listed first
    Keys rest;                 // the cells listed after it
    bool summary = false;      // and a block of 3 x 50 on the next sheet after those
  };
  const Case table[] = {
      {"one block", 3000, {}},
      {"a block, then a summary on another sheet", 3000, {}, true},
      {"a block, then cells beside its columns", 3000, {{0, 3001, 1}, {0, 3005, 7}, {0, 4000, 2}}},
      {"a block, then cells in its columns further down", 3000, {{0, 3001, 4}, {0, 3001, 9}, {0, 5000, 5}}},
      {"a block whose last cell repeats", 3000, {{0, 3000, 5}, {0, 3000, 5}, {2, 0, 0}}},
      {"a block and half a row", 3000, {{0, 3001, 4}}},
      {"a short block", 10, {{1, 0, 0}}},
  };
  std::vector<std::pair<const char*, Keys>> cases;
  for (const Case& c : table) {
    Keys k;
    add_block(k, 0, 1, 4, 2, c.block_rows);
    k.insert(k.end(), c.rest.begin(), c.rest.end());
    if (c.summary) add_block(k, 1, 0, 1, 3, 50);
    cases.emplace_back(c.name, std::move(k));
  }
  for (const auto& [name, cells] : cases) {
    SCOPED_TRACE(name);
    expect_finds(cells, {true, 0});
    // Out of key order the same cells are found as well (the rest first, the block after).
    Keys turned(cells.rbegin(), cells.rend());
    std::stable_sort(turned.begin(), turned.end(), [](const CellKey& a, const CellKey& b) { return a.sheet > b.sheet; });
    if (!std::is_sorted(turned.begin(), turned.end())) expect_finds(turned, {});
  }
}

}  // namespace
}  // namespace tabulon::calc
