/*
 * Drives a complete App on a headless platform, starting from a blank book, and checks both what a
 * command answers and what it leaves behind. Commands go in by `run_command`, wrapped by `ok` and
 * `error`, by `dispatch_passed_on`, which turns a failure into a toast or message box, or as
 * requests queued on the engine and carried out by `apply_ui_requests`. The effects are read back
 * from the fixture's `app_`: settings, dialog, File view, widgets and active document. Tests that
 * need a file picker put their own callback into `app_.host`.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <algorithm>

#include "blank_book.hpp"
#include "app/interface_commands.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;
using engine::JsonValue;

class RouterTest : public ::testing::Test {
 protected:
  RouterTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    // The process id and the test's name keep test programs running side by side out of each
    // other's folders. Process ids are reused, so leftovers under the same name are removed first.
    folder_ = fs::temp_directory_path() /
              ("tabulon_router_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    platform_.run_frame(app_);
    platform_.run_frame(app_);
  }
  ~RouterTest() override {
    // An export a test started may still be writing into the folder: it ends first.
    app_.pdf_export.stop_and_wait();
    // The overload taking an error code reports a failed removal without throwing; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Runs a command that must succeed and gives its answer. A failure is recorded but does not stop
  // the test, and the null returned then is also what a command without an answer gives.
  JsonValue ok(std::string_view id, JsonValue params = JsonValue::object()) {
    auto result = app_.run_command(id, std::move(params));
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error());
    return result ? *result : JsonValue();
  }
  std::string error(std::string_view id, JsonValue params = JsonValue::object()) {
    auto result = app_.run_command(id, std::move(params));
    EXPECT_FALSE(result.has_value()) << id;
    return result ? std::string() : result.error();
  }
  const engine::Document& active() { return **app_.engine.active_document(); }

  HeadlessPlatform platform_;
  App app_;
  fs::path folder_;
};

TEST_F(RouterTest, ThemeModes) {
  EXPECT_EQ(error("view.theme", {{"mode", "Dark"}}), "theme mode must be system, light, or dark");
  EXPECT_EQ(error("view.theme"), "theme mode must be system, light, or dark");
  // The extra parentheses around an expected object are needed: the preprocessor does not treat
  // braces as grouping, so the comma in `{"mode", "dark"}` would split the macro's arguments.
  EXPECT_EQ(ok("view.theme", {{"mode", "dark"}}), (JsonValue{{"mode", "dark"}}));
  EXPECT_TRUE(app_.ui.dark);
  EXPECT_EQ(ok("view.theme", {{"mode", "system"}}), (JsonValue{{"mode", "system"}}));
  EXPECT_TRUE(app_.ui.dark);  // kept while the system is followed
  EXPECT_EQ(ok("view.theme", {{"mode", "light"}}), (JsonValue{{"mode", "light"}}));
  EXPECT_FALSE(app_.ui.dark || app_.ui.system_theme);
}

TEST_F(RouterTest, DarkModeToggleStartsFromWhatIsShown) {
  // The stored setting says light while the screen is dark. Toggling the stored `dark` would
  // answer true; the answer false shows that the toggle starts from `effective_dark`. The second
  // toggle answers true, so it starts from the light mode the first one chose.
  app_.ui.system_theme = true;
  app_.ui.dark = false;
  app_.theme.effective_dark = true;  // the system is dark
  EXPECT_EQ(ok("view.darkMode", JsonValue()), (JsonValue{{"on", false}}));
  EXPECT_FALSE(app_.ui.system_theme);
  EXPECT_EQ(ok("view.darkMode", {{"on", nullptr}}), (JsonValue{{"on", true}}));  // null: toggle
}

// The interface's own commands refuse a wrong-typed parameter as the engine's commands do,
// and change nothing: a switch does not toggle, a default is not taken.
TEST_F(RouterTest, WrongTypesAreRefused) {
  struct Case {
    std::string_view id;
    JsonValue params;
    std::string_view message;  ///< after "invalid parameters for `{id}`: "
  };
  // The first `app.language.set` case pairs a wrongly typed `language` with a good `code`: the
  // command must refuse it and not fall back on `sr`, as it does when `language` is null.
  const Case kCases[] = {
      {"view.darkMode", {{"on", "yes"}}, "invalid type: string \"yes\", expected a boolean"},
      {"view.animations", {{"on", 1}}, "invalid type: integer `1`, expected a boolean"},
      {"options.autoComplete", {{"on", "true"}}, "invalid type: string \"true\", expected a boolean"},
      {"view.theme", {{"mode", true}}, "invalid type: boolean `true`, expected a string"},
      {"ui.ribbonTab", {{"tab", 3}}, "invalid type: integer `3`, expected a string"},
      {"ui.backstage", {{"page", 3}}, "invalid type: integer `3`, expected a string"},
      {"ui.dialog", {{"name", JsonValue::array()}}, "invalid type: sequence, expected a string"},
      {"app.language.set", {{"language", 5}, {"code", "sr"}}, "invalid type: integer `5`, expected a string"},
      {"app.language.set", {{"code", false}}, "invalid type: boolean `false`, expected a string"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.params.dump());
    const UiState before = app_.ui;
    const bool had_backstage = app_.backstage.has_value();
    EXPECT_EQ(error(c.id, c.params), "invalid parameters for `" + std::string(c.id) + "`: " + std::string(c.message));
    EXPECT_EQ(app_.ui.dark, before.dark);
    EXPECT_EQ(app_.ui.animations, before.animations);
    EXPECT_EQ(app_.ui.autocomplete, before.autocomplete);
    EXPECT_EQ(app_.ui.ribbon_tab, before.ribbon_tab);
    EXPECT_EQ(app_.ui.language, before.language);
    EXPECT_EQ(app_.backstage.has_value(), had_backstage);
    EXPECT_FALSE(app_.dialog.has_value());
  }
}

// A misspelt key is refused before anything changes, as the engine refuses it, with the keys
// the command takes; a dialog takes the parameters of the dialog it opens.
TEST_F(RouterTest, UnknownKeysAreRefused) {
  struct Case {
    std::string_view id;
    JsonValue params;
    std::string_view taken;
  };
  const Case kCases[] = {
      {"view.darkMode", {{"onn", true}}, "it takes `on`"},
      {"view.collapseRibbon", {{"on", false}}, "it takes no parameters"},
      {"view.interfaceScale", {{"percent", 150}, {"animate", true}}, "it takes `percent`"},
      {"ui.backstage", {{"pgae", "info"}}, "it takes `page`"},
      {"app.language.set", {{"lang", "ja"}}, "it takes `language`, `code`"},
      {"app.language.japanese", {{"language", "en"}}, "it takes no parameters"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.params.dump());
    const UiState before = app_.ui;
    // The expected message names the object's first key, so a case needs at least one key and the
    // unknown one must come first. `animate` does so in the object's own order, although it is
    // written after `percent`.
    const std::string key = c.params.begin().key();
    EXPECT_EQ(error(c.id, c.params),
              "unknown parameter `" + key + "` for `" + std::string(c.id) + "`; " + std::string(c.taken));
    EXPECT_EQ(app_.ui.to_json(), before.to_json());
    EXPECT_FALSE(app_.backstage.has_value());
  }
  EXPECT_EQ(ok("ui.dialog", {{"name", "saveChanges"}, {"title", "Book1"}}), (JsonValue{{"dialog", "saveChanges"}}));
  EXPECT_EQ(app_.dialog->fields["title"], "Book1");
}

TEST_F(RouterTest, InterfaceScale) {
  const std::string kScaleError = "missing `percent` (75\u2013200, or \"auto\")";
  struct Case {
    JsonValue percent;
    std::optional<int> scale;
  };
  // Numbers are brought into 75 to 200 and made whole: 74.5 gives 75, 200.4 gives 200 and -3 gives
  // 75. A number written as text is refused with the message for a missing value, and so is null.
  const Case kCases[] = {{"AUTO", 100},         {74.5, 75},
                         {200.4, 200},          {-3, 75},
                         {"150", std::nullopt}, {nullptr, std::nullopt}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.percent.dump());
    // 130 is in range and is no case's expected result, so a value left over from the case before
    // cannot pass for a new one.
    app_.ui.interface_scale = 130;
    if (c.scale) {
      EXPECT_EQ(ok("view.interfaceScale", {{"percent", c.percent}}),
                (JsonValue{{"percent", *c.scale}}));
      EXPECT_EQ(app_.ui.interface_scale, *c.scale);
    } else {
      EXPECT_EQ(error("view.interfaceScale", {{"percent", c.percent}}), kScaleError);
      EXPECT_EQ(app_.ui.interface_scale, 130);
    }
  }
}

TEST_F(RouterTest, FileViewPages) {
  // Spaces around a page name and its letter case do not matter, and the answer gives the page's
  // own spelling. `close` is a separate word matched exactly: `Close` is refused, which leaves the
  // Save As page open.
  EXPECT_EQ(ok("ui.backstage", {{"page", " print "}}), (JsonValue{{"page", "print"}}));
  EXPECT_EQ(app_.backstage->page, BackstagePage::Print);
  EXPECT_EQ(ok("ui.backstage", {{"page", "SAVEAS"}}), (JsonValue{{"page", "saveAs"}}));
  EXPECT_EQ(error("ui.backstage", {{"page", "Close"}}),
            "unknown File page \"Close\" (use home, new, open, info, saveAs, print, export, "
            "options or close)");
  EXPECT_EQ(app_.backstage->page, BackstagePage::SaveAs);
  EXPECT_EQ(ok("ui.backstage", {{"page", "close"}}), (JsonValue{{"page", nullptr}}));
  EXPECT_FALSE(app_.backstage.has_value());
  EXPECT_EQ(ok("ui.backstage", {{"page", nullptr}}), (JsonValue{{"page", "home"}}));
  EXPECT_EQ(ok("ui.backstage", {{"page", ""}}), (JsonValue{{"page", nullptr}}));
  // The name is quoted with its inner quote escaped. The first 24 characters are the 18 up to the
  // opening quote and the 6 of the quoted name; the list of pages after them is not compared.
  EXPECT_EQ(error("ui.backstage", {{"page", "a\"b"}}).substr(0, 24),
            "unknown File page \"a\\\"b\"");
}

TEST_F(RouterTest, PageNames) {
  struct Case {
    std::string_view text;
    std::optional<BackstagePage> page;
  };
  const Case kCases[] = {
      {" Print ", BackstagePage::Print}, {"PRINT", BackstagePage::Print},
      {"saveas", BackstagePage::SaveAs}, {"\u00A0options\u3000", BackstagePage::Options},
      {"close", std::nullopt},           {"none", std::nullopt},
      {"Save As", std::nullopt},         {"", std::nullopt},
      {"\u0130nfo", std::nullopt}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_backstage_page(c.text), c.page);
  }
}

TEST_F(RouterTest, LanguageAndSmallSettings) {
  EXPECT_EQ(ok("app.language.set", {{"code", "pt-BR"}}), (JsonValue{{"language", "pt"}}));
  EXPECT_EQ(app_.ui.language, Language::Portuguese);
  EXPECT_EQ(error("app.language.set", {{"language", "xx"}}),
            "unknown language \"xx\" (use \"en\", \"es\", \"zh\", \"ja\", \"ko\", \"ru\", \"pt\", "
            "\"de\", \"cs\", \"fr\" or \"sr\")");
  // A null `language` counts as absent, which lets `code` decide.
  EXPECT_EQ(ok("app.language.set", {{"language", nullptr}, {"code", "sr"}}),
            (JsonValue{{"language", "sr"}}));
  EXPECT_EQ(ok("app.language.japanese"), (JsonValue{{"language", "ja"}}));

  app_.ui.ribbon_tab = "Data";
  EXPECT_EQ(ok("ui.ribbonTab", JsonValue()), JsonValue());
  EXPECT_EQ(app_.ui.ribbon_tab, "Home");
  ok("ui.ribbonTab", {{"tab", "No Such Tab"}});
  EXPECT_EQ(app_.ui.ribbon_tab, "No Such Tab");
  EXPECT_EQ(ok("options.autoComplete"), (JsonValue{{"on", false}}));
  EXPECT_EQ(ok("view.animations", {{"on", true}}), (JsonValue{{"on", true}}));
  app_.widgets.notice = Notice{"Read-only", 1, std::nullopt};
  EXPECT_EQ(ok("ui.notice"),
            (JsonValue{{"action", nullptr}, {"expanded", false}, {"items", JsonValue::array()}, {"kind", "warning"},
                       {"text", "Read-only"}}));
  ok("ui.notice.dismiss");
  EXPECT_EQ(ok("ui.notice"), JsonValue());
}

// The catalogue's hint for the language command offers every language row's code, and each
// code it offers is taken.
TEST_F(RouterTest, TheLanguageHintOffersEveryRow) {
  // The iterator from one call is compared with the end from another, which holds as long as each
  // call gives a view of the same table.
  const auto command = std::ranges::find(interface_commands(), std::string_view("app.language.set"), &InterfaceCommand::id);
  ASSERT_NE(command, interface_commands().end());
  for (const LanguageRow& row : kLanguageRows) {
    EXPECT_NE(command->hint.find("\"" + std::string(row.code) + "\""), std::string_view::npos) << row.code;
    EXPECT_EQ(ok("app.language.set", {{"language", std::string(row.code)}}), (JsonValue{{"language", row.code}}));
  }
}

TEST_F(RouterTest, SavingStoresScrollPositionsWithoutDirtying) {
  *app_.scroll_state_mut() = ScrollOffset{64.0f * 2, 20.0f * 30};
  // The offset of 128 by 600, at 64 a column and 20 a row, puts column 2 and row 30 at the top
  // left, both counted from zero; `CellRef` takes the row first. Saving stores this position even
  // for CSV bytes, and it does not count as an edit.
  const JsonValue saved = ok("file.saveBytes", {{"format", "csv"}});
  EXPECT_TRUE(saved.contains("base64"));
  EXPECT_EQ(active().workbook->sheets[0]->view_top_left, (core::CellRef{30, 2}));
  EXPECT_FALSE(active().is_dirty());
}

TEST_F(RouterTest, SaveWritesTheScrollPositionIntoTheFile) {
  const std::string path = (folder_ / "kept.xlsx").string();
  ok("file.saveAs", {{"path", path}});
  *app_.scroll_state_mut() = ScrollOffset{64.0f * 4, 20.0f * 12};
  // The position was set after the first save, so this one has to carry it: 256 / 64 is column 4
  // and 240 / 20 is row 12.
  ok("file.save");
  EXPECT_FALSE(active().is_dirty());
  EXPECT_EQ(active().workbook->sheets[0]->view_top_left, (core::CellRef{12, 4}));
  ok("file.open", {{"path", path}});
  EXPECT_EQ(active().workbook->sheets[0]->view_top_left, (core::CellRef{12, 4}));
}

TEST_F(RouterTest, PdfExportAsksForAPathEndingInPdf) {
  std::vector<std::string> suggested;
  app_.host.pick_save_path = [&](const std::string& name) {
    suggested.push_back(name);
    return std::optional<std::string>((folder_ / "out.xlsx").string());
  };
  app_.dispatch_passed_on("file.exportPdf", JsonValue());
  EXPECT_EQ(suggested, std::vector<std::string>{"Book1.pdf"});
  // A path of the wrong type goes to the export, which refuses it: it is not replaced by one
  // picked.
  app_.dispatch_passed_on("file.exportPdf", JsonValue{{"path", 5}});
  EXPECT_EQ(suggested, std::vector<std::string>{"Book1.pdf"});
  EXPECT_TRUE(app_.widgets.message_box.has_value());
  app_.host.pick_save_path = [&](const std::string&) { return std::optional<std::string>(); };
  // The refusal above left a message box open; without clearing it, the check that cancelling
  // shows nothing would fail.
  app_.widgets.message_box.reset();
  app_.dispatch_passed_on("file.exportPdf", JsonValue());  // cancelled: nothing runs, nothing is shown
  EXPECT_FALSE(app_.widgets.message_box.has_value());
  EXPECT_FALSE(app_.widgets.toast.has_value());
}

TEST_F(RouterTest, EngineErrorsShowAsToastOrMessage) {
  app_.dispatch_passed_on("edit.undo", JsonValue::object());  // nothing to undo
  ASSERT_TRUE(app_.widgets.toast.has_value());
  EXPECT_EQ(app_.widgets.toast->text, "nothing to undo");  // the reason, not the command's id
  EXPECT_FALSE(app_.widgets.message_box.has_value());
  const std::string text = app_.widgets.toast->text;
  // Five frames of 500 ms leave the toast up and the sixth takes it down, so the loop's count
  // depends on both the step and the toast's lifetime.
  platform_.frame_step_ms = 500.0;
  for (int i = 0; i < 5; ++i) platform_.run_frame(app_);
  EXPECT_TRUE(app_.widgets.toast.has_value());
  platform_.run_frame(app_);
  EXPECT_FALSE(app_.widgets.toast.has_value());

  // A wrongly typed parameter is shown in a message box, unlike the undo with nothing to undo,
  // which gets a toast that goes away by itself.
  app_.dispatch_passed_on("cell.set", JsonValue{{"cell", "A1"}, {"input", 1}, {"array", "x"}});
  ASSERT_TRUE(app_.widgets.message_box.has_value());
  EXPECT_EQ(app_.widgets.message_box->title, "Merrow Tessel");
  EXPECT_EQ(app_.widgets.message_box->text,
            "invalid type: string \"x\", expected a boolean");  // the reason only
}

TEST_F(RouterTest, MessageThenBeginEditInOneCall) {
  ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", "A1"}, {"input", "=1+2"}}));
  // Both requests are queued before one call applies them; the message box opened by the first
  // must not hold back the edit.
  app_.engine.ui_requests.emplace_back(engine::MessageRequest{"Check the formula."});
  app_.engine.ui_requests.emplace_back(engine::BeginEditRequest{});
  app_.apply_ui_requests();
  ASSERT_TRUE(app_.widgets.message_box.has_value());
  EXPECT_EQ(app_.widgets.message_box->text, "Check the formula.");
  ASSERT_TRUE(app_.editing.cell_edit.has_value());
  EXPECT_EQ(app_.editing.cell_edit->text, "=1+2");
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Edit);
}

TEST_F(RouterTest, SaveAsAddsXlsxOnlyWhenThePathHasNoExtension) {
  std::vector<std::string> suggested;
  std::string answer;
  // `answer` is captured by reference, so assigning it before each `open_dialog` decides what the
  // picker returns next.
  app_.host.pick_save_path = [&](const std::string& name) {
    suggested.push_back(name);
    return std::optional<std::string>(answer);
  };
  answer = (folder_ / "report").string();
  app_.open_dialog("saveAs", JsonValue::object());
  EXPECT_TRUE(fs::exists(folder_ / "report.xlsx"));
  EXPECT_EQ(active().display_name(), "report.xlsx");
  answer = (folder_ / "data.csv").string();
  app_.open_dialog("saveAs", JsonValue::object());
  EXPECT_TRUE(fs::exists(folder_ / "data.csv"));
  EXPECT_FALSE(fs::exists(folder_ / "data.csv.xlsx"));
  // The suggestion is the book's display name: `Book1` before it has a file, `report.xlsx` after
  // the first save has named it.
  EXPECT_EQ(suggested, (std::vector<std::string>{"Book1", "report.xlsx"}));
  EXPECT_FALSE(app_.dialog.has_value());
}

TEST_F(RouterTest, SaveAsThroughTheHostGetsTheBytes) {
  std::vector<std::pair<std::string, std::size_t>> handed;
  // With this callback set, Save As hands over a name and the file's bytes, and no picker is
  // needed. The name already carries `.xlsx`, unlike the bare `Book1` suggested to a picker.
  app_.host.save_via_host = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    handed.emplace_back(name, bytes.size());
  };
  app_.engine.ui_requests.emplace_back(engine::DialogRequest{"saveAs", JsonValue::object()});
  app_.apply_ui_requests();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].first, "Book1.xlsx");
  EXPECT_GT(handed[0].second, 100u);
}

TEST_F(RouterTest, DialogsReplaceEachOtherAndNamedPagesOpenTheFileView) {
  ok("ui.dialog", {{"name", "goTo"}});
  EXPECT_EQ(ok("ui.dialog", {{"name", "find"}, {"replace", true}}), (JsonValue{{"dialog", "find"}}));
  EXPECT_EQ(app_.dialog->tab, "Replace");
  // Opened this way, an unknown page falls back to Home, whereas the `ui.backstage` command
  // refuses one and leaves the view alone. `options` likewise opens a File view page.
  app_.open_dialog("backstage", {{"page", "export"}});
  EXPECT_EQ(app_.backstage->page, BackstagePage::Export);
  app_.open_dialog("backstage", {{"page", "nowhere"}});
  EXPECT_EQ(app_.backstage->page, BackstagePage::Home);
  app_.open_dialog("options", JsonValue::object());
  EXPECT_EQ(app_.backstage->page, BackstagePage::Options);
}

TEST_F(RouterTest, OpenPickerAndLinks) {
  std::vector<std::string> links;
  app_.host.open_external = [&](const std::string& link) { links.push_back(link); };
  // An empty optional is how the picker reports a cancelled choice; the blank book then stays the
  // one open document.
  app_.host.pick_open_path = [] { return std::optional<std::string>(); };
  app_.open_dialog("open", JsonValue::object());  // cancelled: nothing happens
  EXPECT_EQ(app_.engine.documents.size(), 1u);
  EXPECT_FALSE(app_.dialog.has_value());
  app_.engine.ui_requests.emplace_back(engine::OpenUrlRequest{"https://example.com/a"});
  app_.apply_ui_requests();
  EXPECT_EQ(links, std::vector<std::string>{"https://example.com/a"});
}

}  // namespace
}  // namespace tabulon::ui
