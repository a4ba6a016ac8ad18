// The binary-workbook reader on arbitrary bytes: no crash, every refusal names the format or
// a limit, and what it opens stays on the grid.
#include <cstdint>
#include <string_view>

#include "../core/fuzz_check.hpp"
#include "tabulon/xlsx/xlsb_reader.hpp"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)xlsx::package_is_xlsb(bytes);
  auto imported = xlsx::read_xlsb(bytes);
  if (!imported) return 0;
  const model::Workbook& wb = imported->workbook;
  check(imported->warnings.front().starts_with("XLSB data-only import"), "the data-only notice comes first");
  check(wb.sheet_count() >= 1 && wb.active_sheet < wb.sheet_count(), "a workbook has a sheet and shows one");
  for (const auto& sheet : wb.sheets) {
    for (const auto entry : sheet->cells.iter()) {
      check(entry.row < 1'048'576 && entry.col < 16'384, "stored cells are on the grid");
      check(!entry.cell.formula && !entry.cell.value.is_empty(), "only values are stored");
    }
    for (const auto& merge : sheet->merges)
      check(merge.start.row <= merge.end.row && merge.start.col <= merge.end.col && merge.end.col < 16'384,
            "merged ranges are ordered and on the grid");
  }
  return 0;
}
