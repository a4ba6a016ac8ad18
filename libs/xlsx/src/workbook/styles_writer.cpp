// The styles part: cell format i is style i of the workbook's table, so the sheet writers'
// style indexes need no translation. Fonts, fills and borders are shared by their written
// text, which is equal exactly when the records would read back equal.

#include <cstdio>

#include "workbook/lookup_tables.hpp"
#include "package/package_writer.hpp"
#include "workbook/part_writers.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

namespace {

using model::BorderStyle;
using model::PatternType;

// Indexed by the numeric value of `PatternType` in `fill_text`, so the entries must stay in
// enumerator order, and a new enumerator needs a name here or the lookup runs past the end.
constexpr std::string_view kPatternNames[] = {
    "none", "solid", "mediumGray", "darkGray", "lightGray", "gray125", "gray0625",
    "darkHorizontal", "darkVertical", "darkDown", "darkUp", "darkGrid", "darkTrellis",
    "lightHorizontal", "lightVertical", "lightDown", "lightUp", "lightGrid", "lightTrellis",
};
// Indexed by `HAlign` value. The empty entry holds the place of General, which `alignment_text`
// skips before it looks a name up.
constexpr std::string_view kHAlignNames[] = {"",        "left",    "center",
                                             "right",   "fill",    "justify",
                                             "centerContinuous", "distributed"};
// Indexed by `VAlign` value. The empty third entry is Bottom, the default, which is never looked
// up.
constexpr std::string_view kVAlignNames[] = {"top", "center", "", "justify", "distributed"};

// Texts with an index by content, in first-use order.
struct TextList {
  // An item's position is the id the cell formats refer to, so items are only appended, never
  // moved or removed.
  std::vector<std::string> items;
  std::unordered_map<std::string, std::uint32_t> index;

  // Gives the position of `text`, adding it when new: "A", "B", "A" give 0, 1, 0. The map keeps
  // its own copy as the key, so the text can still be moved into `items` afterwards.
  std::uint32_t intern(std::string text) {
    auto [it, inserted] = index.try_emplace(text, static_cast<std::uint32_t>(items.size()));
    if (inserted) items.push_back(std::move(text));
    return it->second;
  }
};

// The full form names every property of the font, since a cell format replaces the font whole. The
// `dxf_form` gives only what differs from the default and leaves size and name out, so a
// conditional format lays its changes over the cell's own font.
std::string font_text(const model::Font& font, bool dxf_form, bool scheme) {
  std::string out = "<font>";
  if (font.bold) out += "<b/>";
  if (font.italic) out += "<i/>";
  if (font.strike) out += "<strike/>";
  out += underline_and_vert_align(font);
  if (dxf_form) {
    if (!font.color.is_auto()) out += "<color " + color_attrs(font.color) + "/>";
  } else {
    out += "<sz val=\"" + xml_number(static_cast<double>(font.size)) + "\"/>";
    // An automatic colour is written as theme colour 1, so it shares one entry with a font that
    // names theme colour 1 without a tint.
    out += font.color.is_auto() ? std::string("<color theme=\"1\"/>")
                                : "<color " + color_attrs(font.color) + "/>";
    out += "<name val=\"" + xml_escape_attr(font.name) + "\"/><family val=\"2\"/>";
    // Asked for only when `write_styles_part` rewrites font 0 after all fonts are interned. The
    // index keeps the unmarked text, so lookups made before that still found font 0.
    if (scheme) out += "<scheme val=\"minor\"/>";
  }
  out += "</font>";
  return out;
}

// The text doubles as the key for sharing. A fill without a pattern drops its colours, so all such
// fills become one entry.
std::string fill_text(const model::Fill& fill, bool dxf_mode) {
  if (fill.pattern == PatternType::None) return "<fill><patternFill patternType=\"none\"/></fill>";
  // In a differential format a solid fill takes its visible colour from `bgColor`, in a cell
  // format from `fgColor`. The foreground is written to both here, so either reading shows the
  // same colour.
  if (fill.pattern == PatternType::Solid && dxf_mode) {
    const std::string c = color_attrs(fill.fg);
    return "<fill><patternFill patternType=\"solid\"><fgColor " + c + "/><bgColor " + c +
           "/></patternFill></fill>";
  }
  std::string out = "<fill><patternFill patternType=\"" +
                    std::string(kPatternNames[static_cast<int>(fill.pattern)]) + "\">";
  // An automatic foreground is written as the system colour, index 64, except for Gray125, which
  // goes without the element.
  if (!fill.fg.is_auto())
    out += "<fgColor " + color_attrs(fill.fg) + "/>";
  else if (fill.pattern != PatternType::Gray125)
    out += "<fgColor indexed=\"64\"/>";
  out += fill.bg.is_auto() ? std::string("<bgColor indexed=\"64\"/>")
                           : "<bgColor " + color_attrs(fill.bg) + "/>";
  out += "</patternFill></fill>";
  return out;
}

void append_border_line(std::string& out, std::string_view name, const model::BorderLine& line) {
  // A side without a line is still written, as an empty element, and its colour is dropped, so it
  // cannot make two borders differ.
  if (line.style == BorderStyle::None) {
    out += "<" + std::string(name) + "/>";
    return;
  }
  out += "<" + std::string(name) + " style=\"" +
         std::string(model::border_style_word(line.style)) + "\">";
  out += line.color.is_auto() ? std::string("<color indexed=\"64\"/>")
                              : "<color " + color_attrs(line.color) + "/>";
  out += "</" + std::string(name) + ">";
}

// The children follow the order the schema fixes: left, right, top, bottom, diagonal.
std::string border_text(const model::Borders& borders) {
  const bool up = borders.diag_up.style != BorderStyle::None;
  const bool down = borders.diag_down.style != BorderStyle::None;
  std::string out = "<border";
  if (up) out += " diagonalUp=\"1\"";
  if (down) out += " diagonalDown=\"1\"";
  out += ">";
  append_border_line(out, "left", borders.left);
  append_border_line(out, "right", borders.right);
  append_border_line(out, "top", borders.top);
  append_border_line(out, "bottom", borders.bottom);
  // The format holds one diagonal line for both directions, and the attributes above say which are
  // drawn. With both set, the style and colour come from the down line.
  append_border_line(out, "diagonal", down ? borders.diag_down : borders.diag_up);
  out += "</border>";
  return out;
}

// Empty for the default alignment. `append_cell_xf` relies on that to leave out `applyAlignment`
// and to close the element early.
std::string alignment_text(const model::Alignment& align) {
  if (align == model::Alignment{}) return {};
  std::string out = "<alignment";
  if (align.h != model::HAlign::General)
    out += " horizontal=\"" + std::string(kHAlignNames[static_cast<int>(align.h)]) + "\"";
  if (align.v != model::VAlign::Bottom)
    out += " vertical=\"" + std::string(kVAlignNames[static_cast<int>(align.v)]) + "\"";
  // The file counts upward turns as 1 to 90 and downward turns as 91 to 180: 45 stays 45, -45
  // becomes 90 + 45 = 135, and -90 becomes 180. 255 passes through as it is; 0 and values outside
  // these ranges write nothing.
  const int rotation = align.rotation;
  if (rotation >= 1 && rotation <= 90)
    out += " textRotation=\"" + std::to_string(rotation) + "\"";
  else if (rotation >= -90 && rotation <= -1)
    out += " textRotation=\"" + std::to_string(90 - rotation) + "\"";
  else if (rotation == 255)
    out += " textRotation=\"255\"";
  if (align.wrap) out += " wrapText=\"1\"";
  if (align.indent != 0) out += " indent=\"" + std::to_string(align.indent) + "\"";
  if (align.shrink) out += " shrinkToFit=\"1\"";
  out += "/>";
  return out;
}

// Locked and not hidden is what a cell has without the element, so that case gives an empty text.
// Otherwise both flags are written out.
std::string protection_text(const model::Protection& protection) {
  if (protection.locked && !protection.hidden) return {};
  return std::string("<protection locked=\"") + (protection.locked ? "1" : "0") +
         "\" hidden=\"" + (protection.hidden ? "1" : "0") + "\"/>";
}

// One registry serves cell formats, named styles, differential formats and the extra codes, so a
// code has the same id wherever it is used.
struct NumFmtRegistry {
  std::vector<std::pair<std::uint32_t, std::string>> custom;
  std::unordered_map<std::string, std::uint32_t> ids;

  std::uint32_t register_code(std::string_view code) {
    // The currency codes (ids 5 to 8) and the accounting codes (41 to 44) are never matched:
    // other programs show those ids in their own currency, or as General, so the exact code
    // is written.
    if (is_builtin_num_fmt_code(code))
      for (std::uint32_t id = 0; id <= 49; ++id)
        if ((id < 5 || id > 8) && (id < 41 || id > 44) && builtin_num_fmt(id) == code) return id;
    // Custom ids start at 164, above the range kept for built-in formats: the first new code gets
    // 164, the next 165, and a repeated code its earlier id. A currency code passed over above
    // also lands here.
    auto [it, inserted] =
        ids.try_emplace(std::string(code), static_cast<std::uint32_t>(164 + custom.size()));
    if (inserted) custom.emplace_back(it->second, std::string(code));
    return it->second;
  }
};

struct Lists {
  TextList fonts, fills, borders;
  NumFmtRegistry num_fmts;

  // Readers expect fill 0 to be none and fill 1 to be gray125 whatever the file says, so both are
  // interned before any style. Border 0 is the empty one. Font 0 is set by `write_styles_part`.
  Lists() {
    fills.intern(fill_text(model::Fill{}, false));
    fills.intern(fill_text(model::Fill{.pattern = PatternType::Gray125}, false));
    borders.intern(border_text(model::Borders{}));
  }
};

// numFmtId fontId fillId borderId of one style.
std::string xf_ids(Lists& lists, const model::Style& style, bool checkbox, std::uint32_t& num_id,
                   std::uint32_t& font_id, std::uint32_t& fill_id, std::uint32_t& border_id) {
  font_id = lists.fonts.intern(font_text(style.font, false, false));
  fill_id = lists.fills.intern(fill_text(style.fill, false));
  border_id = lists.borders.intern(border_text(style.borders));
  // "checkbox" is a marker and not a format code, so it must not reach the registry. The cell gets
  // format 0 and the extension carries the feature.
  num_id = checkbox ? 0 : lists.num_fmts.register_code(style.number_format());
  // The tag is left open so that the caller can add attributes or children.
  return "<xf numFmtId=\"" + std::to_string(num_id) + "\" fontId=\"" + std::to_string(font_id) +
         "\" fillId=\"" + std::to_string(fill_id) + "\" borderId=\"" + std::to_string(border_id) +
         "\"";
}

// Each checkbox format points at complement 0 of the feature property bags, so that entry has to
// be the checkbox one.
constexpr std::string_view kCheckboxExt =
    "<extLst><ext uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\" "
    "xmlns:xfpb=\"http://schemas.microsoft.com/office/spreadsheetml/2022/featurepropertybag\">"
    "<xfpb:xfComplement i=\"0\"/></ext></extLst>";

void append_cell_xf(std::string& out, Lists& lists, const model::Style& style) {
  const bool checkbox = style.number_format() == "checkbox";
  std::uint32_t num_id = 0, font_id = 0, fill_id = 0, border_id = 0;
  out += xf_ids(lists, style, checkbox, num_id, font_id, fill_id, border_id);
  out += " xfId=\"0\"";
  const std::string align = alignment_text(style.align);
  const std::string protect = protection_text(style.protection);
  // Id 0 is the default entry in every list, so a flag is needed only for other ids.
  if (num_id != 0) out += " applyNumberFormat=\"1\"";
  if (font_id != 0) out += " applyFont=\"1\"";
  if (fill_id != 0) out += " applyFill=\"1\"";
  if (border_id != 0) out += " applyBorder=\"1\"";
  if (!align.empty()) out += " applyAlignment=\"1\"";
  if (!protect.empty()) out += " applyProtection=\"1\"";
  if (align.empty() && protect.empty() && !checkbox) {
    out += "/>";
    return;
  }
  // The schema wants alignment, then protection, then the extension list.
  out += ">" + align + protect;
  if (checkbox) out += kCheckboxExt;
  out += "</xf>";
}

// Writes only the parts that differ from a default style, in schema order: font, number format,
// fill, alignment, border.
void append_dxf(std::string& out, Lists& lists, const model::Style& style) {
  out += "<dxf>";
  const model::Font& font = style.font;
  // Font size and name are not tested, because the differential form does not write them.
  if (font.bold || font.italic || font.strike || font.underline != model::Underline::None ||
      font.vert != model::VertAlign::Baseline || !font.color.is_auto())
    out += font_text(font, true, false);
  if (style.number_format() != "General") {
    // The code is written in place and also registered, so this has to run before the `numFmts`
    // list is put out.
    const std::uint32_t id = lists.num_fmts.register_code(style.number_format());
    out += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" +
           xml_escape_attr(style.number_format()) + "\"/>";
  }
  if (!(style.fill == model::Fill{})) out += fill_text(style.fill, true);
  out += alignment_text(style.align);
  if (!(style.borders == model::Borders{})) out += border_text(style.borders);
  out += "</dxf>";
}

template <class List>
void append_list(std::string& out, std::string_view element, const List& items) {
  out += "<" + std::string(element) + " count=\"" + std::to_string(items.size()) + "\">";
  for (const std::string& item : items) out += item;
  out += "</" + std::string(element) + ">";
}

}  // namespace

// Single underline needs no `val`, as it is the attribute's default.
std::string underline_and_vert_align(const model::Font& font) {
  std::string out;
  switch (font.underline) {
    case model::Underline::Single: out += "<u/>"; break;
    case model::Underline::Double: out += "<u val=\"double\"/>"; break;
    case model::Underline::SingleAccounting: out += "<u val=\"singleAccounting\"/>"; break;
    case model::Underline::DoubleAccounting: out += "<u val=\"doubleAccounting\"/>"; break;
    case model::Underline::None: break;
  }
  if (font.vert == model::VertAlign::Superscript) out += "<vertAlign val=\"superscript\"/>";
  if (font.vert == model::VertAlign::Subscript) out += "<vertAlign val=\"subscript\"/>";
  return out;
}

// Gives attributes without an element name, so `color`, `fgColor` and `bgColor` can share it.
std::string color_attrs(const model::Color& color) {
  switch (color.kind()) {
    case model::Color::Kind::Auto:
      return "auto=\"1\"";
    case model::Color::Kind::Rgb: {
      char hex[16];
      // The alpha byte is fixed at FF and anything above 24 bits is masked off: 0x1F4E79 gives
      // "FF1F4E79".
      std::snprintf(hex, sizeof hex, "FF%06X", color.rgb_value() & 0xFFFFFFu);
      return "rgb=\"" + std::string(hex) + "\"";
    }
    case model::Color::Kind::Theme:
      break;
  }
  std::string out = "theme=\"" + std::to_string(color.theme_index()) + "\"";
  // The model holds the tint in thousandths and the file as a fraction: -250 is written as -0.25.
  if (color.tint() != 0) out += " tint=\"" + xml_number(color.tint() / 1000.0) + "\"";
  return out;
}

WrittenStyles write_styles_part(const model::Workbook& workbook, std::span<const model::Style> dxfs,
                             std::span<const std::string> extra_codes) {
  // Everything that interns or registers runs first, into separate strings. The shared lists come
  // earlier in the file than the formats that use them, and are complete only after the last style
  // and code.
  Lists lists;
  const auto styles = workbook.styles.styles();
  const model::Font& first_font =
      styles.empty() ? model::Style::default_instance().font : styles.front().font;
  // Interned first so that the workbook's base font takes id 0, which the Normal style below
  // refers to.
  lists.fonts.intern(font_text(first_font, false, false));

  std::string cell_xfs;
  for (const model::Style& style : styles) append_cell_xf(cell_xfs, lists, style);

  std::string style_xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>";
  std::string cell_styles = "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>";
  // Entry 0 is Normal, so the others count from 1: "Normal", "Good", "Bad" give Good 1 and Bad 2,
  // and `named` ends at 3, the count written for both lists.
  std::uint32_t named = 1;
  for (const auto& [name, style] : workbook.cell_styles) {
    if (name.empty() || name == "Normal") continue;
    std::uint32_t num_id = 0, font_id = 0, fill_id = 0, border_id = 0;
    style_xfs += xf_ids(lists, style, false, num_id, font_id, fill_id, border_id);
    const std::string inner = alignment_text(style.align) + protection_text(style.protection);
    style_xfs += inner.empty() ? "/>" : ">" + inner + "</xf>";
    cell_styles += "<cellStyle name=\"" + xml_escape_attr(name) + "\" xfId=\"" +
                   std::to_string(named) + "\"/>";
    ++named;
  }

  std::string dxf_text;
  for (const model::Style& style : dxfs) append_dxf(dxf_text, lists, style);
  for (const std::string& code : extra_codes) lists.num_fmts.register_code(code);

  // Font 0 carries the scheme mark when it is the theme's body font.
  if (first_font.name == workbook.theme.minor_font)
    lists.fonts.items.front() = font_text(first_font, false, true);

  WrittenStyles part;
  std::string& out = part.xml;
  out.reserve(cell_xfs.size() + 4096);
  out += kXmlDeclaration;
  out += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  // The element is left out when there are no custom codes, as the schema does not allow an empty
  // list.
  if (!lists.num_fmts.custom.empty()) {
    out += "<numFmts count=\"" + std::to_string(lists.num_fmts.custom.size()) + "\">";
    for (const auto& [id, code] : lists.num_fmts.custom)
      out += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" +
             xml_escape_attr(code) + "\"/>";
    out += "</numFmts>";
  }
  append_list(out, "fonts", lists.fonts.items);
  append_list(out, "fills", lists.fills.items);
  append_list(out, "borders", lists.borders.items);
  out += "<cellStyleXfs count=\"" + std::to_string(named) + "\">" + style_xfs + "</cellStyleXfs>";
  out += "<cellXfs count=\"" + std::to_string(styles.size()) + "\">";
  out += cell_xfs;
  out += "</cellXfs>";
  out += "<cellStyles count=\"" + std::to_string(named) + "\">" + cell_styles + "</cellStyles>";
  out += "<dxfs count=\"" + std::to_string(dxfs.size()) + "\">" + dxf_text + "</dxfs>";
  out +=
      "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" "
      "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
  // Codes that matched a built-in id are not in this map; it holds custom codes only.
  for (auto& [id, code] : lists.num_fmts.custom) part.custom_ids.emplace(code, id);
  return part;
}

}  // namespace tabulon::xlsx
