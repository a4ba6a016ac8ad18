/*
 * Checks the log from filter text to finished file. A filter decides by level and target which
 * records count, a formatter makes the line, and the logger holds early lines in memory until a
 * file is opened, then writes straight to it. The file tests build their own logger on a private
 * folder and read the file back while that logger is still alive, so they also depend on a record
 * reaching the file as soon as it is written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/log.hpp"

namespace tabulon::shell {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives empty text as well, so an empty result alone does not show
// that the file exists.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The newline that ends the text adds no empty last line, so the count equals the number of
// records when each record is a single line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The mask can be read only by setting it, so it is zero for a moment before the second call puts
// it back. A file made by another thread in between would get wider permissions.
unsigned current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Gives each test a folder named after it. The constructor removes what an earlier run left but
// does not create the folder, so most tests also show that opening the log makes it.
class LogFolder : public ::testing::Test {
 protected:
  LogFolder() {
    folder_ = fs::temp_directory_path() /
              ("tabulon_log_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
  }
  ~LogFolder() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST(LogFilter, Verdicts) {
  struct Case {
    std::string_view filter;
    LogLevel level;
    std::string_view target;
    bool passes;
  };
  // The longest matching pattern decides: with "info,x=trace,x::y=off", target "x::y" is off while
  // "x::z" gets trace from "x". A pattern without a star matches whole "::" parts, so "tabulon"
  // covers "tabulon::print" but not "tabulonx". A bare target means trace for it and leaves the
  // rest at error. Blanks and letter case don't matter, and unusable parts are skipped: "x=loud"
  // leaves "x" at the default, warn.
  constexpr Case kCases[] = {
      {kDefaultLogFilter, LogLevel::Info, "tabulon::graphics", true},
      {kDefaultLogFilter, LogLevel::Info, "tabulon", true},
      {kDefaultLogFilter, LogLevel::Debug, "tabulon", false},
      {kDefaultLogFilter, LogLevel::Info, "mesa", false},
      {kDefaultLogFilter, LogLevel::Warn, "mesa", true},
      {"debug", LogLevel::Debug, "anything::at::all", true},
      {"debug", LogLevel::Trace, "anything", false},
      {"info,x=trace,x::y=off", LogLevel::Trace, "x", true},
      {"info,x=trace,x::y=off", LogLevel::Trace, "x::z", true},
      {"info,x=trace,x::y=off", LogLevel::Error, "x::y", false},
      {"info,x=trace,x::y=off", LogLevel::Info, "other", true},
      {"info,x=trace,x::y=off", LogLevel::Debug, "other", false},
      {"tabulon", LogLevel::Trace, "tabulon", true},
      {"tabulon", LogLevel::Trace, "tabulon::print", true},
      {"tabulon", LogLevel::Trace, "tabulonx", false},
      {"tabulon", LogLevel::Error, "other", true},
      {"tabulon", LogLevel::Warn, "other", false},
      {"ab", LogLevel::Trace, "abc", false},
      {"ab*", LogLevel::Trace, "abc", true},
      {" WARN , =info, x=loud,, y = Debug ", LogLevel::Warn, "z", true},
      {" WARN , =info, x=loud,, y = Debug ", LogLevel::Debug, "y", true},
      {" WARN , =info, x=loud,, y = Debug ", LogLevel::Info, "x", false},
      {"a*=off,ab=info", LogLevel::Info, "ab", true},      // the longer pattern decides
      {"ab=info,a*=off", LogLevel::Info, "ab", false},     // equal length: the later one
      {"trace,off", LogLevel::Error, "x", false},          // the last level word is the default
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + std::string(c.target));
    EXPECT_EQ(LogFilter::parse(c.filter).enabled(c.level, c.target), c.passes);
  }
  // The maximum is the most verbose level that some rule lets through, so "error,x=trace" gives
  // trace although its default is error.
  EXPECT_EQ(LogFilter::parse(kDefaultLogFilter).max_level(), LogLevel::Info);
  EXPECT_EQ(LogFilter::parse("error,x=trace").max_level(), LogLevel::Trace);
}

TEST(LogFilter, FromTheEnvironment) {
  // The last value has a byte that is not valid UTF-8. It is dropped whole: were its "debug" used,
  // the info record for "other" below would pass.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "  \t", "debug\xff"}) {
    SCOPED_TRACE(unusable ? unusable : "(unset)");
    const LogFilter filter = log_filter_from_env(unusable);
    EXPECT_TRUE(filter.enabled(LogLevel::Info, "tabulon::print"));
    EXPECT_FALSE(filter.enabled(LogLevel::Info, "other"));
  }
  EXPECT_TRUE(log_filter_from_env("debug").enabled(LogLevel::Debug, "other"));
}

TEST(LogLine, Format) {
  using namespace std::chrono;
  // The one-digit month, day, hour, minute and second and the 41 milliseconds show that every
  // field is padded with zeros.
  const auto time = sys_days(year(2025) / March / 7) + hours(9) + minutes(5) + seconds(2) + milliseconds(41);
  EXPECT_EQ(format_log_line(time, LogLevel::Info, "main", "tabulon", "hello"),
            "2025-03-07T09:05:02.041Z INFO  [main] tabulon: hello\n");
  // A newline is added only when the text doesn't end in one, and existing ones are kept, so this
  // record ends in two.
  EXPECT_EQ(format_log_line(time, LogLevel::Error, "?", "t", "two\n\n"), "2025-03-07T09:05:02.041Z ERROR [?] t: two\n\n");
  // Five seconds before the epoch is written as the epoch itself.
  EXPECT_EQ(format_log_line(system_clock::time_point(seconds(-5)), LogLevel::Trace, "x", "t", "m\n"),
            "1970-01-01T00:00:00.000Z TRACE [x] t: m\n");
}

TEST_F(LogFolder, RecordsNameTheirThread) {
  Logger logger(LogFilter::parse("info"), false);
  logger.write(LogLevel::Info, "t", "from main");
  // Joining each thread before the next write fixes the order of the three records. This thread
  // sets no name and so is shown as "?".
  std::thread([&] { logger.write(LogLevel::Info, "t", "unnamed"); }).join();
  std::thread([&] {
    set_log_thread_name("control");
    logger.write(LogLevel::Info, "t", "named");
  }).join();
  // The records were made before the file existed, so the names must be stored with the held lines
  // and not looked up when they are written out.
  ASSERT_TRUE(logger.open_log_file(folder_));
  const auto lines = lines_of(read_file(folder_ / "tabulon.log"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(" INFO  [main] t: from main"), std::string::npos);
  EXPECT_NE(lines[1].find(" [?] t: unnamed"), std::string::npos);
  EXPECT_NE(lines[2].find(" [control] t: named"), std::string::npos);
}

TEST_F(LogFolder, RotatesTwoOlderLogs) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "tabulon.log") << "latest\n";
  std::ofstream(folder_ / "tabulon.1.log") << "previous\n";
  std::ofstream(folder_ / "tabulon.2.log") << "oldest\n";
  Logger logger(LogFilter::parse("info"), false);
  // Opening shifts every log by one place: latest becomes 1, previous becomes 2, and the text of
  // the old 2 is lost. The shift must start at the oldest end, or one log would overwrite the
  // next.
  auto path = logger.open_log_file(folder_);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, folder_ / "tabulon.log");
  EXPECT_EQ(read_file(folder_ / "tabulon.1.log"), "latest\n");
  EXPECT_EQ(read_file(folder_ / "tabulon.2.log"), "previous\n");
  EXPECT_EQ(read_file(folder_ / "tabulon.log"), "");
  logger.write(LogLevel::Info, "tabulon", "after");
  EXPECT_NE(read_file(folder_ / "tabulon.log").find("tabulon: after\n"), std::string::npos);
}

TEST_F(LogFolder, EarlyRecordsBeyondTheFirst512AreCounted) {
  Logger logger(LogFilter::parse("info"), false);
  // Of these 600 records the first 512 are held, and the other 88 are only counted.
  for (int i = 0; i < 600; ++i) logger.write(LogLevel::Info, "tabulon", "early " + std::to_string(i));
  // The filter refuses this one before the count; otherwise the notice would say 89.
  logger.write(LogLevel::Debug, "tabulon", "filtered out, not counted");
  ASSERT_TRUE(logger.open_log_file(folder_));
  const auto lines = lines_of(read_file(folder_ / "tabulon.log"));
  // 512 held records and the notice about the dropped ones.
  ASSERT_EQ(lines.size(), 513u);
  EXPECT_TRUE(lines[0].ends_with("tabulon: early 0"));
  EXPECT_TRUE(lines[511].ends_with("tabulon: early 511"));
  EXPECT_EQ(lines[512], "88 earlier log lines were dropped before the log file was opened");
}

TEST_F(LogFolder, DiscardedLinesAreGoneAndNothingIsHeldAfterwards) {
  Logger logger(LogFilter::parse("info"), false);
  logger.write(LogLevel::Info, "t", "before");
  logger.discard_pending_lines();
  // Discarding also ends the holding of lines, so this later record does not turn up in the file
  // either.
  logger.write(LogLevel::Info, "t", "while closed");
  ASSERT_TRUE(logger.open_log_file(folder_));
  EXPECT_EQ(read_file(folder_ / "tabulon.log"), "");
}

TEST_F(LogFolder, TheCapEndsTheFileWithOneNotice) {
  Logger logger(LogFilter::parse("info"), false);
  ASSERT_TRUE(logger.open_log_file(folder_));
  const std::string mebibyte(1 << 20, 'x');
  // Sixteen texts of 1 MiB fill the 16777216 bytes exactly, but each line also has its head and
  // newline, so only 15 fit. The sixteenth brings the notice, and the last two add nothing.
  for (int i = 0; i < 18; ++i) logger.write(LogLevel::Info, "t", mebibyte);
  const std::string text = read_file(folder_ / "tabulon.log");
  const std::string notice = "log file reached 16777216 bytes; later records go to standard error only\n";
  ASSERT_TRUE(text.ends_with(notice));
  // The notice itself may go past the cap, so its length is taken off first.
  EXPECT_LE(text.size() - notice.size(), kLogFileCap);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);  // 15 records and the notice
}

// The folder holds the control channel's token too: the user's alone, also when an earlier run
// made it open to others. The log itself holds no request content and stays readable.
TEST_F(LogFolder, MadeForTheUserAlone) {
  const auto mode = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Keeps the nine permission bits and drops the file type.
    return info.st_mode & 0777;
  };
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed);
    fs::remove_all(folder_);
    if (existed) {
      fs::create_directories(folder_);
      // Sets the mode explicitly, because the one from creating the folder depends on the umask.
      fs::permissions(folder_, fs::perms(0755));
    }
    Logger logger(LogFilter::parse("info"), false);
    auto path = logger.open_log_file(folder_);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(mode(folder_), 0700u);
    // The folder must be 0700 exactly, while the file follows the umask: 0022 leaves 0644, and
    // 0077 would give 0600.
    EXPECT_EQ(mode(*path), 0644u & ~current_umask());
  }
}

TEST_F(LogFolder, AFolderThatCannotBeMadeIsReported) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "file") << "x";
  Logger logger(LogFilter::parse("info"), false);
  logger.write(LogLevel::Info, "t", "held");
  // The parent here is a regular file, so making the folder fails for every user, root included,
  // which a folder without write permission would not ensure.
  auto opened = logger.open_log_file(folder_ / "file" / "logs");
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().starts_with((folder_ / "file" / "logs").string() + ": ")) << opened.error();
}

}  // namespace
}  // namespace tabulon::shell
