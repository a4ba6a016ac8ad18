// The backend that drives a running desktop program through its control channel.
//
//   auto backend = ConnectedBackend::connect("127.0.0.1:7979");
//   if (!backend) fail("cannot connect: " + backend.error());
//   auto result = (*backend)->call("document.inspect", JsonValue::object());
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "tabulon/control/client.hpp"
#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

using control::ConnectionLimits;

class ConnectedBackend final : public Backend {
 public:
  /// Connects at once; the error is the system's text for the first connection's failure,
  /// or the refusal of an address that is not on this machine.
  [[nodiscard]] static std::expected<std::unique_ptr<ConnectedBackend>, std::string> connect(
      std::string address, ConnectionLimits limits = {});

  /// The client's call: never sent twice once it may have reached the program, except when
  /// the program refused its token (it ran nothing): a window started again on the same port
  /// has a new one, so the token is read again on a new connection and the call sent once more.
  [[nodiscard]] CallResult call(std::string_view method, JsonValue params) override;
  [[nodiscard]] bool has_ui() const override { return true; }
  /// A raised flag stops the call in the window too (the client sends it `engine.cancel`).
  void use_cancel_flag(const std::atomic<bool>* flag) override {
    cancel_ = flag;
    client_->set_cancel_flag(flag);
  }
  /// "connected to the Merrow Tessel app at {address}".
  [[nodiscard]] std::string describe() const override;

  [[nodiscard]] const std::string& address() const noexcept { return client_->address(); }

 private:
  ConnectedBackend(std::unique_ptr<control::Client> client, ConnectionLimits limits)
      : client_(std::move(client)), limits_(limits) {}
  std::unique_ptr<control::Client> client_;
  ConnectionLimits limits_;
  const std::atomic<bool>* cancel_ = nullptr;
};

}  // namespace tabulon::mcp
