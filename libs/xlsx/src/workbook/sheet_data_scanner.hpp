// A tight reading of a run of whole `row` elements (a piece of a sheet's data) straight into
// a sheet reader, without building elements: the plain markup sheet data is written in. It
// stops at anything it does not read exactly as the general XML reader does, and the run is
// then read again by that reader.
//
//   switch (scan_sheet_rows(text, reader)) { case SheetScan::Unread: /* read with parse_xml */ }
#pragma once

#include <string_view>

#include "workbook/sheet_cell_reader.hpp"

namespace tabulon::xlsx {

enum class SheetScan {
  Read,    ///< every row read into the reader
  Failed,  ///< the reader refused a row (a piece met a row outside its bands)
  Unread,  ///< markup the scan does not read: the reader holds part of the text, to be thrown away
};

/// Reads `text`, sibling `row` elements with white space between, into `reader` as the
/// general reader's rows would be read (`SheetReader::read_row`).
[[nodiscard]] SheetScan scan_sheet_rows(std::string_view text, SheetReader& reader);

}  // namespace tabulon::xlsx
