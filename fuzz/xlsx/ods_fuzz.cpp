// The OpenDocument reader on arbitrary bytes: no crash, and what it opens stays on the grid
// and within the import limits, the data-only notice first.
#include <cstdint>
#include <string_view>

#include "../core/fuzz_check.hpp"
#include "tabulon/xlsx/ods_reader.hpp"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)xlsx::package_is_ods(bytes);
  auto imported = xlsx::read_ods(bytes);
  if (!imported) return 0;
  const model::Workbook& wb = imported->workbook;
  check(imported->warnings.front().starts_with("ODS data-only import"), "the data-only notice comes first");
  check(wb.sheet_count() >= 1 && wb.sheet_count() <= 1024, "one to 1,024 sheets");
  std::size_t cells = 0, merges = 0;
  for (const auto& sheet : wb.sheets) {
    check(model::validate_sheet_name(wb, sheet->name, &sheet - wb.sheets.data()).has_value(), "sheet names are valid");
    for (const auto entry : sheet->cells.iter()) {
      check(entry.row < 1'048'576 && entry.col < 16'384 && !entry.cell.formula, "values only, on the grid");
      ++cells;
    }
    for (const auto& merge : sheet->merges) {
      check(merge.end.row < 1'048'576 && merge.end.col < 16'384, "merged ranges on the grid");
      ++merges;
    }
  }
  check(cells + merges <= 67'108'864, "within the import limit");
  return 0;
}
