// Sparkline groups of a worksheet (a 2010 extension).

#include "workbook/records/sheet_records.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "tabulon/core/unicode.hpp"
#include "workbook/styles_reader.hpp"

namespace tabulon::xlsx {

void read_sparkline_groups(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet) {
  for (const XmlElement& group : el.children) {
    if (group.name != "sparklineGroup") continue;
    const auto type = group.attr_raw("type");
    const model::SparklineKind kind = type == std::optional<std::string_view>("stacked")  ? model::SparklineKind::WinLoss
                                      : type == std::optional<std::string_view>("column") ? model::SparklineKind::Column
                                                                                          : model::SparklineKind::Line;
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
      if (!at || !at->rest.empty()) continue;
      const XmlElement* f = line.child("f");
      sheet.sparklines.push_back({{at->row, at->col},
                                  f != nullptr ? std::string(core::trim_white_space(f->text)) : std::string(),
                                  kind, color, markers});
    }
  }
}

}  // namespace tabulon::xlsx
