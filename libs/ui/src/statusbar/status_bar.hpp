// The status bar's arithmetic, apart from its drawing so that it can be checked alone.
//
//   zoom_in_step(95);                       // 100
//   format_status_value(book, sheet, {0, 0}, 1234.0);   // "1,234" in a General cell
#pragma once

#include <optional>
#include <string>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {

/// The next step up from a zoom: the next multiple of 10, at most 400; none when not finite.
[[nodiscard]] std::optional<double> zoom_in_step(double zoom);
/// The next step down: the previous multiple of 10, at least 10; none when not finite.
[[nodiscard]] std::optional<double> zoom_out_step(double zoom);
/// Sum or Average as the number format of the cell given shows it, General as
/// "#,##0.##########" with no more than ten figures in all after the point, without a trailing
/// point.
[[nodiscard]] std::string format_status_value(const model::Workbook& book, const model::Sheet& sheet,
                                              const core::CellRef& active, double value);

}  // namespace tabulon::ui
