// A drawn shape of a worksheet drawing: preset geometry, fill, outline and its text.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "workbook/sheet_writer.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

// Builds the XML of one drawn shape as a single string, front to back: identity and link,
// geometry, fill, outline, then text. The element order is the one the drawing schema prescribes,
// so a new piece has to go in at its own place. The caller supplies the object id, the link's
// relationship id and the finished transform; the latter two go in unescaped. Colours pass through
// srgb_color_xml, which resolves them against the theme, and sizes through scaled.
std::string_view preset_name(model::ShapeKind kind) {
  switch (kind) {
    case model::ShapeKind::RoundedRectangle: return "roundRect";
    case model::ShapeKind::Ellipse: return "ellipse";
    case model::ShapeKind::Triangle: return "triangle";
    case model::ShapeKind::Line:
    case model::ShapeKind::Arrow: return "line";
    default: return "rect";
  }
}

// A size in points as the file's integer units: clamped, scaled in single precision, rounded.
std::uint32_t scaled(float value, float low, float high, float scale) {
  // NaN would pass through std::clamp unchanged, and its conversion to an integer is undefined, so
  // it becomes 0 first.
  if (std::isnan(value)) return 0;
  // With the font size arguments (1, 4000, 100), 10.5 gives 1050 and 0.2 is raised to 1 and gives
  // 100.
  return static_cast<std::uint32_t>(std::round(std::clamp(value, low, high) * scale));
}

}  // namespace

// Gives an empty string when the colour does not resolve against the theme.
std::string srgb_color_xml(const model::Color& color, const model::Theme& theme) {
  const auto rgb = color.resolve_rgb(theme);
  if (!rgb) return {};
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", rgb->r, rgb->g, rgb->b);
  return std::string("<a:srgbClr val=\"") + hex + "\"/>";
}

std::string write_preset_shape(const model::Shape& shape, const model::Theme& theme, std::size_t id,
                               const std::string& link_id, const std::string& xfrm) {
  const model::ShapeFormat format = shape.format.value_or(model::ShapeFormat{});
  const bool text_box = shape.kind == model::ShapeKind::TextBox;
  // An unnamed shape is numbered by its own id, or by the drawing's id when its own is 0: an
  // unnamed icon with id 7 becomes "Icon 7".
  const std::string name = !shape.name.empty() ? shape.name
                           : (shape.kind == model::ShapeKind::Icon ? "Icon " : "Shape ") +
                                 std::to_string(shape.id != 0 ? std::size_t{shape.id} : id);
  std::string out = "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(id) +
                    "\" name=\"" + xml_escape_attr(name) + "\"" + hidden_attribute(shape.hidden);
  // Without a link the element closes itself; with one it must stay open around the `a:hlinkClick`
  // child.
  if (link_id.empty()) {
    out += "/>";
  } else {
    out += "><a:hlinkClick r:id=\"" + link_id + "\"";
    if (shape.link && shape.link->tooltip) out += " tooltip=\"" + xml_escape_attr(*shape.link->tooltip) + "\"";
    out += "/></xdr:cNvPr>";
  }
  out += std::string("<xdr:cNvSpPr") + (text_box ? " txBox=\"1\"" : "") + "/></xdr:nvSpPr><xdr:spPr>" + xfrm +
         "<a:prstGeom prst=\"" + std::string(preset_name(shape.kind)) + "\"><a:avLst/></a:prstGeom>";
  if (!shape.fill.is_auto()) out += "<a:solidFill>" + srgb_color_xml(shape.fill, theme) + "</a:solidFill>";
  // An arrow has the same preset geometry as a line, and its head is part of the outline. It
  // therefore gets an outline even when its line colour is automatic, in black; `no_line` still
  // wins and removes the head too.
  const bool arrow = shape.kind == model::ShapeKind::Arrow;
  if (format.no_line) {
    out += "<a:ln><a:noFill/></a:ln>";
  } else if (!shape.line.is_auto() || arrow) {
    out += "<a:ln w=\"9525\"><a:solidFill>" +
           (shape.line.is_auto() ? std::string("<a:srgbClr val=\"000000\"/>") : srgb_color_xml(shape.line, theme)) +
           "</a:solidFill>";
    if (arrow) out += "<a:tailEnd type=\"triangle\"/>";
    out += "</a:ln>";
  }
  out += "</xdr:spPr>";
  if (!shape.text.empty()) {
    out += "<xdr:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\"";
    // A shape that is no text box and has no anchor set gets no attribute, which leaves the choice
    // to the application that opens the file.
    if (format.anchor == model::TextAnchor::Middle) out += " anchor=\"ctr\"";
    else if (format.anchor == model::TextAnchor::Bottom) out += " anchor=\"b\"";
    else if (format.anchor == model::TextAnchor::Top || (!format.anchor && text_box)) out += " anchor=\"t\"";
    out += "/><a:lstStyle/>";
    std::string pp;
    if (format.align == model::TextAlign::Left) pp = "<a:pPr algn=\"l\"/>";
    if (format.align == model::TextAlign::Center) pp = "<a:pPr algn=\"ctr\"/>";
    if (format.align == model::TextAlign::Right) pp = "<a:pPr algn=\"r\"/>";
    // `ra` holds attributes, used on text runs and on empty paragraphs alike; `rc` holds child
    // elements, used on text runs only.
    std::string ra;
    if (format.font_size && std::isfinite(*format.font_size))
      ra += " sz=\"" + std::to_string(scaled(*format.font_size, 1, 4000, 100)) + "\"";
    if (format.bold) ra += " b=\"1\"";
    if (format.italic) ra += " i=\"1\"";
    // The schema fixes the order of these children: outline, fill, then typeface.
    std::string rc;
    if (format.text_outline && !format.text_outline->first.is_auto())
      rc += "<a:ln w=\"" + std::to_string(scaled(format.text_outline->second, 0, 100, 12700)) + "\"><a:solidFill>" +
            srgb_color_xml(format.text_outline->first, theme) + "</a:solidFill></a:ln>";
    if (format.text_color && !format.text_color->is_auto())
      rc += "<a:solidFill>" + srgb_color_xml(*format.text_color, theme) + "</a:solidFill>";
    if (format.font) rc += "<a:latin typeface=\"" + xml_escape_attr(*format.font) + "\"/>";
    std::size_t start = 0;
    // Each line becomes a paragraph, including empty ones: "a\n\nb" gives three, and a trailing
    // newline gives a last empty one, because the loop ends only after the piece without a newline
    // behind it.
    while (true) {
      const std::size_t end = shape.text.find('\n', start);
      const std::string_view line = std::string_view(shape.text).substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (line.empty())
        out += "<a:p>" + pp + "<a:endParaRPr lang=\"en-US\"" + ra + "/></a:p>";
      else
        out += "<a:p>" + pp + "<a:r><a:rPr lang=\"en-US\"" + ra + (rc.empty() ? "/>" : ">" + rc + "</a:rPr>") +
               "<a:t>" + xml_escape_text(line) + "</a:t></a:r></a:p>";
      if (end == std::string::npos) break;
      start = end + 1;
    }
    out += "</xdr:txBody>";
  }
  out += "</xdr:sp>";
  return out;
}

}  // namespace tabulon::xlsx::detail
