// The walk of an OpenDocument spreadsheet's content: tables become sheets, and each row's
// cells are gathered while it is open and stored, within the grid and the import limits,
// when it ends.
//
//   TB_TRY(ImportedWorkbook imported, read_ods_content(content_xml));
//   imported.warnings.front();   // the data-only notice
#pragma once

#include <string_view>

#include "tabulon/xlsx/workbook_reader.hpp"

namespace tabulon::xlsx {

/// The workbook the content describes (possibly without sheets), its notices first the
/// data-only one.
[[nodiscard]] XlsxResult<ImportedWorkbook> read_ods_content(std::string_view content);

}  // namespace tabulon::xlsx
