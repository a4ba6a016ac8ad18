// The commands the grid sends (the selection, sheets and their tabs, fills, filters, outlines, the
// lines' sizes, objects and slicers on the sheet), one builder each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tabulon/core/cell_ref.hpp"
#include "sent/sent_command.hpp"

namespace tabulon::ui::sent {

/// "sheet.activate" of the sheet at a workbook position.
[[nodiscard]] SentCommand activate_sheet(std::size_t index);

/// "view.zoom" of the active sheet.
[[nodiscard]] SentCommand zoom(std::uint16_t percent);

/// "home.insertSheet": a new sheet at the end, or before the sheet at a workbook position.
[[nodiscard]] SentCommand insert_sheet(std::optional<std::size_t> before = {});

/// "home.deleteSheet" of the sheet at a workbook position.
[[nodiscard]] SentCommand delete_sheet(std::size_t sheet);

/// "sheet.rename" of the sheet at a workbook position.
[[nodiscard]] SentCommand rename_sheet(std::size_t sheet, const std::string& name);

/// "sheet.move" of a sheet to a workbook position; `copy` leaves the original where it is.
[[nodiscard]] SentCommand move_sheet(std::size_t sheet, std::size_t to, bool copy);

/// "sheet.hide" of the sheet at a workbook position.
[[nodiscard]] SentCommand hide_sheet(std::size_t sheet);

/// "sheet.unhide" without a sheet: the engine asks which one.
[[nodiscard]] SentCommand unhide_sheet();

/// "sheet.previous" or "sheet.next".
[[nodiscard]] SentCommand step_sheet(bool forward);

/// A slicer item clicked: selected alone, or added to (taken from) the selection with `multi`.
[[nodiscard]] SentCommand toggle_slicer(std::uint32_t slicer, const std::string& item, bool multi);

/// A slicer's clear button: every item shown again.
[[nodiscard]] SentCommand clear_slicer(std::uint32_t slicer);

/// "selection.set" of one cell, given as a cell or as its A1 text.
[[nodiscard]] SentCommand select_cell(const core::CellRef& cell);
[[nodiscard]] SentCommand select_cell(const std::string& a1);

/// "selection.set" of ranges (an A1 list), with the active cell when it is to stay.
[[nodiscard]] SentCommand select_ranges(const std::string& ranges, const std::optional<core::CellRef>& active = {});

/// "selection.move" by rows and columns, extending the selection or jumping to the data's edge.
[[nodiscard]] SentCommand step_selection(std::int64_t rows, std::int64_t cols, bool extend, bool jump);

/// "edit.goTo" of a reference or name.
[[nodiscard]] SentCommand go_to(const std::string& reference);

/// "object.delete" of a chart, image or shape by id.
[[nodiscard]] SentCommand delete_object(std::string_view kind, std::uint32_t id);

/// "edit.autoFill" from the source into the target, by series or alternately when a mode is named.
[[nodiscard]] SentCommand auto_fill(const core::RangeRef& source, const core::RangeRef& target,
                                    std::optional<std::string_view> mode = {});

/// "cell.toggleCheckbox" of a cell.
[[nodiscard]] SentCommand toggle_checkbox(const core::CellRef& cell);

/// "view.freezePanes" at a cell.
[[nodiscard]] SentCommand freeze_panes_at(const core::CellRef& cell);

/// "edit.cut" of a range, and "edit.paste" at a cell.
[[nodiscard]] SentCommand cut_range(const core::RangeRef& range);
[[nodiscard]] SentCommand paste_at(const core::CellRef& cell);

/// "draw.stroke" of an ink stroke's points (x, y).
[[nodiscard]] SentCommand ink_stroke(std::span<const std::pair<double, double>> points);

/// "sheet.moveColumns" of whole columns before another.
[[nodiscard]] SentCommand move_columns(std::uint32_t first, std::uint32_t last, std::uint32_t before);

/// "home.columnWidth" or "home.rowHeight" of lines (an A1 range text) to a size.
[[nodiscard]] SentCommand line_size(bool columns, const std::string& lines, double size);

/// "home.autofitColumnWidth" or "home.autofitRowHeight" of one whole line; none: the selection.
[[nodiscard]] SentCommand autofit_line(bool columns, std::optional<std::uint32_t> line);

/// "data.showLevels" of an outline level, on rows or columns.
[[nodiscard]] SentCommand show_outline_level(bool rows, int level);

/// "data.showDetail" or "data.hideDetail" of a group of whole lines at a level.
[[nodiscard]] SentCommand outline_detail(bool show, bool rows, std::uint32_t first, std::uint32_t last, int level);

/// "data.filter" on a range: the filter is put on, or taken off.
[[nodiscard]] SentCommand toggle_filter(const core::RangeRef& range);

/// "data.filterBy" of a column (letters): the values shown, with the blanks or not.
[[nodiscard]] SentCommand filter_values(const std::string& column, std::span<const std::string> values,
                                        std::optional<bool> blanks = {});

/// "data.filterBy" of a column (letters): its filter cleared.
[[nodiscard]] SentCommand clear_filter(const std::string& column);

/// "data.sortAscending" or "data.sortDescending" by a column (letters).
[[nodiscard]] SentCommand sort_by(const std::string& column, bool ascending,
                                  const std::optional<core::RangeRef>& range = std::nullopt);

/// "edit.formatPainter" painting the picked formats onto a range of the active sheet.
[[nodiscard]] SentCommand format_paint(const core::RangeRef& target);

/// "cell.set" of a cell to an entry picked from a list.
[[nodiscard]] SentCommand pick_entry(const core::CellRef& cell, const std::string& input);

/// A chart's command without more parameters ("chart.switchRowColumn", ...).
[[nodiscard]] SentCommand on_chart(std::string_view id, std::uint32_t chart);

/// A row's command with its fixed parameters, for a chart.
[[nodiscard]] SentCommand on_chart(const RowCommand& row, std::uint32_t chart);

/// A row's command on an object of the sheet: its kind ("chart", "image", "shape") and id
/// beside the row's fixed parameters.
[[nodiscard]] SentCommand on_object(const RowCommand& row, std::string_view kind, std::uint32_t id);

/// A row's command on a slicer.
[[nodiscard]] SentCommand on_slicer(const RowCommand& row, std::uint32_t slicer);

/// "object.move" of a chart, image or shape to a new size in points; not finite: sent as null.
[[nodiscard]] SentCommand resize_object(std::string_view kind, std::uint32_t id, double width, double height);

/// "object.move" of a chart, image or shape to a cell and an offset in points within it.
[[nodiscard]] SentCommand move_object(std::string_view kind, std::uint32_t id, const core::CellRef& at, double dx,
                                      double dy);

}  // namespace tabulon::ui::sent
