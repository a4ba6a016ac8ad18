// The commands the widgets send (colours, cell and table styles, icons, the title bar's theme
// switch), one builder each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sent/sent_command.hpp"

namespace tabulon::ui::sent {

/// "view.darkMode" without a setting: toggles it.
[[nodiscard]] SentCommand toggle_dark_mode();

/// "insert.icons" of a named icon.
[[nodiscard]] SentCommand insert_icon(std::string_view name);

/// "home.fillColor" of a colour ("#FFFF00", or "none").
[[nodiscard]] SentCommand fill_color(const std::string& color);

/// "home.fontColor" of a colour ("#C00000", or "auto").
[[nodiscard]] SentCommand font_color(const std::string& color);

/// "sheet.tabColor" of the sheet at a workbook position ("none": no colour).
[[nodiscard]] SentCommand tab_color(std::size_t sheet, const std::string& color);

/// "chart.formatSelection" of a series' colour; none: the series' automatic colour.
[[nodiscard]] SentCommand series_color(std::uint32_t chart, std::size_t series, const std::optional<std::string>& color);

/// "home.cellStyle" of a named cell style.
[[nodiscard]] SentCommand cell_style(const std::string& name);

/// A table style picked from a gallery: "table.style" of the table, "home.formatAsTable" of the
/// selection.
[[nodiscard]] SentCommand table_style(std::string_view id, const std::string& style);

}  // namespace tabulon::ui::sent
