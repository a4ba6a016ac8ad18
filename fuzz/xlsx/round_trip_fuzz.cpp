// Whatever the reader opens, the writer saves, the same save repeats byte for byte, and the
// saved package opens again with the same sheets and cells in their places.
#include <cstdint>
#include <string>
#include <string_view>

#include "../core/fuzz_check.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  auto first = xlsx::read_xlsx(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!first) return 0;
  auto saved = xlsx::write_xlsx(first->workbook, xlsx::XlsxVariant::Xlsx);
  check(saved.has_value(), "a workbook the reader made can be saved");
  auto again = xlsx::write_xlsx(first->workbook, xlsx::XlsxVariant::Xlsx);
  check(again && again->bytes == saved->bytes, "a save repeats byte for byte");
  auto second = xlsx::read_xlsx(saved->bytes);
  check(second.has_value(), "a saved package opens");
  const model::Workbook& a = first->workbook;
  const model::Workbook& b = second->workbook;
  check(a.sheet_count() == b.sheet_count(), "the sheets come back");
  for (std::size_t i = 0; i < a.sheet_count(); ++i) {
    check(a.sheet(i)->name == b.sheet(i)->name, "sheet names come back");
    check(a.sheet(i)->cells.size() == b.sheet(i)->cells.size(), "the cells come back");
    check(a.sheet(i)->charts.size() == b.sheet(i)->charts.size(), "the charts come back");
    for (const model::CellEntry& entry : a.sheet(i)->cells.iter())
      check(b.sheet(i)->cells.get(entry.row, entry.col).has_value(), "each cell comes back in its place");
  }
  return 0;
}
