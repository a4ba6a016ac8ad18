// Opens a workbook package (.xlsx, .xlsm, templates) as a model workbook and the list of
// what could not be imported.
//
//   auto imported = read_xlsx(bytes);                 // XlsxResult<ImportedWorkbook>
//   if (!imported) show(imported.error().display());
//   for (const auto& w : imported->warnings) note(w);
#pragma once

#include <cstddef>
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
  /// The read inflated and freed tens of megabytes on its threads, whose heaps keep what was
  /// freed: worth handing back (`core::trim_heaps_aside`) once the step after the read, which
  /// may take that memory again, is done.
  bool trim_heaps = false;
};

/// How the rows of large sheets are read. Whatever the settings, the workbook read is the
/// same: a piece whose rows depend on another in a way the joining cannot settle (an array
/// reaching into it) sends the sheet back to one pass.
struct ReadOptions {
  /// Sheets whose XML has at least this many bytes are read in pieces cut at row bands.
  std::size_t piece_bytes = std::size_t{2} << 20;
  /// Threads reading at once (the shared strings, sheets and pieces of sheets, the caller
  /// among them): 0 for `core::work_threads()` (at most 16); 1 for one pass.
  unsigned threads = 0;
  /// Sheet and shared-strings parts declaring at least this many bytes are read while they
  /// are inflated, never held whole; smaller ones inflate whole, which is faster.
  std::size_t stream_bytes = std::size_t{64} << 20;
};

/// Reads the whole package. Damaged or missing secondary parts become warnings; only a
/// package without a workbook, or one past a size limit, is an error.
[[nodiscard]] XlsxResult<ImportedWorkbook> read_xlsx(std::string_view bytes, const ReadOptions& options = {});

}  // namespace tabulon::xlsx
