// The control channel's server: a TCP port on 127.0.0.1 that takes one JSON request per line,
// hands each to the interface thread and writes its reply back as one line.
//
//   auto listener = bind_control_listener(0);             // the port actually bound in ->port
//   auto requests = serve_control_listener(std::move(*listener), {.token = t, .wake = repaint});
//   app.control_rx = requests;                              // drained once per frame
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "tabulon/control/protocol.hpp"
#include "tabulon/ui/channel.hpp"

namespace tabulon::shell {

using ControlQueue = ui::Channel<control::ControlRequest>;

/// A listening socket on 127.0.0.1 and the port it is bound to.
struct ControlListener {
  int fd = -1;
  std::uint16_t port = 0;
};

struct ControlServerOptions {
  /// Every request must carry this "token"; the refusal closes the connection.
  std::string token;
  std::chrono::milliseconds reply_timeout = control::kReplyTimeout;
  std::size_t max_connections = control::kMaxConnections;
  /// Asks the interface thread for a frame; called from connection threads.
  std::function<void()> wake;
};

/// Binds 127.0.0.1 on the port (0: one the system picks); the system's text on failure.
[[nodiscard]] std::expected<ControlListener, std::string> bind_control_listener(std::uint16_t port);

/// Starts the "control" thread accepting on the listener, one "control-conn" thread per
/// connection; neither is joined. Returns the receiving end of the request queue: once it is
/// gone, connections close. The system's text when the thread cannot start.
[[nodiscard]] std::expected<std::shared_ptr<ControlQueue>, std::string> serve_control_listener(
    ControlListener listener, ControlServerOptions options);

}  // namespace tabulon::shell
