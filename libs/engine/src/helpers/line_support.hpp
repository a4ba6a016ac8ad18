// What the row, column and cell commands share, and the data commands that insert rows:
// reading a line span from the parameters, the protection check of a line edit, moving a sheet's cells and
// records for a line edit, and forgetting a copy whose cells moved.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::sheet {

/// First line and number of lines.
struct LineSpan {
  std::uint32_t first = 0;
  std::uint32_t count = 1;
};

/// The span named by `text` (an A1 range; a sheet prefix is ignored) along the axis, else the
/// last rectangle of the selection (or the active cell); `count` replaces the number of
/// lines (0 counts as 1). A text that is no range fails with the axis key as subject.
[[nodiscard]] EngineResult<LineSpan> read_line_span(const Engine& engine, const std::optional<std::string>& text,
                                                    std::optional<std::uint64_t> count, bool columns);

/// Whether the sheet's protection lets the lines be inserted or deleted: the protection
/// flag, and for a deletion no locked line and no locked stored cell in the lines.
[[nodiscard]] EngineStatus check_line_edit_allowed(const model::Workbook& workbook, std::size_t sheet, bool columns,
                                                   std::uint32_t first, std::uint32_t count, bool insert);

/// The refusal of an insertion that would push nonblank cells off the sheet.
[[nodiscard]] EngineError cells_pushed_off_error();

/// Inside an edit: inserts or deletes the lines of one sheet, moving its cells and records
/// and every reference to it in the workbook. Inserted lines take the settings of the line
/// before them unless `bare`.
void shift_lines(model::Workbook& workbook, std::size_t sheet, bool columns, std::uint32_t first,
                 std::uint32_t count, bool insert, bool bare = false);

/// Inside an edit: inserts lines at several places of one sheet as one change, each place
/// (`first`, `count`) named by its line before the edit: the same as inserting at one place
/// after another from the last place up, but the cells move once and every formula is
/// rewritten once. Inserted lines take the settings of the line before them.
void insert_line_set(model::Workbook& workbook, std::size_t sheet, bool columns, std::span<const LineSpan> places);

/// The insertion of `insert_line_set` as one edit of the active document, refused as the
/// insert command refuses it (a protected sheet, nonblank cells pushed off the sheet).
EngineStatus insert_lines_at(Engine& engine, std::size_t sheet, bool columns, std::span<const LineSpan> places);

/// Inside an edit: deletes several spans of lines of one sheet, given from the last to the
/// first, as one change: the cells move once and every formula is rewritten once.
void delete_line_spans(model::Workbook& workbook, std::size_t sheet, bool columns, std::span<const LineSpan> spans);

/// What a line edit of one sheet moved: its lines from `first` to the sheet's end.
[[nodiscard]] GridChange lines_moved_from(std::size_t sheet, bool columns, std::uint32_t first);

/// Empties the clipboard when it was copied or cut from the active document.
void drop_clipboard_of_active_document(Engine& engine);

/// The number of lines along the axis: 16,384 columns or 1,048,576 rows.
[[nodiscard]] inline std::uint32_t line_count(bool columns) { return columns ? core::kMaxCols : core::kMaxRows; }

/// The axis key: "cols" or "rows".
[[nodiscard]] inline std::string_view axis_key(bool columns) { return columns ? "cols" : "rows"; }

/// "3:5" or "B:C": the whole lines first .. last in A1 form.
[[nodiscard]] std::string lines_a1(bool columns, std::uint32_t first, std::uint32_t last);

}  // namespace tabulon::engine::sheet
