// Opens a workbook package (.xlsx, .xlsm, templates) as a model workbook and the list of
// what could not be imported.
//
//   auto imported = read_xlsx(bytes);                 // XlsxResult<ImportedWorkbook>
//   if (!imported) show(imported.error().display());
//   for (const auto& w : imported->warnings) note(w);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tabulon/model/workbook.hpp"
#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx {

/// A read workbook and its warnings (in the order they arose, at most 1,000, none twice).
struct ImportedWorkbook {
  model::Workbook workbook;
  std::vector<std::string> warnings;
};

/// Reads the whole package. Damaged or missing secondary parts become warnings; only a
/// package without a workbook, or one past a size limit, is an error.
[[nodiscard]] XlsxResult<ImportedWorkbook> read_xlsx(std::string_view bytes);

}  // namespace tabulon::xlsx
