// An ink stroke of a worksheet drawing, recognised only in the exact form the writer gives it,
// so a foreign custom shape is never taken for ink.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "workbook/records/sheet_records.hpp"

namespace tabulon::xlsx {

namespace {

// Recognises an ink stroke in a drawing's shape element and turns it back into a model shape.
// read_ink_shape checks the shape, its size, path and line in turn, and the first mismatch returns
// nothing. The points are then scaled to the anchor's pixels and joined as "x,y;x,y", the text
// form that write_ink_shape parses. Limits such as this one match the writer's, so a change on one
// side needs the same change on the other.
constexpr double kMaxInkPixels = 10'000'000;

// The child of that name when exactly one child has it.
const XmlElement* single(const XmlElement& el, std::string_view name) {
  // A duplicate counts like a missing child: the result is null in both cases, so callers reject
  // the shape either way.
  const XmlElement* found = nullptr;
  for (const XmlElement& c : el.children)
    if (c.name == name) {
      if (found != nullptr) return nullptr;
      found = &c;
    }
  return found;
}

// Checks membership alone. Order, repeats and missing children pass, so required children are also
// fetched with single.
bool names_among(const XmlElement& el, std::initializer_list<std::string_view> names) {
  for (const XmlElement& c : el.children)
    if (std::find(names.begin(), names.end(), c.name) == names.end()) return false;
  return true;
}

bool attrs_among(const XmlElement& el, std::initializer_list<std::string_view> names) {
  for (const auto& attr : el.attributes)
    if (std::find(names.begin(), names.end(), attr.first) == names.end()) return false;
  return true;
}

bool bare(const XmlElement* el) { return el != nullptr && el->attributes.empty() && el->children.empty(); }

std::optional<std::int64_t> int_attr(const XmlElement& el, std::string_view key) { return el.attr_i64(key); }

// Narrows to float and writes the shortest plain decimal that reads back as the same float, with
// no exponent: 50.0 becomes "50".
std::string float_text(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value), std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : "0";
}

}  // namespace

std::optional<model::Shape> read_ink_shape(const XmlElement& el, const model::Anchor& anchor) {
  if (el.name != "sp" || !names_among(el, {"spPr", "nvSpPr"}) || !attrs_among(el, {"textlink", "macro"})) return std::nullopt;
  // The two permitted attributes must be empty, as the writer leaves them; a shape tied to a macro
  // or to a cell's text is not ink.
  for (const auto& attr : el.attributes)
    if (!attr.second.empty()) return std::nullopt;
  if (const XmlElement* nv = el.child("nvSpPr"))
    if (const XmlElement* props = nv->child("cNvSpPr"); props != nullptr && is_true(*props, "txBox")) return std::nullopt;
  const XmlElement* sp_pr = single(el, "spPr");
  if (sp_pr == nullptr || !sp_pr->attributes.empty() || !names_among(*sp_pr, {"ln", "xfrm", "noFill", "custGeom"})) return std::nullopt;
  if (!bare(single(*sp_pr, "noFill"))) return std::nullopt;
  const XmlElement* xfrm = single(*sp_pr, "xfrm");
  if (xfrm == nullptr || !xfrm->attributes.empty() || !names_among(*xfrm, {"off", "ext"})) return std::nullopt;
  const XmlElement* off = single(*xfrm, "off");
  const XmlElement* ext = single(*xfrm, "ext");
  if (off == nullptr || ext == nullptr || int_attr(*off, "x") != 0 || int_attr(*off, "y") != 0) return std::nullopt;
  const auto cx = int_attr(*ext, "cx"), cy = int_attr(*ext, "cy");
  if (!cx || !cy || *cx < 1 || *cy < 1) return std::nullopt;
  if (!(anchor.width > 0 && anchor.width <= kMaxInkPixels && anchor.height > 0 && anchor.height <= kMaxInkPixels))
    return std::nullopt;
  // The stored size must agree with the anchor to 0.001 pixel, or to two float steps (2^-22 of the
  // size) once that is larger. At 100 pixels the margin is 0.001; at 10,000 it is about 0.0024.
  auto near = [](double emu, float size) {
    return std::fabs(emu / 9525 - size) <= std::max(0.001, 2 * std::ldexp(1.0, -23) * size);
  };
  if (!near(static_cast<double>(*cx), anchor.width) || !near(static_cast<double>(*cy), anchor.height)) return std::nullopt;
  const XmlElement* geom = single(*sp_pr, "custGeom");
  if (geom == nullptr || !geom->attributes.empty() ||
      !names_among(*geom, {"rect", "avLst", "gdLst", "ahLst", "cxnLst", "pathLst"}))
    return std::nullopt;
  // One childless rect is accepted although the writer emits none. The other lists must be empty,
  // and pathLst is examined below.
  std::size_t rects = 0;
  for (const XmlElement& c : geom->children) {
    if (c.name == "rect") {
      if (++rects > 1 || !c.children.empty() || !attrs_among(c, {"l", "t", "r", "b"})) return std::nullopt;
    } else if (c.name != "pathLst" && !bare(&c)) {
      return std::nullopt;
    }
  }
  const XmlElement* list = single(*geom, "pathLst");
  if (list == nullptr || list->children.size() != 1 || list->children.front().name != "path") return std::nullopt;
  const XmlElement& path = list->children.front();
  // Requiring w and h of at least 1 also keeps the scaling of the points below from dividing by
  // zero. The limits of 2 and 20,000 steps are those of the writer.
  const auto w = int_attr(path, "w"), h = int_attr(path, "h");
  if (!w || !h || *w < 1 || *h < 1 || path.attr_raw("fill") != std::optional<std::string_view>("none") ||
      !attrs_among(path, {"w", "h", "fill", "stroke", "extrusionOk"}) ||
      (path.attr_raw("stroke") && !is_true(path, "stroke")) || (path.attr_raw("extrusionOk") && !is_false(path, "extrusionOk")) ||
      path.children.size() < 2 || path.children.size() > 20'000)
    return std::nullopt;
  const XmlElement* ln = single(*sp_pr, "ln");
  if (ln == nullptr || !attrs_among(*ln, {"w", "cap", "cmpd", "algn"}) ||
      ln->attr_raw("cap") != std::optional<std::string_view>("flat") ||
      (ln->attr_raw("cmpd") && *ln->attr_raw("cmpd") != "sng") || (ln->attr_raw("algn") && *ln->attr_raw("algn") != "ctr") ||
      !names_among(*ln, {"miter", "solidFill"}))
    return std::nullopt;
  const auto lw = int_attr(*ln, "w");
  // The line must be a whole number of pixels from 1 to 40, since 381000 / 9525 = 40. This is the
  // range that ink_pen_width can return.
  if (!lw || *lw % 9525 != 0 || *lw < 9525 || *lw > 381'000) return std::nullopt;
  const auto pen = static_cast<std::uint32_t>(*lw / 9525);
  const XmlElement* fill = single(*ln, "solidFill");
  if (!bare(single(*ln, "miter")) || fill == nullptr || fill->children.size() != 1 || fill->children.front().name != "srgbClr")
    return std::nullopt;
  const XmlElement& clr = fill->children.front();
  if (!attrs_among(clr, {"val"}) || !names_among(clr, {"alpha"})) return std::nullopt;
  const XmlElement* alpha = single(clr, "alpha");
  auto alpha_is = [&](std::int64_t v) {
    return alpha != nullptr && alpha->children.empty() && attrs_among(*alpha, {"val"}) && int_attr(*alpha, "val") == v;
  };
  // Pens of 9 pixels and up must carry the 45% opacity that the writer gives them. A thinner pen
  // has no alpha or an explicit 100%, so a 12-pixel opaque line is refused.
  if (pen >= 9 ? (clr.children.size() != 1 || !alpha_is(45000))
               : !(clr.children.empty() || (clr.children.size() == 1 && alpha_is(100000))))
    return std::nullopt;
  const auto color = clr.attr_raw("val") ? model::parse_hex_color(*clr.attr_raw("val")) : std::nullopt;
  if (!color) return std::nullopt;
  std::string text;
  // The path must be one unbroken stroke: a moveTo first, then lnTo steps, with one point in each.
  for (std::size_t i = 0; i < path.children.size(); ++i) {
    const XmlElement& step = path.children[i];
    if (step.name != (i == 0 ? "moveTo" : "lnTo") || !step.attributes.empty() || step.children.size() != 1) return std::nullopt;
    const XmlElement& pt = step.children.front();
    if (pt.name != "pt" || !pt.children.empty() || !attrs_among(pt, {"x", "y"})) return std::nullopt;
    const auto x = int_attr(pt, "x"), y = int_attr(pt, "y");
    if (!x || !y) return std::nullopt;
    // Path units are scaled to the anchor: with a width of 100 pixels and w = 952500, x = 476250
    // gives 50.
    const double px = anchor.width * static_cast<double>(*x) / static_cast<double>(*w);
    const double py = anchor.height * static_cast<double>(*y) / static_cast<double>(*h);
    // The negated comparisons also turn away NaN and infinity.
    if (!(std::fabs(px) <= kMaxInkPixels) || !(std::fabs(py) <= kMaxInkPixels)) return std::nullopt;
    if (i != 0) text += ';';
    text += float_text(px) + "," + float_text(py);
  }
  model::Shape shape;
  shape.kind = model::ShapeKind::Ink;
  shape.anchor = anchor;
  shape.text = std::move(text);
  // The pen width is stored in the red byte of the fill, so 12 becomes 0x0C0000. ink_pen_width
  // shifts it back out when the stroke is written.
  shape.fill = model::Color::rgb(pen << 16);
  shape.line = *color;
  return shape;
}

}  // namespace tabulon::xlsx
