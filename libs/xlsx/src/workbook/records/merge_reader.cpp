// Merged ranges of a worksheet.

#include "workbook/records/sheet_records.hpp"

namespace tabulon::xlsx {

void read_merges(const XmlElement& el, model::Sheet& sheet) {
  for (const XmlElement& m : el.children) {
    if (m.name != "mergeCell") continue;
    auto ref = m.attr_raw("ref");
    if (!ref) continue;
    auto range = core::RangeRef::parse_a1(*ref);
    if (range && range->normalized().cell_count() > 1) sheet.merges.push_back(range->normalized());
  }
}

}  // namespace tabulon::xlsx
