// The task pane's frame on the right: which pane shows, its width (dragged by its left edge and
// kept in the toolkit's memory under the panel's id), its header with the title and the close
// button, and its body from the pane's row in a scrolling area.
#include <imgui.h>

#include <algorithm>
#include <variant>

#include "widgets/frame_band.hpp"
#include "icons/icons.hpp"
#include "panes/pane_widgets.hpp"
#include "panes/task_panes.hpp"
#include "paint/ui_palette.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

constexpr float kTaskPaneWidth = 300.0f;
constexpr float kTitleSize = 15.0f;
constexpr float kCloseSize = 22.0f;
constexpr float kMinScrolled = 64.0f;

constexpr TaskPaneRow kPanes[] = {
    {"watch", "Watch Window", watch_window_body},
    {"formatChart", "Format Chart Area", format_chart_body},
    {"selection", "Selection", selection_pane_body},
    {"comments", "Comments", comments_pane_body},
};

// Asking for any other pane closes the Comments; asking for the Comments is the review
// display's, so the pane's own name is cleared. The most recent request wins.
std::optional<std::string> pane_to_show(App& app) {
  std::optional<std::string>& open = app.panes.task_pane;
  if (open && *open == "comments") {
    open.reset();
    sent::send(app, sent::show_comments(true));
  } else if (open && app.engine.review_display.comments_pane) {
    sent::send(app, sent::show_comments(false));
  }
  std::optional<std::string> shown = open;
  if (!shown && app.engine.review_display.comments_pane) shown = std::string("comments");
  // A pane shown over one workbook closes when another comes forward.
  const auto doc = app.engine.active_document();
  const std::uint64_t over = doc ? (*doc)->id : 0;
  if (shown && app.panes.shown_over && app.panes.shown_over->first == *shown && app.panes.shown_over->second != over) {
    close_task_pane(app);
    shown.reset();
  }
  app.panes.shown_over = shown ? std::optional(std::pair{*shown, over}) : std::nullopt;
  return shown;
}

// Escape alone, with nothing nearer to take it: no entry, text field, dialog, menu, drop-down,
// Format Painter or copy outline. It then closes the side pane, whether the keyboard was in
// the pane or on the grid.
bool escape_reaches_pane(const App& app) {
  const bool escape = std::ranges::any_of(app.frame_events(), [](const RawEvent& event) {
    const auto* key = std::get_if<KeyEvent>(&event);
    return key && key->pressed && key->key == Key::Escape && !key->modifiers.ctrl && !key->modifiers.shift &&
           !key->modifiers.alt && !key->modifiers.super;
  });
  if (!escape || app.keytips.typed || app.editing.cell_edit || app.editing.text_box_edit || app.dialog ||
      app.widgets.message_box || app.formula_bar.name_box || app.grid_panel.renaming_sheet || app.paper_view.edit ||
      ImGui::GetIO().WantTextInput || app.engine.format_pick || app.engine.clipboard)
    return false;
  const GridPopupRequests& popups = app.grid_panel.popups;
  if (popups.filter_dropdown || popups.list_dropdown || popups.cell_menu || popups.object_menu ||
      popups.header_menu != GridPopupRequests::Header::Closed)
    return false;
  return !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

void task_pane_header(App& app, std::string_view kind) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  const std::string title(tr(task_pane_title(kind)));
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float right = start.x + ImGui::GetContentRegionAvail().x;
  ImFont* font = font_for_text("ui-bold", kTitleSize, title);
  const ImVec2 size = font ? font->CalcTextSizeA(kTitleSize, FLT_MAX, 0.0f, title.c_str()) : ImVec2(0.0f, kTitleSize);
  ImGui::GetWindowDrawList()->AddText(font, kTitleSize, ImVec2(start.x, start.y + (kCloseSize - size.y) / 2.0f),
                                      palette.text, title.c_str());
  describe_control("heading", title, true, std::nullopt, start, ImVec2(start.x + size.x, start.y + kCloseSize));
  ImGui::SetCursorScreenPos(ImVec2(right - kCloseSize, start.y));
  task_pane_close_button(app, palette.text_muted, kind);
  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + kCloseSize + ImGui::GetStyle().ItemSpacing.y));
}

void task_pane_content(App& app, std::string_view kind) {
  task_pane_header(app, kind);
  ImGui::Separator();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  ImGui::BeginChild("task_pane_scroll", ImVec2(std::max(avail.x, kMinScrolled), std::max(avail.y, kMinScrolled)));
  if (const TaskPaneRow* row = find_task_pane(kind); row && row->body) row->body(app);
  ImGui::EndChild();
}

}  // namespace

std::span<const TaskPaneRow> task_pane_rows() noexcept { return kPanes; }

const TaskPaneRow* find_task_pane(std::string_view name) noexcept {
  for (const TaskPaneRow& row : kPanes)
    if (row.name == name) return &row;
  return nullptr;
}

std::string_view task_pane_title(std::string_view name) noexcept {
  const TaskPaneRow* row = find_task_pane(name);
  return row ? tr(Language::English, row->title) : std::string_view();
}

float task_pane_width(float wanted, float available) { return side_panel_width(wanted, available, true); }

void task_pane_close_button(App& app, ImU32 icon_color, std::string_view) {
  if (icon_button(IconKind::Close, icon_color, "Close", kCloseSize, kCloseSize).clicked) close_task_pane(app);
}

bool close_task_pane(App& app) {
  const bool comments = app.engine.review_display.comments_pane;
  if (!comments && !app.panes.task_pane) return false;
  if (comments) sent::send(app, sent::show_comments(false));
  app.panes.task_pane.reset();
  app.panes.shown_over.reset();
  return true;
}

void task_pane_panel(App& app) {
  const std::optional<std::string> pane = pane_to_show(app);
  if (!pane) return;
  if (escape_reaches_pane(app)) {
    close_task_pane(app);
    return;
  }
  resizable_right_panel("task_pane", kTaskPaneWidth, true, [&] { task_pane_content(app, *pane); }, true);
}

}  // namespace tabulon::ui
