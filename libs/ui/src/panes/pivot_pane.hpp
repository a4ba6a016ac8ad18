// The PivotTable Fields pane: shown while the active cell lies in a placed report, it lists the
// report's source fields with check boxes, the four areas with their entries (each opening the
// field menu) and the report's tools. It reads "pivot.fields" and changes the report only
// through pivot commands.
//
//   const model::PivotTable* report = pivot_report_at(sheet, doc.selection.active);
//   pivot_fields_list(app, fields, report->name);       // inside the panel
//   for (const MenuItem* item : pivot_pane::field_menu_items("rows", false)) …
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/sheet.hpp"
#include "widgets/popup_bodies.hpp"

namespace tabulon::ui {

class App;

/// The entry an area box shows for the group of value fields; never a source field.
inline constexpr std::string_view kValuesEntry = "\u03A3 Values";

/// The first of the sheet's reports whose placed range holds the cell, edges included.
[[nodiscard]] const model::PivotTable* pivot_report_at(const model::Sheet& sheet, core::CellRef cell);
/// What an area box shows from a "pivot.fields" answer: the area's entries, with "Σ Values"
/// where the value fields sit when there are two or more of them.
[[nodiscard]] std::vector<std::string> pivot_area_entries(const engine::JsonValue& fields, std::string_view area);
/// The area a field goes to when ticked: Values for a numeric one, Rows for text and dates.
[[nodiscard]] std::string_view pivot_new_field_area(const engine::JsonValue& field);
/// The pane's content for the report named `pivot` and its "pivot.fields" answer.
void pivot_fields_list(App& app, const engine::JsonValue& fields, const std::string& pivot);

namespace pivot_pane {

/// The field menu's items for an entry of `area`, separators included: the moves, then the
/// sort and group items (Rows, Columns, Filters) or the summary and show-as items (Values),
/// then Remove Field. "Σ Values" offers only its move between Rows and Columns.
[[nodiscard]] std::vector<const MenuItem*> field_menu_items(std::string_view area, bool values_entry);
/// Draws the menu's items; a click dispatches its command.
void field_menu(App& app, std::string_view pivot, std::string_view field, std::string_view area, bool values_entry);

/// Every item table of the menu, for the rows' walk.
[[nodiscard]] std::span<const MenuItem> move_entries() noexcept;
[[nodiscard]] std::span<const MenuItem> axis_entries() noexcept;
[[nodiscard]] std::span<const MenuItem> value_entries() noexcept;
[[nodiscard]] std::span<const MenuItem> remove_entries() noexcept;
/// The tools row's Report Layout choices.
[[nodiscard]] std::span<const MenuItem> layout_entries() noexcept;

}  // namespace pivot_pane
}  // namespace tabulon::ui
