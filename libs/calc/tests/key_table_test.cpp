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
    Keys cells;
  };
  std::vector<Case> cases;
  {
    Keys k;
    add_block(k, 0, 1, 4, 2, 3000);
    cases.push_back({"one block", k});
  }
  {
    Keys k;
    add_block(k, 0, 1, 4, 2, 3000);
    add_block(k, 1, 0, 1, 3, 50);
    cases.push_back({"a block, then a summary on another sheet", k});
  }
  {
    Keys k;
    add_block(k, 0, 1, 4, 2, 3000);
    k.push_back({0, 3001, 1});
    k.push_back({0, 3005, 7});
    k.push_back({0, 4000, 2});
    cases.push_back({"a block, then cells beside its columns", k});
  }
  {
    Keys k;
    add_block(k, 0, 1, 4, 2, 3000);
    k.push_back({0, 3001, 4});
    k.push_back({0, 3001, 9});
    k.push_back({0, 5000, 5});
    cases.push_back({"a block, then cells in its columns further down", k});
  }
  {
    Keys k;
    add_block(k, 0, 1, 4, 2, 3000);
    k.push_back({0, 3000, 5});  // the block's last cell again
    k.push_back({0, 3000, 5});
    k.push_back({2, 0, 0});
    cases.push_back({"a block whose last cell repeats", k});
  }
  {
    Keys k;
    add_block(k, 0, 1, 4, 2, 3000);
    k.push_back({0, 3001, 4});  // half a row more
    cases.push_back({"a block and half a row", k});
  }
  {
    Keys k;
    add_block(k, 0, 1, 4, 2, 10);
    k.push_back({1, 0, 0});
    cases.push_back({"a short block", k});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_finds(c.cells, {true, 0});
    // Out of key order the same cells are found as well (the rest first, the block after).
    Keys turned(c.cells.rbegin(), c.cells.rend());
    std::stable_sort(turned.begin(), turned.end(), [](const CellKey& a, const CellKey& b) { return a.sheet > b.sheet; });
    if (!std::is_sorted(turned.begin(), turned.end())) expect_finds(turned, {});
  }
}

}  // namespace
}  // namespace tabulon::calc
