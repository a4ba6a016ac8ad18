// The control channel's server: a TCP port on 127.0.0.1 that takes one JSON request per line,
// hands each to the interface thread and writes its reply back as one line.
//
//   auto listener = bind_control_listener(0);             // the port actually bound in ->port
//   auto requests = serve_control_listener(std::move(*listener), {.token = t, .wake = repaint});
//   app.control.requests = requests;                      // drained once per frame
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
  /// A connection's first complete request with the token must arrive this soon.
  std::chrono::milliseconds first_request_timeout = control::kFirstRequestTimeout;
  /// A connection on which nothing arrives for this long is closed without a reply.
  std::chrono::milliseconds idle_timeout = control::kIdleTimeout;
  /// Connections still before the token check; one more closes the oldest of them.
  std::size_t max_pending = control::kMaxPendingConnections;
  /// Raised by `engine.cancel` on the connection that receives it; none: the method is
  /// answered as having nothing to stop.
  std::shared_ptr<control::CancelState> cancel;
};

/// Binds 127.0.0.1 on the port (0: one the system picks); the system's text on failure.
[[nodiscard]] std::expected<ControlListener, std::string> bind_control_listener(std::uint16_t port);

/// Starts the "control" thread accepting on the listener, one "control-conn" thread per
/// connection; neither is joined. A connection counts against `max_connections` only once a
/// request of it carried the token; until then it is one of at most `max_pending`, lives at
/// most `first_request_timeout` and reads at most `kMaxUnauthenticatedLineBytes` of a line
/// that does not begin with the token. Returns the receiving end of the request queue: once it is
/// gone, connections close. The system's text when the thread cannot start.
[[nodiscard]] std::expected<std::shared_ptr<ControlQueue>, std::string> serve_control_listener(
    ControlListener listener, ControlServerOptions options);

}  // namespace tabulon::shell
