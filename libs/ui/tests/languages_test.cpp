// The interface drawn headless in other languages: which texts follow the language and which
// stay as written, read from the frame's control descriptions as a control client reads them.
#include <gtest/gtest.h>
#include <imgui.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fileview/recent_files.hpp"
#include "home_tab_fixture.hpp"
#include "i18n/translations.hpp"
#include "ribbon/home_menus.hpp"
#include "widgets/popup_bodies.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using ribbon::Menu;

class LanguagesTest : public HomeTabTest {
 protected:
  // The frame's language is the process's: the tests after these read English.
  ~LanguagesTest() override {
    app_.ui.language = Language::English;
    frames(1);
  }
  void set_language(Language language) {
    app_.dispatch_passed_on("app.language.set", JsonValue{{"language", std::string(language_code(language))}});
    ASSERT_EQ(app_.ui.language, language);
    frames(3);  // a new language may rebuild the fonts first
  }
  // Clicks a cell away from the ribbon, which closes an open drop-down.
  void click_away() {
    const auto centre = app_.cell_screen_center(6, 6);
    ASSERT_TRUE(centre);
    app_.queue_click(centre->first, centre->second, 0, 1, Modifiers{});
    frames(4);
  }
  std::vector<std::string> menu_entries() const { return labels("menu item"); }
};

// What a list shows: its entries through `tr` when it is translated, else as written.
std::vector<std::string> expected_entries(Language language, std::span<const MenuItem> items, bool translated) {
  std::vector<std::string> out;
  for (const MenuItem& item : items)
    if (item.label != kMenuSeparator) out.emplace_back(translated ? tr(language, item.label) : item.label);
  return out;
}

TEST_F(LanguagesTest, HomeMenusTranslateExceptBordersAndAutoSum) {
  struct Case {
    std::string_view button;  // the English key of the control that opens the list
    bool split;               // opened by the split button's arrow half
    Menu menu;
    bool translated;
  };
  constexpr Case kCases[] = {
      {"Underline", true, Menu::Underline, true},
      {"Borders", true, Menu::Borders, false},
      {"Orientation", false, Menu::Orientation, true},
      {"Merge & Center", true, Menu::Merge, true},
      {"Accounting Number Format", true, Menu::Accounting, true},
      {"AutoSum", true, Menu::AutoSum, false},
  };
  for (Language language : {Language::Japanese, Language::German, Language::Czech}) {
    SCOPED_TRACE(std::string(language_code(language)));
    set_language(language);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.button));
      const std::string shown(tr(language, c.button));
      click("button", c.split ? shown + " menu" : shown);
      EXPECT_EQ(menu_entries(), expected_entries(language, ribbon::menu_list(c.menu), c.translated));
      click_away();
      EXPECT_TRUE(menu_entries().empty()) << "the drop-down closed";
    }
  }
  // The tables hold these words, so the lists above did change language.
  set_language(Language::German);
  click("button", std::string(tr(Language::German, "Merge & Center")) + " menu");
  EXPECT_NE(control("menu item", "Zellen verbinden"), nullptr);
  click_away();
  click("button", std::string(tr(Language::German, "Borders")) + " menu");
  EXPECT_NE(control("menu item", "Bottom Border"), nullptr);
  EXPECT_NE(control("menu item", "More Borders\u2026"), nullptr);
}

// The chart gallery names its kinds in the interface's language.
TEST_F(LanguagesTest, ChartSubtypesShowInTheInterfaceLanguage) {
  set_language(Language::Portuguese);
  app_.ui.ribbon_tab = "Insert";
  frames(2);
  click("button", tr(Language::Portuguese, "Column or Bar"));
  EXPECT_NE(control("menu item", "Colunas agrupadas"), nullptr) << testing::PrintToString(menu_entries());
  EXPECT_EQ(control("menu item", "Clustered Column"), nullptr);
}

TEST_F(LanguagesTest, DarkModeIsAnnouncedTranslatedAndAllSheetsInEnglish) {
  set_language(Language::Japanese);
  EXPECT_NE(control("check box", "\u30C0\u30FC\u30AF\u30E2\u30FC\u30C9"), nullptr);  // ダークモード
  EXPECT_EQ(control("check box", "Dark Mode"), nullptr);
  EXPECT_NE(control("button", "All sheets"), nullptr);
  set_language(Language::English);
  EXPECT_NE(control("check box", "Dark Mode"), nullptr);
}

// The toolkit's own widgets draw the Page Layout tab's checkbox captions unnoted: the atlas
// holds the language's characters from the first frame in that language all the same.
TEST_F(LanguagesTest, TheAtlasHoldsEveryCharacterOfTheLanguageTable) {
  app_.ui.ribbon_tab = "Page Layout";
  for (Language language : {Language::Chinese, Language::Korean, Language::Japanese}) {
    SCOPED_TRACE(std::string(language_code(language)));
    set_language(language);
    std::string missing;
    for (const i18n::Pair& pair : translation_table(language)) {
      for (std::size_t at = 0; at < pair.text.size();) {
        const char32_t c = core::decode_utf8(pair.text, at);
        if (c >= 0x20 && ImGui::GetIO().FontDefault->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr)
          core::append_utf8(missing, c);
      }
    }
    EXPECT_EQ(missing, "");
  }
}

// The labels drawn in the status bar's row, left to right.
class StatusModeTest : public LanguagesTest {
 protected:
  std::string mode_label() const {
    const ControlDescription* first = nullptr;
    const float bottom = platform_.size.height;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == "label" && c.rect.y > bottom - 26.0f && (!first || c.rect.x < first->rect.x)) first = &c;
    return first ? first->label : std::string();
  }
};

TEST_F(StatusModeTest, TheModeShowsInTheInterfaceLanguage) {
  struct Case {
    Language language;
    std::string_view ready, enter, edit, point;
  };
  const Case kCases[] = {
      {Language::German, "Bereit", "Eingabe", "Bearbeiten", "Punkt"},
      {Language::Japanese, "\u6E96\u5099\u5B8C\u4E86", "\u5165\u529B", "\u7DE8\u96C6", "\u30DD\u30A4\u30F3\u30C8"},
      {Language::English, "Ready", "Enter", "Edit", "Point"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(language_code(c.language)));
    set_language(c.language);
    EXPECT_EQ(mode_label(), c.ready);
    type("5");
    EXPECT_EQ(mode_label(), c.enter);
    key(Key::Escape);
    EXPECT_EQ(mode_label(), c.ready);
    key(Key::F2);
    EXPECT_EQ(mode_label(), c.edit);
    key(Key::Escape);
    type("=");
    key(Key::Right);  // an arrow after "=" points at a cell
    EXPECT_EQ(mode_label(), c.point);
    key(Key::Escape);
  }
}

// A recent workbook modified three days ago, in the File view's list.
TEST_F(LanguagesTest, RelativeTimesFillTheirNumberAfterTranslation) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("tabulon_languages_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path path = folder / "budget.csv";
  std::ofstream(path) << "1\n";
  const auto three_days_ago = fs::file_time_type::clock::now() - std::chrono::hours(3 * 24 + 1);
  fs::last_write_time(path, three_days_ago);
  app_.ui.recent = {path.string()};
  struct Case {
    Language language;
    std::string_view shown;
  };
  constexpr Case kCases[] = {{Language::German, "budget.csv \u00b7 vor 3 Tagen"},
                             {Language::Spanish, "budget.csv \u00b7 hace 3 d\u00edas"},
                             {Language::Japanese, "budget.csv \u00b7 3 \u65E5\u524D"},
                             {Language::English, "budget.csv \u00b7 3 days ago"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(language_code(c.language)));
    set_language(c.language);
    app_.dispatch_passed_on("ui.backstage", JsonValue{{"page", "open"}});
    ASSERT_TRUE(app_.backstage);
    frames(2);
    for (int i = 0; i < 2000 && recent_files_worker_busy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    frames(2);
    EXPECT_NE(control("recent file", c.shown), nullptr) << "the list shows " << testing::PrintToString(labels("recent file"));
    app_.backstage.reset();
    frames(1);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tabulon::ui
