// Opens a binary workbook (.xlsb) as a model workbook holding its sheets' values and merged
// ranges; formulas keep only their saved results. The format is read, never written.
//
//   if (package_is_xlsb(bytes)) auto imported = read_xlsb(bytes);   // XlsxResult<ImportedWorkbook>
//   if (!imported) show(imported.error().display());
//   for (const auto& w : imported->warnings) note(w);              // the data-only notice first
#pragma once

#include <string_view>

#include "tabulon/xlsx/workbook_reader.hpp"

namespace tabulon::xlsx {

/// Reads the whole workbook; any structural fault or limit ends it with one error.
[[nodiscard]] XlsxResult<ImportedWorkbook> read_xlsb(std::string_view bytes);

/// Whether the bytes are a package whose one main document is a binary workbook part.
/// Never fails.
[[nodiscard]] bool package_is_xlsb(std::string_view bytes);

}  // namespace tabulon::xlsx
