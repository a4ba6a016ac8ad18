// The sheet tab row under the grid: a strip of the visible sheets' tabs that scrolls on its
// own, then the grid's horizontal scroll bar in the rest of the row. Hidden and very hidden
// sheets have no tab; a tab keeps the sheet's workbook position as its index.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "frame_band.hpp"
#include "grid/grid_state.hpp"
#include "paint/ui_palette.hpp"
#include "sent_commands.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"

namespace tabulon::ui {
namespace {

constexpr float kRowHeight = 32.0f;
constexpr float kTabHeight = 30.0f;
constexpr float kTabPadding = 32.0f;
constexpr float kMinTabWidth = 72.0f;
constexpr float kFontSize = 13.0f;
constexpr float kStripShare = 0.6f;
constexpr float kMinStrip = 100.0f;
constexpr float kScrollBarHeight = 14.0f;
constexpr float kWheelStep = 40.0f;  // points the strip moves per wheel notch

// What makes the active tab scroll into view once: the tabs, the document, the active sheet
// and the strip's width; the user's own scroll stays until one of them changes.
std::uint64_t reveal_signature(const std::vector<SheetTab>& tabs, std::uint64_t document, std::size_t active,
                               float strip_width) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const SheetTab& tab : tabs) {
    mix(tab.index);
    mix(std::hash<std::string>{}(tab.name));
    mix(tab.active);
  }
  mix(document);
  mix(active);
  mix(static_cast<std::uint64_t>(std::lround(strip_width * 32.0f)));
  return h;
}

// The tabs of the visible sheets, in workbook order, each as wide as its name needs.
std::vector<SheetTab> visible_tabs(const model::Workbook& book) {
  std::vector<SheetTab> tabs;
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    const model::Sheet& sheet = *book.sheets[i];
    if (sheet.visibility != model::Visibility::Visible) continue;
    tabs.push_back(SheetTab{i, sheet.name, {}, i == book.active_sheet});
  }
  return tabs;
}

// Lays the tabs out in the scroll area and draws them; a click activates the sheet.
void tab_strip(App& app, std::vector<SheetTab>& tabs, bool reveal) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  std::optional<std::size_t> clicked;
  for (std::size_t k = 0; k < tabs.size(); ++k) {
    SheetTab& tab = tabs[k];
    ImFont* font = font_for_text(tab.active ? "ui-bold" : "ui", kFontSize, tab.name);
    const ImVec2 text = font->CalcTextSizeA(kFontSize, 1e9f, 0.0f, tab.name.c_str());
    const float width = std::max(text.x + kTabPadding, kMinTabWidth);
    if (k > 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(tab.index));
    ImGui::InvisibleButton("tab", ImVec2(width, kTabHeight));
    ImGui::PopID();
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    tab.rect = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !tab.active) clicked = tab.index;
    if (tab.active) {
      if (reveal) ImGui::SetScrollHereX(0.5f);
      draw.AddRectFilled(ImVec2(lo.x, lo.y - 1.0f), ImVec2(hi.x, hi.y - 1.0f), palette.button_fill, 4.0f);
      draw.AddRect(ImVec2(lo.x, lo.y - 1.0f), ImVec2(hi.x, hi.y - 1.0f), palette.button_stroke, 4.0f, 0, 1.0f);
      const float line = std::min(text.x, 48.0f);
      const float mid = (lo.x + hi.x) / 2.0f;
      draw.AddRectFilled(ImVec2(mid - line / 2.0f, hi.y - 5.25f), ImVec2(mid + line / 2.0f, hi.y - 2.75f), palette.accent,
                         1.0f);
    } else if (ImGui::IsItemHovered()) {
      draw.AddRectFilled(ImVec2(lo.x, lo.y + 1.0f), ImVec2(hi.x, hi.y - 1.0f), palette.header_fill, 4.0f);
    }
    const ImVec2 at((lo.x + hi.x - text.x) / 2.0f, (lo.y + hi.y - text.y) / 2.0f);
    draw.AddText(font, kFontSize, at, tab.active ? palette.accent : palette.header_text, tab.name.c_str());
  }
  ImGui::PopStyleVar();
  if (clicked) activate_sheet(app, *clicked);
}

// The scroll area around the strip: a vertical wheel turn over it moves the tabs sideways.
void tab_scroll_area(App& app, std::vector<SheetTab>& tabs, float width, bool reveal) {
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                 ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  if (ImGui::BeginChild("worksheet_tabs_horizontal", ImVec2(width, kTabHeight), false, flags)) {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsWindowHovered()) {
      const float wheel = std::fabs(io.MouseWheelH) >= std::fabs(io.MouseWheel) ? io.MouseWheelH : io.MouseWheel;
      if (wheel != 0.0f) ImGui::SetScrollX(std::max(0.0f, ImGui::GetScrollX() - wheel * kWheelStep));
    }
    tab_strip(app, tabs, reveal);
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace

void activate_sheet(App& app, std::size_t index) {
  SentCommand activate = sent::activate_sheet(index);
  if (!app.editing.cell_edit) {
    app.dispatch(activate.id, std::move(activate.params));
  } else if (app.editing.cell_edit->can_point()) {
    // The formula stays open so that references on the other sheet can be pointed at.
    (void)app.engine.run(activate.id, std::move(activate.params));
  } else {
    (void)app.commit_editor();
    app.dispatch(activate.id, std::move(activate.params));
  }
}

void sheet_tabs_panel(App& app) {
  app.grid_panel.sheet_tabs.clear();
  app.grid_panel.tab_strip.reset();
  ImGui::PushStyleColor(ImGuiCol_ChildBg, paint::UiPalette::current().title_bar_fill);
  const bool shown = begin_bottom_panel("sheet_tabs", kRowHeight);
  ImGui::PopStyleColor();
  if (shown) {
    const float width = ImGui::GetIO().DisplaySize.x;
    const float top = band_bottom();
    const float strip_left = 8.0f;
    const float strip_width = std::max(kMinStrip, (width - strip_left) * kStripShare);
    float bar_left = strip_left + strip_width + 8.0f;
    auto doc = app.engine.active_document();
    if (doc) {
      const engine::Document& document = **doc;
      std::vector<SheetTab> tabs = visible_tabs(*document.workbook);
      ImGuiStorage* storage = ImGui::GetStateStorage();
      const ImGuiID key = ImGui::GetID("worksheet_tabs_reveal");
      const auto signature = static_cast<int>(reveal_signature(tabs, document.id, document.workbook->active_sheet, strip_width));
      const bool reveal = storage->GetInt(key, ~signature) != signature;
      storage->SetInt(key, signature);
      ImGui::SetCursorScreenPos(ImVec2(strip_left, top + (kRowHeight - kTabHeight) / 2.0f));
      tab_scroll_area(app, tabs, strip_width, reveal);
      app.grid_panel.tab_strip = Rect{strip_left, top + (kRowHeight - kTabHeight) / 2.0f, strip_width, kTabHeight};
      app.grid_panel.sheet_tabs = std::move(tabs);
    }
    float bar_right = width - 14.0f;
    if (app.grid_panel.cells_rect) bar_right = std::min(bar_right, app.grid_panel.cells_rect->x + app.grid_panel.cells_rect->width);
    bar_left = std::min(bar_left, bar_right);
    const float bar_top = top + (kRowHeight - kScrollBarHeight) / 2.0f;
    grid::horizontal_scrollbar(app, grid::RectF{bar_left, bar_top, bar_right, bar_top + kScrollBarHeight});
  }
  ImGui::End();
}

}  // namespace tabulon::ui
