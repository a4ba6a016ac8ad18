/*
 * Turns a string item's children into text runs with optional fonts, and turns such runs back into
 * markup. Reading first checks whether any run has properties and builds runs only then; writing
 * goes run by run and adds properties just where a font is set.
 */
#include "workbook/rich_runs.hpp"

#include "workbook/part_writers.hpp"
#include "workbook/styles_reader.hpp"

namespace tabulon::xlsx {

model::RichTextPtr string_item_runs(const XmlElement& item) {
  bool any_font = false;
  for (const XmlElement& child : item.children) any_font = any_font || (child.name == "r" && child.child("rPr"));
  if (!any_font) return nullptr;
  std::vector<model::TextRun> runs;
  for (const XmlElement& child : item.children) {
    if (child.name == "t") {
      runs.push_back({decode_xstring_escapes(child.text), std::nullopt});
    } else if (child.name == "r") {
      model::TextRun run;
      // The pieces are joined before decoding, so an escape split between two `t` elements is
      // still seen whole.
      for (const XmlElement& piece : child.children)
        if (piece.name == "t") run.text += piece.text;
      run.text = decode_xstring_escapes(run.text);
      if (const XmlElement* props = child.child("rPr")) run.font = read_font_element(*props, default_indexed_palette());
      runs.push_back(std::move(run));
    }
  }
  return model::share_rich_text(std::move(runs));
}

namespace {

std::string run_properties(const model::Font& font) {
  std::string out = "<rPr>";
  if (font.bold) out += "<b/>";
  if (font.italic) out += "<i/>";
  if (font.strike) out += "<strike/>";
  // Size, colour and name are written for every font, while the flags above appear only when set.
  out += "<sz val=\"" + xml_number(static_cast<double>(font.size)) + "\"/>";
  out += font.color.is_auto() ? std::string("<color theme=\"1\"/>") : "<color " + color_attrs(font.color) + "/>";
  out += "<rFont val=\"" + xml_escape_attr(font.name) + "\"/><family val=\"2\"/>";
  out += underline_and_vert_align(font);
  out += "</rPr>";
  return out;
}

}  // namespace

std::string rich_string_item_body(const model::RichText& rich) {
  std::string out;
  for (const model::TextRun& run : rich.runs) {
    out += "<r>";
    // If no run has a font, the result holds no `rPr`, and `string_item_runs` would read it back
    // as null.
    if (run.font) out += run_properties(*run.font);
    out += write_t_element(run.text);
    out += "</r>";
  }
  return out;
}

}  // namespace tabulon::xlsx
