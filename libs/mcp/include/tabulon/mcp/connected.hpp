// The backend that drives a running desktop program: one JSON request line out, one JSON
// reply line back, over TCP on this machine.
//
//   auto backend = ConnectedBackend::connect("127.0.0.1:7979");
//   if (!backend) fail("cannot connect: " + backend.error());
//   auto result = (*backend)->call("document.inspect", JsonValue::object());
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

/// Limits of one exchange; tests shorten the waits.
struct ConnectionLimits {
  std::chrono::milliseconds connect_timeout{2'000};
  /// How long a reply, or the sending of a request, may take.
  std::chrono::milliseconds io_timeout{30'000};
  /// A reply line is cut at this many bytes.
  std::size_t max_reply_bytes = 268'435'456;
};

class ConnectedBackend final : public Backend {
 public:
  /// Connects at once; the error is the system's text for the first connection's failure,
  /// or the refusal of an address that is not on this machine.
  [[nodiscard]] static std::expected<std::unique_ptr<ConnectedBackend>, std::string> connect(
      std::string address, ConnectionLimits limits = {});
  ~ConnectedBackend() override;
  ConnectedBackend(const ConnectedBackend&) = delete;
  ConnectedBackend& operator=(const ConnectedBackend&) = delete;

  /// Sends {"id", "method", "params"} and reads the reply: its "result" when "ok" is true,
  /// else its "error" text ("unknown error" without one). A request that could not be
  /// delivered is sent once more on a new connection; one that was delivered is never sent
  /// again, since the program may have run it, and a reply that does not come in time is
  /// reported as such.
  [[nodiscard]] CallResult call(std::string_view method, JsonValue params) override;
  [[nodiscard]] bool has_ui() const override { return true; }
  /// "connected to the Merrow Tessel app at {address}".
  [[nodiscard]] std::string describe() const override;

  [[nodiscard]] const std::string& address() const noexcept { return address_; }

 private:
  ConnectedBackend(std::string address, ConnectionLimits limits);
  struct Exchange;
  [[nodiscard]] std::expected<void, std::string> reconnect();
  void close_connection() noexcept;

  std::string address_;
  ConnectionLimits limits_;
  int fd_ = -1;
  std::string read_buffer_;  ///< bytes read past the last reply line
  std::uint64_t next_id_ = 1;
};

}  // namespace tabulon::mcp
