// How a worksheet's rows are read ahead of the rest of its part: in one pass while the part is
// inflated (sheet_rows_reader.cpp), or cut into pieces that the reading threads read apart and
// that are joined as one pass would read them (sheet_pieces.cpp).
//
//   std::shared_ptr<WorksheetRows> rows = read_worksheet_rows(ctx, part, "Data", false);
//   XlsxResult<model::Sheet> sheet = finish_worksheet(ctx, part, *rows);
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/read_context.hpp"
#include "workbook/sheet_cell_reader.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

/// Most bytes of one worksheet part.
inline constexpr std::uint64_t kMaxPartBytes = 536'870'912;
/// The element the parsers hand over one by one instead of keeping in the tree.
inline constexpr std::string_view kRowElement[] = {"row"};

/// What reading a sheet part's rows gave: the rest of the part as a tree (or the fault that
/// stopped the parse), and the damage of compressed data broken part-way, before which the
/// rows read are kept.
struct SheetRead {
  XlsxResult<XmlElement> root = std::unexpected(XlsxError::xml("not read"));
  std::optional<XlsxError> zip_damage;
  bool cut_short = false;  ///< the text ended before the worksheet's end tag
};

/// A worksheet's rows, read ahead (perhaps beside other sheets) of the rest of its part.
struct WorksheetRows {
  model::Sheet sheet;
  std::optional<SheetReader> reader;
  std::optional<XlsxResult<SheetRead>> rows;
  std::vector<std::string> warnings;  ///< of the rows, when read beside other sheets
  bool own_warnings = false;
  std::exception_ptr failure;
};

/// The rows of the part read into a sheet named `name`, in pieces where that pays, else in
/// one pass; with `own_warnings` the rows' warnings are held in the result.
[[nodiscard]] std::shared_ptr<WorksheetRows> read_worksheet_rows(WorkbookReadContext& ctx, std::string_view part,
                                                                 std::string name, bool own_warnings);

/// Reads the rows of a large sheet while it is inflated: the text is cut at band starts into
/// pieces that workers read apart, then joined into the sheet as one pass would read them.
/// Nothing, with the sheet and reader untouched, when the sheet is better read in one pass:
/// it is small, or some piece found what only the whole pass settles (an array reaching past
/// it, a shared formula's master in no earlier piece, rows out of order, other markup,
/// damage), or no cut came within a bound. `counted` gets the bytes the package counted.
[[nodiscard]] std::optional<XlsxResult<SheetRead>> read_rows_in_pieces(WorkbookReadContext& ctx,
                                                                       std::string_view part, model::Sheet& sheet,
                                                                       SheetReader& whole, std::uint64_t& counted);

}  // namespace tabulon::xlsx
