/*
 * Checks the desktop host's dialogs and links without opening either: the name and filters a save
 * dialog would start with, file picks answered from a prepared text file, and which links are
 * passed to the system's opener. The link rules run against a fake spawner that records its calls,
 * and only the last test starts a real process.
 */
#include "host/desktop_host.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/log.hpp"

namespace tabulon::shell {
namespace {

// Reduces the filters to their names in order, so a case can compare the whole list at once.
std::vector<std::string> filter_names(const SaveDialogSetup& setup) {
  std::vector<std::string> names;
  for (const FileFilter& filter : setup.filters) names.push_back(filter.name);
  return names;
}

TEST(SaveDialog, NameAndFilterOrder) {
  const std::string xlsx = "XLSX Workbook (.xlsx)", csv = "CSV UTF-8 (.csv)",
                    html = "Web Page (.html)", pdf = "PDF (.pdf)";
  struct Case {
    std::string suggested;
    std::string file_name;
    std::vector<std::string> filters;
  };
  // The extension picks the filter that moves to the front; the others keep their order.
  // "macro.xlsm" has no filter of its own, so it becomes .xlsx, and "/home/a/page.Html" loses its
  // folder and gets a lower-case extension. The dot of ".hidden" starts a name rather than an
  // extension, so .xlsx is added. The byte \xff isn't valid UTF-8, and that name is replaced
  // whole, its .csv included.
  const Case kCases[] = {
      {"Budget.XLSX", "Budget.xlsx", {xlsx, csv, html, pdf}},
      {"data.csv", "data.csv", {csv, xlsx, html, pdf}},
      {"macro.xlsm", "macro.xlsx", {xlsx, csv, html, pdf}},
      {"", "Book1.xlsx", {xlsx, csv, html, pdf}},
      {"report.final.pdf", "report.final.pdf", {pdf, xlsx, csv, html}},
      {"/home/a/page.Html", "page.html", {html, xlsx, csv, pdf}},
      {".hidden", ".hidden.xlsx", {xlsx, csv, html, pdf}},
      {"bad\xff.csv", "Book1.xlsx", {xlsx, csv, html, pdf}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.suggested);
    const SaveDialogSetup setup = save_dialog_setup(c.suggested);
    EXPECT_EQ(setup.file_name, c.file_name);
    EXPECT_EQ(filter_names(setup), c.filters);
  }
  EXPECT_EQ(open_dialog_filters().front().extensions.size(), 9u);
  EXPECT_EQ(open_dialog_filters().size(), 6u);
  EXPECT_EQ(picture_dialog_filters().front().name, "Pictures (PNG, JPEG)");
}

TEST(PreparedPicks, ThePickersAnswerTheFilesFirstLineAsReadAtEachPick) {
  // The process id in the name keeps test runs at the same time from sharing a file.
  const std::filesystem::path answers =
      std::filesystem::temp_directory_path() / ("tabulon_picks_" + std::to_string(::getpid()));
  ui::HostCallbacks host;
  use_prepared_picks(host, answers.string());
  EXPECT_EQ(host.pick_save_path("Book1.pdf"), std::nullopt);  // no file yet: cancelled
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next pick reads it. Each such opening also empties the file first.
  std::ofstream(answers) << "/tmp/out.pdf\nignored\n";
  EXPECT_EQ(host.pick_save_path("Book1.pdf"), "/tmp/out.pdf");
  std::ofstream(answers) << "/tmp/in.xlsx\n";
  EXPECT_EQ(host.pick_open_path(), "/tmp/in.xlsx");
  std::ofstream(answers) << "";
  EXPECT_EQ(host.pick_open_path(), std::nullopt);
  std::filesystem::remove(answers);
}

TEST(OpenLink, OnlyWebAndMailLinksReachTheOpener) {
  init_logging();
  std::vector<std::pair<std::string, std::vector<std::string>>> spawned;
  std::optional<std::string> failure;
  // Captures `failure` by reference: empty, it reports a successful start, and setting it later
  // makes the same fake fail.
  const Spawner fake = [&](const std::string& program, const std::vector<std::string>& args) {
    spawned.emplace_back(program, args);
    return failure;
  };
  // The outer spaces go, but the inner space and the shell characters stay within one single
  // argument.
  open_link(" https://example.com/a b;$(rm -rf x) ", fake);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].first, "xdg-open");
  EXPECT_EQ(spawned[0].second, std::vector<std::string>{"https://example.com/a b;$(rm -rf x)"});

  for (const std::string link :
       {"file:///etc/passwd", "/etc/passwd", "Sheet2!A1", "\\\\server\\x"}) {
    SCOPED_TRACE(link);
    ::testing::internal::CaptureStderr();
    // Captured anew for each link, so a message can't be matched to the wrong one.
    open_link(link, fake);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARN  [main] tabulon: refused to open " + link +
                       ": only http, https and mailto links are opened"),
              std::string::npos)
        << err;
  }
  EXPECT_EQ(spawned.size(), 1u);

  // A mail link passes the filter, so this error comes from the spawner and must show up in the
  // log beside the command.
  failure = "No such file or directory";
  ::testing::internal::CaptureStderr();
  open_link("mailto:a@b.org", fake);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "tabulon: xdg-open mailto:a@b.org: No such file or directory"),
            std::string::npos);
}

TEST(OpenLink, SpawnsWithoutAShell) {
  // A program that does not exist is reported, not run through a shell.
  auto failed = spawn_detached("tabulon-no-such-opener", {"https://example.com"});
  ASSERT_TRUE(failed.has_value());
  // No value means that the program was started.
  EXPECT_FALSE(spawn_detached("true", {"$(touch /tmp/never)"}).has_value());
}

}  // namespace
}  // namespace tabulon::shell
