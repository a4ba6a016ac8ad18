// Hyperlinks of a worksheet: cell links to places in the workbook or outside it.

#include "workbook/records/sheet_records.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::xlsx {

// The cap counts the hyperlink cells of the whole sheet: a file that splits its links over
// many `hyperlinks` elements gets no more than one that keeps them in one.
void read_hyperlinks(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                     SheetRecordState& state) {
  for (const XmlElement& h : el.children) {
    if (h.name != "hyperlink") continue;
    if (state.hyperlinks_capped) return;
    auto ref = h.attr_raw("ref");
    auto parsed = ref ? core::RangeRef::parse_a1(*ref) : std::nullopt;
    if (!parsed) continue;
    const core::RangeRef range = parsed->normalized();
    std::string target;
    if (auto id = h.attr_raw("id"))
      for (const Relationship& rel : state.rels)
        if (rel.id == *id) {
          target = rel.target;
          break;
        }
    const bool external = !target.empty();
    if (auto location = h.attr_raw("location"); location && !location->empty()) {
      if (external) {
        target += "#" + std::string(*location);
      } else {
        std::string_view rest = *location;
        while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
        target = std::string(rest);
      }
    }
    if (target.empty()) continue;
    model::Hyperlink link{target, std::nullopt, external};
    if (auto tip = h.attr_raw("tooltip")) link.tooltip = std::string(*tip);
    for (std::uint32_t r = range.start.row; r <= range.end.row; ++r)
      for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
        if (state.hyperlink_cells >= kMaxHyperlinkCells) {
          ctx.warn("sheet \"" + sheet.name + "\": hyperlinks past the first " +
                   std::to_string(kMaxHyperlinkCells) + " cells were dropped");
          state.hyperlinks_capped = true;
          return;
        }
        ++state.hyperlink_cells;
        sheet.hyperlinks[{r, c}] = link;
      }
  }
}

}  // namespace tabulon::xlsx
