// A group's members gathered for the dependency index: runs down each column while the cells
// arrive in key order, a list once they do not; both must give the same rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graph/dependency_index.hpp"

namespace tabulon::calc {
namespace {

std::vector<CellKey> random_cells(std::mt19937& rng, std::uint32_t rows, std::uint32_t cols) {
  std::vector<CellKey> cells;
  std::bernoulli_distribution keep(0.8);
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t col = 0; col < cols; ++col) {
      if (keep(rng)) cells.push_back({2, 100 + row, 5 + col});
    }
  }
  return cells;
}

std::uint64_t covered(const std::vector<core::RangeRef>& rects) {
  std::uint64_t n = 0;
  for (const core::RangeRef& r : rects) n += r.cell_count();
  return n;
}

TEST(GroupMembers, RunsInKeyOrderAnswerAsTheCellList) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const std::vector<CellKey> cells = random_cells(rng, 1 + rng() % 12, 1 + rng() % 6);
    if (cells.empty()) continue;
    GroupMembers ordered;
    for (const CellKey& c : cells) ordered.add(c);
    std::vector<CellKey> shuffled = cells;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    GroupMembers listed;
    for (const CellKey& c : shuffled) listed.add(c);
    // In order but for one cell given last: the runs turn into a list part-way.
    GroupMembers broken;
    const std::size_t late = rng() % cells.size();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i != late) broken.add(cells[i]);
    }
    broken.add(cells[late]);

    EXPECT_EQ(ordered.cells(), cells);
    EXPECT_EQ(listed.cells(), cells);
    EXPECT_EQ(broken.cells(), cells);
    const std::vector<core::RangeRef> rects = ordered.rectangles();
    EXPECT_EQ(listed.rectangles(), rects);
    EXPECT_EQ(broken.rectangles(), rects);
    EXPECT_EQ(covered(rects), cells.size());
    for (const core::RangeRef& r : rects) {
      for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
        for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) {
          EXPECT_TRUE(std::binary_search(cells.begin(), cells.end(), CellKey{2, row, col}));
        }
      }
    }
  }
}

TEST(GroupMembers, FilledBlockIsOneRectangle) {
  GroupMembers members;
  for (std::uint32_t row = 0; row < 100'000; ++row) {
    for (std::uint32_t col = 0; col < 2; ++col) members.add({0, row, col});
  }
  const std::vector<core::RangeRef> rects = members.rectangles();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], (core::RangeRef{{0, 0}, {99'999, 1}}));
}

}  // namespace
}  // namespace tabulon::calc
