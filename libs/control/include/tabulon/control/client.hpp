// The control channel's client, shared by `tabulon-cli send`, the MCP server's connected
// backend and the window tests: one JSON request line out, one reply line back, over TCP on
// this machine, with the window's token (read from its file) in every request.
//
//   auto client = Client::connect("127.0.0.1:7979");
//   if (!client) fail("cannot connect: " + client.error());
//   auto result = (*client)->call("document.inspect", JsonValue::object());   // or its error text
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/engine/json.hpp"

namespace tabulon::control {

using engine::JsonValue;

/// Limits of one exchange; tests shorten the waits.
struct ConnectionLimits {
  std::chrono::milliseconds connect_timeout{2'000};
  /// How long a reply, or the sending of a request, may take.
  std::chrono::milliseconds io_timeout{30'000};
  /// A reply line is cut at this many bytes.
  std::size_t max_reply_bytes = 268'435'456;
};

/// The control address a `--connect` or `send` argument names: a port number (decimal digits
/// with an optional "+", at most 65535) becomes "127.0.0.1:" and the text as given; any other
/// text is the address unchanged.
[[nodiscard]] std::string control_address(std::string_view text);

/// The control channel speaks clear text, so it is reached on this machine only: nothing when
/// the address's host ("host:port", "[v6]:port" or a bare host) is a loopback address
/// (127.0.0.0/8, ::1, "localhost"), else the error text that says so.
[[nodiscard]] std::expected<void, std::string> check_loopback_address(std::string_view address);

class Client {
 public:
  /// Connects at once; the error is the system's text for the first connection's failure,
  /// or the refusal of an address that is not on this machine.
  [[nodiscard]] static std::expected<std::unique_ptr<Client>, std::string> connect(std::string address,
                                                                                   ConnectionLimits limits = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  /// Sends {"token", "id", "method", "params"} (the token first) and reads the reply: its "result" when "ok" is
  /// true, else its "error" text ("unknown error" without one). A request that could not be
  /// delivered is sent once more on a new connection; one that was delivered is never sent
  /// again, since the program may have run it, and a reply that does not come in time is
  /// reported as such.
  [[nodiscard]] std::expected<JsonValue, std::string> call(std::string_view method, JsonValue params);

  [[nodiscard]] const std::string& address() const noexcept { return address_; }
  /// Sends this token instead of the one found in the window's token file.
  void set_token(std::optional<std::string> token) { token_ = std::move(token); }
  /// While a reply is awaited, a raised flag sends the window `engine.cancel` once, on a
  /// connection of its own, so that the work stops there too; the call then ends with the
  /// reply that comes, or "cancelled" when none comes soon. Null: calls are not cancelled.
  void set_cancel_flag(const std::atomic<bool>* flag) noexcept { cancel_ = flag; }

 private:
  Client(std::string address, ConnectionLimits limits);
  struct Exchange;
  [[nodiscard]] std::expected<void, std::string> reconnect();
  /// Waits until the connection has bytes to read; false when the wait ended without them
  /// (timed out, or cancelled and no reply came within the grace).
  [[nodiscard]] bool wait_readable(bool& cancelled);
  void send_cancel() const;
  void close_connection() noexcept;

  std::string address_;
  ConnectionLimits limits_;
  std::optional<std::string> token_;
  const std::atomic<bool>* cancel_ = nullptr;
  int fd_ = -1;
  std::string read_buffer_;  ///< bytes read past the last reply line
  std::uint64_t next_id_ = 1;
};

}  // namespace tabulon::control
