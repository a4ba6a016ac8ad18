// Hyperlinks of a worksheet; links outside the workbook go into its relationships.

#include "workbook/sheet_writer.hpp"

#include <string>
#include <string_view>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

// Writes a sheet's cell links as one `hyperlinks` element, left out when no link has a target.
// looks_external judges a target by its form, so an address is treated as external even when the
// link is not flagged so; shape links use the same test. External targets go through the
// relationships, the others into a location attribute.
bool looks_external(std::string_view target) {
  const std::string lower = core::ascii_lower(target);
  return lower.find("://") != std::string::npos || lower.starts_with("mailto:") ||
         lower.starts_with("file:") || target.starts_with("\\\\");
}

void write_hyperlinks(const model::Sheet& sheet, Relationships& rels, std::string& out) {
  std::string links;
  for (const auto& [at, link] : sheet.hyperlinks) {
    const std::string_view target = core::trim_white_space(link.target);
    if (target.empty()) continue;
    links += "<hyperlink ref=\"" + at.to_a1() + "\"";
    if (link.external || looks_external(target)) {
      const std::size_t hash = target.find('#');
      // An external "report.xlsx#Sheet2!A1" is split into the relationship target "report.xlsx"
      // and the location "Sheet2!A1", which read_hyperlinks joins again with "#". A target that
      // starts with "#" stays whole, as its address part would be empty.
      const bool split = hash != std::string_view::npos && hash != 0;
      const std::string id = rels.add_external_kind("hyperlink", split ? target.substr(0, hash) : target);
      links += " r:id=\"" + id + "\"";
      if (split) links += " location=\"" + xml_escape_attr(target.substr(hash + 1)) + "\"";
    } else {
      std::string_view place = target;
      while (!place.empty() && place.front() == '#') place.remove_prefix(1);
      const std::string escaped = xml_escape_attr(place);
      links += " location=\"" + escaped + "\" display=\"" + escaped + "\"";
    }
    if (link.tooltip) links += " tooltip=\"" + xml_escape_attr(*link.tooltip) + "\"";
    links += "/>";
  }
  if (!links.empty()) out += "<hyperlinks>" + links + "</hyperlinks>";
}

}  // namespace tabulon::xlsx::detail
