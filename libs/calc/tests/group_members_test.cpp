// A group's members gathered for the dependency index: runs down each column while the cells
// arrive in key order, a list once they do not; both must give the same rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

// Runs of rows added band by band, column by column, as a rebuild adds them, some columns' cells
// added one by one instead: the same cells and rectangles as every cell added in key order.
TEST(GroupMembers, RunsByBandAnswerAsTheCellList) {
  std::mt19937 rng(11);
  for (int round = 0; round < 100; ++round) {
    const std::uint32_t rows = 1 + rng() % 200;
    const std::uint32_t cols = 1 + rng() % 5;
    const std::vector<CellKey> cells = random_cells(rng, rows, cols);
    if (cells.empty()) continue;
    GroupMembers ordered;
    for (const CellKey& c : cells) ordered.add(c);
    const std::uint32_t one_by_one_col = 5 + static_cast<std::uint32_t>(rng() % (cols + 1));  // maybe none
    GroupMembers by_runs;
    for (const CellKey& c : cells) {
      if (c.col == one_by_one_col) by_runs.add(c);
    }
    for (std::uint32_t band = 100 / 64; band <= (100 + rows) / 64; ++band) {
      for (std::uint32_t col = 5; col < 5 + cols; ++col) {
        if (col == one_by_one_col) continue;
        bool in_run = false;
        std::uint32_t start = 0;
        for (std::uint32_t row = std::max(100u, band * 64); row <= band * 64 + 64; ++row) {
          const bool member = row < band * 64 + 64 && std::binary_search(cells.begin(), cells.end(), CellKey{2, row, col});
          if (member && !in_run) {
            in_run = true;
            start = row;
          }
          if (!member && in_run) {
            by_runs.add_run(2, col, start, row - 1);
            in_run = false;
          }
        }
      }
    }
    EXPECT_EQ(by_runs.cells(), cells);
    EXPECT_EQ(by_runs.rectangles(), ordered.rectangles());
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
