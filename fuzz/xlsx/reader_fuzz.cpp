// The whole workbook reader on arbitrary bytes: no crash, and what it opens is a workbook the
// rest of the program can trust (sheets named uniquely, cells on the grid, warnings capped).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../core/fuzz_check.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/formula.hpp"
#include "workbook/reader_helpers.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  auto imported = xlsx::read_xlsx(std::string_view(reinterpret_cast<const char*>(data), size), {.threads = 1});
  if (!imported) {
    check(!imported.error().display().empty(), "a refusal says why");
    return 0;
  }
  const model::Workbook& wb = imported->workbook;
  check(imported->warnings.size() <= xlsx::kMaxWarnings, "warnings are capped");
  check(wb.sheet_count() >= 1, "a workbook has a sheet");
  check(wb.active_sheet < wb.sheet_count(), "the active sheet exists");
  std::vector<std::string> names;
  for (const auto& sheet : wb.sheets) {
    check(!sheet->name.empty() && sheet->name.size() <= 4 * model::kMaxSheetNameLength, "sheet names are legal");
    for (const std::string& earlier : names)
      check(!core::eq_ignore_ascii_case(earlier, sheet->name), "sheet names are unique");
    names.push_back(sheet->name);
    for (const auto entry : sheet->cells.iter())
      check(entry.row < core::kMaxRows && entry.col < core::kMaxCols && !entry.cell.is_blank(),
            "stored cells are on the grid and not blank");
  }
  for (const auto& name : wb.names) check(!name.scope || *name.scope < wb.sheet_count(), "name scopes exist");
  // Sheets cut into pieces on several threads while inflated read as one pass reads them.
  auto cut = xlsx::read_xlsx(std::string_view(reinterpret_cast<const char*>(data), size),
                             xlsx::ReadOptions{.piece_bytes = 1, .threads = 3, .stream_bytes = 0});
  check(cut.has_value() && cut->warnings == imported->warnings && cut->workbook.sheet_count() == wb.sheet_count(),
        "pieces read as one pass");
  for (std::size_t i = 0; i < wb.sheet_count(); ++i)
    for (const auto entry : wb.sheets[i]->cells.iter()) {
      const auto other = cut->workbook.sheets[i]->cells.get(entry.row, entry.col);
      check(other && other->value == entry.cell.value && (other->formula == nullptr) == (entry.cell.formula == nullptr) &&
                (!other->formula || other->formula->text == entry.cell.formula->text),
            "pieces give each cell one pass gives");
    }
  return 0;
}
