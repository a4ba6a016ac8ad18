// The commands the panes send (PivotTable fields, comments, the Watch Window, the Selection pane, a
// chart's format), one builder each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sent/sent_command.hpp"

namespace tabulon::ui::sent {

/// "pageLayout.theme" of a named theme.
[[nodiscard]] SentCommand apply_theme(std::string_view name);

/// "formulas.insertFunction" of a function by name: the formula builder inserts it.
[[nodiscard]] SentCommand insert_function(const std::string& name);

/// "review.replyComment" to the thread at a cell.
[[nodiscard]] SentCommand reply_comment(std::string_view cell, const std::string& text);

/// "review.resolveComment" of the thread at a cell, resolved or open again.
[[nodiscard]] SentCommand resolve_comment(std::string_view cell, bool resolved);

/// "review.deleteComment" of the comment at a cell.
[[nodiscard]] SentCommand delete_comment(std::string_view cell);

/// "pivot.refresh" of a report by name.
[[nodiscard]] SentCommand refresh_pivot(const std::string& pivot);

/// "pivot.calculatedField" of a report by name: the form that asks for the field.
[[nodiscard]] SentCommand calculated_field(const std::string& pivot);

/// "review.showComments", the comments pane shown or hidden.
[[nodiscard]] SentCommand show_comments(bool on);

/// "chart.set" of a chart's data labels shown or hidden.
[[nodiscard]] SentCommand chart_data_labels(std::uint32_t chart, bool on);

/// "chart.set" of a chart's gridlines shown or hidden.
[[nodiscard]] SentCommand chart_gridlines(std::uint32_t chart, bool on);

/// "chart.set" of a chart's size in points; a size that is not finite is sent as null.
[[nodiscard]] SentCommand chart_size(std::uint32_t chart, float width, float height);

/// "chart.changeColors" of a named palette.
[[nodiscard]] SentCommand chart_palette(std::uint32_t chart, std::string_view palette);

/// "chart.quickLayout" of one of the six layouts.
[[nodiscard]] SentCommand chart_layout(std::uint32_t chart, int layout);

/// "object.setHidden" of a chart, picture or shape of the active sheet, by its kind and id.
[[nodiscard]] SentCommand object_hidden(std::string_view kind, std::uint32_t id, bool hidden);

/// "formulas.watchWindow" adding or removing a watched cell.
[[nodiscard]] SentCommand watch_cell(const std::string& reference, bool add);

/// "pivot.addField" of a field to an area, "pivot.removeField" from every area, "pivot.fields".
[[nodiscard]] SentCommand add_pivot_field(const std::string& pivot, const std::string& field, std::string_view area);
[[nodiscard]] SentCommand remove_pivot_field(const std::string& pivot, const std::string& field);
[[nodiscard]] SentCommand pivot_fields(const std::string& pivot);

/// "chart.set" of a chart's title as typed (empty: shown blank).
[[nodiscard]] SentCommand chart_title(std::uint32_t chart, const std::string& title);

/// "chart.set" of one of a chart's titles (`key`: "title", ...); an empty text removes it.
[[nodiscard]] SentCommand chart_title_text(std::uint32_t chart, std::string_view key, const std::string& text);

/// A row's command with its fixed parameters, for a PivotTable by name.
[[nodiscard]] SentCommand on_pivot(const RowCommand& row, const std::string& pivot);

/// A field menu's row for a PivotTable field in an area ("rows", "values", ...).
[[nodiscard]] SentCommand on_pivot_field(const RowCommand& row, std::string_view pivot, std::string_view field,
                                         std::string_view area);

/// "arrange.bringForward" or "arrange.sendBackward" of a chart, image or shape by id.
[[nodiscard]] SentCommand step_object(bool forward, std::string_view kind, std::uint32_t id);

}  // namespace tabulon::ui::sent
