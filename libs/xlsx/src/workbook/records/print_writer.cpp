// Print settings of a worksheet: options, margins, page setup, header and footer, breaks.

#include "workbook/sheet_writer.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/xlsx/xml.hpp"
#include "workbook/lookup_tables.hpp"

namespace tabulon::xlsx::detail {

namespace {

// Shared by row and column breaks; `max` is the last index on the other axis, so that a break
// spans the whole sheet.
void write_breaks(std::string_view name, const std::vector<std::uint32_t>& breaks,
                  std::uint32_t max, std::string& out) {
  // The items are built apart from `out` because the counts belong in the opening tag and are
  // known only after the loop.
  std::string items;
  std::size_t n = 0;
  for (std::uint32_t at : breaks) {
    // Position 0 has nothing before it to break from. It is left out of the count too: {0, 5, 9}
    // gives two items and a count of 2.
    if (at == 0) continue;
    items += "<brk id=\"" + std::to_string(at) + "\" max=\"" + std::to_string(max) + "\" man=\"1\"/>";
    ++n;
  }
  // With no usable break the element is left out altogether instead of being written empty.
  if (n == 0) return;
  // One number serves both attributes because each item is written as manual.
  const std::string count = std::to_string(n);
  out += "<" + std::string(name) + " count=\"" + count + "\" manualBreakCount=\"" + count + "\">" +
         items + "</" + std::string(name) + ">";
}

}  // namespace

// Writes nothing when all four options are off, and otherwise only those that are on.
void write_print_options(const model::PrintSettings& print, std::string& out) {
  if (print.gridlines || print.headings || print.center_h || print.center_v) {
    out += "<printOptions";
    if (print.center_h) out += " horizontalCentered=\"1\"";
    if (print.center_v) out += " verticalCentered=\"1\"";
    if (print.headings) out += " headings=\"1\"";
    if (print.gridlines) out += " gridLines=\"1\"";
    out += "/>";
  }
}

void write_page_margins(const model::PrintSettings& print, std::string& out) {
  // Same order as the names in read_margins, since both index print.margins by position.
  static constexpr std::string_view kMargins[] = {"left", "right", "top", "bottom", "header", "footer"};
  out += "<pageMargins";
  for (std::size_t i = 0; i < std::size(kMargins); ++i) {
    // The shortest digits that read back as the stored float: 0.7, not 0.699999988079071.
    char digits[32];
    // to_chars picks its shortest form by the argument's type, so it must be given the float
    // itself. Widened to double first, 0.7 would yield the long digits.
    const auto written = std::to_chars(digits, digits + sizeof digits, print.margins[i]);
    double margin = 0.0;
    std::from_chars(digits, written.ptr, margin);
    out += " " + std::string(kMargins[i]) + "=\"" + xml_number(margin) + "\"";
  }
  out += "/>";
}

// The element and its orientation are always written; the other attributes appear only when they
// carry something beyond the default.
void write_page_setup(const model::PrintSettings& print, const std::optional<std::string>& printer_settings_id,
                      std::string& out) {
  out += "<pageSetup";
  // Code 1 is what a missing paperSize stands for, so it is not written. A paper name without a
  // code is left out as well.
  if (auto code = paper_size_code(print.paper); code && *code != 1)
    out += " paperSize=\"" + std::to_string(*code) + "\"";
  // 100 is the default and is omitted, as is a scale outside 10 to 400, the range the reader
  // clamps to.
  if (print.scale != 100 && print.scale >= 10 && print.scale <= 400)
    out += " scale=\"" + std::to_string(print.scale) + "\"";
  // A count is written where the file stated it or where it differs from the 1 a missing
  // count reads as; the counts in force win over the stated ones.
  const auto fit_count = [&](std::string_view name, std::optional<std::uint16_t> stated,
                             std::optional<std::uint16_t> in_force) {
    // With nothing stated and fit_to at {1, 0}, the width is omitted and the height is written as
    // 0. With 3 stated and 2 in force, 2 is written. With 3 stated and no fit_to, 3 is written, so
    // a count survives while fitting is off.
    const std::optional<std::uint16_t> count = in_force && (stated || *in_force != 1) ? in_force : stated;
    if (count) out += " " + std::string(name) + "=\"" + std::to_string(*count) + "\"";
  };
  fit_count("fitToWidth", print.fit_width,
            print.fit_to ? std::optional<std::uint16_t>(print.fit_to->first) : std::nullopt);
  fit_count("fitToHeight", print.fit_height,
            print.fit_to ? std::optional<std::uint16_t>(print.fit_to->second) : std::nullopt);
  out += print.orientation == model::Orientation::Landscape ? " orientation=\"landscape\""
                                                            : " orientation=\"portrait\"";
  // The r prefix has to be declared on an enclosing element for this attribute to be valid XML.
  if (printer_settings_id) out += " r:id=\"" + xml_escape_attr(*printer_settings_id) + "\"";
  out += "/>";
}

void write_header_footer(const model::PrintSettings& print, std::string& out) {
  // Any of the six texts is enough to need the element, even when its different_first or
  // different_odd_even flag is off, so that unused texts are kept.
  const bool texts = !print.header.empty() || !print.footer.empty() || !print.even_header.empty() ||
                     !print.even_footer.empty() || !print.first_header.empty() ||
                     !print.first_footer.empty();
  // Scaling and alignment count here when they are false, because true is their default and needs
  // no attribute.
  if (texts || print.different_first || print.different_odd_even || !print.hf_scale_with_doc ||
      !print.hf_align_with_margins) {
    out += "<headerFooter";
    if (print.different_odd_even) out += " differentOddEven=\"1\"";
    if (print.different_first) out += " differentFirst=\"1\"";
    if (!print.hf_scale_with_doc) out += " scaleWithDoc=\"0\"";
    if (!print.hf_align_with_margins) out += " alignWithMargins=\"0\"";
    out += ">";
    // The children have a fixed sequence in the schema: odd, even, first, each header before its
    // footer. Keep this order when editing the list.
    const std::pair<std::string_view, const std::string*> parts[] = {
        {"oddHeader", &print.header},          {"oddFooter", &print.footer},
        {"evenHeader", &print.even_header},    {"evenFooter", &print.even_footer},
        {"firstHeader", &print.first_header},  {"firstFooter", &print.first_footer}};
    for (const auto& [name, text] : parts)
      if (!text->empty())
        out += "<" + std::string(name) + ">" + xml_escape_text(*text) + "</" + std::string(name) + ">";
    out += "</headerFooter>";
  }
}

void write_row_breaks(const model::PrintSettings& print, std::string& out) {
  // A row break runs across the columns, so its extent is the last column.
  write_breaks("rowBreaks", print.row_breaks, core::kLastCol, out);
}

void write_col_breaks(const model::PrintSettings& print, std::string& out) {
  // A column break runs down the rows, so its extent is the last row.
  write_breaks("colBreaks", print.col_breaks, core::kLastRow, out);
}

}  // namespace tabulon::xlsx::detail
