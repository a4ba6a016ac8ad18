/*
 * Sorts one line of control input into a request, a blank line or a refusal, builds the reply and
 * refusal texts, and hands a reply from one thread to another. check_request_line runs its checks
 * in a fixed order, so the first one that fails decides the text. leading_token reads the opening
 * of a line without the JSON parser. ReplySender and ReplyReceiver share one State under its
 * mutex, where each side records its leaving so that the other stops waiting or storing.
 */
#include "tabulon/control/protocol.hpp"

#include <array>

#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/engine_error.hpp"

namespace tabulon::control {
namespace {

// Compared as whole words in exact case. PRI is here because an HTTP/2 connection opens with "PRI
// * HTTP/2.0".
constexpr std::array<std::string_view, 10> kHttpMethods = {"GET",   "PUT",   "PRI",    "HEAD",    "POST",
                                                           "TRACE", "PATCH", "DELETE", "CONNECT", "OPTIONS"};

}  // namespace

namespace {

// Either sign is enough: a known method as the first word ("DELETE /x") or a last word starting
// with "HTTP/" ("tell me HTTP/2"). A line without a space, such as "GET" alone, is left to the
// JSON parser.
bool looks_like_http(std::string_view line) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return false;
  for (std::string_view word : kHttpMethods)
    if (line.substr(0, first) == word) return true;
  // A space was found above, so rfind cannot fail here and the +1 steps just past it.
  const std::string_view last = line.substr(line.rfind(' ') + 1);
  return last.size() >= 5 && last.starts_with("HTTP/");
}

}  // namespace

CheckedLine check_request_line(std::string_view line) {
  if (!core::is_valid_utf8(line)) return Refusal{"not a control request (invalid UTF-8); closing the connection"};
  const std::string_view trimmed = core::trim_white_space(line);
  if (trimmed.empty()) return BlankLine{};
  // Tested before parsing, so that an HTTP client is told about the wrong protocol instead of
  // getting a JSON syntax error.
  if (looks_like_http(trimmed))
    return Refusal{"HTTP is not served here: this port takes JSON lines; closing the connection"};
  // The request object is one level above its params, which commands bound on their own.
  auto parsed = engine::parse_json_bounded(trimmed, engine::kMaxParamNesting + 1);
  if (!parsed)
    return Refusal{"invalid JSON (" + parsed.error() +
                   "); expected one JSON request object per line; closing the connection"};
  JsonValue& value = *parsed;
  if (!value.is_object())
    return Refusal{"not a control request (expected a JSON object); closing the connection"};
  const auto method = value.find("method");
  if (method == value.end() || !method->is_string())
    return Refusal{"not a control request (missing string `method`); closing the connection"};
  // The method is copied, while id and params are moved out of the parsed value, which is not read
  // for them again.
  Request request;
  request.method = method->get<std::string>();
  // An id of any JSON type is kept; without one, request.id stays null.
  if (auto id = value.find("id"); id != value.end()) request.id = std::move(*id);
  // Params of any type pass through unchecked; a missing member becomes an empty object, not null.
  if (auto params = value.find("params"); params != value.end())
    request.params = std::move(*params);
  else
    request.params = JsonValue::object();
  // A token that is not a string counts as absent. The line is still accepted here, with
  // request.token left empty.
  if (auto token = value.find("token"); token != value.end() && token->is_string())
    request.token = token->get<std::string>();
  return request;
}

std::string too_large_text() {
  return "request too large (over " + std::to_string(kMaxLineBytes) + " bytes); closing the connection";
}

std::string token_refusal_text() {
  return "missing or wrong `token`: only the user who started the window may drive it (its token file, "
         "control-PORT.token beside the log, is read by tabulon-cli send and mcp --connect); closing the "
         "connection";
}

std::string too_many_connections_text() {
  return "too many control connections (" + std::to_string(kMaxConnections) + " open); closing the connection";
}

std::string first_request_late_text(std::chrono::milliseconds limit) {
  // Whole seconds are shown as seconds: 10000 gives "10 s", 1500 gives "1500 ms".
  const auto ms = limit.count();
  const std::string span = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  return "no complete request with the token within " + span + " of connecting; closing the connection";
}

std::string token_not_first_text() {
  return "request too large before its `token` was checked (over " + std::to_string(kMaxUnauthenticatedLineBytes) +
         " bytes; a longer request must begin with its \"token\" member); closing the connection";
}

// Works on a line that has not fully arrived, since nothing after the token's closing quote is
// looked at. The result is a view into `line` and lives no longer than its buffer. An empty token
// gives an empty view, which differs from nullopt.
std::optional<std::string_view> leading_token(std::string_view line) noexcept {
  std::size_t at = 0;
  const auto skip_space = [&] {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r' || line[at] == '\n')) ++at;
  };
  // `at` moves on only after a full match, so it never passes line.size(). That matters because
  // substr throws beyond the end, and a throw in this noexcept function would end the program.
  const auto take = [&](std::string_view word) {
    skip_space();
    if (line.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  };
  if (!take("{") || !take("\"token\"") || !take(":") || !take("\"")) return std::nullopt;
  const std::size_t begin = at;
  while (at < line.size() && line[at] != '"') {
    // An escape would need decoding, which a plain view cannot give, and JSON allows no raw
    // control characters in strings.
    if (line[at] == '\\' || static_cast<unsigned char>(line[at]) < 0x20) return std::nullopt;
    ++at;
  }
  // Without the closing quote the token may be cut short, so a part is never returned as the
  // whole.
  if (at >= line.size()) return std::nullopt;
  return line.substr(begin, at - begin);
}

JsonValue error_reply(std::string_view text) {
  return JsonValue{{"error", engine::cut_long_quotes(text)}, {"ok", false}};
}

JsonValue result_reply(JsonValue value) {
  JsonValue reply = JsonValue::object();
  reply["ok"] = true;
  reply["result"] = std::move(value);
  return reply;
}

// The id replaces one already in the reply. A reply that is not an object goes out without it: 5
// becomes "5\n".
std::string reply_line(JsonValue reply, const JsonValue& id) {
  if (reply.is_object()) reply["id"] = id;
  std::string line = jsonbook::json_text(reply);
  line += '\n';
  return line;
}

// Carries no id, so it also suits a line refused before any id could be read.
std::string error_line(std::string_view text) {
  std::string line = jsonbook::json_text(error_reply(text));
  line += '\n';
  return line;
}

// ---- The one-shot reply channel -------------------------------------------------------------

struct ReplySender::State {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<JsonValue> value;
  bool sender_gone = false;
  bool receiver_gone = false;
};

// The old channel moves into `dropped`, whose destructor marks it as gone and wakes its receiver.
// Without the self check, assigning a sender to itself would close its own channel.
ReplySender& ReplySender::operator=(ReplySender&& other) noexcept {
  if (this != &other) {
    ReplySender dropped(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

ReplySender::~ReplySender() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->sender_gone = true;
  }
  state_->ready.notify_all();
}

// True means the value was stored, not that anyone has read it.
bool ReplySender::send(JsonValue value) {
  if (!state_) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->receiver_gone || state_->value || state_->sender_gone) return false;
    state_->value = std::move(value);
  }
  state_->ready.notify_all();
  return true;
}

ReplyReceiver::ReplyReceiver() : state_(std::make_shared<ReplySender::State>()) {}

ReplyReceiver::~ReplyReceiver() {
  // The lock is a local, so it is released before the state_ member lets go of the mutex it locks.
  std::lock_guard lock(state_->mutex);
  state_->receiver_gone = true;
  state_->value.reset();
}

ReplySender ReplyReceiver::take_sender() {
  ReplySender sender;
  sender.state_ = state_;
  return sender;
}

// The predicate is tested before sleeping, so a value sent earlier is returned at once. Empty
// means the time ran out or the sender left without sending.
std::optional<JsonValue> ReplyReceiver::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  state_->ready.wait_for(lock, timeout, [&] { return state_->value.has_value() || state_->sender_gone; });
  std::optional<JsonValue> value = std::move(state_->value);
  // A moved-from optional still counts as holding a value, so it is emptied explicitly.
  state_->value.reset();
  return value;
}

}  // namespace tabulon::control
