// The control channel's wire format: one JSON request object per line, one JSON reply line
// per request. Both ends share these checks and forms.
//
//   auto checked = check_request_line(R"({"id":7,"method":"cell.get","params":{"cell":"A1"}})");
//   if (auto* refused = std::get_if<Refusal>(&checked)) write(error_line(refused->text));
//   std::string line = reply_line(JsonValue{{"ok", true}, {"result", 1}}, JsonValue(7));
//   // {"id":7,"ok":true,"result":1}\n
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tabulon/engine/json.hpp"

namespace tabulon::control {

using engine::JsonValue;

/// The content of one request line, before its LF, is at most this many bytes.
inline constexpr std::size_t kMaxLineBytes = 67'108'864;
/// Connections served at once once their first request carried the token; one more is
/// refused and closed.
inline constexpr std::size_t kMaxConnections = 8;
/// Connections not yet past the token check; one more closes the oldest of them.
inline constexpr std::size_t kMaxPendingConnections = 64;
/// A connection's first complete request, with the token, must arrive this soon after it opens.
inline constexpr std::chrono::milliseconds kFirstRequestTimeout{5'000};
/// A connection on which nothing arrives for this long is closed, without a reply.
inline constexpr std::chrono::milliseconds kIdleTimeout{300'000};
/// Before the token has been checked, a line is read this far; a longer one must begin with
/// its "token" member.
inline constexpr std::size_t kMaxUnauthenticatedLineBytes = 65'536;
/// How long a connection waits for the interface's reply.
inline constexpr std::chrono::milliseconds kReplyTimeout{60'000};
/// How long a screenshot may take to arrive.
inline constexpr double kScreenshotTimeoutMs = 8'000.0;
/// `ui.click` "count" and `ui.drag` "steps" beyond these are refused.
inline constexpr std::uint64_t kMaxClickCount = 100;
inline constexpr std::uint64_t kMaxDragSteps = 1'000;

inline constexpr std::string_view kTimedOut = "timed out waiting for the UI (is the window minimised?)";

/// A well-formed request line.
struct Request {
  JsonValue id;      ///< null when the line had none
  std::string method;
  JsonValue params;  ///< an empty object when the line had none
  std::optional<std::string> token;  ///< the "token" member when it is text
};
/// A line of white space only: skipped, no reply.
struct BlankLine {};
/// A line refused with this text; the connection then closes.
struct Refusal {
  std::string text;
};
using CheckedLine = std::variant<Request, BlankLine, Refusal>;

/// Checks one line (its LF removed): UTF-8, white space, HTTP, JSON, object, "method".
[[nodiscard]] CheckedLine check_request_line(std::string_view line);
/// The refusal of a line over `kMaxLineBytes`.
[[nodiscard]] std::string too_large_text();
/// The refusal of a line without the window's token.
[[nodiscard]] std::string token_refusal_text();
/// The refusal of a connection past `kMaxConnections`.
[[nodiscard]] std::string too_many_connections_text();
/// The refusal of a connection whose first request did not arrive within `limit`.
[[nodiscard]] std::string first_request_late_text(std::chrono::milliseconds limit);
/// The refusal of a line past `kMaxUnauthenticatedLineBytes` that does not begin with the token.
[[nodiscard]] std::string token_not_first_text();
/// The "token" member's text when the line begins with it: `{"token":"…"` (white space
/// allowed around the brace, key and colon; the text without escapes), else none. Lets a long
/// line be judged by its first bytes.
[[nodiscard]] std::optional<std::string_view> leading_token(std::string_view line) noexcept;

/// {"error": text, "ok": false}, each value the text quotes cut to its first characters.
[[nodiscard]] JsonValue error_reply(std::string_view text);
/// {"ok": true, "result": value}.
[[nodiscard]] JsonValue result_reply(JsonValue value);
/// The reply as written: an object gets "id" (replacing any), then compact JSON and LF.
[[nodiscard]] std::string reply_line(JsonValue reply, const JsonValue& id);
/// A protocol fault's line: {"error": text, "ok": false} without "id", and LF.
[[nodiscard]] std::string error_line(std::string_view text);

/// The one value a request's reply carries from the interface thread to its connection.
/// The sender may be moved anywhere; dropping it unsent wakes the receiver with nothing.
class ReplySender {
 public:
  ReplySender() = default;
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender& operator=(ReplySender&& other) noexcept;
  ReplySender(const ReplySender&) = delete;
  ReplySender& operator=(const ReplySender&) = delete;
  ~ReplySender();
  /// Hands the value over; false when the receiver stopped waiting or it was sent already.
  bool send(JsonValue value);

 private:
  friend class ReplyReceiver;
  struct State;
  std::shared_ptr<State> state_;
};

class ReplyReceiver {
 public:
  /// A fresh channel: its receiver, and the sender through `take_sender`.
  ReplyReceiver();
  ~ReplyReceiver();
  ReplyReceiver(const ReplyReceiver&) = delete;
  ReplyReceiver& operator=(const ReplyReceiver&) = delete;
  [[nodiscard]] ReplySender take_sender();
  /// The value, or none when the time ran out or the sender was dropped unsent. A reply sent
  /// later is dropped with the receiver.
  [[nodiscard]] std::optional<JsonValue> wait(std::chrono::milliseconds timeout);

 private:
  std::shared_ptr<ReplySender::State> state_;
};

/// The method that stops the requests running or waiting when it arrives: its connection
/// answers it at once, never queued behind them, as a client whose caller gave up sends it.
inline constexpr std::string_view kCancelMethod = "engine.cancel";

/// What cancels tell the interface thread: the flag the running request's engine reads, and
/// how many cancels came, so that a request that waited through one is not run.
struct CancelState {
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> count{0};
  void cancel() noexcept {
    count.fetch_add(1);
    stop.store(true);
  }
};

/// One request on its way to the interface thread.
struct ControlRequest {
  ReplySender reply;
  std::string method;
  JsonValue params;
  /// The cancels that had come when the request arrived.
  std::uint64_t cancels_before = 0;
};

}  // namespace tabulon::control
