// The commands the ribbon sends (a row's command switched or completed, fonts and formats, charts,
// tables, undo steps), one builder each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sent/sent_command.hpp"

namespace tabulon::ui::sent {

/// "window.activate" of the workbook at `index`.
[[nodiscard]] SentCommand activate_window(std::size_t index);

/// "edit.undo" of the last `steps` steps at once.
[[nodiscard]] SentCommand undo_steps(std::size_t steps);

/// "home.fontSize" of a typed size; a size that is not finite is sent as null, which the
/// command refuses.
[[nodiscard]] SentCommand font_size(double size);

/// "insert.chart" of a chart type and subtype.
[[nodiscard]] SentCommand insert_chart(std::string_view type, std::string_view subtype);

/// "insert.symbol" of one character.
[[nodiscard]] SentCommand insert_symbol(const std::string& text);

/// "table.rename" of a table.
[[nodiscard]] SentCommand rename_table(const std::string& table, const std::string& name);

/// "table.convertToRange" of a table.
[[nodiscard]] SentCommand convert_table_to_range(const std::string& table);

/// "table.insertSlicer" for a table.
[[nodiscard]] SentCommand insert_table_slicer(const std::string& table);

/// "chart.set" of a chart's legend position.
[[nodiscard]] SentCommand chart_legend(std::uint32_t chart, std::string_view position);

/// "chart.set" of a chart's type and subtype.
[[nodiscard]] SentCommand chart_type(std::uint32_t chart, std::string_view type, std::string_view subtype);

/// A key-tip row's command with the fixed parameters its row builds ("HBA": All Borders).
[[nodiscard]] SentCommand keytip_entry(std::string_view id, const engine::JsonValue& fixed);

/// "ui.ribbonTab" of a tab by name.
[[nodiscard]] SentCommand ribbon_tab(const std::string& tab);

/// A row's command switched on or off, as its check box or toggle button sends it.
[[nodiscard]] SentCommand switched(const RowCommand& row, bool on);

/// A pen's row with its pen put to use or away.
[[nodiscard]] SentCommand pen_switched(const RowCommand& row, bool on);

/// A split button's row with the remembered choice its main half sends under `key`.
[[nodiscard]] SentCommand with_last_choice(const RowCommand& row, std::string_view key, const std::string& choice);

/// "edit.formatPainter", kept on until disarmed with `sticky`.
[[nodiscard]] SentCommand format_painter(bool sticky);

/// "home.fontName" of a font picked from the list.
[[nodiscard]] SentCommand font_name(const std::string& name);

/// "home.numberFormat" of a format picked from the list.
[[nodiscard]] SentCommand number_format(const std::string& format);

/// "view.zoomToSelection" for a grid of this size in points; not finite: sent as null.
[[nodiscard]] SentCommand zoom_to_selection(double width, double height);

/// A table style option ("table.headerRow", "table.bandedRows", ...) of a table, on or off.
[[nodiscard]] SentCommand table_option(std::string_view id, const std::string& table, bool on);

/// "chart.set" of a chart's type, with a subtype when one is named.
[[nodiscard]] SentCommand chart_kind(std::uint32_t chart, std::string_view type, std::string_view subtype);

}  // namespace tabulon::ui::sent
