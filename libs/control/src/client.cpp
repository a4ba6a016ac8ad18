// The control channel's client: one request line out, one reply line back; a request is
// sent again only when it cannot have reached the program, so a command never runs twice.
#include "tabulon/control/client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "tabulon/control/protocol.hpp"
#include "tabulon/control/token.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/engine_error.hpp"

namespace tabulon::control {

namespace {

// The pattern with each "{}" replaced by the next text.
template <class... Texts>
std::string format_text(std::string_view pattern, const Texts&... texts) {
  // The views borrow the arguments, which live until the call returns.
  const std::array<std::string_view, sizeof...(Texts)> parts = {std::string_view(texts)...};
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Inserted text is not scanned again, so an address that itself holds "{}" comes out as it is.
    // Once the texts run out, a further "{}" is copied literally.
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next < parts.size()) {
      out += parts[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

std::string system_text(int error) { return std::strerror(error); }

// A missing port and an empty one differ: "localhost" gives no port, "localhost:" gives an empty
// text, which is later refused as a port number.
struct HostPort {
  std::string host;
  std::optional<std::string> port;
};

// "host:port", "[v6]:port", or a bare host (no port, or a v6 literal written without brackets).
HostPort split_address(std::string_view address) {
  // For "[::1]:7979" the bracket closes at index 4, so the host is the three characters "::1" and
  // the port "7979". Without a closing bracket the colon rules below decide.
  if (address.starts_with('[')) {
    const std::size_t close = address.find(']');
    if (close != std::string_view::npos) {
      HostPort split{std::string(address.substr(1, close - 1)), std::nullopt};
      if (close + 1 < address.size() && address[close + 1] == ':')
        split.port = std::string(address.substr(close + 2));
      return split;
    }
  }
  const std::size_t colon = address.find(':');
  // A second colon marks a v6 literal: "::1" is a host as a whole, not an empty host with a port.
  if (colon == std::string_view::npos || address.find(':', colon + 1) != std::string_view::npos)
    return {std::string(address), std::nullopt};
  return {std::string(address.substr(0, colon)), std::string(address.substr(colon + 1))};
}

// Judges an address that has been resolved, where is_loopback_host judges the text the user gave.
bool is_loopback_socket_address(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

// Works on the text without resolving it. "localhost" is the one name that passes, and reconnect
// still checks what it resolves to.
bool is_loopback_host(const std::string& host) {
  if (core::ascii_lower(host) == "localhost") return true;
  in_addr v4{};
  // inet_pton takes full dotted form only, so a short form such as "127.1" is refused.
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
  }
  return false;
}

// Connects within the time-out; the socket, or the error number.
std::expected<int, int> connect_with_timeout(const addrinfo& info,
                                             std::chrono::milliseconds timeout) {
  // Non-blocking, so that connect returns at once and the poll below bounds the wait. SOCK_CLOEXEC
  // keeps the socket out of programs this process may execute.
  const int fd =
      ::socket(info.ai_family, info.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, info.ai_protocol);
  if (fd < 0) return std::unexpected(errno);
  if (::connect(fd, info.ai_addr, info.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      return std::unexpected(error);
    }
    pollfd waiting{fd, POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
    // A socket turns writable when its connect fails as well as when it succeeds, so SO_ERROR is
    // read for the true outcome; zero means connected.
    int error = 0;
    socklen_t length = sizeof error;
    if (ready == 0) {
      error = ETIMEDOUT;
    } else if (ready < 0) {
      error = errno;
    } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
      error = errno;
    }
    if (error != 0) {
      ::close(fd);
      return std::unexpected(error);
    }
  }
  // Back to blocking mode: the time-outs of set_socket_options act on blocking calls, and the send
  // loop in call relies on waiting there.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

void set_socket_options(int fd, std::chrono::milliseconds io_timeout) {
  // With TCP_NODELAY a short request line leaves at once instead of being held back to be joined
  // with later data.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 µs.
  timeval timeout{};
  timeout.tv_sec = static_cast<time_t>(io_timeout.count() / 1000);
  timeout.tv_usec = static_cast<suseconds_t>((io_timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

// Whether the program closed (or broke) the connection while it was idle: then the request
// goes on a new connection, since the old one cannot carry it.
bool closed_while_idle(int fd) {
  pollfd idle{fd, POLLIN, 0};
  // A zero wait only looks. Nothing pending is the normal idle state and counts as open.
  if (::poll(&idle, 1, 0) <= 0) return false;
  if ((idle.revents & (POLLERR | POLLHUP)) != 0) return true;
  char byte = 0;
  // Peeking leaves the byte in place for the reply loop. Zero bytes means the other end closed in
  // an orderly way; "would block" means the connection still stands.
  const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

std::string seconds_text(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    // Adding 1000 keeps the leading zeros of the fraction: for 1050 ms, 50 becomes "1050", then
    // "050", then "05", and the text is "1.05".
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.ends_with('0')) fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

}  // namespace

std::string control_address(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
    return std::string(text);
  std::uint64_t port = 0;
  for (const char c : digits) {
    port = port * 10 + static_cast<std::uint64_t>(c - '0');
    // Stopping at the first excess keeps a long run of digits from overflowing. "70000" comes back
    // unchanged, and check_loopback_address then refuses it as no port number.
    if (port > 65535) return std::string(text);
  }
  return "127.0.0.1:" + std::string(text);
}

namespace {

// Decimal digits with an optional "+", 1 to 65535.
bool is_port_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // At most five digits reach stoi, so it can neither overflow nor throw.
  if (text.empty() || text.size() > 5 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int port = std::stoi(std::string(text));
  return port >= 1 && port <= 65535;
}

}  // namespace

std::expected<void, std::string> check_loopback_address(std::string_view address) {
  const HostPort split = split_address(address);
  constexpr std::string_view kPortHelp =
      "give the port the app was started with (`tabulon --control PORT`), 1 to 65535, or 127.0.0.1:PORT, "
      "[::1]:PORT or localhost:PORT";
  // A word without a port is a mistyped port far more often than a host name.
  const bool looks_like_port = !split.port && split.host.find_first_of(".:[]") == std::string::npos &&
                               core::ascii_lower(split.host) != "localhost";
  // "797x" ends here, with the help on ports; "example.com" has a dot and gets the refusal at the
  // end instead.
  if (looks_like_port) return fail(format_text("`{}` is not a port number: {}", address, kPortHelp));
  if (is_loopback_host(split.host)) {
    // A loopback host without a port passes this check; reconnect is what reports the missing
    // port.
    if (split.port && !is_port_number(*split.port))
      return fail(format_text("`{}` is not a port number: {}", *split.port, kPortHelp));
    return {};
  }
  return fail(format_text(
      "`{}` is not on this machine: the control channel is reached through a loopback address only "
      "(a port number, 127.0.0.1:PORT, [::1]:PORT or localhost:PORT)",
      address));
}

// What one exchange came to: the reply line, or an error and whether the request may have
// reached the program.
struct Client::Exchange {
  // Left empty for a time-out or a cancel, whose messages call words itself.
  std::string error;
  // Decides about sending again: false means the request cannot have been run, so one more try is
  // allowed.
  bool delivered = false;
  bool timed_out = false;
};

Client::Client(std::string address, ConnectionLimits limits)
    : address_(std::move(address)), limits_(limits) {
  // A window on this machine refuses requests without its token; the client finds it.
  const HostPort split = split_address(address_);
  if (split.port) {
    std::uint64_t port = 0;
    // Five digits at most, so the sum cannot overflow and the cast below, guarded by the upper
    // bound, loses nothing.
    bool digits = !split.port->empty() && split.port->size() <= 5;
    for (const char c : *split.port) {
      digits = digits && c >= '0' && c <= '9';
      if (digits) port = port * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // When no token is found, requests go out without a "token" member unless set_token supplies
    // one.
    if (digits && port <= 65535) token_ = find_token(static_cast<std::uint16_t>(port));
  }
}

Client::~Client() { close_connection(); }

std::expected<std::unique_ptr<Client>, std::string> Client::connect(
    std::string address, ConnectionLimits limits) {
  // Comes before the constructor, which looks up the token file, so a refused address costs
  // neither a file read nor a socket.
  if (auto local = check_loopback_address(address); !local) return fail(local.error());
  std::unique_ptr<Client> client(new Client(std::move(address), limits));
  if (auto connected = client->reconnect(); !connected) return fail(connected.error());
  return client;
}

// May be called repeatedly: -1 marks "no connection", and a second call finds nothing to close.
void Client::close_connection() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Leftover bytes belong to the old connection and would be taken for the start of the next
  // reply.
  read_buffer_.clear();
}

std::expected<void, std::string> Client::reconnect() {
  close_connection();
  const HostPort split = split_address(address_);
  // Reached by a bare "localhost" or "::1", which the loopback check lets through.
  if (!split.port) return fail(format_text("cannot resolve {}: no port given", address_));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int status = ::getaddrinfo(split.host.c_str(), split.port->c_str(), &hints, &found);
      status != 0)
    return fail(format_text("cannot resolve {}: {}", address_, ::gai_strerror(status)));
  std::string last_error = format_text("cannot resolve {}", address_);
  // Tries the addresses in the resolver's order and keeps the first that connects. Each failure
  // overwrites the text, so the last one is reported when none connects.
  for (const addrinfo* each = found; each != nullptr; each = each->ai_next) {
    // A name may resolve anywhere; only this machine is spoken to.
    if (!is_loopback_socket_address(each->ai_addr)) {
      last_error = format_text("{} does not resolve to a loopback address", address_);
      continue;
    }
    auto fd = connect_with_timeout(*each, limits_.connect_timeout);
    if (!fd) {
      last_error = fd.error() == ECONNREFUSED ? format_text("nothing listens at {}", address_) : system_text(fd.error());
      continue;
    }
    set_socket_options(*fd, limits_.io_timeout);
    fd_ = *fd;
    break;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) return fail(last_error);
  return {};
}

// Polled in short slices so that a raised cancel flag is seen while the reply is awaited:
// the slice is most of what a cancel waits before the window hears of it, and a wake-up every
// few milliseconds costs the waiting thread next to nothing.
bool Client::wait_readable(bool& cancelled) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kSlice{2};
  // Once cancelled, the window's reply (its work stopped) is waited for this long at most.
  constexpr std::chrono::milliseconds kGrace{2'000};
  // Covers the wait for the next bytes, not the whole reply: call comes back here for each further
  // chunk.
  Clock::time_point deadline = Clock::now() + limits_.io_timeout;
  while (true) {
    // The caller must have made sure that cancel_ is not null.
    if (!cancelled && cancel_->load()) {
      // Set before sending, and kept by the caller, so the window is told once per call.
      cancelled = true;
      send_cancel();
      // Taken after send_cancel returns, so the time that took is not part of the grace. The
      // earlier deadline wins: with 28 s left it becomes 2 s, with 1 s left it stays.
      deadline = std::min(deadline, Clock::now() + kGrace);
    }
    // Rounded up, so a remaining 0.4 ms still polls for 1 ms instead of ending the wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min(left, kSlice).count()));
    // An interrupted poll simply goes round again, with the time left computed anew.
    if (polled < 0 && errno != EINTR) return true;  // the read that follows says what failed
    if (polled > 0) return true;
  }
}

// Uses a second connection because this one is taken up by the request that awaits its reply. The
// second client has no cancel flag, so its own call cannot come back here.
void Client::send_cancel() const {
  ConnectionLimits side = limits_;
  // The waiting call is held up while this runs, so its reads and sends get a shorter limit.
  side.io_timeout = std::min(side.io_timeout, std::chrono::milliseconds{2'000});
  auto other = connect(address_, side);
  if (!other) return;  // the reply, or the time limit, still ends the call
  (*other)->set_token(token_);
  (void)(*other)->call(kCancelMethod, JsonValue::object());
}

std::expected<JsonValue, std::string> Client::call(std::string_view method, JsonValue params) {
  // Replies are paired with requests by their order on the connection; the id of a reply is not
  // looked at here.
  const std::uint64_t id = next_id_++;
  const JsonValue object{{"id", id}, {"method", method}, {"params", std::move(params)}};
  // Built once, so a second sending carries the same id and the same bytes.
  std::string request = jsonbook::json_text(object);
  // The token goes first: the window reads a long line only once it has seen its token.
  if (token_) request.insert(1, "\"token\":" + jsonbook::json_text(JsonValue(*token_)) + ",");
  request += '\n';

  // Lives outside the exchange, so a second try remembers that the cancel has gone out.
  bool cancelled = false;
  // One exchange: sends the line and reads the reply line.
  const auto exchange = [&]() -> std::expected<std::string, Exchange> {
    // Must come before sending: a send to a closed peer can still succeed locally, and the request
    // would then count as delivered and never be sent again.
    if (fd_ >= 0 && closed_while_idle(fd_)) close_connection();
    if (fd_ < 0) {
      if (auto connected = reconnect(); !connected)
        return std::unexpected(Exchange{connected.error(), false});
    }
    std::string_view rest = request;
    while (!rest.empty()) {
      // Send may take only part of the line, hence the loop. MSG_NOSIGNAL turns a broken
      // connection into an error instead of a SIGPIPE that would end the process.
      const ssize_t sent = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) {
        // A send of zero bytes sets no errno, so it is given an error of its own.
        const int error = sent < 0 ? errno : EIO;
        // Part of a line is not a request: the program never runs it.
        return std::unexpected(Exchange{error == EAGAIN || error == EWOULDBLOCK
                                            ? "timed out sending the request"
                                            : system_text(error),
                                        false});
      }
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    // From here on the whole line is out, so each failure below is marked as delivered. The index
    // skips bytes already searched, which keeps a long reply from being searched again for each
    // chunk.
    std::size_t scanned = 0;
    while (true) {
      const std::size_t end = read_buffer_.find('\n', scanned);
      if (end != std::string::npos) {
        std::string line = read_buffer_.substr(0, end);
        // Bytes after the newline stay in the buffer for the next call.
        read_buffer_.erase(0, end + 1);
        return line;
      }
      if (read_buffer_.size() >= limits_.max_reply_bytes) {
        std::string line = read_buffer_.substr(0, limits_.max_reply_bytes);
        read_buffer_.clear();
        return line;
      }
      scanned = read_buffer_.size();
      // Without a flag the receive time-out of the socket bounds the wait instead. A wait ended by
      // a cancel is not marked as timed out.
      if (cancel_ != nullptr && !wait_readable(cancelled))
        return std::unexpected(Exchange{"", true, !cancelled});
      std::array<char, 8'192> chunk{};
      const ssize_t got = ::recv(fd_, chunk.data(), chunk.size(), 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        // This is how an expired SO_RCVTIMEO shows itself.
        if (error == EAGAIN || error == EWOULDBLOCK)
          return std::unexpected(Exchange{"", true, true});
        return std::unexpected(Exchange{system_text(error), true});
      }
      if (got == 0) {
        // A close after some bytes counts as the end of the line, so a last reply without its
        // newline is still read; a close before any byte is an error.
        if (read_buffer_.empty()) return std::unexpected(Exchange{"control channel closed", true});
        std::string line = std::move(read_buffer_);
        read_buffer_.clear();
        return line;
      }
      read_buffer_.append(chunk.data(), static_cast<std::size_t>(got));
    }
  };

  auto reply = exchange();
  // At most one repeat, and none once the full line was sent. Closing first makes the second
  // exchange open a new connection.
  if (!reply && !reply.error().delivered) {
    close_connection();
    reply = exchange();
  }
  if (!reply) {
    // A late reply must not be read as the answer to the next request.
    close_connection();
    const Exchange& failed = reply.error();
    // Tested first, since a failure after a cancel is to be expected. A reply that did come is
    // handled below like any other, even after a cancel.
    if (cancelled) return fail(format_text("`{}` was cancelled", method));
    if (failed.timed_out) {
      return fail(
          format_text("Merrow Tessel app at {} did not answer within {} seconds; the request was "
                      "not sent again, as the app "
                      "may still run it",
                      address_, seconds_text(limits_.io_timeout)));
    }
    if (failed.delivered) {
      return fail(
          format_text("Merrow Tessel app at {} broke off before answering ({}); the request was "
                      "not sent again, as the app "
                      "may have run it",
                      address_, failed.error));
    }
    return fail(
        format_text("Merrow Tessel app at {} is not reachable: {}", address_, failed.error));
  }
  // Checked before parsing, and the parser is given a nesting limit, so a malformed or very deep
  // reply ends as an error text.
  if (!core::is_valid_utf8(*reply)) return fail("bad reply from app: the reply is not valid UTF-8");
  std::string_view text = core::trim_white_space(*reply);
  auto parsed = engine::parse_json_bounded(text, engine::kMaxParamNesting);
  if (!parsed) return fail("bad reply from app: " + parsed.error());
  const JsonValue& value = *parsed;
  if (value.is_object()) {
    const auto ok = value.find("ok");
    // The type test must precede get, which throws on another type; "ok": 1 therefore does not
    // count as success.
    if (ok != value.end() && ok->is_boolean() && ok->get<bool>()) {
      const auto result = value.find("result");
      // Success without a "result" gives null rather than an error.
      return result == value.end() ? JsonValue(nullptr) : *result;
    }
    const auto error = value.find("error");
    if (error != value.end() && error->is_string())
      return fail(engine::cut_long_quotes(error->get_ref<const std::string&>()));
  }
  // Reached when the reply is no object, or is not a success and has no "error" text.
  return fail("unknown error");
}

}  // namespace tabulon::control
