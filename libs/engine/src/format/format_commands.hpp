// The format module: the Home tab's formatting commands (fonts, fills, alignment, flags,
// named cell styles, Format Cells, number formats, borders, row and column sizes, hiding and
// merging), its command table and the handlers its rows point to.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

/// The format module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> format_command_table();

namespace format {

// Flags: {"on": state}.
EngineResult<JsonValue> run_bold(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_italic(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_strikethrough(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_superscript(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_subscript(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_wrap_text(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_shrink_to_fit(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_lock_cell(Engine& engine, const JsonValue& params);

// Font and fill.
EngineResult<JsonValue> run_underline(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_double_underline(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_font_name(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_font_size(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_increase_font_size(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_decrease_font_size(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_font_color(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_fill_color(Engine& engine, const JsonValue& params);

// Alignment, indent and orientation.
EngineResult<JsonValue> run_align_left(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_align_center(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_align_right(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_justify(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_align_top(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_align_middle(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_align_bottom(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_increase_indent(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_decrease_indent(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_orientation(Engine& engine, const JsonValue& params);

// Whole styles.
EngineResult<JsonValue> run_format_cells(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_cell_style(Engine& engine, const JsonValue& params);

// Number formats.
EngineResult<JsonValue> run_number_format(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_accounting(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_percent(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_comma(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_increase_decimal(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_decrease_decimal(Engine& engine, const JsonValue& params);

// Borders.
EngineResult<JsonValue> run_borders(Engine& engine, const JsonValue& params);

// Merging.
EngineResult<JsonValue> run_merge_center(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_merge_across(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_merge_cells(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_unmerge_cells(Engine& engine, const JsonValue& params);

// Rows and columns: sizes, autofit, hiding.
EngineResult<JsonValue> run_row_height(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_column_width(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_default_width(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_autofit_row_height(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_autofit_column_width(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_hide_rows(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_hide_columns(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_unhide_rows(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> run_unhide_columns(Engine& engine, const JsonValue& params);

}  // namespace format

}  // namespace tabulon::engine
