/*
 * Lays out, draws and hit-tests the strips beside the headers that show grouped rows and columns.
 * One layout routine serves both directions through an adapter that swaps the two coordinates, and
 * turns the sheet's groups into level buttons, toggles and brackets. Drawing and hit testing each
 * build that layout afresh from the geometry, so a click lands on what is shown as long as both
 * get the same geometry and sheet. A button that was hit is then turned into the command to send;
 * nothing here changes the sheet itself.
 */
#include "grid/outline_gutter.hpp"

#include <algorithm>
#include <cmath>

#include "sent/grid_sends.hpp"
#include "tabulon/engine/filter_lists.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui::grid::outline {
namespace {

// Buttons stand 4 pixels apart within the gutter, so a reach of 1.5 on each side still leaves a
// pixel between neighbours that belongs to neither.
constexpr float kHitReach = 1.5f;
constexpr ImU32 kGutterLight = IM_COL32(0xEA, 0xFF, 0xF2, 255);
constexpr ImU32 kGutterDark = IM_COL32(0x00, 0x3D, 0x39, 255);

// A scale of 0.8 is 100 %. Below 75 % the gutter stops shrinking, so its buttons stay large enough
// to read and click.
float chrome_zoom(const GridGeometry& g) { return std::max(g.scale / 0.8f, 0.75f); }

// One axis seen from the gutter: positions along the lines and across the gutter.
struct Axis {
  bool rows;
  const GridGeometry& g;
  [[nodiscard]] float line_start(std::uint32_t line) const { return rows ? g.row_y(line) : g.col_x(line); }
  [[nodiscard]] double line_size(std::uint32_t line) const { return rows ? g.row_size(line) : g.col_size(line); }
  [[nodiscard]] std::uint32_t frozen() const { return rows ? g.frozen_rows : g.frozen_cols; }
  [[nodiscard]] std::uint32_t last_line() const { return rows ? core::kLastRow : core::kLastCol; }
  // The pane's extent along the lines for a line: the frozen part or the scrolled part.
  [[nodiscard]] std::pair<float, float> pane(std::uint32_t line) const {
    // With cells from 100 to 500 and 60 pixels frozen, a frozen line gets 100 to 160 and any other
    // 160 to 500. The frozen part is cut at the cells' end when it is larger than the view.
    const float lo = rows ? g.cells.top : g.cells.left;
    const float hi = rows ? g.cells.bottom : g.cells.right;
    const float split = lo + (rows ? g.frozen_height : g.frozen_width);
    return line < frozen() ? std::pair{lo, std::min(split, hi)} : std::pair{split, hi};
  }
  [[nodiscard]] std::uint32_t line_at(float pos) const { return rows ? g.row_at_y(pos) : g.col_at_x(pos); }
  // A square of side b centred at (along, across) in this axis' terms.
  [[nodiscard]] RectF square(float along, float across, float b) const {
    // For rows the lines run down the screen and the levels across it; for columns it is the other
    // way round.
    const float x = rows ? across : along, y = rows ? along : across;
    return RectF{x - b / 2, y - b / 2, x + b / 2, y + b / 2};
  }
  [[nodiscard]] ImVec2 point(float along, float across) const { return rows ? ImVec2(across, along) : ImVec2(along, across); }
};

// The part of a line on screen within its pane; none when hidden or out of view.
std::optional<std::pair<float, float>> visible_extent(const Axis& axis, std::uint32_t line) {
  // A hidden line has no size and ends here.
  const double size = axis.line_size(line) * axis.g.scale;
  if (size <= 0.0) return std::nullopt;
  const float start = axis.line_start(line);
  const auto [lo, hi] = axis.pane(line);
  // Cut to the line's own pane, so a scrolled line that has slid under the frozen part does not
  // count as visible there.
  const float from = std::max(start, lo), to = std::min(start + static_cast<float>(size), hi);
  if (from >= to) return std::nullopt;
  return std::pair{from, to};
}

// The first line of [first, last] in view: the first line itself, else the first line shown
// after the frozen boundary.
std::optional<std::uint32_t> first_visible_line(const Axis& axis, std::uint32_t first, std::uint32_t last) {
  if (visible_extent(axis, first)) return first;
  const float scrolled_top = axis.pane(axis.frozen()).first;
  // The small nudge looks up a position just inside the scrolled pane instead of on its boundary,
  // and the maximum keeps the answer out of the frozen lines.
  std::uint32_t line = std::max(axis.line_at(scrolled_top + 0.01f), axis.frozen());
  if (line < first) line = first;
  // Hidden lines have no size: step past a few of them to the one that shows.
  for (int step = 0; step < 64 && line <= last; ++step, ++line)
    if (visible_extent(axis, line)) return line;
  // Reached when the group ends first or 64 lines in a row do not show; the group then gets no
  // bracket.
  return std::nullopt;
}

void lay_out_axis(const GridGeometry& g, const model::LineMap& lines, std::uint8_t highest, bool rows,
                  OutlineLayout& out) {
  if (highest == 0) return;
  const Axis axis{rows, g};
  const float m = level_pitch(g);
  // The 4 pixels taken off are the gap between levels: at 100 % the pitch is 15 and a button 11,
  // at the smallest zoom 11 and 7.
  const float b = std::max(m - 4.0f, 7.0f), h = b / 2.0f;
  const float start = (rows ? g.area.left : g.area.top) + 2.0f;
  // Level buttons sit in the middle of the header band next to the cells, or of the other axis'
  // gutter when that header has no size.
  const float band_centre =
      rows ? g.cells.top - (g.col_header_height > 0.0f ? g.col_header_height : g.col_gutter_height) / 2.0f
           : g.cells.left - (g.row_header_width > 0.0f ? g.row_header_width : g.row_gutter_width) / 2.0f;
  // There is one button more than there are levels: a highest level of 2 gives buttons 1, 2 and 3.
  for (int level = 1; level <= highest + 1; ++level) {
    OutlineButton button{.kind = ButtonKind::Level, .rows = rows, .level = static_cast<std::uint8_t>(level)};
    button.rect = axis.square(band_centre, start + (static_cast<float>(level) - 0.5f) * m, b);
    out.buttons.push_back(button);
  }
  for (const engine::OutlineGroup& group : engine::outline_groups(lines)) {
    const float across = start + (static_cast<float>(group.level) - 0.5f) * m;
    // The line after a group carries its toggle. A group that reaches the sheet's last line has
    // none after it, so it gets no toggle and its bracket closes with its own last line.
    const bool has_summary = group.end < axis.last_line();
    const std::uint32_t summary = has_summary ? group.end + 1 : group.end;
    bool button_placed = false;
    if (has_summary) {
      if (const auto extent = visible_extent(axis, summary)) {
        OutlineButton button{.kind = ButtonKind::Toggle, .rows = rows, .level = group.level, .first = group.start,
                             .last = group.end, .collapsed = group.all_hidden};
        button.rect = axis.square((extent->first + extent->second) / 2.0f, across, b);
        out.buttons.push_back(button);
        button_placed = true;
      }
    }
    // A collapsed group has no lines to bracket; its toggle, if in view, has already been added.
    if (group.all_hidden) continue;
    const std::optional<std::uint32_t> first = first_visible_line(axis, group.start, group.end);
    if (!first) continue;
    const float g_start = std::max(axis.line_start(*first), axis.pane(*first).first);
    // The bracket ends where the summary line starts, or with the group's last line, within
    // that line's pane: a summary scrolled out of view leaves it running to the pane's edge.
    const float group_end = has_summary ? axis.line_start(summary)
                                        : axis.line_start(group.end) + static_cast<float>(axis.line_size(group.end)) * g.scale;
    float end = std::min(group_end, axis.pane(summary).second);
    // The toggle is centred past the start of the summary line, so half a button taken off here
    // keeps the bracket clear of it, however small that line is.
    if (button_placed) end -= h;
    const float from = g_start + 0.5f;
    // Too little of the group shows to draw a line.
    if (from >= end) continue;
    OutlineBracket bracket{axis.point(from, across), axis.point(end, across), std::nullopt};
    // The tick marks the group's true beginning, so it is left out when the first line is scrolled
    // away or cut by the pane's edge.
    if (*first == group.start && std::fabs(axis.line_start(*first) - g_start) <= 0.5f)
      bracket.tick = std::pair{axis.point(from, across), axis.point(from, across + h)};
    out.brackets.push_back(bracket);
  }
}

bool contains(const RectF& r, float x, float y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

// Rounded to whole pixels so that all levels are evenly spaced.
float level_pitch(const GridGeometry& g) noexcept { return std::round(15.0f * chrome_zoom(g)); }

OutlineLayout buttons(const GridGeometry& g, const model::Sheet& sheet) {
  OutlineLayout out;
  // The highest level comes from the geometry and the groups from the sheet, so the geometry has
  // to be current with the sheet.
  lay_out_axis(g, sheet.rows, g.lines->row_outline_level, true, out);
  lay_out_axis(g, sheet.cols, g.lines->col_outline_level, false, out);
  return out;
}

std::optional<OutlineButton> hit(const GridGeometry& g, const model::Sheet& sheet, float x, float y) {
  const RectF row_band{g.area.left, g.area.top, g.area.left + g.row_gutter_width, g.area.bottom};
  const RectF col_band{g.area.left, g.area.top, g.area.right, g.area.top + g.col_gutter_height};
  // Points outside both gutters are turned away before the groups are laid out. A gutter of no
  // width must be ruled out by itself, since contains() accepts points on the edges.
  const bool in_rows = g.row_gutter_width > 0.0f && contains(row_band, x, y);
  const bool in_cols = g.col_gutter_height > 0.0f && contains(col_band, x, y);
  if (!in_rows && !in_cols) return std::nullopt;
  // The first match wins, so row buttons go before column buttons.
  for (const OutlineButton& button : buttons(g, sheet).buttons) {
    const RectF& r = button.rect;
    if (contains(RectF{r.left - kHitReach, r.top - kHitReach, r.right + kHitReach, r.bottom + kHitReach}, x, y))
      return button;
  }
  return std::nullopt;
}

std::string button_label(const OutlineButton& button) {
  if (button.kind == ButtonKind::Level) return std::to_string(button.level);
  // The minus sign U+2212 is used, not the shorter hyphen.
  return button.collapsed ? "+" : "\u2212";
}

SentCommand button_command(const OutlineButton& button) {
  // A level button acts on its whole axis; a toggle passes on its collapsed state with its group's
  // lines and level.
  return button.kind == ButtonKind::Level
             ? sent::show_outline_level(button.rows, button.level)
             : sent::outline_detail(button.collapsed, button.rows, button.first, button.last, button.level);
}

void gutter(paint::Painter& painter, const GridGeometry& g, const model::Sheet& sheet, const paint::UiPalette& palette) {
  if (g.row_gutter_width <= 0.0f && g.col_gutter_height <= 0.0f) return;
  const ImU32 band = &palette == &paint::UiPalette::dark() ? kGutterDark : kGutterLight;
  const RectF& a = g.area;
  // Both bands are filled before either rule is drawn, because they overlap in the corner and the
  // second fill would cover the first rule.
  if (g.row_gutter_width > 0.0f) painter.fill_rect(RectF{a.left, a.top, a.left + g.row_gutter_width, a.bottom}, band);
  if (g.col_gutter_height > 0.0f) painter.fill_rect(RectF{a.left, a.top, a.right, a.top + g.col_gutter_height}, band);
  if (g.row_gutter_width > 0.0f) {
    // Half a pixel in, the rule fills the gutter's last pixel: in a gutter 30 wide it runs from 29
    // to 30.
    const float x = a.left + g.row_gutter_width - 0.5f;
    painter.line(ImVec2(x, a.top), ImVec2(x, a.bottom), palette.header_rule, 1.0f);
  }
  if (g.col_gutter_height > 0.0f) {
    const float y = a.top + g.col_gutter_height - 0.5f;
    painter.line(ImVec2(a.left, y), ImVec2(a.right, y), palette.header_rule, 1.0f);
  }
  const OutlineLayout layout = buttons(g, sheet);
  for (const OutlineBracket& bracket : layout.brackets) {
    painter.line(bracket.from, bracket.to, palette.header_text, 1.0f);
    if (bracket.tick) painter.line(bracket.tick->first, bracket.tick->second, palette.header_text, 1.0f);
  }
  const float zoom = chrome_zoom(g);
  // The label stops growing at 140 %, where 10 * 1.4 reaches 14.
  const float size = std::min(zoom * 10.0f, 14.0f);
  for (const OutlineButton& button : layout.buttons) {
    RectF seen = button.rect;
    // Only the rectangle handed to describe_control is mirrored here; the drawing calls below keep
    // the left-to-right one.
    if (g.right_to_left) seen = RectF{g.mirror_x(seen.right), seen.top, g.mirror_x(seen.left), seen.bottom};
    describe_control("outline button", button_label(button), true, std::nullopt, ImVec2(seen.left, seen.top),
                     ImVec2(seen.right, seen.bottom));
    painter.fill_rect(button.rect, palette.header_fill, 1.0f);
    painter.stroke_rect(button.rect, palette.header_text, 1.0f, 1.0f);
    painter.text_centered(ImVec2((button.rect.left + button.rect.right) / 2, (button.rect.top + button.rect.bottom) / 2),
                          button_label(button), "ui", size, palette.header_text);
  }
}

}  // namespace tabulon::ui::grid::outline
