// The task panes, one row each: the name `app.panes.task_pane` holds while it shows, its
// title's `tr` key (shown in English, as written) and its body. The pane's frame
// (`task_pane.cpp`) draws the header with the title and the close button, then the body in a
// scrolling area; a pane opens by a dialog id whose row sets the name (`dialogs/pane_ids.cpp`).
//
//   app.panes.task_pane = "watch";                    // shown from the next frame
//   const TaskPaneRow* row = find_task_pane("watch");  // its title and body
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/engine/json.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {

class App;

struct TaskPaneRow {
  std::string_view name;
  std::string_view title;             ///< a `tr` key
  void (*body)(App& app) = nullptr;  ///< none while the pane shows only its header
};

/// Every pane.
[[nodiscard]] std::span<const TaskPaneRow> task_pane_rows() noexcept;
/// The row of a pane name; none for any other name.
[[nodiscard]] const TaskPaneRow* find_task_pane(std::string_view name) noexcept;
/// The title a pane name shows: empty for a name that is no pane.
[[nodiscard]] std::string_view task_pane_title(std::string_view name) noexcept;

/// The header's close button: closes the pane; closing the Comments also switches the
/// engine's comments display off.
void task_pane_close_button(App& app, ImU32 icon_color, std::string_view kind);

/// Closes the pane shown, as its close button does; false when none is shown.
bool close_task_pane(App& app);

// The bodies.
void watch_window_body(App& app);
void selection_pane_body(App& app);
void comments_pane_body(App& app);
/// The Format Chart Area pane on the selected chart, or a line saying why there is none.
void format_chart_body(App& app);

// Its seven sections, each given the chart's id and what it shows of the record.
void chart_title_section(App& app, std::uint32_t chart, const std::optional<std::string>& title);
void chart_type_section(App& app, std::uint32_t chart);
void chart_legend_section(App& app, std::uint32_t chart, model::LegendPos legend);
void chart_elements_section(App& app, std::uint32_t chart, const model::Chart& record);
/// One row per series: the name and colour built from the workbook's cells, "Series n" in
/// grey for a series the data does not reach (all of them without a workbook).
void chart_series_section(App& app, std::uint32_t chart, const model::Chart& record, const model::Workbook* workbook,
                          std::size_t sheet);
void chart_colors_layout_section(App& app, std::uint32_t chart);
/// Width and height within 40 to 4000, sent when an edit ends unless Escape ended it.
void chart_size_section(App& app, std::uint32_t chart, float width, float height);

/// One object of the Selection pane: its kind and id as the arrange commands take them.
struct SelectionElement {
  std::string kind;
  std::uint32_t id = 0;
  std::string name;
  bool hidden = false;  ///< neither drawn nor printed; its eye shows it again
};
/// The Selection pane's rows from "arrange.selectionPane"'s answer, the topmost object (the
/// answer's last) first; an answer that is no array is no rows. An id that is not a
/// non-negative integer is 0.
[[nodiscard]] std::vector<SelectionElement> selection_pane_elements(const engine::JsonValue& listing);

/// The actions at the foot of a comment card, laid out from the right: Delete, Resolve or
/// Reopen, Send, and the reply box `reply` is typed into. Sends the reply on Send or Enter
/// when it is not empty, and then empties it.
void comment_card_actions(App& app, std::string_view cell, bool resolved, std::string& reply);

}  // namespace tabulon::ui
