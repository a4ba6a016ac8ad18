// Opens an OpenDocument spreadsheet (.ods) as a model workbook holding its tables' values and
// merged ranges; formulas keep only their saved results. The format is read, never written.
//
//   if (package_is_ods(bytes)) auto imported = read_ods(bytes);   // XlsxResult<ImportedWorkbook>
//   if (!imported) show(imported.error().display());
//   for (const auto& w : imported->warnings) note(w);            // the data-only notice first
#pragma once

#include <string_view>

#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

namespace tabulon::xlsx {

/// Reads the whole document; encrypted documents and anything past the limits are refused.
[[nodiscard]] XlsxResult<ImportedWorkbook> read_ods(std::string_view bytes);

}  // namespace tabulon::xlsx
