// An ink stroke of a worksheet drawing: a custom path with a flat-capped coloured line.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/sheet_writer.hpp"

namespace tabulon::xlsx::detail {

namespace {

// Writes an ink shape as a custom path whose points come from the shape's text and whose pen width
// comes from its fill colour. An empty result from write_ink_shape means the shape is not ink or
// does not fit the limits, and write_drawing then writes a preset shape instead. read_ink_shape
// accepts just this form, so the two must change together.
constexpr std::size_t kMaxInkPoints = 20'000;
constexpr double kMaxInkPixels = 10'000'000;

// The whole piece must be a number: trailing characters, a leading space, NaN and values beyond
// the limit are refused.
std::optional<double> read_coordinate(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(std::fabs(value) <= kMaxInkPixels))
    return std::nullopt;
  return value;
}

std::string emu_text(double pixels) { return std::to_string(static_cast<std::int64_t>(std::round(pixels * 9525))); }

}  // namespace

// A fill of 0x0C0000 means 12 pixels. Red 0 gives 1, a fill that is not plain RGB gives 2, and red
// above 40 gives nothing, which makes write_ink_shape decline.
std::optional<std::uint32_t> ink_pen_width(const model::Color& fill) {
  if (fill.kind() != model::Color::Kind::Rgb) return 2;
  const std::uint32_t red = fill.rgb_value() >> 16;
  if (red > 40) return std::nullopt;
  return red == 0 ? 1 : red;
}

std::string write_ink_shape(const model::Shape& shape, const model::Theme& theme, std::size_t id, const std::string& xfrm) {
  if (shape.kind != model::ShapeKind::Ink || (shape.format && shape.format->no_line)) return {};
  const auto pen = ink_pen_width(shape.fill);
  const model::Anchor& a = shape.anchor;
  if (!pen || !(a.width > 0 && a.width <= kMaxInkPixels) || !(a.height > 0 && a.height <= kMaxInkPixels) ||
      !std::isfinite(a.dx) || !std::isfinite(a.dy))
    return {};
  std::vector<std::pair<double, double>> points;
  std::string_view rest = shape.text;
  // One bad pair rejects the whole stroke. A trailing ";" does so too, as the empty piece after it
  // has no comma.
  while (true) {
    const std::size_t semi = rest.find(';');
    const std::string_view piece = rest.substr(0, semi);
    const std::size_t comma = piece.find(',');
    if (comma == std::string_view::npos) return {};
    const auto x = read_coordinate(piece.substr(0, comma));
    const auto y = read_coordinate(piece.substr(comma + 1));
    if (!x || !y || points.size() == kMaxInkPoints) return {};
    points.emplace_back(*x, *y);
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  const auto rgb = shape.line.resolve_rgb(theme);
  if (points.size() < 2 || !rgb) return {};
  // The path's own size equals the shape's size in EMU, so points can be written in EMU unscaled.
  // The minimum of 1 keeps a tiny stroke from getting a zero-sized path.
  const std::string cx = std::to_string(std::max<std::int64_t>(std::llround(double{a.width} * 9525), 1));
  const std::string cy = std::to_string(std::max<std::int64_t>(std::llround(double{a.height} * 9525), 1));
  const std::string d = std::to_string(id);
  const std::string name = shape.name.empty() ? "Ink " + d : xml_escape_attr(shape.name);
  std::string out = "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + d + "\" name=\"" + name + "\"" +
                    hidden_attribute(shape.hidden) + "/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + xfrm +
                    "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:pathLst><a:path w=\"" + cx + "\" h=\"" + cy +
                    "\" fill=\"none\">";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char* step = i == 0 ? "moveTo" : "lnTo";
    out += std::string("<a:") + step + "><a:pt x=\"" + emu_text(points[i].first) + "\" y=\"" + emu_text(points[i].second) +
           "\"/></a:" + step + ">";
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", rgb->r, rgb->g, rgb->b);
  out += "</a:path></a:pathLst></a:custGeom><a:noFill/><a:ln w=\"" + std::to_string(*pen * 9525) +
         "\" cap=\"flat\"><a:solidFill><a:srgbClr val=\"" + hex + "\">";
  // Wide pens are made translucent: a 12-pixel pen gets w = 114300 and 45% opacity, while an
  // 8-pixel one stays opaque.
  if (*pen >= 9) out += "<a:alpha val=\"45000\"/>";
  out += "</a:srgbClr></a:solidFill><a:miter/></a:ln></xdr:spPr></xdr:sp>";
  return out;
}

}  // namespace tabulon::xlsx::detail
