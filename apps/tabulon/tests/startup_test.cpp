/*
 * Runs the program's start and end without a real window. The functions that start it take a
 * runner, which here is a lambda that gets the window options and the slot holding the prepared
 * app, and whose result stands for the toolkit's outcome. What is known before the window opens is
 * checked inside the lambda, and output, exit status and written files after it returns. The last
 * tests cover fatal errors, which need a process that dies.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/fatal_hook.hpp"
#include "shell/launch_options.hpp"
#include "shell/log.hpp"
#include "shell/startup.hpp"
#include "tabulon/engine/warn_log.hpp"
#include "tabulon/ui/preference_files.hpp"

namespace tabulon::shell {
namespace {

namespace fs = std::filesystem;
using ArgList = std::vector<std::string>;

// A missing file reads as empty text, so a check on the content also fails when the file was not
// written.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each test gets an empty preferences folder and an ImGui context. The environment is changed for
// the whole process, so a test that needs other values sets them itself after this constructor.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    // The process id keeps two checkouts testing at once out of each other's folders.
    folder_ = fs::temp_directory_path() /
              ("tabulon_startup_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Preferences go into "Tabulon" below this folder, so the tests stay away from the user's own.
    setenv("APPDATA", folder_.c_str(), 1);
    setenv("TABULON_NO_PREFS", "1", 1);
    // A renderer or port set by whoever runs the tests would change the defaults that are checked
    // here.
    unsetenv("TABULON_GRAPHICS");
    unsetenv("TABULON_CONTROL_PORT");
    context_ = ImGui::CreateContext();
  }
  ~StartupTest() override {
    ImGui::DestroyContext(context_);
    fs::remove_all(folder_);
  }

  fs::path folder_;
  ImGuiContext* context_;
};

TEST_F(StartupTest, VersionPrintsOneLineAndStartsNothing) {
  // With preferences allowed, the missing folder checked at the end shows that nothing was
  // started; with them off it would be missing anyway.
  unsetenv("TABULON_NO_PREFS");
  for (const ArgList& args : {ArgList{"-V"}, ArgList{"--sample", "-V"}, ArgList{"book.xlsx", "--version"}}) {
    ::testing::internal::CaptureStdout();
    // The runner must not be reached, so being called is itself the failure.
    const ToolkitResult result = app_main(args, [](const WindowOptions&, AppSlot&) -> ToolkitResult {
      ADD_FAILURE() << "no window for the version";
      return {};
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Merrow Tessel 0.8.0\n");
    EXPECT_TRUE(result);
  }
  EXPECT_FALSE(fs::exists(folder_ / "Tabulon"));
}

TEST_F(StartupTest, HelpPrintsTheUsageAndStartsNothing) {
  for (const ArgList& args : {ArgList{"--help"}, ArgList{"-h"}, ArgList{"book.xlsx", "--help"}}) {
    ::testing::internal::CaptureStdout();
    const ToolkitResult result = app_main(args, [](const WindowOptions&, AppSlot&) -> ToolkitResult {
      ADD_FAILURE() << "no window for the help";
      return {};
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The text is compared with the constant, and the two searches below make sure that the
    // constant has the form of a usage text.
    EXPECT_EQ(out, kProgramUsage);
    EXPECT_NE(out.find("\n  tabulon [FILE]..."), std::string::npos);
    EXPECT_NE(out.find("\nexample:\n  tabulon "), std::string::npos);
    EXPECT_TRUE(result);
  }
  // It fits a terminal of 80 columns.
  std::size_t start = 0;
  // Measures each line that ends in a newline, without the newline itself. Lengths are in bytes.
  for (std::size_t end = kProgramUsage.find('\n'); end != std::string_view::npos;
       start = end + 1, end = kProgramUsage.find('\n', start))
    EXPECT_LE(end - start, 80U) << kProgramUsage.substr(start, end - start);
}

// A file of the command line that fails to open is said on standard error and in the log,
// not only in the window, and so is every later message box, once each.
TEST_F(StartupTest, ErrorsShownAreLoggedToo) {
  init_logging();
  ::testing::internal::CaptureStderr();
  std::string seen;
  const ToolkitResult result = app_main(ArgList{"nosuch.xlsx"}, [&](const WindowOptions&, AppSlot& slot) -> ToolkitResult {
    // Ends the first capture inside the runner, so the error about the file must have been logged
    // before the window started. A second capture then takes what follows.
    seen = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(slot.pump_host);
    if (!slot.app || !slot.pump_host) return {};
    // Replaces the box about the file with a new one, as a failure during work would. The host is
    // then pumped twice with the box still set, and only one log line may result.
    slot.app->widgets.message_box = ui::MessageBox{"Merrow Tessel", "later failure"};
    (void)slot.pump_host();
    (void)slot.pump_host();
    return {};
  });
  const std::string later = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(result);
  EXPECT_NE(seen.find(" ERROR [main] tabulon::ui: nosuch.xlsx: No such file or directory\n"), std::string::npos) << seen;
  // The first and the last place are the same when the text occurs once. They are also equal when
  // it is absent, which the check below rules out.
  EXPECT_EQ(later.find("later failure"), later.rfind("later failure")) << later;
  EXPECT_NE(later.find(" ERROR [main] tabulon::ui: later failure\n"), std::string::npos) << later;
}

// Every file of the command line that fails to open is said, not only the last one.
TEST_F(StartupTest, EachFileThatFailsToOpenIsShown) {
  init_logging();
  ::testing::internal::CaptureStderr();
  std::string shown;
  const ToolkitResult result =
      app_main(ArgList{"first.xlsx", "second.csv"}, [&](const WindowOptions&, AppSlot& slot) -> ToolkitResult {
        // Read inside the runner, because the app lives in the slot and may be gone once
        // `app_main` returns.
        if (slot.app && slot.app->widgets.message_box) shown = slot.app->widgets.message_box->text;
        return {};
      });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(result);
  // The messages share one box, in the order of the command line, with a blank line between them.
  EXPECT_EQ(shown, "first.xlsx: No such file or directory\n\nsecond.csv: No such file or directory");
  EXPECT_NE(err.find("first.xlsx: No such file or directory"), std::string::npos) << err;
  EXPECT_NE(err.find("second.csv: No such file or directory"), std::string::npos) << err;
}

// An option the program does not know is refused before anything starts, not opened as a file.
TEST_F(StartupTest, AnUnknownOptionIsRefused) {
  ::testing::internal::CaptureStderr();
  bool ran = false;
  // The good file name before the unknown option doesn't help: the whole start is refused.
  const int status = program_main(ArgList{"book.xlsx", "--bogus"}, [&](const WindowOptions&, AppSlot&) -> ToolkitResult {
    ran = true;
    return {};
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(ran);
  // Compared in full, so no other output, such as a failure to open "book.xlsx", may come with it.
  EXPECT_EQ(err, "Error: unknown option `--bogus` (tabulon --help lists the options)\n");
}

// "--sample" alone opens the sales sample in place of the blank book; the engine's warnings
// reach the program's log under their own target.
TEST_F(StartupTest, TheSampleOpensAndEngineWarningsAreLogged) {
  init_logging();
  ::testing::internal::CaptureStderr();
  const ToolkitResult result = app_main(Args{"--sample"}, [&](const WindowOptions&, AppSlot& slot) -> ToolkitResult {
    EXPECT_TRUE(slot.app);
    if (!slot.app) return {};
    const engine::Engine& engine = slot.app->engine;
    // One document means that the sample took the blank book's place and was not added beside it.
    EXPECT_EQ(engine.documents.size(), 1u);
    EXPECT_EQ(engine.documents[engine.active].display_name(), "Quarterly Sales Dashboard");
    EXPECT_EQ(engine.documents[engine.active].workbook->sheets[0]->name, "Sales");
    return {};
  });
  // Sent after `app_main` has returned: the engine's route to the log stays in place beyond the
  // run.
  engine::log_warn("tabulon_engine::sample", "sample: probe failed: nothing");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(result);
  EXPECT_NE(err.find(" WARN  [main] tabulon_engine::sample: sample: probe failed: nothing\n"), std::string::npos) << err;
}

TEST_F(StartupTest, TheAppIsBuiltBeforeTheWindow) {
  bool ran = false;
  // Two mistakes and a valid port together: an unknown sample and a missing file must not stop the
  // start or hide the option after them.
  const ArgList args{"--sample", "nosuch", "missing.xlsx", "--control", "+8080"};
  const ToolkitResult result = app_main(args, [&](const WindowOptions& options, AppSlot& slot) -> ToolkitResult {
    ran = true;
    EXPECT_EQ(options.title, "Merrow Tessel");
    EXPECT_EQ(options.width, 1440);
    EXPECT_EQ(options.min_height, 420);
    // The default renderer, as the fixture removed the variable that could choose another.
    EXPECT_EQ(options.backend, Backend::Gl3);
    EXPECT_TRUE(options.icon && options.icon->width == 256 && options.icon->height == 256);
    EXPECT_EQ(slot.control_port, 8080);
    EXPECT_TRUE(slot.app);
    if (!slot.app) return {};
    // The unknown sample left one blank book; "missing.xlsx" failed to open. Both are said.
    EXPECT_EQ(slot.app->engine.documents.size(), 1u);
    EXPECT_TRUE(slot.app->widgets.message_box.has_value());
    if (slot.app->widgets.message_box) {
      // The sample's message comes before the file's, and it lists the names that would have
      // worked.
      EXPECT_EQ(slot.app->widgets.message_box->text,
                "unknown sample \"nosuch\" (the samples: budget, sales, grades)\n\nmissing.xlsx: No such file or directory");
    }
    // With preferences off, language and theme are fixed and don't follow the system.
    EXPECT_EQ(slot.app->ui.language, ui::Language::English);
    EXPECT_FALSE(slot.app->ui.system_theme);
    return {};
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(result);
}

TEST_F(StartupTest, PreferencesAreReadAtStartAndWrittenAtExit) {
  unsetenv("TABULON_NO_PREFS");
  setenv("LANG", "de_DE.UTF-8", 1);
  // LC_ALL and LC_MESSAGES take precedence over LANG in the POSIX locale rules, so either could
  // hide the German setting.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  const fs::path prefs = folder_ / "Tabulon";
  fs::create_directories(prefs);
  std::ofstream(prefs / "prefs.json") << R"({"sheetsInNewWorkbook": 3, "userName": "Ada"})";
  // One complete run: `check` looks at the app and changes it, then the exit handler is called by
  // hand, as a closing window would do it. The order matters, since the handler saves the state
  // that `check` left.
  const auto run = [&](const std::function<void(ui::App&)>& check) {
    ASSERT_TRUE(app_main(ArgList{}, [&](const WindowOptions&, AppSlot& slot) -> ToolkitResult {
      check(*slot.app);
      EXPECT_TRUE(slot.on_exit);
      slot.on_exit(*slot.app);
      return {};
    }));
  };
  run([](ui::App& app) {
    // No ui.json: the system's language, following the system's theme.
    EXPECT_EQ(app.ui.language, ui::Language::German);
    EXPECT_TRUE(app.ui.system_theme);
    EXPECT_EQ(app.engine.prefs.user_name, "Ada");
    EXPECT_EQ(app.engine.documents.at(0).workbook->sheets.size(), 1u);  // made before the file was read
    // A change from the default "Home", so the file written at exit shows whether the live state
    // was saved.
    app.ui.ribbon_tab = "Data";
  });
  const auto written = ui::UiState::deserialize_json(read_text(prefs / "ui.json"));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->ribbon_tab, "Data");
  // The choice to follow the system is saved as such, beside the language that was found.
  EXPECT_TRUE(written->system_theme);
  EXPECT_EQ(written->language, ui::Language::German);
  // The name came from the file and must survive the rewrite at exit.
  EXPECT_NE(read_text(prefs / "prefs.json").find("\"userName\": \"Ada\""), std::string::npos);

  // TABULON_NO_PREFS: nothing read, nothing written.
  setenv("TABULON_NO_PREFS", "", 1);
  run([](ui::App& app) {
    // "Home" and not "Data" shows that the ui.json of the first run was not read. The variable is
    // set but empty, so its presence is what counts.
    EXPECT_EQ(app.ui.ribbon_tab, "Home");
    EXPECT_EQ(app.ui.language, ui::Language::English);
    EXPECT_FALSE(app.ui.system_theme);
    EXPECT_EQ(app.engine.prefs.user_name, "Merrow Tessel User");
    app.ui.ribbon_tab = "Review";
  });
  // The second run left "Review" in its state, yet the file still has the first run's tab, so its
  // exit handler wrote nothing.
  EXPECT_EQ(ui::UiState::deserialize_json(read_text(prefs / "ui.json"))->ribbon_tab, "Data");
  unsetenv("LANG");
}

TEST_F(StartupTest, TheAppIsHandedOverOnce) {
  AppSlot slot{std::make_unique<ui::App>(engine::Engine{}, ui::HostCallbacks{}), std::nullopt};
  auto first = create_app(slot);
  ASSERT_TRUE(first);
  // The first call moved the app out of the slot. A second one gets an error to report and not an
  // empty pointer.
  auto second = create_app(slot);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "the app was already created");
}

TEST_F(StartupTest, ToolkitFailureBecomesExitStatusOne) {
  ::testing::internal::CaptureStderr();
  const int status = program_main(ArgList{}, [](const WindowOptions&, AppSlot&) -> ToolkitResult {
    return std::unexpected(ToolkitError{ToolkitError::Kind::Other, "no display"});
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  // Only the end is compared, because log lines may come before the error.
  EXPECT_TRUE(err.ends_with("Error: no display\n")) << err;
}

TEST_F(StartupTest, RendererFallbackIsTriedOnce) {
  init_logging();
  using Kind = ToolkitError::Kind;
  struct Case {
    const char* name;
    std::optional<Backend> override_backend;
    // The runner reads entry 0 on the first attempt and entry 1 on the second. One attempt more
    // than the row allows makes `at` throw.
    std::vector<std::optional<Kind>> outcomes;  // per attempt; none = success
    bool take_app;                              // the first attempt took the App before failing
    std::vector<Backend> tried;
    bool succeeds;
  };
  // A second attempt needs three things: a renderer failure, no renderer chosen by the user, and
  // an app still in the slot. Each row with a single attempt that fails lacks one of them. Gl2 is
  // the last resort, so its failure is final.
  const Case kCases[] = {
      {"gl3 fails, gl2 runs", {}, {Kind::Renderer, std::nullopt}, false, {Backend::Gl3, Backend::Gl2}, true},
      {"both fail", {}, {Kind::Renderer, Kind::Renderer}, false, {Backend::Gl3, Backend::Gl2}, false},
      {"override is not retried", Backend::Gl3, {Kind::Renderer}, false, {Backend::Gl3}, false},
      {"other failures are final", {}, {Kind::Other}, false, {Backend::Gl3}, false},
      {"after the App was taken", {}, {Kind::Renderer}, true, {Backend::Gl3}, false},
      {"override gl2", Backend::Gl2, {std::nullopt}, false, {Backend::Gl2}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    AppSlot slot{std::make_unique<ui::App>(engine::Engine{}, ui::HostCallbacks{}), std::nullopt};
    std::vector<Backend> tried;
    ::testing::internal::CaptureStderr();
    const ToolkitResult result =
        run_window(WindowOptions{}, c.override_backend, slot, [&](const WindowOptions& options, AppSlot& s) -> ToolkitResult {
          tried.push_back(options.backend);
          // Takes the app as a window would that fails only after it was set up; there is then
          // nothing left to give to a second attempt.
          if (c.take_app) (void)create_app(s);
          const auto outcome = c.outcomes.at(tried.size() - 1);
          if (!outcome) return {};
          return std::unexpected(ToolkitError{*outcome, "no context"});
        });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(result.has_value(), c.succeeds);
    const bool retried = c.tried.size() == 2;
    // The notice must appear exactly when a second renderer was tried, so a silent retry fails as
    // well as a false notice.
    EXPECT_EQ(err.find("graphics: the renderer didn't start on gl3 (no context); trying gl2") != std::string::npos,
              retried)
        << err;
  }
}

TEST(FatalErrorHook, ReportsThroughTheLog) {
  // The variable may be set in the caller's environment, and the first comparison needs the
  // message without a trace.
  unsetenv("TABULON_BACKTRACE");
  EXPECT_EQ(fatal_error_message("boom"), "internal error: boom");
  setenv("TABULON_BACKTRACE", "1", 1);
  // With the trace on, the message stays the first line and more text follows it. The trace itself
  // differs between builds, so it is not compared.
  EXPECT_TRUE(fatal_error_message("boom").starts_with("internal error: boom\n"));
  unsetenv("TABULON_BACKTRACE");
  // The block runs in a child process, so the hook it installs does not stay in the test program.
  // An exception that leaves a thread's function ends the process through `std::terminate`, where
  // the hook reports it. That thread has no name, hence the "?".
  EXPECT_DEATH(
      {
        init_logging();
        install_fatal_error_hook();
        std::thread([] { throw std::runtime_error("worker failed"); }).join();
      },
      "ERROR \\[\\?\\] tabulon: internal error: uncaught exception: worker failed");
}

// The control channel's token file does not outlive a window that ends on a fatal error.
TEST(FatalErrorHook, RemovesTheTokenFile) {
  const std::filesystem::path token = std::filesystem::temp_directory_path() / "tabulon_fatal_token_test.token";
  // Written by the test process, while the child that dies has to remove it; the file system is
  // what the two share.
  std::ofstream(token) << "secret";
  EXPECT_DEATH(
      {
        install_fatal_error_hook();
        remove_on_fatal_error(token);
        std::terminate();
      },
      "internal error");
  EXPECT_FALSE(std::filesystem::exists(token));
  // Clears the file away when the check above failed; if it is already gone, this does nothing.
  std::filesystem::remove(token);
}

}  // namespace
}  // namespace tabulon::shell
