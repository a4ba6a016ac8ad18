// The worksheet part writer and its cell data, used by the workbook writer.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/xlsx/package_writer.hpp"

namespace tabulon::xlsx::detail {

/// Most positions of one spill area visited when its spilled cells are gathered.
inline constexpr std::size_t kMaxSpillPositions = 1'000'000;

/// Cells written that the store does not hold: table header names and spilled values.
struct PreparedCells {
  std::map<core::CellRef, std::string> header_names;
  std::map<core::CellRef, core::Value> spilled;
};

[[nodiscard]] PreparedCells prepare_sheet_cells(const model::Workbook& workbook,
                                                const model::Sheet& sheet,
                                                PackageWriter& package);

/// Appends the `sheetData` element.
void write_sheet_data(const model::Workbook& workbook, std::size_t sheet_index,
                      const PreparedCells& prepared, PackageWriter& package, std::string& out);

/// Row heights: pixels to points, two decimals.
[[nodiscard]] double points_from_pixels(double pixels);
/// Column widths: pixels to characters of a 7-pixel digit.
[[nodiscard]] double width_from_pixels(float pixels);

/// The worksheet part text; dependent parts and relationships go into `package` and `rels`.
[[nodiscard]] std::string write_sheet_part(const model::Workbook& workbook,
                                           std::size_t sheet_index, bool is_active,
                                           PackageWriter& package, Relationships& rels);

}  // namespace tabulon::xlsx::detail
