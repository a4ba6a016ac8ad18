/*
 * Checks how the interface state and the preferences become JSON text and come back, and how their
 * two files are saved, loaded and replaced. Reading a text directly is strict: a faulty one gives
 * no value, apart from the scale and the language, which fall back instead. Loading from a folder
 * is more forgiving: it keeps the members it can read, sets a faulty file aside under a new name
 * and returns warnings. The folder tests use a fixture with a temporary directory for each test,
 * and load into a second App so that the values must have come from disk.
 */
#include "tabulon/core/utf8.hpp"
#include "tabulon/ui/preference_files.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;

// A depth of 2 gives "[[]]": arrays nested without any other content.
std::string deep_array(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// text.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(UiStateFile, InterfaceScaleTakesAnyValue) {
  struct Case {
    std::string json;
    std::uint16_t scale;
  };
  // Numbers are brought to a whole number from 75 to 200, and anything that is no number gives the
  // default of 100, even "150" in quotes. 1e300 does not fit a std::uint16_t, so the limit has to
  // be applied before the conversion.
  const Case kCases[] = {{"74.5", 75},   {"150.0", 150},   {"200.4", 200}, {"1000", 200},
                         {"-5", 75},     {"\"150\"", 100}, {"null", 100},  {"true", 100},
                         {"[150]", 100}, {"1e300", 200}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    // The case is pasted in as raw JSON, so it sets the value's type as well as the value.
    auto state = UiState::deserialize_json(R"({"dark": true, "interfaceScale": )" + c.json + "}");
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->interface_scale, c.scale);
    EXPECT_TRUE(state->dark);  // the rest of the file is used
  }
}

TEST(UiStateFile, LanguageTakesAnyValue) {
  struct Case {
    std::string json;
    Language language;
  };
  // Letter case does not matter, and a region after "-" or "_" is ignored, so "es-MX" is Spanish
  // and "pt_BR" Portuguese. An unknown code or a value that is no text gives English.
  const Case kCases[] = {{"\"ES\"", Language::Spanish},       {"\"es-MX\"", Language::Spanish},
                         {"\"pt_BR\"", Language::Portuguese}, {"\"ja\"", Language::Japanese},
                         {"\"xx\"", Language::English},       {"7", Language::English},
                         {"null", Language::English}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    auto state = UiState::deserialize_json(R"({"language": )" + c.json + "}");
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->language, c.language);
  }
}

TEST(UiStateFile, AnyFaultMakesTheWholeFileUnusable) {
  // The state can also be given as an array with its values by position. It has 11 members, so the
  // array of 12 values below is refused, while a shorter one is accepted elsewhere in these tests.
  const std::string kUnusable[] = {
      "",
      " \n\t",
      "\xEF\xBB\xBF{}",                   // byte-order mark
      R"({"dark": "dark"})",              // a string where a boolean belongs
      R"({"dark": true, "dark": true})",  // a key given twice
      R"({"recent": null})",
      R"({"ribbonTab": 5})",
      R"({"recent": ["a", 1]})",
      R"({} {})",
      R"({"dark": true)",
      "[false, false, \"Home\", false, false, true, true, true, [], \"en\", 100, 1]",  // too long
      R"({"unknown": )" + deep_array(128) + "}",  // 129 levels with the object
  };
  for (const std::string& text : kUnusable) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(UiState::deserialize_json(text).has_value());
  }
  // The object is one level and the arrays add 127, which makes 128, the deepest nesting accepted.
  // The limit counts under an unknown key too, because a skipped value still has to be parsed.
  EXPECT_TRUE(UiState::deserialize_json(R"({"unknown": )" + deep_array(127) + "}").has_value());
}

TEST(UiStateFile, AbsentKeysTakeDefaultsUnknownKeysAreSkipped) {
  auto empty = UiState::deserialize_json("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->system_theme);
  EXPECT_EQ(empty->ribbon_tab, "Home");
  EXPECT_TRUE(empty->status_bar);

  auto extra = UiState::deserialize_json(R"({"zoom": {"a": [1, 2]}, "statusBar": false})");
  ASSERT_TRUE(extra.has_value());
  EXPECT_FALSE(extra->status_bar);

  // Positions are filled from the front: dark, system theme, ribbon tab. What the array does not
  // reach keeps its default, such as the scale of 100.
  auto short_array = UiState::deserialize_json("[true, true, \"Data\"]");
  ASSERT_TRUE(short_array.has_value());
  EXPECT_TRUE(short_array->dark);
  EXPECT_EQ(short_array->ribbon_tab, "Data");
  EXPECT_EQ(short_array->interface_scale, 100);

  std::string recent = R"({"recent": [)";
  // The first entry goes without a comma, so the text runs "p0","p1" and so on up to "p29".
  for (int i = 0; i < 30; ++i) recent += (i ? ",\"p" : "\"p") + std::to_string(i) + "\"";
  auto thirty = UiState::deserialize_json(recent + "]}");
  ASSERT_TRUE(thirty.has_value());
  EXPECT_EQ(thirty->recent.size(), 30u);  // trimmed only when the next workbook is added
}

// A recent file whose name is not UTF-8 keeps its bytes through the file, which stays UTF-8
// and shows the name with a replacement character; a malformed entry is refused.
TEST(UiStateFile, RecentNamesThatAreNotUtf8KeepTheirBytes) {
  UiState state;
  // The byte FF occurs in no valid UTF-8 text. The escape ends at the "n" because that is no hex
  // digit; a name going on with a letter from a to f would be swallowed by it.
  state.recent = {"/tmp/bad\xFFname.xlsx", "/tmp/plain.xlsx"};
  std::string text;
  state.write_json(text);
  EXPECT_TRUE(core::is_valid_utf8(text)) << text;
  EXPECT_NE(text.find("bad\xEF\xBF\xBDname.xlsx"), std::string::npos) << text;
  auto back = UiState::deserialize_json(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->recent, state.recent);
  // The real name is stored as base64 under "bytes". With undecodable bytes, or with just the
  // "shown" text, it cannot be restored, so the entry is refused along with the whole text.
  EXPECT_FALSE(UiState::deserialize_json(R"({"recent": [{"bytes": "not base64!"}]})").has_value());
  EXPECT_FALSE(UiState::deserialize_json(R"({"recent": [{"shown": "x"}]})").has_value());
}

// Pins the key order, the two-space indent, the missing newline at the end and the escapes for
// quote, newline and backslash. A new member changes this text and the count of 11 below.
TEST(UiStateFile, WrittenTextByteForByte) {
  UiState state;
  state.system_theme = true;
  state.ribbon_tab = "Page \"Layout\"\n";
  state.recent = {"/a/b.xlsx", "C:\\c.csv"};
  state.language = Language::Portuguese;
  state.interface_scale = 125;
  std::string text;
  state.write_json(text);
  EXPECT_EQ(text,
            "{\n"
            "  \"dark\": false,\n"
            "  \"systemTheme\": true,\n"
            "  \"ribbonTab\": \"Page \\\"Layout\\\"\\n\",\n"
            "  \"ribbonCollapsed\": false,\n"
            "  \"formulaBarExpanded\": false,\n"
            "  \"statusBar\": true,\n"
            "  \"animations\": true,\n"
            "  \"autocomplete\": true,\n"
            "  \"recent\": [\n"
            "    \"/a/b.xlsx\",\n"
            "    \"C:\\\\c.csv\"\n"
            "  ],\n"
            "  \"language\": \"pt\",\n"
            "  \"interfaceScale\": 125\n"
            "}");
  auto back = UiState::deserialize_json(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->recent, state.recent);
  EXPECT_EQ(back->ribbon_tab, state.ribbon_tab);
  EXPECT_EQ(state.to_json()["language"], "pt");
  EXPECT_EQ(state.to_json().size(), 11u);
}

// The font size is written with a fraction even when whole, 11.0, while the sheet count stays a
// plain 1. An empty list stays on one line.
TEST(PrefsFile, WrittenTextByteForByte) {
  engine::Prefs prefs;
  std::string text;
  write_prefs_json(prefs, text);
  EXPECT_EQ(text,
            "{\n"
            "  \"enterDirection\": \"down\",\n"
            "  \"autocomplete\": true,\n"
            "  \"userName\": \"Merrow Tessel User\",\n"
            "  \"defaultFont\": \"Calibri\",\n"
            "  \"defaultFontSize\": 11.0,\n"
            "  \"sheetsInNewWorkbook\": 1,\n"
            "  \"r1c1\": false,\n"
            "  \"userDictionary\": [],\n"
            "  \"formulaBar\": true\n"
            "}");
}

TEST(PrefsFile, NumbersKeepTheirForms) {
  // A whole number is accepted for the font size and comes back out as 12.0.
  auto twelve = deserialize_prefs_json(R"({"defaultFontSize": 12, "sheetsInNewWorkbook": 3})");
  ASSERT_TRUE(twelve.has_value());
  EXPECT_EQ(twelve->default_font_size, 12.0f);
  EXPECT_EQ(twelve->sheets_in_new_workbook, 3u);
  std::string text;
  write_prefs_json(*twelve, text);
  EXPECT_NE(text.find("\"defaultFontSize\": 12.0,"), std::string::npos);

  struct Case {
    float size;
    std::string_view written;
  };
  // The shortest digits that give back the same float are expected: 0.1f is written as 0.1, not as
  // the longer 0.10000000149 it would show as a double. That is why the exact comparison after
  // reading holds.
  const Case kSizes[] = {{10.5f, "10.5"}, {0.1f, "0.1"}, {1e20f, "1e+20"}, {1.5e-7f, "1.5e-7"}};
  for (const Case& c : kSizes) {
    engine::Prefs prefs;
    prefs.default_font_size = c.size;
    std::string out;
    write_prefs_json(prefs, out);
    // The comma belongs to the search, since it marks the end of the number; without it "0.1"
    // would also match the start of a longer one.
    EXPECT_NE(out.find("\"defaultFontSize\": " + std::string(c.written) + ","), std::string::npos)
        << out;
    auto back = deserialize_prefs_json(out);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->default_font_size, c.size);
  }

  // The sheet count has to be written as a whole number: 3.0 and 1e1 are refused for their form
  // although their values are whole, and -1 for its sign.
  for (std::string_view bad : {R"({"sheetsInNewWorkbook": 3.0})", R"({"sheetsInNewWorkbook": -1})",
                               R"({"sheetsInNewWorkbook": 1e1})", R"({"defaultFontSize": null})",
                               R"({"userDictionary": "word"})"}) {
    EXPECT_FALSE(deserialize_prefs_json(bad).has_value()) << bad;
  }
}

class PreferenceFolder : public ::testing::Test {
 protected:
  PreferenceFolder() {
    // The process id and the test's name keep runs at the same time apart. Leftovers under the
    // same name are cleared, and the folder itself is not created here, so a test can check that
    // saving makes it.
    folder_ = fs::temp_directory_path() /
              ("tabulon_prefs_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
  }
  ~PreferenceFolder() override { fs::remove_all(folder_); }
  static App blank_app() { return App(engine::Engine(), HostCallbacks{}); }
  // Creates the folder if needed and replaces a file of that name. The stream is a temporary, so
  // the file is closed and complete when the statement ends.
  void write(std::string_view name, std::string_view text) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  fs::path folder_;
};

TEST_F(PreferenceFolder, SavedStateComesBack) {
  App app = blank_app();
  app.ui.dark = true;
  app.ui.language = Language::German;
  app.ui.recent = {"/x.xlsx"};
  app.engine.prefs.sheets_in_new_workbook = 4;
  app.engine.prefs.user_dictionary = {"Tessel"};
  save_preference_files(app, folder_ / "nested");

  App again = blank_app();
  // French stands in for the system's language and must lose to the saved German. An empty list of
  // warnings means both files were read without a fault.
  EXPECT_TRUE(load_preference_files(again, folder_ / "nested", Language::French).empty());
  EXPECT_TRUE(again.ui.dark);
  EXPECT_EQ(again.ui.language, Language::German);
  EXPECT_EQ(again.ui.recent, app.ui.recent);
  EXPECT_EQ(again.engine.prefs, app.engine.prefs);
  // Only the two files: no temporary file is left beside them.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_ / "nested"))
    names.push_back(entry.path().filename());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"prefs.json", "ui.json"}));
}

TEST_F(PreferenceFolder, LanguageFallsBackToTheSystemsAndUnusableMembersChangeNothing) {
  struct Case {
    std::string ui_json;
    Language language;
    bool dark;
  };
  // Here an unknown or absent language gives the system's French, where reading the text directly
  // gives English. Spaces around a code are ignored. In the last case "dark" is no boolean and is
  // dropped, but the language beside it still counts.
  const Case kCases[] = {
      {R"({"dark": true, "language": "xx"})", Language::French, true},
      {R"({"dark": true})", Language::French, true},
      {R"({"dark": true, "language": " ja "})", Language::Japanese, true},
      {R"({"dark": "yes", "language": "ja"})", Language::Japanese, false},  // the readable member kept
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ui_json);
    // Both files are written anew for each case, because loading moves a file with a fault out of
    // the way.
    write("ui.json", c.ui_json);
    write("prefs.json", R"({"sheetsInNewWorkbook": 2.0})");
    App app = blank_app();
    // Differs from each expected language, so a load that left the setting alone would show.
    app.ui.language = Language::Korean;
    (void)load_preference_files(app, folder_, Language::French);
    EXPECT_EQ(app.ui.language, c.language);
    EXPECT_EQ(app.ui.dark, c.dark);
    EXPECT_EQ(app.engine.prefs, engine::Prefs{});
  }
}

// A number past the double range, known member or not, makes its member unusable like any
// other fault: the rest is kept, the file is set aside so the exit keeps it, and the log says
// why and what was dropped.
TEST_F(PreferenceFolder, NumbersOutOfRangeSetTheFileAside) {
  write("ui.json", R"({"dark": true, "zoom": 1e400})");
  write("prefs.json", R"({"sheetsInNewWorkbook": -1e999})");
  App app = blank_app();
  app.ui.language = Language::Korean;
  const std::vector<std::string> warnings = load_preference_files(app, folder_, Language::French);
  // The interface file is reported first. Columns count from 1 and point at the number's last
  // digit: 1e400 takes up columns 24 to 28, and -1e999 ends at 30. The first file still yields
  // "dark", so its warning names what was dropped; the second has no other member, so its warning
  // speaks of defaults.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "ui.json could not be read (number out of range at line 1 column 28); it was set aside "
                          "as ui.json.damaged; the settings that could be read were kept and `zoom` was dropped",
                          "prefs.json could not be read (number out of range at line 1 column 30); it was set "
                          "aside as prefs.json.damaged and the defaults are used"}));
  EXPECT_TRUE(app.ui.dark);
  EXPECT_EQ(app.ui.language, Language::French);
  EXPECT_EQ(app.engine.prefs, engine::Prefs{});
  // The copy set aside has the original bytes, and the old name is free for the next save.
  EXPECT_EQ(read_file(folder_ / "ui.json.damaged"), R"({"dark": true, "zoom": 1e400})");
  EXPECT_FALSE(fs::exists(folder_ / "ui.json"));
  EXPECT_TRUE(fs::exists(folder_ / "prefs.json.damaged"));
}

// One bad byte costs the member it sits in, never the file.
TEST_F(PreferenceFolder, ABadByteDropsOnlyItsOwnMember) {
  App app = blank_app();
  app.ui.dark = true;
  app.ui.ribbon_tab = "Data";
  app.ui.recent = {"/a/one.xlsx", "/a/two.xlsx"};
  app.ui.interface_scale = 150;
  app.engine.prefs.user_name = "Ada";
  app.engine.prefs.sheets_in_new_workbook = 3;
  app.engine.prefs.user_dictionary = {"teh", "kurtosis"};
  save_preference_files(app, folder_);
  std::string ui = read_file(folder_ / "ui.json");
  // Overwrites the "D" in place, which makes the text invalid UTF-8 but leaves the quotes and the
  // structure around it intact.
  ui.replace(ui.find("Data"), 1, "\xFF");
  write("ui.json", ui);
  std::string prefs = read_file(folder_ / "prefs.json");
  prefs.replace(prefs.find("kurtosis"), 1, "\x01");  // a control byte inside a text
  write("prefs.json", prefs);

  App again = blank_app();
  const std::vector<std::string> warnings = load_preference_files(again, folder_, Language::French);
  ASSERT_EQ(warnings.size(), 2u);
  // Just the end is compared, because the start gives the position of the fault, which moves with
  // the layout of the file.
  EXPECT_TRUE(warnings[0].ends_with("; it was set aside as ui.json.damaged; the settings that could be read were "
                                    "kept and `ribbonTab` was dropped"))
      << warnings[0];
  EXPECT_TRUE(warnings[1].ends_with("the settings that could be read were kept and `userDictionary` was dropped"))
      << warnings[1];
  EXPECT_TRUE(again.ui.dark);
  EXPECT_EQ(again.ui.ribbon_tab, UiState{}.ribbon_tab);
  EXPECT_EQ(again.ui.recent, app.ui.recent);
  EXPECT_EQ(again.ui.interface_scale, 150);
  EXPECT_EQ(again.engine.prefs.user_name, "Ada");
  EXPECT_EQ(again.engine.prefs.sheets_in_new_workbook, 3);
  // The member is dropped as a whole: "teh" was readable but goes together with the damaged word.
  EXPECT_TRUE(again.engine.prefs.user_dictionary.empty());
  EXPECT_EQ(read_file(folder_ / "ui.json.damaged"), ui);
}

TEST_F(PreferenceFolder, ReplacingAFileIsAtomic) {
  // What a run that died mid-write left behind goes; a live writer's file stays.
  const pid_t dead = fork();
  // The child leaves through _exit, so it runs none of the test program's exit handlers and
  // flushes none of its buffers.
  if (dead == 0) _exit(0);
  // Waiting reaps the child. Until then its id would still belong to a process, and its file would
  // not count as left behind.
  waitpid(dead, nullptr, 0);
  write(".ui.json." + std::to_string(dead) + ".tmp", "half");
  // The parent process is still running, so its id plays the part of another writer at work.
  write(".ui.json." + std::to_string(getppid()) + ".tmp", "busy");
  write("ui.json", "old");
  ASSERT_TRUE(write_file_replacing(folder_ / "ui.json", "new"));
  EXPECT_EQ(read_file(folder_ / "ui.json"), "new");
  EXPECT_FALSE(fs::exists(folder_ / (".ui.json." + std::to_string(dead) + ".tmp")));
  // remove() returns true only if the file was there, so this checks that it survived and also
  // clears it away for the count at the end.
  EXPECT_TRUE(fs::remove(folder_ / (".ui.json." + std::to_string(getppid()) + ".tmp")));

  // A write that cannot finish leaves the old file whole and no temporary file behind.
  fs::create_directories(folder_ / "prefs.json" / "inside");
  // A file cannot be renamed over a directory with something in it, so the replacement fails at
  // its target.
  auto failed = write_file_replacing(folder_ / "prefs.json", "new");
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(fs::is_directory(folder_ / "prefs.json" / "inside"));
  // The two entries are ui.json and the prefs.json directory. The listing does not go into
  // subfolders but does include dot files, so a temporary file left behind would make it three.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace tabulon::ui
