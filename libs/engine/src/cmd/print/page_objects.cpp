// What floats over the cells or sits in them on a printed page: chart and sparkline scenes,
// pictures (decoded and reduced before they are embedded), shapes with their text, and
// pictures placed in cells.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "cmd/print/page_render.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/chart/sparkline.hpp"
#include "helpers/picture_check.hpp"
#include "tabulon/core/picture.hpp"


namespace tabulon::engine::print {
namespace {


// Blends a translucent colour over white, because the fills and strokes here take no alpha. Black
// at alpha 128 gives 127 per channel; alpha 255 keeps the colour and 0 gives white. What lies
// beneath the item doesn't show through.
std::uint32_t opaque(chart::Rgba c) {
  const auto over_white = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>((unsigned{v} * c.a + 255u * (255u - c.a)) / 255u);
  };
  return pdf_color(model::Rgb8{over_white(c.r), over_white(c.g), over_white(c.b)});
}

// No stroke stays none. A stroke that exists is kept at least 0.1 wide, so scaling down doesn't
// make it vanish.
std::optional<pdf::Stroke> stroke_of(const std::optional<chart::Stroke>& stroke, float scale) {
  if (!stroke) return std::nullopt;
  return pdf::Stroke{opaque(stroke->color), std::max(0.1f, stroke->width * scale)};
}

// Gives the chart layout the widths of the PDF's own Helvetica, so room for labels is reckoned
// with print metrics and not with those of the screen.
class PdfMeasure final : public chart::TextMeasure {
 public:
  float text_width(std::string_view text, float size, bool bold) const override {
    return pdf::text_width(pdf::font_index(pdf::FontFamily::Helvetica, bold, false), size, text);
  }
};

// The printed block's bounds in sheet pixels, the unit of col_offset and of the anchors. Points on
// the page come only after a multiplication by pt_per_px.
struct Extent {
  double left = 0, top = 0, right = 0, bottom = 0;
};

Extent extent_of(const PageBlock& block) {
  const model::Sheet& sheet = *block.sheet;
  // The offset of the column or row after the last one is the far edge of the last, so `right` and
  // `bottom` are exclusive.
  return {sheet.col_offset(block.first_col), sheet.row_offset(block.first_row),
          sheet.col_offset(block.last_col + 1), sheet.row_offset(block.last_row + 1)};
}

// The anchor's page rectangle; none when it has no size or misses the page's cells. A line
// or arrow may be flat along one side (a level arrow has no height) and still shows.
std::optional<Rect> object_rect(const PageBlock& block, const Extent& extent, const model::Anchor& anchor,
                                bool flat_allowed = false) {
  const model::Sheet& sheet = *block.sheet;
  const double x = sheet.col_offset(anchor.cell.col) + anchor.dx;
  const double y = sheet.row_offset(anchor.cell.row) + anchor.dy;
  const double w = std::max(anchor.width, 0.0f), h = std::max(anchor.height, 0.0f);
  // A line needs length in one direction at least, anything else needs both. Negative sizes were
  // raised to zero just before and count as none.
  if (flat_allowed ? !(w > 0 || h > 0) : !(w > 0 && h > 0)) return std::nullopt;
  // Half-open test: an object that ends exactly where the page starts isn't on it. One with no
  // size along this axis belongs to the page whose range holds its position, so a level arrow on a
  // page break prints once and not on both sides.
  const auto meets = [](double at, double size, double lo, double hi) {
    return size > 0 ? at + size > lo && at < hi : at >= lo && at < hi;
  };
  if (!meets(x, w, extent.left, extent.right) || !meets(y, h, extent.top, extent.bottom)) return std::nullopt;
  const float px = block.pt_per_px;
  // The rectangle isn't cut to the page. An object that straddles a break gets a start left of or
  // above the cells, and the clip set in draw_page_objects leaves each page its part.
  return Rect{block.col_edges.front() + static_cast<float>(x - extent.left) * px,
              block.row_edges.front() + static_cast<float>(y - extent.top) * px, static_cast<float>(w) * px,
              static_cast<float>(h) * px};
}

// The pixels wanted along one side, rounded up and held to 1 to 4000. The two factors only have to
// multiply to pixels: 2 inches at 150 per inch give 300. An infinite or NaN product gives 1.
std::uint32_t target_side(float points, float per_point) {
  const double v = std::ceil(static_cast<double>(points) * per_point);
  return static_cast<std::uint32_t>(std::clamp(std::isfinite(v) ? v : 1.0, 1.0, 4000.0));
}

void draw_shape(pdf::PdfPage& page, const model::Workbook& book, const model::Shape& shape, Rect r, float px,
                float scale) {
  using K = model::ShapeKind;
  const model::ShapeFormat format = shape.format.value_or(model::ShapeFormat{});
  std::optional<std::uint32_t> fill;
  // An automatic colour means no paint here, so a shape with both colours automatic shows nothing
  // but its text.
  if (!shape.fill.is_auto()) fill = pdf_color_of(book, shape.fill, 0);
  std::optional<std::uint32_t> outline;
  if (!shape.line.is_auto() && !format.no_line) outline = pdf_color_of(book, shape.line, 0);
  const std::optional<pdf::Stroke> stroke =
      outline ? std::optional(pdf::Stroke{*outline, std::max(0.25f, 0.75f * px)}) : std::nullopt;
  switch (shape.kind) {
    case K::Line:
    case K::Arrow: {
      // A line has no area to fill, so without an outline colour it borrows the fill colour, and
      // failing that uses 0.
      const std::uint32_t color = outline.value_or(fill.value_or(0));
      pdf::line(page, r.x, r.y, r.x + r.w, r.y + r.h, std::max(0.3f, px), color);
      if (shape.kind == K::Arrow) {
        // The shaft's direction, from which the head's two back corners are set 8 pixels behind
        // the tip and 0.4 radians to either side. For a level arrow they lie about 7.4 pixels back
        // and 3.1 above and below.
        const float a = std::atan2(r.h, r.w);
        const pdf::Point tip{r.x + r.w, r.y + r.h};
        const float len = 8 * px;
        const std::array<pdf::Point, 3> head = {
            tip, pdf::Point{tip.x - len * std::cos(a - 0.4f), tip.y - len * std::sin(a - 0.4f)},
            pdf::Point{tip.x - len * std::cos(a + 0.4f), tip.y - len * std::sin(a + 0.4f)}};
        pdf::polygon(page, head, color, std::nullopt);
      }
      // Leaves before the text part, so text on a line or arrow isn't printed.
      return;
    }
    case K::Triangle: {
      const std::array<pdf::Point, 3> points = {pdf::Point{r.x + r.w / 2, r.y}, pdf::Point{r.x + r.w, r.y + r.h},
                                                pdf::Point{r.x, r.y + r.h}};
      pdf::polygon(page, points, fill, stroke);
      break;
    }
    case K::Ellipse: {
      std::vector<pdf::Point> points;
      // The outline is a polygon with one corner every 5 degrees.
      for (int k = 0; k < 72; ++k) {
        const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / 72;
        points.push_back({r.x + r.w / 2 + r.w / 2 * std::cos(t), r.y + r.h / 2 + r.h / 2 * std::sin(t)});
      }
      pdf::polygon(page, points, fill, stroke);
      break;
    }
    // Every kind without its own case is drawn as its bounding rectangle.
    default: {
      const std::array<pdf::Point, 4> points = {pdf::Point{r.x, r.y}, pdf::Point{r.x + r.w, r.y},
                                                pdf::Point{r.x + r.w, r.y + r.h}, pdf::Point{r.x, r.y + r.h}};
      pdf::polygon(page, points, fill, stroke);
      break;
    }
  }
  if (shape.text.empty() || shape.kind == K::Ink) return;
  // The size is limited first and scaled after, so at a small print scale it can go below 1 point.
  const float size = std::min(4000.0f, std::max(1.0f, format.font_size.value_or(11.0f))) * scale;
  const pdf::FontFamily family = format.font ? pdf::map_font_family(*format.font) : pdf::FontFamily::Helvetica;
  const int font = pdf::font_index(family, format.bold, format.italic);
  const std::uint32_t color = format.text_color ? pdf_color_of(book, *format.text_color, 0) : 0;
  // The width leaves out 2 pixels of padding on each side, the `pad` used below, but is never less
  // than one font size.
  const std::vector<std::string> lines = wrap_cell_text(shape.text, font, size, std::max(r.w - 4 * px, size));
  const std::size_t shown = std::min<std::size_t>(lines.size(), 500);
  const bool box = shape.kind == K::TextBox;
  // Without settings of its own, a text box starts at the top left, and text in any other shape is
  // centred both ways.
  const model::TextAnchor anchor = format.anchor.value_or(box ? model::TextAnchor::Top : model::TextAnchor::Middle);
  const model::TextAlign align = format.align.value_or(box ? model::TextAlign::Left : model::TextAlign::Center);
  const float pad = 2 * px, lh = 1.2f * size, total = lh * static_cast<float>(shown);
  float top = r.y + pad;
  if (anchor == model::TextAnchor::Middle) top = r.y + (r.h - total) / 2;
  else if (anchor == model::TextAnchor::Bottom) top = r.y + r.h - pad - total;
  for (std::size_t k = 0; k < shown; ++k) {
    const float w = pdf::text_width(font, size, lines[k]);
    float x = r.x + pad;
    if (align == model::TextAlign::Center) x = r.x + (r.w - w) / 2;
    else if (align == model::TextAlign::Right) x = r.x + r.w - pad - w;
    // draw_text takes the baseline, which lies 0.8 of the size below the top of the line.
    pdf::draw_text(page, x, top + lh * static_cast<float>(k) + 0.8f * size, size, font, color, lines[k]);
  }
}

// A picture over the cells is reduced to the page's resolution, so only its pixel count is
// bounded, by what the reduction reads.
std::optional<core::DecodedPicture> decode_for_target(std::span<const std::uint8_t> bytes, std::uint32_t tw,
                                                      std::uint32_t th) {
  constexpr core::PictureLimits kOverCells{UINT32_MAX, kOverCellsPixels, UINT64_MAX};
  return core::decode_picture(bytes, kOverCells, {tw, th});
}

}  // namespace

// Items are painted in the scene's order, so later ones cover earlier ones. Positions are scaled
// and then moved by `t`; lengths such as radii and stroke widths are only scaled.
void draw_scene(pdf::PdfPage& page, const chart::Scene& scene, SceneTransform t) {
  const float s = t.scale;
  const auto at = [&](float x, float y) { return pdf::Point{t.x + s * x, t.y + s * y}; };
  for (const chart::ChartItem& item : scene) {
    if (const auto* r = std::get_if<chart::Rect>(&item)) {
      const pdf::Point p = at(r->x, r->y);
      if (r->fill) pdf::fill_rect(page, p.x, p.y, r->width * s, r->height * s, opaque(*r->fill));
      if (r->stroke)
        pdf::stroke_rect(page, p.x, p.y, r->width * s, r->height * s, std::max(0.1f, r->stroke->width * s),
                         opaque(r->stroke->color));
    } else if (const auto* l = std::get_if<chart::Polyline>(&item)) {
      std::vector<pdf::Point> points;
      for (const chart::Point& p : l->points) points.push_back(at(p.x, p.y));
      // Dash and gap scale with the scene, so a dashed line looks alike at any print size.
      const std::array<float, 2> dash = {3 * s, 2 * s};
      pdf::dashed_polyline(page, points, std::max(0.1f, l->width * s), opaque(l->color),
                           l->dashed ? std::span<const float>(dash) : std::span<const float>());
    } else if (const auto* g = std::get_if<chart::Polygon>(&item)) {
      std::vector<pdf::Point> points;
      for (const chart::Point& p : g->points) points.push_back(at(p.x, p.y));
      pdf::polygon(page, points, opaque(g->fill), stroke_of(g->stroke, s));
    } else if (const auto* w = std::get_if<chart::Wedge>(&item)) {
      // Angles that go past a full turn are cut to one, and their order doesn't matter for the
      // step count.
      const float sweep = std::min(std::fabs(w->end_angle - w->start_angle), 2 * std::numbers::pi_v<float>);
      // One step for every 5 degrees, at least two: a quarter turn gives 18. The small subtraction
      // keeps a rounding error from making that 19.
      auto n = static_cast<std::uint32_t>(std::ceil(sweep / (5 * std::numbers::pi_v<float> / 180) - 1e-4f));
      n = std::min<std::uint32_t>(std::max<std::uint32_t>(n, 2), 400);
      const pdf::Point c = at(w->cx, w->cy);
      std::vector<pdf::Point> points;
      pdf::arc_points(c.x, c.y, w->outer_radius * s, w->start_angle, w->end_angle, n, 0, n, points);
      if (w->inner_radius > 0) {
        std::vector<pdf::Point> inner;
        pdf::arc_points(c.x, c.y, w->inner_radius * s, w->start_angle, w->end_angle, n, 0, n, inner);
        // The inner arc is added backwards, so the outline goes out along one arc and returns
        // along the other. In forward order the ring's outline would cross itself.
        points.insert(points.end(), inner.rbegin(), inner.rend());
      } else {
        // Without an inner radius, the centre closes the arc to a pie slice.
        points.push_back(c);
      }
      pdf::polygon(page, points, opaque(w->fill), stroke_of(w->stroke, s));
    } else if (const auto* ci = std::get_if<chart::Circle>(&item)) {
      const pdf::Point c = at(ci->cx, ci->cy);
      std::optional<std::uint32_t> fill;
      if (ci->fill) fill = opaque(*ci->fill);
      pdf::circle(page, c.x, c.y, ci->radius * s, fill, stroke_of(ci->stroke, s));
    } else if (const auto* tx = std::get_if<chart::Text>(&item)) {
      const float size = tx->size * s;
      const pdf::FontFamily family = tx->font.empty() ? pdf::FontFamily::Helvetica : pdf::map_font_family(tx->font);
      const int font = pdf::font_index(family, tx->bold, false);
      const float width = pdf::text_width(font, size, tx->text);
      // How far the text starts from its anchor along its own direction: nothing for left, half
      // its width back for centre, all of it for right.
      const float offset = tx->halign == chart::HAlign::Left ? 0 : tx->halign == chart::HAlign::Center ? -width / 2 : -width;
      // The step from the anchor to the baseline, across the text's direction. Top alignment puts
      // the baseline 0.78 of the size below the anchor, bottom 0.21 above it.
      const float shift = (tx->valign == chart::VAlign::Top ? 0.78f : tx->valign == chart::VAlign::Middle ? 0.35f : -0.21f) * size;
      const float angle = std::isfinite(tx->angle) ? tx->angle : 0.0f;
      const float c = std::cos(angle), n = std::sin(angle);
      const pdf::Point p = at(tx->x, tx->y);
      // Both steps are turned by the text's angle, so the anchor stays the point the text rotates
      // about. At 90 degrees the start becomes x minus `shift`, y plus `offset`.
      pdf::draw_text(page, p.x + c * offset - n * shift, p.y + n * offset + c * shift, size, font, opaque(tx->color),
                     tx->text, angle);
    }
  }
}

// Fits a picture into its cell, 2 pixels in from each side. The result tells the caller whether
// the cell was too narrow or the picture had to be left out.
CellPictureDrawn draw_cell_picture(pdf::PdfPage& page, const model::CellPicture& picture, Rect cell,
                                   float pt_per_px) {
  const float inset = 2 * pt_per_px;
  const Rect box{cell.x + inset, cell.y + inset, cell.w - 2 * inset, cell.h - 2 * inset};
  if (!(box.w > 0)) return CellPictureDrawn::TooNarrow;
  // A cell with no height left has nothing to show, which counts as drawn and not as a picture
  // left out.
  if (!(box.h > 0)) return CellPictureDrawn::Drawn;
  // 16 MiB of encoded data at most, tested before any decoding work is done.
  if (picture.data.size() > std::size_t{16} << 20) return CellPictureDrawn::LeftOut;
  // 72 points are an inch, so the picture is reduced towards 150 pixels per inch: a box 144 points
  // wide asks for 300.
  const std::uint32_t tw = target_side(box.w / 72, 150), th = target_side(box.h / 72, 150);
  const auto image = core::decode_picture(picture.data, core::PictureLimits{}, {tw, th});
  if (!image) return CellPictureDrawn::LeftOut;
  const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
  // The smaller ratio keeps the proportions and fits both sides. A 300 by 100 picture in a box of
  // 60 by 40 gets 0.2, so it is drawn 60 by 20 with 10 free above and below.
  const float fit = std::min(box.w / w, box.h / h);
  pdf::draw_image(page, box.x + (box.w - w * fit) / 2, box.y + (box.h - h * fit) / 2, w * fit, h * fit, image->rgba,
                  image->width, image->height);
  return CellPictureDrawn::Drawn;
}

// Draws sparklines first and the floating objects over them. `left_out` may be null; otherwise it
// collects the sheet and id of each picture that couldn't be decoded.
void draw_page_objects(pdf::PdfPage& page, const model::Workbook& book, std::size_t sheet_index,
                       const PageBlock& main, PicturesLeftOut* left_out) {
  // A column or row needs two edges, so fewer means there is no cell area to draw in, and front()
  // and back() below rely on edges being there.
  if (main.sheet == nullptr || main.col_edges.size() < 2 || main.row_edges.size() < 2) return;
  const model::Sheet& sheet = *main.sheet;
  if (sheet.sparklines.empty() && sheet.images.empty() && sheet.shapes.empty() && sheet.charts.empty()) return;
  const float px = main.pt_per_px;
  const Extent extent = extent_of(main);
  // The clip holds for everything up to restore_state. The lambdas below return only from
  // themselves, so the restore is still reached when an object is skipped.
  pdf::save_state(page);
  pdf::clip_rect(page, main.col_edges.front(), main.row_edges.front(), main.col_edges.back() - main.col_edges.front(),
                 main.row_edges.back() - main.row_edges.front());
  for (const model::Sparkline& spark : sheet.sparklines) {
    const core::CellRef at = spark.cell;
    if (at.row < main.first_row || at.row > main.last_row || at.col < main.first_col || at.col > main.last_col) continue;
    // The sparkline's source is evaluated as formula text at its own cell on this sheet; a range
    // gives an array, a single cell one value.
    const core::Value result = calc::evaluate_formula_text(book, sheet_index, at.row, at.col, spark.source);
    std::vector<std::optional<double>> values;
    const auto add = [&](const core::Value& v) {
      // Anything but a number becomes an empty entry and isn't dropped, so the points after it
      // keep their positions.
      values.push_back(v.is_number() ? std::optional(v.as_number()) : std::nullopt);
    };
    if (result.is_array()) {
      const auto data = result.as_array().data();
      // Caps the points taken from a very large source range.
      for (std::size_t i = 0; i < data.size() && i < 10'000; ++i) add(data[i]);
    } else {
      add(result);
    }
    const model::Rgb8 rgb = resolve_color(book.theme, spark.color,
                                          model::Rgb8{0x15, 0x60, 0x82});
    const Rect r = page_rect_of_range(main, core::RangeRef::single(at));
    if (!(r.w > 0) || !(r.h > 0)) continue;
    // Laid out in pixels, hence the division by `px`, which draw_scene then multiplies back into
    // points.
    const chart::Scene scene = chart::sparkline_geometry(spark.kind, values, chart::Rgba{rgb.r, rgb.g, rgb.b, 255},
                                                         spark.markers, r.w / px, r.h / px);
    draw_scene(page, scene, {r.x, r.y, px});
  }
  // A hidden object prints no more than it shows.
  const auto print_image = [&](const model::Image& image) {
    if (image.hidden) return;
    const auto r = object_rect(main, extent, image.anchor);
    if (!r) return;
    // The anchor's size is in pixels and `px` turns it into points, so the picture is reduced to
    // about one pixel per point: 400 pixels at 0.75 ask for 300.
    const auto decoded = decode_for_target(image.data, target_side(image.anchor.width, px),
                                           target_side(image.anchor.height, px));
    if (!decoded) {
      if (left_out != nullptr) left_out->emplace(sheet_index, image.id);
      return;
    }
    pdf::draw_image(page, r->x, r->y, r->w, r->h, decoded->rgba, decoded->width, decoded->height);
  };
  const auto print_shape = [&](const model::Shape& shape) {
    if (shape.hidden) return;
    // Only these two kinds may be flat and still print; object_rect drops any other shape without
    // width or height.
    const bool flat = shape.kind == model::ShapeKind::Line || shape.kind == model::ShapeKind::Arrow;
    if (const auto r = object_rect(main, extent, shape.anchor, flat)) draw_shape(page, book, shape, *r, px, main.scale);
  };
  const PdfMeasure measure;
  const auto print_chart = [&](const model::Chart& chart) {
    if (chart.hidden) return;
    const auto r = object_rect(main, extent, chart.anchor);
    if (!r) return;
    const chart::ChartData data = chart::build_chart_data(book, sheet_index, chart);
    // Laid out at the anchor's full size even if only part of it falls on this page, so the parts
    // on neighbouring pages fit together.
    const chart::Scene scene = chart::layout_chart(chart, data, chart.anchor.width, chart.anchor.height, measure);
    draw_scene(page, scene, {r->x, r->y, px});
  };
  // Stacked on paper as on screen.
  for (const model::StackedObject object : model::stacking_order(sheet)) {
    // `index` counts within the list of the object's own kind, so the kind has to pick the list
    // before it is used.
    switch (object.kind) {
      case model::StackedObject::Kind::Image: print_image(sheet.images[object.index]); break;
      case model::StackedObject::Kind::Shape: print_shape(sheet.shapes[object.index]); break;
      case model::StackedObject::Kind::Chart: print_chart(sheet.charts[object.index]); break;
    }
  }
  pdf::restore_state(page);
}

}  // namespace tabulon::engine::print
