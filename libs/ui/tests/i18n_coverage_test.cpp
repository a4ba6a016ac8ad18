// The coverage walk: the headless window shown through every ribbon tab and its drop-downs,
// every dialog, File view page and task pane, the grid's menus and the sheet-tab menu, with
// the pointer resting on each ribbon control so its tooltip is asked for. Every key `tr` is
// asked for on the way is kept; the keys no table holds are listed in the test's output, and
// the keys the tables hold for these controls must have been asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/dialog_rows.hpp"
#include "home_tab_fixture.hpp"
#include "language_rows.hpp"
#include "i18n/translations.hpp"
#include "panes/task_panes.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

std::set<std::string>& asked() {
  static std::set<std::string> keys;
  return keys;
}

void record(std::string_view key) { asked().emplace(key); }

const std::vector<Language> kTranslated = translated_languages();

bool held_by_some_table(std::string_view key) {
  for (const Language language : kTranslated)
    if (table_text(language, key)) return true;
  return false;
}

// A key on one output line: its line breaks written as "\n".
std::string one_line(std::string_view key) {
  std::string out;
  for (const char c : key) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

class CoverageWalk : public HomeTabTest {
 protected:
  // Every frame of the walk keeps the controls it described, for the walk in each language.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      HomeTabTest::frames(1);
      if (keep_shown_)
        for (const ControlDescription& c : app_.widgets.controls) shown_.emplace(c.role, c.label);
    }
  }
  void walk_everything() {
    walk_ribbon();
    walk_dialogs();
    walk_file_view();
    walk_panes();
    walk_grid_menus();
    walk_views();
  }
  bool keep_shown_ = false;
  std::set<std::pair<std::string, std::string>> shown_;

  CoverageWalk() {
    run("cell.set", {{"cell", "A1"}, {"input", "Region"}});
    run("cell.set", {{"cell", "B1"}, {"input", "Sales"}});
    run("cell.set", {{"cell", "A2"}, {"input", "North"}});
    run("cell.set", {{"cell", "B2"}, {"input", "5"}});
    run("insert.table", {{"range", "A1:B2"}, {"name", "Sales"}});
    run("insert.chart", {{"type", "column"}, {"range", "B1:B2"}});
    run("selection.set", {{"cell", "A2"}});
    asked().clear();
    set_key_recorder(record);
  }
  ~CoverageWalk() override { set_key_recorder(nullptr); }

  void escape() {
    platform_.inject(KeyEvent{Key::Escape, 0, true, {}});
    frames(1);
    platform_.inject(KeyEvent{Key::Escape, 0, false, {}});
    frames(1);
  }
  // The pointer rests a frame on every ribbon control above the grid.
  void hover_ribbon_controls() {
    const float grid_top = app_.grid_panel.content_rect ? app_.grid_panel.content_rect->y : 1e9f;
    std::vector<Rect> spots;
    for (const ControlDescription& c : app_.widgets.controls)
      if ((c.role == "button" || c.role == "check box" || c.role == "combo box") && c.rect.y + c.rect.height < grid_top)
        spots.push_back(c.rect);
    for (const Rect& r : spots) {
      platform_.inject(PointerMoved{r.x + r.width / 2.0f, r.y + r.height / 2.0f});
      frames(1);
    }
    platform_.inject(PointerMoved{-10.0f, -10.0f});
  }
  // The pointer rests on each entry a drop-down added, which opens its submenus.
  void hover_new_entries(const std::vector<ControlDescription>& before) {
    std::set<std::pair<std::string, std::string>> known;
    for (const ControlDescription& c : before) known.emplace(c.role, c.label);
    std::vector<Rect> spots;
    for (const ControlDescription& c : app_.widgets.controls)
      if ((c.role == "menu item" || c.role == "menu") && !known.contains({c.role, c.label})) spots.push_back(c.rect);
    for (const Rect& r : spots) {
      platform_.inject(PointerMoved{r.x + r.width / 2.0f, r.y + r.height / 2.0f});
      frames(1);
    }
  }
  void walk_ribbon() {
    for (const RibbonTab& tab : ribbon_tabs()) {
      if (std::string_view(tab.label) == "Chart Design") app_.grid_panel.selected_chart = chart_id();
      const bool header_footer = std::string_view(tab.label) == "Header & Footer";
      if (header_footer) {
        run("ui.headerFooter.begin", JsonValue::object());
        frames(3);
      }
      app_.ui.ribbon_tab = std::string(tab.label);
      frames(2);
      hover_ribbon_controls();
      for (const RibbonControl& control : tab.controls) {
        if (!control.menu) continue;
        const std::vector<ControlDescription> before = app_.widgets.controls;
        app_.ribbon.pending_popup = std::string(control.menu_request.empty() ? control.command.id : control.menu_request);
        frames(2);
        hover_new_entries(before);
        escape();
      }
      if (header_footer) {
        app_.paper_view.edit.reset();
        run("view.normal", JsonValue::object());
      }
      app_.grid_panel.selected_chart.reset();
    }
  }
  void walk_dialogs() {
    for (const DialogRow* row : dialog_rows()) {
      app_.dialog.reset();
      app_.widgets.message_box.reset();
      app_.open_dialog(std::string(row->id), JsonValue::object());
      frames(2);
    }
    for (const char* tab : {"Number", "Alignment", "Font", "Border", "Fill", "Protection"}) {
      app_.dialog.reset();
      app_.open_dialog("formatCells", JsonValue{{"tab", tab}});
      frames(2);
    }
    app_.dialog.reset();
    app_.widgets.message_box.reset();
    frames(1);
  }
  void walk_file_view() {
    for (const char* page : {"home", "new", "open", "info", "saveAs", "print", "export", "options"}) {
      ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", page}})) << page;
      frames(2);
    }
    app_.backstage.reset();
    frames(1);
  }
  void walk_panes() {
    for (const TaskPaneRow& pane : task_pane_rows()) {
      app_.panes.task_pane = std::string(pane.name);
      frames(2);
    }
    app_.panes.task_pane.reset();
    frames(1);
  }
  // The Page Layout view with its rulers and bands, and the status bar while a cell is typed in.
  void walk_views() {
    run("view.pageLayout", JsonValue::object());
    frames(3);
    run("view.normal", JsonValue::object());
    frames(2);
    platform_.inject(TextEvent{"1"});
    frames(2);
    escape();
  }
  void walk_grid_menus() {
    app_.grid_panel.popups.cell_menu = std::pair{300.0f, 300.0f};
    frames(2);
    escape();
    for (const char* kind : {"chart", "image", "slicer"}) {
      app_.grid_panel.popups.object_menu = GridPopupRequests::ObjectMenu{kind, chart_id(), false, {300.0f, 300.0f}, true};
      frames(2);
      escape();
    }
    app_.grid_panel.popups.object_menu = GridPopupRequests::ObjectMenu{"shape", 1, true, {300.0f, 300.0f}};
    frames(2);
    escape();
    for (const auto header : {GridPopupRequests::Header::Column, GridPopupRequests::Header::Row}) {
      app_.grid_panel.popups.header_menu = header;
      app_.grid_panel.popups.header_anchor = {300.0f, 300.0f};
      frames(2);
      escape();
    }
    ASSERT_FALSE(app_.grid_panel.sheet_tabs.empty());
    const Rect tab = app_.grid_panel.sheet_tabs.front().rect;
    app_.queue_click(tab.x + tab.width / 2.0f, tab.y + tab.height / 2.0f, 1, 1, Modifiers{});
    frames(3);
    escape();
  }
  std::uint32_t chart_id() const { return (*app_.engine.active_document())->workbook->sheets[0]->charts.at(0).id; }
};

TEST_F(CoverageWalk, EveryKeyTheControlsShowIsAskedForAndTheUntranslatedOnesAreListed) {
  walk_everything();
  set_key_recorder(nullptr);

  // The keys shown in English in every language, one a line, for whoever fills the tables.
  std::size_t untranslated = 0;
  for (const std::string& key : asked()) {
    if (held_by_some_table(key)) continue;
    ++untranslated;
    std::cout << "untranslated: " << one_line(key) << '\n';
  }
  std::cout << untranslated << " of " << asked().size() << " keys asked for are shown in English in every language\n";
  RecordProperty("untranslated_keys", static_cast<int>(untranslated));

  // The tables' keys this walk never met: controls it does not reach, or texts no control shows.
  std::set<std::string> table_keys;
  for (const Language language : kTranslated)
    for (const i18n::Pair& entry : translation_table(language)) table_keys.emplace(entry.key);
  std::size_t unmet = 0;
  for (const std::string& key : table_keys)
    if (!asked().contains(key)) {
      ++unmet;
      std::cout << "never asked for: " << one_line(key) << '\n';
    }
  std::cout << unmet << " of " << table_keys.size() << " table keys were never asked for in this walk\n";

  // The context keys, and the tables' keys of controls whose tooltips and labels name them.
  constexpr std::string_view kMustBeAsked[] = {
      "Page Layout|Orientation", "Sheet Options|View", "Options|General", "Options|Save", "Format Cells|Fill",
      "AutoSum (\u2318\u21e7T)", "Bold (\u2318B)", "Copy (\u2318C)", "Cut (\u2318X)", "Italic (\u2318I)",
      "Underline (\u2318U)", "Format Painter (double-click to keep it on)", "Format\nas Table", "Current Date",
      "Current Time", "File Name", "File Path", "Number of Pages", "Page Number", "Sheet Name", "Go to Header",
      "Go to Footer", "Sheet Right-to-Left", "Paste (\u2318V)", "Table (\u2318T)", "Insert Link (\u2318K)",
      "Filter (\u2318\u21e7F)", "Flash Fill (\u2318E)", "Convert to Range", "Table Styles", "About Merrow Tessel",
      "Sort & Filter", "Find & Select", "What-If Analysis", "Recommended Charts", "Print Area", "Page Break\nPreview"};
  for (const std::string_view key : kMustBeAsked) {
    EXPECT_TRUE(asked().contains(std::string(key))) << "never asked for: " << key;
    EXPECT_TRUE(held_by_some_table(key)) << "no table holds: " << key;
  }
}

// The English text of a key, as a control names it: its line breaks as spaces.
std::string shown_english(std::string_view key) {
  const auto bar = key.rfind('|');
  std::string out(bar == std::string_view::npos ? key : key.substr(bar + 1));
  std::ranges::replace(out, '\n', ' ');
  return out;
}

// Roles whose labels are the workbook's own data, a file's name or a typed value.
bool shows_data(std::string_view role) {
  return role == "combo value" || role == "text field" || role == "number field" || role == "recent file" ||
         role == "sheet tab" || role == "cell";
}

// The walk in every language: no control shows the English text of a row where the language's
// table gives its own word, whether the row is missing from the table or the text never went
// through `tr`.
TEST_F(CoverageWalk, EveryLanguageShowsItsOwnWordsOnEverySurface) {
  set_key_recorder(nullptr);
  // The English texts of every row, with the keys that give them.
  std::set<std::string> keys;
  for (const Language language : kTranslated)
    for (const i18n::Pair& entry : translation_table(language)) keys.emplace(entry.key);
  std::map<std::string, std::vector<std::string>> keys_by_english;
  for (const std::string& key : keys) keys_by_english[shown_english(key)].push_back(key);

  // The workbook's cell styles are named by the workbook, as its sheets are.
  const auto doc = app_.engine.active_document();
  ASSERT_TRUE(doc);
  std::set<std::string> style_names;
  for (const std::string& name : engine::display::cell_style_names(*(*doc)->workbook)) style_names.insert(name);

  std::size_t untranslated = 0;
  for (const Language language : kTranslated) {
    SCOPED_TRACE(std::string(language_code(language)));
    app_.dispatch_passed_on("app.language.set", JsonValue{{"language", std::string(language_code(language))}});
    ASSERT_EQ(app_.ui.language, language);
    HomeTabTest::frames(3);  // a new language may rebuild the fonts first
    shown_.clear();
    keep_shown_ = true;
    walk_everything();
    keep_shown_ = false;
    // A label that is this language's own text for some row is its word, though it reads as
    // another row's English ("Info" is German for About).
    std::set<std::string> own_texts;
    for (const i18n::Pair& entry : translation_table(language)) {
      std::string line(entry.text);
      std::ranges::replace(line, '\n', ' ');
      own_texts.insert(std::move(line));
    }
    std::set<std::string> faults;
    for (const auto& [role, label] : shown_) {
      if (own_texts.contains(label)) continue;
      if (shows_data(role) || (role == "button" && style_names.contains(label))) continue;
      const auto found = keys_by_english.find(label);
      if (found == keys_by_english.end()) continue;
      // A text several keys share is English only when none of them translates it otherwise.
      const bool own_word = std::ranges::any_of(found->second, [&](const std::string& key) {
        const std::optional<std::string_view> text = table_text(language, key);
        if (!text) return true;
        std::string line(*text);
        std::ranges::replace(line, '\n', ' ');
        return line != label;
      });
      const bool same_everywhere = std::ranges::all_of(found->second, [&](const std::string& key) {
        const std::optional<std::string_view> text = table_text(language, key);
        if (!text) return false;
        std::string line(*text);
        std::ranges::replace(line, '\n', ' ');
        return line == label;
      });
      if (own_word && !same_everywhere) faults.insert(role + " \"" + label + "\"");
    }
    for (const std::string& fault : faults) ADD_FAILURE() << "shown in English: " << fault;
    untranslated += faults.size();
  }
  std::cout << untranslated << " texts shown in English in the ten languages\n";
  app_.ui.language = Language::English;
  HomeTabTest::frames(1);
}

}  // namespace
}  // namespace tabulon::ui
