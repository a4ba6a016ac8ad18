/*
 * Filters log records, formats them as UTC lines and sends them to standard error and to a capped
 * log file. The free functions reach one process-wide Logger through an atomic pointer set by
 * init_logging; before that call their records go nowhere. A record that passes the filter is
 * echoed first, then, under the mutex, written to the file or held in a bounded list while the
 * file's fate is open. open_log_file settles it by writing that list out, discard_pending_lines by
 * dropping it.
 */
#include "shell/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "tabulon/control/token.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/utf8.hpp"

namespace tabulon::shell {
namespace {

// Static initialisation runs on the main thread.
const std::thread::id g_main_thread = std::this_thread::get_id();
// Each thread has its own copy, so naming and reading need no lock.
thread_local std::string t_thread_name;

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string thread_name() {
  if (!t_thread_name.empty()) return t_thread_name;
  return std::this_thread::get_id() == g_main_thread ? "main" : "?";
}

// Writes the whole buffer, retrying short writes; false on an error.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal arrived before any byte was written; the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string with_error(const std::filesystem::path& folder, const std::error_code& error) {
  return folder.string() + ": " + error.message();
}

std::atomic<Logger*> g_logger{nullptr};

}  // namespace

std::optional<LogLevel> parse_log_level(std::string_view text) {
  // The order must follow LogLevel, because the index found is cast to the enum.
  constexpr std::string_view kNames[] = {"off", "error", "warn", "info", "debug", "trace"};
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    const std::string_view name = kNames[i];
    if (core::eq_ignore_ascii_case(text, name))
      return static_cast<LogLevel>(i);
  }
  return std::nullopt;
}

std::string_view log_level_name(LogLevel level) {
  // Indexed by the enum's value, so a new level needs its name at the same position here.
  constexpr std::string_view kNames[] = {"OFF", "ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
  return kNames[static_cast<std::size_t>(level)];
}

bool directive_matches(std::string_view pattern, std::string_view target) {
  // The prefix may end anywhere: "tabulon*" also matches "tabulonx", and "*" alone matches every
  // target.
  if (!pattern.empty() && pattern.back() == '*') return target.starts_with(pattern.substr(0, pattern.size() - 1));
  if (!target.starts_with(pattern)) return false;
  const std::string_view rest = target.substr(pattern.size());
  // The match must end at a name boundary: "tabulon" takes "tabulon::print" but not "tabulonx".
  return rest.empty() || rest.starts_with("::");
}

LogFilter LogFilter::parse(std::string_view text) {
  LogFilter filter;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view piece = trim(text.substr(0, comma));
    if (!piece.empty()) {
      if (const auto equals = piece.find('='); equals != std::string_view::npos) {
        const std::string_view pattern = trim(piece.substr(0, equals));
        const auto level = parse_log_level(trim(piece.substr(equals + 1)));
        // With an empty pattern or an unknown level the whole piece is skipped; "tabulon=loud"
        // does not become a pattern at trace.
        if (!pattern.empty() && level) filter.directives.push_back({std::string(pattern), *level});
      } else if (const auto level = parse_log_level(piece)) {
        filter.default_level = *level;
      } else {
        filter.directives.push_back({std::string(piece), LogLevel::Trace});
      }
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return filter;
}

bool LogFilter::enabled(LogLevel level, std::string_view target) const {
  const LogDirective* best = nullptr;
  // With "tabulon*=info,tabulon::print=off", the target "tabulon::print" matches both patterns;
  // the lengths are 8 (the star counts) and 14, so off wins. The >= lets a later pattern of equal
  // length replace an earlier one.
  for (const LogDirective& directive : directives)
    if (directive_matches(directive.pattern, target) && (!best || directive.pattern.size() >= best->pattern.size()))
      best = &directive;
  const LogLevel allowed = best ? best->level : default_level;
  // Off is the lowest value and would pass every comparison, so a record at that level is refused
  // explicitly.
  return level != LogLevel::Off && level <= allowed;
}

LogLevel LogFilter::max_level() const {
  LogLevel most = default_level;
  for (const LogDirective& directive : directives) most = std::max(most, directive.level);
  return most;
}

LogFilter log_filter_from_env(const char* value) {
  std::string_view text = value ? std::string_view(value) : std::string_view();
  // Parsing a blank text would leave LogFilter's initial level, Error, so the default filter's
  // text takes its place.
  if (trim(text).empty() || !core::is_valid_utf8(text)) text = kDefaultLogFilter;
  return LogFilter::parse(text);
}

std::string format_log_line(std::chrono::system_clock::time_point time, LogLevel level, std::string_view thread,
                            std::string_view target, std::string_view message) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
  // Times before 1970 are shown as the epoch.
  if (ms < 0) ms = 0;
  const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
  const year_month_day date(day);
  // Milliseconds since midnight UTC: 32,702,041 is printed as 09:05:02.041.
  const long long in_day = ms - duration_cast<milliseconds>(day.time_since_epoch()).count();
  char stamp[128];  // room for any value of the fields, so the text is never cut
  std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), in_day / 3'600'000,
                in_day / 60'000 % 60, in_day / 1000 % 60, in_day % 1000);
  if (message.ends_with('\n')) message.remove_suffix(1);
  std::string line;
  line.reserve(48 + thread.size() + target.size() + message.size());
  line += stamp;
  line += ' ';
  const std::string_view name = log_level_name(level);
  line += name;
  // Pads the name to five characters, so "INFO" gets one space more and the thread column lines
  // up.
  line.append(name.size() < 5 ? 5 - name.size() : 0, ' ');
  line += " [";
  line += thread;
  line += "] ";
  line += target;
  line += ": ";
  line += message;
  line += '\n';
  return line;
}

void set_log_thread_name(std::string name) { t_thread_name = std::move(name); }

Logger::Logger(LogFilter filter, bool echo) : filter_(std::move(filter)), echo_(echo) {}

Logger::~Logger() {
  std::lock_guard lock(mutex_);
  close_file_locked();
}

void Logger::write(LogLevel level, std::string_view target, std::string_view message, bool echo) {
  if (!enabled(level, target)) return;
  const std::string line = format_log_line(std::chrono::system_clock::now(), level, thread_name(), target, message);
  // Happens before the lock and whatever the file's state, so the echo goes on after the file is
  // full or has failed.
  if (echo_ && echo) (void)write_all(STDERR_FILENO, line);
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) {
    write_line_locked(line);
  } else if (!closed_) {
    // The earliest lines are kept and later ones only counted; the count stops at its maximum
    // instead of wrapping to zero.
    if (pending_.size() < kMaxPendingLogLines)
      pending_.push_back(line);
    else if (dropped_ != UINT64_MAX)
      ++dropped_;
  }
}

// The caller holds mutex_. Once closed_ is set this does nothing, even if fd_ is still open.
void Logger::write_line_locked(const std::string& line) {
  if (closed_ || fd_ < 0) return;
  // The first line that does not fit ends the file for good, even if a shorter one would still fit
  // later. The descriptor stays open; closed_ alone stops further lines.
  if (written_ + line.size() > kLogFileCap) {
    closed_ = true;
    const std::string notice =
        "log file reached " + std::to_string(kLogFileCap) + " bytes; later records go to standard error only\n";
    (void)write_all(fd_, notice);
    return;
  }
  written_ += line.size();
  if (!write_all(fd_, line)) {
    // Without closed_, the missing descriptor would make write() collect lines in pending_ again.
    close_file_locked();
    closed_ = true;
  }
}

// The caller holds mutex_. Resetting fd_ to -1 lets this run again without closing a number the
// system may have reused.
void Logger::close_file_locked() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::expected<std::filesystem::path, std::string> Logger::open_log_file(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::lock_guard lock(mutex_);
  // Setting closed_ keeps later records from being held back for a file that will not come.
  const auto fail = [&](const std::error_code& error) -> std::unexpected<std::string> {
    pending_.clear();
    closed_ = true;
    return std::unexpected(with_error(folder, error));
  };
  std::error_code error;
  // The folder also holds the control channel's token: the user's alone.
  if (auto made = control::make_private_folder(folder); !made) {
    pending_.clear();
    closed_ = true;
    return std::unexpected(made.error());
  }
  // The previous two runs' logs stay: .log becomes .1.log, .1.log becomes .2.log.
  const std::pair<const char*, const char*> kRenames[] = {{"tabulon.1.log", "tabulon.2.log"},
                                                          {"tabulon.log", "tabulon.1.log"}};
  // The older file moves first; in the other order tabulon.log would replace tabulon.1.log before
  // that had become tabulon.2.log. A missing file is normal on the first runs, while any other
  // error ends the attempt.
  for (const auto& [from, to] : kRenames) {
    fs::rename(folder / from, folder / to, error);
    if (error && error != std::errc::no_such_file_or_directory) return fail(error);
  }
  const fs::path path = folder / "tabulon.log";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_APPEND, 0644);
  if (fd < 0) return fail(std::error_code(errno, std::system_category()));

  close_file_locked();
  fd_ = fd;
  written_ = 0;
  // Must be cleared before the held lines are written, or write_line_locked would drop them all.
  closed_ = false;
  std::vector<std::string> pending = std::move(pending_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  pending_.clear();
  for (const std::string& line : pending) write_line_locked(line);
  // Follows the held lines because the dropped ones came after them.
  if (dropped_ > 0) {
    write_line_locked(std::to_string(dropped_) + " earlier log lines were dropped before the log file was opened\n");
    dropped_ = 0;
  }
  return path;
}

void Logger::discard_pending_lines() {
  std::lock_guard lock(mutex_);
  pending_.clear();
  dropped_ = 0;
  closed_ = true;
}

Logger* init_logging() {
  static std::once_flag once;
  // Stays null in every call but the first, which alone runs the lambda; other callers get the
  // logger from installed_logger().
  Logger* installed = nullptr;
  std::call_once(once, [&] {
    // Never destroyed: records may come from any thread until the process ends.
    installed = new Logger(log_filter_from_env(std::getenv("TABULON_LOG")), true);
    // Pairs with the acquire load in installed_logger(): a thread that sees the pointer also sees
    // the finished Logger.
    g_logger.store(installed, std::memory_order_release);
  });
  return installed;
}

Logger* installed_logger() { return g_logger.load(std::memory_order_acquire); }

bool log_enabled(LogLevel level, std::string_view target) {
  const Logger* logger = installed_logger();
  return logger && logger->enabled(level, target);
}

void log(LogLevel level, std::string_view target, std::string_view message) {
  if (Logger* logger = installed_logger()) logger->write(level, target, message);
}

void log_to_file(LogLevel level, std::string_view target, std::string_view message) {
  // Only the echo is turned off: before the file opens the record is still held back, and once
  // closed_ is set it appears nowhere.
  if (Logger* logger = installed_logger()) logger->write(level, target, message, false);
}

}  // namespace tabulon::shell
