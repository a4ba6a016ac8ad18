#include <gtest/gtest.h>

#include "grid/collect_lists.hpp"
#include "grid/grid_geometry.hpp"

namespace tabulon::ui::grid {
namespace {

constexpr RectF kArea{0.0f, 0.0f, 1000.0f, 600.0f};

GridGeometry layout(const model::Sheet& sheet, float sx = 0.0f, float sy = 0.0f, RectF area = kArea) {
  return GridGeometry::build(sheet, area, sx, sy);
}

TEST(GridGeometry, ZoomIsKeptWithinTenToFourHundredAndHeadersWithinTheirSizeAt75) {
  struct Case {
    std::uint16_t zoom;
    float scale;
    float column_header;
    float row_header;  // two digits
  };
  const Case kCases[] = {{5, 0.08f, 16.0f, 21.0f}, {50, 0.4f, 16.0f, 21.0f}, {100, 0.8f, 21.0f, 28.0f},
                         {1000, 3.2f, 84.0f, 112.0f}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.zoom);
    model::Sheet sheet("S");
    sheet.zoom = c.zoom;
    // A short area, so that the rows that may come into view stay under 100.
    const GridGeometry g = layout(sheet, 0, 0, RectF{0, 0, 400, c.zoom >= 100 ? 20.0f : 10.0f});
    EXPECT_FLOAT_EQ(g.scale, c.scale);
    EXPECT_EQ(g.col_header_height, c.column_header);
    EXPECT_EQ(g.row_header_width, c.row_header);
  }
}

TEST(GridGeometry, RowHeaderWidensWithTheDigitsOfTheRowsThatMayComeIntoView) {
  model::Sheet sheet("S");
  EXPECT_EQ(layout(sheet, 0, 0, RectF{0, 0, 800, 40}).row_header_width, 28.0f);
  EXPECT_EQ(layout(sheet, 0, 10'000.0f * 20.0f).row_header_width, 49.0f);
  EXPECT_EQ(layout(sheet, 0, 1'048'575.0f * 20.0f).row_header_width, 63.0f);
  sheet.show_headings = false;
  const GridGeometry hidden = layout(sheet);
  EXPECT_EQ(hidden.row_header_width, 0.0f);
  EXPECT_EQ(hidden.col_header_height, 0.0f);
  EXPECT_EQ(hidden.cells, kArea);
}

TEST(GridGeometry, PositionsMapToLinesHiddenOnesSkipped) {
  model::Sheet sheet("S");
  sheet.rows[3].hidden = true;
  sheet.cols[1].size = 100.0f;
  const GridGeometry g = layout(sheet);
  EXPECT_EQ(g.row_y(3), g.row_y(4));
  EXPECT_EQ(g.row_at_y(g.row_y(4)), 4u);
  EXPECT_EQ(g.row_at_y(g.row_y(4) - 0.1f), 2u);
  EXPECT_FLOAT_EQ(g.col_x(2) - g.col_x(1), 80.0f);

  struct Case {
    float x, y;
    core::CellRef cell;
  };
  const Case kCases[] = {{-50.0f, -50.0f, {0, 0}},
                         {g.cells.left - 1.0f, g.cells.top - 1.0f, {0, 0}},
                         {1e9f, 1e9f, {core::kLastRow, core::kMaxCols - 1}},
                         {g.col_x(2) + 1.0f, g.row_y(5) + 1.0f, {5, 2}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cell.to_a1());
    EXPECT_EQ(g.cell_at(c.x, c.y), c.cell);
  }
  // Offsets of the last column stay exact: 64-bit offsets, no overflow.
  EXPECT_DOUBLE_EQ(layout(model::Sheet("T")).col_offset(16'383), 16'383.0 * 64.0);
}

TEST(GridGeometry, FrozenRowsIgnoreTheScrollOffset) {
  model::Sheet sheet("S");
  sheet.freeze = std::pair{2u, 0u};
  const GridGeometry still = layout(sheet);
  const GridGeometry scrolled = layout(sheet, 0.0f, 100.0f);
  EXPECT_EQ(scrolled.row_y(0), still.row_y(0));
  EXPECT_EQ(scrolled.row_y(1), still.row_y(1));
  EXPECT_FLOAT_EQ(scrolled.frozen_height, 32.0f);
  EXPECT_FLOAT_EQ(scrolled.row_y(2), scrolled.cells.top + scrolled.frozen_height - 100.0f * 0.8f);
  // A point in the frozen strip is a frozen row whatever the scroll.
  EXPECT_EQ(scrolled.row_at_y(scrolled.cells.top + 20.0f), 1u);
  EXPECT_EQ(scrolled.row_at_y(scrolled.cells.top + 33.0f), 7u);
}

TEST(GridGeometry, PaneClipRectsFollowTheFrozenParts) {
  model::Sheet sheet("S");
  sheet.freeze = std::pair{0u, 2u};
  const GridGeometry g = layout(sheet);
  const std::vector<RectF> across = g.pane_clip_rects(*core::RangeRef::parse_a1("A1:E3"));
  ASSERT_EQ(across.size(), 2u);
  EXPECT_EQ(across[0], (RectF{g.cells.left, g.cells.top, g.cells.left + g.frozen_width, g.cells.bottom}));
  EXPECT_EQ(across[1], (RectF{g.cells.left + g.frozen_width, g.cells.top, g.cells.right, g.cells.bottom}));
  EXPECT_EQ(g.pane_clip_rects(*core::RangeRef::parse_a1("D4:E9")).size(), 1u);
}

TEST(GridGeometry, ResizeHitReachesFourPointsFromAColumnsRightEdge) {
  model::Sheet sheet("S");
  const GridGeometry g = layout(sheet);
  const float edge = g.col_x(3);  // right edge of column C
  struct Case {
    float dx;
    std::optional<std::uint32_t> col;
  };
  const Case kCases[] = {{-3.0f, 2u}, {3.0f, 2u}, {0.0f, 2u}, {-5.0f, std::nullopt}, {5.0f, std::nullopt}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dx);
    const auto hit = g.column_resize_hit(edge + c.dx);
    ASSERT_EQ(hit.has_value(), c.col.has_value());
    if (hit) {
      EXPECT_EQ(hit->first, *c.col);
      EXPECT_FLOAT_EQ(hit->second, edge);
    }
  }
  const auto row = g.row_resize_hit(g.row_y(5) - 2.0f);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->first, 4u);
}

TEST(GridGeometry, LinesOfASnapshotAreSharedUntilTheSnapshotGoes) {
  auto sheet = std::make_shared<const model::Sheet>("S");
  const auto first = cached_sheet_lines(sheet);
  EXPECT_EQ(cached_sheet_lines(sheet), first);
  auto copy = std::make_shared<model::Sheet>(*sheet);
  copy->rows[0].size = 50.0f;
  const auto changed = cached_sheet_lines(copy);
  EXPECT_NE(changed, first);
  EXPECT_DOUBLE_EQ(changed->rows.offset_of(1), 50.0);
}

TEST(CollectLists, PanesVisibleRectsAndValuesBeyond) {
  const std::pair<float, float> rows[] = {{0, 10}, {10, 50}};
  const std::pair<float, float> cols[] = {{0, 5}, {5, 80}};
  const std::vector<RectF> panes = collect_pane_rects(rows, cols);
  ASSERT_EQ(panes.size(), 4u);
  EXPECT_EQ(panes[1], (RectF{5, 0, 80, 10}));
  EXPECT_EQ(panes[2], (RectF{0, 10, 5, 50}));

  const RectF rects[] = {{-10, -10, 20, 20}, {30, 30, 40, 40}, {0, 0, 0, 5}};
  const std::vector<RectF> visible = collect_visible_rects(rects, RectF{0, 0, 25, 25});
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0], (RectF{0, 0, 20, 20}));

  const std::uint16_t values[] = {10, 100, 120, 85};
  EXPECT_EQ(collect_values_beyond(values, 100, true), (std::vector<std::uint16_t>{120}));
  EXPECT_EQ(collect_values_beyond(values, 100, false), (std::vector<std::uint16_t>{10, 85}));
}

TEST(CollectLists, SelectionShadingCutsTheActiveCellAndMergesMeetingAnArea) {
  const model::Sheet sheet("S");
  const GridGeometry g = GridGeometry::build(sheet, RectF{0, 0, 800, 600}, 0, 0);
  const auto range = [](std::string_view a1) { return *core::RangeRef::parse_a1(a1); };
  const core::RangeRef visible = range("A1:J30");
  const RectF b2 = g.cell_rect(1, 1), b3 = g.cell_rect(2, 1);
  const RectF block = g.range_rect(range("B2:D4"));
  struct Case {
    const char* name;
    std::vector<core::RangeRef> ranges;
    RectF hole;
    std::vector<RectF> strips;
  };
  const Case kCases[] = {
      {"hole in a corner: below and right", {range("B2:D4")}, b2,
       {{block.left, b2.bottom, block.right, block.bottom}, {b2.right, block.top, block.right, b2.bottom}}},
      {"hole in the middle edge: above, below, right", {range("B2:D4")}, b3,
       {{block.left, block.top, block.right, b3.top},
        {block.left, b3.bottom, block.right, block.bottom},
        {b3.right, b3.top, block.right, b3.bottom}}},
      {"hole elsewhere: the whole range", {range("B2:D4")}, g.cell_rect(20, 8), {block}},
      {"unusable hole: the whole range", {range("B2:D4")}, RectF{5, 5, 5, 5}, {block}},
      {"range out of view: nothing", {range("M40:N41")}, b2, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(collect_selection_shading(c.ranges, visible, c.hole, g), c.strips);
  }

  const core::RangeRef merges[] = {range("A1:B2"), range("K1:L2"), range("C3:C3"), range("J30:K31")};
  EXPECT_EQ(collect_intersecting_ranges(merges, range("B2:J30")),
            (std::vector<core::RangeRef>{range("A1:B2"), range("C3:C3"), range("J30:K31")}));
}

}  // namespace
}  // namespace tabulon::ui::grid
