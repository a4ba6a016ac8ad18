// Key tips: the table's lookups, the shortcut pass over raw events, and the window driven by
// Alt and letters headless, badges found in the frame's control descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "blank_book.hpp"
#include "ribbon/keytip_badges.hpp"
#include "ribbon/keytip_pass.hpp"
#include "widgets/keytip_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Kind = KeyTipAction::Kind;
using Targets = std::vector<std::string_view>;

TEST(KeyTipTable, RowsAreUniqueSequencesOfLettersAndDigits) {
  std::map<KeyTipKind, int> kinds;
  std::set<std::string_view> keys;
  for (const KeyTip& row : keytip_rows()) {
    SCOPED_TRACE(row.keys);
    ++kinds[row.kind];
    EXPECT_TRUE(keys.insert(row.keys).second) << "twice";
    EXPECT_TRUE(row.keys.size() >= 1 && row.keys.size() <= 5);
    EXPECT_TRUE(std::ranges::all_of(row.keys, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }));
    EXPECT_EQ(row.target.empty(), row.kind == KeyTipKind::PrefixOnly);
  }
  EXPECT_EQ(keytip_rows().size(), 384u);
  EXPECT_EQ(kinds[KeyTipKind::Command], 217);
  EXPECT_EQ(kinds[KeyTipKind::Dialog], 54);
  EXPECT_EQ(kinds[KeyTipKind::CommandIfRegistered], 36);
  EXPECT_EQ(kinds[KeyTipKind::OpenMenu], 31);
  EXPECT_EQ(kinds[KeyTipKind::Tab], 13);
  EXPECT_EQ(kinds[KeyTipKind::PrefixOnly], 33);
}

TEST(KeyTipTable, ExactPrefixAndOpenLevels) {
  EXPECT_EQ(keytip_exact("HAL"), (std::pair{KeyTipKind::Command, std::string_view("home.alignLeft")}));
  EXPECT_EQ(keytip_exact("ES"), (std::pair{KeyTipKind::Dialog, std::string_view("pasteSpecial")}));
  EXPECT_EQ(keytip_exact("E"), (std::pair{KeyTipKind::Tab, std::string_view("Home")}));
  EXPECT_EQ(keytip_exact("HB"), (std::pair{KeyTipKind::PrefixOnly, std::string_view()}));
  EXPECT_FALSE(keytip_exact("HA"));
  EXPECT_FALSE(keytip_exact("hal"));
  struct Case {
    std::string_view letters;
    bool prefix, open;
  };
  constexpr Case kCases[] = {
      {"H", true, false},   // a tab row: not an open level, though longer rows extend it
      {"HA", true, true},   // no row of its own, extended
      {"HB", true, true},   // a prefix row
      {"HAL", false, false}, {"F", true, true}, {"J", true, true}, {"Z", false, false},
      {"NZT", true, false},  // complete, although "NZTX" extends it
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.letters);
    EXPECT_EQ(keytip_prefix_exists(c.letters), c.prefix);
    EXPECT_EQ(keytip_is_open_prefix(c.letters), c.open);
  }
  EXPECT_EQ(keytip_of_tab("Home"), "H");
  EXPECT_EQ(keytip_of_tab("Draw"), "JI");
  EXPECT_FALSE(keytip_of_tab("Automate"));
  EXPECT_EQ(keytip_of_tab("Table Design"), "JT");
  EXPECT_EQ(keytip_of_tab("Chart Design"), "JC");
}

TEST(KeyTipTable, ControlBadges) {
  struct Case {
    std::string_view typed, target;
    std::optional<std::string> shown;
  };
  const Case kCases[] = {
      {"", "home.bold", std::nullopt},  // no control badge before a tab letter
      {"H", "home.bold", "H1"},
      {"H", "home.borders", "HB"},       // HBA … HBY share "HB"
      {"HB", "home.borders", std::nullopt},  // their common prefix is no longer than typed
      {"H", "home.strikethrough", std::nullopt},  // not in the table
      {"HAL", "home.alignLeft", std::nullopt},    // nothing remains
      {"NZ", "insert.textBox", "NZT"},   // the common part of NZTX and NZT
      {"H", "dialog:insertCells", "HI"},
      {"O", "home.autofitColumnWidth", "OCA"},
      {"H", "edit.paste", "HVP"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.typed) + " " + std::string(c.target));
    EXPECT_EQ(keytip_remaining_keys(c.typed, c.target), c.shown);
  }
  const Targets alignment = {"home.alignLeft", "home.alignCenter", "home.alignRight", "home.alignTop"};
  EXPECT_EQ(keytip_lookup("H", alignment), "HA");
  EXPECT_EQ(keytip_lookup("HA", alignment), "HAL");
  EXPECT_EQ(keytip_lookup("", alignment), std::nullopt);
  // Styles: HFDC and the HL level; three rows begin with HL against one with HF.
  EXPECT_EQ(keytip_lookup("H", Targets{"home.conditionalFormat", "home.manageRules", "home.clearRules"}), "HL");
  EXPECT_EQ(keytip_badges("H", Targets{"home.borders"}), std::vector<std::string>{"HB"});
  const Targets paste = {"edit.paste", "edit.pasteSpecial", "dialog:pasteSpecial"};
  EXPECT_EQ(keytip_badges("H", paste), std::vector<std::string>{"HV"});
  EXPECT_TRUE(keytip_badges("", paste).empty());  // "H" and "E" are tab rows, not levels
  EXPECT_TRUE(keytip_badges("E", paste).empty());  // ES is the menu entry's, not the button's
  EXPECT_EQ(keytip_badges("", Targets{"file.saveAs"}), std::vector<std::string>{"F"});
  EXPECT_EQ(keytip_menu_entry_key("E", "dialog:pasteSpecial"), "ES");
  EXPECT_EQ(keytip_menu_entry_key("HV", "dialog:pasteSpecial"), "HVS");
  EXPECT_FALSE(keytip_menu_entry_key("H", "dialog:pasteSpecial"));
}

TEST(KeyTipTable, ExtensionSearchWalksScopeAfterScope) {
  const Targets scopes = {"home.insertRows", "nothing.here", "dialog:insertCells"};
  KeytipSearch search{scopes};
  std::vector<std::string_view> found;
  while (const auto key = keytip_extensions_step(search, "HI")) found.push_back(*key);
  EXPECT_EQ(found, (std::vector<std::string_view>{"HIR", "HIE", "HII"}));
  const std::span<const std::string_view> keys = collect_keytips_matching("home.autofitColumnWidth");
  EXPECT_EQ(std::vector<std::string_view>(keys.begin(), keys.end()), (std::vector<std::string_view>{"HOI", "OCA"}));
  EXPECT_EQ(collect_keytips_of_length(keys, 3).size(), 2u);
  const std::span<const std::string_view> lists[] = {keys, collect_keytips_matching("home.bold")};
  EXPECT_EQ(collect_keytip_extensions(lists, "H"), (std::vector<std::string_view>{"HOI", "H1"}));
}

// The pass over raw events, without a window.
KeyEvent press(Key key, Modifiers mods = {}, bool repeat = false) { return KeyEvent{key, 0, true, mods, repeat, key}; }
KeyEvent release(Key key, Modifiers mods = {}) { return KeyEvent{key, 0, false, mods, false, key}; }
constexpr Modifiers kAltHeld{.alt = true};
constexpr Modifiers kCtrlHeld{.ctrl = true, .command = true};

struct Pass {
  KeyTips tips;
  std::vector<KeyTipAction> actions;
  std::size_t passed = 0;  // events of the last call that went on to the toolkit
  void feed(std::vector<RawEvent> events, bool allowed = true, bool mac = false) {
    std::vector<KeyTipAction> got = collect_shortcut_actions(tips, events, allowed, mac);
    passed = events.size();
    actions.insert(actions.end(), got.begin(), got.end());
  }
  void alt() { feed({press(Key::LeftAlt, kAltHeld), release(Key::LeftAlt)}); }
  void letters(std::string_view text) {
    for (char c : text) {
      const Key key = c >= '0' && c <= '9' ? static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'))
                                           : static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
      feed({press(key), TextEvent{std::string(1, c)}, release(key)});
    }
  }
};

TEST(ShortcutPass, SequencesRunTheirActions) {
  struct Case {
    std::string_view letters;
    std::optional<std::string> typed_after;
    std::vector<KeyTipAction> actions;
  };
  const Case kCases[] = {
      {"H", "H", {{Kind::Tab, "Home"}}},
      {"HAL", std::nullopt, {{Kind::Tab, "Home"}, {Kind::Command, "home.alignLeft"}}},
      {"HBA", std::nullopt, {{Kind::Tab, "Home"}, {Kind::Command, "home.borders", JsonValue{{"preset", "all"}}}}},
      {"H1", std::nullopt, {{Kind::Tab, "Home"}, {Kind::Command, "home.bold"}}},
      {"ES", std::nullopt, {{Kind::Tab, "Home"}, {Kind::Dialog, "pasteSpecial"}}},
      {"NZT", std::nullopt, {{Kind::Tab, "Insert"}, {Kind::Command, "insert.textBox"}}},
      {"HFF", std::nullopt, {{Kind::Tab, "Home"}, {Kind::OpenMenu, "home.fontName"}}},
      {"Q", std::nullopt, {{Kind::CommandIfRegistered, "ui.search"}}},
      {"FA", std::nullopt, {{Kind::Command, "file.saveAs"}}},
      {"F", "F", {}},
      {"Z", "", {}},     // begins nothing: ignored, the mode stays
      {"HZ", "H", {{Kind::Tab, "Home"}}},
      {"JI", std::nullopt, {{Kind::Tab, "Draw"}}},  // a tab row that begins nothing longer
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.letters);
    Pass pass;
    pass.alt();
    ASSERT_EQ(pass.tips.typed, "");
    EXPECT_EQ(pass.passed, 0u);
    pass.letters(c.letters);
    EXPECT_EQ(pass.tips.typed, c.typed_after);
    EXPECT_EQ(pass.actions, c.actions);
    EXPECT_EQ(pass.passed, 0u) << "the last letter, its text and its release are consumed";
  }
}

TEST(ShortcutPass, EnteringAndLeavingTheMode) {
  Pass pass;
  // Alt, C, Alt up: the C cleared the pending Alt, and the chord reaches the toolkit.
  pass.feed({press(Key::LeftAlt, kAltHeld), press(Key::C, kAltHeld), release(Key::C, kAltHeld), release(Key::LeftAlt)});
  EXPECT_FALSE(pass.tips.typed);
  EXPECT_EQ(pass.passed, 3u);
  pass.feed({press(Key::F10), release(Key::F10)});
  EXPECT_EQ(pass.tips.typed, "");
  EXPECT_EQ(pass.passed, 0u);
  pass.feed({press(Key::F10), release(Key::F10)});
  EXPECT_FALSE(pass.tips.typed);
  pass.alt();
  pass.alt();
  EXPECT_FALSE(pass.tips.typed) << "Alt again leaves";
  // Shift+F10 is the grid's context menu while the mode is off.
  pass.feed({press(Key::F10, {.shift = true})});
  EXPECT_FALSE(pass.tips.typed);
  EXPECT_EQ(pass.passed, 1u);

  // Escape takes back the last letter, then the one before, then leaves.
  pass.alt();
  pass.letters("HF");
  ASSERT_EQ(pass.tips.typed, "HF");
  const std::optional<std::string> after_escapes[] = {"H", "", std::nullopt};
  for (const auto& expected : after_escapes) {
    pass.feed({press(Key::Escape), release(Key::Escape)});
    EXPECT_EQ(pass.tips.typed, expected);
    EXPECT_EQ(pass.passed, 0u);
  }

  // Ctrl+C leaves and goes on to the grid as a copy.
  pass.alt();
  pass.letters("H");
  pass.feed({press(Key::C, kCtrlHeld), CopyEvent{}, release(Key::C, kCtrlHeld)});
  EXPECT_FALSE(pass.tips.typed);
  EXPECT_EQ(pass.passed, 3u);

  // On macOS Alt starts nothing and reaches the toolkit; F10 still does.
  pass.feed({press(Key::LeftAlt, kAltHeld), release(Key::LeftAlt)}, true, true);
  EXPECT_FALSE(pass.tips.typed);
  EXPECT_EQ(pass.passed, 2u);
  pass.feed({press(Key::F10), release(Key::F10)}, true, true);
  EXPECT_EQ(pass.tips.typed, "");

  // Keys not allowed (an editor open): the mode ends and nothing is consumed.
  pass.feed({press(Key::H), TextEvent{"h"}}, false);
  EXPECT_FALSE(pass.tips.typed);
  EXPECT_EQ(pass.passed, 2u);
  // Alt held while the wheel turns is no lone Alt.
  pass.feed({press(Key::LeftAlt, kAltHeld), Scroll{0.0f, 1.0f}, release(Key::LeftAlt)});
  EXPECT_FALSE(pass.tips.typed);
  // A click ends the mode too.
  pass.alt();
  pass.feed({PointerButton{0, true}, PointerButton{0, false}});
  EXPECT_FALSE(pass.tips.typed);
  EXPECT_EQ(pass.passed, 2u);
}

TEST(ShortcutPass, TheHeldLetterOfACompletedTipNeverReachesTheGrid) {
  Pass pass;
  pass.alt();
  pass.letters("H");
  pass.feed({press(Key::Num1), TextEvent{"1"}});
  EXPECT_FALSE(pass.tips.typed);
  EXPECT_EQ(pass.passed, 0u);
  // Held down: the repeats and their text, then the release, are all taken.
  pass.feed({press(Key::Num1, {}, true), TextEvent{"1"}, press(Key::Num1, {}, true), TextEvent{"1"}});
  EXPECT_EQ(pass.passed, 0u);
  pass.feed({release(Key::Num1)});
  EXPECT_EQ(pass.passed, 0u);
  // The next press of the key is the grid's again.
  pass.feed({press(Key::Num1), TextEvent{"1"}, release(Key::Num1)});
  EXPECT_EQ(pass.passed, 3u);
}

}  // namespace
}  // namespace tabulon::ui
