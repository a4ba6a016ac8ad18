// The theme part: the colour scheme and fonts the model keeps, and a fixed format scheme.

#include <array>
#include <cstdio>

#include "package/package_writer.hpp"
#include "workbook/part_writers.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

namespace {

// Ties a scheme element's name to the place of its colour in `Theme::colors`.
struct SchemeSlot {
  std::string_view name;
  std::size_t index;  // theme colour index
};

// Scheme order, which differs from theme-index order in its first four slots.
constexpr std::array<SchemeSlot, 12> kSchemeSlots = {{
    {"dk1", 1}, {"lt1", 0}, {"dk2", 3}, {"lt2", 2}, {"accent1", 4}, {"accent2", 5},
    {"accent3", 6}, {"accent4", 7}, {"accent5", 8}, {"accent6", 9}, {"hlink", 10},
    {"folHlink", 11},
}};

// `phClr` is a placeholder: whatever uses the format scheme puts its own colour there.
constexpr std::string_view kPhFill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";

}  // namespace

// Only the name, the colours and the two Latin typefaces come from the model. The rest is constant
// text, there because a theme is not valid without a format scheme.
std::string write_theme_part(const model::Theme& theme) {
  // Escaped once here, then used for the theme, its colour scheme and its font scheme.
  const std::string name = theme.name.empty() ? "Quill" : xml_escape_attr(theme.name);
  std::string out(kXmlDeclaration);
  out += "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"" +
         name + "\"><a:themeElements><a:clrScheme name=\"" + name + "\">";
  for (const SchemeSlot& slot : kSchemeSlots) {
    char hex[8];
    // The mask keeps the value to six digits, which with the terminator fit the buffer: 0xFF gives
    // "0000FF".
    std::snprintf(hex, sizeof hex, "%06X", theme.colors[slot.index] & 0xFFFFFFu);
    out += "<a:" + std::string(slot.name) + "><a:srgbClr val=\"" + hex + "\"/></a:" +
           std::string(slot.name) + ">";
  }
  out += "</a:clrScheme><a:fontScheme name=\"" + name + "\"><a:majorFont><a:latin typeface=\"" +
         xml_escape_attr(theme.major_font) +
         "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont>"
         "<a:latin typeface=\"" +
         xml_escape_attr(theme.minor_font) +
         "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
         "<a:fmtScheme name=\"Quill\"><a:fillStyleLst>";
  // The schema asks for at least three entries in each of the four style lists, hence the repeats
  // here and below.
  for (int i = 0; i < 3; ++i) out += kPhFill;
  out += "</a:fillStyleLst><a:lnStyleLst>";
  // Widths are in EMU, 12,700 to the point: half a point, one point and one and a half.
  for (std::string_view width : {"6350", "12700", "19050"}) {
    out += "<a:ln w=\"" + std::string(width) + "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">";
    out += kPhFill;
    out += "<a:prstDash val=\"solid\"/></a:ln>";
  }
  out += "</a:lnStyleLst><a:effectStyleLst>";
  for (int i = 0; i < 3; ++i) out += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  out += "</a:effectStyleLst><a:bgFillStyleLst>";
  for (int i = 0; i < 3; ++i) out += kPhFill;
  out +=
      "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
      "<a:extraClrSchemeLst/></a:theme>";
  return out;
}

}  // namespace tabulon::xlsx
