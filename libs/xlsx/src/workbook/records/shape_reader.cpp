// A drawn shape of a worksheet drawing: preset geometry, fill, outline and its text.

#include <algorithm>
#include <string>
#include <string_view>

#include "workbook/records/sheet_records.hpp"
#include "tabulon/core/unicode.hpp"
#include "xml/text_numbers.hpp"

namespace tabulon::xlsx {

namespace {

// White space around the number is trimmed before parsing. A missing attribute and one that is not
// a finite number both give an empty result.
std::optional<double> finite_attr(const XmlElement& el, std::string_view key) {
  auto raw = el.attr_raw(key);
  return raw ? read_finite(core::trim_white_space(*raw)) : std::nullopt;
}

// Tells an arrow from a plain line. A missing outline, a missing end element, an end without a
// type and the type "none" all mean no arrowhead.
bool has_arrowhead(const XmlElement* ln) {
  if (ln == nullptr) return false;
  const XmlElement* end = ln->child("tailEnd");
  if (end == nullptr) end = ln->child("headEnd");
  if (end == nullptr) return false;
  auto type = end->attr_raw("type");
  return type && *type != "none";
}

// Accepts null so callers can pass an optional element unchecked. Only a direct solidFill child
// counts; other kinds of fill give an empty result.
std::optional<model::Color> fill_color(const XmlElement* parent) {
  const XmlElement* fill = parent != nullptr ? parent->child("solidFill") : nullptr;
  return fill != nullptr ? drawing_color(*fill) : std::nullopt;
}

}  // namespace

// Tries an explicit RGB value, then a system colour, then a theme colour. The first one present
// with its attribute decides the result.
std::optional<model::Color> drawing_color(const XmlElement& el) {
  if (const XmlElement* c = el.child("srgbClr"); c != nullptr && c->attr_raw("val"))
    return model::parse_hex_color(*c->attr_raw("val"));
  // Uses lastClr, the RGB value saved with the system colour, so the result does not depend on the
  // machine reading the file.
  if (const XmlElement* c = el.child("sysClr"); c != nullptr && c->attr_raw("lastClr"))
    return model::parse_hex_color(*c->attr_raw("lastClr"));
  if (const XmlElement* c = el.child("schemeClr"); c != nullptr && c->attr_raw("val")) {
    // Maps scheme names to theme slots, where two names can share one: bg1 and lt1 are both 0, tx2
    // and dk2 both 3. A name not listed falls through to the empty result.
    static constexpr std::pair<std::string_view, std::uint8_t> kSlots[] = {
        {"bg1", 0},     {"lt1", 0},     {"tx1", 1},     {"dk1", 1},      {"bg2", 2},
        {"lt2", 2},     {"tx2", 3},     {"dk2", 3},     {"accent1", 4},  {"accent2", 5},
        {"accent3", 6}, {"accent4", 7}, {"accent5", 8}, {"accent6", 9},  {"hlink", 10},
        {"folHlink", 11}};
    for (const auto& [name, index] : kSlots)
      if (*c->attr_raw("val") == name) return model::Color::theme(index, 0);
  }
  return std::nullopt;
}

// Any part of the element may be missing. Each lookup below checks its parent for null, and a
// shape without preset geometry is treated as "rect".
model::Shape read_preset_shape(const XmlElement& el) {
  model::Shape shape;
  const XmlElement* sp_pr = el.child("spPr");
  const XmlElement* geom = sp_pr != nullptr ? sp_pr->child("prstGeom") : nullptr;
  const std::string_view prst = geom != nullptr ? geom->attr_raw("prst").value_or("rect") : "rect";
  const XmlElement* nv = el.child("nvSpPr");
  const XmlElement* props = nv != nullptr ? nv->child("cNvSpPr") : nullptr;
  const XmlElement* ln = sp_pr != nullptr ? sp_pr->child("ln") : nullptr;
  const XmlElement* names = nv != nullptr ? nv->child("cNvPr") : nullptr;
  const std::string_view name = names != nullptr ? names->attr_raw("name").value_or("") : "";
  // The order matters: a text box usually has "rect" geometry too, so its flag is tested first.
  // Geometry that no branch matches leaves the kind at the model's default.
  if (props != nullptr && is_true(*props, "txBox")) shape.kind = model::ShapeKind::TextBox;
  // Our icons are rectangles named "Icon n" whose text names the glyph.
  else if (prst == "rect" && name.starts_with("Icon ")) shape.kind = model::ShapeKind::Icon;
  else if (prst == "roundRect") shape.kind = model::ShapeKind::RoundedRectangle;
  else if (prst == "ellipse") shape.kind = model::ShapeKind::Ellipse;
  else if (prst == "triangle") shape.kind = model::ShapeKind::Triangle;
  else if (prst == "rightArrow") shape.kind = model::ShapeKind::Arrow;
  else if (prst == "line" || prst == "straightConnector1")
    shape.kind = has_arrowhead(ln) ? model::ShapeKind::Arrow : model::ShapeKind::Line;
  // A missing or unreadable colour becomes a default Color for both fill and outline.
  shape.fill = fill_color(sp_pr).value_or(model::Color{});
  shape.line = fill_color(ln).value_or(model::Color{});
  model::ShapeFormat format;
  // Only an explicit noFill turns the outline off; a missing ln element does not.
  format.no_line = ln != nullptr && ln->child("noFill") != nullptr;
  if (const XmlElement* body = el.child("txBody")) {
    const XmlElement* first_rpr = nullptr;
    bool first_paragraph = true;
    for (const XmlElement& p : body->children) {
      if (p.name != "p") continue;
      // The break goes before each paragraph except the first, so empty paragraphs keep their
      // line: "A", "" and "B" give "A\n\nB".
      if (!first_paragraph) shape.text += '\n';
      // The model has one alignment for the whole text, and the first paragraph supplies it.
      if (first_paragraph)
        if (const XmlElement* ppr = p.child("pPr"); ppr != nullptr && ppr->attr_raw("algn")) {
          const auto algn = *ppr->attr_raw("algn");
          format.align = algn == "r" ? model::TextAlign::Right : algn == "ctr" ? model::TextAlign::Center : model::TextAlign::Left;
        }
      first_paragraph = false;
      for (const XmlElement& r : p.children) {
        if (r.name != "r") continue;
        if (const XmlElement* t = r.child("t")) shape.text += t->text;
        // Takes the first run that has properties, which need not be the first run. They set the
        // font and colour for the whole text.
        if (first_rpr == nullptr) first_rpr = r.child("rPr");
      }
    }
    // The anchor is a property of the text body, so it is read even when no run has properties. A
    // value other than "b" or "ctr" means top.
    if (const XmlElement* body_pr = body->child("bodyPr"); body_pr != nullptr && body_pr->attr_raw("anchor")) {
      const auto a = *body_pr->attr_raw("anchor");
      format.anchor = a == "b" ? model::TextAnchor::Bottom : a == "ctr" ? model::TextAnchor::Middle : model::TextAnchor::Top;
    }
    if (first_rpr != nullptr) {
      // DrawingML gives sizes in hundredths of a point: 1100 becomes 11.
      if (auto sz = finite_attr(*first_rpr, "sz")) format.font_size = static_cast<float>(std::clamp(*sz / 100, 1.0, 4000.0));
      format.bold = is_true(*first_rpr, "b");
      format.italic = is_true(*first_rpr, "i");
      // A typeface starting with '+' refers to a theme font, such as "+mn-lt", and is not a font
      // name, so the font stays unset.
      if (const XmlElement* latin = first_rpr->child("latin"))
        if (auto face = latin->attr_raw("typeface"); face && !face->empty() && !face->starts_with('+'))
          format.font = std::string(*face);
      format.text_color = fill_color(first_rpr);
      if (const XmlElement* outline = first_rpr->child("ln"))
        if (auto color = fill_color(outline)) {
          // Widths are in EMU, 12700 to the point: 9525 gives 0.75, which is also the fallback for
          // a missing width. Without a solid colour no text outline is recorded at all.
          const auto w = finite_attr(*outline, "w");
          format.text_outline = std::pair{*color, w ? static_cast<float>(std::clamp(*w / 12700, 0.0, 100.0)) : 0.75f};
        }
    }
  }
  // Stored only when something differs from the defaults, so a shape without special formatting
  // has no format.
  if (format != model::ShapeFormat{}) shape.format = format;
  return shape;
}

}  // namespace tabulon::xlsx
