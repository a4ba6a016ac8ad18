// The Format as Table and Cell Styles galleries: grids of clickable previews, each sending its
// style's name and closing the drop-down.
//
//   if (ImGui::BeginPopup("tables")) { table_style_gallery(app, "home.formatAsTable"); ImGui::EndPopup(); }
#pragma once

#include <string>
#include <string_view>

#include "tabulon/model/style.hpp"

namespace tabulon::model {
struct Workbook;
}

namespace tabulon::ui {

class App;

/// Swatches a gallery row holds before the next row begins.
inline constexpr int kTableStylesPerRow = 7;
inline constexpr int kCellStylesPerRow = 6;

/// The table-style gallery: the Light, Medium and Dark sections (21, 28 and 11 styles); a click
/// runs `command` with {"style": name}.
void table_style_gallery(App& app, std::string_view command);
/// The cell-style gallery over the workbook's cell style names; a click runs "home.cellStyle".
void cell_style_gallery(App& app);
/// How a cell style's swatch looks: the named style, or the default look for a name unknown.
[[nodiscard]] model::Style cell_style_swatch_look(const model::Workbook* workbook, std::string_view name);
/// The size a cell style's name is drawn at: its font's, kept between 10 and 15 points.
[[nodiscard]] float cell_style_label_size(const model::Style& style);

/// The Home tab's two gallery pop-ups.
void format_as_table_menu(App& app);
void cell_styles_menu(App& app);

}  // namespace tabulon::ui
