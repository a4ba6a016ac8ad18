// Opens a legacy 97-2003 workbook (.xls: BIFF8 records in a compound file) as a model
// workbook with its values, formulas, number formats, merges, widths, heights and names.
//
//   if (cfb_has_workbook_stream(bytes)) auto imported = read_xls(bytes);   // XlsxResult<ImportedWorkbook>
//   if (!imported) show(imported.error().display());
//   for (const auto& w : imported->warnings) note(w);      // the summary comes first
#pragma once

#include <string_view>

#include "tabulon/xlsx/workbook_reader.hpp"

namespace tabulon::xlsx {

/// Reads the whole workbook; older and encrypted files are refused with what to do.
[[nodiscard]] XlsxResult<ImportedWorkbook> read_xls(std::string_view bytes);

/// Whether the bytes open as a compound file holding a "Workbook" or "Book" stream.
[[nodiscard]] bool cfb_has_workbook_stream(std::string_view bytes);

}  // namespace tabulon::xlsx
