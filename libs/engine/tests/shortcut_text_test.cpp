#include "tabulon/engine/shortcut_text.hpp"

#include <gtest/gtest.h>

namespace tabulon::engine {
namespace {

TEST(ShortcutText, HintsReadInThePlatformsKeys) {
  struct Case {
    std::string_view text;
    std::string_view elsewhere;  // away from the Mac; on it every text stays as it is
  };
  constexpr Case kCases[] = {
      {"Cmd+B", "Ctrl+B"},
      {"Cmd+Shift+S", "Ctrl+Shift+S"},
      {"Bold (\u2318B)", "Bold (Ctrl+B)"},
      {"Search commands (\u2318\u21e7Space)", "Search commands (Ctrl+Shift+Space)"},
      {"New sheet (\u21e7F11)", "New sheet (Shift+F11)"},
      // A run of symbols names Ctrl, Alt and Shift in that order, each once.
      {"Paste Values (\u21e7\u2325\u2318V)", "Paste Values (Ctrl+Alt+Shift+V)"},
      {"\u2303\u2318F", "Ctrl+F"},
      {"Cmd+", "Ctrl+"},
      {"Cmd B, Command+B", "Cmd B, Command+B"},
      {"Caf\u00e9 \u2192 Zoom", "Caf\u00e9 \u2192 Zoom"},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shortcut_text_for(c.text, false), c.elsewhere);
    EXPECT_EQ(shortcut_text_for(c.text, true), c.text);
  }
#ifndef __APPLE__
  EXPECT_EQ(this_platforms_keys("Bold (\u2318B)"), "Bold (Ctrl+B)");
#endif
}

}  // namespace
}  // namespace tabulon::engine
