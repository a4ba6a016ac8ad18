// Key tips and the quick-access row in a headless window: keys injected as the keyboard sends
// them, badges and menu entries found in the frame's control descriptions, and the commands
// the router was handed read from its observer.
#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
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
      {"button", "Format", {"O", "F"}},    // HO… and HFM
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
      {"HB", "Bottom Border", 14}, {"HD", "Delete Cells\u2026", 4}, {"HE", "Clear All", 5},
      {"HFI", "Down", 6},          {"HFD", "Find\u2026", 5},         {"HI", "Insert Cells\u2026", 4},
      {"HM", "Merge & Center", 4}, {"HS", "Sort A to Z", 4},         {"HU", "SUM", 4},
      {"MX", "Automatic", 3},      {"PB", "Insert Page Break", 2},   {"PR", "Set Print Area", 1},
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

}  // namespace
}  // namespace tabulon::ui
