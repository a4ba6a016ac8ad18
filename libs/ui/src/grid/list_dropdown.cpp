// The list drop-down of a cell whose validation rule is a list: its items under the cell (over
// it where the window's bottom leaves no room), one picked entered in the cell.
#include <imgui.h>

#include <algorithm>

#include "grid/grid_actions.hpp"
#include "grid/grid_menus.hpp"
#include "grid/grid_state.hpp"
#include "grid/popup_area.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/engine/validation_check.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui::grid {
namespace {

constexpr float kDvListItemHeight = 18.0f;
constexpr float kDvListMaxHeight = 200.0f;

// Only the first rule whose ranges hold the cell counts. If that rule is of another kind the
// result is null, even when a later list rule covers the cell too. The pointer refers into the
// sheet's own `validations`, so it must not be kept across a change to them.
const model::Validation* list_rule_at(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  for (const model::Validation& rule : sheet.validations)
    if (std::ranges::any_of(rule.ranges, [&](const core::RangeRef& r) { return r.contains(core::CellRef{row, col}); }))
      return rule.kind == model::ValidationKind::List ? &rule : nullptr;
  return nullptr;
}

}  // namespace

float list_dropdown_width(float cell_width) noexcept { return std::max(cell_width, 100.0f); }

// Spacing is counted between the lines only. With a line of 18 and spacing of 4, three items take
// 54 + 8 = 62, while ten would take 180 + 36 = 216 and are cut to 200, the rest being reached by
// scrolling.
float list_dropdown_height(std::size_t items, float line, float spacing) noexcept {
  // An empty list still gets one line's height. Returning here also keeps the unsigned `items - 1`
  // below from wrapping round.
  if (items == 0) return line;
  const float all = static_cast<float>(items) * line + static_cast<float>(items - 1) * spacing;
  return std::min(kDvListMaxHeight, all);
}

void list_dropdown_frame(App& app, GridState& state, const GridGeometry& g) {
  GridPopupRequests& requests = app.grid_panel.popups;
  PopupBook& book = state.popup_book;
  if (!requests.list_dropdown) {
    book.list_for.reset();
    return;
  }
  // The opening time is taken only when the request is new or has moved to another cell, not on
  // each frame, because the outside-click test at the end is given it.
  if (book.list_for != requests.list_dropdown) {
    book.list_for = requests.list_dropdown;
    book.list_opened_at = ImGui::GetTime();
  }
  // Both are cleared together, so a later request for the same cell counts as a new opening and
  // gets its own time.
  const auto close = [&] {
    requests.list_dropdown.reset();
    book.list_for.reset();
  };
  if (!book.window_focused || frame_key_pressed(app, Key::Escape)) return close();
  const engine::Document* doc = active_doc(app);
  if (!doc || doc->workbook->active_sheet >= doc->workbook->sheets.size()) return close();
  const auto [row, col] = *requests.list_dropdown;
  // The rule is looked up again on each frame, so the list closes by itself once the cell no
  // longer has one.
  const model::Validation* rule = list_rule_at(*doc->workbook->sheets[doc->workbook->active_sheet], row, col);
  if (!rule) return close();
  const std::vector<std::string> items = engine::validation_list_items(*doc->workbook, doc->workbook->active_sheet, *rule);
  const RectF cell = g.cell_rect(row, col);
  const float width = list_dropdown_width(cell.width());
  const ImGuiStyle& style = ImGui::GetStyle();
  const float line = std::max(kDvListItemHeight, ImGui::GetTextLineHeight() + 2.0f * style.FramePadding.y);
  const float height = list_dropdown_height(items.size(), line, style.ItemSpacing.y);
  // Under the cell, or over it where the window's bottom leaves too little room below.
  const float whole = height + 2.0f * style.WindowPadding.y + 2.0f;
  // Where neither side has room the list stays below. With a display 600 high, a cell from 540 to
  // 560 and a `whole` of 80, 640 passes the bottom and 460 is not negative, so the top is 460.
  const float top = cell.bottom + whole > ImGui::GetIO().DisplaySize.y && cell.top - whole >= 0.0f ? cell.top - whole
                                                                                                   : cell.bottom;
  // Mirroring turns the cell's left edge into its right edge on screen, so taking off the width
  // lines up the right edges of list and cell.
  const ImVec2 at = g.right_to_left ? ImVec2(g.mirror_x(cell.left) - width, top) : ImVec2(cell.left, top);
  begin_popup_area("dv_list", at, false, false, true);
  std::optional<std::string> chosen;
  if (ImGui::BeginChild("dv_list_items", ImVec2(width, height), false)) {
    const ImVec2 clip_lo = ImGui::GetWindowPos();
    const RectF shown{clip_lo.x, clip_lo.y, clip_lo.x + ImGui::GetWindowWidth(), clip_lo.y + ImGui::GetWindowHeight()};
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (plain_text_button(static_cast<int>(i), items[i], ImVec2(ImGui::GetContentRegionAvail().x, line))) chosen = items[i];
      // Only the entries the list shows now are described, where they show.
      const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
      if (lo.y >= shown.top - 0.5f && hi.y <= shown.bottom + 0.5f)
        describe_control("list item", items[i], true, std::nullopt, lo, hi);
    }
  }
  ImGui::EndChild();
  const PopupArea area = end_popup_area();
  // The pick is acted on only after the child and the popup have been ended, which keeps their
  // begin and end calls paired.
  if (chosen) {
    sent::send(app, sent::pick_entry(core::CellRef{row, col}, *chosen));
    return close();
  }
  if (clicked_outside(area, book.list_opened_at)) close();
}

}  // namespace tabulon::ui::grid
