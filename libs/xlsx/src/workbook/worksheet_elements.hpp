// The child elements of a worksheet part in the order a worksheet holds them, each with what
// reads it into the sheet, what writes it from the sheet, and whether it is kept as read where
// the sheet holds nothing of it. The order is written here once: the sheet writer walks the
// table, the sheet reader finds each element's reader in it, and the kept-content gathering
// asks it which elements to keep.
//
//   for (const WorksheetElement& element : worksheet_elements()) ...
//   if (const WorksheetElement* element = find_worksheet_element(el.name); element && element->read) ...
//   if (is_kept_worksheet_element("controls")) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/read_context.hpp"
#include "workbook/records/sheet_records.hpp"
#include "workbook/sheet_writer.hpp"

namespace tabulon::xlsx {

/// What the element readers of one worksheet share.
struct WorksheetReading {
  WorkbookReadContext& ctx;
  model::Sheet& sheet;
  SheetRecordState& records;
  std::vector<std::string> drawings;  ///< drawing parts named, read once the row heights are in place
};

/// What the element writers of one worksheet share.
struct WorksheetWriting {
  const model::Workbook& workbook;
  std::size_t sheet_index;
  const model::Sheet& sheet;
  bool is_active;
  const detail::PreparedCells& prepared;
  PackageWriter& package;
  Relationships& rels;  ///< the worksheet's
  std::vector<std::uint32_t> priorities;  ///< the sheet's `cond_format_priorities`
  std::string& out;
  std::optional<KeptPartsContext> kept_parts;  ///< through `kept()`
  EntryDeflater* stream = nullptr;  ///< takes the cell data from `out` as it is made

  /// The sheet's kept parts and relationships, written when an element first needs them, so
  /// the kept relationships take the ids after those of every element written before.
  const KeptPartsContext& kept();
};

/// Reads the element into the sheet; fails only on a size limit.
using ReadWorksheetElement = XlsxStatus (*)(const XmlElement& el, WorksheetReading& reading);
/// Appends the element, or nothing when the sheet holds nothing of it.
using WriteWorksheetElement = void (*)(WorksheetWriting& writing);

struct WorksheetElement {
  std::string_view name;
  ReadWorksheetElement read = nullptr;    ///< null: nothing of it is read into the sheet
  WriteWorksheetElement write = nullptr;  ///< null: the sheet never writes it
  /// Kept as read, byte for byte, and written back at its place; the sheet holds nothing of it.
  bool kept = false;
};

/// Every child element of a worksheet, in the order a worksheet holds them.
[[nodiscard]] std::span<const WorksheetElement> worksheet_elements();
/// The element of that (local) name, or null for one a worksheet does not hold.
[[nodiscard]] const WorksheetElement* find_worksheet_element(std::string_view name);
/// Whether the element of that name is kept as read.
[[nodiscard]] bool is_kept_worksheet_element(std::string_view name);

}  // namespace tabulon::xlsx
