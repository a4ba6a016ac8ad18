// Saving a workbook as a workbook package: the bytes and what the save had to leave out.
//
//   auto saved = write_xlsx(workbook, xlsx_variant_from_path(path));
//   if (!saved) return saved.error();              // e.g. a sheet name a package forbids
//   for (const auto& note : saved->warnings) show(note);
//   auto pieces = write_xlsx_pieces(workbook, variant);   // the same bytes, never joined
#pragma once

#include <string>
#include <vector>

#include "tabulon/model/workbook.hpp"
#include "tabulon/xlsx/error.hpp"
#include "tabulon/xlsx/file_kind.hpp"

namespace tabulon::xlsx {

/// A finished save.
struct SaveResult {
  std::string bytes;
  /// One sentence per thing the package could not carry (a macro project in a package
  /// without macros, parts of the workbook this writer does not write yet).
  std::vector<std::string> warnings;
};

/// The package of a workbook; the same workbook and variant always give the same bytes.
/// Fails with a Spreadsheet error, before building anything, when a sheet name cannot be
/// stored; with a Zip or TooLarge error when the archive cannot be made.
[[nodiscard]] XlsxResult<SaveResult> write_xlsx(const model::Workbook& workbook,
                                                XlsxVariant variant);

/// A finished save in pieces to be written one after another, so that a large package is
/// never copied whole: joined, they are the bytes of `write_xlsx`.
struct SavedPieces {
  std::vector<std::string> pieces;
  std::vector<std::string> warnings;
};

/// `write_xlsx` in pieces.
[[nodiscard]] XlsxResult<SavedPieces> write_xlsx_pieces(const model::Workbook& workbook,
                                                        XlsxVariant variant);

}  // namespace tabulon::xlsx
