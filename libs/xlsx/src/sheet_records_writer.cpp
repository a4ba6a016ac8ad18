// Worksheet records after the cell data: merged ranges, hyperlinks and the page setup.

#include <string>

#include "sheet_writer.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/lookup_tables.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

// The count attribute comes before the children, so the cells are gathered in a separate string
// and counted first.
void write_merges(const model::Sheet& sheet, std::string& out) {
  std::string cells;
  std::size_t n = 0;
  for (const core::RangeRef& range : sheet.merges) {
    // A range of one cell merges nothing. If the sheet has only such ranges, n stays 0 and no
    // element is written.
    if (range.normalized().cell_count() < 2) continue;
    cells += "<mergeCell ref=\"" + range.normalized().to_a1() + "\"/>";
    ++n;
  }
  if (n != 0) out += "<mergeCells count=\"" + std::to_string(n) + "\">" + cells + "</mergeCells>";
}

// Recognises addresses by their form, for links that are not flagged as external. The schemes are
// compared in lower case, so "MAILTO:" matches too.
bool looks_external(std::string_view target) {
  const std::string lower = core::ascii_lower(target);
  return lower.find("://") != std::string::npos || lower.starts_with("mailto:") ||
         lower.starts_with("file:") || target.starts_with("\\\\");
}

void write_hyperlinks(const model::Sheet& sheet, Relationships& rels, std::string& out) {
  std::string links;
  for (const auto& [at, link] : sheet.hyperlinks) {
    const std::string_view target = core::trim_white_space(link.target);
    // A link whose target is blank after trimming is dropped whole, its tooltip included.
    if (target.empty()) continue;
    links += "<hyperlink ref=\"" + at.to_a1() + "\"";
    if (link.external || looks_external(target)) {
      // The target is split at its first "#": "book.xlsx#Sheet1!A1" gives a relationship to
      // "book.xlsx" and the location "Sheet1!A1". A leading "#" does not split, as the
      // relationship would be left with an empty target.
      const std::size_t hash = target.find('#');
      const bool split = hash != std::string_view::npos && hash != 0;
      const std::string id = rels.add_external_kind("hyperlink", split ? target.substr(0, hash) : target);
      links += " r:id=\"" + id + "\"";
      if (split) links += " location=\"" + xml_escape_attr(target.substr(hash + 1)) + "\"";
    } else {
      // A place in this workbook needs no relationship. Leading "#" characters are removed, so
      // "#Sheet2!B3" is written as "Sheet2!B3".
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

// `max` is the last index across the break: row breaks pass the last column and column breaks the
// last row. Breaks at 0 are skipped and not counted. Each item is written as manual, so both
// counts are the same number.
void write_breaks(std::string_view name, const std::vector<std::uint32_t>& breaks,
                  std::uint32_t max, std::string& out) {
  std::string items;
  std::size_t n = 0;
  for (std::uint32_t at : breaks) {
    if (at == 0) continue;
    items += "<brk id=\"" + std::to_string(at) + "\" max=\"" + std::to_string(max) + "\" man=\"1\"/>";
    ++n;
  }
  if (n == 0) return;
  const std::string count = std::to_string(n);
  out += "<" + std::string(name) + " count=\"" + count + "\" manualBreakCount=\"" + count + "\">" +
         items + "</" + std::string(name) + ">";
}

// The elements follow the order the worksheet schema fixes: print options, margins, page setup,
// header and footer, row breaks, column breaks. Margins and page setup are written even when
// nothing was changed; the others appear only when they have something to say.
void write_print(const model::PrintSettings& print, std::string& out) {
  if (print.gridlines || print.headings || print.center_h || print.center_v) {
    out += "<printOptions";
    if (print.center_h) out += " horizontalCentered=\"1\"";
    if (print.center_v) out += " verticalCentered=\"1\"";
    if (print.headings) out += " headings=\"1\"";
    if (print.gridlines) out += " gridLines=\"1\"";
    out += "/>";
  }
  static constexpr std::string_view kMargins[] = {"left", "right", "top", "bottom", "header", "footer"};
  out += "<pageMargins";
  for (std::size_t i = 0; i < std::size(kMargins); ++i)
    out += " " + std::string(kMargins[i]) + "=\"" + xml_number(print.margins[i]) + "\"";
  out += "/><pageSetup";
  // Code 1 is the format's default and is left out. A paper without a code writes no attribute
  // either.
  if (auto code = paper_size_code(print.paper); code && *code != 1)
    out += " paperSize=\"" + std::to_string(*code) + "\"";
  // A scale outside 10 to 400 is dropped, not clamped: 500 writes no attribute, which means the
  // default of 100.
  if (print.scale != 100 && print.scale >= 10 && print.scale <= 400)
    out += " scale=\"" + std::to_string(print.scale) + "\"";
  if (print.fit_to)
    out += " fitToWidth=\"" + std::to_string(print.fit_to->first) + "\" fitToHeight=\"" +
           std::to_string(print.fit_to->second) + "\"";
  out += print.orientation == model::Orientation::Landscape ? " orientation=\"landscape\"/>"
                                                            : " orientation=\"portrait\"/>";
  const bool texts = !print.header.empty() || !print.footer.empty() || !print.even_header.empty() ||
                     !print.even_footer.empty() || !print.first_header.empty() ||
                     !print.first_footer.empty();
  // A flag that differs from its default is enough to need the element, even without any text.
  // Scaling and aligning default to true in the format, so they are written only when false.
  if (texts || print.different_first || print.different_odd_even || !print.hf_scale_with_doc ||
      !print.hf_align_with_margins) {
    out += "<headerFooter";
    if (print.different_odd_even) out += " differentOddEven=\"1\"";
    if (print.different_first) out += " differentFirst=\"1\"";
    if (!print.hf_scale_with_doc) out += " scaleWithDoc=\"0\"";
    if (!print.hf_align_with_margins) out += " alignWithMargins=\"0\"";
    out += ">";
    const std::pair<std::string_view, const std::string*> parts[] = {
        {"oddHeader", &print.header},          {"oddFooter", &print.footer},
        {"evenHeader", &print.even_header},    {"evenFooter", &print.even_footer},
        {"firstHeader", &print.first_header},  {"firstFooter", &print.first_footer}};
    for (const auto& [name, text] : parts)
      if (!text->empty())
        out += "<" + std::string(name) + ">" + xml_escape_text(*text) + "</" + std::string(name) + ">";
    out += "</headerFooter>";
  }
  write_breaks("rowBreaks", print.row_breaks, core::kLastCol, out);
  write_breaks("colBreaks", print.col_breaks, core::kLastRow, out);
}

}  // namespace

// Merges, hyperlinks and page setup must stay in this order, which the worksheet schema
// prescribes. Writing the hyperlinks also adds to `rels`, so the relationships must be written out
// after this call.
void write_sheet_records(const model::Sheet& sheet, Relationships& rels, std::string& out) {
  write_merges(sheet, out);
  write_hyperlinks(sheet, rels, out);
  write_print(sheet.print, out);
}

}  // namespace tabulon::xlsx::detail
