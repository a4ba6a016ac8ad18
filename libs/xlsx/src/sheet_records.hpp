// Readers of the worksheet records that follow the cell data: merges, hyperlinks and the
// page setup. They fill one sheet under construction.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "read_context.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

/// Most hyperlink cells stored from one worksheet, over all of its `hyperlinks` elements.
inline constexpr std::uint64_t kMaxHyperlinkCells = 10'000;

/// What the record readers of one worksheet share.
struct SheetRecordState {
  std::span<const Relationship> rels;  ///< the worksheet's relationships
  const XmlElement* root = nullptr;    ///< the worksheet element (for `sheetPr` read late)
  std::uint64_t hyperlink_cells = 0;
  bool hyperlinks_capped = false;
};

/// Reads `el` when it is one of the records above; false when it is not one of them.
bool read_sheet_record(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                       SheetRecordState& state);

}  // namespace tabulon::xlsx
