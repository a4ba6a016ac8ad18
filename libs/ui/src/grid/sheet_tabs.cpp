// The sheet tab row under the grid: the previous, next and all-sheets buttons, a strip of the
// visible sheets' tabs that scrolls on its own, the new-sheet button, then the grid's horizontal
// scroll bar in the rest of the row. Hidden and very hidden sheets have no tab; a tab keeps the
// sheet's workbook position as its index. The row changes the workbook only through commands;
// it keeps the rename box's text and the strip's reveal signature.
#include "tabulon/ui/tr.hpp"
#include "grid/sheet_tabs.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "widgets/frame_band.hpp"
#include "grid/grid_state.hpp"
#include "icons/icons.hpp"
#include "paint/ui_palette.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "widgets/color_palette.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

constexpr float kRowHeight = 32.0f;
constexpr float kSheetTabHeight = 30.0f;
constexpr float kNavButton = 24.0f;
constexpr float kNewSheetButton = 26.0f;
constexpr float kMenuWidth = 180.0f;
constexpr float kFontSize = 13.0f;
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
    mix(tab.color.has_value());
    mix(tab.color.value_or(0));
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
    std::optional<std::uint32_t> color;
    if (sheet.tab_color && !sheet.tab_color->is_auto()) {
      const model::Rgb8 rgb = sheet.tab_color->resolve_rgb(book.theme).value_or(model::Rgb8{});
      color = (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
    }
    tabs.push_back(SheetTab{i, sheet.name, {}, i == book.active_sheet, color});
  }
  return tabs;
}

void send(App& app, SentCommand command) { app.dispatch(std::move(command)); }

void start_rename(App& app, const SheetTab& tab) {
  app.grid_panel.renaming_sheet = tab.index;
  app.grid_panel.rename_text = tab.name;
  app.grid_panel.rename_typed_ahead.clear();
  app.grid_panel.rename_waited_frames = 0;
}

// A menu entry in the interface's language, described for control clients.
bool menu_entry(std::string_view key, bool enabled = true) {
  const std::string_view label = tr(key);
  const bool chosen = ImGui::MenuItem((std::string(label) + "##" + std::string(key)).c_str(), nullptr, false, enabled);
  describe_control("menu item", label, enabled, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return chosen;
}

void sheet_tab_menu_entries(App& app, const SheetTab& tab);

// The tab's context menu. Its protection entry acts on the active sheet, which need not be the
// tab that was clicked: a secondary click does not activate a sheet.
void sheet_tab_menu(App& app, const SheetTab& tab) {
  // Rows as tall as the ribbon's menu rows: an entry's highlight reaches half the spacing above
  // and below its text.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                      ImVec2(ImGui::GetStyle().ItemSpacing.x, std::max(0.0f, kMenuItemHeight - ImGui::GetTextLineHeight())));
  sheet_tab_menu_entries(app, tab);
  ImGui::PopStyleVar();
}

void sheet_tab_menu_entries(App& app, const SheetTab& tab) {
  ImGui::Dummy(ImVec2(kMenuWidth, 0.0f));
  const std::size_t index = tab.index;
  if (menu_entry("Insert Sheet")) send(app, sent::insert_sheet(index));
  if (menu_entry("Delete")) send(app, sent::delete_sheet(index));
  if (menu_entry("Rename")) start_rename(app, tab);
  if (menu_entry("Move or Copy\u2026")) app.open_dialog("moveSheet", engine::JsonValue{{"sheet", index}});
  if (menu_entry("Duplicate")) send(app, sent::move_sheet(index, index + 1, true));
  if (ImGui::BeginMenu((std::string(tr("Tab Color")) + "##tabColor").c_str())) {
    tab_color_menu(app, index);
    ImGui::EndMenu();
  }
  describe_control("menu item", tr("Tab Color"), true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::Separator();
  if (menu_entry("Hide")) send(app, sent::hide_sheet(index));
  if (menu_entry("Unhide\u2026")) send(app, sent::unhide_sheet());
  ImGui::Separator();
  bool protected_sheet = false;
  if (auto doc = app.engine.active_document()) {
    const model::Sheet* active = (*doc)->workbook->sheet((*doc)->workbook->active_sheet);
    protected_sheet = active && active->protection.has_value();
  }
  if (menu_entry(protected_sheet ? "Unprotect Sheet\u2026" : "Protect Sheet\u2026"))
    app.open_dialog(protected_sheet ? "unprotectSheet" : "protectSheet", engine::JsonValue::object());
  // Kept on purpose: choosing it only closes the menu.
  (void)menu_entry("Select All Sheets");
}

// The rename box over the tab; it sends the new name when it loses the keyboard, unless Escape
// left it or the name is unchanged.
void rename_box(App& app, const SheetTab& tab, const ImVec2& lo, const ImVec2& hi) {
  constexpr std::size_t kMaxName = 256;
  std::array<char, kMaxName> buffer{};
  const std::string& text = app.grid_panel.rename_text;
  std::copy_n(text.data(), std::min(text.size(), kMaxName - 1), buffer.data());
  ImGui::SetCursorScreenPos(ImVec2(lo.x + 6.0f, lo.y + 6.0f));
  ImGui::SetNextItemWidth(hi.x - lo.x - 12.0f);
  ImGui::PushFont(font_for_text("ui", kFontSize, text));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, 0.0f));
  ImGui::PushID(static_cast<int>(tab.index));
  // A new box takes the keyboard at once; one that just lost it is left to end the rename.
  const ImGuiID id = ImGui::GetID("##rename");
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // The toolkit hands the keyboard over a frame or two later: what is typed meanwhile is held
  // and given to the box once it has the keyboard (with the old name selected, so it replaces it).
  ImVector<ImWchar>& typed = ImGui::GetIO().InputQueueCharacters;
  std::u32string& ahead = app.grid_panel.rename_typed_ahead;
  if (g.ActiveId != id) {
    // The grid waits for the box meanwhile; a box that never got the keyboard ends the rename.
    constexpr int kMaxWaitFrames = 30;
    if (g.ActiveIdPreviousFrame != id && ++app.grid_panel.rename_waited_frames > kMaxWaitFrames) {
      app.grid_panel.renaming_sheet.reset();
      ImGui::PopID();
      ImGui::PopStyleVar();
      ImGui::PopFont();
      return;
    }
    for (const ImWchar c : typed) ahead.push_back(static_cast<char32_t>(c));
    typed.clear();
  } else if (!ahead.empty()) {
    ImVector<ImWchar> joined;
    for (const char32_t c : ahead) joined.push_back(static_cast<ImWchar>(c));
    for (const ImWchar c : typed) joined.push_back(c);
    typed.swap(joined);
    ahead.clear();
  }
  if (g.ActiveId != id && g.ActiveIdPreviousFrame != id) ImGui::SetKeyboardFocusHere();
  ImGui::InputText("##rename", buffer.data(), buffer.size(), ImGuiInputTextFlags_AutoSelectAll);
  ImGui::PopID();
  ImGui::PopStyleVar();
  ImGui::PopFont();
  describe_control("text box", "Rename sheet", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  app.grid_panel.rename_text = buffer.data();
  if (!ImGui::IsItemDeactivated()) return;
  const bool escaped = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  if (!escaped && app.grid_panel.rename_text != tab.name)
    send(app, sent::rename_sheet(tab.index, app.grid_panel.rename_text));
  app.grid_panel.renaming_sheet.reset();
}

}  // namespace

std::optional<std::size_t> tab_drop_target(std::size_t index, float pointer_x, float centre_x, float width) {
  if (!(width > 0.0f) || !std::isfinite(pointer_x) || !std::isfinite(centre_x)) return std::nullopt;
  const auto offset = static_cast<long long>(std::round((pointer_x - centre_x) / width));
  if (offset == 0) return std::nullopt;
  const long long target = static_cast<long long>(index) + offset;
  return static_cast<std::size_t>(std::max(0ll, target));
}

namespace {

// Lays the tabs out in the scroll area and draws them; a click activates the sheet, a double
// click renames it in place, a drag moves it and a secondary click opens its menu.
void tab_strip(App& app, std::vector<SheetTab>& tabs, bool reveal) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  std::optional<std::size_t> clicked;
  std::optional<SentCommand> moved;
  for (std::size_t k = 0; k < tabs.size(); ++k) {
    SheetTab& tab = tabs[k];
    ImFont* font = font_for_text(tab.active ? "ui-bold" : "ui", kFontSize, tab.name);
    const ImVec2 text = font->CalcTextSizeA(kFontSize, 1e9f, 0.0f, tab.name.c_str());
    const float width = std::max(text.x + 32.0f, 72.0f);
    if (k > 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(tab.index));
    ImGui::InvisibleButton("tab", ImVec2(width, kSheetTabHeight));
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    tab.rect = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    const bool hovered = ImGui::IsItemHovered();
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) clicked = tab.index;
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) start_rename(app, tab);
    if (ImGui::IsItemDeactivated() && ImGui::GetIO().MouseDragMaxDistanceSqr[0] >=
                                          ImGui::GetIO().MouseDragThreshold * ImGui::GetIO().MouseDragThreshold) {
      if (const auto to = tab_drop_target(tab.index, ImGui::GetIO().MousePos.x, (lo.x + hi.x) / 2.0f, width))
        moved = sent::move_sheet(tab.index, *to, false);
    }
    // The menu's entries keep clear of its edges.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, 6.0f));
    const bool menu_open = ImGui::BeginPopupContextItem("tab_menu");
    ImGui::PopStyleVar();
    if (menu_open) {
      sheet_tab_menu(app, tab);
      ImGui::EndPopup();
    }
    ImGui::PopID();
    describe_control("sheet tab", tab.name, true, tab.active, lo, hi);
    if (tab.active) {
      if (reveal) ImGui::SetScrollHereX(0.5f);
      draw.AddRectFilled(ImVec2(lo.x, lo.y - 1.0f), ImVec2(hi.x, hi.y - 1.0f), palette.button_fill, 4.0f);
      draw.AddRect(ImVec2(lo.x, lo.y - 1.0f), ImVec2(hi.x, hi.y - 1.0f), palette.button_stroke, 4.0f, 0, 1.0f);
    } else if (hovered) {
      draw.AddRectFilled(ImVec2(lo.x, lo.y + 1.0f), ImVec2(hi.x, hi.y - 1.0f), palette.hover_fill, 4.0f);
    }
    if (tab.color) {
      const std::uint32_t c = *tab.color;
      draw.AddRectFilled(ImVec2(lo.x + 6.0f, hi.y - 5.0f), ImVec2(hi.x - 6.0f, hi.y - 2.0f),
                         IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255), 1.0f);
    } else if (tab.active) {
      const float line = std::min(text.x, 48.0f);
      const float mid = (lo.x + hi.x) / 2.0f;
      draw.AddRectFilled(ImVec2(mid - line / 2.0f, hi.y - 5.25f), ImVec2(mid + line / 2.0f, hi.y - 2.75f), palette.accent,
                         1.0f);
    }
    // Read after the clicks and the menu: the box opens in the frame the rename begins, so the
    // keys typed next reach it and not the grid.
    if (app.grid_panel.renaming_sheet == tab.index) {
      const ImVec2 cursor = ImGui::GetCursorScreenPos();
      rename_box(app, tab, lo, hi);
      ImGui::SetCursorScreenPos(cursor);
    } else {
      const ImVec2 at((lo.x + hi.x - text.x) / 2.0f, (lo.y + hi.y - text.y) / 2.0f);
      draw.AddText(font, kFontSize, at, tab.active ? palette.accent : palette.header_text, tab.name.c_str());
    }
  }
  ImGui::PopStyleVar();
  if (clicked) activate_sheet(app, *clicked);
  if (moved) send(app, std::move(*moved));
}

// The scroll area around the strip: a vertical wheel turn over it moves the tabs sideways.
void tab_scroll_area(App& app, std::vector<SheetTab>& tabs, float width, bool reveal) {
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                 ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  if (ImGui::BeginChild("worksheet_tabs_horizontal", ImVec2(width, kSheetTabHeight), false, flags)) {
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

// The three buttons before the strip: previous and next sheet, and the list of all sheets.
void navigation_buttons(App& app, float top) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  const float y = top + (kRowHeight - kNavButton) / 2.0f;
  ImGui::SetCursorScreenPos(ImVec2(8.0f, y));
  if (icon_button(IconKind::ChevronLeft, palette.text, "Previous sheet", kNavButton, kNavButton).clicked)
    send(app, sent::step_sheet(false));
  ImGui::SetCursorScreenPos(ImVec2(8.0f + kNavButton, y));
  if (icon_button(IconKind::ChevronRight, palette.text, "Next sheet", kNavButton, kNavButton).clicked)
    send(app, sent::step_sheet(true));
  ImGui::SetCursorScreenPos(ImVec2(8.0f + 2.0f * kNavButton, y));
  if (icon_button(IconKind::SheetList, palette.text, "All sheets", kNavButton, kNavButton).clicked)
    ImGui::OpenPopup("sheet_navigator");
  if (ImGui::BeginPopup("sheet_navigator")) {
    if (auto doc = app.engine.active_document()) {
      const model::Workbook& book = *(*doc)->workbook;
      for (const SheetTab& tab : visible_tabs(book)) {
        ImGui::PushID(static_cast<int>(tab.index));
        const bool picked = ImGui::Selectable(tab.name.c_str(), tab.active);
        ImGui::PopID();
        describe_control("list item", tab.name, true, tab.active, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if (picked) activate_sheet(app, tab.index);
      }
    }
    ImGui::EndPopup();
  }
}

}  // namespace

void activate_sheet(App& app, std::size_t index) {
  SentCommand activate = sent::activate_sheet(index);
  if (!app.editing.cell_edit) {
    app.dispatch(std::move(activate));
  } else if (app.editing.cell_edit->can_point()) {
    // The formula stays open so that references on the other sheet can be pointed at.
    (void)app.engine.run(activate.id, std::move(activate.params));
  } else {
    (void)app.commit_editor();
    app.dispatch(std::move(activate));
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
    navigation_buttons(app, top);
    const float strip_left = 8.0f + 3.0f * kNavButton + 8.0f;
    float rest_left = strip_left;
    auto doc = app.engine.active_document();
    if (doc) {
      const engine::Document& document = **doc;
      std::vector<SheetTab> tabs = visible_tabs(*document.workbook);
      const float strip_width = std::max(kMinStrip, (width - strip_left) * 0.6f);
      ImGuiStorage* storage = ImGui::GetStateStorage();
      const ImGuiID key = ImGui::GetID("worksheet_tabs_reveal");
      const auto signature = static_cast<int>(reveal_signature(tabs, document.id, document.workbook->active_sheet, strip_width));
      const bool reveal = storage->GetInt(key, ~signature) != signature;
      storage->SetInt(key, signature);
      const float strip_top = top + (kRowHeight - kSheetTabHeight) / 2.0f;
      ImGui::SetCursorScreenPos(ImVec2(strip_left, strip_top));
      tab_scroll_area(app, tabs, strip_width, reveal);
      app.grid_panel.tab_strip = Rect{strip_left, strip_top, strip_width, kSheetTabHeight};
      app.grid_panel.sheet_tabs = std::move(tabs);
      rest_left = strip_left + strip_width + 6.0f;
      ImGui::SetCursorScreenPos(ImVec2(rest_left, top + (kRowHeight - kNewSheetButton) / 2.0f));
      if (icon_button(IconKind::Plus, paint::UiPalette::current().text, tip_with_chord("New sheet (\u21e7F11)", "home.insertSheet"), kNewSheetButton,
                      kNewSheetButton)
              .clicked)
        send(app, sent::insert_sheet());
      rest_left += kNewSheetButton;
    }
    float bar_right = width - 14.0f;
    if (app.grid_panel.cells_rect) bar_right = std::min(bar_right, app.grid_panel.cells_rect->x + app.grid_panel.cells_rect->width);
    const float bar_left = std::min(rest_left + 8.0f, bar_right);
    const float bar_top = top + (kRowHeight - kScrollBarHeight) / 2.0f;
    grid::horizontal_scrollbar(app, grid::RectF{bar_left, bar_top, bar_right, bar_top + kScrollBarHeight});
  }
  ImGui::End();
}

}  // namespace tabulon::ui
