// What a slicer of a PivotTable needs of the pivot module, which the slicer module may not
// include: the items of a source field, and filtering the field and placing the report again.
// The module list fills it in from the pivot module.
//
//   const PivotSlicerService& pivots = pivot_slicer_service();
//   if (pivots.items != nullptr) items = pivots.items(workbook, sheet, "PivotTable1", "Region");
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

struct PivotSlicerService {
  /// The labels of the source field `field` of the PivotTable named `pivot` on the sheet;
  /// empty when the PivotTable, its source or the field is gone.
  std::vector<std::string> (*items)(const model::Workbook& workbook, std::size_t sheet, std::string_view pivot,
                                    std::string_view field) = nullptr;
  /// The source field a name gives (as the source spells it), or none.
  std::optional<std::string> (*field_name)(const model::Workbook& workbook, std::size_t sheet,
                                           const model::PivotTable& pivot, std::string_view field) = nullptr;
  /// Shows only the selected items of the field (every item without a selection) and places
  /// the report of PivotTable `pivot` of the sheet again; the refusal's message otherwise.
  std::optional<std::string> (*filter)(model::Workbook& workbook, std::size_t sheet, std::size_t pivot,
                                       std::string_view field,
                                       const std::optional<std::vector<std::string>>& selected) = nullptr;
};

/// The one service; empty until the module list fills it in.
[[nodiscard]] PivotSlicerService& pivot_slicer_service();

}  // namespace tabulon::engine
