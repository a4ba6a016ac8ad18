// The sheet's objects drawn over the cells (charts, pictures, shapes, text boxes, ink and slicers)
// in their stacking order, and where each is placed on the screen or on a page.
#include "grid/objects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cells/pictures.hpp"
#include "fonts/text_wrap.hpp"
#include "grid/grid_state.hpp"
#include "icons/icons.hpp"
#include "paint/chart_view.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/engine/filter_lists.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui::grid {
namespace {

using paint::Painter;
using paint::rgb;

constexpr ImU32 kDefaultOutline = rgb(0x60, 0x60, 0x60);
constexpr ImU32 kBlack = rgb(0, 0, 0);
constexpr ImU32 kWhite = rgb(255, 255, 255);
// An alpha of 18 out of 255 is about 7 %, so the cells stay readable where the shadow falls on
// them.
constexpr ImU32 kShadow = IM_COL32(0, 0, 0, 18);
constexpr ImU32 kPictureWaiting = rgb(0xE6, 0xE6, 0xE6);
// Neighbouring points stand 360 / 64 = 5.625 degrees apart.
constexpr int kEllipsePoints = 64;
// In points at the sheet's zoom, not in screen pixels; ink() compares the zoomed pen width with
// it.
constexpr float kHighlighterWidth = 8.0f;
constexpr float kHighlighterOpacity = 0.45f;
constexpr float kTextPad = 4.0f;

// A hidden object is neither drawn nor hit; slicers cannot be hidden.
template <class Object>
bool hidden(const Object& object) {
  // Decided at compile time: a type without a `hidden` member takes the other branch, so one
  // template serves every kind of object.
  if constexpr (requires { object.hidden; })
    return object.hidden;
  else
    return false;
}

// Edges count, so rectangles that merely touch overlap. An object of zero width inside the area,
// such as an upright line, is therefore still drawn.
bool overlaps(const RectF& a, const RectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
// Corner radii are whole pixels from 0 to 255: 10 units at a scale of 0.8 give 8, and 4 units at
// the same scale give 3.2, rounded to 3.
float radius_of(float r) { return std::clamp(std::round(r), 0.0f, 255.0f); }

// The sheet's zoom as the user set it: what "at 200 %" means for pen widths.
float zoom_of(const GridGeometry& g) { return g.scale / 0.8f; }

// An object's rectangle as drawn: mirrored whole on a right-to-left sheet.
RectF shown(const GridGeometry& g, RectF r) {
  // Mirroring swaps the sides, so the old right edge becomes the new left one and left stays at or
  // before right.
  return g.right_to_left ? RectF{g.mirror_x(r.right), r.top, g.mirror_x(r.left), r.bottom} : r;
}

// None means the colour does not resolve to RGB under the workbook's theme. Each caller picks its
// own fallback: a shape goes without a fill, but its outline turns grey.
std::optional<ImU32> color_of(const model::Workbook& book, const model::Color& color) {
  const std::optional<model::Rgb8> c = color.resolve_rgb(book.theme);
  if (!c) return std::nullopt;
  return rgb(c->r, c->g, c->b);
}

// The outline lies inside the rectangle's edges.
void outline_inside(Painter& painter, const RectF& r, ImU32 color, float width, float rounding = 0.0f) {
  // A stroke straddles its path, so the path moves in by half the width: a 1.5-point outline is
  // drawn 0.75 inside and its outer side meets the edge.
  painter.stroke_rect(r.grown(-width * 0.5f), color, width, rounding);
}

// Lines of at most `width` points, broken at blanks, without the blanks they end in.
std::vector<std::string> wrapped(std::string_view text, std::string_view family, float size, float width) {
  std::vector<std::string> lines =
      wrap_at_blanks(text, width, [&](std::string_view piece) { return text_width(family, size, piece); });
  // Blanks left at the end would count in the measured width and push centred and right-aligned
  // lines to the left.
  for (std::string& line : lines)
    while (!line.empty() && line.back() == ' ') line.pop_back();
  return lines;
}

// Everything one draw_objects call shares among its objects. It holds references to the caller's
// data, so it must not outlive that call. The rectangles its methods take are already mirrored for
// a right-to-left sheet; `z` is the grid's scale, from sheet units to pixels.
struct Overlay {
  Painter& painter;
  const ObjectMarks& marks;
  const paint::UiPalette& palette;
  const GridGeometry& g;
  const model::Workbook& book;
  std::size_t sheet_index;
  const model::Sheet& sheet;
  RectF visible;
  float z;
  std::uint64_t frame;

  void shape(const model::Shape& s, RectF r) const {
    const std::optional<ImU32> fill = color_of(book, s.fill);
    std::optional<ImU32> line;
    // Only `no_line` leaves the outline out. A line colour that does not resolve still gives an
    // outline, in the default grey.
    if (!(s.format && s.format->no_line)) line = color_of(book, s.line).value_or(kDefaultOutline);
    const float x0 = r.left, y0 = r.top, x1 = r.right, y1 = r.bottom;
    using K = model::ShapeKind;
    // A case that ends in `break` goes on to the shape's text below the switch; one that ends in
    // `return` skips it. A new kind has to choose between the two.
    switch (s.kind) {
      case K::Rectangle:
      case K::TextBox:
      case K::RoundedRectangle: {
        const float rounding = s.kind == K::RoundedRectangle ? radius_of(10.0f * z) : 0.0f;
        // The fill comes first, or it would cover the outline, which lies inside the same
        // rectangle.
        if (fill) painter.fill_rect(r, *fill, rounding);
        if (line) outline_inside(painter, r, *line, 1.0f, rounding);
        break;
      }
      case K::Ellipse: {
        // The points go once round the ellipse inscribed in the rectangle, and the first is not
        // repeated at the end.
        std::vector<ImVec2> points;
        points.reserve(kEllipsePoints);
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
        for (int k = 0; k < kEllipsePoints; ++k) {
          const float t = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / kEllipsePoints;
          points.emplace_back(cx + rx * std::cos(t), cy + ry * std::sin(t));
        }
        // The fill has to come before the outline here, because the outline takes the points by
        // move and leaves none to fill.
        if (fill) painter.fill_convex(points, *fill);
        if (line) painter.path(std::move(points), *line, 1.0f, true);
        break;
      }
      case K::Triangle: {
        std::vector<ImVec2> points{{(x0 + x1) / 2, y0}, {x1, y1}, {x0, y1}};
        if (fill) painter.fill_convex(points, *fill);
        if (line) painter.path(std::move(points), *line, 1.0f, true);
        break;
      }
      case K::Line:
      case K::Arrow: {
        // Without a line colour neither the shaft nor the head is drawn, but the shape's text
        // still is.
        if (!line) break;
        painter.line(ImVec2(x0, y0), ImVec2(x1, y1), *line, 2.0f);
        if (s.kind == K::Line) break;
        float dx = x1 - x0, dy = y1 - y0;
        // A line of no length keeps dx and dy at zero instead of dividing by zero; the head's
        // three corners then fall on one point.
        if (const float length = std::hypot(dx, dy); length > 0.0f) dx /= length, dy /= length;
        const float nx = -dy, ny = dx;
        // The head is 10 pixels long and 10 wide at any zoom, its tip on the line's end. For a
        // line from (0, 0) to (100, 0) the direction is (1, 0) and the normal (0, 1), so the
        // corners are (100, 0), (90, 5) and (90, -5).
        painter.fill_triangle(ImVec2(x1, y1), ImVec2(x1 - 10 * dx + 5 * nx, y1 - 10 * dy + 5 * ny),
                              ImVec2(x1 - 10 * dx - 5 * nx, y1 - 10 * dy - 5 * ny), *line);
        break;
      }
      case K::Icon:
        // An icon's text is the name of its picture, not a label, so the case returns before the
        // text is drawn. An unknown name draws nothing.
        if (const std::optional<IconKind> kind = icon_by_name(s.text))
          painter.icon(r, static_cast<std::uint8_t>(*kind), fill.value_or(kBlack));
        return;
      case K::Ink:
        // Ink keeps its stroke in the shape's text, which must not be written out as words. Ink
        // without an outline colour, even with `no_line`, is drawn in the default grey.
        ink(s, r, line.value_or(kDefaultOutline));
        return;
    }
    // The text box open in the editor keeps its fill and outline here and loses only its text,
    // which would otherwise show twice.
    if (!s.text.empty() && marks.editing_text != s.id) shape_text(s, r);
  }

  void ink(const model::Shape& s, RectF r, ImU32 color) const {
    // Holds the points when there is no cache to lend them; it has to live as long as the `stroke`
    // reference below.
    std::vector<std::pair<float, float>> own;
    if (marks.ink == nullptr) own = s.ink_points();
    const std::vector<std::pair<float, float>>& stroke = marks.ink != nullptr ? marks.ink->points(s, frame) : own;
    // A single point has no length to draw.
    if (stroke.size() < 2) return;
    std::vector<ImVec2> points;
    points.reserve(stroke.size());
    // Stroke points are sheet units from the rectangle's top left corner. They are scaled but not
    // mirrored, so handwriting stays legible on a right-to-left sheet.
    for (const auto& [x, y] : stroke) points.emplace_back(r.left + x * z, r.top + y * z);
    const float pen = s.stroke_width();
    // A stroke wider than 8 points at the sheet's zoom is a highlighter: seen through.
    if (zoom_of(g) * pen > kHighlighterWidth) {
      // Only the alpha byte changes: an opaque 255 becomes 255 * 0.45 = 114.75, rounded to 115.
      const auto alpha = static_cast<std::uint32_t>(std::lround(((color >> IM_COL32_A_SHIFT) & 0xFF) * kHighlighterOpacity));
      color = (color & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
    }
    painter.path(std::move(points), color, z * pen);
  }

  // Wraps the text to the rectangle, places the block by its anchor and each line by its
  // alignment, and cuts off what does not fit. Where the format is silent, a text box gets black
  // text at the top left and any other shape white text in the middle.
  void shape_text(const model::Shape& s, RectF r) const {
    const model::ShapeFormat format = s.format.value_or(model::ShapeFormat{});
    const bool box = s.kind == model::ShapeKind::TextBox;
    const std::string family = format.font ? font_family_for(*format.font, format.bold, format.italic)
                                           : std::string(format.bold ? "ui-bold" : "ui");
    // Font sizes are stored in points of 1/72 inch and drawn at 96 units to the inch, so 12 points
    // become 16. The default of 14 is already in those units.
    const float points = format.font_size ? *format.font_size * 96.0f / 72.0f : 14.0f;
    // The limits apply before the zoom, so a sheet zoomed far out can still bring the size below
    // one pixel.
    const float size = std::clamp(points, 1.0f, 2000.0f) * z;
    const ImU32 color = format.text_color ? color_of(book, *format.text_color).value_or(kBlack) : (box ? kBlack : kWhite);
    const model::TextAlign align = format.align.value_or(box ? model::TextAlign::Left : model::TextAlign::Center);
    const model::TextAnchor anchor = format.anchor.value_or(box ? model::TextAnchor::Top : model::TextAnchor::Middle);
    // The padding is a fixed number of pixels on each side. The floor of 1 keeps the wrapping
    // width positive in a shape narrower than its padding.
    const std::vector<std::string> lines = wrapped(s.text, family, size, std::max(r.width() - 2 * kTextPad, 1.0f));
    const float line_height = size;  // the toolkit's line of text is as tall as its size
    const float height = line_height * static_cast<float>(lines.size());
    float y = r.top + kTextPad;
    // Centring ignores the padding. Text taller than the shape sticks out equally above and below,
    // and the clip cuts both ends.
    if (anchor == model::TextAnchor::Middle) y = (r.top + r.bottom) / 2 - height / 2;
    if (anchor == model::TextAnchor::Bottom) y = r.bottom - kTextPad - height;
    // Clipped to the shape as well as to the cell area, so long text stays out of the neighbouring
    // cells.
    Painter clipped = painter.clipped(paint::intersect(r, visible));
    float outline = 0.0f;
    std::optional<ImU32> outline_color;
    if (format.text_outline) {
      outline_color = color_of(book, format.text_outline->first).value_or(kBlack);
      // The outline's width is converted from points to pixels and halved, because the copies
      // below are shifted to both sides: 3 points at a scale of 1 give 3 * 96 / 72 / 2 = 2 pixels
      // each way. At least half a pixel is kept so that a thin outline shows.
      outline = std::clamp(z * format.text_outline->second * 96.0f / 72.0f * 0.5f, 0.5f, 20.0f);
    }
    for (const std::string& text : lines) {
      const float w = text_width(family, size, text);
      float x = r.left + kTextPad;
      if (align == model::TextAlign::Center) x = (r.left + r.right) / 2 - w / 2;
      if (align == model::TextAlign::Right) x = r.right - kTextPad - w;
      // An empty line draws nothing but still moves `y` down, which keeps blank lines in the text.
      if (!text.empty()) {
        // The outline is the same line drawn in eight directions around its place. It must come
        // before the text itself, which then covers the middle.
        if (outline_color)
          for (const auto& [ox, oy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}}) {
            const float dx = outline * static_cast<float>(ox), dy = outline * static_cast<float>(oy);
            clipped.text_at(RectF{x + dx, y + dy, x + dx + w, y + dy + line_height}, text, family, size, *outline_color);
          }
        clipped.text_at(RectF{x, y, x + w, y + line_height}, text, family, size, color);
      }
      y += line_height;
    }
  }

  void picture(const model::Image& image, RectF r) const {
    // The texture is looked up by an identity made from the picture's id and data. While there is
    // none to draw, a grey rectangle holds the place.
    const std::optional<cells::PictureTexture> texture =
        cells::picture_cache().texture(cells::floating_identity(image.id, image.data), image.data);
    if (texture)
      painter.image(r, texture->texture, kWhite);
    else
      painter.fill_rect(r, kPictureWaiting);
  }

  void chart(const model::Chart& c, RectF r) const {
    // The shadow is the chart's rectangle moved 1.5 pixels down; the white fill drawn next leaves
    // only a strip along the bottom.
    painter.fill_rect(RectF{r.left, r.top + 1.5f, r.right, r.bottom + 1.5f}, kShadow, 2.0f);
    painter.fill_rect(r, kWhite);
    const chart::ChartData data = chart::build_chart_data(book, sheet_index, c);
    const paint::ScreenTextMeasure measure(z);
    // The chart is laid out in its own unscaled size and scaled only when drawn, while the text
    // measure is told the scale. Passing the size of `r` here would apply the zoom twice.
    const chart::Scene scene = chart::layout_chart(c, data, c.anchor.width, c.anchor.height, measure);
    Painter clipped = painter.clipped(paint::intersect(r, visible));
    paint::chart_view(clipped, ImVec2(r.left, r.top), scene, z);
  }

  // The cells a selected chart's series read on this sheet, each outlined inside its edges.
  void series_ranges(const model::Chart& c) const {
    for (const model::Series& series : c.series) {
      const engine::SheetPrefix prefix = engine::split_sheet_prefix(series.values);
      // A reference without a sheet name means this sheet; one that names another sheet has no
      // cells to outline here.
      if (prefix.sheet && !equal_ascii_nocase(*prefix.sheet, sheet.name)) continue;
      const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(prefix.rest);
      // Series values that do not read as an A1 range are passed over, and the other series are
      // still outlined.
      if (!range) continue;
      outline_inside(painter, shown(g, g.range_rect(range->normalized())), palette.edit_outline, 1.5f);
    }
  }

  // Folds only A to Z: "DATA" equals "data", while accented letters must match byte for byte.
  [[nodiscard]] static bool equal_ascii_nocase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      return lower(x) == lower(y);
    });
  }

  void slicer(const model::Slicer& s, RectF r) const {
    // Dark is recognised by the palette's address, not its colours, so a copy of the dark palette
    // would be drawn with the light colours.
    const bool dark = &palette == &paint::UiPalette::dark();
    const auto pick = [dark](ImU32 light, ImU32 dark_value) { return dark ? dark_value : light; };
    const float corner = radius_of(4.0f * z);
    painter.fill_rect(RectF{r.left, r.top + 1.5f, r.right, r.bottom + 1.5f}, kShadow, corner);
    painter.fill_rect(r, pick(rgb(0xEA, 0xFF, 0xF2), rgb(0x00, 0x3D, 0x39)), corner);
    outline_inside(painter, r, pick(rgb(0xB8, 0xDD, 0xCD), rgb(0x24, 0x73, 0x66)), 1.0f, corner);
    const std::vector<engine::FilterItem> items = engine::slicer_item_states(book, sheet_index, s);
    // `r` is already mirrored on a right-to-left sheet, so the parts are laid out left to right
    // inside it.
    const SlicerLayout layout = slicer_layout(r, z, items.size(), s.columns);
    const ImU32 band = pick(rgb(0xC8, 0xFF, 0xE8), rgb(0x07, 0x59, 0x4D));
    // Rounded at the top, square below: a rounded band with its lower half filled square.
    painter.fill_rect(RectF{r.left, r.top, r.right, layout.header_bottom}, band, corner);
    // Starting halfway down the header, this square fill covers the lower rounded corners of the
    // band and leaves the upper ones.
    painter.fill_rect(RectF{r.left, (r.top + layout.header_bottom) / 2, r.right, layout.header_bottom}, band);
    // A slicer without a caption shows the name of its column.
    const std::string caption = s.caption.empty() ? s.column : s.caption;
    Painter inner = painter.clipped(paint::intersect(r, visible));
    if (!caption.empty()) {
      const float size = 12.5f * z;
      const float w = text_width("ui-bold", size, caption);
      const float top = (r.top + layout.header_bottom) / 2 - size / 2;
      inner.text_at(RectF{r.left + 8 * z, top, r.left + 8 * z + w, top + size}, caption, "ui-bold", size,
                    pick(rgb(0x00, 0x59, 0x4F), rgb(0x71, 0xE4, 0xC8)));
    }
    const ImU32 strong = pick(rgb(0x00, 0x7C, 0x6F), rgb(0x00, 0xD0, 0xB4));
    const ImU32 muted = pick(rgb(0x42, 0x6D, 0x61), rgb(0xAC, 0xD5, 0xC5));
    // The filter icon takes the strong colour while the slicer has a selection and the muted one
    // otherwise.
    inner.icon(layout.clear, static_cast<std::uint8_t>(IconKind::Filter), s.selected ? strong : muted);
    for (std::size_t k = 0; k < items.size(); ++k) {
      const RectF& item = layout.items[k];
      // The layout does not stop at the slicer's bottom edge, so items whose top left corner lies
      // outside are skipped. One that starts inside and runs over is cut by the clip.
      if (!r.contains(item.left, item.top)) continue;
      const bool on = items[k].selected;
      inner.fill_rect(item, on ? strong : pick(rgb(0xD9, 0xF8, 0xE8), rgb(0x08, 0x63, 0x56)), radius_of(3.0f * z));
      // Clipped once more to its own button, so that a long item does not run into the next
      // column.
      inner.clipped(item).text_centered(ImVec2((item.left + item.right) / 2, (item.top + item.bottom) / 2),
                                        items[k].text, "ui", 12.0f * z,
                                        on ? pick(rgb(0xEA, 0xFF, 0xF2), rgb(0x00, 0x3D, 0x39)) : muted);
    }
  }
};

}  // namespace

// Entries are keyed by the address of the shape's text, and the text is compared as well, because
// it can be edited in place or another shape can come to lie at that address. The reference
// returned stays valid while other strokes are added, until prune() drops the entry.
const std::vector<std::pair<float, float>>& InkPaths::points(const model::Shape& shape, std::uint64_t frame) {
  Entry& entry = entries_[&shape.text];
  if (entry.text != shape.text) {
    entry.text = shape.text;
    entry.points = shape.ink_points();
  }
  entry.used = frame;
  return entry.points;
}

void InkPaths::prune(std::uint64_t frame) {
  // Only the first call in a frame does the work, so drawing several panes does not walk the map
  // again each time.
  if (frame == pruned_) return;
  pruned_ = frame;
  // In frame 10 an entry used in frame 9 stays and one used in frame 8 goes. Adding to `used`
  // rather than subtracting from `frame` keeps the unsigned numbers from wrapping at frame 0.
  std::erase_if(entries_, [frame](const auto& item) { return item.second.used + 1 < frame; });
}

RectF anchor_screen_rect(const GridGeometry& g, const model::Sheet& sheet, const model::Anchor& anchor) {
  (void)sheet;  // the geometry already holds the sheet's lines
  // The result is not mirrored; draw_objects passes it through shown(). With the column at x =
  // 100, an offset of 10 and a scale of 0.8, the left edge is at 108.
  const float x0 = g.col_x(anchor.cell.col) + anchor.dx * g.scale;
  const float y0 = g.row_y(anchor.cell.row) + anchor.dy * g.scale;
  return RectF{x0, y0, x0 + anchor.width * g.scale, y0 + std::max(anchor.height, 1.0f) * g.scale};
}

void chart_preview(paint::Painter& painter, RectF target, const model::Workbook& workbook, std::size_t sheet,
                   const model::Chart& chart) {
  // The floor of 1 keeps the division below defined for a chart stored without a size.
  const float width = std::max(chart.anchor.width, 1.0f), height = std::max(chart.anchor.height, 1.0f);
  // The tighter side decides: a 400 by 200 chart in a 200 by 200 target gets min(0.5, 1) = 0.5 and
  // is drawn 200 by 100, with 50 left above and below.
  const float scale = std::min(target.width() / width, target.height() / height);
  // Turns away a zero, infinite or NaN scale as well as a negative one from an inverted target,
  // before any layout is done.
  if (!std::isnormal(scale) || scale < 0.0f) return;
  const chart::ChartData data = chart::build_chart_data(workbook, sheet, chart);
  const paint::ScreenTextMeasure measure(scale);
  const chart::Scene scene = chart::layout_chart(chart, data, width, height, measure);
  const ImVec2 origin((target.left + target.right - width * scale) / 2, (target.top + target.bottom - height * scale) / 2);
  Painter clipped = painter.clipped(target);
  paint::chart_view(clipped, origin, scene, scale);
}

// An object's rectangle as one page of paper places it: from a cell of that page, so that an
// object reaching past the page's cells is cut there (the page's clip) instead of being drawn
// over the gap and into the next page.
RectF anchor_page_rect(const GridGeometry& g, const model::Anchor& anchor, const Pane& page) {
  // Measured from the page's first column by the distance between sheet offsets: a cell 300 units
  // into the sheet, on a page that starts at 200, lies 100 units times the scale from the page's
  // left edge.
  const float x0 = g.col_x(page.first_col) +
                   static_cast<float>(g.col_offset(anchor.cell.col) - g.col_offset(page.first_col)) * g.scale +
                   anchor.dx * g.scale;
  const float y0 = g.row_y(page.first_row) +
                   static_cast<float>(g.row_offset(anchor.cell.row) - g.row_offset(page.first_row)) * g.scale +
                   anchor.dy * g.scale;
  return RectF{x0, y0, x0 + anchor.width * g.scale, y0 + std::max(anchor.height, 1.0f) * g.scale};
}

std::vector<ObjectRange> draw_objects(paint::Painter& painter, const ObjectMarks& marks, const GridGeometry& g,
                                      const model::Workbook& workbook, std::size_t sheet_index, const Pane* page) {
  std::vector<ObjectRange> drawn;
  // A sheet index out of range draws nothing and returns an empty list.
  if (sheet_index >= workbook.sheets.size()) return drawn;
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  const paint::UiPalette& palette = marks.palette != nullptr ? *marks.palette : paint::UiPalette::current();
  const RectF visible = shown(g, g.cells);
  const auto frame = static_cast<std::uint64_t>(std::max(ImGui::GetFrameCount(), 0));
  // Pruning comes before the drawing, when the strokes on screen were last used in the previous
  // frame; that is why prune() spares that frame.
  if (marks.ink != nullptr) marks.ink->prune(frame);
  // The values are matched to Overlay's fields by position, so a field added or moved there needs
  // the same change here.
  const Overlay overlay{painter, marks, palette, g, workbook, sheet_index, sheet, visible, g.scale, frame};
  // Objects off screen are skipped before any layout or decoding.
  const auto one = [&](const auto& object, auto&& draw, bool framed) {
    if (hidden(object)) return;
    // Worked out even for a page, because the range returned below carries this rectangle and not
    // the one on paper.
    const RectF anchored = shown(g, anchor_screen_rect(g, sheet, object.anchor));
    const RectF r = page != nullptr ? shown(g, anchor_page_rect(g, object.anchor, *page)) : anchored;
    if (!overlaps(r, page != nullptr ? shown(g, page->clip) : visible)) return;
    // The markers enclose everything the object draws, its selection frame and a chart's range
    // outlines included.
    const std::size_t first = painter.marker();
    draw(object, r);
    // The frame is drawn right after its object, so an object higher in the stack can cover it.
    if (marks.selected == object.id && framed) draw_selection_frame(painter, r, palette);
    drawn.push_back(ObjectRange{first, painter.marker(), anchored});
  };
  // In the sheet's stacking order, backmost first; slicers above them all.
  for (const model::StackedObject object : model::stacking_order(sheet)) {
    switch (object.kind) {
      case model::StackedObject::Kind::Shape: {
        // Every selected shape shows its frame: without it a person cannot see what Delete and
        // the shape's menu will act on.
        one(sheet.shapes[object.index], [&](const model::Shape& s, RectF r) { overlay.shape(s, r); }, true);
        break;
      }
      case model::StackedObject::Kind::Image:
        one(sheet.images[object.index], [&](const model::Image& image, RectF r) { overlay.picture(image, r); }, true);
        break;
      case model::StackedObject::Kind::Chart:
        one(sheet.charts[object.index], [&](const model::Chart& c, RectF r) {
          overlay.chart(c, r);
          // The outlines on the cells follow the chart itself, so they stay visible where it
          // covers its own data.
          if (marks.selected == c.id) overlay.series_ranges(c);
        }, true);
        break;
    }
  }
  for (const model::Slicer& slicer : sheet.slicers)
    one(slicer, [&](const model::Slicer& s, RectF r) { overlay.slicer(s, r); }, true);
  return drawn;
}

SlicerLayout slicer_layout(RectF rect, float z, std::size_t items, std::uint32_t columns) {
  SlicerLayout layout;
  // All measures grow with the scale. At z = 1 a slicer 200 wide with two columns has buttons (200
  // - 12 - 3) / 2 = 92.5 wide, starting 6 and 101.5 from its left edge; the rows begin 32 from its
  // top and follow every 25.
  const float p = 6 * z, gap = 3 * z, item_height = 22 * z;
  // Zero columns count as one: `c` is a divisor below, and `c - 1` would wrap round.
  const std::uint32_t c = std::max(columns, 1u);
  const float w = std::max(1.0f, (std::max(rect.width() - 2 * p, 1.0f) - gap * static_cast<float>(c - 1)) / static_cast<float>(c));
  layout.header_bottom = rect.top + 26 * z;
  layout.items.reserve(items);
  // Items fill each row before the next: with two columns, item 3 is in column 1 of row 1. Every
  // item gets a rectangle, even below the slicer's edge, so the indexes match the caller's list.
  for (std::size_t k = 0; k < items; ++k) {
    const auto column = static_cast<float>(k % c), row = static_cast<float>(k / c);
    const float left = rect.left + p + column * (w + gap), top = layout.header_bottom + p + row * (item_height + gap);
    layout.items.push_back(RectF{left, top, left + w, top + item_height});
  }
  const float side = 16 * z, middle = (rect.top + layout.header_bottom) / 2;
  layout.clear = RectF{rect.right - p - side, middle - side / 2, rect.right - p, middle + side / 2};
  return layout;
}

void draw_selection_frame(paint::Painter& painter, RectF rect, const paint::UiPalette& palette) {
  // Just outside the edges, unlike the objects' own outlines.
  painter.stroke_rect(rect.grown(0.5f), palette.edit_outline, 1.0f);
  const float mx = (rect.left + rect.right) / 2, my = (rect.top + rect.bottom) / 2;
  for (const ImVec2 at : {ImVec2(rect.left, rect.top), ImVec2(mx, rect.top), ImVec2(rect.right, rect.top),
                          ImVec2(rect.right, my), ImVec2(rect.right, rect.bottom), ImVec2(mx, rect.bottom),
                          ImVec2(rect.left, rect.bottom), ImVec2(rect.left, my)}) {
    // Filled first and ringed second, so the ring stays whole. The handles keep a radius of 4
    // pixels at every zoom.
    painter.fill_circle(at, 4.0f, palette.button_fill);
    painter.stroke_circle(at, 4.0f, palette.edit_outline, 1.0f);
  }
}

}  // namespace tabulon::ui::grid
