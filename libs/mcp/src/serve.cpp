// The read loop: one line in, at most one line out, each reply flushed whole. A thread of
// its own reads the lines while the calling thread handles them one after another, so a
// cancellation reaches a call that is running; the engine is only ever used by the calling
// thread. A line past the size limit is not kept: its bytes are only checked as UTF-8 while
// they arrive, so a client cannot make the server hold more than the limit and a little.
#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/mcp/server.hpp"
#include "call_watch.hpp"
#include "text.hpp"

namespace tabulon::mcp {

namespace {

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One input line, kept only while it can still be a message within the limit: white space
// at either end does not count, and once only white space may follow, it is not kept either.
class LineBuilder {
 public:
  void feed(std::string_view bytes) {
    utf8_.feed(bytes);
    if (too_large_) return;
    if (closed_) {
      // Anything but white space now would make the message too large.
      if (!std::ranges::all_of(bytes, is_ascii_space)) refuse();
      return;
    }
    if (text_.empty()) {
      while (!bytes.empty() && is_ascii_space(bytes.front())) bytes.remove_prefix(1);
    }
    text_.append(bytes);
    if (text_.size() > next_check_) check_size();
  }
  /// The refusal of the whole line, or none when its text is to be handled.
  [[nodiscard]] std::optional<std::string> refusal() const {
    if (!utf8_.valid_at_end())
      return json_compact(mcp_error_response(nullptr, -32700, "message is not valid UTF-8"));
    if (too_large_)
      return json_compact(mcp_error_response(nullptr, -32600, "message too large (16 MB max)"));
    return std::nullopt;
  }
  [[nodiscard]] std::string take_text() { return std::move(text_); }

 private:
  void refuse() {
    too_large_ = true;
    text_.clear();
    text_.shrink_to_fit();
  }
  void check_size() {
    const std::string_view trimmed = core::trim_white_space(text_);
    if (trimmed.size() > kMaxMessageBytes) return refuse();
    const std::size_t lead = text_.size() - core::trim_white_space_start(text_).size();
    if (text_.size() - lead > kMaxMessageBytes) {
      // From the message's first byte the line is already past the limit: what follows must
      // be white space, and need not be kept.
      text_.assign(trimmed);
      closed_ = true;
      return;
    }
    text_.erase(0, lead);
    next_check_ = text_.size() + kRecheckBytes;
  }

  static constexpr std::size_t kRecheckBytes = 1 << 20;
  core::Utf8Check utf8_;
  std::string text_;
  std::size_t next_check_ = kMaxMessageBytes;
  bool too_large_ = false;
  bool closed_ = false;
};

std::string io_error_text(std::string_view what) {
  const int error = errno;
  return error != 0 ? format_text("{}: {}", what, std::strerror(error)) : std::string(what);
}

// One line read, numbered from 1: its text to handle, or the reply that refuses it.
struct InputLine {
  std::uint64_t number = 0;
  std::string text;
  std::optional<std::string> refusal;
};

// A cancellation is a small notification; only such lines are read on the reading thread.
constexpr std::size_t kMaxCancelBytes = 65'536;

void note_cancellations(const std::string& text, std::uint64_t line, CallWatch& watch) {
  if (text.size() > kMaxCancelBytes || text.find("notifications/cancelled") == text.npos) return;
  auto parsed = engine::parse_json_bounded(text, kMaxMessageNesting);
  if (!parsed) return;
  const auto note = [&](const JsonValue& message) {
    if (!message.is_object() || message.contains("id")) return;
    const auto method = message.find("method");
    if (method == message.end() || *method != "notifications/cancelled") return;
    const auto params = message.find("params");
    if (params == message.end() || !params->is_object()) return;
    const auto id = params->find("requestId");
    if (id != params->end() && (id->is_string() || id->is_number())) watch.cancel(*id, line);
  };
  if (!parsed->is_array()) return note(*parsed);
  for (const JsonValue& element : *parsed) note(element);
}

// The lines read and not yet handled, with the end of the input once it is reached.
class LineQueue {
 public:
  /// Lines may wait to be handled up to this many bytes in all; the reader waits past it.
  static constexpr std::size_t kMaxWaitingBytes = 64 << 20;

  /// False once the handler has stopped.
  bool push(InputLine line) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || bytes_ < kMaxWaitingBytes; });
    if (stopped_) return false;
    bytes_ += line.text.size();
    lines_.push_back(std::move(line));
    changed_.notify_all();
    return true;
  }
  void finish(std::optional<std::string> error) {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    error_ = std::move(error);
    changed_.notify_all();
  }
  /// The next line, or none once the input has ended (then `error` says how).
  std::optional<InputLine> pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !lines_.empty() || ended_; });
    if (lines_.empty()) return std::nullopt;
    InputLine line = std::move(lines_.front());
    lines_.pop_front();
    bytes_ -= line.text.size();
    changed_.notify_all();
    return line;
  }
  void stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  std::optional<std::string> error() {
    const std::lock_guard lock(mutex_);
    return error_;
  }
  bool stopped() {
    const std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<InputLine> lines_;
  std::size_t bytes_ = 0;
  bool ended_ = false;
  bool stopped_ = false;
  std::optional<std::string> error_;
};

// The reading thread's loop: until the input ends, fails, or the handler stops.
void read_lines(std::istream& in, LineQueue& queue, CallWatch& watch) {
  std::array<char, 65'536> chunk{};
  for (std::uint64_t number = 1; !queue.stopped(); ++number) {
    LineBuilder line;
    bool any = false;
    bool ended = false;
    while (true) {
      errno = 0;
      in.getline(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      const auto count = static_cast<std::size_t>(in.gcount());
      if (in.bad()) return queue.finish(io_error_text("reading standard input"));
      // getline counts the line feed it took but does not store it.
      const bool took_line_feed = !in.fail() && !in.eof();
      const std::size_t stored = took_line_feed && count > 0 ? count - 1 : count;
      if (count > 0) any = true;
      line.feed(std::string_view(chunk.data(), stored));
      if (took_line_feed) break;
      if (in.eof()) {
        ended = true;
        break;
      }
      // A full chunk without a line feed: the line goes on.
      in.clear();
    }
    if (!any && ended) return queue.finish(std::nullopt);
    InputLine input{number, {}, line.refusal()};
    if (!input.refusal) {
      input.text = line.take_text();
      note_cancellations(input.text, number, watch);
    }
    if (!queue.push(std::move(input))) return;
    if (ended) return queue.finish(std::nullopt);
  }
}

// The reading thread, stopped and joined however the loop ends.
class Reader {
 public:
  Reader(std::istream& in, LineQueue& queue, CallWatch& watch)
      : queue_(queue), thread_([&in, &queue, &watch] { read_lines(in, queue, watch); }) {}
  ~Reader() {
    // A read already under way ends with its line or the end of the input.
    queue_.stop();
    thread_.join();
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

 private:
  LineQueue& queue_;
  std::thread thread_;
};

// Lends the server the watch for one run of the loop.
class WatchLoan {
 public:
  WatchLoan(McpServer& server, CallWatch& watch) : server_(server) {
    server_.watch = &watch;
    server_.backend->use_cancel_flag(&watch.flag());
  }
  ~WatchLoan() {
    server_.backend->use_cancel_flag(nullptr);
    server_.watch = nullptr;
  }
  WatchLoan(const WatchLoan&) = delete;
  WatchLoan& operator=(const WatchLoan&) = delete;

 private:
  McpServer& server_;
};

}  // namespace

std::expected<void, std::string> mcp_serve(McpServer& server, std::istream& in, std::ostream& out) {
  // The reading thread must not flush a stream tied to the input (standard input is tied to
  // standard output): that flush would race the replies' own and could write one twice.
  in.tie(nullptr);
  // Replies and progress lines share the output; each is written and flushed whole.
  std::mutex out_mutex;
  const auto write_line = [&](std::string_view text) {
    const std::lock_guard lock(out_mutex);
    errno = 0;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\n');
    out.flush();
    return out.good() ? std::optional<std::string>()
                      : std::optional(io_error_text("writing standard output"));
  };
  // Declared so that they end in reverse: the reader stops first, the watch's timer last.
  CallWatch watch([&](const std::string& line) { (void)write_line(line); });
  LineQueue queue;
  const WatchLoan loan(server, watch);
  const Reader reader(in, queue, watch);
  while (std::optional<InputLine> line = queue.pop()) {
    std::optional<std::string> reply = std::move(line->refusal);
    if (!reply) {
      watch.set_line(line->number);
      reply = mcp_handle_message(server, line->text);
    }
    if (!reply) continue;
    if (auto failed = write_line(*reply)) return std::unexpected(std::move(*failed));
  }
  if (auto error = queue.error()) return std::unexpected(std::move(*error));
  // A progress line may have been the one whose writing failed.
  const std::lock_guard lock(out_mutex);
  if (!out.good()) return std::unexpected(std::string("writing standard output"));
  return {};
}

}  // namespace tabulon::mcp
