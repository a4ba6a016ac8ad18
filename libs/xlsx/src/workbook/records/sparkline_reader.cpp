// Sparkline groups of a worksheet (a 2010 extension).

#include "workbook/records/sheet_records.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/printer.hpp"
#include "workbook/styles_reader.hpp"

namespace tabulon::xlsx {

namespace {

// A package names the sheet of every sparkline source; one on the sparkline's own sheet reads
// back as the plain range the sparkline was made with.
std::string source_text(std::string_view f, const model::Sheet& sheet) {
  // Trimmed first, since the prefix test below starts at the first character.
  f = core::trim_white_space(f);
  const std::string prefix = formula::quote_sheet_name(sheet.name) + "!";
  // With a prefix of "Data!", "Data!A1:A5" becomes "A1:A5", in whatever ASCII case the name is
  // written. The size test leaves a bare "Data!" alone, and a second "!" keeps the whole text, as
  // in "Data!A1:Data!A5", where cutting one name would leave the other.
  if (f.size() > prefix.size() && core::starts_with_ignore_ascii_case(f, prefix) &&
      f.find('!', prefix.size()) == std::string_view::npos)
    f.remove_prefix(prefix.size());
  return std::string(f);
}

}  // namespace

void read_sparkline_groups(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet) {
  for (const XmlElement& group : el.children) {
    if (group.name != "sparklineGroup") continue;
    const auto type = group.attr_raw("type");
    // A missing or unknown type reads as Line; "stacked" is the file's word for WinLoss.
    const model::SparklineKind kind = type == std::optional<std::string_view>("stacked")  ? model::SparklineKind::WinLoss
                                      : type == std::optional<std::string_view>("column") ? model::SparklineKind::Column
                                                                                          : model::SparklineKind::Line;
    // Color, kind and markers belong to the group and are copied into each of its sparklines, as
    // the model keeps no groups. Without a colorSeries the color stays default-constructed, which
    // write_sparkline_groups tests for.
    model::Color color;
    if (const XmlElement* series = group.child("colorSeries")) color = read_color(*series, ctx.palette);
    const bool markers = is_true(group, "markers");
    const XmlElement* list = group.child("sparklines");
    if (list == nullptr) continue;
    for (const XmlElement& line : list->children) {
      if (line.name != "sparkline") continue;
      const XmlElement* sqref = line.child("sqref");
      if (sqref == nullptr) continue;
      auto at = core::parse_cell_prefix(core::trim_white_space(sqref->text));
      // The text must be one cell and nothing more: anything left after it drops the sparkline.
      if (!at || !at->rest.empty()) continue;
      const XmlElement* f = line.child("f");
      sheet.sparklines.push_back({{at->row, at->col},
                                  f != nullptr ? source_text(f->text, sheet) : std::string(),
                                  kind, color, markers});
    }
  }
}

}  // namespace tabulon::xlsx
