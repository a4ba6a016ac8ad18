// The walk's rules of place and closing, checked on the window drawn headless over every row, in
// English and in German (the longest labels), in the default window and a 1024 x 700 one: what
// a surface describes lies inside the window, Escape closes the innermost pop-up and typing
// reaches the sheet past an open menu, and a contextual tab that ends gives the ribbon back to
// the tab shown before it.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "blank_book.hpp"
#include "dialogs/dialog_rows.hpp"
#include "grid/grid_actions.hpp"
#include "grid/grid_state.hpp"
#include "panes/task_panes.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/backstage_page.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui::walk_placement {
namespace {

using engine::JsonValue;
using Faults = std::vector<std::string>;

struct WindowCase {
  const char* name;
  Size size;
  Language language;
};

constexpr WindowCase kWindows[] = {
    {"English, default window", {1440.0f, 900.0f}, Language::English},
    {"German, default window", {1440.0f, 900.0f}, Language::German},
    {"English, 1024 x 700", {1024.0f, 700.0f}, Language::English},
    {"German, 1024 x 700", {1024.0f, 700.0f}, Language::German},
};

// One window of the walk: a blank book at the case's size and language.
struct Window {
  explicit Window(const WindowCase& c) : app(engine_with_blank_book(), HostCallbacks{}) {
    platform.size = c.size;
    app.ui.language = c.language;
    app.ui.animations = false;
    frames(3);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) platform.run_frame(app);
  }
  void key(Key k, Modifiers mods = {}) {
    platform.inject(KeyEvent{k, 0, true, mods, false, Key::None});
    frames(1);
    platform.inject(KeyEvent{k, 0, false, mods, false, Key::None});
    frames(2);
  }
  void type(std::string text) {
    platform.inject(TextEvent{std::move(text)});
    frames(2);
  }
  void click(float x, float y, int button = 0) {
    platform.inject(PointerMoved{x, y});
    platform.inject(PointerButton{button, true, {}});
    frames(1);
    platform.inject(PointerButton{button, false, {}});
    frames(3);
  }
  const ControlDescription* control(std::string_view role, std::string_view label) const {
    for (const ControlDescription& c : app.widgets.controls)
      if (c.role == role && c.label == label) return &c;
    return nullptr;
  }
  void click_control(std::string_view role, std::string_view label) {
    const ControlDescription* c = control(role, label);
    ASSERT_NE(c, nullptr) << role << " " << label;
    click(std::floor(c->rect.x + c->rect.width / 2), std::floor(c->rect.y + c->rect.height / 2));
  }
  static bool popup_open() { return !GImGui->OpenPopupStack.empty(); }
  void close_all() {
    if (popup_open()) ImGui::ClosePopupToLevel(0, true);
    app.dialog.reset();
    app.widgets.message_box.reset();
    app.panes.task_pane.reset();
    app.grid_panel.popups = {};
    frames(2);
  }

  HeadlessPlatform platform;
  App app;
};

// Each window the frame shows (a pop-up, menu, list, dialog or pane) lies inside the window,
// and so does each control the frame describes, where a click can reach it.
Faults outside_faults(const Window& w, const std::string& surface) {
  Faults faults;
  const float width = w.platform.size.width, height = w.platform.size.height;
  for (const ImGuiWindow* shown : GImGui->Windows) {
    if (!shown->Active || shown->Hidden || (shown->Flags & ImGuiWindowFlags_ChildWindow) != 0) continue;
    const ImVec2 lo = shown->Pos, hi(shown->Pos.x + shown->Size.x, shown->Pos.y + shown->Size.y);
    if (lo.x >= -0.5f && lo.y >= -0.5f && hi.x <= width + 0.5f && hi.y <= height + 0.5f) continue;
    faults.push_back(surface + ": the window " + shown->Name + " from " + std::to_string(static_cast<int>(lo.x)) + "," +
                     std::to_string(static_cast<int>(lo.y)) + " to " + std::to_string(static_cast<int>(hi.x)) + "," +
                     std::to_string(static_cast<int>(hi.y)) + " crosses the window's edge");
  }
  for (const ControlDescription& c : w.app.widgets.controls) {
    const Rect& r = c.rect;
    if (r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= width + 0.5f && r.y + r.height <= height + 0.5f) continue;
    faults.push_back(surface + ": " + c.role + " \"" + c.label + "\" at " + std::to_string(static_cast<int>(r.x)) + "," +
                     std::to_string(static_cast<int>(r.y)) + " size " + std::to_string(static_cast<int>(r.width)) + "x" +
                     std::to_string(static_cast<int>(r.height)) + " lies outside the window");
  }
  return faults;
}

void expect_none(const Faults& faults) {
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// A drop-down of the ribbon: its tab and the request that opens it (as its key tips do).
struct DropDown {
  std::string tab;
  std::string label;
  std::string request;
  bool is_menu;  // a menu of entries, not a list with a field to type in
};

std::vector<DropDown> ribbon_drop_downs() {
  std::vector<DropDown> out;
  for (const RibbonTab& tab : ribbon_tabs()) {
    if (tab.contextual) continue;
    const std::string name(tr(Language::English, tab.label));
    for (const RibbonControl& control : tab.controls)
      if (control.menu != nullptr || control.combo != ComboKind::None)
        out.push_back({name, std::string(control.label), std::string(menu_request_of(control)), control.menu != nullptr});
    if (name == "Formulas")
      for (const FunctionLibraryRow& row : function_library_rows())
        out.push_back({name, std::string(row.label), std::string(row.id), false});
  }
  return out;
}

// Every drop-down of every fixed tab opens inside the window; Escape closes it; a character
// typed while a menu is open closes the menu and begins an entry in the active cell.
TEST(WalkPlacement, EveryRibbonDropDownLiesInsideTheWindowAndGivesWayToEscapeAndTyping) {
  for (const WindowCase& window_case : kWindows) {
    SCOPED_TRACE(window_case.name);
    Window w(window_case);
    for (const DropDown& drop : ribbon_drop_downs()) {
      const std::string where = drop.tab + " drop-down " + one_line_label(drop.label);
      w.app.ui.ribbon_tab = drop.tab;
      w.frames(2);
      w.app.ribbon.pending_popup = drop.request;
      w.frames(5);
      if (!Window::popup_open()) {
        w.app.ribbon.pending_popup.reset();
        continue;  // drawn only where its condition holds: nothing to place
      }
      expect_none(outside_faults(w, where));
      w.key(Key::Escape);
      EXPECT_FALSE(Window::popup_open()) << where << ": Escape leaves it open";
      w.close_all();
      if (!drop.is_menu) continue;
      w.app.ribbon.pending_popup = drop.request;
      w.frames(5);
      if (!Window::popup_open()) continue;
      w.type("7");
      EXPECT_FALSE(Window::popup_open()) << where << ": typing leaves it open";
      EXPECT_TRUE(w.app.editing.cell_edit.has_value()) << where << ": the typing is lost";
      w.key(Key::Escape);
      w.close_all();
    }
  }
}

// A chart of the sheet, selected: what the chart's tab and its pane act on.
void raise_chart(App& app) {
  (void)app.run_command("cell.set", {{"cell", "A1"}, {"input", "1"}});
  (void)app.run_command("insert.chart", {{"type", "column"}, {"range", "A1:A1"}});
  const model::Sheet& sheet = *(*app.engine.active_document())->workbook->sheets[0];
  if (!sheet.charts.empty()) app.grid_panel.selected_chart = sheet.charts.back().id;
}
void end_chart(App& app) { app.grid_panel.selected_chart.reset(); }

// Opens every collapsed section the frame shows, one click each, as a person does; a section
// a click does not open is a fault.
void open_every_section(Window& w) {
  std::set<std::string> clicked;
  for (bool opened = true; opened;) {
    opened = false;
    for (const ControlDescription& c : w.app.widgets.controls)
      if (c.role == "section" && c.checked == false && !clicked.contains(c.label)) {
        const std::string label = c.label;
        clicked.insert(label);
        w.click_control("section", label);
        opened = true;
        break;
      }
  }
  for (const ControlDescription& c : w.app.widgets.controls)
    if (c.role == "section") {
      EXPECT_EQ(c.checked, true) << c.label << " does not open on a click";
    }
}

// The wheel turned over a point, down by `steps` notches.
void wheel_down(Window& w, float x, float y, int steps) {
  w.platform.inject(PointerMoved{x, y});
  for (int i = 0; i < steps; ++i) {
    w.platform.inject(Scroll{0.0f, -1.0f});
    w.frames(1);
  }
  w.frames(2);
}

// Every dialog and pane opened bare lies inside the window, in the small one too; the Format
// Chart pane with a chart selected and all its sections open, so that each of its controls is
// drawn.
TEST(WalkPlacement, EveryDialogAndPaneLiesInsideTheWindow) {
  for (const WindowCase& window_case : kWindows) {
    SCOPED_TRACE(window_case.name);
    Window w(window_case);
    for (const DialogRow* row : dialog_rows()) {
      w.app.open_dialog(std::string(row->id), JsonValue::object());
      w.frames(5);
      expect_none(outside_faults(w, "dialog " + std::string(row->id)));
      w.close_all();
    }
    for (const TaskPaneRow& row : task_pane_rows()) {
      w.app.panes.task_pane = std::string(row.name);
      w.frames(4);
      expect_none(outside_faults(w, "pane " + std::string(row.name)));
      w.close_all();
    }
    raise_chart(w.app);
    w.app.panes.task_pane = "formatChart";
    w.frames(4);
    // Open from the top, the sections a click reaches; the pane then scrolls down to the rest.
    for (int pass = 0; pass < 2; ++pass) {
      open_every_section(w);
      expect_none(outside_faults(w, "pane formatChart with a chart selected"));
      const ControlDescription* heading = w.control("heading", std::string(tr(window_case.language, "Format Chart Area")));
      ASSERT_NE(heading, nullptr);
      wheel_down(w, heading->rect.x + 20.0f, heading->rect.y + 80.0f, 40);
    }
    EXPECT_NE(w.control("button", "Layout 6"), nullptr) << "the pane does not reach its last layout";
    expect_none(outside_faults(w, "pane formatChart scrolled down"));
    w.close_all();
    end_chart(w.app);
  }
}

bool pane_shown(const App& app) { return app.panes.task_pane.has_value() || app.engine.review_display.comments_pane; }

// Escape closes every side pane, with the keyboard on the grid and after a click in the pane;
// a pane shown over one workbook is gone when another is opened, and stays gone on the way back.
TEST(WalkPlacement, EscapeClosesEverySidePaneAndAPaneBelongsToItsWorkbook) {
  Window w(kWindows[0]);
  raise_chart(w.app);
  for (const TaskPaneRow& row : task_pane_rows()) {
    for (const bool click_in_pane : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (click_in_pane ? ", clicked in" : ", keyboard on the grid"));
      w.app.panes.task_pane = std::string(row.name);
      w.frames(3);
      ASSERT_TRUE(pane_shown(w.app));
      if (click_in_pane) {
        const ControlDescription* heading = w.control("heading", tr(Language::English, row.title));
        ASSERT_NE(heading, nullptr);
        w.click(heading->rect.x + heading->rect.width / 2, heading->rect.y + heading->rect.height / 2);
      }
      w.key(Key::Escape);
      EXPECT_FALSE(pane_shown(w.app)) << "Escape leaves the pane open";
      w.close_all();
    }
  }
  // Escape goes to what is nearer first: an entry being typed ends, the pane stays.
  end_chart(w.app);
  w.app.panes.task_pane = "watch";
  w.frames(2);
  w.type("7");
  ASSERT_TRUE(w.app.editing.cell_edit.has_value());
  w.key(Key::Escape);
  EXPECT_FALSE(w.app.editing.cell_edit.has_value());
  EXPECT_TRUE(pane_shown(w.app)) << "the Escape that ended the entry closed the pane too";
  w.close_all();

  raise_chart(w.app);
  w.app.panes.task_pane = "formatChart";
  w.frames(3);
  ASSERT_TRUE(w.app.run_command("file.new", JsonValue::object()));
  w.frames(3);
  EXPECT_FALSE(pane_shown(w.app)) << "the Format Chart pane stays over the next workbook";
  ASSERT_TRUE(w.app.run_command("window.activate", JsonValue{{"index", 0}}));
  w.frames(3);
  EXPECT_FALSE(pane_shown(w.app)) << "the pane comes back with its workbook";
  end_chart(w.app);
}

// The controls drawn on the ribbon's card this frame, as "role label", with the rectangles they
// are described by (their shown parts; two controls may share a label in a language).
using CardControls = std::map<std::string, std::vector<Rect>>;
CardControls card_controls(const Window& w, Faults& faults, const std::string& where) {
  const ControlDescription* card = w.control("group", "Ribbon");
  CardControls found;
  if (card == nullptr) {
    faults.push_back(where + ": no ribbon card");
    return found;
  }
  for (const ControlDescription& c : w.app.widgets.controls) {
    if (&c == card || c.role == "key tip" || c.rect.y < card->rect.y || c.rect.y >= card->rect.y + card->rect.height)
      continue;
    if (c.rect.x < card->rect.x - 0.5f || c.rect.x + c.rect.width > card->rect.x + card->rect.width + 0.5f)
      faults.push_back(where + ": " + c.role + " \"" + c.label + "\" is described past the card's edge");
    found[c.role + " " + c.label].push_back(c.rect);
  }
  return found;
}

// A tab wider than the small window scrolls sideways: the person reaches each of its controls
// by scrolling the card, none is described where the card does not show it, and each is drawn
// whole: as high as in a window wide enough for the tab at every turn (nothing, the card's scroll
// bar included, lies over its lower part), and as wide at one turn at least.
TEST(WalkPlacement, EveryRibbonControlIsReachedByScrollingTheCardAndDrawnWhole) {
  for (const Language language : {Language::English, Language::German}) {
    SCOPED_TRACE(language == Language::German ? "German" : "English");
    Window wide(WindowCase{"wide", {4000.0f, 900.0f}, language});
    Window narrow(WindowCase{"narrow", {1024.0f, 700.0f}, language});
    for (const RibbonTab& tab : ribbon_tabs()) {
      if (tab.contextual) continue;
      const std::string name(tr(Language::English, tab.label));
      Faults faults;
      for (Window* w : {&wide, &narrow}) {
        w->app.ui.ribbon_tab = name;
        w->frames(3);
      }
      const CardControls all = card_controls(wide, faults, name + " (wide)");
      std::set<std::string> reached, cut;
      std::map<std::string, std::set<std::size_t>> whole;  // which of the wide rectangles were matched
      const auto same = [](float a, float b) { return std::abs(a - b) <= 0.5f; };
      const auto take = [&](const CardControls& shown) {
        for (const auto& [control, rects] : shown) {
          reached.insert(control);
          const auto full = all.find(control);
          if (full == all.end()) continue;
          for (const Rect& rect : rects) {
            const bool high = std::ranges::any_of(full->second, [&](const Rect& r) { return same(r.height, rect.height); });
            if (!high && cut.insert(control).second)
              faults.push_back(name + ": " + control + " is cut to " + std::to_string(static_cast<int>(rect.height)) +
                               " px high of " + std::to_string(static_cast<int>(full->second.front().height)));
            for (std::size_t i = 0; i < full->second.size(); ++i)
              if (same(full->second[i].width, rect.width) && same(full->second[i].height, rect.height))
                whole[control].insert(i);
          }
        }
      };
      const auto all_whole = [&] {
        return std::ranges::all_of(all, [&](const auto& entry) { return whole[entry.first].size() == entry.second.size(); });
      };
      take(card_controls(narrow, faults, name));
      const ControlDescription* card = narrow.control("group", "Ribbon");
      ASSERT_NE(card, nullptr);
      for (int turn = 0; turn < 80 && !all_whole(); ++turn) {
        narrow.platform.inject(PointerMoved{card->rect.x + card->rect.width / 2, card->rect.y + card->rect.height / 2});
        narrow.platform.inject(Scroll{-3.0f, 0.0f});
        narrow.frames(2);
        card = narrow.control("group", "Ribbon");
        ASSERT_NE(card, nullptr);
        take(card_controls(narrow, faults, name));
      }
      for (const auto& [control, rect] : all) {
        if (!reached.contains(control))
          faults.push_back(name + ": " + control + " is never drawn in the small window");
        else if (whole[control].size() < rect.size())
          faults.push_back(name + ": " + control + " is never drawn whole in the small window");
      }
      expect_none(faults);
      // Back to the tab's start for the next one.
      for (int turn = 0; turn < 80; ++turn) narrow.platform.inject(Scroll{3.0f, 0.0f});
      narrow.frames(2);
    }
  }
}

// The controls a frame describes inside the window, as "role label", with their rectangles.
CardControls shown_controls(const Window& w) {
  CardControls found;
  for (const ControlDescription& c : w.app.widgets.controls)
    if (c.rect.y >= 0.0f && c.rect.y + c.rect.height <= w.platform.size.height + 0.5f)
      found[c.role + " " + c.label].push_back(c.rect);
  return found;
}

// Each page of the File view fits the small window or scrolls by the wheel to what it holds: a
// control shown in a window tall enough for the page is reached whole in the small one by
// turning the wheel over the page.
TEST(WalkPlacement, EveryFileViewPageFitsTheSmallWindowOrScrollsByTheWheel) {
  for (const Language language : {Language::English, Language::German}) {
    SCOPED_TRACE(language == Language::German ? "German" : "English");
    Window tall(WindowCase{"tall", {1024.0f, 2400.0f}, language});
    Window small(WindowCase{"small", {1024.0f, 700.0f}, language});
    // Two pages of rows, so that the Print page shows a preview and its page steps.
    JsonValue rows = JsonValue::array();
    for (int i = 0; i < 80; ++i) rows.push_back(JsonValue::array({i, "row"}));
    for (Window* w : {&tall, &small})
      ASSERT_TRUE(w->app.engine.run("range.setValues", {{"range", "A1:B80"}, {"values", rows}}));
    for (int page = 0; page < static_cast<int>(BackstagePage::Close); ++page) {
      const std::string name(backstage_page_name(static_cast<BackstagePage>(page)));
      for (Window* w : {&tall, &small}) {
        ASSERT_TRUE(w->app.run_command("ui.backstage", JsonValue{{"page", name}})) << name;
        w->frames(4);
      }
      const CardControls all = shown_controls(tall);
      CardControls reached = shown_controls(small);
      // The Print page's preview makes room for its page steps: they show without a turn.
      if (name == "print")
        for (const char* step : {"Previous page", "Next page"}) {
          const ControlDescription* c = small.control("button", tr(language, step));
          ASSERT_NE(c, nullptr) << step;
          EXPECT_GE(c->rect.height, tall.control("button", tr(language, step))->rect.height - 0.5f)
              << step << " is cut at the window's bottom";
        }
      for (int turn = 0; turn < 30; ++turn) {
        wheel_down(small, 700.0f, 400.0f, 2);
        for (auto& [control, rects] : shown_controls(small)) {
          auto& into = reached[control];
          into.insert(into.end(), rects.begin(), rects.end());
        }
      }
      for (const auto& [control, rects] : all) {
        const auto found = reached.find(control);
        const bool whole = found != reached.end() && std::ranges::any_of(found->second, [&](const Rect& r) {
          // A control as wide as the page gives the page's scroll bar its room.
          return std::abs(r.height - rects.front().height) <= 0.5f &&
                 r.width >= rects.front().width - ImGui::GetStyle().ScrollbarSize - 0.5f;
        });
        EXPECT_TRUE(whole) << name << ": " << control << " is never drawn whole in the small window";
      }
      for (Window* w : {&tall, &small}) {
        w->app.backstage.reset();
        w->frames(2);
      }
    }
  }
}

// A dialog with tabs keeps its size from tab to tab.
TEST(WalkPlacement, FormatCellsKeepsItsSizeOnEveryTab) {
  for (const WindowCase& window_case : kWindows) {
    SCOPED_TRACE(window_case.name);
    Window w(window_case);
    std::optional<Rect> first;
    for (const char* tab : {"Number", "Alignment", "Font", "Border", "Fill", "Protection"}) {
      w.app.open_dialog("formatCells", JsonValue{{"tab", tab}});
      w.frames(5);
      const auto dialog = std::ranges::find(w.app.widgets.controls, std::string("dialog"), &ControlDescription::role);
      ASSERT_NE(dialog, w.app.widgets.controls.end()) << tab;
      if (!first) first = dialog->rect;
      EXPECT_EQ(dialog->rect.width, first->width) << tab;
      EXPECT_EQ(dialog->rect.height, first->height) << tab;
      w.close_all();
    }
  }
}

// The grid's pop-ups at the window's edges: the filter drop-down of column A, the cell menu
// of a cell near the bottom right, and the sheet-tab menu, which Escape closes.
TEST(WalkPlacement, TheGridsPopUpsAtTheEdgesLieInsideTheWindow) {
  for (const WindowCase& window_case : kWindows) {
    SCOPED_TRACE(window_case.name);
    Window w(window_case);
    ASSERT_TRUE(w.app.engine.run("range.setValues",
                                 {{"range", "A1:A4"}, {"values", JsonValue::parse(R"([["Head"], [1], [2], [3]])")}}));
    ASSERT_TRUE(w.app.engine.run("selection.set", {{"range", "A1"}}));
    ASSERT_TRUE(w.app.engine.run("data.filter", JsonValue::object()));
    w.frames(2);
    const engine::Document& doc = **w.app.engine.active_document();
    const grid::RectF button = grid::filter_button_rect(*w.app.grid->last_geometry, *doc.workbook->sheets[0], 0, 0);
    w.click(std::floor((button.left + button.right) / 2), std::floor((button.top + button.bottom) / 2));
    w.frames(3);
    ASSERT_TRUE(w.app.grid_panel.popups.filter_dropdown.has_value());
    expect_none(outside_faults(w, "the filter drop-down of column A"));
    for (const char* label : {"(Select All)", "1", "2", "3"}) EXPECT_NE(w.control("check box", label), nullptr) << label;
    EXPECT_NE(w.control("button", "Apply"), nullptr);
    w.close_all();

    const Rect cells = *w.app.grid_panel.content_rect;
    w.click(cells.x + cells.width - 40.0f, cells.y + cells.height - 12.0f, 1);
    ASSERT_TRUE(w.app.grid_panel.popups.cell_menu.has_value());
    expect_none(outside_faults(w, "the cell menu near the bottom right"));
    w.close_all();

    // The in-cell list of a cell near the bottom right, opened by its button: inside the
    // window, every item whole, no scrolling for three items.
    const grid::GridGeometry& g = *w.app.grid->last_geometry;
    const core::CellRef near_corner = g.cell_at(cells.x + cells.width - 140.0f, cells.y + cells.height - 12.0f);
    ASSERT_TRUE(w.app.engine.run("data.validation", {{"range", near_corner.to_a1()}, {"type", "list"},
                                                     {"formula1", "\"Red,Green,Blue\""}, {"dropdown", true}}));
    ASSERT_TRUE(w.app.engine.run("selection.set", {{"range", near_corner.to_a1()}}));
    w.frames(2);
    const ControlDescription* list_button = w.control("list button", near_corner.to_a1());
    ASSERT_NE(list_button, nullptr) << "no list button beside " << near_corner.to_a1();
    w.click_control("list button", near_corner.to_a1());
    w.frames(2);
    ASSERT_TRUE(w.app.grid_panel.popups.list_dropdown.has_value());
    expect_none(outside_faults(w, "the in-cell list near the bottom right"));
    const ImGuiWindow* list = ImGui::FindWindowByName("dv_list");
    ASSERT_NE(list, nullptr);
    const grid::RectF shown{list->Pos.x, list->Pos.y, list->Pos.x + list->Size.x, list->Pos.y + list->Size.y};
    for (const char* item : {"Red", "Green", "Blue"}) {
      const ControlDescription* c = w.control("list item", item);
      ASSERT_NE(c, nullptr) << item;
      EXPECT_TRUE(c->rect.y >= shown.top - 0.5f && c->rect.y + c->rect.height <= shown.bottom + 0.5f)
          << item << " is cut: from " << c->rect.y << " to " << c->rect.y + c->rect.height << " in a list from "
          << shown.top << " to " << shown.bottom;
    }
    for (const ImGuiWindow* child : GImGui->Windows) {
      if (child->ParentWindow != list) continue;
      EXPECT_EQ(child->ScrollMax.y, 0.0f) << "a scroll bar for three items";
    }
    w.close_all();

    // A chart near the bottom right has a menu of its own, inside the window.
    ASSERT_TRUE(w.app.engine.run("range.setValues", {{"range", "B2:B3"}, {"values", JsonValue::parse("[[1], [2]]")}}));
    ASSERT_TRUE(w.app.engine.run("insert.chart", {{"type", "column"}, {"range", "B2:B3"}}));
    const std::uint32_t chart = (*w.app.engine.active_document())->workbook->sheets[0]->charts.back().id;
    const core::CellRef chart_at = g.cell_at(cells.x + cells.width - 300.0f, cells.y + cells.height - 120.0f);
    ASSERT_TRUE(w.app.engine.run("object.move", {{"kind", "chart"}, {"id", chart}, {"at", chart_at.to_a1()}}));
    w.frames(2);
    w.click(cells.x + cells.width - 200.0f, cells.y + cells.height - 40.0f, 1);
    EXPECT_FALSE(w.app.grid_panel.popups.cell_menu.has_value()) << "the cell menu for a right-click on a chart";
    ASSERT_TRUE(w.app.grid_panel.popups.object_menu.has_value());
    expect_none(outside_faults(w, "the chart's menu near the bottom right"));
    w.close_all();

    const ControlDescription* tab = w.control("sheet tab", "Sheet1");
    ASSERT_NE(tab, nullptr);
    w.click(tab->rect.x + tab->rect.width / 2, tab->rect.y + tab->rect.height / 2, 1);
    ASSERT_TRUE(Window::popup_open());
    expect_none(outside_faults(w, "the sheet-tab menu"));
    w.key(Key::Escape);
    EXPECT_FALSE(Window::popup_open()) << "Escape leaves the sheet-tab menu open";
  }
}

// A table's filter drop-down at the window's edges: the table at column A and the one whose
// last column is the last the window shows open their drop-downs inside the window.
TEST(WalkPlacement, ATablesFilterDropDownLiesInsideTheWindowAtEitherEdge) {
  for (const WindowCase& window_case : kWindows) {
    SCOPED_TRACE(window_case.name);
    Window w(window_case);
    const Rect cells = *w.app.grid_panel.content_rect;
    const core::CellRef last = w.app.grid->last_geometry->cell_at(cells.x + cells.width - 30.0f, cells.y + 30.0f);
    const std::string right_start = core::column_letters(last.col - 1), right_end = core::column_letters(last.col);
    for (const auto& [where, range, header] :
         {std::tuple{"column A", std::string("A1:B4"), std::string("A1")},
          std::tuple{"the last column", right_start + "1:" + right_end + "4", right_end + "1"}}) {
      SCOPED_TRACE(where);
      ASSERT_TRUE(w.app.engine.run("range.setValues",
                                   {{"range", range}, {"values", JsonValue::parse(R"([["Head", "Sum"], [1, 4], [2, 5], [3, 6]])")}}));
      ASSERT_TRUE(w.app.engine.run("insert.table", {{"range", range}, {"header", true}}));
      w.frames(2);
      const core::CellRef at = core::CellRef::parse_a1(header).value();
      const engine::Document& doc = **w.app.engine.active_document();
      const grid::RectF button = grid::filter_button_rect(*w.app.grid->last_geometry, *doc.workbook->sheets[0], at.row, at.col);
      w.click(std::floor((button.left + button.right) / 2), std::floor((button.top + button.bottom) / 2));
      w.frames(3);
      ASSERT_TRUE(w.app.grid_panel.popups.filter_dropdown.has_value());
      expect_none(outside_faults(w, std::string("the table's filter drop-down of ") + where));
      EXPECT_NE(w.control("button", "Apply"), nullptr);
      w.close_all();
    }
  }
}

// How each contextual tab comes and goes, by its name: a new contextual tab needs a row here.
struct ContextualRecipe {
  std::string_view tab;
  void (*raise)(App& app);
  void (*end)(App& app);
};

void raise_table(App& app) {
  (void)app.run_command("insert.table", {{"range", "A1:B2"}, {"name", "Sales"}});
  (void)app.run_command("selection.set", {{"range", "A1"}});
}
void end_table(App& app) { (void)app.run_command("selection.set", {{"range", "E9"}}); }

constexpr ContextualRecipe kRecipes[] = {
    {"Table Design", raise_table, end_table},
    {"Chart Design", raise_chart, end_chart},
};
// Raised only from the page view's header editor, which ends it with a tab of its own.
const std::set<std::string, std::less<>> kRaisedElsewhere = {"Header & Footer"};

// A contextual tab chosen and then ended leaves the ribbon on the tab chosen before it, marked,
// and the control channel names that tab.
TEST(WalkPlacement, AContextualTabThatEndsGivesTheRibbonBackToTheTabBefore) {
  for (const RibbonTab& row : ribbon_tabs()) {
    if (!row.contextual) continue;
    const std::string name(tr(Language::English, row.label));
    SCOPED_TRACE(name);
    const auto recipe = std::ranges::find(kRecipes, name, &ContextualRecipe::tab);
    if (recipe == std::end(kRecipes)) {
      EXPECT_TRUE(kRaisedElsewhere.contains(name)) << "no way to raise the tab in the walk";
      continue;
    }
    Window w(kWindows[0]);
    w.click_control("tab", "Data");
    recipe->raise(w.app);
    w.frames(3);
    w.click_control("tab", name);
    ASSERT_EQ(w.app.ui.ribbon_tab, name);
    recipe->end(w.app);
    w.frames(3);
    EXPECT_EQ(w.app.ui.ribbon_tab, "Data");
    const ControlDescription* data = w.control("tab", "Data");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->checked.value_or(false)) << "no tab is marked";
  }
}

}  // namespace
}  // namespace tabulon::ui::walk_placement
