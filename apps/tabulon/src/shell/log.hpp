// The program's log: records with a level and a target, filtered by `TABULON_LOG`, copied to
// standard error and appended to logs/tabulon.log (rotated at each start, capped at 16 MiB).
//
//   init_logging();                                   // first thing in main
//   log(LogLevel::Info, "tabulon::graphics", "graphics: running on " + version);
//   open_log_file(folder / "logs");                   // writes the records held back so far
#pragma once

#include <chrono>
#include <expected>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::shell {

/// Off lets nothing pass; a record passes a filter of its own level or a more verbose one.
enum class LogLevel : std::uint8_t { Off, Error, Warn, Info, Debug, Trace };

/// The filter used when `TABULON_LOG` is unset or blank.
inline constexpr std::string_view kDefaultLogFilter = "warn,tabulon*=info";
/// Lines held back before the log file opens.
inline constexpr std::size_t kMaxPendingLogLines = 512;
/// Bytes the log file takes at most.
inline constexpr std::uint64_t kLogFileCap = 16'777'216;

/// "off", "error", "warn", "info", "debug", "trace", in any case.
[[nodiscard]] std::optional<LogLevel> parse_log_level(std::string_view text);
/// "ERROR", "WARN", …
[[nodiscard]] std::string_view log_level_name(LogLevel level);

/// "name*" matches targets beginning with "name"; "name" matches "name" and "name::…".
[[nodiscard]] bool directive_matches(std::string_view pattern, std::string_view target);

struct LogDirective {
  std::string pattern;
  LogLevel level = LogLevel::Trace;
};

/// A default level and per-target directives, as in "warn,tabulon*=info,tabulon::print=off".
struct LogFilter {
  LogLevel default_level = LogLevel::Error;
  std::vector<LogDirective> directives;  ///< in the order written

  /// Comma-separated pieces: a level name sets the default, "pattern=level" adds a
  /// directive, any other word is a pattern at trace. Pieces that mean nothing are skipped.
  [[nodiscard]] static LogFilter parse(std::string_view text);
  /// The level of the longest matching pattern (the last written of equal length), else the default.
  [[nodiscard]] bool enabled(LogLevel level, std::string_view target) const;
  /// The most verbose level that occurs in the filter.
  [[nodiscard]] LogLevel max_level() const;
};

/// The filter of a `TABULON_LOG` value: the default when it is unset, not UTF-8 or blank.
[[nodiscard]] LogFilter log_filter_from_env(const char* value);

/// "2025-03-07T09:05:02.041Z INFO  [main] tabulon: text\n"; one trailing LF of the message dropped.
[[nodiscard]] std::string format_log_line(std::chrono::system_clock::time_point time, LogLevel level,
                                          std::string_view thread, std::string_view target,
                                          std::string_view message);

/// Names the calling thread in its log records ("main" is the main thread's, "?" an unnamed one's).
void set_log_thread_name(std::string name);

class Logger {
 public:
  /// `echo`: copy every line to standard error.
  Logger(LogFilter filter, bool echo);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  [[nodiscard]] bool enabled(LogLevel level, std::string_view target) const {
    return filter_.enabled(level, target);
  }
  /// Formats and writes one record when the filter lets it pass; `echo` false keeps it off
  /// standard error whatever the logger does with other records.
  void write(LogLevel level, std::string_view target, std::string_view message, bool echo = true);
  /// Rotates the logs in `folder`, opens a fresh tabulon.log and writes the lines held back;
  /// returns its path, or "folder: system error".
  [[nodiscard]] std::expected<std::filesystem::path, std::string> open_log_file(const std::filesystem::path& folder);
  /// No log file in this run: drops what was held back; later records go to standard error only.
  void discard_pending_lines();

  [[nodiscard]] const LogFilter& filter() const noexcept { return filter_; }

 private:
  void write_line_locked(const std::string& line);
  void close_file_locked();

  const LogFilter filter_;
  const bool echo_;
  std::mutex mutex_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  bool closed_ = false;
  std::vector<std::string> pending_;
  std::uint64_t dropped_ = 0;
};

/// Creates the process's logger from `TABULON_LOG`; returns it only to the call that installed it.
Logger* init_logging();
/// The installed logger, or null.
[[nodiscard]] Logger* installed_logger();
/// Whether a record would pass the installed logger's filter.
[[nodiscard]] bool log_enabled(LogLevel level, std::string_view target);
/// Writes a record through the installed logger; nothing without one.
void log(LogLevel level, std::string_view target, std::string_view message);
/// The same, into the log file only: for what the system's libraries say, which is no concern
/// of the terminal the program was started from.
void log_to_file(LogLevel level, std::string_view target, std::string_view message);

}  // namespace tabulon::shell
