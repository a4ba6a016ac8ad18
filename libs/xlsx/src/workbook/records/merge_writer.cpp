// Merged ranges of a worksheet.

#include "workbook/sheet_writer.hpp"

#include <string>

namespace tabulon::xlsx::detail {

void write_merges(const model::Sheet& sheet, std::string& out) {
  std::string cells;
  std::size_t n = 0;
  for (const core::RangeRef& range : sheet.merges) {
    if (range.normalized().cell_count() < 2) continue;
    cells += "<mergeCell ref=\"" + range.normalized().to_a1() + "\"/>";
    ++n;
  }
  if (n != 0) out += "<mergeCells count=\"" + std::to_string(n) + "\">" + cells + "</mergeCells>";
}

}  // namespace tabulon::xlsx::detail
