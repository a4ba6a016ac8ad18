// The legacy-workbook reader on arbitrary bytes: no crash, and what it opens is a workbook the
// rest of the program can trust (a sheet at least, cells on the grid, the summary first).
#include <cstdint>
#include <string_view>

#include "../core/fuzz_check.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/xls_reader.hpp"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)xlsx::cfb_has_workbook_stream(bytes);
  auto imported = xlsx::read_xls(bytes);
  if (!imported) {
    check(imported.error().message.starts_with("XLS: "), "a refusal names the format");
    return 0;
  }
  const model::Workbook& wb = imported->workbook;
  check(!imported->warnings.empty() && imported->warnings.size() <= 1001, "the summary leads at most 1,000 warnings");
  check(wb.sheet_count() >= 1 && wb.active_sheet < wb.sheet_count(), "a workbook has a sheet and shows one");
  for (const auto& sheet : wb.sheets) {
    for (const auto entry : sheet->cells.iter()) {
      check(entry.row < 65'536 && entry.col < 256 && !entry.cell.is_blank(), "stored cells are on the legacy grid");
      if (entry.cell.formula) check(entry.cell.formula->cached != nullptr, "every formula taken over parses");
    }
  }
  for (const auto& name : wb.names) check(!name.scope || *name.scope < wb.sheet_count(), "name scopes exist");
  return 0;
}
