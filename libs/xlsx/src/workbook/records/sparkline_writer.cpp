// Sparkline groups of a worksheet, written as its 2010 extension.

#include "workbook/sheet_writer.hpp"

#include <string>

#include "tabulon/formula/printer.hpp"
#include "tabulon/xlsx/xml.hpp"
#include "workbook/part_writers.hpp"

namespace tabulon::xlsx::detail {

// Appends to out one group per sparkline, so sparklines read from a shared group come out in
// groups of their own, each repeating kind, color and markers. Nothing is appended for a sheet
// without sparklines.
void write_sparkline_groups(const model::Sheet& sheet, std::string& out) {
  if (sheet.sparklines.empty()) return;
  out +=
      "<ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:sparklineGroups "
      "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">";
  for (const model::Sparkline& line : sheet.sparklines) {
    out += "<x14:sparklineGroup displayEmptyCellsAs=\"gap\"";
    // Line gets no type attribute, which read_sparkline_groups reads back as Line.
    if (line.kind == model::SparklineKind::Column) out += " type=\"column\"";
    if (line.kind == model::SparklineKind::WinLoss) out += " type=\"stacked\"";
    if (line.markers) out += " markers=\"1\"";
    out += "><x14:colorSeries " +
           (line.color == model::Color{} ? std::string("rgb=\"FF376092\"") : color_attrs(line.color)) + "/>";
    // The counterpart of source_text: "A1:A5" on a sheet Data goes out as "Data!A1:A5", while a
    // source that already holds a "!" is written unchanged.
    const std::string source = line.source.find('!') != std::string::npos
                                   ? line.source
                                   : formula::quote_sheet_name(sheet.name) + "!" + line.source;
    out += "<x14:sparklines><x14:sparkline><xm:f>" + xml_escape_text(source) + "</xm:f><xm:sqref>" +
           line.cell.to_a1() + "</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>";
  }
  out += "</x14:sparklineGroups></ext>";
}

}  // namespace tabulon::xlsx::detail
