// Key tips and the quick-access row in a headless window: keys injected as the keyboard sends
// them, badges and menu entries found in the frame's control descriptions, and the commands
// the router was handed read from its observer.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "blank_book.hpp"
#include "grid/cell_value_text.hpp"
#include "ribbon/keytip_badges.hpp"
#include "ribbon/keytip_pass.hpp"
#include "ribbon/quick_access.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

struct TipSent {
  std::string id;
  JsonValue params;
};

class KeyTipWindowTest : public ::testing::Test {
 protected:
  KeyTipWindowTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.command_observer = [this](std::string_view id, const JsonValue& params) {
      sent_.push_back({std::string(id), params});
    };
    frames(2);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.run_command(id, std::move(params))) << id; }
  void key(Key k, Modifiers mods = {}) {
    platform_.inject(KeyEvent{k, 0, true, mods, false, k});
    platform_.inject(KeyEvent{k, 0, false, mods, false, k});
    frames(2);
  }
  void alt() { key(Key::LeftAlt); }
  void letters(std::string_view text) {
    for (char c : text) {
      const Key k = c >= '0' && c <= '9' ? static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'))
                                         : static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
      platform_.inject(KeyEvent{k, 0, true, {}, false, k});
      platform_.inject(TextEvent{std::string(1, static_cast<char>(c - 'A' + 'a'))});
      platform_.inject(KeyEvent{k, 0, false, {}, false, k});
      frames(2);
    }
  }
  const ControlDescription* control(std::string_view role, std::string_view label) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label) return &c;
    return nullptr;
  }
  std::vector<std::string> labels(std::string_view role) const {
    std::vector<std::string> out;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role) out.push_back(c.label);
    return out;
  }
  // The badges drawn under a control: centred on the middle of its bottom edge (a large split
  // button's under its arrow half, below the part described).
  std::vector<std::string> badges_under(std::string_view role, std::string_view label) const {
    const ControlDescription* c = control(role, label);
    if (!c) {
      ADD_FAILURE() << "no " << role << " " << label;
      return {};
    }
    // The nearest row of badges at or below the bottom edge, centred on the control.
    const float bottom = c->rect.y + c->rect.height, mid = c->rect.x + c->rect.width / 2.0f;
    std::vector<std::pair<float, std::string>> found;
    for (const ControlDescription& b : app_.widgets.controls) {
      const float x = b.rect.x + b.rect.width / 2.0f, y = b.rect.y + b.rect.height / 2.0f;
      if (b.role == "key tip" && std::abs(x - mid) < 0.5f && y > bottom - 0.5f) found.emplace_back(y, b.label);
    }
    std::vector<std::string> out;
    if (found.empty()) return out;
    const float nearest = std::ranges::min_element(found)->first;
    for (const auto& [y, text] : found)
      if (y < nearest + 0.5f) out.push_back(text);
    return out;
  }
  bool paste_menu_open() const { return control("menu item", "Paste Special\u2026") != nullptr; }
  std::vector<std::string> sent_ids() const {
    std::vector<std::string> out;
    for (const TipSent& s : sent_) out.push_back(s.id);
    return out;
  }
  model::Style active_cell_style() {
    auto doc = app_.engine.active_document();
    const model::Workbook& book = *(*doc)->workbook;
    return engine::display::cell_style(book, *book.sheets[0], 0, 0);
  }
  bool active_cell_bold() { return active_cell_style().font.bold; }

  HeadlessPlatform platform_;
  App app_;
  std::vector<TipSent> sent_;
};

TEST_F(KeyTipWindowTest, AltThenLettersRunACommandAndTheLettersNeverReachTheGrid) {
  alt();
  ASSERT_EQ(app_.keytips.typed, "");
  // Only the tabs show badges before a letter: Home "H", Insert "N", none on Automate.
  EXPECT_EQ(badges_under("check box", "Bold"), std::vector<std::string>{});
  const std::vector<std::string> tab_badges = labels("key tip");
  EXPECT_EQ(tab_badges, (std::vector<std::string>{"H", "N", "JI", "P", "M", "A", "R", "W"}));
  letters("H");
  EXPECT_EQ(app_.keytips.typed, "H");
  EXPECT_EQ(app_.ui.ribbon_tab, "Home");
  letters("1");
  EXPECT_FALSE(app_.keytips.typed);
  EXPECT_TRUE(active_cell_bold());
  EXPECT_FALSE(app_.editing.cell_edit) << "no letter began an entry";
  EXPECT_EQ(labels("key tip"), std::vector<std::string>{});
}

TEST_F(KeyTipWindowTest, HomeControlsShowTheirRemainingLetters) {
  alt();
  letters("H");
  struct Case {
    std::string_view role, label;
    std::vector<std::string> badges;
  };
  const Case kCases[] = {
      {"check box", "Bold", {"1"}},
      {"check box", "Align Left", {"AL"}},
      {"check box", "Strikethrough", {}},  // no row for it
      {"button", "Paste", {"V"}},
      {"combo box", "Font", {"FF"}},
      {"combo box", "Font Size", {"FS"}},
      {"combo box", "Number Format", {"N"}},
      {"button", "Format", {"O"}},  // its drop-down opens at HO: the one letter it wears
      {"button", "Sort & Filter", {"S"}},
      {"button", "Conditional Formatting", {"L"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(badges_under(c.role, c.label), c.badges);
  }
  letters("A");
  EXPECT_EQ(badges_under("check box", "Align Left"), std::vector<std::string>{"L"});
  EXPECT_EQ(badges_under("check box", "Bold"), std::vector<std::string>{});
  sent_.clear();
  letters("L");
  EXPECT_EQ(sent_ids(), std::vector<std::string>{"home.alignLeft"});
  EXPECT_FALSE(app_.keytips.typed);
}

// The letters are the key-tip table's: Wrap Text is H, W, W (H, W alone opens a level and waits),
// and Strikethrough has no letters, so H, 4 neither strikes through nor ends the mode.
TEST_F(KeyTipWindowTest, WrapTextAndStrikethroughTakeTheTablesLetters) {
  alt();
  letters("H");
  EXPECT_EQ(badges_under("check box", "Wrap Text"), std::vector<std::string>{"WW"});
  EXPECT_EQ(badges_under("check box", "Strikethrough"), std::vector<std::string>{});
  letters("4");
  EXPECT_EQ(app_.keytips.typed, "H") << "a letter no row continues is ignored";
  EXPECT_FALSE(active_cell_style().font.strike);
  letters("W");
  EXPECT_EQ(app_.keytips.typed, "HW");
  EXPECT_FALSE(active_cell_style().align.wrap);
  letters("W");
  EXPECT_FALSE(app_.keytips.typed);
  EXPECT_TRUE(active_cell_style().align.wrap);
  EXPECT_FALSE(active_cell_style().font.strike);
}

TEST_F(KeyTipWindowTest, LettersOpenDropDownsAndDialogs) {
  // "HFF" opens the font list; "E" opens Paste's menu and "S" then Paste Special.
  alt();
  letters("HFF");
  EXPECT_FALSE(app_.keytips.typed);
  EXPECT_EQ(app_.ribbon.open_combo, "Font");
  EXPECT_FALSE(app_.ribbon.pending_popup);
  key(Key::Escape);
  frames(2);
  ASSERT_TRUE(app_.engine.run("edit.copy", engine::JsonValue::object()));  // Paste Special pastes a copy
  alt();
  letters("E");
  EXPECT_EQ(app_.keytips.typed, "E");
  EXPECT_TRUE(paste_menu_open());
  EXPECT_TRUE(control("key tip", "S")) << "Paste Special shows its letter";
  letters("S");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "pasteSpecial");
  EXPECT_FALSE(paste_menu_open());
  app_.dialog.reset();
  frames(2);
  // "HBA" sets All Borders, the entry its badge names; "HV" opens Paste's menu too.
  sent_.clear();
  alt();
  letters("HBA");
  ASSERT_EQ(sent_ids(), (std::vector<std::string>{"ui.ribbonTab", "home.borders"}));
  EXPECT_EQ(sent_[1].params, (JsonValue{{"preset", "all"}}));
  EXPECT_EQ(app_.ribbon.last_border, "all") << "the Borders button repeats the choice";
  alt();
  letters("HV");
  EXPECT_TRUE(paste_menu_open());
  // Format's drop-down shows at "HO" and "OC".
  for (const char* typed : {"HO", "OC"}) {
    app_.keytips.typed = typed;
    for (const RibbonControl& c : home_controls())
      if (c.label == "Format") {
        EXPECT_TRUE(keytip_opens_menu(app_, c)) << typed;
      }
  }
  app_.keytips.typed.reset();
}

TEST_F(KeyTipWindowTest, WhatKeepsAndWhatEndsTheMode) {
  // An unknown first letter keeps the mode; "Q" ends it and runs nothing, ui.search being unknown.
  alt();
  letters("Z");
  EXPECT_EQ(app_.keytips.typed, "");
  sent_.clear();
  letters("Q");
  EXPECT_FALSE(app_.keytips.typed);
  EXPECT_TRUE(sent_.empty());
  // Ctrl+C leaves the mode and copies.
  alt();
  letters("H");
  platform_.inject(KeyEvent{Key::C, 0, true, {.ctrl = true, .command = true}, false, Key::C});
  platform_.inject(CopyEvent{});
  platform_.inject(KeyEvent{Key::C, 0, false, {.ctrl = true, .command = true}, false, Key::C});
  frames(2);
  EXPECT_FALSE(app_.keytips.typed);
  const std::vector<std::string> ids = sent_ids();
  EXPECT_NE(std::ranges::find(ids, "edit.copy"), ids.end());
  // With the cell editor open no key tip works: Alt and "1" are the editor's.
  ASSERT_TRUE(app_.begin_cell_edit(std::nullopt));
  frames(1);
  alt();
  EXPECT_FALSE(app_.keytips.typed);
  letters("H");
  EXPECT_FALSE(app_.keytips.typed);
  EXPECT_EQ(app_.editing.cell_edit->text, "h");
}

// A drop-down entry shows the one letter that reaches it from those typed.
TEST_F(KeyTipWindowTest, MenuEntriesShowTheirNextLetter) {
  std::vector<ControlDescription> drawn;
  const auto entry_frame = [&](std::optional<std::string> typed) {
    app_.keytips.typed = std::move(typed);
    ImGui::NewFrame();
    begin_control_descriptions();
    draw_menu_entry_keytip(app_, "dialog:pasteSpecial", ImVec2(100.0f, 200.0f), ImVec2(300.0f, 220.0f));
    drawn = take_frame_controls();
    ImGui::Render();
  };
  entry_frame("E");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].label, "S");
  EXPECT_FLOAT_EQ(drawn[0].rect.x + drawn[0].rect.width / 2.0f, 290.0f);
  EXPECT_FLOAT_EQ(drawn[0].rect.y + drawn[0].rect.height / 2.0f, 210.0f);
  entry_frame("H");  // "HVS" is two letters away
  EXPECT_TRUE(drawn.empty());
  entry_frame(std::nullopt);
  EXPECT_TRUE(drawn.empty());
}

// A tip that runs a command only when something registers it: ui.search is not registered.
TEST_F(KeyTipWindowTest, IfRegisteredRunsOnlyKnownIds) {
  EXPECT_TRUE(keytip_command_registered("home.bold"));
  EXPECT_TRUE(keytip_command_registered("ui.ribbonTab"));
  EXPECT_FALSE(keytip_command_registered("ui.search"));
  sent_.clear();
  app_.keytips.queued = {{KeyTipAction::Kind::CommandIfRegistered, "ui.search"},
                         {KeyTipAction::Kind::CommandIfRegistered, "home.bold"}};
  frames(1);
  EXPECT_EQ(sent_ids(), std::vector<std::string>{"home.bold"});
}

TEST_F(KeyTipWindowTest, CopyValueAboveGivesTheGeneralText) {
  run("cell.set", JsonValue{{"cell", "A1"}, {"input", "=1/2"}});
  run("cell.set", JsonValue{{"cell", "B1"}, {"input", "=SEQUENCE(3)"}});
  run("cell.set", JsonValue{{"cell", "C1"}, {"input", "TRUE"}});
  run("cell.set", JsonValue{{"cell", "D1"}, {"input", "=1/0"}});
  run("cell.set", JsonValue{{"cell", "E1"}, {"input", "words"}});
  run("cell.set", JsonValue{{"cell", "F1"}, {"input", "3/15/2023"}});
  run("cell.set", JsonValue{{"cell", "G1"}, {"input", "=G9"}});
  auto doc = app_.engine.active_document();
  const model::Workbook& book = *(*doc)->workbook;
  const model::Sheet& sheet = *book.sheets[0];
  struct Case {
    std::uint32_t row, col;
    std::optional<std::string> text;
  };
  const Case kCases[] = {
      {0, 0, "0.5"},   {2, 1, "3"},  // spilled into B3, which stores no cell
      {0, 2, "TRUE"},  {0, 3, "#DIV/0!"}, {0, 4, "words"}, {0, 5, "45000"},
      {0, 6, "0"},     // a formula's empty result still shows
      {5, 5, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    EXPECT_EQ(cell_value_text_general(sheet, c.row, c.col, book), c.text);
  }
  // Ctrl+Shift+' below the spill seeds the editor with the spilled value; below nothing, empty.
  for (const auto& [cell, text] : {std::pair{"B3", "2"}, std::pair{"H2", ""}}) {
    run("selection.set", JsonValue{{"range", cell}});
    frames(1);
    key(Key::Apostrophe, {.ctrl = true, .shift = true, .command = true});
    ASSERT_TRUE(app_.editing.cell_edit) << cell;
    EXPECT_EQ(app_.editing.cell_edit->text, text);
    app_.cancel_cell_edit();
    frames(1);
  }
}

}  // namespace
}  // namespace tabulon::ui

namespace tabulon::ui {
namespace {

// Every level of the table that a drop-down's badge shows opens that drop-down, its entries
// wearing the letters that run them; a level two controls share ("HF") opens nothing.
TEST_F(KeyTipWindowTest, ADropDownsLettersOpenItWithItsEntriesBadges) {
  struct Case {
    const char* letters;
    const char* first_entry;  ///< "" for none open
    int badged;               ///< entries wearing a badge
  };
  const Case kCases[] = {
      {"HB", "Bottom Border", 15}, {"HD", "Delete Cells\u2026", 4}, {"HE", "Clear All", 5},
      {"HFI", "Down", 6},          {"HFD", "Find\u2026", 6},         {"HI", "Insert Cells\u2026", 4},
      {"HM", "Merge & Center", 4}, {"HS", "Sort A to Z", 4},         {"HU", "SUM", 6},
      {"MX", "Automatic", 3},      {"PB", "Insert Page Break", 3},   {"PR", "Set Print Area", 2},
      {"AW", "Goal Seek\u2026", 3}, {"HL", "New Rule\u2026", 2}, {"HF", "", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.letters);
    alt();
    letters(c.letters);
    ASSERT_EQ(app_.keytips.typed, c.letters);
    std::string first;
    int badged = 0;
    for (const ControlDescription& item : app_.widgets.controls) {
      if (item.role != "menu item") continue;
      if (first.empty()) first = item.label;
      for (const ControlDescription& b : app_.widgets.controls) {
        const float x = b.rect.x + b.rect.width / 2, y = b.rect.y + b.rect.height / 2;
        if (b.role == "key tip" && x >= item.rect.x && x <= item.rect.x + item.rect.width && y >= item.rect.y &&
            y <= item.rect.y + item.rect.height)
          ++badged;
      }
    }
    EXPECT_EQ(first, c.first_entry);
    EXPECT_EQ(badged, c.badged);
    app_.keytips.typed.reset();
    key(Key::Escape);
    key(Key::Escape);
  }
}

// The letters of a button with a menu open the menu, as a click does, and each entry wears a
// badge of its own; nothing else shows a badge behind it. Letters whose command would need a
// name open the gallery instead of running bare.
TEST_F(KeyTipWindowTest, LettersOfAButtonWithAMenuOpenItWithABadgeOnEachEntry) {
  struct Case {
    const char* letters;
    std::vector<std::string> entries;  ///< the entries, each to wear one badge
  };
  const Case kCases[] = {
      {"WF", {"Freeze Panes", "Freeze Top Row", "Freeze First Column", "Unfreeze Panes"}},
      {"RN", {"New Note", "Show/Hide Note", "Show All Notes", "Convert to Comments"}},
      {"PM", {"Normal", "Wide", "Narrow", "Custom Margins\u2026"}},
      {"NP", {"Place in Cell", "Place over Cells"}},
      {"NSH", {"Rectangle", "Rounded Rectangle", "Oval", "Triangle", "Line", "Arrow", "Text Box"}},
      {"AV", {"Data Validation\u2026", "Circle Invalid Data", "Clear Validation Circles", "Clear Validation"}},
      {"MS", {}},
      {"HJ", {}},
      {"HT", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.letters);
    alt();
    letters(c.letters);
    EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) << "no menu opens";
    EXPECT_FALSE(app_.widgets.message_box) << "a message instead of the menu";
    std::set<std::string> shown;
    std::size_t inside = 0;
    for (const std::string& entry : c.entries) {
      const ControlDescription* item = control("menu item", entry);
      if (item == nullptr) item = control("button", entry);
      ASSERT_NE(item, nullptr) << entry;
      std::vector<std::string> on;
      for (const ControlDescription& b : app_.widgets.controls) {
        const float x = b.rect.x + b.rect.width / 2, y = b.rect.y + b.rect.height / 2;
        if (b.role == "key tip" && x >= item->rect.x && x <= item->rect.x + item->rect.width && y >= item->rect.y &&
            y <= item->rect.y + item->rect.height)
          on.push_back(b.label);
      }
      EXPECT_EQ(on.size(), 1u) << entry << " wears " << on.size() << " badges";
      for (const std::string& b : on) EXPECT_TRUE(shown.insert(b).second) << entry << ": " << b << " twice";
      inside += on.size();
    }
    EXPECT_EQ(labels("key tip").size(), inside) << "badges left on the ribbon behind the menu";
    app_.keytips.typed.reset();
    key(Key::Escape);
    key(Key::Escape);
    frames(2);
  }
}

// Letters standing for a button or entry that opens a dialog open it, and the button wears them.
TEST_F(KeyTipWindowTest, LettersOfADialogsButtonOpenTheDialog) {
  struct Case {
    const char* letters;
    const char* dialog;
    const char* button;  ///< the ribbon button wearing the last letter, or none
  };
  for (const Case& c : {Case{"PI", "pageSetup", "Print Titles"}, Case{"AVV", "dataValidation", nullptr},
                        Case{"NPC", "insertPicture", nullptr}, Case{"RC", "comment", "New Comment"}}) {
    SCOPED_TRACE(c.letters);
    alt();
    const std::string_view all(c.letters);
    letters(all.substr(0, all.size() - 1));
    if (c.button != nullptr) {
      const ControlDescription* b = control("button", c.button);
      ASSERT_NE(b, nullptr);
      bool worn = false;
      for (const ControlDescription& t : app_.widgets.controls) {
        const float x = t.rect.x + t.rect.width / 2;
        worn = worn || (t.role == "key tip" && t.label == all.substr(all.size() - 1) && x > b->rect.x &&
                        x < b->rect.x + b->rect.width && t.rect.y >= b->rect.y);
      }
      EXPECT_TRUE(worn) << c.button << " does not wear its letter";
    }
    letters(all.substr(all.size() - 1));
    ASSERT_TRUE(app_.dialog.has_value()) << "no dialog opens";
    EXPECT_EQ(app_.dialog->name, c.dialog);
    app_.dialog.reset();
    app_.keytips.typed.reset();
    frames(2);
  }
}

// Every row of the key-tip table pressed as a person presses it (the contextual tabs' over a
// table or a selected chart; the File view's, which leave the window, aside): a command row hands its command over without a refusal for a missing or wrong
// parameter, a dialog row opens its dialog (or its pane), a drop-down row opens its drop-down.
TEST_F(KeyTipWindowTest, EveryRowOfTheTableDoesWhatItsButtonDoes) {
  std::vector<std::string> faults;
  const auto prepare = [&](std::string_view keys) {
    if (!app_.engine.active_document()) (void)app_.run_command("file.new", JsonValue::object());
    (void)app_.run_command("range.setValues", {{"range", "A1:B3"}, {"values", JsonValue::parse(R"([["Item", "Price"], ["Figs", 4], ["Plums", 5]])")}});
    (void)app_.run_command("selection.set", {{"range", "B2"}});
    app_.grid_panel.selected_chart.reset();
    if (keys.starts_with("JT")) (void)app_.run_command("insert.table", {{"range", "A1:B3"}, {"header", true}});
    if (keys.starts_with("JA") || keys.starts_with("JC")) {
      (void)app_.run_command("insert.chart", {{"type", "column"}, {"range", "B2:B3"}});
      const model::Sheet& sheet = *(*app_.engine.active_document())->workbook->sheets[0];
      if (!sheet.charts.empty()) app_.grid_panel.selected_chart = sheet.charts.back().id;
    }
    frames(2);
  };
  for (const KeyTip& row : keytip_rows()) {
    if (row.kind == KeyTipKind::Tab || row.keys.starts_with("F")) continue;
    if (row.kind == KeyTipKind::CommandIfRegistered && !keytip_command_registered(row.target)) continue;
    prepare(row.keys);
    sent_.clear();
    alt();
    letters(row.keys);
    const std::string where = std::string(row.keys) + " (" + std::string(row.target) + ")";
    const bool popup = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel) ||
                       app_.ribbon.open_combo.has_value();
    const std::string message = app_.widgets.message_box ? app_.widgets.message_box->text : std::string();
    switch (row.kind) {
      case KeyTipKind::Command:
      case KeyTipKind::CommandIfRegistered: {
        const std::vector<std::string> ids = sent_ids();
        if (std::ranges::find(ids, std::string(row.target)) == ids.end() && !app_.dialog && !popup)
          faults.push_back(where + ": runs nothing");
        if (message.find("missing `") != std::string::npos || message.find("invalid parameters") != std::string::npos)
          faults.push_back(where + ": runs without its parameter: " + message);
        break;
      }
      case KeyTipKind::Dialog:
        if (!app_.dialog && !app_.panes.task_pane && !app_.engine.review_display.comments_pane && message.empty())
          faults.push_back(where + ": opens no dialog");
        break;
      case KeyTipKind::PrefixOnly: {
        // A level that opens a menu: each entry wears a badge of its own.
        if (!popup || GImGui->OpenPopupStack.empty() || GImGui->OpenPopupStack.back().Window == nullptr) break;
        const ImGuiWindow& menu = *GImGui->OpenPopupStack.back().Window;  // the innermost
        std::set<std::string> worn;
        for (const ControlDescription& item : app_.widgets.controls) {
          if (item.role != "menu item" || !item.enabled) continue;
          if (item.rect.x < menu.Pos.x || item.rect.y < menu.Pos.y || item.rect.x >= menu.Pos.x + menu.Size.x ||
              item.rect.y >= menu.Pos.y + menu.Size.y)
            continue;
          std::vector<std::string> on;
          for (const ControlDescription& b : app_.widgets.controls) {
            const float x = b.rect.x + b.rect.width / 2, y = b.rect.y + b.rect.height / 2;
            if (b.role == "key tip" && x >= item.rect.x && x <= item.rect.x + item.rect.width && y >= item.rect.y &&
                y <= item.rect.y + item.rect.height)
              on.push_back(b.label);
          }
          if (on.size() != 1) faults.push_back(where + ": the entry " + item.label + " wears " + std::to_string(on.size()) + " badges");
          for (const std::string& b : on)
            if (!worn.insert(b).second) faults.push_back(where + ": " + b + " on two entries");
        }
        break;
      }
      case KeyTipKind::OpenMenu: {
        // A button without a drop-down answers the request by running (100%).
        const std::vector<std::string> ids = sent_ids();
        if (!popup && !app_.ribbon.function_list_shown && std::ranges::find(ids, std::string(row.target)) == ids.end())
          faults.push_back(where + ": opens no drop-down");
        break;
      }
      default: break;
    }
    app_.dialog.reset();
    app_.widgets.message_box.reset();
    app_.panes.task_pane.reset();
    app_.keytips.typed.reset();
    key(Key::Escape);
    key(Key::Escape);
    app_.grid_panel.selected_chart.reset();
    if (row.keys.starts_with("J")) {
      (void)app_.run_command("file.close", {{"force", true}});
      frames(2);
    } else {
      (void)app_.run_command("edit.undo", JsonValue::object());
    }
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// On every tab brought forward by its letters, no badge lies over another: each shows.
TEST_F(KeyTipWindowTest, NoBadgeLiesOverAnotherOnAnyTab) {
  platform_.size = Size{4000.0f, 900.0f};  // every control of a tab on the card at once
  frames(2);
  for (const KeyTip& row : keytip_rows()) {
    // E and O are further ways to Home's letters; a contextual tab is not shown on a blank sheet.
    if (row.kind != KeyTipKind::Tab || row.keys == "E" || row.keys == "O") continue;
    SCOPED_TRACE(row.keys);
    alt();
    letters(row.keys);
    if (app_.ui.ribbon_tab != row.target) {
      app_.keytips.typed.reset();
      key(Key::Escape);
      continue;
    }
    std::vector<ControlDescription> badges;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == "key tip") badges.push_back(c);
    for (std::size_t i = 0; i < badges.size(); ++i)
      for (std::size_t j = i + 1; j < badges.size(); ++j) {
        const Rect& a = badges[i].rect;
        const Rect& b = badges[j].rect;
        const bool over = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
        EXPECT_FALSE(over) << badges[i].label << " and " << badges[j].label << " at " << a.x << "," << a.y;
      }
    app_.keytips.typed.reset();
    key(Key::Escape);
    frames(2);
  }
}

}  // namespace
}  // namespace tabulon::ui
